// Coding orbwick-render's frames into a video with libavcodec and writing it with libavformat.
#include "tools/render/video/video.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "tools/render/video/palette.h"

namespace {

struct Kind {
  VideoFormat format;
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
  // Quality defaults: near-transparent H.264 and VP9 at small sizes, FFV1 with every frame a key
  // frame and checksummed slices, so a cut file keeps all its whole frames.
  const char* options;
};
const Kind kKinds[] = {
    {VideoFormat::Mp4, "mp4", "libx264", AV_PIX_FMT_YUV420P, "preset=medium:crf=15"},
    {VideoFormat::WebM, "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P,
     "crf=24:b=0:deadline=good:cpu-used=4:row-mt=1"},
    {VideoFormat::Matroska, "matroska", "ffv1", AV_PIX_FMT_BGR0, "level=3:g=1:slicecrc=1"},
    {VideoFormat::Gif, "gif", "gif", AV_PIX_FMT_PAL8, ""},
};

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct VideoEncoder::Codec {
  VideoSettings settings;
  const Kind* kind = nullptr;
  AVFormatContext* container = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* converter = nullptr;  // to Y'CbCr; null when the frames go in as they are
  MedianCutPalette palette;
  bool paletteMade = false;

  ~Codec() {
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (container && !(container->oformat->flags & AVFMT_NOFILE)) avio_closep(&container->pb);
    avformat_free_context(container);
  }

  // Opens everything up to the container's header; an FFmpeg error code, or 0.
  int Open(const std::string& url, std::string* what);
  // Sends a frame (null: the end) to the encoder and writes the packets it gives back.
  int Send(const AVFrame* picture);
  // The frame in the encoder's frame: converted, copied, or given its palette.
  void Fill(const uint32_t* pixels);
};

int VideoEncoder::Codec::Open(const std::string& url, std::string* what) {
  const VideoSettings& s = settings;
  *what = "cannot open the video";
  int r = avformat_alloc_output_context2(&container, nullptr, kind->muxer, url.c_str());
  if (r < 0) return r;
  const AVCodec* codec = avcodec_find_encoder_by_name(kind->encoder);
  if (!codec) {
    *what = std::string("this FFmpeg has no ") + kind->encoder + " encoder";
    return AVERROR_ENCODER_NOT_FOUND;
  }
  stream = avformat_new_stream(container, nullptr);
  encoder = avcodec_alloc_context3(codec);
  frame = av_frame_alloc();
  packet = av_packet_alloc();
  if (!stream || !encoder || !frame || !packet) return AVERROR(ENOMEM);
  encoder->width = s.width;
  encoder->height = s.height;
  encoder->pix_fmt = kind->pixels;
  encoder->time_base = AVRational{1, s.fps};
  encoder->framerate = AVRational{s.fps, 1};
  encoder->thread_count = 0;  // as many as the encoder finds useful
  const bool yuv = kind->pixels == AV_PIX_FMT_YUV420P;
  if (yuv) {  // said in the stream, so that players convert back with the same matrix
    encoder->colorspace = AVCOL_SPC_BT709;
    encoder->color_primaries = AVCOL_PRI_BT709;
    encoder->color_trc = AVCOL_TRC_BT709;
    encoder->color_range = AVCOL_RANGE_MPEG;
  }
  if (container->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_parse_string(&options, kind->options, "=", ":", 0);
  r = avcodec_open2(encoder, codec, &options);
  av_dict_free(&options);
  if (r < 0) {
    *what = std::string("cannot open the ") + kind->encoder + " encoder";
    return r;
  }
  r = avcodec_parameters_from_context(stream->codecpar, encoder);
  if (r < 0) return r;
  stream->time_base = encoder->time_base;
  stream->avg_frame_rate = encoder->framerate;
  stream->r_frame_rate = encoder->framerate;

  frame->format = kind->pixels;
  frame->width = s.width;
  frame->height = s.height;
  r = av_frame_get_buffer(frame, 0);
  if (r < 0) return r;
  if (yuv) {
    // Full-resolution colour before it is subsampled.
    converter =
        sws_getContext(s.width, s.height, AV_PIX_FMT_BGR0, s.width, s.height, kind->pixels,
                       SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    if (!converter) return AVERROR(ENOMEM);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(converter, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }

  *what = "cannot write the video";
  if (!(container->oformat->flags & AVFMT_NOFILE)) {
    r = avio_open(&container->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return r;
  }
  AVDictionary* muxing = nullptr;
  // An MP4 file carries its index first, for playing while it downloads; a stream carries one
  // index per fragment, since the end cannot be written back to the start.
  if (kind->format == VideoFormat::Mp4)
    av_dict_set(&muxing, "movflags",
                s.streamed ? "frag_keyframe+empty_moov+default_base_moof" : "+faststart", 0);
  r = avformat_write_header(container, &muxing);
  av_dict_free(&muxing);
  return r < 0 ? r : 0;
}

void VideoEncoder::Codec::Fill(const uint32_t* pixels) {
  const uint8_t* const source[4] = {reinterpret_cast<const uint8_t*>(pixels), nullptr, nullptr,
                                    nullptr};
  const int sourceStride[4] = {4 * settings.width, 0, 0, 0};
  if (kind->format == VideoFormat::Gif) {
    const size_t count = static_cast<size_t>(settings.width) * static_cast<size_t>(settings.height);
    if (!paletteMade) palette.Build(pixels, count);
    paletteMade = true;
    for (int32_t y = 0; y < settings.height; ++y) {
      uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
      const uint32_t* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(settings.width);
      for (int32_t x = 0; x < settings.width; ++x) row[x] = palette.Nearest(from[x]);
    }
    std::memcpy(frame->data[1], palette.Entries(), AVPALETTE_SIZE);
  } else if (converter) {
    sws_scale(converter, source, sourceStride, 0, settings.height, frame->data, frame->linesize);
  } else {
    av_image_copy_plane(frame->data[0], frame->linesize[0], source[0], sourceStride[0],
                        sourceStride[0], settings.height);
  }
}

int VideoEncoder::Codec::Send(const AVFrame* picture) {
  int r = avcodec_send_frame(encoder, picture);
  while (r >= 0) {
    r = avcodec_receive_packet(encoder, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
    if (r < 0) break;
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    r = av_interleaved_write_frame(container, packet);
  }
  return r;
}

VideoEncoder::VideoEncoder(std::unique_ptr<Codec> codec) : codec_(std::move(codec)) {}
VideoEncoder::~VideoEncoder() = default;

std::unique_ptr<VideoEncoder> VideoEncoder::Open(const VideoSettings& settings,
                                                 const std::string& writingName,
                                                 std::string* error) {
  // The libraries' own log would add lines to the tool's one-line messages.
  av_log_set_level(AV_LOG_QUIET);
  auto codec = std::make_unique<Codec>();
  codec->settings = settings;
  for (const Kind& k : kKinds)
    if (k.format == settings.format) codec->kind = &k;
  if (!codec->kind) {
    *error = "no video format given";
    return nullptr;
  }
  std::string what;
  const int r = codec->Open(writingName.empty() ? "pipe:1" : "file:" + writingName, &what);
  if (r < 0) {
    *error = what + ": " + avError(r);
    return nullptr;
  }
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(codec)));
}

bool VideoEncoder::Add(const uint32_t* pixels, std::string* error) {
  int r = av_frame_make_writable(codec_->frame);
  if (r >= 0) {
    codec_->Fill(pixels);
    codec_->frame->pts = frames_;
    r = codec_->Send(codec_->frame);
  }
  if (r < 0) {
    *error = avError(r);
    return false;
  }
  ++frames_;
  return true;
}

bool VideoEncoder::Finish(std::string* error) {
  AVFormatContext* container = codec_->container;
  int r = codec_->Send(nullptr);
  if (r >= 0) r = av_write_trailer(container);
  // The last bytes leave the buffer here; an error in writing them is kept in the context.
  if (r >= 0 && container->pb) {
    avio_flush(container->pb);
    r = container->pb->error;
  }
  if (r >= 0 && container->pb) r = avio_closep(&container->pb);
  if (r < 0) *error = avError(r);
  return r >= 0;
}

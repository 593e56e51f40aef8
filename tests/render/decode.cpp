// Decoding a written video frame by frame with FFmpeg's libraries.
#include "tests/render/decode.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// Turns a video file into RGB frames in memory, and gives tests the means to compare pictures with
// them. decodeVideo opens the file, feeds packets of one video stream to the decoder and calls
// drain after each, which passes every ready frame to convert. The Reader holds all library
// objects for the run, and its destructor frees them on every return. toYuv420 goes the other way
// for a reference picture, sharing the matrix choice with convert, and psnr scores two byte arrays
// of equal size.
struct Reader {
  AVFormatContext* input = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* converter = nullptr;
  // Each of these calls accepts a null pointer, so a Reader that was only partly set up is
  // released the same way.
  ~Reader() {
    sws_freeContext(converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
  }
};

// A matrix not listed, including an undeclared one, falls back to the library's default
// coefficients.
int swsColourspace(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
      return SWS_CS_ITU601;
    default:
      return SWS_CS_DEFAULT;
  }
}

bool convert(Reader& r, DecodedVideo* out) {
  AVFrame* f = r.frame;
  if (f->format == AV_PIX_FMT_YUV420P) {
    std::vector<uint8_t> planes;
    for (int p = 0; p < 3; ++p) {
      // Chroma sizes round up so odd pictures keep their last column and row: a 5 x 3 frame has 3
      // x 2 chroma planes.
      const int w = p ? (f->width + 1) / 2 : f->width, h = p ? (f->height + 1) / 2 : f->height;
      // Rows are copied one by one because linesize may exceed the visible width; the padding must
      // not reach the output.
      for (int y = 0; y < h; ++y)
        planes.insert(planes.end(), f->data[p] + y * f->linesize[p],
                      f->data[p] + y * f->linesize[p] + w);
    }
    out->planes.push_back(std::move(planes));
    out->colourMatrix = f->colorspace;
    out->fullRange = f->color_range == AVCOL_RANGE_JPEG;
  }
  // Reuses the context while size and format stay the same and replaces it when they change, so
  // the colour details are set again for each frame.
  r.converter = sws_getCachedContext(
      r.converter, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
      AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
      nullptr);
  if (!r.converter) return false;
  const int* matrix = sws_getCoefficients(swsColourspace(f->colorspace));
  // Output is always full range; 0 and 1 << 16 leave brightness, contrast and saturation
  // unchanged, the latter being 1.0 in 16.16 fixed point.
  sws_setColorspaceDetails(r.converter, matrix, f->color_range == AVCOL_RANGE_JPEG, matrix, 1, 0,
                           1 << 16, 1 << 16);
  std::vector<uint8_t> rgb(static_cast<size_t>(f->width) * f->height * 3);
  uint8_t* const target[4] = {rgb.data(), nullptr, nullptr, nullptr};
  const int stride[4] = {3 * f->width, 0, 0, 0};
  sws_scale(r.converter, f->data, f->linesize, 0, f->height, target, stride);
  out->frames.push_back(std::move(rgb));
  return true;
}

// Takes every frame the decoder has ready; false on a decoding error.
bool drain(Reader& r, DecodedVideo* out) {
  for (;;) {
    const int got = avcodec_receive_frame(r.decoder, r.frame);
    // EAGAIN means the decoder wants another packet, EOF that it has been flushed; neither is an
    // error.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0 || !convert(r, out)) return false;
    av_frame_unref(r.frame);
  }
}

}  // namespace

DecodedVideo decodeVideo(const std::string& path) {
  DecodedVideo out;
  av_log_set_level(AV_LOG_QUIET);
  Reader r;
  if (!r.packet || !r.frame || avformat_open_input(&r.input, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(r.input, nullptr) < 0) {
    out.error = "cannot open '" + path + "'";
    return out;
  }
  const int index = av_find_best_stream(r.input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    out.error = "no video stream";
    return out;
  }
  const AVStream* stream = r.input->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  r.decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!r.decoder || avcodec_parameters_to_context(r.decoder, stream->codecpar) < 0 ||
      avcodec_open2(r.decoder, codec, nullptr) < 0) {
    out.error = "cannot open the decoder";
    return out;
  }
  out.codec = codec->name;
  out.width = stream->codecpar->width;
  out.height = stream->codecpar->height;
  // A zero numerator means the average rate is unknown.
  const AVRational rate =
      stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
  out.rateNum = rate.num;
  out.rateDen = rate.den;
  while (av_read_frame(r.input, r.packet) >= 0) {
    const bool ours = r.packet->stream_index == index;
    // Packets of other streams count as sent and are dropped.
    const bool sent = !ours || avcodec_send_packet(r.decoder, r.packet) >= 0;
    av_packet_unref(r.packet);
    if (!sent || !drain(r, &out)) {
      out.error = "decoding failed at frame " + std::to_string(out.frames.size());
      return out;
    }
  }
  // A null packet starts flushing, which releases frames the decoder still holds back for
  // reordering; without it the last ones could be lost.
  avcodec_send_packet(r.decoder, nullptr);
  out.ok = drain(r, &out);
  if (!out.ok) out.error = "decoding the last frames failed";
  return out;
}

std::vector<uint8_t> toYuv420(const std::vector<uint8_t>& rgb, int width, int height,
                              int colourMatrix, bool fullRange) {
  SwsContext* c = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                                 SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                                 nullptr, nullptr);
  const int* matrix = sws_getCoefficients(swsColourspace(static_cast<AVColorSpace>(colourMatrix)));
  sws_setColorspaceDetails(c, matrix, 1, matrix, fullRange, 0, 1 << 16, 1 << 16);
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  std::vector<uint8_t> planes(static_cast<size_t>(width) * height +
                              2 * static_cast<size_t>(cw) * ch);
  // Planes lie back to back: for 5 x 3, Y takes bytes 0 to 14, Cb starts at 15 and Cr at 21.
  uint8_t* const target[4] = {planes.data(), planes.data() + width * height,
                              planes.data() + width * height + cw * ch, nullptr};
  const int stride[4] = {width, cw, cw, 0};
  const uint8_t* const source[4] = {rgb.data(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {3 * width, 0, 0, 0};
  sws_scale(c, source, sourceStride, 0, height, target, stride);
  sws_freeContext(c);
  return planes;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Pictures that cannot be compared score 0, the worst value, rather than raising an error.
  if (a.size() != b.size() || a.empty()) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  // This is 255 squared over the mean squared error: samples all off by 5 give 65025 / 25 = 2601,
  // about 34.2 dB.
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

// The command line of orbwick-render: what to render and which outputs to write, checked in
// full (sizes, counts, the PNG name pattern, the video's format, every output path) before
// anything is written.
#pragma once

#include <cstdint>
#include <string>

#include "app/seed.h"

// A PNG file name with one frame-number field, as printf's %d with optional '0' or '-' flag and
// width; the field is filled by the tool itself, the text around it is taken literally.
struct FramePattern {
  std::string prefix;
  std::string suffix;
  int width = 0;
  bool zeroPad = false;
  bool leftAlign = false;

  // False, with a one-line reason, unless text has exactly one integer field in its file name.
  bool Parse(const std::string& text, std::string* error);
  std::string Name(int64_t frame) const;
  // The frame whose Name is name; false when name is no frame's.
  bool Frame(const std::string& name, int64_t* frame) const;
};

// The containers and codecs --video writes: H.264 in MP4, VP9 in WebM, lossless FFV1 in
// Matroska, and GIF.
enum class VideoFormat { None, Mp4, WebM, Matroska, Gif };

struct RenderOptions {
  int32_t width = 512;
  int32_t height = 512;
  int64_t frames = 100;
  std::string statePath;  // empty: no state file; "-": standard output
  int64_t stateEvery = 1;
  bool hash = false;
  bool png = false;
  FramePattern pngPattern;
  int64_t pngEvery = 1;
  std::string metricsPath;  // empty: no metrics file; "-": standard output
  std::string videoPath;    // empty: no video; "-": standard output
  VideoFormat videoFormat = VideoFormat::None;
  int32_t fps = 60;
  int64_t videoEvery = 1;
  int32_t videoWidth = 0;  // the video's size: the frame size unless --video-size
  int32_t videoHeight = 0;
  SeedChoice seed;  // --seed: another layout
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// Reads argv into options; false with a one-line message for a bad argument or an output path
// that cannot be written.
bool parseOptions(int argc, char** argv, RenderOptions* options, std::string* error);

// Whether the run writes to standard output: the hashes, or an output named -.
bool writesStandardOutput(const RenderOptions& o);

// The format a video file name asks for by its extension; None when it names none of them.
VideoFormat videoFormatOfName(const std::string& path);

// The text of --help, made from the table of options.
std::string renderUsage();

// The table of functions through which orbwick-render codes its videos: the video module
// (orbwick-render-video.so, built from tools/render/video/) holds everything that needs FFmpeg's
// libraries and exports one C function that gives this table, so that only a run with --video
// loads them. A module built from other sources than the tool's tells so by its version.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Raised whenever a function, an argument or a meaning in the table changes.
#define ORB_VIDEO_MODULE_VERSION 1u
// The one symbol the module exports: a function taking nothing and giving the module's table.
#define ORB_VIDEO_MODULE_ENTRY "orbwick_render_video_module"

extern "C" {

typedef struct OrbVideoEncoder OrbVideoEncoder;
typedef struct OrbFrameScaler OrbFrameScaler;

struct OrbVideoSettings {
  int32_t format;  // a VideoFormat (tools/render/options.h), not None
  int32_t width, height;  // the video's, and that of the frames given to addFrame
  int32_t fps;
  int32_t streamed;  // nonzero when the output cannot seek (standard output)
};

// Every function that can fail returns null or 0 and writes its one-line reason, cut to fit and
// ended by a NUL, into the errorSize bytes at error. No C++ exception leaves the module.
struct OrbVideoModule {
  uint32_t version;  // ORB_VIDEO_MODULE_VERSION as the module was built
  uint32_t size;     // sizeof(OrbVideoModule) as the module was built

  // Opens the encoder and the container and writes its header to writingName, a file or device
  // path, or standard output when empty.
  OrbVideoEncoder* (*openEncoder)(const OrbVideoSettings* settings, const char* writingName,
                                  char* error, size_t errorSize);
  // Codes one frame of width x height words 0xAARRGGBB, rows top first with no gaps.
  int (*addFrame)(OrbVideoEncoder* encoder, const uint32_t* pixels, char* error,
                  size_t errorSize);
  // Codes the frames the encoder still holds and finishes the container.
  int (*finish)(OrbVideoEncoder* encoder, char* error, size_t errorSize);
  // The frames coded so far.
  int64_t (*frames)(const OrbVideoEncoder* encoder);
  // Frees everything; a container not finished is left unfinished. Null is let be.
  void (*closeEncoder)(OrbVideoEncoder* encoder);

  // A scaler by area averaging of sourceWidth x sourceHeight frames to width x height; null
  // when it cannot be made (out of memory).
  OrbFrameScaler* (*openScaler)(int32_t sourceWidth, int32_t sourceHeight, int32_t width,
                                int32_t height);
  // One frame into target, rows without gaps on both sides.
  void (*scale)(const OrbFrameScaler* scaler, const uint32_t* source, uint32_t* target);
  void (*closeScaler)(OrbFrameScaler* scaler);  // null is let be
};

typedef const OrbVideoModule* (*OrbVideoModuleEntry)(void);

}  // extern "C"

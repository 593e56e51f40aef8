// Parsing and checking orbwick-render's command line.
#include "tools/render/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "tools/render/output_file.h"

const char* const kRenderUsage =
    "usage: orbwick-render [options]\n"
    "Runs the disc-packing animation without a window, frame by frame as the program does.\n"
    "An output named - is standard output. Every file appears under its name only when whole.\n"
    "  --size WxH          surface size in pixels, each 1..32768 (default 512x512)\n"
    "  --frames N          number of frames (default 100)\n"
    "  --state FILE        JSON lines of the discs: frame 0 after set-up, then every K-th frame\n"
    "                      and the last; floats and colours as 8 hex digits of their bits\n"
    "  --state-every K     (default 1)\n"
    "  --hash              print 'frame K fnv1a64 HHHHHHHHHHHHHHHH' of the pixels after each\n"
    "                      frame\n"
    "  --png PATTERN       write every K-th frame as an RGB PNG; PATTERN holds one frame-number\n"
    "                      field in its file name, e.g. out/frame-%04d.png\n"
    "  --png-every K       (default 1)\n"
    "  --metrics FILE      CSV, one row per frame: coverage of the surface, overlapping pairs,\n"
    "                      largest overlap relative to the two radii, mean radius in pixels\n"
    "  --video FILE        write every K-th frame into one video, by the extension: .mp4 H.264\n"
    "                      (yuv420p, even sizes), .webm VP9, .mkv lossless FFV1 in RGB, .gif\n"
    "                      with a palette made from the first frame\n"
    "  --format NAME       the video's format whatever the name: mp4, webm, mkv or gif;\n"
    "                      --video - without it writes mkv\n"
    "  --fps N             playback rate, 1..240 (default 60; 50 for gif, at most 50)\n"
    "  --video-every K     (default 1)\n"
    "  --video-size WxH    scale the video down to WxH (default the surface size)\n"
    "  --seed N|random     another layout: N from 0 to 4294967295 (1, the default, is the\n"
    "                      program's own); random picks one and prints it on stderr. --state\n"
    "                      then records it in its first line\n"
    "  --quiet             no progress line on a terminal\n"
    "  --version           print the version\n"
    "  --help              this text\n";

namespace {

// A decimal number of digits only, within [low, high].
bool parseCount(const std::string& text, int64_t low, int64_t high, int64_t* out) {
  if (text.empty() || text.size() > 12) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

bool parseSize(const std::string& text, int32_t* width, int32_t* height) {
  const size_t x = text.find('x');
  int64_t w = 0, h = 0;
  if (x == std::string::npos || !parseCount(text.substr(0, x), 1, 32768, &w) ||
      !parseCount(text.substr(x + 1), 1, 32768, &h))
    return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a file could be written at path, checked without creating or truncating it: a file
// is written beside its name and renamed, so its directory must take new files; a device or a
// pipe is written in place.
bool writable(const std::string& path) {
  const std::string target = outputTarget(path);
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return !S_ISDIR(st.st_mode) && access(target.c_str(), W_OK) == 0;
  const std::string dir = directoryOf(target);
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(dir.c_str(), W_OK | X_OK) == 0;
}

VideoFormat formatNamed(const std::string& name) {
  if (name == "mp4") return VideoFormat::Mp4;
  if (name == "webm") return VideoFormat::WebM;
  if (name == "mkv" || name == "matroska") return VideoFormat::Matroska;
  if (name == "gif") return VideoFormat::Gif;
  return VideoFormat::None;
}

// The video is the surface or smaller; H.264 in 4:2:0 needs even sides.
bool videoSizeFits(RenderOptions* o, std::string* error) {
  if (!o->videoWidth) {
    o->videoWidth = o->width;
    o->videoHeight = o->height;
  } else if (o->videoWidth > o->width || o->videoHeight > o->height) {
    *error = "--video-size " + std::to_string(o->videoWidth) + "x" +
             std::to_string(o->videoHeight) + " is larger than the surface (" +
             std::to_string(o->width) + "x" + std::to_string(o->height) + "); it only scales down";
    return false;
  }
  if (o->videoFormat == VideoFormat::Mp4 && (o->videoWidth % 2 || o->videoHeight % 2)) {
    *error = "an mp4 video needs an even width and height, not " + std::to_string(o->videoWidth) +
             "x" + std::to_string(o->videoHeight) + " (see --video-size)";
    return false;
  }
  return true;
}

// A GIF gives each frame a delay in hundredths of a second, and players stretch delays below
// two hundredths, so a GIF plays at 50 frames a second at most.
bool videoRateFits(RenderOptions* o, bool fpsGiven, std::string* error) {
  if (o->videoFormat != VideoFormat::Gif) return true;
  if (!fpsGiven) o->fps = 50;
  if (o->fps > 50) {
    *error = "--fps " + std::to_string(o->fps) + ": a gif plays at 50 frames a second at most";
    return false;
  }
  return true;
}

// Standard output carries one output at most: the hashes, or one file named -.
bool stdoutTakenOnce(const RenderOptions& o, std::string* error) {
  int users = o.hash ? 1 : 0;
  for (const std::string* path : {&o.statePath, &o.metricsPath, &o.videoPath})
    users += *path == "-" ? 1 : 0;
  if (users <= 1) return true;
  *error = "only one output can go to standard output (--hash, or one of --state, --metrics, "
           "--video named -)";
  return false;
}

}  // namespace

bool FramePattern::Parse(const std::string& text, std::string* error) {
  *this = FramePattern();
  std::string* side = &prefix;
  int fields = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *side += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      *side += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    for (; j < text.size() && (text[j] == '0' || text[j] == '-'); ++j) {
      zeroPad |= text[j] == '0';
      leftAlign |= text[j] == '-';
    }
    const size_t digits = j;
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9' && j - digits < 2; ++j)
      width = width * 10 + (text[j] - '0');
    if (j >= text.size() || (text[j] != 'd' && text[j] != 'i' && text[j] != 'u')) {
      *error =
          "PNG pattern '" + text + "': only one %d field (flags 0 or -, width up to 99) is allowed";
      return false;
    }
    ++fields;
    side = &suffix;
    i = j;
  }
  if (fields != 1) {
    *error = "PNG pattern '" + text + "' needs exactly one frame-number field such as %04d";
    return false;
  }
  if (suffix.find('/') != std::string::npos) {
    *error =
        "PNG pattern '" + text + "': the frame number must be in the file name, not a directory";
    return false;
  }
  return true;
}

std::string FramePattern::Name(int64_t frame) const {
  std::string number = std::to_string(frame);
  if (static_cast<int>(number.size()) < width) {
    const std::string pad(static_cast<size_t>(width) - number.size(),
                          zeroPad && !leftAlign ? '0' : ' ');
    number = leftAlign ? number + pad : pad + number;
  }
  return prefix + number + suffix;
}

VideoFormat videoFormatOfName(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
    return VideoFormat::None;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return formatNamed(ext);
}

bool parseOptions(int argc, char** argv, RenderOptions* options, std::string* error) {
  RenderOptions o;
  bool fpsGiven = false;
  std::string formatName;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    const size_t equals = name.find('=');
    const bool inlineValue = name.compare(0, 2, "--") == 0 && equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    bool* flag = name == "--help"      ? &o.help
                 : name == "--hash"    ? &o.hash
                 : name == "--quiet"   ? &o.quiet
                 : name == "--version" ? &o.version
                                       : nullptr;
    if (flag) {
      if (inlineValue) {
        *error = name + " takes no value";
        return false;
      }
      *flag = true;
      continue;
    }
    const bool known = name == "--size" || name == "--frames" || name == "--state" ||
                       name == "--state-every" || name == "--png" || name == "--png-every" ||
                       name == "--metrics" || name == "--video" || name == "--format" ||
                       name == "--fps" || name == "--video-every" || name == "--video-size" ||
                       name == "--seed";
    if (!known) {
      *error = "unknown option '" + name + "' (see --help)";
      return false;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) {
        *error = name + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    bool good = true;
    if (name == "--size" || name == "--video-size") {
      const bool video = name == "--video-size";
      good = parseSize(value, video ? &o.videoWidth : &o.width, video ? &o.videoHeight : &o.height);
      if (!good) *error = name + " '" + value + "': expected WxH, each from 1 to 32768";
    } else if (name == "--frames") {
      good = parseCount(value, 0, 1000000000, &o.frames);
      if (!good) *error = "--frames '" + value + "': expected a whole number from 0 to 1000000000";
    } else if (name == "--state-every" || name == "--png-every" || name == "--video-every") {
      int64_t* every = name == "--state-every" ? &o.stateEvery
                       : name == "--png-every" ? &o.pngEvery
                                               : &o.videoEvery;
      good = parseCount(value, 1, 1000000000, every);
      if (!good) *error = name + " '" + value + "': expected a whole number from 1 to 1000000000";
    } else if (name == "--fps") {
      int64_t fps = 0;
      good = parseCount(value, 1, 240, &fps);
      o.fps = static_cast<int32_t>(fps);
      fpsGiven = true;
      if (!good) *error = "--fps '" + value + "': expected a whole number from 1 to 240";
    } else if (name == "--format") {
      formatName = value;
      good = formatNamed(value) != VideoFormat::None;
      if (!good) *error = "--format '" + value + "': expected mp4, webm, mkv or gif";
    } else if (name == "--seed") {
      good = parseSeed(value.c_str(), &o.seed);
      if (!good)
        *error = "--seed '" + value + "': expected a whole number from 0 to 4294967295 or random";
    } else if (name == "--png") {
      good = o.pngPattern.Parse(value, error);
      o.png = true;
    } else {
      good = !value.empty();
      if (!good) *error = name + " needs a file name";
      (name == "--state" ? o.statePath : name == "--metrics" ? o.metricsPath : o.videoPath) = value;
    }
    if (!good) return false;
  }
  if (!o.videoPath.empty() || !formatName.empty()) {
    if (o.videoPath.empty()) {
      *error = "--format names the format of a --video output";
      return false;
    }
    o.videoFormat = !formatName.empty() ? formatNamed(formatName)
                    : o.videoPath == "-" ? VideoFormat::Matroska
                                         : videoFormatOfName(o.videoPath);
    if (o.videoFormat == VideoFormat::None) {
      *error = "--video '" + o.videoPath +
               "': name it .mp4, .webm, .mkv or .gif, or give --format";
      return false;
    }
    if (!videoSizeFits(&o, error) || !videoRateFits(&o, fpsGiven, error)) return false;
  }
  if (!stdoutTakenOnce(o, error)) return false;
  // Every output must be writable before the first frame, so a bad path writes nothing.
  for (const std::string* path : {&o.statePath, &o.metricsPath, &o.videoPath}) {
    if (!path->empty() && *path != "-" && !writable(*path)) {
      *error = "cannot write '" + *path + "'";
      return false;
    }
  }
  if (o.png && !writable(o.pngPattern.Name(o.pngEvery))) {
    *error = "cannot write PNG files like '" + o.pngPattern.Name(o.pngEvery) + "'";
    return false;
  }
  *options = o;
  return true;
}

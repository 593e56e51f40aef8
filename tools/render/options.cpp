// Parsing and checking orbwick-render's command line.
#include "tools/render/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

const char* const kRenderUsage =
    "usage: orbwick-render [options]\n"
    "Runs the disc-packing animation without a window, frame by frame as the program does.\n"
    "  --size WxH          surface size in pixels, each 1..32768 (default 512x512)\n"
    "  --frames N          number of frames (default 100)\n"
    "  --state FILE        JSON lines of the discs: frame 0 after set-up, then every K-th frame\n"
    "                      and the last; floats and colours as 8 hex digits of their bits\n"
    "  --state-every K     (default 1)\n"
    "  --hash              print 'frame K fnv1a64 HHHHHHHHHHHHHHHH' of the pixels after each "
    "frame\n"
    "  --png PATTERN       write every K-th frame as an RGB PNG; PATTERN holds one frame-number\n"
    "                      field in its file name, e.g. out/frame-%04d.png\n"
    "  --png-every K       (default 1)\n"
    "  --metrics FILE      CSV, one row per frame: coverage of the surface, overlapping pairs,\n"
    "                      largest overlap relative to the two radii, mean radius in pixels\n"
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

// Whether a file could be written at path, checked without creating or truncating it.
bool writable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
  const std::string dir = directoryOf(path);
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(dir.c_str(), W_OK | X_OK) == 0;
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

bool parseOptions(int argc, char** argv, RenderOptions* options, std::string* error) {
  RenderOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    const size_t equals = name.find('=');
    const bool inlineValue = name.compare(0, 2, "--") == 0 && equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "--help" || name == "--hash") {
      if (inlineValue) {
        *error = name + " takes no value";
        return false;
      }
      (name == "--help" ? o.help : o.hash) = true;
      continue;
    }
    const bool known = name == "--size" || name == "--frames" || name == "--state" ||
                       name == "--state-every" || name == "--png" || name == "--png-every" ||
                       name == "--metrics";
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
    if (name == "--size") {
      good = parseSize(value, &o.width, &o.height);
      if (!good) *error = "--size '" + value + "': expected WxH, each from 1 to 32768";
    } else if (name == "--frames") {
      good = parseCount(value, 0, 1000000000, &o.frames);
      if (!good) *error = "--frames '" + value + "': expected a whole number from 0 to 1000000000";
    } else if (name == "--state-every" || name == "--png-every") {
      good =
          parseCount(value, 1, 1000000000, name == "--state-every" ? &o.stateEvery : &o.pngEvery);
      if (!good) *error = name + " '" + value + "': expected a whole number from 1 to 1000000000";
    } else if (name == "--png") {
      good = o.pngPattern.Parse(value, error);
      o.png = true;
    } else {
      good = !value.empty();
      if (!good) *error = name + " needs a file name";
      (name == "--state" ? o.statePath : o.metricsPath) = value;
    }
    if (!good) return false;
  }
  // Every output must be writable before the first frame, so a bad path writes nothing.
  for (const std::string* path : {&o.statePath, &o.metricsPath}) {
    if (!path->empty() && !writable(*path)) {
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

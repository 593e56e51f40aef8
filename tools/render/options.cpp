// Parsing and checking orbwick-render's command line: one table row per option gives its name,
// its argument, its words in --help, the option it belongs to and how its value is read.
#include "tools/render/options.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <type_traits>

#include "tools/render/output_place.h"

namespace {

// A decimal number of digits only, within [low, high].
bool parseCount(const std::string& text, int64_t low, int64_t high, int64_t* out) {
  // Twelve digits at most keep value far inside int64_t, so the sum below cannot overflow before
  // the range is checked. Leading zeros count towards the twelve.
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

// Splits at the first x and leaves the rest to parseCount, so "640x480x2" fails on the x in
// "480x2". Width and height are written only when both sides are good.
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

VideoFormat formatNamed(const std::string& name) {
  if (name == "mp4") return VideoFormat::Mp4;
  if (name == "webm") return VideoFormat::WebM;
  if (name == "mkv" || name == "matroska") return VideoFormat::Matroska;
  if (name == "gif") return VideoFormat::Gif;
  return VideoFormat::None;
}

// How an option's value is read into the options; false with a one-line reason.
using Setter = bool (*)(RenderOptions* o, const std::string& name, const std::string& value,
                        std::string* error);

// The member to set is a template argument, which makes each instance a plain function that fits
// Setter and can stand in the option table.
template <auto field>
bool setFlag(RenderOptions* o, const std::string&, const std::string&, std::string*) {
  o->*field = true;
  return true;
}

// The bounds are part of the type, so each table row carries its own range and the error text
// quotes the same numbers that were checked.
template <auto field, int64_t low, int64_t high>
bool setCount(RenderOptions* o, const std::string& name, const std::string& value,
              std::string* error) {
  int64_t count = 0;
  if (!parseCount(value, low, high, &count)) {
    *error = name + " '" + value + "': expected a whole number from " + std::to_string(low) +
             " to " + std::to_string(high);
    return false;
  }
  // The cast narrows without a check, so the bounds given in the table must fit the field's type.
  o->*field = static_cast<std::remove_reference_t<decltype(o->*field)>>(count);
  return true;
}

// parseSize writes nothing on failure, so both fields keep their earlier values when the text is
// refused.
template <auto width, auto height>
bool setSize(RenderOptions* o, const std::string& name, const std::string& value,
             std::string* error) {
  if (parseSize(value, &(o->*width), &(o->*height))) return true;
  *error = name + " '" + value + "': expected WxH, each from 1 to 32768";
  return false;
}

// An empty path means that the output was not asked for in the checks that follow, so an empty
// value is an error here. The name "-" passes through unchanged and is told apart later.
template <auto field>
bool setPath(RenderOptions* o, const std::string& name, const std::string& value,
             std::string* error) {
  o->*field = value;
  if (value.empty()) *error = name + " needs a file name";
  return !value.empty();
}

bool setPattern(RenderOptions* o, const std::string&, const std::string& value,
                std::string* error) {
  // Set before the pattern is known to be good, which does no harm: parseOptions drops its whole
  // working copy when a setter fails.
  o->png = true;
  return o->pngPattern.Parse(value, error);
}

// None serves both as "no format given" and as the failed lookup. Refusing it here lets
// parseOptions take a None left at the end as the sign to go by the file name.
bool setFormat(RenderOptions* o, const std::string&, const std::string& value,
               std::string* error) {
  o->videoFormat = formatNamed(value);
  if (o->videoFormat == VideoFormat::None)
    *error = "--format '" + value + "': expected mp4, webm, mkv or gif";
  return o->videoFormat != VideoFormat::None;
}

bool setSeed(RenderOptions* o, const std::string&, const std::string& value, std::string* error) {
  if (parseSeed(value.c_str(), &o->seed)) return true;
  *error = "--seed '" + value + "': expected a whole number from 0 to 4294967295 or random";
  return false;
}

// One option. An option that belongs to another (its `of`) is refused without it.
struct OptionRow {
  const char* name;
  const char* argument;  // null: a flag
  const char* words;     // its text in --help and the manual page
  const char* of;        // the option it belongs to, or null
  // Called by parseOptions with the option's name and its value; for a flag the value is empty.
  Setter set;
};

using O = RenderOptions;
// The parser and --help both walk this table, and its order is the order of the help text. An `of`
// must equal another row's name exactly, as it is looked up among the names given. The ranges in
// the words are plain text, so a change of a setter's bounds needs the same change there.
const OptionRow kOptions[] = {
    {"--size", "WxH", "surface size in pixels, each 1..32768 (default 512x512)", nullptr,
     setSize<&O::width, &O::height>},
    {"--frames", "N", "number of frames (default 100)", nullptr,
     setCount<&O::frames, 0, 1000000000>},
    {"--state", "FILE",
     "JSON lines of the discs: frame 0 after set-up, then every K-th frame and the last; floats "
     "and colours as 8 hex digits of their bits",
     nullptr, setPath<&O::statePath>},
    {"--state-every", "K", "(default 1)", "--state", setCount<&O::stateEvery, 1, 1000000000>},
    {"--hash", nullptr, "print 'frame K fnv1a64 HHHHHHHHHHHHHHHH' of the pixels after each frame",
     nullptr, setFlag<&O::hash>},
    {"--png", "PATTERN",
     "write every K-th frame as an RGB PNG; PATTERN holds one frame-number field in its file "
     "name, e.g. out/frame-%04d.png",
     nullptr, setPattern},
    {"--png-every", "K", "(default 1)", "--png", setCount<&O::pngEvery, 1, 1000000000>},
    {"--metrics", "FILE",
     "CSV, one row per frame: coverage of the surface, overlapping pairs, largest overlap "
     "relative to the two radii, mean radius in pixels",
     nullptr, setPath<&O::metricsPath>},
    {"--video", "FILE",
     "write every K-th frame into one video, by the extension: .mp4 H.264 (yuv420p, even "
     "sizes), .webm VP9, .mkv lossless FFV1 in RGB, .gif with a palette made from the first "
     "frame",
     nullptr, setPath<&O::videoPath>},
    {"--format", "NAME",
     "the video's format whatever the name: mp4, webm, mkv or gif; --video - without it writes "
     "mkv",
     "--video", setFormat},
    {"--fps", "N", "playback rate, 1..240 (default 60; 50 for gif, at most 50)", "--video",
     setCount<&O::fps, 1, 240>},
    {"--video-every", "K", "(default 1)", "--video", setCount<&O::videoEvery, 1, 1000000000>},
    {"--video-size", "WxH", "scale the video down to WxH (default the surface size)", "--video",
     setSize<&O::videoWidth, &O::videoHeight>},
    {"--seed", "N|random",
     "another layout: N from 0 to 4294967295 (1, the default, is the program's own); random "
     "picks one and prints it on stderr. --state then records it in its first line",
     nullptr, setSeed},
    {"--quiet", nullptr, "no progress line on a terminal", nullptr, setFlag<&O::quiet>},
    {"--version", nullptr, "print the version", nullptr, setFlag<&O::version>},
    {"--help", nullptr, "this text", nullptr, setFlag<&O::help>},
};

// Names match whole, with no abbreviations. A stray word that is no option gives null too, and is
// reported as an unknown option.
const OptionRow* optionNamed(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// The help lines of one option: the term, then its words wrapped to the width of the text.
void appendUsage(std::string* text, const OptionRow& row) {
  constexpr size_t kWordsColumn = 22, kWidth = 80;  // a terminal's width
  std::string line = std::string("  ") + row.name + (row.argument ? " " : "") +
                     (row.argument ? row.argument : "");
  const char* words = row.words;
  while (*words) {
    const char* end = std::strchr(words, ' ');
    const size_t length = end ? static_cast<size_t>(end - words) : std::strlen(words);
    // A line breaks only when something already stands past column 22, so a word too long for the
    // width still gets printed instead of leaving a blank line. At 75 characters a word of 4
    // letters still fits, 75 + 1 + 4 = 80, and one of 5 starts a new line.
    if (line.size() > kWordsColumn && line.size() + 1 + length > kWidth) {
      *text += line + "\n";
      line.clear();
    }
    // Pads a short term, or a fresh empty line, out to column 22; a line already that long gets a
    // single space between words instead.
    line.resize(std::max(line.size() + (line.size() >= kWordsColumn ? 1 : 0), kWordsColumn), ' ');
    line.append(words, length);
    // The space is skipped only if one was found; after the last word the pointer must stop on the
    // terminator, not beyond it.
    words += length + (end ? 1 : 0);
  }
  *text += line + "\n";
}

// The video is the surface or smaller; H.264 in 4:2:0 needs even sides.
bool videoSizeFits(RenderOptions* o, std::string* error) {
  // Zero means that no --video-size was given, since parseSize accepts no side below 1.
  if (!o->videoWidth) {
    o->videoWidth = o->width;
    o->videoHeight = o->height;
  } else if (o->videoWidth > o->width || o->videoHeight > o->height) {
    *error = "--video-size " + std::to_string(o->videoWidth) + "x" +
             std::to_string(o->videoHeight) + " is larger than the surface (" +
             std::to_string(o->width) + "x" + std::to_string(o->height) + "); it only scales down";
    return false;
  }
  // Tested after the default is filled in, so a 511x512 surface is refused for mp4 even without
  // --video-size.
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
  // Only the default is lowered. A rate the user gave is kept and refused below if it is over 50,
  // so --fps 60 is an error rather than a silent 50.
  if (!fpsGiven) o->fps = 50;
  if (o->fps > 50) {
    *error = "--fps " + std::to_string(o->fps) + ": a gif plays at 50 frames a second at most";
    return false;
  }
  return true;
}

// Standard output carries one output at most: the hashes, or one file named -.
bool stdoutTakenOnce(const RenderOptions& o, std::string* error) {
  // For example --hash with --state - counts two users and is refused. PNG patterns need no count,
  // as "-" has no number field and FramePattern::Parse rejects it.
  int users = o.hash ? 1 : 0;
  for (const std::string* path : {&o.statePath, &o.metricsPath, &o.videoPath})
    users += *path == "-" ? 1 : 0;
  if (users <= 1) return true;
  *error = "only one output can go to standard output (--hash, or one of --state, --metrics, "
           "--video named -)";
  return false;
}

// Where an output leads, checked without creating or truncating anything; the reason when it
// cannot be written.
bool locate(const char* option, const std::string& path, OutputPlace* place, std::string* error) {
  std::string why;
  if (locateOutput(path, place, &why)) return true;
  *error = std::string(option) + ": cannot write '" + path + "': " + why;
  return false;
}

// Must agree with the test in the render loop: with --frames 10 and --png-every 4 the files are
// those of frames 4 and 8. Frame 0 is no PNG, which lets callers pass 0 to mean no frame at all.
bool writesPng(const RenderOptions& o, int64_t frame) {
  return frame >= 1 && frame <= o.frames && frame % o.pngEvery == 0;
}

// The PNG files a run writes: the folder of those to come must take files, every one that
// exists already must be writable, and none may be the file of another output or of another
// frame.
bool pngsWritable(const RenderOptions& o, PlaceSet* places, std::string* error) {
  OutputPlace place;
  // One name is enough to check the folder, because Parse keeps the number field out of the
  // directory part and all frames share it.
  if (!locate("--png", o.pngPattern.Name(o.pngEvery), &place, error)) return false;
  // Device and inode identify the folder however a path spells it, so "out/a.png" and
  // "./out/a.png" compare as the same place.
  const dev_t device = place.folderDevice;
  const ino_t inode = place.folderInode;
  // Any frame number would do here, as only the part up to the last slash is used:
  // "out/frame-%04d.png" gives the lead "out/".
  const std::string first = o.pngPattern.Name(0);
  const size_t slash = first.rfind('/');
  const std::string lead = slash == std::string::npos ? "" : first.substr(0, slash + 1);
  // Whether a place is the name of a frame's PNG, other than that of frame `own`.
  auto otherFrame = [&](const OutputPlace& p, int64_t own, std::string* name) {
    int64_t frame = 0;
    *name = lead + p.entry;
    return p.kind != OutputPlace::Kind::InPlace && p.folderDevice == device &&
           p.folderInode == inode && o.pngPattern.Frame(*name, &frame) && writesPng(o, frame) &&
           frame != own;
  };
  // Compares the other outputs with the names frames will get, whether or not those files exist
  // yet: --state out/frame-0005.png clashes with --png out/frame-%04d.png if frame 5 is written.
  // Passing 0 as own excludes no frame.
  for (const auto& [label, other] : places->Places()) {
    std::string name;
    if (!otherFrame(other, 0, &name)) continue;
    *error = label + " and --png '" + name + "' lead to the same file";
    return false;
  }
  DIR* folder = opendir(lead.empty() ? "." : lead.c_str());
  bool ok = true;
  // Walks the files present rather than the frame numbers, of which there may be a billion. A
  // failure ends the loop through ok instead of a return, so the folder is still closed.
  for (struct dirent* e; ok && folder && (e = readdir(folder));) {
    const std::string name = lead + e->d_name;
    int64_t frame = 0;
    // Files this run will not write are left alone: with --frames 100 an old frame-0200.png is not
    // looked at.
    if (!o.pngPattern.Frame(name, &frame) || !writesPng(o, frame)) continue;
    const std::string label = "--png '" + name + "'";
    std::string to;
    ok = locate("--png", name, &place, error) && places->Add(label, place, error);
    // An existing entry may lead to another frame's name, as a link can. That frame's file need
    // not exist yet, so the set of places alone would not show the clash.
    if (ok && otherFrame(place, frame, &to)) {
      *error = label + " and --png '" + to + "' lead to the same file";
      ok = false;
    }
  }
  if (folder) closedir(folder);
  return ok;
}

// Every output must be writable before the first frame, so a bad path writes nothing, and no
// two may lead to the same file, where one would overwrite the other.
bool outputsWritable(const RenderOptions& o, std::string* error) {
  PlaceSet places;
  OutputPlace place;
  // Standard output goes in first, so that a file it is redirected to is known when the paths are
  // added: --hash --state out.txt with output sent to out.txt is refused.
  if (writesStandardOutput(o) && locateDescriptor(STDOUT_FILENO, &place) &&
      !places.Add("standard output", place, error))
    return false;
  const std::pair<const char*, const std::string*> paths[] = {
      {"--state", &o.statePath}, {"--metrics", &o.metricsPath}, {"--video", &o.videoPath}};
  for (const auto& [option, path] : paths) {
    // A path of "-" was already entered through the descriptor above; as a file name it would mean
    // something else.
    if (path->empty() || *path == "-") continue;
    if (!locate(option, *path, &place, error) ||
        !places.Add(std::string(option) + " '" + *path + "'", place, error))
      return false;
  }
  // Comes last because the PNG check compares its names with the places gathered so far.
  return !o.png || pngsWritable(o, &places, error);
}

}  // namespace

std::string renderUsage() {
  std::string text =
      "usage: orbwick-render [options]\n"
      "Runs the disc-packing animation without a window, frame by frame as the program does.\n"
      "An output named - is standard output. Every file appears under its name only when "
      "whole.\n";
  for (const OptionRow& row : kOptions) appendUsage(&text, row);
  return text;
}

// Reads a small part of printf's format: text goes to prefix until the number field is met and to
// suffix after it. From "out/f-%04d.png" come the prefix "out/f-", zero padding, width 4 and the
// suffix ".png". On failure the object is left partly filled.
bool FramePattern::Parse(const std::string& text, std::string* error) {
  *this = FramePattern();
  std::string* side = &prefix;
  int fields = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *side += text[i];
      continue;
    }
    // A doubled percent is a literal one and goes to whichever side is being read, without
    // counting as a field.
    if (i + 1 < text.size() && text[i + 1] == '%') {
      *side += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    // Leading zeros are taken as flags before the width is read, so %04d means the flag 0 and
    // width 4.
    for (; j < text.size() && (text[j] == '0' || text[j] == '-'); ++j) {
      zeroPad |= text[j] == '0';
      leftAlign |= text[j] == '-';
    }
    const size_t digits = j;
    // Stops after two digits; a third then stands where the letter is expected, so %100d is
    // refused below.
    for (; j < text.size() && text[j] >= '0' && text[j] <= '9' && j - digits < 2; ++j)
      width = width * 10 + (text[j] - '0');
    if (j >= text.size() || (text[j] != 'd' && text[j] != 'i' && text[j] != 'u')) {
      *error =
          "PNG pattern '" + text + "': only one %d field (flags 0 or -, width up to 99) is allowed";
      return false;
    }
    // A second field is only counted here. The digits it added to width do not matter, as the
    // count fails the whole pattern after the loop.
    ++fields;
    side = &suffix;
    // Leaves i on the conversion letter; the loop's own step moves past it.
    i = j;
  }
  if (fields != 1) {
    *error = "PNG pattern '" + text + "' needs exactly one frame-number field such as %04d";
    return false;
  }
  // pngsWritable relies on this rule when it checks a single folder for all frames.
  if (suffix.find('/') != std::string::npos) {
    *error =
        "PNG pattern '" + text + "': the frame number must be in the file name, not a directory";
    return false;
  }
  return true;
}

// Pads as printf does: with width 4, frame 7 becomes "0007" under the flag 0, and "7" followed by
// three spaces under the flag -, which wins over 0. A number longer than the width is not cut.
std::string FramePattern::Name(int64_t frame) const {
  std::string number = std::to_string(frame);
  if (static_cast<int>(number.size()) < width) {
    const std::string pad(static_cast<size_t>(width) - number.size(),
                          zeroPad && !leftAlign ? '0' : ' ');
    number = leftAlign ? number + pad : pad + number;
  }
  return prefix + number + suffix;
}

// Reads the number back out of a file name, to match directory entries to frames. With
// "f-%04d.png" the name "f-0012.png" gives 12, while "f-12.png" is refused because Name(12) writes
// it otherwise.
bool FramePattern::Frame(const std::string& name, int64_t* frame) const {
  // The length is tested first, so prefix and suffix cannot overlap and the subtraction in the
  // suffix comparison cannot wrap below zero.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string field = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t first = field.find_first_not_of(' '), last = field.find_last_not_of(' ');
  if (first == std::string::npos || last - first + 1 > 10) return false;
  int64_t number = 0;
  for (size_t i = first; i <= last; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    number = number * 10 + (field[i] - '0');
  }
  // Only the text Name gives the number is that frame's name.
  if (Name(number) != name) return false;
  *frame = number;
  return true;
}

bool writesStandardOutput(const RenderOptions& o) {
  return o.hash || o.statePath == "-" || o.metricsPath == "-" || o.videoPath == "-";
}

// The last dot decides, and it must come after the last slash: "out.mp4/clip" has no extension,
// and "a.webm.GIF" is a gif.
VideoFormat videoFormatOfName(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
    return VideoFormat::None;
  std::string ext = path.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be,
  // hence the cast to unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return formatNamed(ext);
}

// Fills a local copy and hands it over only at the end, so a refused command line leaves the
// caller's options untouched. Rules that join several options wait until the loop is over, because
// options may come in any order.
bool parseOptions(int argc, char** argv, RenderOptions* options, std::string* error) {
  RenderOptions o;
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    const size_t equals = name.find('=');
    // Only words that begin with two dashes are split at the equals sign; others are looked up
    // whole. A value may itself contain one, as the split is at the first.
    const bool inlineValue = name.compare(0, 2, "--") == 0 && equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const OptionRow* row = optionNamed(name);
    if (!row) {
      *error = "unknown option '" + name + "' (see --help)";
      return false;
    }
    // A second value would silently replace the first.
    if (!given.insert(name).second) {
      *error = name + " is given twice";
      return false;
    }
    if (!row->argument && inlineValue) {
      *error = name + " takes no value";
      return false;
    }
    if (row->argument && !inlineValue) {
      if (i + 1 >= argc) {
        *error = name + " needs a value";
        return false;
      }
      // The next word is the value whatever it looks like, which lets "-" through as standard
      // output; --state --hash therefore names a file "--hash".
      value = argv[++i];
    }
    if (!row->set(&o, name, value, error)) return false;
  }
  // An option that sets something of an output that is not asked for would do nothing.
  for (const OptionRow& row : kOptions) {
    // given holds the names without their inline values, so --fps=30 counts as --fps here.
    if (row.of && given.count(row.name) && !given.count(row.of)) {
      *error = std::string(row.name) + " is for " + row.of + ", which is not given";
      return false;
    }
  }
  if (!o.videoPath.empty()) {
    // A format given by --format wins over the extension. This must be settled before the size and
    // rate checks, which depend on it.
    if (o.videoFormat == VideoFormat::None)
      o.videoFormat = o.videoPath == "-" ? VideoFormat::Matroska : videoFormatOfName(o.videoPath);
    if (o.videoFormat == VideoFormat::None) {
      *error = "--video '" + o.videoPath +
               "': name it .mp4, .webm, .mkv or .gif, or give --format";
      return false;
    }
    if (!videoSizeFits(&o, error) || !videoRateFits(&o, given.count("--fps") != 0, error))
      return false;
    // No format holds a video of no frames that players take, so none is made.
    if (o.frames / o.videoEvery == 0) {
      *error = "--video '" + o.videoPath + "' would hold no frames (--frames " +
               std::to_string(o.frames) + ", --video-every " + std::to_string(o.videoEvery) + ")";
      return false;
    }
  }
  if (!stdoutTakenOnce(o, error)) return false;
  // The file system is looked at last, once the options agree among themselves.
  if (!outputsWritable(o, error)) return false;
  *options = o;
  return true;
}

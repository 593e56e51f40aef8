// Parsing orbwick's command line.
#include "app/options.h"

#include <cstdio>
#include <cstring>

const char* const kProgramUsage =
    "usage: orbwick [options]\n"
    "Animates 250 coloured discs settling into a dense packing, one frame per display refresh.\n"
    "  --unpaced          show every frame as soon as it is drawn, as fast as the machine\n"
    "                     makes them, instead of one per display refresh\n"
    "  --fullscreen       start in fullscreen (F11 toggles it)\n"
    "  --seed N           another layout, N from 0 to 4294967295 (1: the layout of every run)\n"
    "  --seed random      a layout picked at random; its seed is printed on stderr\n"
    "  --window-id XID    draw into the X11 window XID (decimal or 0x hexadecimal) that\n"
    "                     another program owns, following its size, until it goes away\n"
    "  --root             draw on the root window, or on the window XSCREENSAVER_WINDOW names\n"
    "                     (how xscreensaver runs its programs)\n"
    "  --version          print the version\n"
    "  --help             this text\n"
    "Keys: Space pauses and resumes, F11 toggles fullscreen. Closing the window ends it.\n";

namespace {

// A window id: decimal, or hexadecimal after 0x; X11 ids are below 2^32 and never 0.
bool parseWindowId(const char* text, uint64_t* out) {
  // The result goes to `out` only once the whole text has passed; "0x1A" gives 1, then 1 * 16 + 10
  // = 26.
  uint64_t value = 0;
  const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = hex ? text + 2 : text;
  // A bare "0x" or an empty text stops here. The length limit, which counts leading zeros too,
  // keeps the sum far below 64 bits: ten decimal digits reach at most 9999999999.
  if (!*digits || std::strlen(digits) > (hex ? 8u : 10u)) return false;
  for (const char* c = digits; *c; ++c) {
    int digit = -1;
    if (*c >= '0' && *c <= '9') digit = *c - '0';
    if (hex && *c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
    if (hex && *c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
    // A letter in a decimal id, a sign or any other character has left digit at -1.
    if (digit < 0) return false;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
  }
  // Ten decimal digits can still exceed 32 bits: 4294967296 passes the length test and is refused
  // here.
  if (value == 0 || value > 0xFFFFFFFFull) return false;
  *out = value;
  return true;
}

// The values index kOptionNames and `seen`, so both lists must keep the same order; kOptions,
// last, is their size.
enum Option { kHelp, kVersion, kUnpaced, kFullscreen, kRoot, kWindowId, kSeed, kOptions };
const char* const kOptionNames[kOptions] = {"--help", "--version",   "--unpaced", "--fullscreen",
                                            "--root", "--window-id", "--seed"};

// The command line's words, each copied into a buffer of its own.
class Words {
 public:
  // Only the pointer is kept, so the line must outlive this object; a null line reads as an empty
  // one.
  explicit Words(const char* line) : at(line ? line : "") {}
  // The next word, or null at the end. A word longer than the buffer is cut, which leaves no
  // option's name or value whole.
  const char* Next() {
    while (*at == ' ') ++at;
    if (!*at) return nullptr;
    size_t n = 0;
    while (at[n] && at[n] != ' ') ++n;
    const size_t kept = n < sizeof word - 1 ? n : sizeof word - 1;
    std::memcpy(word, at, kept);
    word[kept] = '\0';
    // Moves past the whole word even when it was cut, so its tail is not read as another word. The
    // buffer is reused: the next call overwrites the word returned here.
    at += n;
    return word;
  }

 private:
  const char* at;
  char word[256];
};

}  // namespace

bool parseProgramOptions(const char* commandLine, ProgramOptions* options, char* problem,
                         size_t problemSize) {
  // Filled in place of *options, which therefore stays untouched whenever the parse is refused.
  ProgramOptions o;
  Words words(commandLine);
  bool seen[kOptions] = {};
  auto refuse = [&](const char* format, const char* what) {
    std::snprintf(problem, problemSize, format, what);
    return false;
  };
  while (const char* word = words.Next()) {
    char name[64];
    const char* value = nullptr;
    const char* equals = std::strchr(word, '=');
    const size_t nameLength = equals ? static_cast<size_t>(equals - word) : std::strlen(word);
    // Checked before the copy, so that the name and its terminator fit: 63 characters at most.
    if (nameLength >= sizeof name) return refuse("unknown option '%s' (see orbwick --help)", word);
    std::memcpy(name, word, nameLength);
    name[nameLength] = '\0';
    // For "--seed=5" this points at the "5" inside the word's buffer; "--seed=" gives an empty
    // value, not a missing one.
    if (equals) value = equals + 1;

    int which = -1;
    for (int i = 0; i < kOptions; ++i)
      if (std::strcmp(name, kOptionNames[i]) == 0) which = i;
    if (which < 0) return refuse("unknown option '%s' (see orbwick --help)", word);
    if (seen[which]) return refuse("%s is given twice", name);
    seen[which] = true;
    const bool takesValue = which == kWindowId || which == kSeed;
    if (!takesValue && value) return refuse("%s takes no value", name);
    // Next() overwrites what `word` points to, which is why the name has its own copy for the
    // message. The following word is taken whatever it is: in "--seed --root", "--root" becomes
    // the seed's value.
    if (takesValue && !value && !(value = words.Next()))
      return refuse("%s needs a value (see orbwick --help)", name);

    switch (which) {
      case kHelp: o.help = true; break;
      case kVersion: o.version = true; break;
      case kUnpaced: o.unpaced = true; break;
      case kFullscreen: o.fullscreen = true; break;
      case kRoot: o.root = true; break;
      case kWindowId:
        if (!parseWindowId(value, &o.windowId))
          return refuse("--window-id needs an X11 window id, decimal or 0x hexadecimal, not '%s'",
                        value);
        o.windowIdGiven = true;
        break;
      // Only kSeed is left to arrive here; a new option needs a case of its own.
      default:
        if (!parseSeed(value, &o.seed))
          return refuse("--seed needs a number from 0 to 4294967295 or 'random', not '%s'", value);
        break;
    }
  }
  // Tested after the loop, so the order of the options on the line makes no difference.
  if (o.root && o.windowIdGiven)
    return refuse("%s", "--root and --window-id name two different windows; give one");
  if (o.fullscreen && (o.root || o.windowIdGiven))
    return refuse("%s", "--fullscreen is for orbwick's own window, not for one it draws into");
  *options = o;
  return true;
}

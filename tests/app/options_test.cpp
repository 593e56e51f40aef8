// orbwick's command line: every option read, every bad one refused with a one-line reason.
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each line is parsed into a struct whose flags were set beforehand, then compared field by field
// with the expected one, so a case fails both for an option that is missed and for one that is set
// without being asked for.
TEST(ProgramOptionsTest, OptionsAreReadAsTheUsageSays) {
  struct Case {
    const char* line;
    ProgramOptions expect;
  };
  // Starts from a default ProgramOptions and applies the case's changes, so a case spells out only
  // what differs from the defaults while every other field is still compared.
  auto with = [](auto set) {
    ProgramOptions o;
    set(o);
    return o;
  };
  const Case cases[] = {
      {"", ProgramOptions{}},
      {"   ", ProgramOptions{}},
      {"--help", with([](ProgramOptions& o) { o.help = true; })},
      {"--version", with([](ProgramOptions& o) { o.version = true; })},
      {"--unpaced", with([](ProgramOptions& o) { o.unpaced = true; })},
      {"--fullscreen  --unpaced", with([](ProgramOptions& o) { o.fullscreen = o.unpaced = true; })},
      {"--root", with([](ProgramOptions& o) { o.root = true; })},
      {"--window-id 0x1a00007", with([](ProgramOptions& o) {
         // The same id as the decimal case below: 0x1a00007 is 27262976 + 7 = 27262983.
         o.windowIdGiven = true;
         o.windowId = 0x1a00007;
       })},
      {"--window-id=27262983", with([](ProgramOptions& o) {
         o.windowIdGiven = true;
         o.windowId = 27262983;
       })},
      {"--window-id 0XFFFFFFFF", with([](ProgramOptions& o) {
         // Covers the capital 0X prefix together with the largest id that fits 32 bits.
         o.windowIdGiven = true;
         o.windowId = 0xFFFFFFFFu;
       })},
      {"--seed 7", with([](ProgramOptions& o) {
         o.seed.given = true;
         o.seed.value = 7;
       })},
      {"--seed=0", with([](ProgramOptions& o) {
         // Zero is a valid seed, whereas a window id of 0 is refused in the next test.
         o.seed.given = true;
         o.seed.value = 0;
       })},
      {"--seed 4294967295", with([](ProgramOptions& o) {
         // The largest seed, 2^32 - 1; one more is refused in the next test.
         o.seed.given = true;
         o.seed.value = 4294967295u;
       })},
      {"--seed random --unpaced", with([](ProgramOptions& o) {
         // A random seed counts as given too, and its value is expected to stay at the default.
         o.seed.given = o.seed.random = o.unpaced = true;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramOptions o;
    // A parser that only switched on the flags it met would leave the others true and fail here.
    o.help = o.version = o.unpaced = o.fullscreen = o.root = true;  // all overwritten
    char problem[256] = "";
    ASSERT_TRUE(parseProgramOptions(c.line, &o, problem, sizeof problem)) << problem;
    EXPECT_EQ(o.help, c.expect.help);
    EXPECT_EQ(o.version, c.expect.version);
    EXPECT_EQ(o.unpaced, c.expect.unpaced);
    EXPECT_EQ(o.fullscreen, c.expect.fullscreen);
    EXPECT_EQ(o.root, c.expect.root);
    EXPECT_EQ(o.windowIdGiven, c.expect.windowIdGiven);
    EXPECT_EQ(o.windowId, c.expect.windowId);
    EXPECT_EQ(o.seed.given, c.expect.seed.given);
    EXPECT_EQ(o.seed.random, c.expect.seed.random);
    EXPECT_EQ(o.seed.value, c.expect.seed.value);
  }
}

TEST(ProgramOptionsTest, ABadCommandLineIsRefusedWithOneLineNamingTheFault) {
  struct Case {
    const char* line;
    // Matched as a substring, so the wording around it can change without breaking the case.
    const char* named;  // what the reason must contain
  };
  // The numeric cases sit just outside the accepted range: 4294967296 and 0x100000000 are both
  // 2^32, which a parser that wrapped to 32 bits would read as 0.
  const Case cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"-h", "unknown option '-h'"},
      {"window", "unknown option 'window'"},
      {"--unpaced extra", "unknown option 'extra'"},
      {"--help=yes", "--help takes no value"},
      {"--unpaced --unpaced", "--unpaced is given twice"},
      {"--seed 1 --seed 2", "--seed is given twice"},
      {"--seed", "--seed needs a value"},
      {"--seed -1", "not '-1'"},
      {"--seed 4294967296", "not '4294967296'"},
      {"--seed 12x", "not '12x'"},
      {"--seed randomly", "not 'randomly'"},
      {"--seed=", "not ''"},
      {"--window-id", "--window-id needs a value"},
      {"--window-id 0", "not '0'"},
      {"--window-id 0x", "not '0x'"},
      {"--window-id 0x100000000", "not '0x100000000'"},
      {"--window-id 4294967296", "not '4294967296'"},
      {"--window-id 12g", "not '12g'"},
      {"--window-id -5", "not '-5'"},
      {"--root --window-id 5", "--root and --window-id"},
      {"--fullscreen --root", "--fullscreen is for orbwick's own window"},
      {"--window-id 5 --fullscreen", "--fullscreen is for orbwick's own window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramOptions o;
    // Parsing straight into the caller's struct, starting with a reset to defaults, would lose
    // this value on lines such as "--bogus".
    o.unpaced = true;  // left alone on a refusal
    char problem[256] = "";
    EXPECT_FALSE(parseProgramOptions(c.line, &o, problem, sizeof problem));
    const std::string reason = problem;
    EXPECT_NE(reason.find(c.named), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line";
    EXPECT_TRUE(o.unpaced);
  }
}

// The list is kept by hand, so a new option has to be added here to be checked.
TEST(ProgramOptionsTest, TheUsageNamesEveryOptionTheParserTakes) {
  for (const char* name :
       {"--help", "--version", "--unpaced", "--fullscreen", "--root", "--window-id", "--seed"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::strstr(kProgramUsage, name), nullptr);
    ProgramOptions o;
    char problem[256] = "";
    // The two options that need a value get one, giving "--seed 3" and "--window-id 9"; the id
    // must not be 0. Each option is parsed alone because some, such as --root and --window-id,
    // exclude each other.
    const std::string line = std::string(name) + (std::strcmp(name, "--seed") == 0      ? " 3"
                                                  : std::strcmp(name, "--window-id") == 0 ? " 9"
                                                                                          : "");
    EXPECT_TRUE(parseProgramOptions(line.c_str(), &o, problem, sizeof problem)) << problem;
  }
}

}  // namespace

// orbwick-render: its outputs on their own (hash, PNG, name patterns) and the tool as a user
// runs it: bad arguments, state lines, PNG frames, metrics, and the pinned frame hashes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draw/surface.h"
#include "tests/render/tool_fixture.h"
#include "tools/render/options.h"
#include "tools/render/outputs.h"

namespace {

TEST_F(RenderToolTest, PixelHashIsFnv1aOfTheLittleEndianWords) {
  kxSurface one(1, 1), two(2, 1);
  one.Pixels()[0] = 0x64636261u;  // the bytes "abcd"
  two.Pixels()[0] = 0x64636261u;
  two.Pixels()[1] = 0xEEEEEEEEu;
  EXPECT_EQ(pixelHash(one), 0xfc179f83ee0724ddull);
  EXPECT_EQ(pixelHash(two), 0x6c138bc0cf5ce92dull);
}

TEST_F(RenderToolTest, PngHoldsTheRedGreenAndBlueBytes) {
  kxSurface s(3, 2);
  const uint32_t words[6] = {0xFF102030u, 0x00405060u, 0x80708090u,
                             0x12A0B0C0u, 0xEEEEEEEEu, 0x01020304u};
  for (int i = 0; i < 6; ++i) s.Pixels()[i] = words[i];
  std::string error;
  ASSERT_TRUE(writePng((dir / "p.png").string(), s, &error)) << error;
  const Png png = readPng(dir / "p.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 3u);
  EXPECT_EQ(png.height, 2u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(png.rgb[3 * i], (words[i] >> 16) & 0xFF) << i;
    EXPECT_EQ(png.rgb[3 * i + 1], (words[i] >> 8) & 0xFF) << i;
    EXPECT_EQ(png.rgb[3 * i + 2], words[i] & 0xFF) << i;
  }
  EXPECT_FALSE(writePng((dir / "missing" / "p.png").string(), s, &error));
}

TEST_F(RenderToolTest, FramePatternsFillOneNumberFieldAndRefuseTheRest) {
  const struct {
    const char* pattern;
    const char* name7;  // the name of frame 7; null: refused
  } cases[] = {
      {"out/frame-%04d.png", "out/frame-0007.png"},
      {"f%d.png", "f7.png"},
      {"f%3i.png", "f  7.png"},
      {"f%-3u|.png", "f7  |.png"},
      {"100%%-%02d.png", "100%-07.png"},
      {"frame.png", nullptr},
      {"f-%d-%d.png", nullptr},
      {"f-%s.png", nullptr},
      {"f-%n.png", nullptr},
      {"f-%x.png", nullptr},
      {"f-%.3d.png", nullptr},
      {"f-%100d.png", nullptr},
      {"f-%ld.png", nullptr},
      {"f-%", nullptr},
      {"%d/frame.png", nullptr},  // the number must not pick the directory
  };
  for (const auto& c : cases) {
    FramePattern p;
    std::string error;
    const bool ok = p.Parse(c.pattern, &error);
    EXPECT_EQ(ok, c.name7 != nullptr) << c.pattern;
    if (ok)
      EXPECT_EQ(p.Name(7), c.name7);
    else
      EXPECT_FALSE(error.empty()) << c.pattern;
  }
}

TEST_F(RenderToolTest, BadArgumentsExitTwoWithOneLineAndWriteNothing) {
  std::ofstream(dir / "run" / "kept.jsonl") << "kept\n";
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--size", "512"},
      {"--size", "0x10"},
      {"--size", "-5x10"},
      {"--size", "32769x1"},
      {"--size", "10x"},
      {"--size=axb"},
      {"--frames", "ten"},
      {"--frames", "-1"},
      {"--frames"},
      {"--state-every", "0", "--state", "s.jsonl"},
      {"--png-every", "x", "--png", "f-%d.png"},
      {"--png", "frame.png"},
      {"--png", "f-%s.png"},
      {"--hash=yes"},
      {"--state", "missing/s.jsonl"},
      {"--metrics", "."},
      {"--png", "missing/f-%d.png"},
      {"--video", "v.avi"},
      {"--video", "v"},
      {"--format", "mov", "--video", "v.mkv"},
      {"--format", "mp4"},  // a format with no video
      {"--video", "v.mp4", "--size", "201x120"},
      {"--video", "v.mp4", "--video-size", "99x50"},
      {"--video", "v.mkv", "--video-size", "600x10"},
      {"--video", "v.mkv", "--video-size", "0x10"},
      {"--video", "v.gif", "--fps", "60"},
      {"--video", "v.mkv", "--fps", "0"},
      {"--video", "v.mkv", "--fps", "241"},
      {"--video", "v.mkv", "--video-every", "0"},
      {"--video", "missing/v.mkv"},
      {"--video", ""},
      {"--quiet=yes"},
      {"--seed"},
      {"--seed", "x"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--seed=Random"},
      // An option given twice would silently lose its first value.
      {"--frames", "3", "--frames", "4"},
      {"--size", "64x48", "--size=32x32"},
      {"--state", "a.jsonl", "--state", "b.jsonl"},
      {"--png", "a-%d.png", "--png", "b-%d.png"},
      {"--video", "v.mkv", "--fps", "30", "--fps", "24"},
      {"--hash", "--hash"},
      // An option of an output that is not asked for would do nothing.
      {"--fps", "30"},
      {"--video-size", "64x48"},
      {"--video-every", "2"},
      {"--state-every", "2"},
      {"--png-every", "2", "--state", "s.jsonl"},
      // Standard output carries one output at most.
      {"--hash", "--state", "-"},
      {"--metrics", "-", "--video", "-"},
      // A good path next to a bad one: the good one is not created or truncated either.
      {"--hash", "--state", "s.jsonl", "--metrics", "missing/m.csv"},
      {"--state", "kept.jsonl", "--png", "missing/f-%d.png"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(run(args), 2);
    EXPECT_TRUE(out.empty());
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // exactly one line
    EXPECT_EQ(written(), std::vector<std::string>{"kept.jsonl"});
    EXPECT_EQ(readText(dir / "run" / "kept.jsonl"), "kept\n");
  }
}

// A thread count that is out of range or not a number is named in one line on stderr, and the
// frames are drawn as with no count given.
TEST_F(RenderToolTest, BadThreadCountsWarnOnceAndDrawTheSameFrames) {
  const std::vector<std::string> frames = {"--frames", "2", "--size", "64x48", "--hash"};
  ASSERT_EQ(run(frames, "env -u ORBWICK_THREADS"), 0);
  ASSERT_TRUE(err.empty()) << err;
  const std::string expected = out;
  for (const char* value : {"0", "-3", "65", "abc", "", "4x", "99999999999999999999"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(run(frames, std::string("ORBWICK_THREADS='") + value + "'"), 0);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // exactly one line
    EXPECT_NE(err.find(std::string("ORBWICK_THREADS=\"") + value + "\""), std::string::npos) << err;
    EXPECT_NE(err.find("using "), std::string::npos) << err;
  }
  for (const char* value : {"1", "64"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(run(frames, std::string("ORBWICK_THREADS=") + value), 0);
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(err.empty()) << err;
  }
}

// Each line is {"frame":k,"x":[…],"y":[…],"r":[…]} with 250 strings of 8 hex digits per list.
struct StateLine {
  int64_t frame = -1;
  int64_t seed = -1;  // -1: no seed named
  std::vector<std::vector<uint32_t>> lists;
};
bool parseState(const std::string& line, StateLine* out) {
  size_t at = 0;
  auto expect = [&](const std::string& text) {
    if (line.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  if (!expect("{\"frame\":")) return false;
  size_t used = 0;
  out->frame = std::stoll(line.substr(at), &used);
  at += used;
  if (expect(",\"seed\":")) {
    out->seed = std::stoll(line.substr(at), &used);
    at += used;
  }
  for (const char* name : {"x", "y", "r", "colour"}) {
    if (!expect(std::string(",\"") + name + "\":["))
      return std::string(name) == "colour" && expect("}");
    std::vector<uint32_t> list;
    for (int i = 0; i < 250; ++i) {
      if ((i && !expect(",")) || !expect("\"")) return false;
      const std::string digits = line.substr(at, 8);
      if (digits.size() != 8 || digits.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
      list.push_back(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
      at += 8;
      if (!expect("\"")) return false;
    }
    if (!expect("]")) return false;
    out->lists.push_back(list);
  }
  return expect("}") && at == line.size();
}

float floatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST_F(RenderToolTest, StateLinesCoverFrameZeroEveryKthAndTheLast) {
  ASSERT_EQ(run({"--size", "64x48", "--frames", "5", "--state", "s.jsonl", "--state-every", "2",
                 "--metrics", "m.csv"}),
            0)
      << err;
  const std::vector<std::string> lines = linesOf(readText(dir / "run" / "s.jsonl"));
  ASSERT_EQ(lines.size(), 4u);
  const int64_t frames[] = {0, 2, 4, 5};
  for (size_t i = 0; i < lines.size(); ++i) {
    StateLine s;
    ASSERT_TRUE(parseState(lines[i], &s)) << lines[i].substr(0, 80);
    EXPECT_EQ(s.frame, frames[i]);
    ASSERT_EQ(s.lists.size(), i == 0 ? 4u : 3u);  // colours in frame 0 only
    for (uint32_t n = 0; n < 250; ++n) {
      if (i == 0) {  // scattered over the 50 x 50 square, opaque colours
        EXPECT_GE(floatOf(s.lists[0][n]), 0.0f);
        EXPECT_LT(floatOf(s.lists[0][n]), 50.0f);
        EXPECT_GE(floatOf(s.lists[1][n]), 0.0f);
        EXPECT_LT(floatOf(s.lists[1][n]), 50.0f);
        EXPECT_EQ(s.lists[3][n] >> 24, 0xFFu);
      }
      EXPECT_TRUE(std::isfinite(floatOf(s.lists[2][n])));
    }
  }
  const std::vector<std::string> rows = linesOf(readText(dir / "run" / "m.csv"));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "frame,coverage,overlapping_pairs,largest_relative_overlap,mean_radius");
  EXPECT_EQ(rows[5].substr(0, 2), "5,");
}

// --seed: seed 1 is the layout of every run, another seed another layout, named in the state's
// first line; a random one is printed on stderr and makes the same run again when given.
TEST_F(RenderToolTest, SeedsGiveOtherLayoutsNamedInTheStateAndMadeAgain) {
  const std::vector<std::string> hashed = {"--size", "64x48", "--frames", "3", "--hash"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = hashed;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  ASSERT_EQ(run(hashed), 0) << err;
  const std::string plain = out;
  struct Case {
    const char* seed;
    bool samePicture;
  };
  const Case cases[] = {{"1", true}, {"0", false}, {"9", false}, {"4294967295", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    ASSERT_EQ(run(with({"--seed", c.seed, "--state", "s.jsonl"})), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(out == plain, c.samePicture);
    const std::vector<std::string> lines = linesOf(readText(dir / "run" / "s.jsonl"));
    ASSERT_EQ(lines.size(), 4u);
    StateLine first, next;
    ASSERT_TRUE(parseState(lines[0], &first)) << lines[0].substr(0, 80);
    ASSERT_TRUE(parseState(lines[1], &next));
    EXPECT_EQ(first.seed, std::stoll(c.seed));
    EXPECT_EQ(next.seed, -1) << "named once, in the set-up's line";
  }
  ASSERT_EQ(run({"--frames", "2", "--state", "s.jsonl"}), 0);
  StateLine unseeded;
  ASSERT_TRUE(parseState(linesOf(readText(dir / "run" / "s.jsonl"))[0], &unseeded));
  EXPECT_EQ(unseeded.seed, -1) << "a run without --seed writes what it always wrote";

  ASSERT_EQ(run({"--frames", "2", "--seed", "random", "--state", "r.jsonl"}), 0) << err;
  ASSERT_EQ(err.rfind("orbwick-render: seed ", 0), 0u) << err;
  ASSERT_EQ(err.find('\n'), err.size() - 1) << err;
  const std::string picked = err.substr(21, err.size() - 22);
  const std::string randomState = readText(dir / "run" / "r.jsonl");
  StateLine randomFirst;
  ASSERT_TRUE(parseState(linesOf(randomState)[0], &randomFirst));
  EXPECT_EQ(std::to_string(randomFirst.seed), picked);
  ASSERT_EQ(run({"--frames", "2", "--seed", picked, "--state", "again.jsonl"}), 0) << err;
  EXPECT_EQ(readText(dir / "run" / "again.jsonl"), randomState);
}

TEST_F(RenderToolTest, PngFramesAreRgbOfTheSurfaceSize) {
  ASSERT_EQ(run({"--size", "40x24", "--frames", "4", "--png", "f-%03d.png", "--png-every", "2"}), 0)
      << err;
  EXPECT_EQ(written(), (std::vector<std::string>{"f-002.png", "f-004.png"}));
  const Png png = readPng(dir / "run" / "f-004.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 40u);
  EXPECT_EQ(png.height, 24u);
  // The layout fills the height from the left; the right of the surface is the clear grey.
  const size_t right = (12 * 40 + 39) * 3;
  EXPECT_EQ(std::vector<uint8_t>(png.rgb.begin() + right, png.rgb.begin() + right + 3),
            (std::vector<uint8_t>{0xEE, 0xEE, 0xEE}));
}

// A regression guard, pinned on purpose: the hashes of frames 1 to 5, 12, 20, 100 and 1000, as
// GCC and Clang both make them at every optimisation level. Frames 12 and 20 are the first ones
// that a fit whose single-precision roundings were fused away draws wrongly at these sizes. Any
// change that moves a single bit of a frame (set-up, triangulation, relaxation, fit, drawing)
// fails here; regenerate the files only for a change that is meant to alter frames.
TEST_F(RenderToolTest, FrameHashesArePinned) {
  for (const char* size : {"512x512", "800x300"}) {
    const std::string expected =
        readText(fs::path(ORB_RENDER_EXPECTED) / (std::string("hash-") + size + ".txt"));
    // The lines of the frames the file pins, "frame N ..." matched on N.
    auto frameOf = [](const std::string& line) { return line.substr(0, line.find(" fnv1a64")); };
    std::vector<std::string> frames;
    for (const std::string& line : linesOf(expected)) frames.push_back(frameOf(line));
    SCOPED_TRACE(size);
    ASSERT_EQ(run({"--size", size, "--frames", "1000", "--hash"}), 0) << err;
    EXPECT_TRUE(err.empty()) << err;
    std::string pinned;
    for (const std::string& line : linesOf(out)) {
      if (std::find(frames.begin(), frames.end(), frameOf(line)) != frames.end())
        pinned += line + "\n";
    }
    EXPECT_EQ(linesOf(out).size(), 1000u);
    EXPECT_EQ(pinned, expected);
  }
}

}  // namespace

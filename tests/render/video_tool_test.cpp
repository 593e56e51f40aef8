// orbwick-render --video as a user runs it: each format decoded back with libavformat and set
// against PNGs of the same frames from the same run, standard output, the end of a run by a
// signal or a full disk, and the progress line.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/render/decode.h"

extern "C" {
#include <libavutil/pixfmt.h>
}
#include "tests/render/tool_fixture.h"

namespace {

class VideoToolTest : public RenderToolTest {
 protected:
  // The PNG of frame k written by --png f-%03d.png.
  Png frame(int64_t k) const {
    char name[32];
    std::snprintf(name, sizeof name, "f-%03lld.png", static_cast<long long>(k));
    return readPng(dir / "run" / name);
  }
};

TEST_F(VideoToolTest, LosslessMatroskaGivesBackThePngPixelsExactly) {
  ASSERT_EQ(run({"--size", "200x120", "--frames", "50", "--png", "f-%03d.png", "--video", "v.mkv"}),
            0)
      << err;
  const DecodedVideo v = decodeVideo((dir / "run" / "v.mkv").string());
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.codec, "ffv1");
  EXPECT_EQ(v.width, 200);
  EXPECT_EQ(v.height, 120);
  EXPECT_EQ(v.rateNum, 60 * v.rateDen);
  ASSERT_EQ(v.frames.size(), 50u);
  for (int64_t k = 1; k <= 50; ++k) {
    const Png png = frame(k);
    ASSERT_TRUE(png.ok) << k;
    EXPECT_TRUE(v.frames[k - 1] == png.rgb) << "frame " << k;
  }
}

TEST_F(VideoToolTest, LossyVideosHaveTheFramesSizeAndRateAndStayNearThePngs) {
  const struct {
    std::vector<std::string> args;
    const char* name;  // what the test decodes: the file, or "-" for standard output
    const char* codec;
    int every, fps;
  } cases[] = {
      {{"--video", "v.mp4"}, "v.mp4", "h264", 1, 60},
      {{"--video", "v.webm"}, "v.webm", "vp9", 1, 60},
      {{"--video", "v.mp4", "--video-every", "5", "--fps", "24", "--png-every", "5"},
       "v.mp4",
       "h264",
       5,
       24},
      {{"--video", "v.video", "--format", "webm", "--fps", "30"}, "v.video", "vp9", 1, 30},
      // A stream cannot go back to its start: fragments carry the index.
      {{"--video", "-", "--format", "mp4"}, "-", "h264", 1, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" every ") + std::to_string(c.every));
    std::vector<std::string> args = {"--size", "512x512", "--frames", "50", "--png", "f-%03d.png"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(run(args), 0) << err;
    const fs::path file = std::string(c.name) == "-" ? dir / "out" : dir / "run" / c.name;
    const DecodedVideo v = decodeVideo(file.string());
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.codec, c.codec);
    EXPECT_EQ(v.width, 512);
    EXPECT_EQ(v.height, 512);
    EXPECT_EQ(v.rateNum, c.fps * v.rateDen) << v.rateNum << "/" << v.rateDen;
    ASSERT_EQ(v.frames.size(), static_cast<size_t>(50 / c.every));
    ASSERT_EQ(v.planes.size(), v.frames.size());
    EXPECT_EQ(v.colourMatrix, AVCOL_SPC_BT709);
    // The coding's loss: the decoded planes against the PNG in the stream's own Y'CbCr 4:2:0,
    // converted with the matrix and range the stream declares. (Against the RGB of the PNG the
    // 4:2:0 colour alone costs about 42 dB at this size, and 37 at 200x120, with no coding.)
    double worst = INFINITY;
    for (size_t i = 0; i < v.frames.size(); ++i) {
      const Png png = frame(static_cast<int64_t>(i + 1) * c.every);
      const std::vector<uint8_t> reference =
          toYuv420(png.rgb, 512, 512, v.colourMatrix, v.fullRange);
      worst = std::min(worst, psnr(v.planes[i], reference));
    }
    EXPECT_GE(worst, 40.0);
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
  }
}

// A 2x2 box average of an RGB picture.
std::vector<uint8_t> halved(const Png& png) {
  const uint32_t w = png.width / 2, h = png.height / 2;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t c = 0; c < 3; ++c) {
        unsigned sum = 0;
        for (uint32_t dy = 0; dy < 2; ++dy)
          for (uint32_t dx = 0; dx < 2; ++dx)
            sum += png.rgb[((2 * y + dy) * png.width + 2 * x + dx) * 3 + c];
        out[(y * w + x) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
  return out;
}

TEST_F(VideoToolTest, VideoSizeScalesTheFramesDown) {
  ASSERT_EQ(run({"--size", "200x120", "--frames", "20", "--png", "f-%03d.png", "--video", "v.mkv",
                 "--video-size", "100x60"}),
            0)
      << err;
  const DecodedVideo v = decodeVideo((dir / "run" / "v.mkv").string());
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.width, 100);
  EXPECT_EQ(v.height, 60);
  ASSERT_EQ(v.frames.size(), 20u);
  for (int64_t k = 1; k <= 20; ++k) EXPECT_GE(psnr(v.frames[k - 1], halved(frame(k))), 40.0) << k;
}

TEST_F(VideoToolTest, GifHasEveryFrameAtItsSize) {
  const struct {
    const char* size;  // --video-size, or null
    int width, height;
  } cases[] = {{nullptr, 200, 120}, {"100x60", 100, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<std::string> args = {"--size", "200x120",    "--frames", "50",
                                     "--png",  "f-%03d.png", "--video",  "v.gif"};
    if (c.size) args.insert(args.end(), {"--video-size", c.size});
    ASSERT_EQ(run(args), 0) << err;
    const DecodedVideo v = decodeVideo((dir / "run" / "v.gif").string());
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.codec, "gif");
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    ASSERT_EQ(v.frames.size(), 50u);
    if (c.size) continue;
    // The 256 colours made from the first frame hold every later frame closely.
    for (int64_t k = 1; k <= 50; ++k) EXPECT_GE(psnr(v.frames[k - 1], frame(k).rgb), 30.0) << k;
  }
}

TEST_F(VideoToolTest, DashIsStandardOutputForEveryFileOutput) {
  ASSERT_EQ(run({"--size", "64x48", "--frames", "8", "--png", "f-%03d.png", "--state", "s.jsonl",
                 "--metrics", "m.csv"}),
            0)
      << err;
  const std::string state = readText(dir / "run" / "s.jsonl");
  const std::string metrics = readText(dir / "run" / "m.csv");
  ASSERT_EQ(run({"--size", "64x48", "--frames", "8", "--state", "-"}), 0) << err;
  EXPECT_EQ(out, state);
  ASSERT_EQ(run({"--size", "64x48", "--frames", "8", "--metrics", "-"}), 0) << err;
  EXPECT_EQ(out, metrics);
  // With no --format, a video on standard output is Matroska, which needs no seeking.
  ASSERT_EQ(run({"--size", "64x48", "--frames", "8", "--video", "-"}), 0) << err;
  const DecodedVideo v = decodeVideo((dir / "out").string());
  ASSERT_TRUE(v.ok) << v.error;
  ASSERT_EQ(v.frames.size(), 8u);
  for (int64_t k = 1; k <= 8; ++k) EXPECT_TRUE(v.frames[k - 1] == frame(k).rgb) << k;
  EXPECT_EQ(written(), (std::vector<std::string>{"f-001.png", "f-002.png", "f-003.png", "f-004.png",
                                                 "f-005.png", "f-006.png", "f-007.png", "f-008.png",
                                                 "m.csv", "s.jsonl"}));
}

TEST_F(VideoToolTest, AStopSignalFinishesTheVideoWithTheFramesSoFar) {
  const struct {
    int signal;
    const char* video;  // an MP4 is unplayable without the index its end writes
  } cases[] = {{SIGINT, "v.mkv"}, {SIGTERM, "v.mkv"}, {SIGINT, "v.mp4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + " " + c.video);
    const pid_t pid = spawn({"--size", "64x48", "--frames", "1000000000", "--png", "f-%03d.png",
                             "--video", c.video, "--state", "s.jsonl"});
    ASSERT_GT(pid, 0);
    // Mid-run: once the tool has written frame 20.
    for (int i = 0; i < 6000 && !fs::exists(dir / "run" / "f-020.png"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, c.signal);
    EXPECT_EQ(wait(pid), 128 + c.signal) << err;
    expectOneLine();
    EXPECT_FALSE(temporaryLeft());
    const DecodedVideo v = decodeVideo((dir / "run" / c.video).string());
    ASSERT_TRUE(v.ok) << v.error;
    ASSERT_GE(v.frames.size(), 20u);
    // The message tells how many frames the video holds, and every frame made is in it.
    EXPECT_NE(err.find("holds " + std::to_string(v.frames.size()) + " frames"), std::string::npos)
        << err;
    EXPECT_TRUE(frame(static_cast<int64_t>(v.frames.size())).ok);
    EXPECT_FALSE(frame(static_cast<int64_t>(v.frames.size()) + 1).ok);
    for (size_t i = 0; std::string(c.video) == "v.mkv" && i < v.frames.size(); ++i)
      EXPECT_TRUE(v.frames[i] == frame(static_cast<int64_t>(i) + 1).rgb) << i;
    // The state ends with the last frame made.
    const std::vector<std::string> lines = linesOf(readText(dir / "run" / "s.jsonl"));
    ASSERT_EQ(lines.size(), v.frames.size() + 1);
    EXPECT_EQ(lines.back().find("{\"frame\":" + std::to_string(v.frames.size()) + ","), 0u);
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
  }
}

TEST_F(VideoToolTest, AFullDeviceFailsWithOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--video", "/dev/full", "--format", "mkv"},
      {"--video", "/dev/full", "--format", "mp4"},
      {"--state", "/dev/full"},
      {"--metrics", "/dev/full"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    std::vector<std::string> all = {"--size", "64x48", "--frames", "200"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(run(all), 1);
    expectOneLine();
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  }
  // Standard output on the full device.
  EXPECT_EQ(wait(spawn({"--size", "64x48", "--frames", "200", "--video", "-"}, RLIM_INFINITY,
                       nullptr, "/dev/full")),
            1);
  expectOneLine();
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
}

TEST_F(VideoToolTest, AFileThatCannotBeFinishedLeavesNothingUnderItsName) {
  const std::vector<std::vector<std::string>> cases = {
      {"--video", "v.mkv", "--size", "200x120", "--frames", "100"},
      {"--video", "v.mp4", "--size", "200x120", "--frames", "100"},
      {"--state", "v.mkv", "--size", "200x120", "--frames", "100"},
      {"--metrics", "v.mkv", "--size", "200x120", "--frames", "3000"},
      {"--png", "f-%d.png", "--size", "512x512", "--frames", "100"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    // An older file under the name stays as it was.
    std::ofstream(dir / "run" / "v.mkv") << "older\n";
    EXPECT_EQ(wait(spawn(args, 64 * 1024)), 1);
    expectOneLine();
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    // The frames before the one that failed are whole PNGs; nothing else is new.
    std::vector<std::string> names = written();
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) {
                                 return name.compare(0, 2, "f-") == 0 &&
                                        readPng(dir / "run" / name).ok;
                               }),
                names.end());
    EXPECT_EQ(names, std::vector<std::string>{"v.mkv"});
    EXPECT_EQ(readText(dir / "run" / "v.mkv"), "older\n");
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
  }
}

TEST_F(VideoToolTest, AnOutputReplacesItsFileWholeAndWritesThroughALink) {
  std::ofstream(dir / "run" / "target.csv") << "older\n";
  fs::create_symlink("target.csv", dir / "run" / "m.csv");
  ASSERT_EQ(run({"--size", "64x48", "--frames", "3", "--metrics", "m.csv"}), 0) << err;
  EXPECT_TRUE(fs::is_symlink(dir / "run" / "m.csv"));
  EXPECT_EQ(linesOf(readText(dir / "run" / "target.csv")).size(), 4u);
  EXPECT_EQ(written(), (std::vector<std::string>{"m.csv", "target.csv"}));
  // The file keeps the permissions it had, those a plain open gave it.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "run" / "target.csv").permissions()),
            0666 & ~mask);
}

TEST_F(VideoToolTest, ProgressGoesToATerminalOnly) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string tty = ptsname(terminal);
  const std::vector<std::string> args = {"--size", "64x48", "--frames", "100", "--hash"};
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    std::vector<std::string> all = args;
    if (quiet) all.push_back("--quiet");
    EXPECT_EQ(wait(spawn(all, RLIM_INFINITY, tty.c_str())), 0);
    std::string shown;
    char text[4096];
    // The child has ended, so what it wrote is all there; a read with nothing there would wait.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(terminal, text, sizeof text)) > 0;) shown.append(text, n);
    EXPECT_EQ(shown.find("frame 100 of 100") != std::string::npos, !quiet) << shown;
  }
  close(terminal);
  EXPECT_EQ(run(args), 0);
  EXPECT_TRUE(err.empty()) << err;
}

}  // namespace

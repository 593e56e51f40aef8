// How orbwick-render finds and opens its video module: only --video loads it (and FFmpeg's
// libraries with it); it is found from the tool's own file, beside the tool or in the installed
// folder, never from the current folder or the environment; a module that is missing or is not
// the tool's own stops the run before its first frame with one line, exit 2 and no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/decode.h"
#include "tests/render/tool_fixture.h"

namespace {

class VideoModuleTest : public RenderToolTest {
 protected:
  // A copy of the tool in dir/bin, which has no module beside it.
  void SetUp() override {
    RenderToolTest::SetUp();
    fs::create_directories(dir / "bin");
    fs::copy_file(ORB_RENDER_TOOL, dir / "bin" / "orbwick-render");
    tool = (dir / "bin" / "orbwick-render").string();
  }
  fs::path beside() const { return dir / "bin" / ORB_VIDEO_MODULE_NAME; }
  fs::path installed() const {
    const fs::path folder(ORB_VIDEO_MODULE_INSTALLED);
    return (folder.is_absolute() ? folder : dir / "bin" / folder).lexically_normal() /
           ORB_VIDEO_MODULE_NAME;
  }
  static void place(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
};

// Which shared objects a run loads, as the dynamic loader reports them (LD_DEBUG=files); the
// video module and libavcodec must appear exactly when a video is written.
TEST_F(VideoModuleTest, OnlyAVideoLoadsTheModuleAndFfmpeg) {
  tool = ORB_RENDER_TOOL;
  const struct {
    const char* what;
    std::vector<std::string> args;
    int code;
    bool loads;
  } cases[] = {
      {"hashes", {"--frames", "2", "--hash"}, 0, false},
      {"state, metrics and PNGs",
       {"--frames", "2", "--state", "s.jsonl", "--metrics", "m.csv", "--png", "f-%d.png"},
       0,
       false},
      {"help", {"--help"}, 0, false},
      {"a video refused while parsing", {"--frames", "0", "--video", "v.mkv"}, 2, false},
      {"a video", {"--frames", "2", "--video", "v.mkv"}, 0, true},
      {"a scaled gif with hashes",
       {"--frames", "2", "--hash", "--video-size", "32x32", "--video", "v.gif"},
       0,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run(c.args, "LD_DEBUG=files"), c.code) << err;
    EXPECT_EQ(err.find(ORB_VIDEO_MODULE_NAME) != std::string::npos, c.loads);
    EXPECT_EQ(err.find("libavcodec.so") != std::string::npos, c.loads);
    EXPECT_EQ(err.find("libswscale.so") != std::string::npos, c.loads);
  }
}

// Where the module is looked for, and what the tool says when what it finds is not its module.
TEST_F(VideoModuleTest, TheModuleIsFoundFromTheToolsOwnPlaceOrTheRunStopsAtOnce) {
  enum Where { Nowhere, Beside, Installed, Both };
  const struct {
    const char* what;
    Where where;
    const char* module;     // what is placed there (both: beside; the real one installed)
    const char* cwdModule;  // a module in the current folder, or null
    const char* env;        // environment assignments for the run
    bool viaLink;           // the tool is started through a symbolic link in another folder
    bool atInstalled;       // the line names the installed place, not beside
    const char* said;       // in the line after the module's path, or null for a good run
  } cases[] = {
      {"beside the tool", Beside, ORB_VIDEO_MODULE, nullptr, "", false, false, nullptr},
      {"installed", Installed, ORB_VIDEO_MODULE, nullptr, "", false, true, nullptr},
      {"through a link to the tool", Beside, ORB_VIDEO_MODULE, nullptr, "", true, false, nullptr},
      {"missing", Nowhere, nullptr, nullptr, "", false, true, ": cannot open shared object file"},
      {"missing, one in the current folder and on LD_LIBRARY_PATH", Nowhere, nullptr,
       ORB_VIDEO_MODULE, "LD_LIBRARY_PATH=.", false, true, ": cannot open shared object file"},
      {"not a shared object", Beside, ORB_MAN_RENDER, nullptr, "", false, false,
       ": invalid ELF header"},
      {"a shared object without the entry", Beside, ORB_VIDEO_STAND_IN_FOREIGN, nullptr, "",
       false, false, " is not orbwick-render's video module: "},
      {"another version", Installed, ORB_VIDEO_STAND_IN_NEWER, nullptr, "", false, true,
       " is a video module of version 2; this orbwick-render needs version 1"},
      {"another version beside, the real one installed", Both, ORB_VIDEO_STAND_IN_NEWER, nullptr,
       "", false, false, " is a video module of version 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "run");
    fs::remove_all(dir / "lib");
    fs::remove(beside());
    fs::create_directories(dir / "run");
    if (c.where == Beside || c.where == Both) place(c.module, beside());
    if (c.where == Installed) place(c.module, installed());
    if (c.where == Both) place(ORB_VIDEO_MODULE, installed());
    if (c.cwdModule) place(c.cwdModule, dir / "run" / ORB_VIDEO_MODULE_NAME);
    tool = (dir / "bin" / "orbwick-render").string();
    if (c.viaLink) {
      fs::remove_all(dir / "links");
      fs::create_directories(dir / "links");
      fs::create_symlink(tool, dir / "links" / "orbwick-render");
      tool = (dir / "links" / "orbwick-render").string();
    }
    const std::vector<std::string> args = {"--frames", "2", "--hash", "--state", "s.jsonl",
                                           "--video",  "v.mkv"};
    const int code = run(args, c.env);
    if (!c.said) {
      ASSERT_EQ(code, 0) << err;
      EXPECT_EQ(linesOf(out).size(), 2u);
      const DecodedVideo v = decodeVideo((dir / "run" / "v.mkv").string());
      ASSERT_TRUE(v.ok) << v.error;
      EXPECT_EQ(v.frames.size(), 2u);
      continue;
    }
    EXPECT_EQ(code, 2);
    expectOneLine();
    const std::string named = (c.atInstalled ? installed() : beside()).string() + c.said;
    EXPECT_NE(err.find(named), std::string::npos) << err << "wanted: " << named;
    EXPECT_TRUE(out.empty()) << "a frame was drawn: " << out;
    // Nothing made: no video, no state, no temporary (the stand-in in the current folder stays).
    for (const std::string& name : written()) EXPECT_EQ(name, ORB_VIDEO_MODULE_NAME);
  }
}

}  // namespace

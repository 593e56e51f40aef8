// The tool tests' common ground: reading what orbwick-render wrote (text, PNG) and a fixture that
// runs it in a fresh directory as a user would, waiting for it or not.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_test.h"

namespace fs = std::filesystem;

// Whether the tool (built with the tests' flags) runs under AddressSanitizer, whose runtime takes
// the faults' signals itself and needs far more address space than any limit a test sets.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kToolSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kToolSanitized = true;
#else
constexpr bool kToolSanitized = false;
#endif
#else
constexpr bool kToolSanitized = false;
#endif

inline std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Png {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<uint8_t> rgb;
};

// libpng jumps back here on a damaged file; nothing with a destructor lives in this frame.
inline bool decodeRows(png_structp png, png_infop info, FILE* file, Png* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  out->colourType = png_get_color_type(png, info);
  if (out->colourType != PNG_COLOR_TYPE_RGB || out->bitDepth != 8) return false;
  out->rgb.resize(static_cast<size_t>(out->width) * out->height * 3);
  for (uint32_t y = 0; y < out->height; ++y)
    png_read_row(png, &out->rgb[y * out->width * 3], nullptr);
  png_read_end(png, nullptr);
  return true;
}

inline Png readPng(const fs::path& path) {
  Png out;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  out.ok = decodeRows(png, info, file, &out);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return out;
}

class RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    dir = fs::temp_directory_path() /
          ("orbwick-render-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "run");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool in dir/run with the arguments (each quoted for the shell), after the
  // environment assignments in `env` (NAME='value'); the exit code.
  int run(const std::vector<std::string>& args, const std::string& env = std::string()) {
    std::string command =
        "cd '" + (dir / "run").string() + "' && " + env + " '" + tool + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    out = readText(dir / "out");
    err = readText(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Starts the tool in dir/run without waiting: its output and errors go to dir/out and
  // dir/err, or to outputTo and the terminal errorTty; fileLimit caps the size of any file it
  // writes, as a full disk would; inChild runs in the child just before the tool starts (a limit,
  // a signal ignored). A signal that dumps core leaves no core file.
  pid_t spawn(const std::vector<std::string>& args, rlim_t fileLimit = RLIM_INFINITY,
              const char* errorTty = nullptr, const char* outputTo = nullptr,
              const std::function<void()>& inChild = nullptr) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
    const int o = open(outputTo ? outputTo : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(errorTty ? errorTty : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const struct rlimit limit = {fileLimit, fileLimit}, noCore = {0, 0};
    if (chdir((dir / "run").c_str()) != 0 || o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
        setrlimit(RLIMIT_FSIZE, &limit) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0)
      _exit(127);
    if (inChild) inChild();
    std::vector<char*> argv = {const_cast<char*>(ORB_RENDER_TOOL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Waits for a spawned tool: its exit code, or minus the signal that killed it (so that a tool
  // that exits 130 after SIGINT is told from one that SIGINT killed); reads its output.
  int wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    out = readText(dir / "out");
    err = readText(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  // As wait, for at most `seconds`: a tool still running then is killed, and the answer is
  // kStuck, so that a run that hangs fails its case instead of the whole test program.
  static constexpr int kStuck = -1000;
  int waitAtMost(pid_t pid, int seconds) {
    int status = 0;
    for (int tenths = 0; tenths < 10 * seconds; ++tenths) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        out = readText(dir / "out");
        err = readText(dir / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      }
      usleep(100000);
    }
    kill(pid, SIGKILL);
    wait(pid);
    return kStuck;
  }
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "run"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whether the run directory holds a file whose name starts with a dot: a temporary left over.
  bool temporaryLeft() const {
    for (const std::string& name : written())
      if (name[0] == '.') return true;
    return false;
  }
  // One line on standard error, as every failure of the tool reports itself.
  void expectOneLine() const {
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  }

  fs::path dir;
  std::string tool = ORB_RENDER_TOOL;  // the tool that run() starts
  std::string out, err;
};

// orbwick-render used as a hostile user would: names that lead where they should not, files that
// must not be replaced, signals in the middle of every kind of output, failing standard output,
// too little memory and videos with no frame. Each table names what each case catches.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/render/decode.h"
#include "tests/render/tool_fixture.h"

namespace {

// The kinds of file output, each as a user names it, and whether a file holds a whole one.
struct OutputKind {
  const char* what;
  const char* option;
  const char* value;   // the option's value
  const char* name;    // the file of it that the cases give a history
  const char* others;  // a second file the run writes beside it, or ""
};
const OutputKind kOutputs[] = {
    {"state", "--state", "out.jsonl", "out.jsonl", ""},
    {"metrics", "--metrics", "out.csv", "out.csv", ""},
    {"png", "--png", "f-%d.png", "f-2.png", "f-1.png"},
    {"video", "--video", "out.mkv", "out.mkv", ""},
};

// Whether path holds the whole output of a two-frame run at 64x48 of that kind.
bool wholeOutput(const OutputKind& kind, const fs::path& path) {
  const std::string option = kind.option;
  if (option == "--state") return linesOf(readText(path)).size() == 3;    // frames 0, 1 and 2
  if (option == "--metrics") return linesOf(readText(path)).size() == 3;  // a header, 2 rows
  if (option == "--png") return readPng(path).ok;
  const DecodedVideo v = decodeVideo(path.string());
  return v.ok && v.frames.size() == 2;
}

mode_t modeOf(const fs::path& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t plainOpenMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

class HostileToolTest : public RenderToolTest {
 public:  // for the cases' set-up functions
  fs::path at(const std::string& name) const { return dir / "run" / name; }
  void makeFile(const std::string& name, mode_t mode) {
    std::ofstream(at(name)) << "older\n";
    ASSERT_EQ(chmod(at(name).c_str(), mode), 0);
  }
  // Whether the file under name is still the older one makeFile made (compared without
  // printing what may be a video).
  bool isOlder(const std::string& name) const { return readText(at(name)) == "older\n"; }
  // Waits until the tool writing into the pipe whose reading end is reader is held in a write
  // on its main thread: the pipe is full, and the thread waits in the write system call.
  void expectHeldInWrite(int reader, pid_t pid) {
    const int full = fcntl(reader, F_GETPIPE_SZ);
    int queued = 0, waiting = 0;
    for (int i = 0; i < 6000 && (queued < full || waiting < 3); ++i) {
      usleep(10000);
      ioctl(reader, FIONREAD, &queued);
      std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
      long number = -1;
      call >> number;
      waiting = number == SYS_write ? waiting + 1 : 0;
    }
    ASSERT_EQ(queued, full);
    ASSERT_EQ(waiting, 3) << "the tool never waited in its write (/proc/PID/syscall)";
  }
  void link(const std::string& name, const std::string& to) { fs::create_symlink(to, at(name)); }
};

// A file written over keeps its permissions; a name that is a link is followed and the file it
// leads to replaced, the link kept; a file nobody may write, a folder, a loop of links or a
// missing folder is refused before any frame, with nothing written.
TEST_F(HostileToolTest, AReplacedFileKeepsItsPermissionsAndLinksOrIsRefused) {
  const mode_t plain = plainOpenMode();
  const struct {
    const char* what;
    std::function<void(HostileToolTest*, const std::string& name)> make;
    int code;
    const char* written;  // the file that gets the output ("" for the name itself)
    mode_t mode;          // its permissions afterwards, 0: the plain open's
    const char* said;     // refused: a word the one line must hold
  } cases[] = {
      {"a new file", [](HostileToolTest*, const std::string&) {}, 0, "", 0, ""},
      {"a private file stays private",
       [](HostileToolTest* t, const std::string& name) { t->makeFile(name, 0600); }, 0, "", 0600,
       ""},
      {"a group's file and an executable keep their bits",
       [](HostileToolTest* t, const std::string& name) { t->makeFile(name, 0750); }, 0, "", 0750,
       ""},
      {"a read-only file is kept",
       [](HostileToolTest* t, const std::string& name) { t->makeFile(name, 0444); }, 2, "", 0444,
       "read-only"},
      {"a link's file is replaced and keeps its bits",
       [](HostileToolTest* t, const std::string& name) {
         t->makeFile("target", 0600);
         t->link(name, "target");
       },
       0, "target", 0600, ""},
      {"a dangling link makes the file it names",
       [](HostileToolTest* t, const std::string& name) { t->link(name, "target"); }, 0, "target", 0,
       ""},
      {"links through a folder, each relative to its own",
       [](HostileToolTest* t, const std::string& name) {
         fs::create_directories(t->at("sub"));
         t->link(name, "sub/hop");
         t->link("sub/hop", "../target");
         t->makeFile("target", 0640);
       },
       0, "target", 0640, ""},
      {"a link to a read-only file is refused",
       [](HostileToolTest* t, const std::string& name) {
         t->makeFile("target", 0444);
         t->link(name, "target");
       },
       2, "target", 0444, "read-only"},
      {"a loop of links is refused",
       [](HostileToolTest* t, const std::string& name) {
         t->link(name, "loop");
         t->link("loop", name);
       },
       2, "", 0, "symbolic links"},
      {"a folder is refused",
       [](HostileToolTest* t, const std::string& name) { fs::create_directories(t->at(name)); }, 2,
       "", 0, "folder"},
      {"a link into a missing folder names it",
       [](HostileToolTest* t, const std::string& name) { t->link(name, "gone/target"); }, 2, "", 0,
       "'gone' does not exist"},
  };
  for (const OutputKind& kind : kOutputs) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.what) + ": " + c.what);
      fs::remove_all(dir / "run");
      fs::create_directories(dir / "run");
      c.make(this, kind.name);
      const std::vector<std::string> before = written();
      const fs::path file = at(*c.written ? c.written : kind.name);
      const std::string older = readText(file);
      EXPECT_EQ(run({"--size", "64x48", "--frames", "2", kind.option, kind.value}), c.code) << err;
      EXPECT_FALSE(temporaryLeft());
      if (c.code != 0) {
        expectOneLine();
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(written(), before);          // no frame written, not even the first PNG
        EXPECT_TRUE(readText(file) == older);  // compared without printing a video
        if (c.mode) {
          EXPECT_EQ(modeOf(file), c.mode);
        }
        continue;
      }
      EXPECT_TRUE(err.empty()) << err;
      EXPECT_TRUE(wholeOutput(kind, file));
      EXPECT_EQ(modeOf(file), c.mode ? c.mode : plain);
      if (*c.written) {
        EXPECT_TRUE(fs::is_symlink(at(kind.name)));
      }
      if (*kind.others) {
        EXPECT_TRUE(readPng(at(kind.others)).ok);
      }
    }
  }
}

// Two outputs that lead to one file would overwrite each other: refused before any frame with
// one line naming both. Outputs that only look alike (hard links, /dev/null, a PNG name no frame
// takes) run.
TEST_F(HostileToolTest, TwoOutputsThatLeadToOneFileAreRefused) {
  const struct {
    const char* what;
    std::function<void(HostileToolTest*)> make;
    std::vector<std::string> args;
    const char* stdoutTo;  // a file in the run folder that standard output is, or null
    int code;
  } cases[] = {
      {"a video and a state of one name",
       [](HostileToolTest*) {},
       {"--state", "a.mkv", "--video", "a.mkv"},
       nullptr,
       2},
      {"a state and metrics of one name",
       [](HostileToolTest*) {},
       {"--state", "a", "--metrics", "a"},
       nullptr,
       2},
      {"a state under a frame's PNG name",
       [](HostileToolTest*) {},
       {"--png", "f%d.png", "--state", "f2.png"},
       nullptr,
       2},
      {"one name spelt two ways",
       [](HostileToolTest* t) { fs::create_directories(t->at("sub")); },
       {"--state", "./sub/../a", "--metrics", "a"},
       nullptr,
       2},
      {"a link to another output",
       [](HostileToolTest* t) { t->link("l", "a"); },
       {"--state", "l", "--metrics", "a"},
       nullptr,
       2},
      {"a link to a frame's PNG still to come",
       [](HostileToolTest* t) { t->link("l", "f2.png"); },
       {"--metrics", "l", "--png", "f%d.png"},
       nullptr,
       2},
      {"a frame's PNG that links to another output",
       [](HostileToolTest* t) { t->link("f2.png", "s.jsonl"); },
       {"--png", "f%d.png", "--state", "s.jsonl"},
       nullptr,
       2},
      {"a frame's PNG that links to another frame's",
       [](HostileToolTest* t) { t->link("f1.png", "f2.png"); },
       {"--png", "f%d.png"},
       nullptr,
       2},
      {"a named pipe twice",
       [](HostileToolTest* t) { mkfifo(t->at("p").c_str(), 0600); },
       {"--state", "p", "--metrics", "p"},
       nullptr,
       2},
      {"the file standard output writes",
       [](HostileToolTest*) {},
       {"--hash", "--state", "o.txt"},
       "o.txt",
       2},
      {"standard output by its device name",
       [](HostileToolTest*) {},
       {"--hash", "--state", "/dev/stdout"},
       "o.txt",
       2},
      {"hard links: each name gets its own file",
       [](HostileToolTest* t) {
         t->makeFile("a", 0644);
         fs::create_hard_link(t->at("a"), t->at("b"));
       },
       {"--state", "a", "--metrics", "b"},
       nullptr,
       0},
      {"/dev/null twice",
       [](HostileToolTest*) {},
       {"--state", "/dev/null", "--metrics", "/dev/null"},
       nullptr,
       0},
      {"a PNG name no frame takes",
       [](HostileToolTest*) {},
       {"--png", "f%d.png", "--png-every", "2", "--state", "f3.png"},
       nullptr,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    c.make(this);
    if (c.stdoutTo) makeFile(c.stdoutTo, 0644);
    const std::vector<std::string> before = written();
    std::vector<std::string> args = {"--size", "64x48", "--frames", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string stdoutTo = c.stdoutTo ? at(c.stdoutTo).string() : "";
    EXPECT_EQ(waitAtMost(
                  spawn(args, RLIM_INFINITY, nullptr, c.stdoutTo ? stdoutTo.c_str() : nullptr), 60),
              c.code)
        << err;
    if (c.code == 0) {
      EXPECT_TRUE(err.empty()) << err;
      continue;
    }
    expectOneLine();
    EXPECT_NE(err.find("lead to the same file"), std::string::npos) << err;
    EXPECT_EQ(written(), before);
    if (c.stdoutTo) {
      EXPECT_EQ(readText(at(c.stdoutTo)), "");  // no hash either
    }
  }
}

// A run that writes every kind of output at once (hashes, state, metrics, PNGs and the video in
// the format of the parameter), over older files under the outputs' names.
class FullRunTest : public HostileToolTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The outputs of a run that goes on until a signal ends it, the video as the parameter says.
  std::vector<std::string> args() const {
    return {"--size",
            "64x48",
            "--frames",
            "1000000000",
            "--hash",
            "--state",
            "s.jsonl",
            "--metrics",
            "m.csv",
            "--png",
            "f-%03d.png",
            "--video",
            std::string("v.") + GetParam()};
  }
  std::string video() const { return std::string("v.") + GetParam(); }
  // Starts the run over older files under the outputs' names and waits for its 20th frame.
  pid_t startMidRun(const std::vector<std::string>& runArgs) {
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    for (const std::string& name : {std::string("s.jsonl"), std::string("m.csv"), video()})
      makeFile(name, 0644);
    const pid_t pid = spawn(runArgs);
    for (int i = 0; i < 6000 && !fs::exists(at("f-020.png")); ++i) usleep(10000);
    return pid;
  }
  pid_t startMidRun() { return startMidRun(args()); }
  // Every PNG is whole, the hashes are whole lines of consecutive frames, and each other output
  // is the older file or a whole one: `finished` frames of state, metrics and video.
  void expectWholeOrOlder(int64_t finished) {
    for (const std::string& name : written())
      if (name.compare(0, 2, "f-") == 0) {
        EXPECT_TRUE(readPng(at(name)).ok) << name;
      }
    const std::vector<std::string> hashes = linesOf(out);
    for (size_t i = 0; i < hashes.size(); ++i)
      EXPECT_EQ(hashes[i].find("frame " + std::to_string(i + 1) + " fnv1a64 "), 0u) << hashes[i];
    EXPECT_EQ(out.empty() || out.back() == '\n', true);
    if (finished < 0) {
      for (const std::string& name : {std::string("s.jsonl"), std::string("m.csv"), video()})
        EXPECT_TRUE(isOlder(name)) << name;
      return;
    }
    const std::vector<std::string> state = linesOf(readText(at("s.jsonl")));
    ASSERT_EQ(state.size(), static_cast<size_t>(finished) + 1);
    EXPECT_EQ(state.back().find("{\"frame\":" + std::to_string(finished) + ","), 0u);
    EXPECT_EQ(state.back().back(), '}');
    EXPECT_EQ(linesOf(readText(at("m.csv"))).size(), static_cast<size_t>(finished) + 1);
    const DecodedVideo v = decodeVideo(at(video()).string());
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.frames.size(), static_cast<size_t>(finished));
    EXPECT_EQ(hashes.size(), static_cast<size_t>(finished));
  }
};

// Every signal that ends a process, sent in the middle of the run, ends the tool by that signal,
// leaving no temporary file, every older file as it was and every PNG it had finished whole.
TEST_P(FullRunTest, AnEndingSignalLeavesNoTemporaryAndOlderFilesAsTheyWere) {
  const int signals[] = {SIGHUP,    SIGQUIT,  SIGILL,       SIGTRAP, SIGABRT, SIGBUS,
                         SIGFPE,    SIGUSR1,  SIGSEGV,      SIGUSR2, SIGPIPE, SIGALRM,
                         SIGSTKFLT, SIGXCPU,  SIGVTALRM,    SIGPROF, SIGIO,   SIGPWR,
                         SIGSYS,    SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    if (kToolSanitized && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE))
      continue;  // the sanitizer reports these and aborts
    const pid_t pid = startMidRun();
    kill(pid, signal);
    EXPECT_EQ(waitAtMost(pid, 60), -signal) << err;
    EXPECT_FALSE(temporaryLeft());
    expectWholeOrOlder(-1);
  }
}

// A first SIGINT or SIGTERM finishes every output with the frames so far.
TEST_P(FullRunTest, AStopFinishesEveryOutput) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const pid_t pid = startMidRun();
    kill(pid, signal);
    EXPECT_EQ(waitAtMost(pid, 60), 128 + signal) << err;
    EXPECT_FALSE(temporaryLeft());
    expectOneLine();
    expectWholeOrOlder(static_cast<int64_t>(linesOf(out).size()));
  }
}

// Whether the process has taken the signal sent to it: it is no longer pending.
bool taken(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, 7, "ShdPnd:") != 0) continue;
    return !(std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1)));
  }
  return true;  // gone
}

// A second signal while the first stop is still finishing the outputs ends the tool at once. The
// state goes into a pipe nobody reads, so the run is held in the middle of a write whatever the
// machine's speed, and the second signal is sent once the first is taken.
TEST_P(FullRunTest, ASecondSignalWhileStoppingEndsTheToolAndLeavesNoTemporary) {
  for (const int second : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(std::string("SIGINT then ") + strsignal(second));
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    for (const std::string& name : {std::string("m.csv"), video()}) makeFile(name, 0644);
    ASSERT_EQ(mkfifo(at("s.fifo").c_str(), 0600), 0);
    const int reader = open(at("s.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::vector<std::string> all = args();
    all[std::find(all.begin(), all.end(), "s.jsonl") - all.begin()] = "s.fifo";
    const pid_t pid = spawn(all);
    expectHeldInWrite(reader, pid);
    kill(pid, SIGINT);
    for (int i = 0; i < 6000 && !taken(pid, SIGINT); ++i) usleep(1000);
    kill(pid, second);
    EXPECT_EQ(waitAtMost(pid, 60), -second) << err;
    close(reader);
    EXPECT_FALSE(temporaryLeft());
    for (const std::string& name : written()) {
      if (name.compare(0, 2, "f-") == 0) {
        EXPECT_TRUE(readPng(at(name)).ok) << name;
      }
    }
    for (const std::string& name : {std::string("m.csv"), video()})
      EXPECT_TRUE(isOlder(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVideo, FullRunTest, ::testing::Values("mkv", "mp4", "webm", "gif"));

// Standard output that cannot take what the run writes there stops the run at its first frame,
// however many were asked, with one line; a closed one is refused before any frame. The run's
// other outputs keep their older files, and no temporary is left.
TEST_F(HostileToolTest, AFailingStandardOutputStopsTheRunAtOnce) {
  enum class Out { Full, Closed, BrokenPipe, BrokenPipeSigpipeIgnored };
  const struct {
    const char* what;
    std::vector<std::string> args;
    Out to;
    int code;  // minus a signal: ended by it
    const char* said;
  } cases[] = {
      {"hashes into a full device", {"--hash"}, Out::Full, 1, "No space left on device"},
      {"state lines into a full device", {"--state", "-"}, Out::Full, 1, "No space left"},
      {"metrics into a full device", {"--metrics", "-"}, Out::Full, 1, "No space left"},
      {"a video into a full device", {"--video", "-"}, Out::Full, 1, "No space left"},
      {"hashes into a closed output", {"--hash"}, Out::Closed, 2, "standard output is closed"},
      {"a video into a closed output", {"--video", "-"}, Out::Closed, 2, "is closed"},
      {"hashes into a pipe nobody reads", {"--hash"}, Out::BrokenPipe, -SIGPIPE, ""},
      {"state lines into a pipe nobody reads", {"--state", "-"}, Out::BrokenPipe, -SIGPIPE, ""},
      {"hashes into a broken pipe, SIGPIPE ignored",
       {"--hash"},
       Out::BrokenPipeSigpipeIgnored,
       1,
       "Broken pipe"},
      {"a video into a broken pipe, SIGPIPE ignored",
       {"--video", "-"},
       Out::BrokenPipeSigpipeIgnored,
       1,
       "Broken pipe"},
      {"the version into a full device", {"--version"}, Out::Full, 1, "No space left"},
      {"the help into a full device", {"--help"}, Out::Full, 1, "No space left"},
      {"the version into a closed output", {"--version"}, Out::Closed, 2, "is closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    makeFile("s.jsonl", 0644);
    std::vector<std::string> args = c.args;
    if (c.args[0] != "--version" && c.args[0] != "--help") {
      args.insert(args.end(), {"--size", "64x48", "--frames", "1000000000", "--png", "f-%03d.png"});
      for (const char* option : {"--state", "--metrics"})
        if (c.args[0] != option)
          args.insert(args.end(), {option, option[2] == 's' ? "s.jsonl" : "m.csv"});
    }
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);  // nobody reads
    const int writeEnd = pipeEnds[1];
    const Out to = c.to;
    const pid_t pid = spawn(args, RLIM_INFINITY, nullptr, to == Out::Full ? "/dev/full" : nullptr,
                            [writeEnd, to] {
                              if (to == Out::Closed) close(1);
                              if (to == Out::BrokenPipe || to == Out::BrokenPipeSigpipeIgnored)
                                dup2(writeEnd, 1);
                              if (to == Out::BrokenPipeSigpipeIgnored) signal(SIGPIPE, SIG_IGN);
                            });
    close(writeEnd);
    EXPECT_EQ(waitAtMost(pid, 60), c.code) << err;
    if (c.code > 0) {
      expectOneLine();
      EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    EXPECT_FALSE(temporaryLeft());
    EXPECT_TRUE(isOlder("s.jsonl"));
    // At once: the first frames at most, not the thousands of a run that did not notice.
    EXPECT_FALSE(fs::exists(at("f-100.png")));
    if (c.code == 2) {
      EXPECT_EQ(written(), std::vector<std::string>{"s.jsonl"});
    }
  }
}

// A video that would hold no frame is refused before any frame in every format, as no format
// holds an empty video that players take; a run stopped before its first video frame finishes its
// other outputs and leaves the video's older file as it was.
TEST_P(FullRunTest, AVideoWithNoFrameIsNeverWritten) {
  const std::vector<std::vector<std::string>> refused = {
      {"--frames", "0", "--video", video()},
      {"--frames", "5", "--video-every", "6", "--video", video()},
      {"--frames", "0", "--video", "-", "--format", GetParam()},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args[1] + " frames");
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    makeFile(video(), 0644);
    EXPECT_EQ(run(args), 2);
    expectOneLine();
    EXPECT_NE(err.find("no frames"), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(written(), std::vector<std::string>{video()});
    EXPECT_TRUE(isOlder(video()));
  }
  SCOPED_TRACE("stopped before the first video frame");
  std::vector<std::string> all = args();
  all.insert(all.end(), {"--video-every", "1000000000"});
  const pid_t pid = startMidRun(all);
  kill(pid, SIGINT);
  EXPECT_EQ(waitAtMost(pid, 60), 128 + SIGINT) << err;
  expectOneLine();
  EXPECT_NE(err.find("not written"), std::string::npos) << err;
  EXPECT_FALSE(temporaryLeft());
  EXPECT_TRUE(isOlder(video()));
  EXPECT_EQ(linesOf(readText(at("s.jsonl"))).size(), linesOf(out).size() + 1);
}

// The largest address space a process has had so far, in bytes (0 when it is gone).
rlim_t peakAddressSpace(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 7, "VmPeak:") == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

// Too little memory, under a limit on the address space set relative to what the same outputs
// take at a tiny size (libraries, threads and their stacks differ from machine to machine): one
// line, exit 1, no temporary, the older files as they were. A video scaled down needs memory for
// frames of its own size only, so one that four full-size frames would not fit in is made.
TEST_F(HostileToolTest, TooLittleMemoryIsOneLineAndLeavesNothing) {
  if (kToolSanitized) GTEST_SKIP() << "the sanitizer's runtime needs far more address space";
  constexpr rlim_t MB = 1 << 20;
  const struct {
    const char* what;
    std::vector<std::string> outputs;
    const char* size;
    const char* videoSize;  // or null
    rlim_t above;           // the limit: this much above the tiny run's
    int code;
  } cases[] = {
      {"no surface, hashes", {"--hash"}, "8192x8192", nullptr, 128 * MB, 1},
      {"no surface, state", {"--state", "s.jsonl"}, "8192x8192", nullptr, 128 * MB, 1},
      {"no surface, metrics", {"--metrics", "m.csv"}, "8192x8192", nullptr, 128 * MB, 1},
      {"no surface, PNG", {"--png", "f-%d.png"}, "8192x8192", nullptr, 128 * MB, 1},
      {"no surface, mkv", {"--video", "v.mkv"}, "8192x8192", "256x256", 128 * MB, 1},
      {"no surface, mp4", {"--video", "v.mp4"}, "8192x8192", "256x256", 128 * MB, 1},
      {"no surface, webm", {"--video", "v.webm"}, "8192x8192", "256x256", 128 * MB, 1},
      {"no surface, gif", {"--video", "v.gif"}, "8192x8192", "256x256", 128 * MB, 1},
      {"no frames for the encoder", {"--video", "v.gif"}, "4096x4096", nullptr, 128 * MB, 1},
      {"no encoder's buffer (FFV1 keeps a frame's worst case)",
       {"--video", "v.mkv"},
       "4096x4096",
       nullptr,
       512 * MB,
       1},
      {"a scaled video needs frames of its own size",
       {"--video", "v.gif", "--state", "s.jsonl"},
       "8192x8192",
       "256x256",
       768 * MB,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // What the same outputs take at a tiny size, mid-run.
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    std::vector<std::string> tiny = {"--size",     "64x48", "--frames",
                                     "1000000000", "--png", "t-%03d.png"};
    tiny.insert(tiny.end(), c.outputs.begin(), c.outputs.end());
    if (c.outputs[0] == "--png") tiny.erase(tiny.begin() + 4, tiny.begin() + 6);
    const pid_t probe = spawn(tiny);
    const std::string mid = c.outputs[0] == "--png" ? "f-20.png" : "t-020.png";
    for (int i = 0; i < 6000 && !fs::exists(at(mid)); ++i) usleep(10000);
    const rlim_t base = peakAddressSpace(probe);
    kill(probe, SIGKILL);
    wait(probe);
    ASSERT_GT(base, 0u);

    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    for (const char* name : {"s.jsonl", "m.csv", "v.mkv", "v.mp4", "v.webm", "v.gif"})
      makeFile(name, 0644);
    std::vector<std::string> args = {"--size", c.size, "--frames", "2"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    if (c.videoSize) args.insert(args.end(), {"--video-size", c.videoSize});
    const rlim_t limit = base + c.above;
    const pid_t pid = spawn(args, RLIM_INFINITY, nullptr, nullptr, [limit] {
      const struct rlimit space = {limit, limit};
      setrlimit(RLIMIT_AS, &space);
    });
    EXPECT_EQ(waitAtMost(pid, 120), c.code) << err;
    EXPECT_FALSE(temporaryLeft());
    if (c.code == 0) {
      const DecodedVideo v = decodeVideo(at("v.gif").string());
      ASSERT_TRUE(v.ok) << v.error;
      EXPECT_EQ(v.frames.size(), 2u);
      EXPECT_EQ(linesOf(readText(at("s.jsonl"))).size(), 3u);
      continue;
    }
    expectOneLine();
    EXPECT_NE(err.find("memory"), std::string::npos) << err;
    for (const std::string& name : written()) {
      EXPECT_TRUE(isOlder(name)) << name;  // no PNG either
    }
  }
}

// The smaller cases: what a run with no output says, a file of the system that cannot be
// replaced, and a missing folder named in the line.
TEST_F(HostileToolTest, ARunSaysWhatItDidAndWhatItCannotWrite) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    int code;
    const char* said;
  } cases[] = {
      {"no output asked", {"--size", "64x48", "--frames", "3"}, 0, "3 frames of 64x48; no output"},
      {"a file of the system", {"--state", "/proc/version"}, 2, "'/proc/version': it is read-only"},
      {"PNGs into a missing folder",
       {"--png", "out/frame-%04d.png"},
       2,
       "'out/frame-0001.png': the folder 'out' does not exist"},
      {"a state into a missing folder", {"--state", "out/s.jsonl"}, 2, "folder 'out' does not"},
      {"a video into a file for a folder",
       {"--video", "file/v.mkv"},
       2,
       "'file/v.mkv': Not a directory"},
  };
  makeFile("file", 0644);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.args), c.code);
    expectOneLine();
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(written(), std::vector<std::string>{"file"});
  }
}

// A stop signal ignored when the tool starts (a background job, nohup) stays ignored: the run
// makes every frame. The state goes into a pipe that the test empties only after the signal, so
// the signal reaches the run in its middle whatever the machine's speed.
TEST_F(HostileToolTest, ASignalIgnoredAtStartStaysIgnored) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove_all(dir / "run");
    fs::create_directories(dir / "run");
    ASSERT_EQ(mkfifo(at("s.fifo").c_str(), 0600), 0);
    const int reader = open(at("s.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const pid_t pid =
        spawn({"--size", "64x48", "--frames", "100", "--state", "s.fifo"}, RLIM_INFINITY, nullptr,
              nullptr, [signal] { std::signal(signal, SIG_IGN); });
    expectHeldInWrite(reader, pid);  // frames still to come
    kill(pid, signal);
    fcntl(reader, F_SETFL, 0);  // now read it all, to the end the tool gives
    std::string state;
    char buffer[65536];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) state.append(buffer, n);
    close(reader);
    EXPECT_EQ(waitAtMost(pid, 60), 0) << err;
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(linesOf(state).size(), 101u);  // frame 0 and every frame of the run
  }
}

}  // namespace

// The frame's cost as a user meets it: the processor time per frame of a whole orbwick-render
// run of 1000 frames (no outputs, the default one thread), against the sum of two references
// timed beside it, filling and copying the frame's pixels and CGAL's triangulation of 250
// points, each the least of several runs; and the frames per second of a run with --hash
// (fewer frames on the larger surfaces, where the byte-serial hash takes most of the time).
// The runs of the tool and the references take turns, so that a slow spell of the machine
// touches them alike.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/references.h"
#include "bench/sizes.h"

extern char** environ;

namespace {

constexpr int kFrames = 1000;

struct ToolRun {
  double cpuNs = -1.0;   // user and system time of the whole process
  double wallNs = -1.0;  // from its start to its end
};

// One run of the tool with these arguments, its output thrown away; the environment as ours
// but for ORBWICK_THREADS, so that it draws on its one default thread.
ToolRun runTool(const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(ORB_RENDER_TOOL)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "ORBWICK_THREADS=", 16) != 0) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  ToolRun run;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, ORB_RENDER_TOOL, &files, nullptr, argv.data(), env.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      run.wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      auto ns = [](const timeval& t) { return 1e9 * t.tv_sec + 1e3 * t.tv_usec; };
      run.cpuNs = ns(usage.ru_utime) + ns(usage.ru_stime);
    }
  }
  posix_spawn_file_actions_destroy(&files);
  return run;
}

// Each size's runs: how many rounds of the tool and the references, and the frames of the run
// with --hash.
struct CostRuns {
  BenchSize size;
  int rounds, hashFrames;
};
constexpr CostRuns kCostRuns[] = {{{512, 512}, 5, 1000}, {{1920, 1080}, 3, 200}, {{3840, 2160}, 3, 50}};

void frameCost(benchmark::State& state, CostRuns runs) {
  const BenchSize size = runs.size;
  const std::string name = sizeName(size);
  const int rounds = runs.rounds, hashFrames = runs.hashFrames;
  const size_t words = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
  double tool = 1e300, hashed = 1e300, fill = 1e300, cgal = 1e300;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      const ToolRun plain = runTool({"--size", name, "--frames", std::to_string(kFrames)});
      const ToolRun hash = runTool({"--size", name, "--frames", std::to_string(hashFrames), "--hash"});
      if (plain.cpuNs < 0 || hash.wallNs < 0) {
        state.SkipWithError("orbwick-render failed");
        return;
      }
      tool = std::min(tool, plain.cpuNs / kFrames);
      hashed = std::min(hashed, hash.wallNs / hashFrames);
      fill = std::min(fill, leastFillAndCopyNs(words, 20));
      cgal = std::min(cgal, leastCgalTriangulationNs(250, 20));
    }
  }
  if (cgal < 0) {
    state.SkipWithError("CGAL is not installed");
    return;
  }
  state.counters["frame_cpu_ns"] = tool;
  state.counters["hash_frame_wall_ns"] = hashed;
  state.counters["hash_frames"] = hashFrames;
  state.counters["fill_copy_ns"] = fill;
  state.counters["cgal_250_ns"] = cgal;
}

const bool registered = [] {
  for (const CostRuns& runs : kCostRuns)
    benchmark::RegisterBenchmark(("cost/" + sizeName(runs.size)).c_str(), frameCost, runs)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

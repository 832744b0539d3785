// Measures how fast a face reaches its first frame, on a private X server as
// the display tests use: the "First frame rendered" time of several first starts
// (each with an empty cache folder) and second starts (sharing one warmed
// folder), with the CPU time the process and its main thread had spent by then,
// and optionally the CPU share of a face left running.
//
// With --baseline, a second program is run in turn with the first, so that
// both meet the same load on a busy machine (another build of the program, or
// a program of its own that prints the same first-frame line). --arguments
// replaces the face path by the given arguments ("/s --seconds false").
// The CPU share is measured --runs times; each gives the whole process, its
// main thread (the engine, the backend and the driver's front end) and the
// software driver's rasteriser threads, and the frames presented a second.
// With a baseline, the second starts are also given as the median of the
// ratios of runs in turn, the figure that load drifts least.
// --starts sets how many start-ups are timed (--runs by default; 0 for none),
// --server gives the X server more options ("-extension MIT-SHM").
//
//   ostrel_start_timing [--runs N] [--starts N] [--cpu-seconds S] [--size WxH] [--face PATH]
//                       [--arguments TEXT] [--program PATH] [--baseline PATH] [--server TEXT]
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display_harness.hpp"
#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::string_view kFirstFrame = "First frame rendered ";
constexpr auto kLineInterval = 2ms;

struct Options {
  int runs = 5;
  int starts = -1;  // as many as runs
  int cpu_seconds = 0;
  int width = 1280;
  int height = 720;
  std::string face = std::string(OSTREL_SOURCE_DIR) + "/faces/classic.svg";
  std::vector<std::string> arguments;
  std::string program = OSTREL_EXECUTABLE;
  std::string baseline;
  std::vector<std::string> server;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (name == "--runs") {
      options.runs = std::max(1, std::atoi(value.c_str()));
    } else if (name == "--starts") {
      options.starts = std::max(0, std::atoi(value.c_str()));
    } else if (name == "--server") {
      std::istringstream words(value);
      for (std::string word; words >> word;) options.server.push_back(word);
    } else if (name == "--cpu-seconds") {
      options.cpu_seconds = std::max(0, std::atoi(value.c_str()));
    } else if (name == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2) return std::nullopt;
    } else if (name == "--face") {
      options.face = value;
    } else if (name == "--arguments") {
      std::istringstream words(value);
      for (std::string word; words >> word;) options.arguments.push_back(word);
    } else if (name == "--program") {
      options.program = value;
    } else if (name == "--baseline") {
      options.baseline = value;
    } else {
      return std::nullopt;
    }
  }
  if (options.starts < 0) options.starts = options.runs;
  return options;
}

// A duration as the timing lines print it: a number and ns, µs, ms or s.
std::optional<double> parse_milliseconds(std::string_view text) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(std::string(text), &used);
  } catch (...) {
    return std::nullopt;
  }
  const std::string_view unit = text.substr(used);
  if (unit.starts_with("ns")) return value / 1e6;
  if (unit.starts_with("µs")) return value / 1e3;
  if (unit.starts_with("ms")) return value;
  if (unit.starts_with("s")) return value * 1e3;
  return std::nullopt;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The start-up phases the program times itself, by the text its log line
// starts with; what they leave of the time since spawn is the process's start
// (the loader, static set-up, logging) and the steps between them.
struct Phase {
  std::string_view name;
  std::string_view line;
};
constexpr std::array<Phase, 5> kPhases{{{"event loop", "Shell: event loop creation took "},
                                        {"window", "Resume: window creation took "},
                                        {"gpu set-up", "Startup: gpu init took "},
                                        {"player build", "Startup: player build took "},
                                        {"first frame", "First frame drawn and presented in "}}};

struct Run {
  double first_frame_ms = 0;      // what the log line says
  double since_spawn_ms = 0;      // from starting the process to seeing the line
  double cpu_ms = 0;              // every thread, by then
  double main_cpu_ms = 0;         // the main thread alone
  std::vector<double> phases_ms;  // of kPhases, when the program logs them all
};

std::vector<double> phases_of(std::string_view out) {
  std::vector<double> phases;
  for (const Phase& phase : kPhases) {
    const auto at = out.find(phase.line);
    if (at == std::string_view::npos) return {};
    auto ms = parse_milliseconds(out.substr(at + phase.line.size()));
    if (!ms) return {};
    phases.push_back(*ms);
  }
  return phases;
}

class Session {
public:
  Session(Options options, Xvfb& x) : options_(std::move(options)), x_(&x) {
    char pattern[] = "/tmp/ostrel-timing-XXXXXX";
    if (mkdtemp(pattern) != nullptr) folder_ = pattern;
  }
  ~Session() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool ready() const { return !folder_.empty(); }

  std::optional<ChildProcess> start(const std::string& program, const std::filesystem::path& cache) {
    std::filesystem::create_directories(cache);
    std::filesystem::create_directories(folder_ / "config");
    std::vector<std::string> arguments = options_.arguments;
    if (arguments.empty()) arguments.push_back(options_.face);
    return ChildProcess::start(program, arguments,
                               {{"DISPLAY", x_->display_name()},
                                // Each presented frame is logged by the backend.
                                {"MORVATH_LOG", "info,kestrune_render_gpu::backend=debug"},
                                {"MORVATH_LOG_STYLE", "never"},
                                {"XDG_CONFIG_HOME", (folder_ / "config").string()},
                                {"XDG_CACHE_HOME", cache.string()}});
  }

  // One start up to its first frame; the face is then ended as a user would.
  std::optional<Run> measure(const std::string& program, const std::filesystem::path& cache) {
    const auto started = std::chrono::steady_clock::now();
    auto process = start(program, cache);
    if (!process) return std::nullopt;
    std::optional<Run> run;
    wait_until(
        [&] {
          const std::string out = process->output();
          const auto at = out.find(kFirstFrame);
          if (at == std::string::npos) return !process->running();
          auto ms = parse_milliseconds(std::string_view(out).substr(at + kFirstFrame.size()));
          auto cpu = cpu_milliseconds(fmt_proc(process->pid(), ""));
          auto main_cpu = cpu_milliseconds(fmt_proc(process->pid(), "/task/" + std::to_string(process->pid())));
          if (ms && cpu && main_cpu) {
            run = Run{*ms, Milliseconds(std::chrono::steady_clock::now() - started).count(), *cpu, *main_cpu, {}};
          }
          return true;
        },
        // The time is taken when the line is seen: a short interval keeps it
        // within a few milliseconds of the line's writing (the default 20 ms
        // would put every start in steps of 20 ms), for a few reads of two
        // small files a step.
        60s, kLineInterval);
    if (!run) std::fprintf(stderr, "no first frame:\n%s\n", process->output().c_str());
    // The last phase is logged just after the first frame's line.
    if (run && wait_until([&] { return !phases_of(process->output()).empty(); }, 2s)) {
      run->phases_ms = phases_of(process->output());
    }
    end(*process);
    return run;
  }

  // The CPU share of one core while the face runs for `seconds`, after its
  // start (and, for an SVG face, the swap to the full-size background) is
  // over: the whole process's, its main thread's (the engine, the backend and
  // the driver's front end) and the software driver's rasteriser threads'
  // ("llvmpipe-…"), with the frames the backend presented a second.
  struct CpuShare {
    double process = 0;
    double main_thread = 0;
    double driver_threads = 0;
    double frames_per_second = 0;
  };
  std::optional<CpuShare> cpu_share(const std::string& program, int seconds) {
    auto process = start(program, folder_ / "cpu-cache");
    if (!process) return std::nullopt;
    const bool svg = options_.face.ends_with(".svg") && options_.arguments.empty();
    const std::string settled = svg ? "Full size background ready" : std::string(kFirstFrame);
    if (!wait_until([&] { return process->output().find(settled) != std::string::npos; }, 60s)) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(2s);
    const auto before = thread_times(process->pid());
    const std::size_t frames_before = count(process->output(), kPresented);
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto after = thread_times(process->pid());
    const std::size_t frames_after = count(process->output(), kPresented);
    const double wall = Milliseconds(std::chrono::steady_clock::now() - from).count();
    end(*process);
    if (!before || !after) return std::nullopt;
    auto share = [&](double a, double b) { return (b - a) * 100.0 / wall; };
    return CpuShare{share(before->process, after->process), share(before->main, after->main),
                    share(before->driver, after->driver),
                    static_cast<double>(frames_after - frames_before) * 1000.0 / wall};
  }

  const std::filesystem::path& folder() const { return folder_; }

private:
  static constexpr std::string_view kPresented = "submit_frame";
  struct ThreadTimes {
    double process = 0, main = 0, driver = 0;
  };
  static std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  // CPU milliseconds of the process, its main thread and the driver's threads.
  static std::optional<ThreadTimes> thread_times(int pid) {
    ThreadTimes times;
    auto process = cpu_milliseconds(fmt_proc(pid, ""));
    if (!process) return std::nullopt;
    times.process = *process;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
      const std::string id = task.path().filename().string();
      auto cpu = cpu_milliseconds(task.path().string() + "/stat");
      if (!cpu) continue;
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (id == std::to_string(pid)) times.main = *cpu;
      else if (name.starts_with("llvmpipe")) times.driver += *cpu;
    }
    return times;
  }
  static std::string fmt_proc(int pid, const std::string& task) {
    return "/proc/" + std::to_string(pid) + task + "/stat";
  }
  void end(ChildProcess& process) {
    x_->xdotool({"key", "a"});
    if (!process.wait(10s)) std::fprintf(stderr, "the face did not end on a key; it is killed\n");
  }

  Options options_;
  Xvfb* x_;
  std::filesystem::path folder_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double median_since_spawn(const std::vector<Run>& runs) {
  std::vector<double> values;
  for (const Run& run : runs) values.push_back(run.since_spawn_ms);
  return values.empty() ? 0 : median(values);
}

void report(const char* title, const std::vector<Run>& runs) {
  std::printf("%s\n  %10s %12s %10s %12s\n", title, "first ms", "since spawn", "cpu ms", "main cpu ms");
  std::vector<double> first, spawn, cpu, main_cpu;
  for (const Run& run : runs) {
    std::printf("  %10.1f %12.1f %10.0f %12.0f\n", run.first_frame_ms, run.since_spawn_ms, run.cpu_ms, run.main_cpu_ms);
    first.push_back(run.first_frame_ms);
    spawn.push_back(run.since_spawn_ms);
    cpu.push_back(run.cpu_ms);
    main_cpu.push_back(run.main_cpu_ms);
  }
  if (runs.empty()) return;
  std::printf("  median %3s %12.1f %10.0f %12.0f   (first frame %.1f ms)\n", "", median(spawn), median(cpu),
              median(main_cpu), median(first));
  if (std::any_of(runs.begin(), runs.end(), [](const Run& run) { return run.phases_ms.empty(); })) return;
  std::printf("  phases, median ms:");
  double timed = 0;
  for (std::size_t i = 0; i < kPhases.size(); ++i) {
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(run.phases_ms[i]);
    const double m = median(values);
    timed += m;
    std::printf(" %s %.1f;", std::string(kPhases[i].name).c_str(), m);
  }
  std::printf(" the rest (process start, between phases) %.1f\n", median(spawn) - timed);
}

int run(const Options& options) {
  if (!program_available("Xvfb") || !program_available("xdotool")) {
    std::fprintf(stderr, "Xvfb and xdotool are needed\n");
    return 2;
  }
  auto x = Xvfb::start(options.width, options.height, options.server);
  if (!x) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 2;
  }
  Session session(options, *x);
  if (!session.ready()) return 2;
  std::printf("load before: %s\n", load_average().c_str());

  // One program, or the program and its baseline in turn.
  std::vector<std::pair<std::string, std::string>> programs{{"", options.program}};
  if (!options.baseline.empty()) programs = {{" [program]", options.program}, {" [baseline]", options.baseline}};
  std::vector<std::vector<Run>> first(programs.size());
  std::vector<std::vector<Run>> second(programs.size());
  for (int i = 0; i < options.starts; ++i) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const auto cache = session.folder() / ("first-" + std::to_string(p) + "-" + std::to_string(i));
      if (auto run = session.measure(programs[p].second, cache)) first[p].push_back(*run);
    }
  }
  for (std::size_t p = 0; p < programs.size() && options.starts > 0; ++p) {
    session.measure(programs[p].second, session.folder() / ("warm-" + std::to_string(p)));
  }
  // The program's time over the baseline's, run by run: both met the same
  // moment's load, which a ratio of the two medians does not promise.
  std::vector<double> second_ratios;
  for (int i = 0; i < options.starts; ++i) {
    std::vector<std::optional<Run>> turn(programs.size());
    for (std::size_t p = 0; p < programs.size(); ++p) {
      turn[p] = session.measure(programs[p].second, session.folder() / ("warm-" + std::to_string(p)));
      if (turn[p]) second[p].push_back(*turn[p]);
    }
    if (turn.size() == 2 && turn[0] && turn[1] && turn[1]->since_spawn_ms > 0) {
      second_ratios.push_back(turn[0]->since_spawn_ms / turn[1]->since_spawn_ms);
    }
  }
  bool complete = true;
  for (std::size_t p = 0; p < programs.size() && options.starts > 0; ++p) {
    report(("first start (empty cache folder)" + programs[p].first + ":").c_str(), first[p]);
    report(("second start (warmed cache folder)" + programs[p].first + ":").c_str(), second[p]);
    complete = complete && first[p].size() == static_cast<std::size_t>(options.starts) &&
               second[p].size() == static_cast<std::size_t>(options.starts);
  }
  if (!second_ratios.empty()) {
    std::printf("second start, program / baseline: %.2fx (median of %zu ratios of runs in turn; ratio of the medians "
                "%.2fx)\n",
                median(second_ratios), second_ratios.size(),
                median_since_spawn(second[0]) / median_since_spawn(second[1]));
  }
  if (options.cpu_seconds > 0) {
    // In turn, as the start-ups are: the machine's load drifts over minutes,
    // and a ratio of two programs measured apart would hold that drift.
    struct Shares {
      std::vector<double> process, main_thread, driver, fps;
    };
    std::vector<Shares> shares(programs.size());
    for (int i = 0; i < options.runs; ++i) {
      for (std::size_t p = 0; p < programs.size(); ++p) {
        const std::string& name = programs[p].first;
        auto share = session.cpu_share(programs[p].second, options.cpu_seconds);
        if (!share) {
          std::printf("CPU while running%s: not measured (the face did not settle)\n", name.c_str());
          continue;
        }
        std::printf(
            "CPU while running %d s%s: %.2f%% of one core; main thread %.2f%%, driver threads %.2f%%; "
            "%.2f frames presented a second; load %s\n",
            options.cpu_seconds, name.c_str(), share->process, share->main_thread, share->driver_threads,
            share->frames_per_second, load_average().c_str());
        shares[p].process.push_back(share->process);
        shares[p].main_thread.push_back(share->main_thread);
        shares[p].driver.push_back(share->driver_threads);
        shares[p].fps.push_back(share->frames_per_second);
      }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const Shares& s = shares[p];
      if (s.process.empty()) continue;
      std::printf(
          "CPU median of %zu%s: %.2f%% of one core; main thread %.2f%%, driver threads %.2f%%; "
          "%.2f frames a second\n",
          s.process.size(), programs[p].first.c_str(), median(s.process), median(s.main_thread), median(s.driver),
          median(s.fps));
    }
  }
  std::printf("load after: %s\n", load_average().c_str());
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace morvath::testing

int main(int argc, char** argv) {
  auto options = morvath::testing::parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: ostrel_start_timing [--runs N] [--starts N] [--cpu-seconds S] [--size WxH] [--face PATH]"
                 " [--arguments TEXT] [--program PATH] [--baseline PATH] [--server TEXT]\n");
    return 2;
  }
  return morvath::testing::run(*options);
}

// Movies written to take the process down, each run through the tool under a
// 4 GiB address-space limit: every run must end normally (a hung one is ended
// by the tool runner's deadline), with the limit's message, and stay within
// the memory budget plus 200 MiB.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/testing/paths.hpp"
#include "tool_support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The sanitizer's own memory (shadow, quarantine) comes on top of the
// budget, so its builds get a smaller one.
constexpr int kBudgetMib = kSanitized ? 32 : 64;
// The sanitizer's shadow (an eighth of all memory), the red zones around
// each allocation (about as much again for the engine's small objects) and
// its quarantine (16 MiB here) come on top of what a plain build holds: its
// runs may keep three times the plain bound resident.
constexpr long kResidentScale = kSanitized ? 3 : 1;
// The script time limit counts wall-clock time, so on a loaded machine a
// script gets less of the processor before it. Loops that may end at the
// limit (their rows accept its message) get a short one, which keeps their
// runs short; every other row gets one that no load reaches, since what it
// must meet first is another limit or the end of its work (the deep
// prototype chain takes 5 to 7 s of CPU before its trace in instrumented
// builds).
constexpr double kScriptLimitS = kSanitized ? 10.0 : 3.0;
constexpr double kUnreachedScriptLimitS = 120.0;
constexpr std::string_view kBudgetLine = "used more than";
constexpr std::string_view kTimeLimitLine = "has taken too long to execute";
constexpr std::string_view kRecursionLine = "255 levels of function recursion were exceeded";

struct Measured {
  tool_support::ToolRun run;
  long peak_kib = -1;
};

Measured run_hostile(const std::string& movie, int budget_mib, double script_limit_s) {
  // Named for this process too: runs of other checkouts may share the folder.
  const fs::path usage =
      fs::temp_directory_path() / ("ostrel_hostile_" + movie + "." + std::to_string(::getpid()) + ".usage");
  // The sanitizer reserves terabytes of address space for its shadow, so the
  // address-space limit only applies to plain builds; there its quarantine is
  // kept small instead.
  const std::string limit = kSanitized ? "env ASAN_OPTIONS=quarantine_size_mb=16 " : "prlimit --as=4294967296 -- ";
  const std::string args = "-f '%M' -o '" + usage.string() + "' " + limit + OSTREL_SWFRUN_PATH +
                           " --frames 200 --memory-budget " + std::to_string(budget_mib) + " --script-limit " +
                           std::to_string(script_limit_s) + " '" + OSTREL_SWFRUN_HOSTILE_DIR + "/" + movie + ".swf'";
  Measured out;
  out.run = tool_support::run_tool("/usr/bin/time", args, true);
  std::ifstream(usage) >> out.peak_kib;
  fs::remove(usage);
  return out;
}

struct HostileCase {
  const char* movie;
  std::string_view message;  // what the log must say
  // For loops whose speed decides which limit they meet first: the other
  // limit's message, which is as good an end.
  std::string_view or_message = {};
  const char* trace = "";  // a trace the run must print first, if any
  // A budget of the row's own for what the movie must build before its
  // trace (0: the build's budget).
  int budget_mib = 0;
  // Garbage made by one long script counts against a bound of its own, four
  // budgets, until the next collection: the peak may reach it.
  bool makes_garbage = false;
};

class HostileMovie : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileMovie, EndsNormallyWithinTheLimits) {
  const HostileCase& c = GetParam();
  const int budget_mib = c.budget_mib ? c.budget_mib : kBudgetMib;
  const bool may_meet_time_limit = c.message == kTimeLimitLine || c.or_message == kTimeLimitLine;
  const Measured m = run_hostile(c.movie, budget_mib, may_meet_time_limit ? kScriptLimitS : kUnreachedScriptLimitS);
  EXPECT_EQ(m.run.status, 0) << m.run.out;
  const bool said = m.run.out.find(c.message) != std::string::npos ||
                    (!c.or_message.empty() && m.run.out.find(c.or_message) != std::string::npos);
  EXPECT_TRUE(said) << m.run.out;
  EXPECT_NE(m.run.out.find(c.trace), std::string::npos) << m.run.out;
  ASSERT_GT(m.peak_kib, 0) << "no usage measured";
  const long bound_mib = (c.makes_garbage ? 4 : 1) * budget_mib + 200;
  EXPECT_LE(m.peak_kib, kResidentScale * bound_mib * 1024L) << "peak resident memory";
}

INSTANTIATE_TEST_SUITE_P(Swfrun, HostileMovie,
                         ::testing::Values(HostileCase{"huge_join", kBudgetLine, kTimeLimitLine, "-2147483648"},
                                           HostileCase{"array_growth", kBudgetLine, kTimeLimitLine},
                                           HostileCase{"nested_arrays", kRecursionLine},
                                           HostileCase{"string_doubling", kBudgetLine},
                                           // Each visit's garbage stays until the frame ends: the loop
                                           // meets the time limit, or the bound of garbage.
                                           HostileCase{"ping_pong", kBudgetLine, kTimeLimitLine, "", 0, true},
                                           HostileCase{"self_attach", kBudgetLine, kTimeLimitLine},
                                           HostileCase{"self_duplicate", kBudgetLine, kTimeLimitLine},
                                           // Walks of a display tree tens of thousands deep, and for..in
                                           // up a chain of 50,000 prototypes, keep the native stack.
                                           HostileCase{"deep_clips", kBudgetLine, kTimeLimitLine},
                                           // The 50,000 prototypes need more than the sanitizer's
                                           // 32 MiB in any build: the row keeps the plain budget.
                                           HostileCase{"deep_prototypes", "enumerated1", {}, "50000", 64},
                                           // 2 GiB of pixels refused by the budget (the object answers
                                           // -1), and perlinNoise of 2^31 - 1 octaves.
                                           HostileCase{"bitmap_data_sizes", kBudgetLine, {}, "-1\n0"},
                                           // Every copy of a movie loads itself again each frame.
                                           HostileCase{"self_load", "a hundred frames of copies"},
                                           // A comparison that sorts the array again: the sorts'
                                           // copies are on the budget, level after level.
                                           HostileCase{"nested_sort", kBudgetLine, {}, "filled"},
                                           // Refused for its length at once, and said so.
                                           HostileCase{"huge_sort", "sorted an array longer than the engine allows",
                                                       {}, "before"},
                                           // Twenty thousand drawn clips a frame: their drawings count.
                                           HostileCase{"clips_per_frame", kBudgetLine, kTimeLimitLine},
                                           // Objects made and dropped in one loop, more than the budget
                                           // together: the loop runs to its end.
                                           HostileCase{"garbage_objects", "made 150000 item 149999", {}, "", 64, true}),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.movie);
                         });

}  // namespace

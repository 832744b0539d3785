// Preloading every real movie of the fixtures into fresh libraries: the work
// the player does before a movie's frames can run, at once and in the small
// chunks of a frame's budget.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "core/display_object/movie_clip/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "gc/arena.hpp"
#include "base/testing/paths.hpp"

namespace movie_clip_preload_bench {

using namespace kestrune;

struct Root {
  Library library;
  void trace(gc::Tracer& tracer) const { library.trace(tracer); }
};

const std::vector<std::shared_ptr<const SwfMovie>>& movies() {
  static const auto all = [] {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(OSTREL_FIXTURES_DIR) + "/real")) {
      if (entry.path().extension() == ".swf") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::shared_ptr<const SwfMovie>> loaded;
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (auto movie = SwfMovie::from_data(bytes, "file://" + path.string())) {
        loaded.push_back(std::make_shared<const SwfMovie>(std::move(*movie)));
      }
    }
    return loaded;
  }();
  return all;
}

// Preloads every movie with budgets made by `budget`; the count of calls.
template <class MakeBudget>
std::size_t preload_all(MakeBudget make_budget) {
  base::SystemClock& clock = base::SystemClock::instance();
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  std::size_t calls = 0;
  for (const auto& movie : movies()) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      PreloadContext ctx{mc, root.library, clock, clock.now()};
      const auto clip = movie_clip::new_root_with_loader_info(mc, movie, {});
      for (int tries = 0; tries < 1'000'000; ++tries) {
        auto budget = make_budget();
        ++calls;
        if (movie_clip::preload(ctx, clip, budget)) break;
      }
    });
  }
  return calls;
}

void BM_PreloadRealMoviesAtOnce(benchmark::State& state) {
  base::log::set_filter(base::log::Filter::parse("off"));
  movies();
  for (auto _ : state) benchmark::DoNotOptimize(preload_all([] { return PreloadBudget::unlimited(); }));
  state.counters["movies"] = static_cast<double>(movies().size());
}
BENCHMARK(BM_PreloadRealMoviesAtOnce)->Unit(benchmark::kMillisecond);

// Counts of 1,000 with the time limit always passed: many chunks per movie.
void BM_PreloadRealMoviesInChunks(benchmark::State& state) {
  base::log::set_filter(base::log::Filter::parse("off"));
  movies();
  std::size_t calls = 0;
  for (auto _ : state) {
    calls = preload_all([] { return PreloadBudget{1'000, 1'000, std::chrono::nanoseconds(0)}; });
  }
  state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_PreloadRealMoviesInChunks)->Unit(benchmark::kMillisecond);

}  // namespace movie_clip_preload_bench

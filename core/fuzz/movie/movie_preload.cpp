// A whole movie file (the seeds are the real movies) preloaded once at once
// and once in small chunks, with every tag the preload reads.
#include <cstddef>
#include <cstdint>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "core/display_object/movie_clip/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "gc/arena.hpp"

namespace {
struct Root {
  kestrune::Library library;
  void trace(gc::Tracer& tracer) const { library.trace(tracer); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  static const bool quiet = [] {
    base::log::set_filter(base::log::Filter::parse("off"));
    return true;
  }();
  (void)quiet;
  auto movie = SwfMovie::from_data({data, size}, "file:///fuzz.swf");
  if (!movie) return 0;
  const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
  base::ManualClock clock;
  for (const std::optional<std::uint32_t> count : {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(16)}) {
    gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      PreloadContext ctx{mc, root.library, clock, clock.now() - std::chrono::seconds(1)};
      const auto clip = movie_clip::new_root_with_loader_info(mc, shared, {});
      // Each call reads at least one tag, so the calls are bounded by the data.
      for (std::size_t calls = 0; calls <= size; ++calls) {
        PreloadBudget budget{count, count, std::chrono::nanoseconds(0)};
        if (movie_clip::preload(ctx, clip, budget)) break;
      }
      (void)movie_clip::bytes_loaded(clip);
    });
  }
  return 0;
}

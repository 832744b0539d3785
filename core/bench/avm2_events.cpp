// AS3 event dispatch through the display hierarchy: a bubbling event sent to
// a clip 20 levels below the root, with 10 listeners at the target (native
// functions, so that the dispatch is measured, not bytecode).
// Goal: one dispatch under 10 µs.
#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/function.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_events_bench {

using namespace kestrune;

constexpr std::uint8_t kLevels = 20;
constexpr int kListeners = 10;

// Global because the native is passed as a plain function pointer and can capture nothing.
std::uint64_t calls = 0;

avm2::Result<avm2::Value> count_call(avm2::Context&, avm2::Value, std::span<const avm2::Value>) {
  ++calls;
  return avm2::Value();
}

void BM_BubblingDispatchThroughTwentyLevels(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(kLevels, "file:///nested_clips.swf")).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  // The whole timed loop stays inside this one call, so `cx` and `target` serve every dispatch.
  player->with_context([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    DisplayObject leaf = *context.display_stage->get().children->child_at_depth(0);
    int depth = 0;
    // Starts at the root clip and follows the child at depth 1 until a clip has none. Each step
    // adds one to `depth`, so the movie must give exactly 20; any other count means the dispatch
    // would travel a different path from the one to be measured.
    while (leaf.get().children && leaf.get().children->child_at_depth(1)) {
      leaf = *leaf.get().children->child_at_depth(1);
      ++depth;
    }
    const auto target = avm2::Object::from_handle(leaf.get().avm2_object);
    if (depth != kLevels || !target) {
      state.SkipWithError("the nested clips were not built");
      return;
    }
    for (int i = 0; i < kListeners; ++i) {
      // Each listener gets its own method and function object, since adding the same function
      // again for the same event would not register a second listener.
      auto method = cx.mc.make<avm2::Method>("count_call", &count_call);
      const avm2::Object function(avm2::function_from_method(
          cx, avm2::BoundMethod{method, std::nullopt, avm2::ScopeChain(), std::nullopt, std::nullopt}));
      const avm2::Value args[] = {avm2::Value(cx.intern("ping")), avm2::Value(function)};
      (void)avm2::Value(*target).call_public_method(cx.intern("addEventListener"), args, cx);
    }
    // Cleared after the setup, so that only calls made by the timed dispatches count.
    calls = 0;
    for (auto _ : state) {
      // A new event for every dispatch; making it is part of the time.
      const avm2::EventObject event = avm2::EventObject::bare_event(cx, "ping", true, false);
      benchmark::DoNotOptimize(avm2::events::dispatch_event(cx, *target, event));
    }
    // Should read 10, one call for each listener: 1,000 dispatches make 10,000 calls. A lower
    // figure shows that some listeners did not run.
    state.counters["calls_per_dispatch"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());
  });
}
BENCHMARK(BM_BubblingDispatchThroughTwentyLevels)->Unit(benchmark::kMicrosecond);

}  // namespace avm2_events_bench

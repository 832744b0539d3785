// The timer queue under AS3 intervals: 1,000 live setInterval entries with
// delays from 100 ms to 1,099 ms (native functions, so that the queue and
// the calls are measured, not bytecode), one 60 fps tick per iteration.
// Goal: one tick under 100 µs.
#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/timers.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/timer_updates.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace avm2_timers_bench {

using namespace kestrune;

constexpr int kIntervals = 1000;

std::uint64_t calls = 0;

avm2::Result<avm2::Value> count_call(avm2::Context&, avm2::Value, std::span<const avm2::Value>) {
  ++calls;
  return avm2::Value();
}

void BM_TickWithAThousandIntervals(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().build();
  auto player = lock_player_or_die(*handle);
  player->with_context([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    auto method = cx.mc.make<avm2::Method>("count_call", &count_call);
    // Bound to an object: a function without scopes has no global object to run on.
    const avm2::Value receiver(avm2::ScriptObject::new_object(cx));
    const avm2::Object function(avm2::function_from_method(
        cx, avm2::BoundMethod{method, receiver, avm2::ScopeChain(), std::nullopt, std::nullopt}));
    for (int i = 0; i < kIntervals; ++i) {
      const avm2::Value args[] = {avm2::Value(function), avm2::Value(100.0 + i), avm2::Value(std::int32_t{i})};
      (void)avm2::globals::flash::utils::set_interval(cx, avm2::Value(), args);
    }
    if (context.timers.size() != kIntervals) {
      state.SkipWithError("the intervals were not queued");
      return;
    }
    calls = 0;
    for (auto _ : state) benchmark::DoNotOptimize(run_due_timers(context, 1000.0 / 60.0));
    state.counters["calls_per_tick"] = benchmark::Counter(static_cast<double>(calls) / state.iterations());
  });
}
BENCHMARK(BM_TickWithAThousandIntervals)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace avm2_timers_bench

// Runs arbitrary bytes as a frame script, 50 frames in a row: the first byte
// picks the SWF version, the rest is the action code. Nothing may crash, hang
// or grow without bound; each frame is cut off after 20 ms of script time, and
// the arena has a 16 MiB budget, so that the sizes a script asks for meet the
// budget's refusal rather than the allocator's.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/clock.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/runtime.hpp"

using namespace kestrune;
using namespace kestrune::avm1;

namespace {
struct FuzzRoot {
  AvmStringInterner strings;
  Avm1 avm1;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(strings);
    tracer.trace(avm1);
  }
};
constexpr int kFrames = 50;
constexpr std::size_t kBudget = std::size_t{16} << 20;

bool root_halted(gc::Arena<FuzzRoot>& arena) {
  return arena.mutate([](gc::Mutation&, FuzzRoot& root) { return root.avm1.halted(); });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t version = data[0] % 12;
  auto movie = std::make_shared<SwfMovie>();
  movie->data.assign(data + 1, data + size);
  const SwfSlice code(movie, 0, movie->data.size());

  gc::Arena<FuzzRoot> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    StringContext sc{mc, strings};
    Avm1 avm1(sc, 32);
    return FuzzRoot{std::move(strings), std::move(avm1)};
  });
  arena.set_budget(kBudget);
  const base::SystemClock& clock = base::SystemClock::instance();
  ScriptTiming timing;
  timing.max_execution_duration = std::chrono::milliseconds(20);
  AvmRng rng(1);
  HeadlessDisplay display(version);
  HeadlessPlayer player;
  for (int frame = 0; frame < kFrames; ++frame) {
    timing.begin_update(clock.now());
    arena.mutate([&](gc::Mutation& mc, FuzzRoot& root) {
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
      // A root clip with a script object, so paths and display properties run too.
      const DisplayHandle clip = HeadlessDisplay::make_root(cx, version);
      display.root = clip;
      player.stage_clip = clip;
      run_stack_frame_for_action(cx, clip, "[Frame]", code);
    });
    // As the player does: a script over budget has halted AVM1, and its
    // garbage goes now.
    if (arena.over_budget()) arena.clear_over_budget();
    arena.collect_all();
    player.traces.clear();
    if (root_halted(arena)) break;
  }
  return 0;
}

// What a clock face does every frame through names: a display property
// stored by name on a clip's script object, and a dotted target path read.
#include <benchmark/benchmark.h>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/script_object.hpp"

namespace avm1_paths_bench {

using namespace kestrune;
using namespace kestrune::avm1;

struct Root {
  AvmStringInterner strings;
  Avm1 avm1;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    t.trace(avm1);
  }
};

template <class F>
void with_root_activation(F&& f) {
  base::SystemClock clock;
  ScriptTiming timing;
  timing.begin_update(clock.now());
  AvmRng rng;
  HeadlessDisplay display{8};
  HeadlessPlayer player;
  gc::Arena<Root> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    StringContext sc{mc, strings};
    Avm1 avm1(sc, 32);
    return Root{std::move(strings), std::move(avm1)};
  });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
    const DisplayHandle clip = HeadlessDisplay::make_root(cx, 8);
    display.root = clip;
    player.stage_clip = clip;
    const Object object = *display.avm1_object(clip);
    const auto scope = mc.make<Scope>(object, cx.avm1.environment(8).global_scope, ScopeClass::Target);
    Activation act(cx, ActivationIdentifier::root("[Bench]"), 8, scope, cx.avm1.constant_pool(), clip, Value(object));
    f(cx, act, object);
  });
}

// _rotation = n on a clip: the name misses the own properties and goes to the
// display-property table's setter.
void BM_DisplayPropertyStore(benchmark::State& state) {
  with_root_activation([&](Context& cx, Activation& act, Object clip) {
    const AvmString name = cx.strings.interner.intern_wstr(cx.mc, wstr::WStr::from_latin1("_rotation"));
    double angle = 0;
    for (auto _ : state) {
      auto r = clip.set(act, name, Value(angle));
      benchmark::DoNotOptimize(r);
      angle += 6;
    }
  });
}
BENCHMARK(BM_DisplayPropertyStore);

// GetVariable "_root.hour": a dotted path whose target is the root.
void BM_DottedPathRead(benchmark::State& state) {
  with_root_activation([&](Context& cx, Activation& act, Object clip) {
    clip.set_local_value(act, cx.strings.interner.intern_wstr(cx.mc, wstr::WStr::from_latin1("hour")), Value(7));
    const AvmString path = AvmString::new_utf8(cx.mc, "_root.hour");
    for (auto _ : state) {
      auto v = act.get_variable(path);
      benchmark::DoNotOptimize(v);
    }
  });
}
BENCHMARK(BM_DottedPathRead);

// GetVariable "String" in a function on the clip's timeline: its locals,
// then the clip (its object, prototypes and children), then the global
// object, which holds the name.
void BM_GlobalReadPastTimeline(benchmark::State& state) {
  with_root_activation([&](Context& cx, Activation& act, Object clip) {
    const auto timeline = cx.mc.make<Scope>(clip, cx.avm1.environment(8).global_scope, ScopeClass::Target);
    const auto locals = cx.mc.make<Scope>(Object::make(cx.strings, std::nullopt), timeline, ScopeClass::Local);
    Activation function(cx, ActivationIdentifier::root("[Function]"), 8, locals, cx.avm1.constant_pool(),
                        act.base_clip(), Value(clip));
    const AvmString name = cx.strings.interner.intern_wstr(cx.mc, wstr::WStr::from_latin1("String"));
    if (auto first = function.get_variable(name); !first || !first->value.is_object()) {
      state.SkipWithError("String not found");
      return;
    }
    for (auto _ : state) {
      auto v = function.get_variable(name);
      benchmark::DoNotOptimize(v);
    }
  });
}
BENCHMARK(BM_GlobalReadPastTimeline);

}  // namespace avm1_paths_bench

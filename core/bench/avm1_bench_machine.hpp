#pragma once
// An AVM1 machine for benchmarks: each run is a fresh mutation with an
// activation on a headless root clip of SWF 8, and the arena pays its debt
// after it, as the player does between frames.
#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/script_object.hpp"

namespace avm1_bench_machine {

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

class Bench {
public:
  Bench()
      : arena_([](gc::Mutation& mc) {
          AvmStringInterner strings(mc);
          StringContext sc{mc, strings};
          Avm1 avm1(sc, 32);
          return Root{std::move(strings), std::move(avm1)};
        }) {
    timing_.begin_update(clock_.now());
  }

  // Runs f(activation) in a fresh mutation, then collects what it left.
  template <class F>
  void run(F&& f) {
    arena_.mutate([&](gc::Mutation& mc, Root& root) {
      timing_.begin_update(clock_.now());
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock_, timing_, rng_, display_, player_};
      const DisplayHandle clip = HeadlessDisplay::make_root(cx, 8);
      Environment& env = cx.avm1.environment(8);
      Activation act(cx, ActivationIdentifier::root("[Bench]"), 8, env.global_scope, cx.avm1.constant_pool(), clip,
                     Value(env.global()));
      f(act);
    });
    arena_.collect_debt();
  }

private:
  base::SystemClock clock_;
  ScriptTiming timing_;
  AvmRng rng_{12345};
  HeadlessDisplay display_{8};
  HeadlessPlayer player_;
  gc::Arena<Root> arena_;
};

}  // namespace avm1_bench_machine

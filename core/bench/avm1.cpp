// Property lookup through a prototype chain, the dispatch loop over a small
// action block, and element reads by index.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/script_object.hpp"

#include "avm1_bench_machine.hpp"

namespace avm1_bench {

using namespace kestrune;
using namespace kestrune::avm1;

using avm1_bench_machine::Root;

struct Machine {
  Machine()
      : arena([](gc::Mutation& mc) {
          AvmStringInterner strings(mc);
          StringContext sc{mc, strings};
          Avm1 avm1(sc, 32);
          return Root{std::move(strings), std::move(avm1)};
        }) {
    timing.begin_update(clock.now());
  }
  template <class F>
  void run(F&& f) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
      const DisplayHandle clip{mc.make<HeadlessClip>()};
      player.stage_clip = clip;
      Environment& env = cx.avm1.environment(8);
      Activation act(cx, ActivationIdentifier::root("[Bench]"), 8, env.global_scope, cx.avm1.constant_pool(), clip,
                     Value(env.global()));
      f(cx, act);
    });
  }
  base::SystemClock clock;
  ScriptTiming timing;
  AvmRng rng;
  HeadlessDisplay display{8};
  HeadlessPlayer player;
  gc::Arena<Root> arena;
};

// The code as a whole movie's slice; it must outlive the machine that runs
// it, whose code cache points into it.
SwfSlice slice_of(const std::vector<std::uint8_t>& code) {
  auto movie = std::make_shared<SwfMovie>();
  movie->data = code;
  return SwfSlice(movie, 0, code.size());
}

// One frame script per iteration: a mutation, a fresh activation, the run,
// and the collector's pacing afterwards, as the player does each frame.
void run_per_iteration(benchmark::State& state, Machine& m, const SwfSlice& slice) {
  for (auto _ : state) {
    m.run([&](Context&, Activation& act) {
      auto r = act.run_actions(slice);
      benchmark::DoNotOptimize(r);
    });
    m.arena.collect_debt();
  }
}

// o.target where the name sits two prototypes up, behind 20 own properties.
void BM_PropertyLookupOnChain(benchmark::State& state) {
  Machine m;
  m.run([&](Context& cx, Activation& act) {
    auto name = [&](const std::string& s) {
      return cx.strings.interner.intern_wstr(cx.mc, wstr::WStr::from_latin1(s));
    };
    const Object top = Object::make(cx.strings, std::nullopt);
    top.set_local_value(act, name("target"), Value(1.5));
    const Object middle = Object::make(cx.strings, Value(top));
    const Object o = Object::make(cx.strings, Value(middle));
    for (int i = 0; i < 20; ++i) o.set_local_value(act, name("field" + std::to_string(i)), Value(i));
    const AvmString target = name("target");
    for (auto _ : state) {
      auto v = o.get(act, target);
      benchmark::DoNotOptimize(v);
    }
  });
}
BENCHMARK(BM_PropertyLookupOnChain);

// An own property among 20.
void BM_PropertyLookupOwn(benchmark::State& state) {
  Machine m;
  m.run([&](Context& cx, Activation& act) {
    const Object o = Object::make(cx.strings, std::nullopt);
    std::vector<AvmString> names;
    for (int i = 0; i < 20; ++i) {
      names.push_back(cx.strings.interner.intern_wstr(cx.mc, wstr::WStr::from_latin1("field" + std::to_string(i))));
      o.set_local_value(act, names.back(), Value(i));
    }
    for (auto _ : state) {
      auto v = o.get(act, names[13]);
      benchmark::DoNotOptimize(v);
    }
  });
}
BENCHMARK(BM_PropertyLookupOwn);

// A 12-action block: pushes, a swap, register traffic, string work, pops.
void BM_DispatchSmallBlock(benchmark::State& state) {
  const std::vector<std::uint8_t> code = {
      0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00,  // Push 1
      0x96, 0x05, 0x00, 0x07, 0x02, 0x00, 0x00, 0x00,  // Push 2
      0x4D,                                            // StackSwap
      0x87, 0x01, 0x00, 0x01,                          // StoreRegister 1
      0x17,                                            // Pop
      0x96, 0x02, 0x00, 0x04, 0x01,                    // Push register 1
      0x4A,                                            // ToNumber
      0x18,                                            // ToInteger
      0x17, 0x17,                                      // Pop, Pop
      0x96, 0x04, 0x00, 0x00, 'a',  'b',  0x00,        // Push "ab"
      0x14,                                            // StringLength
      0x17,                                            // Pop
      0x00,                                            // End
  };
  const SwfSlice slice = slice_of(code);
  Machine m;
  run_per_iteration(state, m, slice);
  state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(BM_DispatchSmallBlock);

// a[500] read ten times per frame script, where a is a global array of 1,000
// numbers: the index is a number, as loop counters are.
void BM_ElementReadByIndex(benchmark::State& state) {
  std::vector<std::uint8_t> code;
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t read[] = {
        0x96, 0x03, 0x00, 0x00, 'a',  0x00,              // Push "a"
        0x1C,                                            // GetVariable
        0x96, 0x05, 0x00, 0x07, 0xF4, 0x01, 0x00, 0x00,  // Push 500
        0x4E,                                            // GetMember
        0x17,                                            // Pop
    };
    code.insert(code.end(), std::begin(read), std::end(read));
  }
  code.push_back(0x00);  // End
  const SwfSlice slice = slice_of(code);
  Machine m;
  m.run([&](Context& cx, Activation& act) {
    std::vector<Value> elements;
    for (int i = 0; i < 1000; ++i) elements.push_back(Value(i));
    Environment& env = cx.avm1.environment(8);
    const Object array = array_object::from_values(cx.strings, env.prototypes.array, elements);
    (void)env.global().set(act, AvmString::new_utf8(cx.mc, "a"), Value(array));
  });
  run_per_iteration(state, m, slice);
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_ElementReadByIndex);

}  // namespace avm1_bench

// Bytecode function calls and a register loop, as a compiler emits them:
// fib(20) by recursion through DefineFunction2 (its parameter a register,
// and a local variable), rounds of
// s = (s + i * 3) % 1000003 in a function whose locals live in registers,
// calls of a method found on an object's prototype, reads and stores of an
// object's member and of objects of two layouts in turn, members of a
// string value, a text grown by one character a round, and a loop whose
// rounds branch both ways of an if.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/headless_host.hpp"

#include "avm1_bench_machine.hpp"

namespace avm1_calls_bench {

using namespace kestrune;
using namespace kestrune::avm1;

using avm1_bench_machine::Root;

// Action bytes with forward branches patched once their target is known.
class Code {
public:
  Code& op(std::uint8_t code) {
    bytes_.push_back(code);
    return *this;
  }
  // A Push of items, each given as its type byte and payload.
  Code& push(std::initializer_list<std::vector<std::uint8_t>> items) {
    std::vector<std::uint8_t> payload;
    for (const auto& item : items) payload.insert(payload.end(), item.begin(), item.end());
    return record(0x96, payload);
  }
  static std::vector<std::uint8_t> reg(std::uint8_t n) { return {0x04, n}; }
  static std::vector<std::uint8_t> pool(std::uint8_t n) { return {0x08, n}; }
  static std::vector<std::uint8_t> i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {0x07, static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
  }
  Code& constant_pool(std::initializer_list<std::string_view> strings) {
    std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(strings.size()), 0};
    for (std::string_view s : strings) text(payload, s);
    return record(0x88, payload);
  }
  Code& store_register(std::uint8_t n) { return record(0x87, {n}); }
  // DefineFunction2 with the three suppress flags; the body follows until
  // end_function().
  Code& define_function2(std::string_view name, std::vector<std::pair<std::uint8_t, std::string_view>> params,
                         std::uint8_t registers) {
    std::vector<std::uint8_t> payload;
    text(payload, name);
    payload.push_back(static_cast<std::uint8_t>(params.size()));
    payload.push_back(0);
    payload.push_back(registers);
    payload.push_back(0x2A);  // suppress this, arguments and super
    payload.push_back(0);
    for (const auto& [reg, param] : params) {
      payload.push_back(reg);
      text(payload, param);
    }
    payload.push_back(0);
    payload.push_back(0);
    record(0x8E, payload);
    body_size_at_ = bytes_.size() - 2;
    return *this;
  }
  Code& end_function() {
    const std::size_t size = bytes_.size() - body_size_at_ - 2;
    bytes_[body_size_at_] = static_cast<std::uint8_t>(size);
    bytes_[body_size_at_ + 1] = static_cast<std::uint8_t>(size >> 8);
    return *this;
  }
  // If or Jump to a label placed later (forward) or already placed (back).
  Code& branch(std::uint8_t code, int label) {
    record(code, {0, 0});
    fixups_.push_back({bytes_.size(), label});
    return *this;
  }
  Code& label(int label) {
    if (labels_.size() <= static_cast<std::size_t>(label)) labels_.resize(label + 1);
    labels_[label] = bytes_.size();
    return *this;
  }
  std::vector<std::uint8_t> finish() {
    for (const auto& [after, label] : fixups_) {
      const auto offset = static_cast<std::int16_t>(static_cast<std::ptrdiff_t>(labels_[label]) -
                                                    static_cast<std::ptrdiff_t>(after));
      bytes_[after - 2] = static_cast<std::uint8_t>(offset);
      bytes_[after - 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(offset) >> 8);
    }
    bytes_.push_back(0x00);
    return bytes_;
  }

private:
  static void text(std::vector<std::uint8_t>& out, std::string_view s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  Code& record(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
    bytes_.push_back(code);
    bytes_.push_back(static_cast<std::uint8_t>(payload.size()));
    bytes_.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
  }
  std::vector<std::uint8_t> bytes_;
  std::size_t body_size_at_ = 0;
  std::vector<std::pair<std::size_t, int>> fixups_;
  std::vector<std::size_t> labels_;
};

constexpr std::uint8_t kLess2 = 0x48, kNot = 0x12, kIf = 0x9D, kJump = 0x99, kReturn = 0x3E, kSubtract = 0x0B,
                       kCallFunction = 0x3D, kAdd2 = 0x47, kMultiply = 0x0C, kModulo = 0x3F, kPop = 0x17,
                       kIncrement = 0x50, kInitObject = 0x43, kDefineLocal = 0x3C, kGetVariable = 0x1C,
                       kSetMember = 0x4F, kCallMethod = 0x52, kGetMember = 0x4E, kInitArray = 0x42;

// A function name(rounds) with rounds in register 3 that runs `round` for i
// (register 2) from 0 while i < rounds: each round leaves the new s (register
// 1, from 0) on the stack. It returns s, or s.length when `length_of`
// names the pool's "length". Labels `first` and `first + 1`.
template <class Round>
void rounds_function(Code& c, std::string_view name, int first, Round&& round,
                     std::optional<std::uint8_t> length_of = std::nullopt) {
  c.define_function2(name, {{3, "rounds"}}, 4)
      .push({Code::i32(0)})
      .store_register(1)
      .op(kPop)
      .push({Code::i32(0)})
      .store_register(2)
      .op(kPop)
      .label(first)
      .push({Code::reg(2), Code::reg(3)})
      .op(kLess2)
      .op(kNot)
      .branch(kIf, first + 1);
  round(c);
  c.store_register(1)
      .op(kPop)
      .push({Code::reg(2)})
      .op(kIncrement)
      .store_register(2)
      .op(kPop)
      .branch(kJump, first)
      .label(first + 1)
      .push({Code::reg(1)});
  if (length_of) c.push({Code::pool(*length_of)}).op(kGetMember);
  c.op(kReturn).end_function();
}

// The pool and the three functions: fib(n) in register 1, loop(rounds) and
// calls(rounds) with rounds in register 3; and the objects calls() uses: p
// with the method m(a, b) = a + b, and o, whose prototype is p.
std::vector<std::uint8_t> definitions() {
  Code c;
  c.constant_pool({"fib", "loop", "calls", "p", "o", "m", "__proto__", "members", "strings", "k", "hello world xyz",
                   "length", "xyz", "indexOf", "q",
                   "branches", "fibs", "text", "String", "fromCharCode", "chain", "layouts", "x", "y", "fibl", "n", "alike"});
  c.define_function2("fib", {{1, "n"}}, 2)
      .push({Code::reg(1), Code::i32(2)})
      .op(kLess2)
      .op(kNot)
      .branch(kIf, 0)
      .push({Code::reg(1)})
      .op(kReturn)
      .label(0)
      .push({Code::reg(1), Code::i32(1)})
      .op(kSubtract)
      .push({Code::i32(1), Code::pool(0)})
      .op(kCallFunction)
      .push({Code::reg(1), Code::i32(2)})
      .op(kSubtract)
      .push({Code::i32(1), Code::pool(0)})
      .op(kCallFunction)
      .op(kAdd2)
      .op(kReturn)
      .end_function();
  // fibs(n): fib with each call's count and name in Pushes of their own,
  // which the run loop does not take with the CallFunction as one step.
  c.define_function2("fibs", {{1, "n"}}, 2)
      .push({Code::reg(1), Code::i32(2)})
      .op(kLess2)
      .op(kNot)
      .branch(kIf, 13)
      .push({Code::reg(1)})
      .op(kReturn)
      .label(13)
      .push({Code::reg(1), Code::i32(1)})
      .op(kSubtract)
      .push({Code::i32(1)})
      .push({Code::pool(16)})
      .op(kCallFunction)
      .push({Code::reg(1), Code::i32(2)})
      .op(kSubtract)
      .push({Code::i32(1)})
      .push({Code::pool(16)})
      .op(kCallFunction)
      .op(kAdd2)
      .op(kReturn)
      .end_function();
  // fibl(n): fib with n a local variable, not a register: the calls take
  // the general frame, with its locals object.
  c.define_function2("fibl", {{0, "n"}}, 1)
      .push({Code::pool(25)})
      .op(kGetVariable)
      .push({Code::i32(2)})
      .op(kLess2)
      .op(kNot)
      .branch(kIf, 23)
      .push({Code::pool(25)})
      .op(kGetVariable)
      .op(kReturn)
      .label(23)
      .push({Code::pool(25)})
      .op(kGetVariable)
      .push({Code::i32(1)})
      .op(kSubtract)
      .push({Code::i32(1), Code::pool(24)})
      .op(kCallFunction)
      .push({Code::pool(25)})
      .op(kGetVariable)
      .push({Code::i32(2)})
      .op(kSubtract)
      .push({Code::i32(1), Code::pool(24)})
      .op(kCallFunction)
      .op(kAdd2)
      .op(kReturn)
      .end_function();
  // loop(rounds): s = (s + i * 3) % 1000003 for i < rounds.
  rounds_function(c, "loop", 1, [](Code& body) {
    body.push({Code::reg(1), Code::reg(2), Code::i32(3)})
        .op(kMultiply)
        .op(kAdd2)
        .push({Code::i32(1000003)})
        .op(kModulo);
  });
  c.push({Code::pool(3), Code::i32(0)}).op(kInitObject).op(kDefineLocal);
  c.push({Code::pool(3)}).op(kGetVariable).push({Code::pool(5)});
  c.define_function2("", {{1, "a"}, {2, "b"}}, 3).push({Code::reg(1), Code::reg(2)}).op(kAdd2).op(kReturn).end_function();
  c.op(kSetMember);
  c.push({Code::pool(4), Code::i32(0)}).op(kInitObject).op(kDefineLocal);
  c.push({Code::pool(4)}).op(kGetVariable).push({Code::pool(6), Code::pool(3)}).op(kGetVariable).op(kSetMember);
  // calls(rounds): the sum of o.m(1, i) over i < rounds.
  rounds_function(c, "calls", 3, [](Code& body) {
    body.push({Code::reg(2), Code::i32(1), Code::i32(2), Code::pool(4)})
        .op(kGetVariable)
        .push({Code::pool(5)})
        .op(kCallMethod)
        .push({Code::reg(1)})
        .op(kAdd2);
  });
  // q = {k: 0}; members(rounds): q.k = q.k + 1, then the sum of q.k over
  // i < rounds: a member read and stored by the pool's string, as compilers
  // emit member accesses.
  c.push({Code::pool(14), Code::pool(9), Code::i32(0), Code::i32(1)}).op(kInitObject).op(kDefineLocal);
  rounds_function(c, "members", 5, [](Code& body) {
    body.push({Code::pool(14)})
        .op(kGetVariable)
        .push({Code::pool(9), Code::pool(14)})
        .op(kGetVariable)
        .push({Code::pool(9)})
        .op(kGetMember)
        .push({Code::i32(1)})
        .op(kAdd2)
        .op(kSetMember)
        .push({Code::reg(1), Code::pool(14)})
        .op(kGetVariable)
        .push({Code::pool(9)})
        .op(kGetMember)
        .op(kAdd2);
  });
  // strings(rounds): the sum of t.length + t.indexOf("xyz") over i < rounds,
  // t a string value: members of a string read and called without its box.
  rounds_function(c, "strings", 7, [](Code& body) {
    body.push({Code::reg(1), Code::pool(10), Code::pool(11)})
        .op(kGetMember)
        .op(kAdd2)
        .push({Code::pool(12), Code::i32(1), Code::pool(10), Code::pool(13)})
        .op(kCallMethod)
        .op(kAdd2);
  });
  // branches(rounds): s + 1 for odd i, s + 2 for even i, for i < rounds:
  // an If taken every other round and a Jump over the other way.
  rounds_function(c, "branches", 9, [](Code& body) {
    body.push({Code::reg(2), Code::i32(2)})
        .op(kModulo)
        .branch(kIf, 11)
        .push({Code::reg(1), Code::i32(2)})
        .op(kAdd2)
        .branch(kJump, 12)
        .label(11)
        .push({Code::reg(1), Code::i32(1)})
        .op(kAdd2)
        .label(12);
  });
  // text(rounds): s + String.fromCharCode(97 + i % 26) for i < rounds, from
  // s = 0 ("0a", "0ab", ...): a text grown in place at its end, one
  // character made from a Number code each round. It returns s.length.
  rounds_function(
      c, "text", 14,
      [](Code& body) {
        body.push({Code::reg(1), Code::i32(97), Code::reg(2), Code::i32(26)})
            .op(kModulo)
            .op(kAdd2)
            .push({Code::i32(1), Code::pool(18)})
            .op(kGetVariable)
            .push({Code::pool(19)})
            .op(kCallMethod)
            .op(kAdd2);
      },
      11);
  // chain(rounds): s = (s * 31 + i) % 65521 for i < rounds: a product
  // taken on by two Pushes of one value and the arithmetic after each.
  rounds_function(c, "chain", 20, [](Code& body) {
    body.push({Code::reg(1), Code::i32(31)})
        .op(kMultiply)
        .push({Code::reg(2)})
        .op(kAdd2)
        .push({Code::i32(65521)})
        .op(kModulo);
  });
  // layouts(rounds): a = [{x: 1, y: 2}, {y: 3, x: 4}] (each object's x at
  // another place of its table); for i < rounds, p = a[i % 2] into a
  // register, p.x = p.x + 1, s += p.x + p.y; returns s. Member reads and
  // stores by the pool's strings over objects of two layouts in turn, and
  // an element read into a register.
  // alike(rounds): the same rounds over a = [{x: 1, y: 2}, {x: 4, y: 3}],
  // whose objects hold each name at one place, as objects made by one
  // constructor do (the same sum).
  const auto member_rounds = [&c](std::string_view name, std::initializer_list<std::vector<std::uint8_t>> second,
                                  int loop, int done) {
    c.define_function2(name, {{3, "rounds"}}, 7)
        .push({Code::pool(23), Code::i32(2), Code::pool(22), Code::i32(1), Code::i32(2)})
        .op(kInitObject)
        .push(second)
        .op(kInitObject)
        .push({Code::i32(2)})
        .op(kInitArray)
        .store_register(4)
        .op(kPop)
        .push({Code::i32(0)})
        .store_register(1)
        .op(kPop)
        .push({Code::i32(0)})
        .store_register(2)
        .op(kPop)
        .label(loop)
        .push({Code::reg(2), Code::reg(3)})
        .op(kLess2)
        .op(kNot)
        .branch(kIf, done)
        .push({Code::reg(2), Code::i32(2)})
        .op(kModulo)
        .store_register(6)
        .op(kPop)
        .push({Code::reg(4), Code::reg(6)})
        .op(kGetMember)
        .store_register(5)
        .op(kPop)
        .push({Code::reg(5), Code::pool(22), Code::reg(5), Code::pool(22)})
        .op(kGetMember)
        .push({Code::i32(1)})
        .op(kAdd2)
        .op(kSetMember)
        .push({Code::reg(1), Code::reg(5), Code::pool(22)})
        .op(kGetMember)
        .push({Code::reg(5), Code::pool(23)})
        .op(kGetMember)
        .op(kAdd2)
        .op(kAdd2)
        .store_register(1)
        .op(kPop)
        .push({Code::reg(2)})
        .op(kIncrement)
        .store_register(2)
        .op(kPop)
        .branch(kJump, loop)
        .label(done)
        .push({Code::reg(1)})
        .op(kReturn)
        .end_function();
  };
  member_rounds("layouts", {Code::pool(22), Code::i32(4), Code::pool(23), Code::i32(3), Code::i32(2)}, 17, 18);
  member_rounds("alike", {Code::pool(23), Code::i32(3), Code::pool(22), Code::i32(4), Code::i32(2)}, 24, 25);
  return c.finish();
}

// Calls a defined function with one argument and leaves its result.
std::vector<std::uint8_t> call(std::uint8_t pool_index, std::int32_t argument) {
  Code c;
  c.push({Code::i32(argument), Code::i32(1), Code::pool(pool_index)}).op(kCallFunction);
  return c.finish();
}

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
  // Runs code as a frame script on the root clip; the value it leaves.
  double run(const std::vector<std::uint8_t>& code) {
    auto movie = std::make_shared<SwfMovie>();
    movie->data = code;
    return run(SwfSlice(movie, 0, code.size()));
  }
  double run(const SwfSlice& slice) {
    double left = -1;
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
      if (!root_clip) root_clip = HeadlessDisplay::make_root(cx, 8);
      Environment& env = cx.avm1.environment(8);
      Activation act(cx, ActivationIdentifier::root("[Frame]"), 8, env.global_scope, cx.avm1.constant_pool(),
                     *root_clip, Value(env.global()));
      if (auto r = act.run_actions(slice); r && cx.avm1.stack_len() > 0) {
        const Value v = cx.avm1.pop();
        if (v.is_number()) left = v.as_number_unchecked();
      }
    });
    arena.collect_debt();
    return left;
  }
  base::SystemClock clock;
  ScriptTiming timing;
  AvmRng rng;
  HeadlessDisplay display{8};
  HeadlessPlayer player;
  gc::Arena<Root> arena;
  std::optional<DisplayHandle> root_clip;
};

// One run of a call per iteration, checked against the known answer once.
void run_call(benchmark::State& state, std::uint8_t function, std::int32_t argument, double expected) {
  Machine m;
  m.run(definitions());
  const auto code = call(function, argument);
  auto movie = std::make_shared<SwfMovie>();
  movie->data = code;
  const SwfSlice slice(movie, 0, code.size());
  if (const double got = m.run(slice); got != expected) {
    state.SkipWithError("wrong result");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(m.run(slice));
}

void BM_Fib20(benchmark::State& state) {
  run_call(state, 0, 20, 6765);
  state.SetItemsProcessed(state.iterations() * 21891);  // calls
}
BENCHMARK(BM_Fib20)->Unit(benchmark::kMillisecond);

// The same calls, each call's count and name pushed apart.
void BM_Fib20CountAndNameApart(benchmark::State& state) {
  run_call(state, 16, 20, 6765);
  state.SetItemsProcessed(state.iterations() * 21891);  // calls
}
BENCHMARK(BM_Fib20CountAndNameApart)->Unit(benchmark::kMillisecond);

// The same calls of a function whose parameter is a local variable.
void BM_Fib20LocalParameter(benchmark::State& state) {
  run_call(state, 24, 20, 6765);
  state.SetItemsProcessed(state.iterations() * 21891);  // calls
}
BENCHMARK(BM_Fib20LocalParameter)->Unit(benchmark::kMillisecond);

// 100,000 rounds: (s + i * 3) % 1000003 summed over i < 100000.
void BM_RegisterLoop(benchmark::State& state) {
  run_call(state, 1, 100000, 805003);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_RegisterLoop)->Unit(benchmark::kMillisecond);

// 100,000 rounds of (s * 31 + i) % 65521.
void BM_ArithmeticChainLoop(benchmark::State& state) {
  run_call(state, 20, 100000, 43799);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_ArithmeticChainLoop)->Unit(benchmark::kMillisecond);

// 100,000 rounds of an if/else on i % 2: 1 added for odd i, 2 for even i.
void BM_BranchingLoop(benchmark::State& state) {
  run_call(state, 15, 100000, 150000);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_BranchingLoop)->Unit(benchmark::kMillisecond);

// 100,000 calls of a method its object inherits: o.m(1, i) summed over
// i < 100000.
void BM_MethodCalls(benchmark::State& state) {
  run_call(state, 2, 100000, 5000050000.0);
  state.SetItemsProcessed(state.iterations() * 100000);  // calls
}
BENCHMARK(BM_MethodCalls)->Unit(benchmark::kMillisecond);

// 100,000 rounds over two objects of other layouts in turn: p = a[i % 2];
// p.x = p.x + 1; s += p.x + p.y.
void BM_MemberReadsOverLayouts(benchmark::State& state) {
  run_call(state, 21, 100000, 2500550000.0);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_MemberReadsOverLayouts)->Unit(benchmark::kMillisecond);

// The same rounds over two objects of one layout: each site finds its
// member's name where it last found it.
void BM_MemberReadsOverOneLayout(benchmark::State& state) {
  run_call(state, 26, 100000, 2500550000.0);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_MemberReadsOverOneLayout)->Unit(benchmark::kMillisecond);

// 100,000 rounds of a member read, stored and read again: q.k summed after
// each increment over i < 100000.
void BM_MemberReadsAndStores(benchmark::State& state) {
  run_call(state, 7, 100000, 5000050000.0);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_MemberReadsAndStores)->Unit(benchmark::kMillisecond);

// 100,000 rounds of a string value's length and indexOf: 15 + 12 each.
void BM_StringValueMembers(benchmark::State& state) {
  run_call(state, 8, 100000, 2700000);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_StringValueMembers)->Unit(benchmark::kMillisecond);

// 100,000 rounds of a text grown by one character from String.fromCharCode:
// its length at the end, 100,001.
void BM_TextGrownByCharacters(benchmark::State& state) {
  run_call(state, 17, 100000, 100001);
  state.SetItemsProcessed(state.iterations() * 100000);  // rounds
}
BENCHMARK(BM_TextGrownByCharacters)->Unit(benchmark::kMillisecond);

}  // namespace avm1_calls_bench

// The interpreter on the peers' programs, assembled as the compiler emits
// them: fib(30) through a method of the script's global object, and a
// 20,000,000-step loop over untyped locals and over typed ones. The runtime
// is made and the script loaded once; each iteration calls the program's
// function through the global object, so only the interpreter is timed.
// Each run prints the peers' line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "abc_code.hpp"
#include "avm2_standin.hpp"
#include "gc/arena.hpp"

namespace avm2_interp_bench {

using namespace kestrune;
using namespace kestrune::avm2;
namespace abc = swf::avm2::types;
using standin::Code;
using swf::avm2::OpKind;

// One ABC file: a pool, methods with bodies, one script.
struct File {
  abc::AbcFile file;
  std::uint32_t str(const std::string& s) {
    file.constant_pool.strings.push_back(s);
    return static_cast<std::uint32_t>(file.constant_pool.strings.size());
  }
  std::uint32_t name(const std::string& s) {
    if (file.constant_pool.namespaces.empty())
      file.constant_pool.namespaces.push_back(
          abc::Namespace{abc::NamespaceKind::Package, abc::Index<abc::PoolString>(str(""))});
    abc::Multiname m;
    m.namespace_index = abc::Index<abc::Namespace>(1);
    m.name = abc::Index<abc::PoolString>(str(s));
    file.constant_pool.multinames.push_back(m);
    return static_cast<std::uint32_t>(file.constant_pool.multinames.size());
  }
  std::uint32_t number(double v) {
    file.constant_pool.doubles.push_back(v);
    return static_cast<std::uint32_t>(file.constant_pool.doubles.size());
  }
  std::uint32_t integer(std::int32_t v) {
    file.constant_pool.ints.push_back(v);
    return static_cast<std::uint32_t>(file.constant_pool.ints.size());
  }
  std::uint32_t method(Code code, std::uint32_t params, std::uint32_t locals, std::uint32_t max_stack) {
    abc::Method m;
    m.params.resize(params);
    m.body = abc::Index<abc::MethodBody>(static_cast<std::uint32_t>(file.method_bodies.size()));
    file.methods.push_back(m);
    abc::MethodBody body;
    body.method = abc::Index<abc::Method>(static_cast<std::uint32_t>(file.methods.size() - 1));
    body.max_stack = max_stack;
    body.num_locals = locals;
    body.max_scope_depth = 1;
    body.code = std::move(code.bytes);
    file.method_bodies.push_back(std::move(body));
    return static_cast<std::uint32_t>(file.methods.size() - 1);
  }
  // The file's one script: an initializer that only pushes its scope, and the
  // given methods as traits of the global object under their names.
  abc::AbcFile with_script(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> traits) {
    Code init;
    init.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::ReturnVoid);
    const std::uint32_t init_method = method(std::move(init), 0, 1, 1);
    abc::Script script;
    script.init_method = abc::Index<abc::Method>(init_method);
    for (const auto& [trait_name, trait_method] : traits) {
      abc::Trait t;
      t.name = abc::Index<abc::Multiname>(trait_name);
      t.kind = abc::TraitKind::Method;
      t.method = abc::Index<abc::Method>(trait_method);
      script.traits.push_back(t);
    }
    file.scripts.push_back(script);
    return file;
  }
};

// function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
// function run() { return fib(30); }
abc::AbcFile fib_file() {
  File f;
  const std::uint32_t fib = f.name("fib");
  Code c;
  c.op(OpKind::GetLocal, 0).op(OpKind::PushScope);
  c.op(OpKind::GetLocal, 1).push_byte(2);
  const std::uint32_t recurse = c.branch(OpKind::IfNlt);
  c.op(OpKind::GetLocal, 1).op(OpKind::ReturnValue);
  c.land(recurse);
  c.op(OpKind::FindPropStrict, fib).op(OpKind::GetLocal, 1).op(OpKind::Decrement).op(OpKind::CallProperty, fib, 1);
  c.op(OpKind::FindPropStrict, fib).op(OpKind::GetLocal, 1).push_byte(2).op(OpKind::Subtract);
  c.op(OpKind::CallProperty, fib, 1).op(OpKind::Add).op(OpKind::ReturnValue);
  const std::uint32_t fib_method = f.method(std::move(c), 1, 2, 4);
  // function run() { return fib(30); }
  Code run;
  run.op(OpKind::GetLocal, 0).op(OpKind::PushScope);
  run.op(OpKind::FindPropStrict, fib).push_byte(30).op(OpKind::CallProperty, fib, 1).op(OpKind::ReturnValue);
  const std::uint32_t run_method = f.method(std::move(run), 0, 1, 2);
  return f.with_script({{fib, fib_method}, {f.name("run"), run_method}});
}

// function run() {
//   var s = 0; for (var i = 0; i < 20000000; i++) s = (s + i * 3) % 1000003;
//   return s;
// }
abc::AbcFile loop_file() {
  File f;
  Code c;
  c.op(OpKind::GetLocal, 0).op(OpKind::PushScope);
  c.push_byte(0).op(OpKind::SetLocal, 1).push_byte(0).op(OpKind::SetLocal, 2);
  const std::uint32_t test = c.branch(OpKind::Jump);
  const std::uint32_t body = c.here();
  c.op(OpKind::Label);
  c.op(OpKind::GetLocal, 1).op(OpKind::GetLocal, 2).push_byte(3).op(OpKind::Multiply).op(OpKind::Add);
  c.op(OpKind::PushInt, f.integer(1000003)).op(OpKind::Modulo).op(OpKind::SetLocal, 1);
  c.op(OpKind::GetLocal, 2).op(OpKind::Increment).op(OpKind::SetLocal, 2);
  c.land(test);
  c.op(OpKind::GetLocal, 2).op(OpKind::PushInt, f.integer(20000000));
  c.branch_to(OpKind::IfLt, body);
  c.op(OpKind::GetLocal, 1).op(OpKind::ReturnValue);
  const std::uint32_t run_method = f.method(std::move(c), 0, 3, 4);
  return f.with_script({{f.name("run"), run_method}});
}

// The same loop as the compiler emits it for `var s:Number, i:int`: the
// analysis knows s a Number and i an int, the counter steps by inclocal_i
// and the sum's convert_d goes.
abc::AbcFile typed_loop_file() {
  File f;
  Code c;
  c.op(OpKind::GetLocal, 0).op(OpKind::PushScope);
  c.op(OpKind::PushDouble, f.number(0)).op(OpKind::SetLocal, 1).push_byte(0).op(OpKind::SetLocal, 2);
  const std::uint32_t test = c.branch(OpKind::Jump);
  const std::uint32_t body = c.here();
  c.op(OpKind::Label);
  c.op(OpKind::GetLocal, 1).op(OpKind::GetLocal, 2).push_byte(3).op(OpKind::Multiply).op(OpKind::Add);
  c.op(OpKind::PushInt, f.integer(1000003)).op(OpKind::Modulo).op(OpKind::ConvertD).op(OpKind::SetLocal, 1);
  c.op(OpKind::IncLocalI, 2);
  c.land(test);
  c.op(OpKind::GetLocal, 2).op(OpKind::PushInt, f.integer(20000000));
  c.branch_to(OpKind::IfLt, body);
  c.op(OpKind::GetLocal, 1).op(OpKind::ReturnValue);
  const std::uint32_t run_method = f.method(std::move(c), 0, 3, 4);
  return f.with_script({{f.name("run"), run_method}});
}

// The stand-in runtime and the loaded script's global object.
struct BenchRoot {
  standin::Root runtime;
  std::optional<Object> globals;
  void trace(gc::Tracer& t) const {
    runtime.trace(t);
    t.trace(globals);
  }
  static BenchRoot make(gc::Mutation& mc) { return BenchRoot{standin::Root::make(mc), std::nullopt}; }
};

// A runtime with the file loaded and its script run, once.
class Program {
public:
  explicit Program(abc::AbcFile file) : file_(std::make_shared<const abc::AbcFile>(std::move(file))) {
    arena_.mutate([&](gc::Mutation& mc, BenchRoot& bench) {
      standin::Root& root = bench.runtime;
      Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
      // Room for the runs under an instruction counter, many times slower.
      root.avm2.time_limit.max_duration = std::chrono::minutes(10);
      auto domain = mc.make<Domain>(std::nullopt);
      standin::install_runtime(cx, domain);
      cx.domain = domain;
      auto entry = Avm2::load_abc(cx, file_, 0, domain);
      if (!entry || !*entry || !Script::run_initializer(cx, **entry)) return;
      bench.globals = (**entry)->globals();
    });
  }

  // Calls the script's `run`; its result as text, or what went wrong.
  std::string run() {
    std::string out = arena_.mutate([&](gc::Mutation& mc, BenchRoot& bench) -> std::string {
      if (!bench.globals) return "load failed";
      standin::Root& root = bench.runtime;
      Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
      root.avm2.time_limit.begin_update();
      const Multiname name = Multiname::qualified(cx.public_namespace(), cx.intern("run"));
      auto result = Value(*bench.globals).call_property(name, {}, cx);
      if (!result) return result.error().fmt(cx);
      auto text = result->coerce_to_string(cx);
      return text ? text->display() : "not a string";
    });
    arena_.collect_debt();
    return out;
  }

private:
  std::shared_ptr<const abc::AbcFile> file_;
  gc::Arena<BenchRoot> arena_{&BenchRoot::make};
};

void run_program(benchmark::State& state, abc::AbcFile (*make)(), const char* label, const char* expected) {
  Program program(make());
  std::string line;
  for (auto _ : state) {
    line = std::string(label) + " " + program.run();
    benchmark::DoNotOptimize(line);
  }
  if (line != expected) state.SkipWithError(("printed " + line).c_str());
  std::printf("%s\n", line.c_str());
}

void BM_Fib30(benchmark::State& state) { run_program(state, &fib_file, "fib", "fib 832040"); }
void BM_Loop20M(benchmark::State& state) { run_program(state, &loop_file, "loop", "loop 5490"); }

BENCHMARK(BM_Fib30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop20M)->Unit(benchmark::kMillisecond);

void BM_TypedLoop20M(benchmark::State& state) { run_program(state, &typed_loop_file, "loop", "loop 5490"); }
BENCHMARK(BM_TypedLoop20M)->Unit(benchmark::kMillisecond);

}  // namespace avm2_interp_bench

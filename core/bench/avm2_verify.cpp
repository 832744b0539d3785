// Verification, the type analysis and the optimizer's passes included: every
// method body of the real AS3 movies over the built-in library (one pass over
// all of them per iteration; bodies of classes the movies' entry scripts do
// not make fail their super operations), and one crafted method of up to
// 100,000 blocks whose last block jumps back to the first, so the analysis
// merges at every block.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "abc_code.hpp"
#include "avm2_standin.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/verify.hpp"
#include "gc/arena.hpp"
#include "real_tags.hpp"
#include "swf/avm2/read.hpp"
#include "base/testing/paths.hpp"

namespace avm2_verify_bench {

using namespace kestrune;
using namespace kestrune::avm2;
namespace abc = swf::avm2::types;
using standin::Code;
using swf::avm2::OpKind;

struct VerifyRoot {
  AvmStringInterner strings;
  Avm2 avm2;
  std::vector<gc::Gc<Method>> methods;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
    t.trace(methods);
  }
  static VerifyRoot make(gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    Avm2 state(mc, strings);
    return VerifyRoot{std::move(strings), std::move(state), {}};
  }
};

using VerifyArena = gc::Arena<VerifyRoot>;

// One machine per movie with its ABC loaded, its entry scripts run (which
// makes the classes, so their methods know their class) and its method
// bodies collected.
std::vector<std::unique_ptr<VerifyArena>> load_movies() {
  std::vector<std::unique_ptr<VerifyArena>> arenas;
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR)) {
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const swf::Tag& tag : fixture.tags) {
      if (const auto* a = tag.get_if<swf::DoAbc>()) blocks.emplace_back(a->data.begin(), a->data.end());
      if (const auto* a = tag.get_if<swf::DoAbc2>()) blocks.emplace_back(a->data.begin(), a->data.end());
    }
    if (blocks.empty()) continue;
    auto arena = std::make_unique<VerifyArena>(&VerifyRoot::make);
    arena->mutate([&](gc::Mutation& mc, VerifyRoot& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      root.avm2.root_swf_version = fixture.swf.header.header.version;
      root.avm2.time_limit.max_duration = std::chrono::seconds(1);
      root.avm2.time_limit.begin_update();
      globals::load_builtins(cx);
      const gc::Gc<Domain> stage = *root.avm2.stage_domain;
      cx.domain = stage;
      for (const auto& bytes : blocks) {
        auto parsed = swf::avm2::read::read_abc(swf::Bytes(bytes.data(), bytes.size()));
        if (!parsed) continue;
        const auto file = std::make_shared<const abc::AbcFile>(std::move(*parsed));
        // The entry script comes back whatever the block's lazy flag says.
        auto entry = Avm2::load_abc(cx, file, 0, stage);
        if (!entry || !*entry) continue;
        const gc::Gc<TranslationUnit> tu = (**entry)->translation_unit();
        (void)Script::run_initializer(cx, **entry);
        // Methods know their class by their first call: bind those of the
        // classes the entry script did not make.
        for (std::uint32_t i = 0; i < file->instances.size(); ++i)
          if (auto cls = TranslationUnit::load_class(cx, tu, i)) (void)ClassObject::bind_methods(cx, *cls);
        for (std::uint32_t i = 0; i < file->methods.size(); ++i) {
          if (!file->methods[i].body) continue;
          auto method = TranslationUnit::load_method(cx, tu, i);
          if (method && (*method)->body() && Method::resolve_signature(cx, *method)) root.methods.push_back(*method);
        }
      }
    });
    arenas.push_back(std::move(arena));
  }
  return arenas;
}

void BM_VerifyEveryMethodOfTheRealMovies(benchmark::State& state) {
  const auto arenas = load_movies();
  std::size_t methods = 0, verified = 0;
  for (auto _ : state) {
    methods = verified = 0;
    for (const auto& arena : arenas) {
      arena->mutate([&](gc::Mutation& mc, VerifyRoot& root) {
        Context cx{mc, root.strings, root.avm2, root.avm2.stage_domain, false, false};
        const ScopeChain outer({Scope{Value(*root.avm2.toplevel_global_object), false}});
        for (const gc::Gc<Method>& m : root.methods) {
          ++methods;
          if (verify::verify_method(cx, m, outer)) ++verified;
        }
      });
      state.PauseTiming();
      arena->collect_all();
      state.ResumeTiming();
    }
  }
  state.counters["methods"] = static_cast<double>(methods);
  state.counters["verified"] = static_cast<double>(verified);
}

// Blocks of `getlocal 1; iftrue next; label` (each a branch target), the
// last jumping back to the first.
abc::AbcFile many_blocks_file(std::uint32_t blocks) {
  abc::AbcFile file;
  Code c;
  c.op(OpKind::Label);
  for (std::uint32_t i = 0; i < blocks; ++i) {
    c.op(OpKind::GetLocal, 1);
    const std::uint32_t next = c.branch(OpKind::IfTrue);
    c.op(OpKind::GetLocal, 1).op(OpKind::SetLocal, 2);
    c.land(next);
    c.op(OpKind::Label);
  }
  c.op(OpKind::GetLocal, 1);
  c.branch_to(OpKind::IfTrue, 0);
  c.op(OpKind::ReturnVoid);
  abc::Method m;
  m.params.resize(1);
  m.body = abc::Index<abc::MethodBody>(0);
  file.methods.push_back(m);
  abc::MethodBody body;
  body.max_stack = 2;
  body.num_locals = 3;
  body.code = std::move(c.bytes);
  file.method_bodies.push_back(std::move(body));
  return file;
}

void BM_VerifyAMethodOfManyBlocks(benchmark::State& state) {
  const auto file = std::make_shared<const abc::AbcFile>(many_blocks_file(static_cast<std::uint32_t>(state.range(0))));
  gc::Arena<standin::Root> arena(&standin::Root::make);
  arena.mutate([&](gc::Mutation& mc, standin::Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    auto domain = mc.make<Domain>(std::nullopt);
    standin::install_runtime(cx, domain);
    cx.domain = domain;
    auto tu = mc.make<TranslationUnit>(file, false, domain);
    auto method = TranslationUnit::load_method(cx, tu, 0).value();
    (void)Method::resolve_signature(cx, method);
    const ScopeChain outer({Scope{Value(ScriptObject::new_object(cx)), false}});
    for (auto _ : state) {
      auto info = verify::verify_method(cx, method, outer);
      if (!info) state.SkipWithError("the method does not verify");
      benchmark::DoNotOptimize(info);
    }
  });
}

// The script initializer a compiler writes for a chain of `classes` classes,
// each extending the one before: for class i it pushes i scopes (the bases;
// here ints, of a final class, so a name lookup may not stop at them), looks
// a name up through them and pops them again. The code grows with the square
// of the chain's length.
abc::AbcFile class_chain_initializer_file(std::uint32_t classes) {
  abc::AbcFile file;
  file.constant_pool.strings.push_back("");
  file.constant_pool.strings.push_back("Base");
  file.constant_pool.namespaces.push_back({abc::NamespaceKind::Package, abc::Index<abc::PoolString>(1)});
  abc::Multiname name;
  name.kind = abc::MultinameKind::QName;
  name.namespace_index = abc::Index<abc::Namespace>(1);
  name.name = abc::Index<abc::PoolString>(2);
  file.constant_pool.multinames.push_back(name);
  Code c;
  for (std::uint32_t i = 1; i <= classes; ++i) {
    for (std::uint32_t k = 0; k < i; ++k) c.op(OpKind::PushByte, 1).op(OpKind::PushScope);
    c.op(OpKind::FindPropStrict, 1).op(OpKind::Pop);
    for (std::uint32_t k = 0; k < i; ++k) c.op(OpKind::PopScope);
  }
  c.op(OpKind::ReturnVoid);
  abc::Method m;
  m.body = abc::Index<abc::MethodBody>(0);
  file.methods.push_back(m);
  abc::MethodBody body;
  body.max_stack = 1;
  body.num_locals = 1;
  body.max_scope_depth = classes;
  body.code = std::move(c.bytes);
  file.method_bodies.push_back(std::move(body));
  return file;
}

void BM_VerifyTheInitializerOfAClassChain(benchmark::State& state) {
  const auto classes = static_cast<std::uint32_t>(state.range(0));
  const auto file = std::make_shared<const abc::AbcFile>(class_chain_initializer_file(classes));
  gc::Arena<standin::Root> arena(&standin::Root::make);
  arena.mutate([&](gc::Mutation& mc, standin::Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    auto domain = mc.make<Domain>(std::nullopt);
    standin::install_runtime(cx, domain);
    cx.domain = domain;
    root.avm2.time_limit.max_duration = std::chrono::hours(1);
    auto tu = mc.make<TranslationUnit>(file, false, domain);
    auto method = TranslationUnit::load_method(cx, tu, 0).value();
    (void)Method::resolve_signature(cx, method);
    const ScopeChain outer({Scope{Value(ScriptObject::new_object(cx)), false}});
    for (auto _ : state) {
      root.avm2.time_limit.begin_update();
      auto info = verify::verify_method(cx, method, outer);
      if (!info) state.SkipWithError("the method does not verify");
      benchmark::DoNotOptimize(info);
    }
    state.counters["code_bytes"] = static_cast<double>(file->method_bodies[0].code.size());
  });
}

BENCHMARK(BM_VerifyEveryMethodOfTheRealMovies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyAMethodOfManyBlocks)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyTheInitializerOfAClassChain)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace avm2_verify_bench

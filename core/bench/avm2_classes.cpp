// Loading an ABC block of many classes: traits, checks, interfaces and
// vtables of every class, and the script that defines them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/avm2/context.hpp"
#include "gc/arena.hpp"

namespace {

using namespace kestrune;
using namespace kestrune::avm2;
namespace abc = swf::avm2::types;

struct Root {
  AvmStringInterner strings;
  Avm2 avm2;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
  }
};

// `count` classes in chains of eight, each with four slots, four methods and
// a getter, and one script defining them all: about the size of the
// built-in library when `count` is 600.
std::shared_ptr<const abc::AbcFile> make_file(std::uint32_t count) {
  abc::AbcFile f;
  auto& pool = f.constant_pool;
  pool.strings.push_back("");
  pool.namespaces.push_back({abc::NamespaceKind::Package, abc::Index<abc::PoolString>(1)});
  auto name = [&](const std::string& text) {
    pool.strings.push_back(text);
    abc::Multiname m;
    m.namespace_index = abc::Index<abc::Namespace>(1);
    m.name = abc::Index<abc::PoolString>(static_cast<std::uint32_t>(pool.strings.size()));
    pool.multinames.push_back(m);
    return abc::Index<abc::Multiname>(static_cast<std::uint32_t>(pool.multinames.size()));
  };
  auto method = [&]() {
    f.methods.emplace_back();
    return abc::Index<abc::Method>(static_cast<std::uint32_t>(f.methods.size() - 1));
  };
  const auto object = name("Object");
  const auto number = name("Number");
  abc::Script script;
  script.init_method = method();
  std::vector<abc::Index<abc::Multiname>> class_names;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string id = std::to_string(i);
    abc::Instance inst;
    inst.name = name("C" + id);
    inst.super_name = i % 8 == 0 ? object : class_names.back();
    inst.is_sealed = true;
    inst.init_method = method();
    for (int k = 0; k < 4; ++k) {
      abc::Trait slot;
      slot.name = name("s" + id + "_" + std::to_string(k));
      slot.type_name = number;
      inst.traits.push_back(slot);
      abc::Trait m;
      m.name = name("m" + id + "_" + std::to_string(k));
      m.kind = abc::TraitKind::Method;
      m.method = method();
      inst.traits.push_back(m);
    }
    abc::Trait getter;
    getter.name = name("g" + id);
    getter.kind = abc::TraitKind::Getter;
    getter.method = method();
    inst.traits.push_back(getter);
    abc::Class cls;
    cls.init_method = method();
    f.instances.push_back(std::move(inst));
    f.classes.push_back(std::move(cls));
    class_names.push_back(f.instances.back().name);
    abc::Trait class_trait;
    class_trait.name = class_names.back();
    class_trait.kind = abc::TraitKind::Class;
    class_trait.class_index = abc::Index<abc::Class>(i);
    script.traits.push_back(class_trait);
  }
  f.scripts.push_back(std::move(script));
  return std::make_shared<const abc::AbcFile>(std::move(f));
}

void BM_LoadClasses(benchmark::State& state) {
  const auto file = make_file(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    gc::Arena<Root> arena([](gc::Mutation& mc) {
      AvmStringInterner strings(mc);
      Avm2 avm2(mc, strings);
      return Root{std::move(strings), std::move(avm2)};
    });
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
      auto domain = mc.make<Domain>(std::nullopt);
      Domain::export_class(mc, domain, *root.avm2.classes.object);
      auto entry = Avm2::load_abc(cx, file, 0, domain);
      if (!entry) state.SkipWithError("the block failed to load");
      benchmark::DoNotOptimize(entry);
      return 0;
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadClasses)->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace


// Loading an ABC block of many classes: traits, checks, interfaces and
// vtables of every class, and the script that defines them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/early_classes.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "gc/arena.hpp"

namespace avm2_classes_bench {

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
// `library`: the file starts with Object and Class and every method is
// native, as in the built-in library.
std::shared_ptr<const abc::AbcFile> make_file(std::uint32_t count, bool library = false) {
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
  std::uint32_t first_class = 0;
  if (library) {
    for (auto [own, super] : {std::pair{object, abc::Index<abc::Multiname>(0)}, {name("Class"), object}}) {
      abc::Instance inst;
      inst.name = own;
      inst.super_name = super;
      inst.init_method = method();
      abc::Class cls;
      cls.init_method = method();
      f.instances.push_back(std::move(inst));
      f.classes.push_back(std::move(cls));
    }
    first_class = 2;
  }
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
    class_trait.class_index = abc::Index<abc::Class>(first_class + i);
    script.traits.push_back(class_trait);
  }
  f.scripts.push_back(std::move(script));
  constexpr std::uint8_t kNative = 0x20;
  if (library)
    for (auto& m : f.methods) m.flags |= kNative;
  return std::make_shared<const abc::AbcFile>(std::move(f));
}

// Runs `f` in a new arena with a new runtime state.
template <class F>
void in_fresh_runtime(F&& f) {
  gc::Arena<Root> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    Avm2 avm2(mc, strings);
    install_provisional_classes(mc, strings, avm2);
    return Root{std::move(strings), std::move(avm2)};
  });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    f(mc, root, cx);
    return 0;
  });
}

void BM_LoadClasses(benchmark::State& state) {
  const auto file = make_file(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    in_fresh_runtime([&](gc::Mutation& mc, Root& root, Context& cx) {
      auto domain = mc.make<Domain>(std::nullopt);
      Domain::export_class(mc, domain, root.avm2.class_defs().object);
      auto entry = Avm2::load_abc(cx, file, 0, domain);
      if (!entry) state.SkipWithError("the block failed to load");
      benchmark::DoNotOptimize(entry);
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadClasses)->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond);

Result<Value> does_nothing(Context&, Value, std::span<const Value>) { return Value(); }

// Start-up's class loading over a library of the built-in one's size: the
// bootstrap of Object and Class, every class loaded and exported, then the
// class object of every class made and initialised (natives only).
void BM_LoadLibraryClasses(benchmark::State& state) {
  const auto file = make_file(static_cast<std::uint32_t>(state.range(0)) - 2, true);
  for (auto _ : state) {
    in_fresh_runtime([&](gc::Mutation& mc, Root& root, Context& cx) {
      root.avm2.natives.methods.assign(file->methods.size(), &does_nothing);
      auto domain = mc.make<Domain>(std::nullopt);
      root.avm2.builtins_domain = domain;
      cx.domain = domain;
      auto tu = mc.make<TranslationUnit>(file, true, domain);
      if (!load_early_classes(cx, tu) || !load_classes_of_unit(cx, tu))
        state.SkipWithError("the library failed to load");
      for (std::uint32_t i = 2; i < file->instances.size(); ++i) {
        auto cls = TranslationUnit::load_class(cx, tu, i).value();
        auto made = ClassObject::new_class(cx, cls, ClassObject::of(*cls->super_class()), ScopeChain());
        if (!made) state.SkipWithError("a class object failed");
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadLibraryClasses)->Arg(466)->Unit(benchmark::kMillisecond);

}  // namespace avm2_classes_bench

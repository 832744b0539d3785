// Loads the input as the ABC block of a movie into a domain below a small
// stand-in library (Object and Class with native initialisers), then makes
// the class object of every class it defines and runs its entry script.
// Script errors are expected; reaching a fatal is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/early_classes.hpp"
#include "core/avm2/object.hpp"
#include "gc/arena.hpp"

namespace {

using namespace kestrune;
using namespace kestrune::avm2;
namespace abc = swf::avm2::types;

// What the arena keeps alive between collections. A field that holds collected objects must be
// traced here, or they could be freed while still in use.
struct Root {
  AvmStringInterner strings;
  Avm2 avm2;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
  }
};

Result<Value> does_nothing(Context&, Value, std::span<const Value>) { return Value(); }

// Object and Class, dynamic, with native initialisers.
std::shared_ptr<const abc::AbcFile> library() {
  abc::AbcFile f;
  auto& pool = f.constant_pool;
  // Pool indices count from 1, so Object is string 2 and Class string 3, the two names the loop
  // below turns into multinames 1 and 2.
  pool.strings = {"", "Object", "Class"};
  pool.namespaces.push_back({abc::NamespaceKind::Package, abc::Index<abc::PoolString>(1)});
  for (std::uint32_t name : {2u, 3u}) {
    abc::Multiname m;
    m.namespace_index = abc::Index<abc::Namespace>(1);
    m.name = abc::Index<abc::PoolString>(name);
    pool.multinames.push_back(m);
  }
  constexpr std::uint8_t kNative = 0x20;
  // Each class adds two methods, the instance initialiser and then the class initialiser: Object
  // gets methods 0 and 1, Class gets 2 and 3. Method indices count from 0, hence size() - 1 after
  // each push. Instances and classes must stay in the same order, as they pair up by position.
  for (std::uint32_t i = 0; i < 2; ++i) {
    abc::Instance inst;
    inst.name = abc::Index<abc::Multiname>(i + 1);
    // Index 0 means no superclass, for Object; Class extends multiname 1, which is Object.
    inst.super_name = abc::Index<abc::Multiname>(i == 0 ? 0 : 1);
    f.methods.push_back(abc::Method{{}, {}, {}, kNative, {}});
    inst.init_method = abc::Index<abc::Method>(static_cast<std::uint32_t>(f.methods.size() - 1));
    f.methods.push_back(abc::Method{{}, {}, {}, kNative, {}});
    abc::Class cls;
    cls.init_method = abc::Index<abc::Method>(static_cast<std::uint32_t>(f.methods.size() - 1));
    f.instances.push_back(inst);
    f.classes.push_back(cls);
  }
  return std::make_shared<const abc::AbcFile>(std::move(f));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built once and shared read-only by all inputs, while each input gets its own arena.
  static const auto kLibrary = library();
  gc::Arena<Root> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    Avm2 avm2(mc, strings);
    return Root{std::move(strings), std::move(avm2)};
  });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    // The table is indexed by method number, so it needs one entry for each of the library's four
    // methods.
    root.avm2.natives.methods.assign(kLibrary->methods.size(), &does_nothing);
    auto builtins = mc.make<Domain>(std::nullopt);
    root.avm2.builtins_domain = builtins;
    cx.domain = builtins;
    auto tu = mc.make<TranslationUnit>(kLibrary, true, builtins);
    // No input byte has been used yet, so a failure here means the library itself is broken and
    // must not pass as an ordinary script error.
    if (!load_early_classes(cx, tu)) __builtin_trap();
    auto movie = mc.make<Domain>(builtins);
    Domain::init_default_domain_memory(cx, movie);
    auto entry = Avm2::do_abc(cx, std::span(data, size), 0, movie);
    // Two cases end the input here: the block failed to load, or it loaded without an entry
    // script.
    if (!entry || !*entry) return;
    auto unit = (**entry)->translation_unit();
    cx.domain = movie;
    for (std::uint32_t i = 0; i < unit->abc().instances.size(); ++i) {
      auto cls = TranslationUnit::load_class(cx, unit, i);
      if (!cls) continue;
      std::optional<ClassObject> super;
      // A class object needs that of its superclass first. If class 0 extends class 1 and class 1
      // has none yet, class 0 is skipped, as is an interface that names a superclass.
      if (auto s = (*cls)->super_class()) {
        super = ClassObject::of(*s);
        if (!super || (*cls)->is_interface()) continue;
      }
      // A class that already has an object is left alone, and a failed creation is dropped so that
      // the remaining classes still get their turn.
      if ((*cls)->class_objects().empty()) (void)ClassObject::new_class(cx, *cls, super, ScopeChain());
    }
    (void)Script::run_initializer(cx, **entry);
  });
  return 0;
}

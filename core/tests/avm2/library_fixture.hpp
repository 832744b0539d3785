#pragma once
// A stand-in for the built-in library: a file of the built-in domain whose
// first two classes are Object and Class, loaded through the bootstrap. Its
// methods are all native (bound to a do-nothing native unless the test has
// put another in the table), so initialisers run without the interpreter.
#include <span>

#include "abc_builder.hpp"
#include "avm2_fixture.hpp"
#include "core/avm2/early_classes.hpp"

namespace kestrune::avm2::testing {

inline Result<Value> does_nothing(Context&, Value, std::span<const Value>) { return Value(); }

struct LibraryFile {
  AbcBuilder b;
  std::uint32_t object_index = b.add_class({.name = b.pub("Object"), .is_dynamic = true});
  std::uint32_t class_index = b.add_class({.name = b.pub("Class"), .super_name = b.pub("Object"), .is_dynamic = true});

  // The method numbers of a class's two initialisers.
  std::uint32_t instance_init(std::uint32_t cls) const { return b.file.instances[cls].init_method.value; }
  std::uint32_t class_init(std::uint32_t cls) const { return b.file.classes[cls].init_method.value; }

  // Loads the file into a new built-in domain and returns its unit.
  gc::Gc<TranslationUnit> load(Context& cx) {
    constexpr std::uint8_t kNative = 0x20;
    for (auto& m : b.file.methods) m.flags |= kNative;
    auto& methods = cx.avm2.natives.methods;
    methods.resize(b.file.methods.size(), nullptr);
    for (auto& m : methods)
      if (!m) m = &does_nothing;
    auto domain = cx.mc.make<Domain>(std::nullopt);
    cx.avm2.builtins_domain = domain;
    cx.domain = domain;
    auto tu = b.unit(cx, domain, true);
    auto early = load_early_classes(cx, tu);
    EXPECT_TRUE(early) << message_of(early.error());
    auto rest = load_classes_of_unit(cx, tu);
    EXPECT_TRUE(rest) << message_of(rest.error());
    return tu;
  }
};

// The class object of a loaded class, made as NewClass makes it (its
// superclass's class object must exist already).
inline ClassObject new_class(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  auto cls = TranslationUnit::load_class(cx, tu, index).value();
  std::optional<ClassObject> super;
  if (auto s = cls->super_class()) super = ClassObject::of(*s);
  auto made = ClassObject::new_class(cx, cls, super, ScopeChain());
  EXPECT_TRUE(made) << message_of(made.error());
  return *made;
}

}  // namespace kestrune::avm2::testing

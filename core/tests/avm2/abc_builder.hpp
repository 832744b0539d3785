/*
 * Assembles ABC files in memory and prepares domains for them to load into. The builder appends to
 * one AbcFile and hands back the index of each new entry, which later calls take: strings feed
 * namespaces, both feed multinames, and those name the traits and classes. Entries therefore have
 * to be made before whatever refers to them, and all of them before unit() copies the file. The
 * free functions work on a Domain instead, exporting the Object class or a single value that
 * loaded code can look up.
 */
#pragma once
// Hand-assembled ABC files for loader tests: pools, methods without bodies,
// and classes with their traits, built field by field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "swf/avm2/types.hpp"

namespace kestrune::avm2::testing {

namespace abc = swf::avm2::types;

// Two index bases are in use. Strings, namespaces and multinames count from 1, because 0 is
// reserved in ABC constant pools; methods and classes count from 0.
struct AbcBuilder {
  abc::AbcFile file;

  // Reuses an equal string, so adding "a", "b", "a" returns 1, 2, 1.
  std::uint32_t str(const std::string& s) {
    auto& pool = file.constant_pool.strings;
    for (std::size_t i = 0; i < pool.size(); ++i)
      if (pool[i] == s) return static_cast<std::uint32_t>(i + 1);
    pool.push_back(s);
    return static_cast<std::uint32_t>(pool.size());
  }
  // Adds a new entry on each call, even for a kind and URI already present. Keep the returned
  // index when several names must share one namespace entry.
  std::uint32_t ns(abc::NamespaceKind kind, const std::string& uri) {
    file.constant_pool.namespaces.push_back(abc::Namespace{kind, abc::Index<abc::PoolString>(str(uri))});
    return static_cast<std::uint32_t>(file.constant_pool.namespaces.size());
  }
  std::uint32_t qname(std::uint32_t ns_index, const std::string& name) {
    abc::Multiname m;
    m.kind = abc::MultinameKind::QName;
    m.namespace_index = abc::Index<abc::Namespace>(ns_index);
    m.name = abc::Index<abc::PoolString>(str(name));
    file.constant_pool.multinames.push_back(m);
    return static_cast<std::uint32_t>(file.constant_pool.multinames.size());
  }
  // A name in the public package namespace (one shared entry).
  std::uint32_t pub(const std::string& name) {
    if (!public_ns) public_ns = ns(abc::NamespaceKind::Package, "");
    return qname(*public_ns, name);
  }
  // An empty name is stored as index 0, meaning no name, and adds nothing to the string pool. The
  // result is zero-based: the first method is 0.
  std::uint32_t method(const std::string& name = "", std::uint8_t flags = 0) {
    abc::Method m;
    m.name = abc::Index<abc::PoolString>(name.empty() ? 0 : str(name));
    m.flags = flags;
    file.methods.push_back(m);
    return static_cast<std::uint32_t>(file.methods.size() - 1);
  }

  // Name and type are multiname indices. Type 0 stands for any type, and id 0 leaves the slot's
  // number to be assigned by the loader.
  static abc::Trait slot(std::uint32_t name, std::uint32_t id = 0, std::uint32_t type = 0,
                         std::optional<abc::DefaultValue> value = std::nullopt, bool is_const = false) {
    abc::Trait t;
    t.name = abc::Index<abc::Multiname>(name);
    t.kind = is_const ? abc::TraitKind::Const : abc::TraitKind::Slot;
    t.id = id;
    t.type_name = abc::Index<abc::Multiname>(type);
    t.value = value;
    return t;
  }
  // Not static, unlike the other trait makers, because it appends a new unnamed method to the file
  // for the trait to point at.
  abc::Trait method_trait(std::uint32_t name, abc::TraitKind kind = abc::TraitKind::Method, bool is_override = false,
                          bool is_final = false) {
    abc::Trait t;
    t.name = abc::Index<abc::Multiname>(name);
    t.kind = kind;
    t.method = abc::Index<abc::Method>(method());
    t.is_override = is_override;
    t.is_final = is_final;
    return t;
  }
  // The two indices have different bases: name is a one-based multiname, class_index the
  // zero-based result of add_class.
  static abc::Trait class_trait(std::uint32_t name, std::uint32_t class_index) {
    abc::Trait t;
    t.name = abc::Index<abc::Multiname>(name);
    t.kind = abc::TraitKind::Class;
    t.class_index = abc::Index<abc::Class>(class_index);
    return t;
  }

  // Only the name is required. A super_name of 0 means no superclass, so a class meant to extend
  // Object has to name it.
  struct ClassDecl {
    std::uint32_t name;
    std::uint32_t super_name = 0;
    std::vector<abc::Trait> traits{};
    std::vector<abc::Trait> static_traits{};
    std::vector<std::uint32_t> interfaces{};
    bool is_final = false;
    bool is_interface = false;
    std::optional<std::uint32_t> protected_ns{};
    bool is_dynamic = false;
  };
  // Instances and classes are parallel lists sharing one index, so both are pushed together. Each
  // call also appends two initialisers, the instance's first: in a builder without methods they
  // become methods 0 and 1, and the class gets index 0.
  std::uint32_t add_class(ClassDecl decl) {
    abc::Instance inst;
    inst.name = abc::Index<abc::Multiname>(decl.name);
    inst.super_name = abc::Index<abc::Multiname>(decl.super_name);
    inst.is_final = decl.is_final;
    inst.is_interface = decl.is_interface;
    // ABC stores the opposite flag, so a class is sealed unless is_dynamic is set.
    inst.is_sealed = !decl.is_dynamic;
    if (decl.protected_ns) inst.protected_namespace = abc::Index<abc::Namespace>(*decl.protected_ns);
    for (auto i : decl.interfaces) inst.interfaces.push_back(abc::Index<abc::Multiname>(i));
    inst.init_method = abc::Index<abc::Method>(method());
    inst.traits = std::move(decl.traits);
    abc::Class cls;
    cls.init_method = abc::Index<abc::Method>(method());
    cls.traits = std::move(decl.static_traits);
    file.instances.push_back(std::move(inst));
    file.classes.push_back(std::move(cls));
    return static_cast<std::uint32_t>(file.instances.size() - 1);
  }

  // The unit gets its own copy of the file, so later additions to the builder do not reach it, and
  // one builder can supply several units.
  gc::Gc<TranslationUnit> unit(Context& cx, std::optional<gc::Gc<Domain>> domain, bool builtins = false) const {
    return cx.mc.make<TranslationUnit>(std::make_shared<const abc::AbcFile>(file), builtins, domain);
  }

  // Index of the entry shared by pub(), unset until its first call.
  std::optional<std::uint32_t> public_ns;
};

// A domain holding the engine's Object class, for files to extend.
inline gc::Gc<Domain> domain_with_object(Context& cx) {
  auto domain = cx.mc.make<Domain>(std::nullopt);
  Domain::export_class(cx.mc, domain, cx.avm2.class_defs().object);
  return domain;
}

// Defines `package::name` in a domain as a slot of a script's global
// object holding `value`; the script's initialiser is `init`.
inline void define_value(Context& cx, gc::Gc<Domain> domain, std::string_view package, std::string_view name,
                         Value value, NativeMethod init) {
  const Namespace ns = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern(package), 0);
  auto vt = cx.mc.make<VTable>();
  gc::Gc<VTable>::write(cx.mc, vt).add_slot(cx.intern(name), ns, PropertyClass::any(), value);
  auto global_class = cx.mc.make<Class>(QName(cx.public_namespace(), cx.intern("global")), cx.avm2.class_defs().object,
                                        vt, true);
  AbcBuilder empty;
  auto script = cx.mc.make<Script>(ScriptObject::make(cx.mc, global_class, std::nullopt), domain,
                                   cx.mc.make<Method>("script$init()", init), empty.unit(cx, domain));
  Domain::export_definition(cx.mc, domain, QName(ns, cx.intern(name)), script);
}

}  // namespace kestrune::avm2::testing

#pragma once
// Application domains (which script defines a name, which class a name
// denotes, looked up through the parent chain first-definition-wins) and the
// scripts of ABC files with their global objects, initialised on first use.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/lookup_cache.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/object_handle.hpp"
#include "core/avm2/property_map.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Class;
class Domain;
struct Context;

class Script final : public gc::Object {
public:
  Script(avm2::Object globals, gc::Gc<Domain> domain, gc::Gc<Method> init, gc::Gc<TranslationUnit> tu)
      : globals_(globals), domain_(domain), init_(init), tu_(tu) {}
  void trace(gc::Tracer& tracer) const override;

  avm2::Object globals() const { return globals_; }
  gc::Gc<Domain> domain() const { return domain_; }
  gc::Gc<Method> init() const { return init_; }
  gc::Gc<TranslationUnit> translation_unit() const { return tu_; }
  bool is_initialized() const { return initialized_; }

  // Script `index` of the unit: its traits loaded, its classes exported, its
  // global object made and its names defined in the unit's domain.
  static Result<gc::Gc<Script>> from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index);
  // Runs the initialiser once: the script is marked first, so a lookup while
  // it runs (or after it threw) does not run it again.
  static Result<void> run_initializer(Context& cx, gc::Gc<Script> script) {
    if (script->initialized_) [[likely]]
      return {};
    return run_first_initializer(cx, script);
  }

private:
  static Result<void> run_first_initializer(Context& cx, gc::Gc<Script> script);

  avm2::Object globals_;
  gc::Gc<Domain> domain_;
  gc::Gc<Method> init_;
  gc::Gc<TranslationUnit> tu_;
  bool initialized_ = false;
};

// A defined name: the script that defines it and the name as it defined it.
struct Definition {
  gc::Gc<Script> script;
  QName name;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(script);
    tracer.trace(name);
  }
};

class Domain final : public gc::Object {
public:
  explicit Domain(std::optional<gc::Gc<Domain>> parent);
  void trace(gc::Tracer& tracer) const override;

  std::optional<gc::Gc<Domain>> parent() const { return parent_; }

  // The ByteArray the domain-memory operations read and write, and the one
  // the domain was given first; none until it has been given one.
  std::optional<avm2::Object> domain_memory() const { return domain_memory_; }
  std::optional<avm2::Object> default_domain_memory() const { return default_domain_memory_; }
  // Gives the domain its default memory, 1,024 zero bytes, as both; a domain
  // that has memory already is a broken invariant.
  static void init_default_domain_memory(Context& cx, gc::Gc<Domain> domain);
  // A new domain under `parent` with its default memory.
  static gc::Gc<Domain> movie_domain(Context& cx, gc::Gc<Domain> parent);
  // Makes `memory` the current domain memory; none restores the default.
  static void set_domain_memory(gc::Mutation& mc, gc::Gc<Domain> domain, std::optional<avm2::Object> memory);
  // The names this domain defines itself (not its ancestors), in the order
  // of its definition table.
  std::vector<QName> own_definition_names() const;

  // The class of a name here or in an ancestor. A name with a type parameter
  // gives the generic class applied to the parameter's class.
  std::optional<gc::Gc<Class>> get_class(Context& cx, const Multiname& name) const;
  std::optional<Definition> get_defining_script(const Multiname& name) const;
  // The same for a lookup site with a fixed name, served from the site's
  // memo while no domain has gained a definition since it was made. The
  // definition stays in place until then.
  const Definition* get_defining_script(const Multiname& name, LookupCache& cache) const;
  bool has_class(const QName& name) const;
  bool has_definition(const QName& name) const;

  // Register a name unless this domain or an ancestor already has it.
  static void export_class(gc::Mutation& mc, gc::Gc<Domain> domain, gc::Gc<Class> cls);
  static void export_class_as(gc::Mutation& mc, gc::Gc<Domain> domain, const QName& name, gc::Gc<Class> cls);
  static void export_definition(gc::Mutation& mc, gc::Gc<Domain> domain, const QName& name, gc::Gc<Script> script);

  // The value of a defined name, initialising its script first when needed;
  // ReferenceError #1065 when no script defines it.
  static Result<Value> get_defined_value(Context& cx, gc::Gc<Domain> domain, const Multiname& name);
  // getDefinitionByName: "a.b::C", "a.b.C", and "Vector.<T>" nested at most 32 deep.
  static Result<Value> get_definition_by_name(Context& cx, gc::Gc<Domain> domain, AvmString name);

private:
  // A movie's domains count their names against the memory budget (a movie
  // may define a hundred thousand classes); the built-in library's root
  // domain is the player's own.
  bool counts_its_names() const { return parent_.has_value(); }

  // Unique to this domain for the life of the process (never 0).
  std::uint64_t id_;
  std::optional<gc::Gc<Domain>> parent_;
  std::optional<avm2::Object> domain_memory_;
  std::optional<avm2::Object> default_domain_memory_;
  PropertyMap<Definition> defs_;
  PropertyMap<gc::Gc<Class>> classes_;
};

}  // namespace kestrune::avm2

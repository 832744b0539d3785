#pragma once
// The members a class, an instance or a script declares (Trait), their
// metadata, and the declared type of a slot (PropertyClass). Traits come from
// ABC trait records; vtables are built from them.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/qname.hpp"
#include "core/avm2/value.hpp"
#include "swf/avm2/types.hpp"

namespace kestrune::avm2 {

class Class;
class Domain;
class Method;
class TranslationUnit;
struct Context;

// The declared type of a slot: untyped, one of the primitive coercions, a
// resolved class, or a name resolved in its domain on first use.
struct PropertyClass {
  enum class Kind : std::uint8_t { Any, Number, Int, Uint, Boolean, String, Class, Name };
  Kind kind = Kind::Any;
  std::optional<gc::Gc<avm2::Class>> cls;       // Kind::Class
  std::optional<gc::Gc<MultinameRecord>> name;  // Kind::Name
  std::optional<gc::Gc<Domain>> domain;         // Kind::Name

  static PropertyClass any() { return {}; }
  static PropertyClass of(Kind k) { return {k, {}, {}, {}}; }
  static PropertyClass of_class(gc::Gc<avm2::Class> c) { return {Kind::Class, c, {}, {}}; }
  static PropertyClass of_name(gc::Gc<MultinameRecord> n, std::optional<gc::Gc<Domain>> d) {
    return {Kind::Name, {}, n, d};
  }
  void trace(gc::Tracer& tracer) const {
    tracer.trace(cls);
    tracer.trace(name);
    tracer.trace(domain);
  }
};

struct Metadata {
  AvmString name;
  std::vector<std::pair<AvmString, AvmString>> items;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(name);
    for (const auto& [k, v] : items) {
      tracer.trace(k);
      tracer.trace(v);
    }
  }
  // The metadata records of a list of metadata indices; #1107 for an index
  // past the table, #1032 for a record without a name.
  static Result<std::vector<Metadata>> from_abc(
      Context& cx, gc::Gc<TranslationUnit> tu,
      std::span<const swf::avm2::types::Index<swf::avm2::types::Metadata>> indices);
};

enum class TraitKind : std::uint8_t { Slot, Const, Method, Getter, Setter, Class };

enum TraitAttributes : std::uint8_t { TRAIT_FINAL = 1, TRAIT_OVERRIDE = 2 };

struct Trait {
  TraitKind kind;
  QName name;
  // Slot id (Slot, Const, Class) or the file's dispatch id (unused for numbering).
  std::uint32_t id = 0;
  PropertyClass type{};                          // Slot, Const
  Value default_value{};                         // Slot, Const
  std::optional<gc::Gc<avm2::Method>> method{};  // Method, Getter, Setter
  std::optional<gc::Gc<avm2::Class>> cls{};      // Class (the instance half)
  std::vector<Metadata> metadata{};
  std::uint8_t attributes = 0;

  bool is_final() const { return (attributes & TRAIT_FINAL) != 0; }
  bool is_override() const { return (attributes & TRAIT_OVERRIDE) != 0; }
  bool is_slot_like() const { return kind == TraitKind::Slot || kind == TraitKind::Const || kind == TraitKind::Class; }

  void trace(gc::Tracer& tracer) const {
    tracer.trace(name);
    tracer.trace(type);
    tracer.trace(default_value);
    tracer.trace(method);
    tracer.trace(cls);
    tracer.trace(metadata);
  }

  static Result<Trait> from_abc_trait(Context& cx, gc::Gc<TranslationUnit> tu, const swf::avm2::types::Trait& record);
  // The value of a slot without a value record, by its declared type name.
  static Value default_value_for_type(Context& cx, const std::optional<Multiname>& type_name);
};

// The traits of a record in order; the first error ends the list. A method
// body's activation (`activation`) may declare no methods or accessors.
Result<std::vector<Trait>> load_traits(Context& cx, gc::Gc<TranslationUnit> tu,
                                       std::span<const swf::avm2::types::Trait> records, bool activation = false);

// A constant of the file (slot defaults, parameter defaults). An unsigned
// constant from 2^31 up is a Number; double index 0 is NaN.
Result<Value> abc_default_value(Context& cx, gc::Gc<TranslationUnit> tu, const swf::avm2::types::DefaultValue& value);

}  // namespace kestrune::avm2

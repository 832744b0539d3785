#pragma once
// Declarations: one member of a built-in class or object, as a record in a
// static table. A table is applied to an object in order; the builder context
// carries what every step needs (the two root prototypes and the value each
// class constructor gets as its own `constructor`).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/string_interner.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

// The version bits the tables use: hidden below SWF 6, 7 and 8.
inline constexpr Attribute VERSION_6 = attribute_bits(0x0080);
inline constexpr Attribute VERSION_7 = attribute_bits(0x0500);
inline constexpr Attribute VERSION_8 = attribute_bits(0x1000);
inline constexpr Attribute VERSION_9 = attribute_bits(0x2000);
inline constexpr Attribute VERSION_10 = attribute_bits(0x4000);
inline constexpr Attribute DE = Attribute::DONT_ENUM;
inline constexpr Attribute DE_DD = Attribute::DONT_ENUM | Attribute::DONT_DELETE;
inline constexpr Attribute DE_DD_RO = Attribute::DONT_ENUM | Attribute::DONT_DELETE | Attribute::READ_ONLY;

enum class DeclarationKind : std::uint16_t {
  IndexedProperty = 0,
  AccessorProperty = 1,
  IndexedMethod = 2,
  NativeMethod = 3,
  IndexedFunction = 4,
  NativeFunction = 5,
  StringConstant = 6,
  ValueConstant = 7,
};

struct Declaration {
  std::string_view name;
  DeclarationKind kind;
  Attribute attributes = Attribute::None;
  // Indexed kinds: the shared native, index A, the has-setter flag, index B.
  NativeMethod indexed = nullptr;
  std::uint16_t index_a = 0;
  bool has_setter = false;
  std::uint16_t index_b = 0;
  // Plain kinds: the native (the getter for AccessorProperty) and the setter.
  NativeFunction native = nullptr;
  NativeFunction setter = nullptr;
  std::string_view text = {};
  Value value = {};
  // The name's hashes, worked out by the makers (for the static tables, when
  // the program is compiled): the interner's and the property map's. Only
  // for ASCII names; `hashed` is false otherwise and the step hashes it.
  bool hashed = false;
  std::uint64_t intern_hash = 0;
  std::uint64_t key_hash = 0;
};

// The makers name the fields they set, so that the others keep their defaults
// without a list of placeholder values (and without a warning per table).
// They are constant expressions, so a static table of them holds its names'
// hashes from the start. (Clang takes Value's anonymous union for a type that
// is not literal and refuses them as such: built with it, the tables work
// their hashes out when they are first made.)
#if defined(__clang__)
#define OSTREL_DECLARATION_MAKER inline
#else
#define OSTREL_DECLARATION_MAKER constexpr
#endif
namespace decl {
// The record with its name's hashes filled in.
OSTREL_DECLARATION_MAKER Declaration with_hashes(Declaration d) {
  if (!key_hash::is_ascii(d.name)) return d;
  d.hashed = true;
  d.intern_hash = AvmStringInterner::hash_of_latin1(d.name);
  d.key_hash = ascii_property_key_hash(d.name);
  return d;
}
OSTREL_DECLARATION_MAKER Declaration indexed_property(std::string_view name, NativeMethod m, std::uint16_t get,
                                                      std::optional<std::uint16_t> set,
                                                      Attribute attributes = Attribute::None) {
  return with_hashes({.name = name,
                      .kind = DeclarationKind::IndexedProperty,
                      .attributes = attributes,
                      .indexed = m,
                      .index_a = get,
                      .has_setter = set.has_value(),
                      .index_b = set.value_or(0)});
}
OSTREL_DECLARATION_MAKER Declaration property(std::string_view name, NativeFunction get, NativeFunction set = nullptr,
                                              Attribute attributes = Attribute::None) {
  return with_hashes({.name = name,
                      .kind = DeclarationKind::AccessorProperty,
                      .attributes = attributes,
                      .native = get,
                      .setter = set});
}
OSTREL_DECLARATION_MAKER Declaration indexed_method(std::string_view name, NativeMethod m, std::uint16_t index,
                                                    Attribute attributes = Attribute::None) {
  return with_hashes(
      {.name = name, .kind = DeclarationKind::IndexedMethod, .attributes = attributes, .indexed = m, .index_a = index});
}
OSTREL_DECLARATION_MAKER Declaration method(std::string_view name, NativeFunction f,
                                            Attribute attributes = Attribute::None) {
  return with_hashes({.name = name, .kind = DeclarationKind::NativeMethod, .attributes = attributes, .native = f});
}
OSTREL_DECLARATION_MAKER Declaration function(std::string_view name, NativeFunction f,
                                              Attribute attributes = Attribute::None) {
  return with_hashes({.name = name, .kind = DeclarationKind::NativeFunction, .attributes = attributes, .native = f});
}
OSTREL_DECLARATION_MAKER Declaration string(std::string_view name, std::string_view text,
                                            Attribute attributes = Attribute::None) {
  return with_hashes({.name = name, .kind = DeclarationKind::StringConstant, .attributes = attributes, .text = text});
}
OSTREL_DECLARATION_MAKER Declaration value(std::string_view name, Value v, Attribute attributes = Attribute::None) {
  return with_hashes({.name = name, .kind = DeclarationKind::ValueConstant, .attributes = attributes, .value = v});
}
}  // namespace decl
#undef OSTREL_DECLARATION_MAKER

// What the class makers and every declaration step are handed.
struct GlobalsBuilder {
  StringContext& sc;
  Object object_proto;
  Object function_proto;
  // The value each new class constructor gets as its own `constructor`.
  Value constructor;
};

namespace property_decl {
// Applies one record and answers the value it defined (undefined for the two
// property kinds).
Value define_declaration(const GlobalsBuilder& builder, Object object, const Declaration& declaration);
void define_properties_on(const GlobalsBuilder& builder, Object object, std::span<const Declaration> declarations);
}  // namespace property_decl

namespace globals {
// The native of classes that do nothing of their own: undefined.
Result<Value> empty_native(Activation& activation, Object this_object, std::span<const Value> args);
}  // namespace globals

struct ClassPair {
  Object prototype;
  Object constructor;
};

namespace class_maker {
// `new` gives a plain object with the class prototype; a call gives undefined.
ClassPair new_class(const GlobalsBuilder& builder, Object super, bool links_first);
// One native serves both the call and `new`.
ClassPair new_function_class(const GlobalsBuilder& builder, NativeFunction native, Object super, bool links_first);
// `new` runs the constructor native; a call runs the call native, or
// empty_native when there is none.
ClassPair new_native_class(const GlobalsBuilder& builder, NativeFunction constructor,
                           std::optional<NativeFunction> call, Object super, bool links_first);
}  // namespace class_maker

}  // namespace kestrune::avm1

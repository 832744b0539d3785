#pragma once
// Declarations: one member of a built-in class or object, as a record in a
// static table. A table is applied to an object in order; the builder context
// carries what every step needs (the two root prototypes and the value each
// class constructor gets as its own `constructor`).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm1/function.hpp"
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
};

// The makers name the fields they set, so that the others keep their defaults
// without a list of placeholder values (and without a warning per table).
namespace decl {
inline Declaration indexed_property(std::string_view name, NativeMethod m, std::uint16_t get,
                                    std::optional<std::uint16_t> set, Attribute attributes = Attribute::None) {
  return {.name = name,
          .kind = DeclarationKind::IndexedProperty,
          .attributes = attributes,
          .indexed = m,
          .index_a = get,
          .has_setter = set.has_value(),
          .index_b = set.value_or(0)};
}
inline Declaration property(std::string_view name, NativeFunction get, NativeFunction set = nullptr,
                            Attribute attributes = Attribute::None) {
  return {
      .name = name, .kind = DeclarationKind::AccessorProperty, .attributes = attributes, .native = get, .setter = set};
}
inline Declaration indexed_method(std::string_view name, NativeMethod m, std::uint16_t index,
                                  Attribute attributes = Attribute::None) {
  return {
      .name = name, .kind = DeclarationKind::IndexedMethod, .attributes = attributes, .indexed = m, .index_a = index};
}
inline Declaration method(std::string_view name, NativeFunction f, Attribute attributes = Attribute::None) {
  return {.name = name, .kind = DeclarationKind::NativeMethod, .attributes = attributes, .native = f};
}
inline Declaration function(std::string_view name, NativeFunction f, Attribute attributes = Attribute::None) {
  return {.name = name, .kind = DeclarationKind::NativeFunction, .attributes = attributes, .native = f};
}
inline Declaration string(std::string_view name, std::string_view text, Attribute attributes = Attribute::None) {
  return {.name = name, .kind = DeclarationKind::StringConstant, .attributes = attributes, .text = text};
}
inline Declaration value(std::string_view name, Value v, Attribute attributes = Attribute::None) {
  return {.name = name, .kind = DeclarationKind::ValueConstant, .attributes = attributes, .value = v};
}
}  // namespace decl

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

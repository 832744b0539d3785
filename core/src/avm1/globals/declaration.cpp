/*
 * Turns static declaration tables into properties of built-in script objects, and makes the
 * prototype and constructor pairs of built-in classes. define_properties_on() hands each row to
 * define_declaration(), which interns the name, wraps native code in a function object and
 * attaches the result as an accessor or a value. The class makers all go through make_class() and
 * differ in which native function runs for a call and which for construction.
 */
#include "core/avm1/globals/declaration.hpp"

#include "base/fatal.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {

// Names and texts of the tables are static narrow text: interned without a
// copy, and a name with the hash its maker worked out.
AvmString intern(StringContext& sc, std::string_view text) {
  if (text.size() > 0x7FFF'FFFFu) base::fatal("declaration name longer than the string limit");
  return sc.interner.intern_static(sc.mc, text);
}

// The hash must be the property key hash of this same string, since both are passed on together
// when the property is defined.
struct Name {
  AvmString string;
  std::uint64_t key_hash;
};
Name name_of(StringContext& sc, const Declaration& d) {
  // A row without stored hashes is interned first and hashed from the interned text. A hashed row
  // carries two separate values, one for the intern table and one for the property key.
  if (!d.hashed) {
    const AvmString string = intern(sc, d.name);
    return {string, property_key_hash(string.as_wstr())};
  }
  return {sc.interner.intern_static(sc.mc, d.name, d.intern_hash), d.key_hash};
}

Object function_of(const GlobalsBuilder& b, Executable call) {
  return function_object::make(b.sc, call, Value(b.function_proto));
}

ClassPair make_class(const GlobalsBuilder& b, Executable call, std::optional<NativeFunction> construct, Object super,
                     bool links_first) {
  const Object prototype = Object::bare(b.sc.mc);
  const Object constructor = function_object::constructor(b.sc, call, construct, Value(b.function_proto), prototype,
                                                          b.constructor, links_first);
  // This link is what makes the new class inherit from super. The hash constant must belong to the
  // same name as the string beside it.
  prototype.define_value(b.sc.mc, b.sc.common().str_dunder_proto(), key_hash::kProto, Value(super), DE_DD);
  return {prototype, constructor};
}

}  // namespace

namespace property_decl {

// Returns the value it defined, so a caller can keep hold of a new function. The accessor kinds
// return undefined, as they have a getter and perhaps a setter but no single value.
Value define_declaration(const GlobalsBuilder& b, Object object, const Declaration& d) {
  gc::Mutation& mc = b.sc.mc;
  const auto [name, name_hash] = name_of(b.sc, d);
  Value value;
  switch (d.kind) {
    case DeclarationKind::IndexedProperty: {
      const Object getter = function_of(b, Executable(d.indexed, d.index_a));
      std::optional<Object> setter;
      // Getter and setter of an indexed property are the same native function, told apart by
      // index_a and index_b. Without a setter the empty optional is passed on.
      if (d.has_setter) setter = function_of(b, Executable(d.indexed, d.index_b));
      object.add_property(mc, name, name_hash, getter, setter, d.attributes);
      return Value();
    }
    case DeclarationKind::AccessorProperty: {
      const Object getter = function_of(b, Executable(d.native));
      std::optional<Object> setter;
      if (d.setter) setter = function_of(b, Executable(d.setter));
      object.add_property(mc, name, name_hash, getter, setter, d.attributes);
      return Value();
    }
    case DeclarationKind::IndexedMethod:
    case DeclarationKind::IndexedFunction: value = Value(function_of(b, Executable(d.indexed, d.index_a))); break;
    case DeclarationKind::NativeMethod: value = Value(function_of(b, Executable(d.native))); break;
    case DeclarationKind::NativeFunction:
      value = Value(function_object::make(b.sc, Executable(d.native), Value(b.function_proto), b.function_proto));
      break;
    case DeclarationKind::StringConstant: value = Value(intern(b.sc, d.text)); break;
    case DeclarationKind::ValueConstant: value = d.value; break;
  }
  object.define_value(mc, name, name_hash, value, d.attributes);
  return value;
}

void define_properties_on(const GlobalsBuilder& b, Object object, std::span<const Declaration> declarations) {
  // Room for the whole table is reserved once, before rows are added in table order.
  object.reserve_properties(b.sc.mc, declarations.size());
  for (const Declaration& d : declarations) define_declaration(b, object, d);
}

}  // namespace property_decl

namespace globals {
Result<Value> empty_native(Activation&, Object, std::span<const Value>) { return Value(); }
}  // namespace globals

namespace class_maker {

ClassPair new_class(const GlobalsBuilder& b, Object super, bool links_first) {
  return make_class(b, Executable(globals::empty_native), std::nullopt, super, links_first);
}

ClassPair new_function_class(const GlobalsBuilder& b, NativeFunction native, Object super, bool links_first) {
  return make_class(b, Executable(native), std::nullopt, super, links_first);
}

ClassPair new_native_class(const GlobalsBuilder& b, NativeFunction constructor, std::optional<NativeFunction> call,
                           Object super, bool links_first) {
  // Without a call function, calling the class as a plain function returns undefined, while
  // construction still runs the constructor.
  return make_class(b, Executable(call.value_or(globals::empty_native)), constructor, super, links_first);
}

}  // namespace class_maker

}  // namespace kestrune::avm1

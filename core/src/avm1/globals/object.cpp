/*
 * Implements the AVM1 Object class together with registerClass and ASSetPropFlags. The prototype's
 * built-in methods, apart from toLocaleString, go through one dispatcher, which picks the
 * behaviour by an index stored in the declaration tables. Called as a function or as a
 * constructor, Object converts a given value to an object, and only differs in what it returns
 * when there is none. Most of the property work is delegated to the object itself; the code here
 * checks arguments, converts them in a fixed order and chooses the answer for bad ones.
 */
#include "core/avm1/globals/object.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::object {

namespace {

constexpr std::string_view kTarget = "kestrune_core::avm1::globals::object";

// The attributes a number names: clamped to 0..65535, NaN 0.
Attribute flags_of(double n) {
  // Tested first because clamp passes NaN through and the cast would then be undefined. Otherwise
  // the fraction is cut and the ends saturate: 7.9 gives 7, -1 gives 0 and 70000 gives 65535.
  if (std::isnan(n)) return Attribute::None;
  return attribute_bits(static_cast<std::uint16_t>(std::clamp(n, 0.0, 65535.0)));
}

// Answers true only when a watcher was installed. The name is converted before the callback is
// checked, so its conversion can run script even if the call then fails.
Result<Value> watch(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const AvmString name = OSTREL_TRY(args[0].to_string(activation));
  const auto callback = OSTREL_TRY(args::at(args, 1).to_object(activation));
  if (!callback || !is_callable(*callback)) return Value(false);
  // The third argument is handed over as it is, with no check that it was given.
  self.watch(activation, name, *callback, args::at(args, 2));
  return Value(true);
}

Result<Value> add_property(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const AvmString name = OSTREL_TRY(args[0].to_string(activation));
  const Value getter = args::at(args, 1);
  // An empty name or a getter that is not an object is refused. The getter is not tested for being
  // callable, only for being an object.
  if (name.as_wstr().is_empty() || !getter.is_object()) return Value(false);
  const Value setter = args::at(args, 2);
  // Only an explicit null makes the property read-only. An omitted setter is undefined, falls to
  // the last branch and makes the whole call fail with false.
  if (setter.is_null()) {
    self.add_script_property(activation, name, getter.as_object_unchecked(), std::nullopt, Attribute::READ_ONLY);
  } else if (setter.is_object()) {
    self.add_script_property(activation, name, getter.as_object_unchecked(), setter.as_object_unchecked(),
                             Attribute::None);
  } else {
    return Value(false);
  }
  return Value(true);
}

Result<Value> is_property_enumerable(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const AvmString name = OSTREL_TRY(args[0].to_string(activation));
  // Looks only in the object's own property map, not along the prototype chain, so an inherited or
  // missing name gives false. The borrow starts after the name conversion, which may run script
  // that changes this object.
  const auto data = self.cell().borrow();
  const Property* p = data->properties.get(name.as_wstr(), activation.is_case_sensitive());
  return Value(p != nullptr && !has(p->attributes, Attribute::DONT_ENUM));
}

// Links a name to a class constructor. A null or undefined second argument is accepted and
// registers the name with no constructor; any other value must be callable.
Result<Value> register_class(Activation& activation, std::span<const Value> args) {
  if (args.size() < 2) return Value(false);
  std::optional<Object> constructor;
  if (!args[1].is_nullish()) {
    if (!args[1].is_object() || !is_callable(args[1].as_object_unchecked())) return Value(false);
    constructor = args[1].as_object_unchecked();
  }
  const AvmString name = OSTREL_TRY(args[0].to_string(activation));
  // The version comes from the base clip's movie, not from the running code, so it decides under
  // which SWF version the name is registered.
  const std::uint8_t version = activation.context().display.swf_version(activation.base_clip());
  activation.avm1().register_constructor(version, name, constructor);
  return Value(true);
}

Object without_prototype(Activation& activation) { return Object::make(activation.strings(), std::nullopt); }

}  // namespace

// The index values are a contract with the declaration tables below: changing a case number
// without its table entry makes a script name run another method. An unknown index answers
// undefined. Index 8 ignores the receiver.
Result<Value> method(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
  switch (index) {
    case 0: return watch(activation, self, args);
    case 1: {
      if (args.empty()) return Value(false);
      const AvmString name = OSTREL_TRY(args[0].to_string(activation));
      return Value(self.unwatch(activation, name));
    }
    case 2: return add_property(activation, self, args);
    case 3: return Value(self);
    case 4:
      // Callable objects and plain ones get different fixed strings; nothing of the object's
      // contents is shown.
      return Value(is_callable(self) ? activation.common().str_bracket_type_Function()
                                     : activation.common().str_bracket_object_Object());
    case 5: {
      if (args.empty()) return Value(false);
      const AvmString name = OSTREL_TRY(args[0].to_string(activation));
      return Value(self.has_own_property(activation, name));
    }
    case 6: {
      if (args.empty()) return Value(false);
      const Object other = OSTREL_TRY(args[0].coerce_to_object(activation));
      return Value(self.is_prototype_of(activation, other));
    }
    case 7: return is_property_enumerable(activation, self, args);
    case 8: return register_class(activation, args);
    case 9:
      if (!args.empty() && !args[0].is_nullish()) return Value(OSTREL_TRY(args[0].coerce_to_object(activation)));
      return Value(self);
    default: return Value();
  }
}

Result<Value> to_locale_string(Activation& activation, Object self, std::span<const Value>) {
  // Reported as a stub, then answered by the ordinary string conversion, which lets a script's own
  // toString take part.
  activation.context().player.encounter_stub("Object", "toLocaleString");
  return Value(OSTREL_TRY(Value(self).to_string(activation)));
}

Result<Value> call(Activation& activation, Object, std::span<const Value> args) {
  if (!args.empty() && !args[0].is_nullish()) return Value(OSTREL_TRY(args[0].coerce_to_object(activation)));
  // Without a usable argument a plain call makes a fresh object that has no prototype, unlike
  // construct, which keeps the object it was given.
  return Value(without_prototype(activation));
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  if (!args.empty() && !args[0].is_nullish()) return Value(OSTREL_TRY(args[0].coerce_to_object(activation)));
  return Value(self);
}

// Changes attribute bits on some or all properties of the first argument. The second names them,
// the third gives bits to set and the fourth bits to clear.
Result<Value> as_set_prop_flags(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) {
    base::log::warn(kTarget, "ASSetPropFlags called without object to apply to!");
    return Value();
  }
  const Object target = OSTREL_TRY(args[0].coerce_to_object(activation));
  const Attribute set = flags_of(OSTREL_TRY(args::at(args, 2).to_number(activation)));
  const Attribute clear = flags_of(OSTREL_TRY(args::at(args, 3).to_number(activation)));
  // Tested only after the target and both masks are converted, so those conversions' side effects
  // and errors occur even when the property list is missing.
  if (args.size() < 2) {
    base::log::warn(kTarget, "ASSetPropFlags called without property list!");
    return Value();
  }
  gc::Mutation& mc = activation.mc();
  // Null stands for every property, passed on as an absent name. Undefined does not: it is
  // converted to text below and treated as a name.
  if (args[1].is_null()) {
    target.set_attributes(mc, std::nullopt, set, clear);
    return Value();
  }
  const AvmString names = OSTREL_TRY(args[1].to_string(activation));
  const wstr::WStr text = names.as_wstr();
  // A single name is used whole; "a,b" goes to the loop and is handled as "a" and then "b". Spaces
  // around a comma are not trimmed.
  if (!text.contains_char(',')) {
    target.set_attributes(mc, names, set, clear);
    return Value();
  }
  for (const wstr::WStr piece : text.split(',')) {
    // Only names the target holds change; an empty piece names "".
    target.set_attributes(mc, AvmString::new_wstr(mc, piece), set, clear);
  }
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration table[] = {
      decl::indexed_method("watch", method, 0, DE_DD | VERSION_6),
      decl::indexed_method("unwatch", method, 1, DE_DD | VERSION_6),
      decl::indexed_method("addProperty", method, 2, DE_DD | VERSION_6),
      decl::indexed_method("valueOf", method, 3, DE_DD),
      decl::indexed_method("toString", method, 4, DE_DD),
      decl::indexed_method("hasOwnProperty", method, 5, DE_DD | VERSION_6),
      decl::indexed_method("isPrototypeOf", method, 6, DE_DD | VERSION_6),
      decl::indexed_method("isPropertyEnumerable", method, 7, DE_DD | VERSION_6),
      decl::method("toLocaleString", to_locale_string, DE_DD),
  };
  return table;
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {
      decl::indexed_method("registerClass", method, 8, DE_DD_RO),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::object

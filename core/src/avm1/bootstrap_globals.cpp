// The part of each environment's global set-up that the object model itself
// relies on: Object.prototype, Function.prototype, Array.prototype and the
// three boxing classes Boolean, Number and String. The class library's
// set-up extends these same objects with the rest of the built-in classes.
#include "core/avm1/activation.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {

Value first_arg(std::span<const Value> args) { return args.empty() ? Value() : args[0]; }

Result<Value> boolean_call(Activation& activation, Object, std::span<const Value> args) {
  return Value(!args.empty() && args[0].as_bool(activation.swf_version()));
}
Result<Value> boolean_construct(Activation& activation, Object self, std::span<const Value> args) {
  self.set_native(activation.mc(), native::Boolean{!args.empty() && args[0].as_bool(activation.swf_version())});
  return Value(self);
}
Result<Value> number_call(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value(0.0);
  return Value(OSTREL_TRY(args[0].to_number(activation)));
}
Result<Value> number_construct(Activation& activation, Object self, std::span<const Value> args) {
  const double n = args.empty() ? 0.0 : OSTREL_TRY(args[0].to_number(activation));
  self.set_native(activation.mc(), native::Number{n});
  return Value(self);
}
Result<Value> string_call(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value(activation.common().empty_string());
  return Value(OSTREL_TRY(first_arg(args).to_string(activation)));
}
Result<Value> string_construct(Activation& activation, Object self, std::span<const Value> args) {
  const AvmString s = args.empty() ? activation.common().empty_string() : OSTREL_TRY(args[0].to_string(activation));
  self.set_native(activation.mc(), native::String{s});
  return Value(self);
}

// One boxing class: its prototype (inheriting Object.prototype) and constructor.
struct BoxingClass {
  AvmString name;
  NativeFunction call;
  NativeFunction construct;
};

}  // namespace

Environment build_globals(StringContext& sc) {
  const CommonStrings& common = sc.common();
  const Object object_proto = Object::make(sc, std::nullopt);
  const Object function_proto = Object::make(sc, Value(object_proto));
  const Object array_proto = Object::make(sc, Value(object_proto));
  const Object global = Object::make(sc, Value(object_proto));

  const BoxingClass classes[] = {
      {common.str_Boolean(), boolean_call, boolean_construct},
      {common.str_Number(), number_call, number_construct},
      {common.str_String(), string_call, string_construct},
  };
  Object prototypes[3] = {object_proto, object_proto, object_proto};
  for (std::size_t i = 0; i < std::size(classes); ++i) {
    prototypes[i] = Object::make(sc, Value(object_proto));
    // The Function class is not part of this set-up; its constructor takes
    // the place of Undefined here when it is made.
    const Object constructor = function_object::constructor(sc, Executable(classes[i].call), classes[i].construct,
                                                            Value(function_proto), prototypes[i], Value(), false);
    global.define_value(sc.mc, classes[i].name, Value(constructor), Attribute::DONT_ENUM);
  }

  return Environment{PropertyMap<Object>(), sc.mc.make<Scope>(global, std::nullopt, ScopeClass::Global),
                     SystemPrototypes{object_proto, function_proto, array_proto, prototypes[0], prototypes[1],
                                      prototypes[2]}};
}

}  // namespace kestrune::avm1

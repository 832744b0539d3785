/*
 * Turns values decoded from FLV data into AVM1 values. to_avm1 picks the conversion by the stored
 * type, and it and object_to_avm1 call each other for nested data, so the result is built from the
 * innermost values outward. Failures do not reach the caller: a date that cannot be made becomes
 * undefined, and a variable that cannot be set is skipped.
 */
#include "core/avm1/flv/conversion.hpp"

#include "base/overloaded.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::flv {

namespace {

AvmString text_of(Activation& activation, ::flv::Bytes bytes) {
  return AvmString::new_utf8_bytes(activation.strings().mc, bytes);
}

Value date(Activation& activation, double millis) {
  const Object constructor = activation.prototypes().date_constructor;
  // Script sees undefined if the stored constructor is not a function, and likewise if the
  // construction below fails.
  if (!as_function(constructor)) return Value();
  const Value args[] = {Value(millis)};
  auto made = constructor.construct(activation, args);
  return made ? *made : Value();
}

}  // namespace

Object object_to_avm1(Activation& activation, const std::vector<::flv::Variable>& variables) {
  // The object gets the movie's own Object prototype, so script can use it like one it made
  // itself.
  const Object object = Object::make(activation.strings(), Value(activation.prototypes().object));
  for (const ::flv::Variable& variable : variables) {
    const Value value = to_avm1(activation, variable.value);
    // Only a setter a script put on Object.prototype can fail; the rest
    // of the variables still arrive.
    if (!object.set(activation, text_of(activation, variable.name), value)) continue;
  }
  return object;
}

Value to_avm1(Activation& activation, const ::flv::Value& value) {
  // Keyed arrays become plain objects under their entries' names, and just StrictArray becomes a
  // real array. The generic last case gives undefined for every type without a case of its own; a
  // new type lands there without a build error.
  return std::visit(base::Overloaded{
                        [](const ::flv::Number& n) { return Value(n.value); },
                        [](const ::flv::Boolean& b) { return Value(b.value); },
                        [&](const ::flv::String& s) { return Value(text_of(activation, s.bytes)); },
                        [&](const ::flv::LongString& s) { return Value(text_of(activation, s.bytes)); },
                        [](const ::flv::Null&) { return Value::null(); },
                        [&](const ::flv::Object& o) { return Value(object_to_avm1(activation, o.entries)); },
                        [&](const ::flv::EcmaArray& a) { return Value(object_to_avm1(activation, a.entries)); },
                        [&](const ::flv::StrictArray& a) {
                          std::vector<Value> values;
                          values.reserve(a.values.size());
                          // Each element keeps its position, because one that cannot be converted
                          // still adds an undefined.
                          for (const ::flv::Value& element : a.values) values.push_back(to_avm1(activation, element));
                          return Value(array_object::from_values(activation.strings(), activation.prototypes().array,
                                                                 values));
                        },
                        [&](const ::flv::Date& d) { return date(activation, d.unix_time); },
                        [](const auto&) { return Value(); },
                    },
                    value.data);
}

}  // namespace kestrune::avm1::flv

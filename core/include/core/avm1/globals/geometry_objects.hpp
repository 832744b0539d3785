#pragma once
// Property access as the geometry classes do it: by name, through the
// prototype chain, getters and watchers included, every error passed on.
#include <span>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/avm1/object.hpp"

namespace kestrune::avm1::globals::geometry {

inline AvmString key(Activation& activation, std::string_view name) {
  return activation.strings().interner.intern_static(activation.mc(), name);
}
inline Result<Value> read(Activation& activation, Object object, std::string_view name) {
  return object.get(activation, key(activation, name));
}
inline Result<double> read_number(Activation& activation, Object object, std::string_view name) {
  const Value v = OSTREL_TRY(object.get(activation, key(activation, name)));
  return v.to_number(activation);
}
inline Result<void> write(Activation& activation, Object object, std::string_view name, Value value) {
  return object.set(activation, key(activation, name), value);
}
// "(label=value, label=value, ...)" with each value converted by to_string in
// order; the first error ends it.
Result<AvmString> format_fields(Activation& activation, std::span<const std::string_view> labels,
                                std::span<const Value> values);

inline Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

}  // namespace kestrune::avm1::globals::geometry

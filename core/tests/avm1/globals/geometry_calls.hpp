#pragma once
// What the geometry tests share: objects built from name/value lists, a
// watcher that records the order of writes, and a getter that throws.
#include <string>
#include <utility>
#include <vector>

#include "calls.hpp"

namespace kestrune::avm1::testing {

inline Value object_with(Activation& act, std::vector<std::pair<std::string_view, Value>> fields) {
  const Object o = Object::make(act.strings(), Value(act.prototypes().object));
  for (const auto& [name, value] : fields) o.set_local_value(act, interned(act.context(), name), value);
  return Value(o);
}

inline double number(Activation& act, Value object, std::string_view name) {
  const Value v = get(act, object, name);
  EXPECT_TRUE(v.is_number()) << name << " is " << show(act, v);
  return v.is_number() ? v.as_number_unchecked() : -12345.0;
}

// Watchers of this kind append the property name to `written`.
inline std::vector<std::string>& written() {
  static std::vector<std::string> names;
  return names;
}
inline Result<Value> record_write(Activation&, Object, std::span<const Value> args) {
  written().push_back(text(args[0].as_string_unchecked()));
  return args.size() > 2 ? args[2] : Value();
}
inline void watch_all(Activation& act, Value object, std::vector<std::string_view> names) {
  for (auto name : names)
    object.as_object_unchecked().watch(act, interned(act.context(), name), native_fn(act.context(), record_write),
                                       Value());
}

inline Result<Value> throw_error(Activation& act, Object, std::span<const Value>) {
  return std::unexpected(Error::thrown(Value(str(act.context(), "boom"))));
}
inline void throwing_getter(Activation& act, Value object, std::string_view name) {
  object.as_object_unchecked().add_property(act.mc(), interned(act.context(), name),
                                            native_fn(act.context(), throw_error), std::nullopt, Attribute::None);
}

// Calls a member and expects the thrown error.
inline bool throws(Activation& act, Value object, std::string_view name, std::vector<Value> args) {
  const Value f = get(act, object, name);
  if (!f.is_object()) return false;
  return !f.as_object_unchecked().call(act, act.common().empty_string(), object, args).has_value();
}

}  // namespace kestrune::avm1::testing

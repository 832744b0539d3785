#pragma once
// What the filter tests share: filters made through flash.filters, a
// property assigned and read back, arrays read as number lists, and values
// whose valueOf throws.
#include <string>
#include <vector>

#include "geometry_calls.hpp"

namespace kestrune::avm1::testing {

inline Value make_filter(Activation& act, std::string_view cls, std::vector<Value> args = {}) {
  return construct(act, path(act, std::string("flash.filters.") + std::string(cls)), std::move(args));
}

// object.name = value, then object.name.
inline Value assign_read(Activation& act, Value object, std::string_view name, Value value) {
  EXPECT_TRUE(object.as_object_unchecked().set(act, interned(act.context(), name), value).has_value()) << name;
  return get(act, object, name);
}

inline std::vector<double> numbers_of(Activation& act, Value array) {
  std::vector<double> out;
  EXPECT_TRUE(array.is_object() && array.as_object_unchecked().native().is(NativeKind::Array));
  if (!array.is_object()) return out;
  const double length = get(act, array, "length").as_number_unchecked();
  for (double i = 0; i < length; ++i) {
    const Value v = get(act, array, std::to_string(static_cast<long>(i)));
    out.push_back(v.is_number() ? v.as_number_unchecked() : -12345.0);
  }
  return out;
}

inline Value array_of(Activation& act, const std::vector<Value>& values) {
  const Value a = construct(act, global(act, "Array"), {});
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_TRUE(a.as_object_unchecked().set(act, interned(act.context(), std::to_string(i)), values[i]).has_value());
  return a;
}

inline Value throwing_number(Activation& act) {
  return object_with(act, {{"valueOf", Value(native_fn(act.context(), throw_error))}});
}

// Sets object.name = value and expects the script error.
inline bool assignment_throws(Activation& act, Value object, std::string_view name, Value value) {
  return !object.as_object_unchecked().set(act, interned(act.context(), name), value).has_value();
}

}  // namespace kestrune::avm1::testing

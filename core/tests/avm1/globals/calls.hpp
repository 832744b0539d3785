/*
 * Wraps the engine's fallible operations so that tests can chain plain values. A failed read or
 * call is recorded as a test failure and an undefined value takes its place, so the test goes on.
 * get and call are the base: global, path, call_global and call_method are built from them, and
 * show uses get to walk arrays. Code that expects a script exception cannot go through these
 * helpers without failing the test.
 */
#pragma once
// Reaching the built-in environment from tests: names read from the global
// object, members read and called, as a script of a SWF version would.
#include <string_view>
#include <vector>

#include "../harness.hpp"
#include "core/avm1/native_object.hpp"

namespace kestrune::avm1::testing {

inline Value get(Activation& act, Value base, std::string_view name) {
  auto object = base.to_object(act);
  EXPECT_TRUE(object.has_value() && object->has_value()) << "no object to read " << name << " from";
  // EXPECT_TRUE does not leave the function, so this return keeps a failed or empty conversion
  // from being dereferenced.
  if (!object || !*object) return Value();
  auto v = (*object)->get(act, interned(act.context(), name));
  EXPECT_TRUE(v.has_value());
  return v.value_or(Value());
}
inline Value global(Activation& act, std::string_view name) {
  return get(act, Value(act.environment().global()), name);
}

// A dotted path from the global object: "flash.geom.Point".
inline Value path(Activation& act, std::string_view dotted) {
  Value v(act.environment().global());
  while (!dotted.empty()) {
    const auto dot = dotted.find('.');
    v = get(act, v, dotted.substr(0, dot));
    // Has to come before remove_prefix: npos + 1 wraps to 0, which would remove nothing and repeat
    // the last name forever. For "a.b" the first pass reads a and the second reads b and stops
    // here.
    if (dot == std::string_view::npos) break;
    dotted.remove_prefix(dot + 1);
  }
  return v;
}

inline Value call(Activation& act, Value function, Value this_value, std::vector<Value> args) {
  EXPECT_TRUE(function.is_object()) << "not a function";
  if (!function.is_object()) return Value();
  auto r = function.as_object_unchecked().call(act, act.common().empty_string(), this_value, args);
  EXPECT_TRUE(r.has_value());
  return r.value_or(Value());
}
inline Value call_global(Activation& act, std::string_view name, std::vector<Value> args) {
  // The global object is also passed as this, as in an unqualified script call.
  return call(act, global(act, name), Value(act.environment().global()), std::move(args));
}
inline Value call_method(Activation& act, Value object, std::string_view name, std::vector<Value> args) {
  // The member may come from the prototype chain, but this is still the object it was looked up
  // on.
  return call(act, get(act, object, name), object, std::move(args));
}
inline Value construct(Activation& act, Value constructor, std::vector<Value> args) {
  // The constructor must already be an object; unlike call, this does not test for it first.
  auto r = constructor.as_object_unchecked().construct(act, args);
  EXPECT_TRUE(r.has_value());
  return r.value_or(Value());
}

inline Value s(Activation& act, std::string_view text) { return Value(str(act.context(), text)); }
inline std::string text_of(Activation& act, Value v) {
  auto r = v.to_string(act);
  // A conversion that throws yields a marker text, so the comparison fails visibly and there is no
  // empty result to dereference.
  return r ? text(*r) : std::string("<error>");
}
inline bool same(Value a, Value b) { return a.eq(b); }

// A value as tests compare it: strings quoted, numbers and the rest as
// SWF 7 prints them, arrays as [a|b] with holes shown as _.
inline std::string show(Activation& act, Value v) {
  if (v.is_string()) return "'" + text(v.as_string_unchecked()) + "'";
  if (v.is_object() && v.as_object_unchecked().native().is(NativeKind::Array)) {
    const Object array = v.as_object_unchecked();
    const double length = get(act, v, "length").as_number_unchecked();
    std::string out = "[";
    for (double i = 0; i < length; ++i) {
      if (i > 0) out += "|";
      const AvmString name = interned(act.context(), std::to_string(static_cast<long>(i)));
      // Only own elements count: an index found on the prototype alone still shows as a hole.
      // Nested arrays recurse, so [1, [2, 3]] prints as [1|[2|3]].
      out += array.has_own_property(act, name) ? show(act, get(act, v, text(name))) : "_";
    }
    return out + "]";
  }
  if (v.is_number()) {
    auto r = v.to_string(act);
    return r ? text(*r) : "<error>";
  }
  return text_of(act, v);
}

}  // namespace kestrune::avm1::testing

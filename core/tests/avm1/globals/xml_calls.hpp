#pragma once
// Reaching XML, XMLNode and their kin from tests, and a function that
// records the arguments of each call.
#include <string>
#include <vector>

#include "geometry_calls.hpp"

namespace kestrune::avm1::testing {

inline Value new_xml(Activation& act, std::vector<Value> args) {
  return construct(act, Value(act.prototypes().xml_constructor), std::move(args));
}
inline Value new_xml(Activation& act, std::string_view text) { return new_xml(act, {s(act, text)}); }
inline std::string xml_text(Activation& act, Value node) { return text_of(act, call_method(act, node, "toString", {})); }
inline double status_of(Activation& act, Value xml) { return get(act, xml, "status").as_number_unchecked(); }

// Every call of a recorder function, its arguments shown as `show` does.
inline std::vector<std::string>& recorded() {
  static std::vector<std::string> calls;
  return calls;
}
inline Result<Value> record_call(Activation& act, Object, std::span<const Value> args) {
  std::string line;
  for (const Value& v : args) line += (line.empty() ? "" : ",") + show(act, v);
  recorded().push_back(line);
  return Value();
}
inline Value recorder(Activation& act) { return Value(native_fn(act.context(), record_call)); }

inline void set(Activation& act, Value object, std::string_view name, Value value) {
  EXPECT_TRUE(object.as_object_unchecked().set(act, interned(act.context(), name), value).has_value());
}

// A native that throws the string "boom".
inline Result<Value> throw_boom(Activation& act, Object, std::span<const Value>) {
  return std::unexpected(Error::thrown(s(act, "boom")));
}

}  // namespace kestrune::avm1::testing

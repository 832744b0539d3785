#include "core/player/wiring/flv_values.hpp"

#include "base/overloaded.hpp"

namespace kestrune::streams_player {

namespace {

std::string_view text_of(flv::Bytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// The primitive kinds, as the machine's value type `V` makes them.
template <class V, class MakeText>
V primitive(const flv::Value& value, MakeText&& make_text) {
  return std::visit(base::Overloaded{
                        [](const flv::Number& n) { return V(n.value); },
                        [](const flv::Boolean& b) { return V(b.value); },
                        [&](const flv::String& s) { return V(make_text(text_of(s.bytes))); },
                        [&](const flv::LongString& s) { return V(make_text(text_of(s.bytes))); },
                        [](const flv::Null&) { return V::null(); },
                        [](const auto&) { return V::undefined(); },
                    },
                    value.data);
}

}  // namespace

avm1::Value flv_value_to_avm1(avm1::Activation& activation, const flv::Value& value) {
  return primitive<avm1::Value>(
      value, [&](std::string_view text) { return AvmString::new_utf8(activation.strings().mc, text); });
}

}  // namespace kestrune::streams_player

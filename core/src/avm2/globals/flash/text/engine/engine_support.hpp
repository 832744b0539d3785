#pragma once
// What the flash.text.engine natives share: the enumeration getters and
// setters, stub reports naming their class, and the receiver's record.
#include <span>
#include <string_view>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/text_engine_names.hpp"
#include "../text_support.hpp"

namespace kestrune::avm2::text_engine {

using text_natives::arg;

// The interned name of a stored position.
inline Value name_value(Context& cx, Enumeration enumeration, std::uint8_t position) {
  return Value(name_at(cx.common(), enumeration, position));
}

// A String argument naming a value of the enumeration: null #2007, any other
// text #2008, both with the property's name.
Result<std::uint8_t> position_arg(Context& cx, const Value& value, Enumeration enumeration, std::string_view property);
// A baseline name; "useDominantBaseline" is refused (#2008) where a setting
// would name itself.
Result<TextBaseline> baseline_arg(Context& cx, const Value& value, std::string_view property,
                                  bool refuse_use_dominant);
// One of the four rotations; "auto" is refused (#2008) as any other text.
Result<std::uint8_t> rotation_arg(Context& cx, const Value& value, std::string_view property);
// A String argument that may be any text but null (#2007).
Result<AvmString> non_null_string(Context& cx, const Value& value, std::string_view property);

// ArgumentError #2004.
[[gnu::cold]] Error invalid_parameter(Context& cx);

void stub_getter(Context& cx, std::string_view cls, std::string_view member);
void stub_setter(Context& cx, std::string_view cls, std::string_view member);
void stub_method(Context& cx, std::string_view cls, std::string_view member);

}  // namespace kestrune::avm2::text_engine

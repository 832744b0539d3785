#pragma once
// What the flash.text natives share: their errors and value helpers.
#include <span>
#include <string_view>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::avm2::text_natives {

inline Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

// TypeError #2007 naming the parameter.
[[gnu::cold]] Error null_parameter(Context& cx, std::string_view name);
// ArgumentError #2008 naming the parameter.
[[gnu::cold]] Error not_accepted(Context& cx, std::string_view name);
// RangeError #2006.
[[gnu::cold]] Error out_of_bounds(Context& cx);

Value string_value(Context& cx, wstr::WStr text);
Value static_string(Context& cx, std::string_view text);
// An index or count: an int when it fits, else a Number.
Value index_value(std::uint64_t n);

}  // namespace kestrune::avm2::text_natives

#pragma once
// The top-level functions of the library's global script, and the two
// multi-byte escapes of flash.utils.
#include <span>
#include <string_view>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "wstr/common.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::globals::toplevel {

// trace(...): the arguments' strings joined by spaces, to the trace output.
Result<Value> trace(Context& cx, Value receiver, std::span<const Value> args);

// What the four URI functions share: `unescaped` holds the characters that
// encoding leaves as they are, `reserved` those whose escapes decoding keeps
// escaped; `function` names the caller in URIError #1052.
Result<Value> encode_uri(Context& cx, wstr::WStr text, std::string_view unescaped, std::string_view function);
Result<Value> decode_uri(Context& cx, wstr::WStr text, std::string_view reserved, std::string_view function);

// The natives. A String argument that is null works on the text "null".
Result<Value> encode_uri(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> encode_uri_component(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> decode_uri(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> decode_uri_component(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> escape(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> unescape(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> escape_multi_byte(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> unescape_multi_byte(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> is_xml_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> is_nan(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> is_finite(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> parse_int(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> parse_float(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::toplevel

// Natives of flash.utils::ByteArray: UTF-8 text, named character sets and
// toString.
#include <algorithm>
#include <string>

#include "avm2/globals/flash/utils/byte_array_support.hpp"
#include "core/avm2/charset.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/byte_array.hpp"

namespace kestrune::avm2::globals::flash::utils::byte_array {

namespace {

using avm2::byte_array::check;
using avm2::byte_array::growth;

// A view and not a copy, so the text must outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The "value" argument as UTF-8, lone surrogates U+FFFD; null refused.
Result<wstr::Utf8Text> utf8_of_value(Context& cx, std::span<const Value> args) {
  // A missing argument is treated like null and refused below, so it is never written as the text
  // "undefined".
  const auto text = OSTREL_TRY(string_argument(cx, arg(args, 0)));
  if (!text) return std::unexpected(null_parameter(cx, "value"));
  return text->as_wstr().to_utf8_lossy();
}

}  // namespace

// The text's UTF-16 units, lone surrogates made U+FFFD (what a trip through
// UTF-8 would make of them).
std::u16string units_of(AvmString text) {
  const wstr::WStr s = text.as_wstr();
  std::u16string out;
  // Each input unit yields exactly one output unit, so the length is known in advance.
  out.reserve(s.len());
  for (std::uint32_t i = 0; i < s.len(); ++i) {
    const char16_t u = s[i];
    // A high surrogate counts as paired only if a low one follows; the bound is tested before the
    // next unit is read. The extra step of i skips the low half, which would otherwise be taken
    // for a lone one.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.len() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      out += u;
      out += static_cast<char16_t>(s[++i]);
    } else {
      // The units D83D 0041, for example, become FFFD 0041, and the ordinary unit is kept.
      out += (u >= 0xD800 && u <= 0xDFFF) ? char16_t{0xFFFD} : u;
    }
  }
  return out;
}

// A byte-order mark at the front chooses the encoding, and is dropped.
const charset::Encoding& sniff(const charset::Encoding& named, std::span<const std::uint8_t>& bytes) {
  // The caller's span is narrowed in place, so the decoder does not see the mark. The bytes FF FE
  // 41 00 leave 41 00 and select little-endian UTF-16, whatever encoding was named.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    bytes = bytes.subspan(3);
    return charset::utf8();
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bytes = bytes.subspan(2);
    return charset::utf16_le();
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    bytes = bytes.subspan(2);
    return charset::utf16_be();
  }
  // With no mark the bytes are untouched and the caller's choice stands.
  return named;
}

Result<Value> read_utf(Context& cx, Value receiver, std::span<const Value>) {
  const ByteArrayObject array = self(receiver);
  auto storage = storage_mut(cx, array);
  std::uint64_t length = 0;
  // The length field has two bytes, so the body is at most 65535 bytes and the cast below loses
  // nothing.
  OSTREL_TRY(check(cx, storage->read_uint(2, length)));
  // A short body leaves the position after the length field.
  std::span<const std::uint8_t> body;
  OSTREL_TRY(check(cx, storage->read(static_cast<std::uint32_t>(length), body)));
  // The body is a span over the array's storage, so the borrow has to last until the string is
  // made.
  return Value(avm2::byte_array::utf_text(cx.mc, body));
}

Result<Value> read_utf_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  // The count is a number of bytes and not of characters, and is coerced before the borrow because
  // that may run script.
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  const ByteArrayObject array = self(receiver);
  auto storage = storage_mut(cx, array);
  std::span<const std::uint8_t> body;
  OSTREL_TRY(check(cx, storage->read(n, body)));
  return Value(avm2::byte_array::utf_text(cx.mc, body));
}

Result<Value> write_utf(Context& cx, Value receiver, std::span<const Value> args) {
  // The converted text is held in a local because the span passed on below only refers to it.
  const wstr::Utf8Text utf8 = OSTREL_TRY(utf8_of_value(cx, args));
  const ByteArrayObject array = self(receiver);
  OSTREL_TRY(check(cx, storage_mut(cx, array)->write_utf(as_bytes(utf8.view()), growth(cx))));
  return Value();
}

Result<Value> write_utf_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const wstr::Utf8Text utf8 = OSTREL_TRY(utf8_of_value(cx, args));
  const ByteArrayObject array = self(receiver);
  // Unlike write_utf this calls the plain byte write, so a reader must know the byte count that
  // read_utf_bytes takes.
  OSTREL_TRY(check(cx, storage_mut(cx, array)->write_bytes(as_bytes(utf8.view()), growth(cx))));
  return Value();
}

Result<Value> read_multi_byte(Context& cx, Value receiver, std::span<const Value> args) {
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  // Every step that may run script is done before the storage is borrowed below.
  const auto label = OSTREL_TRY(string_argument(cx, arg(args, 1)));
  if (!label) return std::unexpected(null_parameter(cx, "charSet"));
  const charset::Encoding& named = charset::for_label(label->as_wstr().to_utf8_lossy().view());
  const ByteArrayObject array = self(receiver);
  std::u16string text;
  {
    // This scope ends the borrow before the string is allocated; the decoded text no longer
    // depends on the storage.
    auto storage = storage_mut(cx, array);
    std::span<const std::uint8_t> bytes;
    // All n bytes are requested, a byte-order mark included, so the mark counts towards n.
    OSTREL_TRY(check(cx, storage->read(n, bytes)));
    const charset::Encoding& encoding = sniff(named, bytes);
    text = charset::decode(encoding, bytes);
  }
  // Cuts the text at its first NUL: "ab", NUL, "cd" gives "ab". Without a NUL the search returns
  // the end and the whole text stays.
  text.resize(static_cast<std::size_t>(std::find(text.begin(), text.end(), u'\0') - text.begin()));
  return Value(AvmString::new_wstr(
      cx.mc, wstr::WStr::from_wide(std::span(reinterpret_cast<const std::uint16_t*>(text.data()), text.size()))));
}

Result<Value> write_multi_byte(Context& cx, Value receiver, std::span<const Value> args) {
  // Both arguments are coerced before either is refused, so a null value does not stop the
  // conversion of the character set's name.
  const auto text = OSTREL_TRY(string_argument(cx, arg(args, 0)));
  const auto label = OSTREL_TRY(string_argument(cx, arg(args, 1)));
  if (!text) return std::unexpected(null_parameter(cx, "value"));
  if (!label) return std::unexpected(null_parameter(cx, "charSet"));
  const charset::Encoding& encoding = charset::for_label(label->as_wstr().to_utf8_lossy().view());
  // Lone surrogates are replaced first, so the encoder is given only well-formed UTF-16.
  const std::string bytes = charset::encode(encoding, units_of(*text));
  const ByteArrayObject array = self(receiver);
  OSTREL_TRY(check(cx, storage_mut(cx, array)->write_bytes(as_bytes(bytes), growth(cx))));
  return Value();
}

Result<Value> to_string(Context& cx, Value receiver, std::span<const Value>) {
  // Uses the whole buffer from its first byte, neither heeding nor moving the position. The named
  // borrow keeps the bytes in place while the text is built.
  const auto storage = self(receiver)->storage().borrow();
  return Value(avm2::byte_array::text_from_bytes(cx.mc, storage->bytes));
}

}  // namespace kestrune::avm2::globals::flash::utils::byte_array

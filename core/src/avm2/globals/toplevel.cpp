// Top-level functions: trace, the URI and escape codings, the number parsers
// and tests, and isXMLName. Every coding walks its text once and builds the
// result in one growing buffer, so megabytes of input cost linear time and
// memory in proportion to the output.
#include "core/avm2/globals/toplevel.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/is_xml_name.hpp"
#include "core/avm2/error_messages.hpp"
#include "wstr/buf.hpp"
#include "wstr/parse.hpp"

namespace kestrune::avm2::globals::toplevel {

namespace {

// Implements the global functions for tracing, percent coding, number parsing and name tests. The
// four URI natives read their argument through text_arg and pass it, with a character set and
// their own name, to a shared encoder or decoder; the name is used just for the error message. The
// codings work on 16-bit units, with code_point_at combining surrogate pairs and hex_value
// underlying the reading of escapes. Malformed input makes the URI functions fail, while escape,
// unescape and the two multi-byte functions carry on and give a result.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The most units one input unit can add to an encoded result ("%uXXXX", or
// two UTF-8 escapes per unit of a surrogate pair).
constexpr std::uint32_t kMaxUnitsPerInput = 9;

constexpr bool is_high_surrogate(std::uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool is_low_surrogate(std::uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The argument is a whole 16-bit unit, so characters beyond ASCII also end at -1. Both letter
// cases count: 'b' and 'B' give 11.
int hex_value(std::uint16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The upper four bits pick the first digit and the lower four the second, so 0xE9 is written as
// "%E9".
void push_escape(wstr::WString& out, std::uint8_t byte) {
  out.push_byte('%');
  out.push_byte(static_cast<std::uint8_t>(kHexDigits[byte >> 4]));
  out.push_byte(static_cast<std::uint8_t>(kHexDigits[byte & 15]));
}

// A set of ASCII characters (every set the codings use is ASCII, so no
// character beyond ASCII is ever left unescaped).
class AsciiSet {
public:
  constexpr explicit AsciiSet(std::string_view chars) {
    // The upper bits of the character choose the word and the lower six the bit: 'A' is 65, so it
    // sets bit 1 of word 1. A character of 128 or more would index past the two words.
    for (char c : chars) bits_[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
  }
  // The range test has to come first, because it keeps the index inside bits_.
  constexpr bool contains(std::uint32_t c) const { return c < 128 && (bits_[c >> 6] >> (c & 63) & 1) != 0; }

private:
  std::array<std::uint64_t, 2> bits_{};
};

// The characters each URI function leaves as they are (encoding) or keeps
// escaped (decoding).
constexpr std::string_view kUriUnescaped =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@;/?:@&=+$,#-_.!~*'()";
// This lacks the characters that separate the parts of a whole URI, such as "/", "?" and "#", so
// encodeURIComponent escapes them where encodeURI does not.
constexpr std::string_view kUriComponentUnescaped =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_.!~*'()";
// These are the characters that encodeURI leaves alone and encodeURIComponent escapes. Keeping
// them escaped in decodeURI means that "%23" does not turn into a "#" that would start a fragment.
constexpr std::string_view kUriReserved = "#$&+,/:;=?@";
constexpr std::string_view kUriComponentReserved = "";

// "%" is not in this set, so escape writes it as "%25" and unescape can tell it from the start of
// an escape.
constexpr AsciiSet kEscapeUnescaped("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ@-_.*+/");
constexpr AsciiSet kAlphanumeric("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

// A String parameter's text: null (which passes the String coercion) reads
// as "null".
AvmString text_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  // A missing argument reads as "undefined", unlike a null one. Nothing is coerced here, so no
  // script code runs and no error can arise.
  if (i >= args.size()) return cx.common().str_undefined();
  if (args[i].is_string()) return args[i].as_string();
  return cx.common().str_null();
}

Error invalid_uri(Context& cx, std::string_view function) {
  const error_messages::ErrorArg args[] = {function};
  return error::make_error_with(cx, ErrorId::InvalidUri, args);
}

// Before a step that may add up to kMaxUnitsPerInput units.
Result<void> room_for_more(Context& cx, const wstr::WString& out) {
  // The margin is subtracted from the maximum instead of being added to the length, so the
  // comparison cannot wrap.
  if (out.len() > wstr::WStr::MAX_LEN - kMaxUnitsPerInput) [[unlikely]]
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  return {};
}

Value string_value(Context& cx, wstr::WString&& out) { return Value(AvmString::from_wstring(cx.mc, std::move(out))); }

// The code point at `i` of a wide string, pairs combined; none for a lone
// surrogate. `units` is set to the units it takes.
std::optional<char32_t> code_point_at(wstr::WStr s, std::uint32_t i, std::uint32_t& units) {
  const std::uint16_t u = s[i];
  units = 1;
  // Surrogates need a wide string, so in any other string the unit is the code point itself.
  if (!s.is_wide() || (!is_high_surrogate(u) && !is_low_surrogate(u))) return u;
  // A surrogate is lone when it is a low one with no high one before it, a high one at the end, or
  // a high one followed by something else. units stays 1 then, which lets unescape_multi_byte step
  // over it.
  if (is_low_surrogate(u) || i + 1 >= s.len() || !is_low_surrogate(s[i + 1])) return std::nullopt;
  units = 2;
  // Each half supplies ten bits above 0x10000: for 0xD83D and 0xDE00 this is 0x10000 + 0xF400 +
  // 0x200, or 0x1F600.
  return 0x10000 + ((char32_t{u} - 0xD800) << 10) + (s[i + 1] - 0xDC00);
}

// The two hexadecimal digits at `i` as a byte, or none.
std::optional<std::uint8_t> hex_byte_at(wstr::WStr s, std::uint32_t i) {
  // Callers pass the index after a "%", which may already be the end of the text; that case gives
  // none as well.
  if (i + 1 >= s.len()) return std::nullopt;
  const int high = hex_value(s[i]), low = hex_value(s[i + 1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high << 4 | low);
}

}  // namespace

Result<Value> trace(Context& cx, Value, std::span<const Value> args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    // The whole line is built before anything is printed, so an argument whose coercion fails
    // leaves no partial output.
    line += OSTREL_TRY(args[i].coerce_to_string(cx)).display();
  }
  // Without an output hook the coercions above have still run, with their script side effects.
  if (cx.avm2.trace_output) cx.avm2.trace_output(line);
  return Value();
}

Result<Value> encode_uri(Context& cx, wstr::WStr text, std::string_view unescaped_chars, std::string_view function) {
  const AsciiSet unescaped(unescaped_chars);
  wstr::WString out;
  // This is enough when nothing needs an escape; otherwise the buffer grows on the way.
  out.reserve(text.len());
  for (std::uint32_t i = 0; i < text.len();) {
    OSTREL_TRY(room_for_more(cx, out));
    std::uint32_t units = 1;
    const std::optional<char32_t> c = code_point_at(text, i, units);
    // A lone surrogate has no UTF-8 form, so the call fails and the partial result is discarded.
    if (!c) return std::unexpected(invalid_uri(cx, function));
    i += units;
    if (*c < 128) {
      if (unescaped.contains(*c)) out.push_byte(static_cast<std::uint8_t>(*c));
      else push_escape(out, static_cast<std::uint8_t>(*c));
      continue;
    }
    // The UTF-8 bytes, each escaped: no set holds a non-ASCII character.
    std::array<std::uint8_t, 4> bytes{};
    std::size_t n = 0;
    if (*c < 0x800) {
      // For 0xE9 the top bits give 0xC3 and the low six give 0xA9, written as "%C3%A9".
      bytes = {static_cast<std::uint8_t>(0xC0 | *c >> 6), static_cast<std::uint8_t>(0x80 | (*c & 0x3F))};
      n = 2;
    } else if (*c < 0x10000) {
      // For 0x20AC the three groups of bits give 0xE2, 0x82 and 0xAC, nine units once escaped.
      bytes = {static_cast<std::uint8_t>(0xE0 | *c >> 12), static_cast<std::uint8_t>(0x80 | (*c >> 6 & 0x3F)),
               static_cast<std::uint8_t>(0x80 | (*c & 0x3F))};
      n = 3;
    } else {
      bytes = {static_cast<std::uint8_t>(0xF0 | *c >> 18), static_cast<std::uint8_t>(0x80 | (*c >> 12 & 0x3F)),
               static_cast<std::uint8_t>(0x80 | (*c >> 6 & 0x3F)), static_cast<std::uint8_t>(0x80 | (*c & 0x3F))};
      n = 4;
    }
    for (std::size_t k = 0; k < n; ++k) push_escape(out, bytes[k]);
  }
  return string_value(cx, std::move(out));
}

Result<Value> decode_uri(Context& cx, wstr::WStr text, std::string_view reserved_chars, std::string_view function) {
  const AsciiSet reserved(reserved_chars);
  wstr::WString out;
  out.reserve(text.len());
  const std::uint32_t n = text.len();
  for (std::uint32_t i = 0; i < n;) {
    if (text[i] != '%') {
      std::uint32_t units = 1;
      // An unescaped lone surrogate is refused here as in encoding. A valid pair is copied as its
      // two units.
      if (!code_point_at(text, i, units)) return std::unexpected(invalid_uri(cx, function));
      for (std::uint32_t k = 0; k < units; ++k) out.push_unit(text[i + k]);
      i += units;
      continue;
    }
    // A surrogate after "%" is no digit, so it fails here as well.
    const std::optional<std::uint8_t> lead = hex_byte_at(text, i + 1);
    if (!lead) return std::unexpected(invalid_uri(cx, function));
    i += 3;
    if (*lead < 128) {
      // A reserved character is escaped anew with upper-case digits, so decodeURI turns "%2f" into
      // "%2F".
      if (reserved.contains(*lead)) push_escape(out, *lead);
      else out.push_byte(*lead);
      continue;
    }
    // Bytes from 0x80 to 0xBF can only continue a sequence, and 0xF8 or more would announce at
    // least five bytes. The upper bound also keeps length within the four entries of bytes.
    if (*lead < 0xC0 || *lead >= 0xF8) return std::unexpected(invalid_uri(cx, function));
    // The leading one bits give the length of the sequence: 0xE2 is 11100010, so three bytes.
    const int length = std::countl_one(*lead);
    std::array<std::uint8_t, 4> bytes{*lead};
    for (int k = 1; k < length; ++k) {
      // Each continuation byte needs its own "%". "%E2%82" stops one byte short and fails here on
      // the third round.
      if (i >= n || text[i] != '%') return std::unexpected(invalid_uri(cx, function));
      const std::optional<std::uint8_t> next = hex_byte_at(text, i + 1);
      if (!next || (*next & 0xC0) != 0x80) return std::unexpected(invalid_uri(cx, function));
      bytes[static_cast<std::size_t>(k)] = *next;
      i += 3;
    }
    out.push_utf8_bytes(std::span(bytes.data(), static_cast<std::size_t>(length)));
  }
  return string_value(cx, std::move(out));
}

Result<Value> encode_uri(Context& cx, Value, std::span<const Value> args) {
  return encode_uri(cx, text_arg(cx, args, 0).as_wstr(), kUriUnescaped, "encodeURI");
}
Result<Value> encode_uri_component(Context& cx, Value, std::span<const Value> args) {
  return encode_uri(cx, text_arg(cx, args, 0).as_wstr(), kUriComponentUnescaped, "encodeURIComponent");
}
Result<Value> decode_uri(Context& cx, Value, std::span<const Value> args) {
  return decode_uri(cx, text_arg(cx, args, 0).as_wstr(), kUriReserved, "decodeURI");
}
Result<Value> decode_uri_component(Context& cx, Value, std::span<const Value> args) {
  return decode_uri(cx, text_arg(cx, args, 0).as_wstr(), kUriComponentReserved, "decodeURIComponent");
}

Result<Value> escape(Context& cx, Value, std::span<const Value> args) {
  const wstr::WStr text = text_arg(cx, args, 0).as_wstr();
  wstr::WString out;
  out.reserve(text.len());
  for (std::uint32_t i = 0; i < text.len(); ++i) {
    OSTREL_TRY(room_for_more(cx, out));
    // Pairs are not combined: a surrogate pair becomes two "%u" escapes, and a lone surrogate is
    // no error.
    const std::uint16_t u = text[i];
    if (kEscapeUnescaped.contains(u)) {
      out.push_byte(static_cast<std::uint8_t>(u));
    } else if (u < 256) {
      push_escape(out, static_cast<std::uint8_t>(u));
    } else {
      out.push_byte('%');
      out.push_byte('u');
      // The shifts take the digits from the top down, so 0x20AC is written as "%u20AC".
      for (int shift = 12; shift >= 0; shift -= 4)
        out.push_byte(static_cast<std::uint8_t>(kHexDigits[u >> shift & 15]));
    }
  }
  return string_value(cx, std::move(out));
}

Result<Value> unescape(Context& cx, Value, std::span<const Value> args) {
  const wstr::WStr text = text_arg(cx, args, 0).as_wstr();
  const std::uint32_t n = text.len();
  wstr::WString out;
  // Each step writes one unit and reads one, three or six, so the result cannot outgrow this
  // reservation.
  out.reserve(n);
  for (std::uint32_t i = 0; i < n;) {
    const std::uint16_t u = text[i];
    if (u == '%') {
      // In "%u0041" the digits start at index 2 and number four, which gives the unit 0x41 and
      // moves i to 6.
      const bool long_form = i + 1 < n && text[i + 1] == 'u';
      const std::uint32_t first = i + (long_form ? 2 : 1);
      const std::uint32_t digits = long_form ? 4 : 2;
      if (first + digits <= n) {
        if (auto value = wstr::parse_u32_radix(text.slice(first, first + digits), 16)) {
          out.push_unit(static_cast<std::uint16_t>(*value));
          i = first + digits;
          continue;
        }
      }
    }
    // A "%" without the digits it needs lands here too and is copied as it stands; the scan goes
    // on with the very next unit.
    out.push_unit(u);
    ++i;
  }
  return string_value(cx, std::move(out));
}

Result<Value> escape_multi_byte(Context& cx, Value, std::span<const Value> args) {
  const wstr::Utf8Text utf8 = text_arg(cx, args, 0).as_wstr().to_utf8_lossy();
  wstr::WString out;
  // The UTF-8 form can be longer than a string may be, so its size is capped before it is narrowed
  // to 32 bits.
  out.reserve(static_cast<std::uint32_t>(std::min<std::size_t>(utf8.view().size(), wstr::WStr::MAX_LEN)));
  for (const char c : utf8.view()) {
    const auto byte = static_cast<std::uint8_t>(c);
    // A zero byte ends the text, and whatever follows it is dropped.
    if (byte == 0) break;
    OSTREL_TRY(room_for_more(cx, out));
    // The set holds letters and digits alone, so punctuation is escaped as well: "a-b" becomes
    // "a%2Db".
    if (kAlphanumeric.contains(byte)) out.push_byte(byte);
    else push_escape(out, byte);
  }
  return string_value(cx, std::move(out));
}

Result<Value> unescape_multi_byte(Context& cx, Value, std::span<const Value> args) {
  const wstr::WStr text = text_arg(cx, args, 0).as_wstr();
  const std::uint32_t n = text.len();
  wstr::WString out;
  out.reserve(n);
  // The bytes of a run of escapes, decoded together once the run ends. A run
  // is never longer than a third of the text.
  std::vector<std::uint8_t> pending;
  const auto flush = [&] {
    // One character may be spread over several escapes, so they cannot be decoded singly: "%C3%A9"
    // collects 0xC3 and 0xA9, which together make the single unit 0xE9.
    out.push_utf8_bytes(pending);
    pending.clear();
  };
  std::uint32_t i = 0;
  while (i < n) {
    if (text[i] == '%') {
      // "%", then two digits; a character that is no digit is dropped with
      // the "%" and the digit before it.
      std::uint32_t k = i + 1;
      const auto read_digit = [&]() -> int {
        if (k >= n) return -1;
        std::uint32_t units = 1;
        const std::optional<char32_t> c = code_point_at(text, k, units);
        // k moves on even when the character is no digit, and that is what drops it from the
        // result. A pair is skipped whole.
        k += units;
        return c && *c < 128 ? hex_value(static_cast<std::uint16_t>(*c)) : -1;
      };
      const int high = read_digit();
      // The second digit is read only after a valid first one. "%zz" therefore loses the "%" and
      // one "z", and the other "z" is copied as ordinary text.
      const int low = high >= 0 ? read_digit() : -1;
      if (high >= 0 && low >= 0) {
        pending.push_back(static_cast<std::uint8_t>(high << 4 | low));
      } else {
        flush();
      }
      i = k;
      continue;
    }
    // The collected bytes must be written before the ordinary character that follows them, or the
    // order would change.
    if (!pending.empty()) flush();
    std::uint32_t units = 1;
    const std::optional<char32_t> c = code_point_at(text, i, units);
    // An unescaped zero character ends the result. The escape "%00" does not, since it goes to
    // pending as a byte.
    if (c == U'\0') break;
    if (c) {
      for (std::uint32_t k = 0; k < units; ++k) out.push_unit(text[i + k]);
    } else {
      // A lone surrogate is replaced by the replacement character, where the URI functions would
      // fail.
      out.push_unit(0xFFFD);
    }
    i += units;
  }
  // Text that ends in an escape leaves the loop with bytes still pending.
  flush();
  return string_value(cx, std::move(out));
}

Result<Value> is_xml_name(Context& cx, Value, std::span<const Value> args) {
  const Value name = args.empty() ? Value() : args[0];
  // This comes before the coercion, which would turn the two values into the words "null" and
  // "undefined" and test those as names.
  if (name.is_null_or_undefined()) return Value(false);
  const AvmString text = OSTREL_TRY(name.coerce_to_string(cx));
  return Value(e4x::is_xml_name::is_xml_name(text.as_wstr()));
}

namespace {

double number_arg(std::span<const Value> args) {
  // With no argument isNaN answers true and isFinite false.
  if (args.empty()) return std::numeric_limits<double>::quiet_NaN();
  return args[0].expect_f64();
}

}  // namespace

Result<Value> is_nan(Context&, Value, std::span<const Value> args) { return Value(std::isnan(number_arg(args))); }

Result<Value> is_finite(Context&, Value, std::span<const Value> args) { return Value(std::isfinite(number_arg(args))); }

Result<Value> parse_int(Context& cx, Value, std::span<const Value> args) {
  const AvmString text = text_arg(cx, args, 0);
  // A missing radix is passed on as 0, the value that leaves the choice of base to the parser.
  const std::int32_t radix = args.size() > 1 ? args[1].expect_i32() : 0;
  return Value(value::string_to_int(text.as_wstr(), radix, false));
}

Result<Value> parse_float(Context& cx, Value, std::span<const Value> args) {
  const AvmString text = text_arg(cx, args, 0);
  const std::optional<double> n = value::string_to_f64(text.as_wstr(), calling_swf_version(cx.avm2), false);
  // Text that holds no number gives NaN, not an error.
  return Value(n.value_or(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace kestrune::avm2::globals::toplevel

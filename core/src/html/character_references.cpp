#include "character_references.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace kestrune::html {
namespace {

struct NamedReference {
  std::string_view name;
  char16_t value;
};
constexpr std::array kNamedReferences = {
    NamedReference{"amp", u'&'},  NamedReference{"lt", u'<'},    NamedReference{"gt", u'>'},
    NamedReference{"quot", u'"'}, NamedReference{"apos", u'\''}, NamedReference{"nbsp", u'\u00A0'},
};

std::optional<std::uint32_t> digit_value(std::uint16_t u, std::uint32_t base) {
  std::uint32_t v;
  if (u >= '0' && u <= '9') {
    v = u - '0';
  } else if (u >= 'a' && u <= 'z') {
    v = u - 'a' + 10;
  } else if (u >= 'A' && u <= 'Z') {
    v = u - 'A' + 10;
  } else {
    return std::nullopt;
  }
  if (v >= base) return std::nullopt;
  return v;
}

// The number of a "#..." name: an optional sign and the longest run of digits
// after trimming; anything after the run is ignored. None when the run is empty.
std::optional<std::uint16_t> numeric_value(wstr::WStr name) {
  std::uint32_t base = 10;
  wstr::WStr digits = name.slice_from(1);
  if (name.len() >= 2 && name[1] == 'x') {
    base = 16;
    digits = name.slice_from(2);
  }
  digits = digits.trim();
  std::uint32_t i = 0;
  bool negative = false;
  if (i < digits.len() && (digits[i] == '+' || digits[i] == '-')) {
    negative = digits[i] == '-';
    ++i;
  }
  const std::uint32_t run_start = i;
  std::uint16_t value = 0;  // arithmetic modulo 65536 as the digits go by
  for (; i < digits.len(); ++i) {
    const auto d = digit_value(digits[i], base);
    if (!d) break;
    value = static_cast<std::uint16_t>(value * base + *d);
  }
  if (i == run_start) return std::nullopt;
  if (negative) value = static_cast<std::uint16_t>(-value);
  return value;
}

// Appends the character of the reference named `name` ("&" and ";" excluded);
// false when it is no reference.
bool push_reference(wstr::WString& out, wstr::WStr name) {
  for (const NamedReference& ref : kNamedReferences) {
    if (name.eq_ignore_case(wstr::WStr::from_latin1(ref.name))) {
      out.push_unit(ref.value);
      return true;
    }
  }
  if (name.len() >= 2 && name[0] == '#') {
    const auto value = numeric_value(name);
    if (!value) return false;
    if (*value < 0xD800 || *value > 0xDFFF) out.push_unit(*value);
    return true;
  }
  return false;
}

}  // namespace

wstr::MaybeOwned decode_character_references(wstr::WStr text) {
  const auto first = text.find(std::uint8_t{'&'});
  if (!first) return text;
  wstr::WString out;
  std::uint32_t copied = 0;     // characters before this are in `out`
  std::uint32_t open = *first;  // the "&" of the pending candidate
  bool pending = true;
  for (std::uint32_t i = *first + 1; i < text.len(); ++i) {
    const std::uint16_t u = text[i];
    if (u == '&') {
      open = i;  // the pending characters stay as they are
      pending = true;
    } else if (u == ';' && pending) {
      out.push_str(text.slice(copied, open));
      if (!push_reference(out, text.slice(open + 1, i))) out.push_str(text.slice(open, i + 1));
      copied = i + 1;
      pending = false;
    }
  }
  out.push_str(text.slice_from(copied));
  return out;
}

}  // namespace kestrune::html

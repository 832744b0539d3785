#include "common/xml_entities.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

namespace kestrune::xml {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

// The length of the valid UTF-8 prefix of `bytes` (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF).
std::size_t valid_utf8_prefix(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // overlong
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;   // overlong
      if (c == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      return i;
    }
    if (n - i < length) return i;
    if (s[i + 1] < low || s[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
    }
    i += length;
  }
  return n;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// "#" then decimal digits, or "#x" then hexadecimal digits: the character, or
// none when malformed or not a character a document may hold. Digits are
// accumulated only while the value stays in range, so a reference of any
// length costs one pass and cannot overflow.
std::optional<char32_t> character_reference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  int radix = 10;
  std::string_view digits = body.substr(1);
  if (digits[0] == 'x') {
    radix = 16;
    digits = digits.substr(1);
  }
  if (digits.empty()) return std::nullopt;
  char32_t value = 0;
  for (char c : digits) {
    const int d = digit_value(c, radix);
    if (d < 0) return std::nullopt;
    value = value * radix + static_cast<char32_t>(d);
    if (value > kMaxCodePoint) return std::nullopt;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

// Appends the character of one reference ("&" body ";"), answering false when
// it is no reference this decoder knows.
bool append_reference(std::string& out, std::string_view body) {
  static constexpr struct {
    std::string_view name;
    char character;
  } kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& entity : kPredefined) {
    if (body == entity.name) {
      out += entity.character;
      return true;
    }
  }
  if (auto c = character_reference(body)) {
    append_utf8(out, *c);
    return true;
  }
  return false;
}

}  // namespace

std::string Utf8Error::message() const { return fmt::format("invalid UTF-8 after {} valid bytes", valid_up_to); }

std::optional<EntityPattern::Match> EntityPattern::find(std::string_view text, std::size_t from) const {
  std::size_t start = text.find('&', from);
  while (start != std::string_view::npos) {
    const std::size_t stop = text.find_first_of(ampersand_ends_candidate_ ? std::string_view(";&") : ";", start + 1);
    if (stop == std::string_view::npos) return std::nullopt;
    if (text[stop] == ';') return Match{start, stop + 1};
    start = stop;  // another "&" before any ";": the candidate starts again there
  }
  return std::nullopt;
}

base::Result<std::string, Utf8Error> unescape_entities(std::string_view bytes, const EntityPattern& pattern) {
  if (std::size_t valid = valid_utf8_prefix(bytes); valid != bytes.size()) {
    return std::unexpected(Utf8Error{valid});
  }
  std::string out;
  // A decoded reference is never longer than its text.
  out.reserve(bytes.size());
  std::size_t copied = 0;
  while (auto match = pattern.find(bytes, copied)) {
    out.append(bytes.substr(copied, match->start - copied));
    const std::string_view whole = bytes.substr(match->start, match->end - match->start);
    if (!append_reference(out, whole.substr(1, whole.size() - 2))) out.append(whole);
    copied = match->end;
  }
  out.append(bytes.substr(copied));
  return out;
}

std::optional<std::string_view> name_prefix(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return name.substr(0, colon);
}

QualifiedName split_qualified_name(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {name, std::nullopt};
  return {name.substr(colon + 1), name.substr(0, colon)};
}

}  // namespace kestrune::xml

/*
 * Converts attribute text to numbers, splits it into words, and turns floats into integers with
 * clamping. The number readers take the whole text or return nullopt, and they do not skip blanks,
 * so callers trim first where blanks are allowed. Trimming and word splitting share leading_space,
 * which makes them agree on what white space is, in ASCII and beyond.
 */
#include "morvath/metadata/text_values.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace morvath::metadata {

std::uint32_t saturating_u32(float value) {
  if (!(value > 0.0f)) return 0;  // negative, zero and NaN
  // 4294967040 is the largest float below 2^32.
  if (value > 4294967040.0f) return std::numeric_limits<std::uint32_t>::max();
  // The value is in range by now, so the cast only drops the fraction: 59.9 gives 59.
  return static_cast<std::uint32_t>(value);
}

std::int32_t saturating_i32(float value) {
  if (std::isnan(value)) return 0;
  // The limit is 2^31, one more than the largest int32, which a float cannot hold exactly; hence
  // the test includes equality. A cast from outside the range would be undefined.
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

namespace {

// Only the text is folded, and only for ASCII letters, so the word must be given in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Decimal digits with an optional fraction and an optional exponent; no sign.
bool is_decimal_number(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." does
  // not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
    // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

template <class T>
std::optional<T> read_unsigned(std::string_view text) {
  // std::from_chars takes no plus sign, so one is removed here. A second one, or a minus, fails
  // the digit check below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  T value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for the type is refused, not clamped: "4294967296" gives nothing as a 32-bit
  // number.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<float> read_float(std::string_view text) {
  bool negative = false;
  // The sign is taken off once for all forms, so "-inf" works and a second sign is refused by the
  // syntax check.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Infinities and NaN are valid results, so a caller that needs a finite number must test for it.
  if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  if (equals_ignoring_case(text, "nan")) return std::numeric_limits<float>::quiet_NaN();
  if (!is_decimal_number(text)) return std::nullopt;
  // strtof rounds once to the nearest float and saturates to infinity or zero
  // outside the float range, as the syntax asks; the syntax check above keeps
  // it from accepting hexadecimal forms or leading blanks.
  std::string copy(text);
  errno = 0;
  // strtof reads up to a terminating zero, which a string_view does not guarantee; the copy
  // supplies it.
  float value = std::strtof(copy.c_str(), nullptr);
  return negative ? -value : value;
}

std::optional<std::uint32_t> read_u32(std::string_view text) { return read_unsigned<std::uint32_t>(text); }
std::optional<std::uint64_t> read_u64(std::string_view text) { return read_unsigned<std::uint64_t>(text); }

namespace {

// Length of the UTF-8 encoded white-space character at the start of `text`, or 0.
std::size_t leading_space(std::string_view text) {
  if (text.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(text[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // These are U+0085 and the no-break space U+00A0.
  if (c == 0xC2 && text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (text.size() >= 3) {
    unsigned b1 = byte(1), b2 = byte(2);
    if (c == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
    if (c == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
      return 3;                                           // U+2000-200A, 2028, 2029, 202F
    if (c == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  }
  return 0;
}

// Length of the white-space character that ends `text`, or 0.
std::size_t trailing_space(std::string_view text) {
  // The tail must be exactly one white-space character. In the UTF-8 for "à", C3 A0, neither A0
  // alone nor the pair matches, so no character is cut in half.
  for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    std::string_view tail = text.substr(text.size() - length);
    if (leading_space(tail) == length) return length;
  }
  return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
  while (std::size_t n = leading_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
  // The result points into the caller's text and lives no longer than it.
  return text;
}

std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of white space are skipped whole, so there are no empty pieces; blank text gives an
    // empty list.
    if (std::size_t n = leading_space(text.substr(i))) {
      i += n;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && leading_space(text.substr(i)) == 0) ++i;
    pieces.push_back(text.substr(start, i - start));
  }
  return pieces;
}

}  // namespace morvath::metadata

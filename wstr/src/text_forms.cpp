// Decoding a WStr as UTF-16, its UTF-8 form, and the display and debug forms
// used in log records and messages.
#include <fmt/format.h>

#include <cstring>

#include "base/fatal.hpp"
#include "wstr/buf.hpp"
#include "wstr/common.hpp"
#include "wstr/utils.hpp"

namespace wstr {
namespace detail {

// The length arrives as 64 bits so that a total beyond the 32-bit range of a string length is
// reported with its real value instead of a wrapped one.
void too_many_units(std::uint64_t attempted_len) {
  base::fatal(fmt::format("Too many code units in Kestrune string (len = {})", attempted_len));
}

void out_of_bounds() { base::fatal("string indices out of bounds"); }

}  // namespace detail

namespace {

// Picks one to four bytes by the size of c. U+20AC, for example, gives E2 82 AC. Surrogate values
// are not checked and would come out as three bytes that are not valid UTF-8, so callers have to
// replace or escape unpaired ones first.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The display form of the units, the ASCII prefix of a narrow string in one piece.
void display_into(WStr s, std::string& out) {
  auto [prefix, rest] = s.split_ascii_prefix();
  // ASCII units are already their own UTF-8 bytes, so the prefix can be copied as it is. For a
  // wide string the prefix is empty and rest is the whole string.
  out.append(static_cast<const char*>(prefix.data()), prefix.len());
  if (!rest.is_wide()) {
    for (std::uint8_t b : rest.narrow()) append_utf8(out, b);
    return;
  }
  // The iterator has already joined surrogate pairs, so only a lone half is replaced by U+FFFD.
  for (DecodedChar c : rest.chars()) append_utf8(out, c.unpaired ? U'\uFFFD' : c.value);
}

// Characters the debug form escapes as \u{…}: controls, format characters,
// separators other than the space, private-use and non-characters. The debug
// form is only diagnostic text, so a compact list serves.
bool is_printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c == 0xAD || c == 0x61C || c == 0x180E) return false;
  if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F)) return false;
  // The mask test matches the last two code points of each plane: 0x1FFFE & 0xFFFE is 0xFFFE, and
  // so is 0x1FFFF & 0xFFFE.
  if (c == 0x3000 || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB) || (c & 0xFFFE) == 0xFFFE) return false;
  if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;
  if (c >= 0xE0000 && c <= 0xE0FFF) return false;
  return true;
}

// Combining marks at or above U+0300, which would otherwise attach to the
// escape before them.
bool is_grapheme_extend(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  // Both ends of a range are inclusive. The table is scanned from front to back, so the result
  // does not depend on its order.
  static constexpr Range RANGES[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},   {0x05C1, 0x05C2},   {0x05C4, 0x05C5},
      {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
      {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711}, {0x0730, 0x074A},   {0x0900, 0x0902},   {0x093C, 0x093C},
      {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},
      {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200C}, {0x20D0, 0x20F0},   {0x302A, 0x302F},   {0x3099, 0x309A},
      {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF},
  };
  if (c < 0x300) return false;
  for (const Range& r : RANGES)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

void append_escape(std::string& out, std::uint32_t value) {
  fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", value);
}

}  // namespace

// Reads the character at pos_ into current_ and sets next_ to the position after it. At the end
// next_ stays equal to pos_ and current_ is left alone. The pair D83D DE00 gives 0x10000 + 0xF400
// + 0x200 = 0x1F600 and moves on by two units.
void WStr::Chars::iterator::decode() {
  const std::uint32_t n = s_.len();
  if (pos_ >= n) {
    next_ = pos_;
    return;
  }
  const std::uint16_t u = s_.unit(pos_);
  next_ = pos_ + 1;
  if (utils::is_high_surrogate(u)) {
    if (pos_ + 1 < n && utils::is_low_surrogate(s_.unit(pos_ + 1))) {
      const std::uint16_t low = s_.unit(pos_ + 1);
      current_ = {static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)), false};
      next_ = pos_ + 2;
      return;
    }
    // A high surrogate without its partner takes one unit only, so the unit after it is still
    // decoded on its own.
    current_ = {u, true};
  } else if (utils::is_low_surrogate(u)) {
    current_ = {u, true};
  } else {
    current_ = {u, false};
  }
}

std::pair<WStr, WStr> WStr::split_ascii_prefix() const {
  // A wide string is not searched for ASCII. Its empty prefix still carries the wide flag.
  if (is_wide()) return {WStr::from_raw_parts(data_, length_word::WIDE_FLAG), *this};
  auto [prefix, rest] = utils::split_ascii_prefix(narrow());
  return {slice_to(static_cast<std::uint32_t>(prefix.size())), slice_from(static_cast<std::uint32_t>(prefix.size()))};
}

Utf8Text WStr::to_utf8_lossy() const {
  auto [prefix, rest] = split_ascii_prefix();
  // Only a narrow, wholly ASCII string can lend its storage as UTF-8. The borrowed text points at
  // the string's own units and must not outlive them.
  if (!is_wide() && rest.is_empty())
    return Utf8Text::borrowed(std::string_view(static_cast<const char*>(data_), len()));
  std::string out;
  // One byte per unit is a lower bound; units of 0x80 or more can make the text grow past it.
  out.reserve(static_cast<std::size_t>(prefix.len()) + rest.len());
  display_into(*this, out);
  return Utf8Text::owned(std::move(out));
}

void WStr::write_display(std::string& out) const { display_into(*this, out); }

std::string WStr::display() const {
  std::string out;
  display_into(*this, out);
  return out;
}

void WStr::write_debug(std::string& out) const {
  out.push_back('"');
  for (DecodedChar c : chars()) {
    if (c.unpaired) {
      append_escape(out, c.value);
      continue;
    }
    switch (c.value) {
      // Each continue here goes on with the next character of the for loop, skipping the printable
      // test below the switch.
      case 0: out += "\\0"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '"': out += "\\\""; continue;
      case '\'': out += "\\'"; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (!is_printable(c.value) || is_grapheme_extend(c.value)) append_escape(out, c.value);
    else append_utf8(out, c.value);
  }
  out.push_back('"');
}

std::string WStr::debug() const {
  std::string out;
  write_debug(out);
  return out;
}

// Walks the units, adding up their UTF-8 sizes, until the offset is reached. An offset inside a
// character rounds up to its end: offset 1 in a string holding only U+00E9 gives index 1 and 2
// bytes. The result is empty if the offset lies beyond the text or a lone surrogate comes before
// it.
std::optional<Utf8Boundary> WStr::utf8_offset_to_index(std::size_t utf8_offset) const {
  const std::uint32_t n = len();
  std::size_t bytes = 0;
  std::uint32_t i = 0;
  while (bytes < utf8_offset) {
    if (i >= n) return std::nullopt;
    const std::uint16_t u = unit(i);
    if (!is_wide()) {
      bytes += u < 0x80 ? 1 : 2;
      i += 1;
    } else if (u < 0x80) {
      bytes += 1;
      i += 1;
    } else if (u < 0x800) {
      bytes += 2;
      i += 1;
    } else if (utils::is_high_surrogate(u)) {
      if (i + 1 >= n || !utils::is_low_surrogate(unit(i + 1))) return std::nullopt;
      bytes += 4;
      i += 2;
    } else if (utils::is_low_surrogate(u)) {
      return std::nullopt;
    } else {
      bytes += 3;
      i += 1;
    }
  }
  return Utf8Boundary{i, bytes};
}

namespace utils {

std::pair<std::span<const std::uint8_t>, std::span<const std::uint8_t>> split_ascii_prefix(
    std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  // Eight bytes at a time while no high bit is set.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    // Copying with memcpy allows any alignment. After a break, i is still at the start of the
    // word, and the byte loop finds the exact end.
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return {bytes.first(i), bytes.subspan(i)};
}

// Steps over a surrogate pair as a whole. An index at or past the end yields the length, and one
// already on a low surrogate moves by a single unit.
std::uint32_t next_char_boundary(WStr s, std::uint32_t i) {
  const std::uint32_t n = s.len();
  if (i >= n) return n;
  if (s.is_wide() && i + 1 < n && is_high_surrogate(s.unit(i)) && is_low_surrogate(s.unit(i + 1))) return i + 2;
  return i + 1;
}

}  // namespace utils
}  // namespace wstr

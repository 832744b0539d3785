#include "core/html/line_wrapping.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/log.hpp"

namespace kestrune::html::line_wrapping {

namespace {

// Units of a word read before it is first measured while still being read.
constexpr std::uint32_t FIRST_CHECKPOINT = 32;

constexpr auto OPENING = std::to_array<char32_t>({
    0x0028, 0x005B, 0x007B, 0x2045, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3016, 0x301A,
    0x301D, 0xFD3E, 0xFE35, 0xFE3B, 0xFE41, 0xFE43, 0xFE59, 0xFF08, 0xFF3B, 0xFF5B,
});
constexpr auto CLOSING = std::to_array<char32_t>({
    0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x2046, 0x3001, 0x3002, 0x3009,
    0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3019, 0x301C, 0x301F, 0xFD3F, 0xFE36, 0xFE3A, 0xFE40, 0xFE42,
    0xFE44, 0xFE5A, 0xFE5E, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D,
});
static_assert(std::is_sorted(OPENING.begin(), OPENING.end()));
static_assert(std::is_sorted(CLOSING.begin(), CLOSING.end()));

bool is_break_opportunity(char32_t c, char32_t n, std::uint8_t swf_version) {
  if (swf_version >= 8) {
    if (n == U' ') return false;
    if (c == U'-' || c == U' ') return true;
  } else if (c == U' ' || c == U'-' || n == U'-') {
    return true;
  }
  if (c <= 0x22FF && n <= 0x22FF) return false;
  if (is_opening_character(c)) return false;
  if (is_closing_character(n)) return false;
  return true;
}

bool is_trailing_white(std::uint16_t unit) { return unit == 9 || unit == 10 || unit == 13 || unit == 32; }

// The part of a word that is measured: without its trailing white space.
std::uint32_t measured_length(wstr::WStr word, std::uint8_t swf_version) {
  std::uint32_t end = word.len();
  if (swf_version >= 8) {
    while (end > 0 && is_trailing_white(word[end - 1])) --end;
  } else if (end > 0 && word[end - 1] == ' ') {
    --end;
  }
  return end;
}

struct CharStep {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::int32_t x = 0;
  std::int32_t advance = 0;
};

// The run's width, walked only until it is known to pass `limit` (the answer
// is then some width above it). With `steps`, each character read is noted.
std::int64_t measure(const font::FontSet& font, wstr::WStr text, const font::EvalParameters& params, std::int64_t limit,
                     std::vector<CharStep>* steps) {
  std::int64_t width = 0;
  font.evaluate(
      text, render::Transform{}, params,
      [&](std::uint32_t position, const render::Transform&, const font::Glyph&, std::int32_t advance, std::int32_t x) {
        width = std::max<std::int64_t>(width, font::detail::saturating_add(x, advance));
        if (steps) steps->push_back(CharStep{position, position, x, advance});
        return width <= limit;
      });
  if (steps) {
    // Each character ends where the next begins; the last at the end of what was read.
    for (std::size_t i = 0; i < steps->size(); ++i) {
      (*steps)[i].end = i + 1 < steps->size() ? (*steps)[i + 1].start : 0;
    }
    if (!steps->empty()) {
      CharStep& last = steps->back();
      font::detail::CharReader reader{text, last.start};
      const auto read = reader.next();
      last.end = last.start + (read ? read->second : 1);
    }
  }
  return width;
}

// How many units of the measured part, cut character by character, fit the
// room: the longest prefix whose own width fits, short of the whole part.
std::uint32_t longest_fitting_prefix(const font::FontSet& font, wstr::WStr part, const font::EvalParameters& params,
                                     std::int64_t room) {
  std::vector<CharStep> steps;
  measure(font, part, params, room, &steps);
  std::uint32_t fitted = 0;
  std::int64_t before_last = 0;  // the widest pen end among the characters before the prefix's last
  for (const CharStep& step : steps) {
    // Alone, the prefix's last character has no follower to kern with.
    std::int32_t alone = 0;
    font.evaluate(part.slice(step.start, step.end), render::Transform{}, params, font::RunWidth{&alone});
    const std::int64_t prefix_width = std::max<std::int64_t>(before_last, std::int64_t{step.x} + alone);
    if (prefix_width > room) break;
    fitted = step.end;
    before_last = std::max<std::int64_t>(before_last, font::detail::saturating_add(step.x, step.advance));
  }
  // The whole part is known not to fit: at most all but its last character.
  std::uint32_t last_start = 0;
  font::detail::CharReader reader{part};
  while (reader.position < part.len()) {
    last_start = reader.position;
    reader.next();
  }
  return std::min(fitted, last_start);
}

// The widest pen end of the characters that start before `limit_position`,
// walked only until it passes `limit`.
std::int64_t width_before(const font::FontSet& font, wstr::WStr text, std::uint32_t limit_position,
                          const font::EvalParameters& params, std::int64_t limit) {
  std::int64_t width = 0;
  font.evaluate(
      text, render::Transform{}, params,
      [&](std::uint32_t position, const render::Transform&, const font::Glyph&, std::int32_t advance, std::int32_t x) {
        if (position >= limit_position) return false;
        width = std::max<std::int64_t>(width, font::detail::saturating_add(x, advance));
        return width <= limit;
      });
  return width;
}

std::uint32_t first_character_length(wstr::WStr text) {
  font::detail::CharReader reader{text};
  const auto first = reader.next();
  return first ? first->second : 0;
}

}  // namespace

bool is_opening_character(char32_t c) { return std::binary_search(OPENING.begin(), OPENING.end(), c); }
bool is_closing_character(char32_t c) { return std::binary_search(CLOSING.begin(), CLOSING.end(), c); }

std::optional<std::uint32_t> wrap_line(const font::FontSet& font, wstr::WStr text, const font::EvalParameters& params,
                                       std::int32_t width, std::int32_t offset, bool is_start_of_line,
                                       std::uint8_t swf_version) {
  if (text.is_empty()) return std::nullopt;
  std::int64_t room = std::int64_t{width} - offset;
  if (room < 0) {
    // Newer movies end the line after the first character (a whole surrogate
    // pair, never half of one); older ones let the text run past the edge.
    if (swf_version >= 8) return first_character_length(text);
    return std::nullopt;
  }

  std::uint32_t word_start = 0;
  std::uint32_t last_fit = 0;
  bool first = is_start_of_line;
  // The answer for a word too wide for the room; `part` is its measured
  // part, or a prefix of it already known to be too wide.
  const auto too_wide = [&](wstr::WStr part) -> std::optional<std::uint32_t> {
    if (!first) return last_fit;
    if (word_start != 0) base::fatal("assertion failed: word_start == 0");
    const std::uint32_t k = longest_fitting_prefix(font, part, params, room);
    if (swf_version >= 8) return std::max(k, first_character_length(part));
    if (k >= 2) return k;
    return std::nullopt;
  };

  // Opportunities are found as the walk goes, and a long word is measured
  // at doubling lengths while it is read, so a call costs what the line
  // holds, not what the rest of the text holds.
  font::detail::CharReader reader{text};
  // The character looked at, while there is one. A plain character, not the
  // optional reading: GCC takes a copy of an empty reading for a read of its
  // unset payload.
  const auto first_read = reader.next();
  bool more = first_read.has_value();
  char32_t current = more ? first_read->first : 0;
  std::uint32_t checkpoint = FIRST_CHECKPOINT;
  while (more) {
    const auto following = reader.next();
    const std::uint32_t p = reader.position - (following ? following->second : 0);
    if (following && !is_break_opportunity(current, following->first, swf_version)) {
      // Every character before a following non-space one is measured, and
      // kerns with the same neighbour as in the whole word.
      if (following->first != U' ' && p - word_start >= checkpoint) {
        checkpoint = p - word_start >= UINT32_MAX / 2 ? UINT32_MAX : 2 * (p - word_start);
        const wstr::WStr read = text.slice(word_start, reader.position);
        if (width_before(font, read, p - word_start, params, room) > room) return too_wide(read);
      }
      current = following->first;
      continue;
    }
    more = following.has_value();
    if (more) current = following->first;
    checkpoint = FIRST_CHECKPOINT;
    if (p <= word_start) {
      base::log::error(LOG_TARGET, "Tried to fit an empty span during line breaking");
      continue;
    }
    const wstr::WStr word = text.slice(word_start, p);
    const wstr::WStr part = word.slice_to(measured_length(word, swf_version));
    const std::int64_t w = measure(font, part, params, room, nullptr);
    if (w <= room) {
      room -= w;
      word_start += part.len();
      last_fit = p;
      first = false;
      continue;
    }
    return too_wide(part);
  }
  return std::nullopt;
}

}  // namespace kestrune::html::line_wrapping

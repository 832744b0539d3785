/*
 * Reads characters out of text, rounds and saturates advances, and handles single glyphs of a
 * laid-out run for drawing, caret placement and hit lookup. Positions count text units rather than
 * characters, so a surrogate pair takes two. The two glyph handlers write their results through
 * pointers, and a later glyph may overwrite what an earlier one stored.
 */
#include "core/font/font_set.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kestrune::font {

namespace detail {

// Returns the character with the number of units it used. D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = U+1F600 and 2. An unpaired surrogate becomes U+FFFD and uses one unit, so the unit after
// it is still read on its own.
std::optional<std::pair<char32_t, std::uint32_t>> CharReader::next() {
  if (position >= text.len()) return std::nullopt;
  const std::uint16_t unit = text[position];
  if (!text.is_wide() || unit < 0xD800 || unit > 0xDFFF) {
    ++position;
    return std::pair{char32_t{unit}, 1u};
  }
  if (unit <= 0xDBFF && position + 1 < text.len()) {
    const std::uint16_t low = text[position + 1];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      position += 2;
      return std::pair{0x10000 + ((char32_t{unit} - 0xD800) << 10) + (low - 0xDC00), 2u};
    }
  }
  ++position;
  return std::pair{U'\uFFFD', 1u};
}

std::int32_t saturate(float value) {
  if (std::isnan(value)) return 0;
  // The bound is 2^31 because a float cannot hold INT32_MAX exactly; casting a value outside the
  // range would be undefined.
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

namespace {
std::int32_t saturate(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}
double round_ties_even(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}
}  // namespace

// Rounds to a multiple of 20 with halves away from zero, so 50 becomes 60, while
// pixel_letter_spacing turns 50 into 40.
std::int32_t device_advance(std::int32_t scaled) { return saturate(std::round(double(scaled) / 20.0) * 20.0); }

std::int32_t pixel_letter_spacing(std::int32_t spacing) {
  return saturate(round_ties_even(double(spacing) / 20.0) * 20.0);
}

const Glyph& empty_glyph(char32_t character) {
  // One per call site would do; the character is the only field that varies.
  thread_local Glyph glyph;
  // The glyph is shared by all calls on a thread, so the returned reference shows the new
  // character after the next call.
  glyph.character = character;
  return glyph;
}

}  // namespace detail

std::optional<FontSet> FontSet::make(std::vector<Font> fonts) {
  if (fonts.empty()) return std::nullopt;
  return FontSet(std::move(fonts));
}

void DrawGlyphs::operator()(std::uint32_t position, const render::Transform& transform, const Glyph& glyph,
                            std::int32_t advance, std::int32_t x) const {
  if (!std::holds_alternative<std::monostate>(glyph.shape_handle(context.backend))) {
    render::Transform used = transform;
    if (selection) {
      // The selection may run backwards, and its upper end is excluded: with (7, 3) and run_start
      // 2, positions 1 to 4 are selected.
      const std::uint32_t lo = std::min(selection->first, selection->second);
      const std::uint32_t hi = std::max(selection->first, selection->second);
      const std::uint64_t index = std::uint64_t{run_start} + position;
      // The white glyph shows white on the selection's background.
      if (index >= lo && index < hi) used.color_transform = swf::ColorTransform::identity();
    }
    context.transforms.push(used);
    glyph.render(context);
    context.transforms.pop();
  }
  // Runs for glyphs without a shape too, so a caret beside a space is placed. The right edge of
  // the preceding glyph serves a caret at the end of the run; if a glyph follows at the caret, its
  // own x replaces that value.
  if (caret && caret_x) {
    if (*caret == position) {
      *caret_x = x;
    } else if (*caret != 0 && *caret == position + 1) {
      *caret_x = detail::saturating_add(x, advance);
    }
  }
}

void XToIndex::operator()(std::uint32_t position, const render::Transform&, const Glyph&, std::int32_t advance,
                          std::int32_t x) const {
  // Leaves the result from earlier glyphs untouched when the target lies left of this one.
  if (target < x) return;
  // The left half, middle included, selects this glyph, and anything further right selects the
  // index after it. With x 100 and advance 40, target 120 gives position and 121 the next index.
  // The 64-bit sum keeps a large x from overflowing.
  if (std::int64_t{target} <= std::int64_t{x} + advance / 2) {
    *result = position;
    return;
  }
  // Steps over both halves of a surrogate pair so that the index never lands between them.
  std::uint32_t step = 1;
  if (text.is_wide() && position + 1 < text.len()) {
    const std::uint16_t high = text[position], low = text[position + 1];
    if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) step = 2;
  }
  *result = std::min<std::uint64_t>(std::uint64_t{position} + step, text.len());
}

}  // namespace kestrune::font

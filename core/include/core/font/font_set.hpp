#pragma once
// FontSet: the fonts one run of text is drawn with, a main font and its
// fallbacks in order. `evaluate` walks the run one character at a time:
// the first font that has the character gives the glyph, the main font gives
// the baseline, the kerning and the device-font rounding, and the pen moves
// by the scaled advance plus letter spacing. Drawing, hit positions and
// measuring all go through this one walk, so a run measures as it draws.
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/font/font.hpp"
#include "render/transform.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::font {

struct EvalParameters {
  std::int32_t height = 0;          // twips
  std::int32_t letter_spacing = 0;  // twips
  bool kerning = false;             // whether embedded fonts kern
};

namespace detail {
// Reads the run as UTF-16: a surrogate pair is one character, any other
// surrogate unit U+FFFD; narrow text byte by byte.
struct CharReader {
  wstr::WStr text;
  std::uint32_t position = 0;
  // The next character and its width in units; none at the end.
  std::optional<std::pair<char32_t, std::uint32_t>> next();
};
std::int32_t saturate(float value);
std::int32_t saturating_add(std::int32_t a, std::int32_t b);
std::int32_t device_advance(std::int32_t scaled);         // whole pixels, half away from zero
std::int32_t pixel_letter_spacing(std::int32_t spacing);  // whole pixels, ties to even
const Glyph& empty_glyph(char32_t character);
// Calls the glyph function; false when it asks to stop.
template <class F, class... Args>
bool call_glyph_function(F& f, Args&&... args) {
  if constexpr (std::is_same_v<std::invoke_result_t<F&, Args...>, bool>) {
    return f(std::forward<Args>(args)...);
  } else {
    f(std::forward<Args>(args)...);
    return true;
  }
}
}  // namespace detail

class FontSet {
public:
  // None for an empty list; else the first font is the main one.
  static std::optional<FontSet> make(std::vector<Font> fonts);

  const Font& main_font() const { return fonts_.front(); }
  const std::vector<Font>& fonts() const { return fonts_; }

  // Calls `glyph_function(position, transform, glyph, advance, x)` for each
  // character: its position in units, the transform in force, its glyph (an
  // empty one when no font has it), the pen advance and the pen's x before it
  // (both twips, x relative to the run's start). A glyph function that
  // answers a bool ends the walk when it answers false (a measure that only
  // needs to know whether a run passes a width).
  template <class GlyphFunction>
  void evaluate(wstr::WStr text, render::Transform transform, const EvalParameters& params,
                GlyphFunction&& glyph_function) const;

  void trace(gc::Tracer& tracer) const { tracer.trace(fonts_); }

private:
  explicit FontSet(std::vector<Font> fonts) : fonts_(std::move(fonts)) {}
  // The first font with a glyph for the character, and that glyph.
  std::pair<const Font*, const Glyph*> find_glyph(char32_t character) const {
    for (const Font& font : fonts_)
      if (const Glyph* glyph = font.get_glyph_for_char(character)) return {&font, glyph};
    return {nullptr, nullptr};
  }

  std::vector<Font> fonts_;
};

template <class GlyphFunction>
void FontSet::evaluate(wstr::WStr text, render::Transform transform, const EvalParameters& params,
                       GlyphFunction&& glyph_function) const {
  const Font& main = main_font();
  const FontMetrics metrics = main.get_font_metrics();
  const float height = static_cast<float>(params.height);
  const std::int32_t baseline = detail::saturate(static_cast<float>(metrics.ascent) * (height / metrics.scale));
  const bool is_device = main.font_type() == FontType::Device;
  const bool kerning = main.has_kerning_info() && (is_device || params.kerning);
  const std::int32_t rounded_spacing = detail::pixel_letter_spacing(params.letter_spacing);
  std::int32_t x = 0;

  detail::CharReader reader{text};
  auto current = reader.next();
  std::uint32_t position = 0;
  while (current) {
    const auto [character, width] = *current;
    // Read ahead once: the next character to be placed.
    const auto following = reader.next();
    const auto [font, glyph] = find_glyph(character);
    if (!glyph) {
      if (!detail::call_glyph_function(glyph_function, position, std::as_const(transform),
                                       detail::empty_glyph(character), std::int32_t{0}, x))
        return;
    } else {
      std::int32_t advance = glyph->advance;
      if (kerning && following)
        advance = detail::saturating_add(advance, main.get_kerning_offset(character, following->first));
      const float glyph_scale = height / font->scale();
      const std::int32_t scaled = detail::saturate(static_cast<float>(advance) * glyph_scale);
      std::int32_t used;
      if (is_device) {
        const std::int32_t rounded = detail::device_advance(scaled);
        const std::int32_t spaced = detail::saturating_add(rounded, rounded_spacing);
        used = spaced > 0 ? spaced : rounded;
      } else {
        used = detail::saturating_add(scaled, params.letter_spacing);
      }
      transform.matrix.a = glyph_scale;
      transform.matrix.d = glyph_scale;
      transform.matrix.ty = swf::Twips(glyph->is_swf() || glyph->is_drawing() ? baseline : 0);
      if (!detail::call_glyph_function(glyph_function, position, std::as_const(transform), *glyph, used, x)) return;
      transform.matrix.tx = swf::Twips(detail::saturating_add(transform.matrix.tx.value, used));
      x = detail::saturating_add(x, used);
    }
    position += width;
    current = following;
  }
}

// ----- the glyph functions of the four uses -----

// Draws each glyph, in white inside the selection, and notes the caret's x.
struct DrawGlyphs {
  GlyphRenderContext& context;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> selection;  // character indices, either order
  std::uint32_t run_start = 0;                                       // of the run within the field's text
  std::optional<std::uint32_t> caret;                                // within the run
  std::optional<std::int32_t>* caret_x = nullptr;

  void operator()(std::uint32_t position, const render::Transform& transform, const Glyph& glyph, std::int32_t advance,
                  std::int32_t x) const;
};

// The character boundary nearest to a target x: the last glyph at or left of
// the target decides.
struct XToIndex {
  std::int32_t target = 0;
  std::uint32_t* result = nullptr;
  wstr::WStr text;  // the run, for the next boundary

  void operator()(std::uint32_t position, const render::Transform& transform, const Glyph& glyph, std::int32_t advance,
                  std::int32_t x) const;
};

// Appends the pen's x after each character.
struct CharEndPositions {
  std::vector<std::int32_t>* ends = nullptr;
  void operator()(std::uint32_t, const render::Transform&, const Glyph&, std::int32_t advance, std::int32_t x) const {
    ends->push_back(detail::saturating_add(x, advance));
  }
};

// Keeps the largest x reached.
struct RunWidth {
  std::int32_t* width = nullptr;
  void operator()(std::uint32_t, const render::Transform&, const Glyph&, std::int32_t advance, std::int32_t x) const {
    *width = std::max(*width, detail::saturating_add(x, advance));
  }
};

}  // namespace kestrune::font

#pragma once
// Text layouts for tests below the display list: an arena whose root holds the
// fonts layout asks for (those every movie shares and each movie's own), a
// synthetic SWF font of fixed advances, and a printed form of a layout that
// tests compare as text.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/font/font_source.hpp"
#include "core/html/layout.hpp"
#include "core/runtime/backend/ui.hpp"
#include "fmt/format.h"
#include "gc/arena.hpp"
#include "header_movie.hpp"
#include "render/null_backend.hpp"

namespace kestrune::test {

// The fixed font: every glyph 512 of 1024 units wide, ascent 768, descent
// 256. At 12 pixels (240 twips) a character is 120 twips wide, the ascent
// 180 and the descent 60.
inline constexpr std::int16_t FIXED_ADVANCE = 512;
inline constexpr std::int32_t CHAR = 120;
inline constexpr std::int32_t ASCENT = 180;
inline constexpr std::int32_t DESCENT = 60;

inline swf::DefineFont2 fixed_font_tag(std::uint16_t id, std::string_view name, bool with_glyphs = true) {
  swf::DefineFont2 tag;
  tag.version = 2;
  tag.id = id;
  tag.name = swf::SwfStr::from_view(name);
  if (with_glyphs) {
    std::vector<std::uint16_t> codes;
    for (std::uint16_t c = 32; c < 127; ++c) codes.push_back(c);
    for (std::uint16_t c : {0x2022, 0x300C, 0x300D, 0x4E00, 0x4E01, 0x4E02}) codes.push_back(c);
    for (std::uint16_t c : codes) {
      swf::Glyph glyph;
      glyph.code = c;
      glyph.advance = FIXED_ADVANCE;
      tag.glyphs.push_back(std::move(glyph));
    }
  }
  tag.layout = swf::FontLayout{};
  tag.layout->ascent = 768;
  tag.layout->descent = 256;
  tag.flags |= swf::FontFlag::HAS_LAYOUT;
  return tag;
}

// The fonts of a layout without a player's library: the shared registry and
// a font map per movie.
class FontShelf final : public font::FontSource {
public:
  font::FontRegistry& font_registry() override { return registry_; }
  const font::FontMap* movie_font_map(const std::shared_ptr<const SwfMovie>& movie) const override {
    const auto it = movies_.find(movie.get());
    return it == movies_.end() ? nullptr : &it->second.fonts;
  }
  // Fonts registered here have no character ids.
  std::optional<font::CharacterFontFace> movie_font_character(const std::shared_ptr<const SwfMovie>&,
                                                              std::uint16_t) const override {
    return std::nullopt;
  }
  font::FontMap& movie_font_map_mut(const std::shared_ptr<const SwfMovie>& movie) {
    auto& entry = movies_[movie.get()];
    entry.movie = movie;
    return entry.fonts;
  }

  void trace(gc::Tracer& tracer) const {
    registry_.trace(tracer);
    for (const auto& [key, entry] : movies_) entry.fonts.trace(tracer);
  }

private:
  struct Entry {
    std::shared_ptr<const SwfMovie> movie;
    font::FontMap fonts;
  };
  font::FontRegistry registry_;
  std::map<const SwfMovie*, Entry> movies_;
};

struct LayoutRoot {
  FontShelf fonts;
  font::FontSource& font_source() { return fonts; }
  void trace(gc::Tracer& tracer) const { fonts.trace(tracer); }
};

// An arena for layouts over a root that holds the fonts (`root.font_source()`).
template <class Root>
struct BasicLayoutArena {
  gc::Arena<Root> arena{[](gc::Mutation&) { return Root{}; }};
  NullUiBackend null_ui;
  UiBackend* ui = &null_ui;
  render::NullRenderer renderer{render::ViewportDimensions{}};

  // Runs `f(LayoutContext&, Root&)` in one mutation.
  template <class F>
  void run(F&& f) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      html::LayoutContext ctx{mc, root.font_source(), *ui, renderer};
      f(ctx, root);
    });
  }
};

struct LayoutArena : BasicLayoutArena<LayoutRoot> {
  // Registers the fixed font (embedded) as a font of the movie.
  void add_font(const std::shared_ptr<const SwfMovie>& movie, std::uint16_t id, std::string_view name,
                bool with_glyphs = true) {
    run([&](html::LayoutContext& ctx, LayoutRoot& root) {
      const auto tag = fixed_font_tag(id, name, with_glyphs);
      root.fonts.movie_font_map_mut(movie).register_font(
          font::Font::from_swf_tag(ctx.mc, tag, movie->encoding, font::FontType::Embedded));
    });
  }
};

// Spans of one format over the whole text.
inline html::FormatSpans plain_spans(wstr::WStr text, const html::TextFormat& format) {
  const html::TextSpan span = html::TextSpan::with_length_and_format(text.len(), format);
  auto spans = html::FormatSpans::from_str_and_spans(text, std::span(&span, 1));
  spans.default_format = format;
  return spans;
}

inline html::TextFormat fixed_format(std::string_view font = "Fixed") {
  html::TextFormat format;
  format.font = html::SharedText(wstr::WString::from_utf8_parts(font));
  format.size = 12.0;
  return format;
}

inline std::string describe(const swf::Rectangle& r) {
  return fmt::format("{}..{} x {}..{}", r.x_min.value, r.x_max.value, r.y_min.value, r.y_max.value);
}

// One line per layout line and box, then the bounds and the text size.
inline std::string describe(const html::TextLayout& layout) {
  std::string out;
  for (const auto& line : layout.lines) {
    out += fmt::format("line {} [{},{}) {} a{} d{} l{}\n", line.index, line.start, line.end, describe(line.bounds),
                       line.ascent, line.descent, line.leading);
    for (const auto& box : line.boxes) {
      if (const auto* text = box.text())
        out += fmt::format("  text [{},{}) {}\n", text->start, text->end, describe(box.bounds));
      else out += fmt::format("  bullet @{} {}\n", box.start(), describe(box.bounds));
    }
  }
  out += fmt::format("bounds {} size {}x{}\n", describe(layout.text_bounds), layout.text_width, layout.text_height);
  return out;
}

inline wstr::WString wtext(std::string_view utf8) { return wstr::WString::from_utf8_parts(utf8); }

}  // namespace kestrune::test

#pragma once
// Text fields and layouts for tests: an arena whose root holds the player's
// library, a synthetic SWF font of fixed advances, and a printed form of a
// layout that tests compare as text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/display_object/edit_text.hpp"
#include "core/html/layout.hpp"
#include "core/library/movie_library.hpp"
#include "core/runtime/backend/ui.hpp"
#include "display_fixture.hpp"
#include "fmt/format.h"
#include "gc/arena.hpp"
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

struct TextRoot {
  Library library;
  std::vector<DisplayObject> kept;
  void trace(gc::Tracer& tracer) const {
    library.trace(tracer);
    for (const auto& object : kept) object.trace(tracer);
  }
};

struct TextArena {
  gc::Arena<TextRoot> arena{[](gc::Mutation&) { return TextRoot{}; }};
  NullUiBackend null_ui;
  UiBackend* ui = &null_ui;
  render::NullRenderer renderer{render::ViewportDimensions{}};

  // Runs `f(LayoutContext&, TextRoot&)` in one mutation.
  template <class F>
  void run(F&& f) {
    arena.mutate([&](gc::Mutation& mc, TextRoot& root) {
      html::LayoutContext ctx{mc, root.library, *ui, renderer};
      f(ctx, root);
    });
  }

  // Registers the fixed font (embedded) as character `id` of the movie.
  void add_font(const std::shared_ptr<const SwfMovie>& movie, std::uint16_t id, std::string_view name,
                bool with_glyphs = true) {
    run([&](html::LayoutContext& ctx, TextRoot& root) {
      const auto tag = fixed_font_tag(id, name, with_glyphs);
      const font::Font font = font::Font::from_swf_tag(ctx.mc, tag, movie->encoding, font::FontType::Embedded);
      root.library.library_for_movie_mut(movie).register_character(
          id, Character{.tag = CharacterTag::Font, .font = FontDescriptor{std::string(name), false, false},
                        .font_object = font});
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
      else
        out += fmt::format("  bullet @{} {}\n", box.start(), describe(box.bounds));
    }
  }
  out += fmt::format("bounds {} size {}x{}\n", describe(layout.text_bounds), layout.text_width, layout.text_height);
  return out;
}

inline wstr::WString wtext(std::string_view utf8) { return wstr::WString::from_utf8_parts(utf8); }

}  // namespace kestrune::test

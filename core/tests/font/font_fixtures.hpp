/*
 * Supplies font tests with input at several levels: font files read from the system, SWF glyph
 * tags built in memory, and a renderer that answers with a bitmap. FontArena pairs a
 * garbage-collected root with a recording backend, and run hands the callback both the mutation
 * context and the root, so fonts made inside it can be stored where the collector finds them.
 */
#pragma once
// Small fonts for the font tests: an arena holding fonts, a recording render
// backend, SWF glyph records of simple squares and the bytes of font files.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "core/font/font.hpp"
#include "gc/arena.hpp"
#include "render/recording_backend.hpp"

namespace kestrune::font::test {

inline constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* DEJAVU_SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* DEJAVU_SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// The collector reaches the fonts through trace, so a collected member added here must be traced
// there too.
struct FontRoot {
  std::vector<Font> fonts;
  void trace(gc::Tracer& tracer) const { tracer.trace(fonts); }
};

struct FontArena {
  gc::Arena<FontRoot> arena{[](gc::Mutation&) { return FontRoot{}; }};
  render::testing::RecordingRenderBackend backend;

  template <class F>
  decltype(auto) run(F&& f) {
    // decltype(auto) on both levels passes a reference on as a reference instead of copying what
    // it names.
    return arena.mutate([&](gc::Mutation& mc, FontRoot& root) -> decltype(auto) { return f(mc, root); });
  }
};

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector and no error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline FontFileData file_data(const std::filesystem::path& path) {
  return std::make_shared<const std::vector<std::uint8_t>>(read_bytes(path));
}

// A filled square of `size` twips with its corner at (x, y).
inline std::vector<swf::ShapeRecord> square(std::int32_t size, std::int32_t x = 0, std::int32_t y = 0) {
  swf::StyleChangeData start;
  start.move_to = swf::Point{swf::Twips(x), swf::Twips(y)};
  start.fill_style_1 = 1;
  // The four steps add up to zero, so the outline ends where it began: size 100 at (0, 0) visits
  // (100, 0), (100, 100) and (0, 100) and returns.
  std::vector<swf::ShapeRecord> records;
  records.emplace_back(swf::StyleChange(std::move(start)));
  records.emplace_back(swf::StraightEdge{{swf::Twips(size), swf::Twips(0)}});
  records.emplace_back(swf::StraightEdge{{swf::Twips(0), swf::Twips(size)}});
  records.emplace_back(swf::StraightEdge{{swf::Twips(-size), swf::Twips(0)}});
  records.emplace_back(swf::StraightEdge{{swf::Twips(0), swf::Twips(-size)}});
  return records;
}

inline swf::Glyph glyph(std::uint16_t code, std::int16_t advance, std::optional<swf::Rectangle> bounds = std::nullopt,
                        std::int32_t size = 100) {
  return swf::Glyph{.shape_records = square(size), .code = code, .advance = advance, .bounds = bounds};
}

inline swf::DefineFont2 font2(std::vector<swf::Glyph> glyphs, std::uint8_t version = 2,
                              std::optional<swf::FontLayout> layout = std::nullopt) {
  swf::DefineFont2 tag;
  tag.version = version;
  tag.id = 1;
  tag.name = swf::SwfStr::from_view("Test");
  tag.glyphs = std::move(glyphs);
  tag.layout = std::move(layout);
  // The flag follows the layout, so the tag built here cannot claim one it lacks or hide one it
  // has.
  if (tag.layout) tag.flags |= swf::FontFlag::HAS_LAYOUT;
  return tag;
}

// A host font whose only glyph is a bitmap (for 'x'), counting the requests.
class BitmapGlyphRenderer final : public FontRenderer {
public:
  float scale() const override { return 20.0f; }
  FontMetrics metrics() const override { return {20.0f, 16, 4, 0}; }
  bool has_kerning_info() const override { return false; }
  std::optional<Glyph> glyph(char32_t character) override {
    // Misses are counted too, so a test can tell if a character without a glyph is asked for
    // again.
    ++glyph_calls;
    if (character != 'x') return std::nullopt;
    auto bitmap = std::make_shared<GlyphBitmap>();
    bitmap->pending = render::Bitmap::make(2, 2, render::BitmapFormat::Rgba, std::vector<std::uint8_t>(16, 255));
    bitmap->x_offset = swf::Twips(-20);
    return Glyph{.shape = bitmap, .advance = 200, .character = character};
  }
  std::int32_t kerning(char32_t, char32_t) override { return 0; }
  int glyph_calls = 0;
};

}  // namespace kestrune::font::test

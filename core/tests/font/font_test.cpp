// Fonts from SWF font records and from font files: their glyphs, metrics,
// kerning and the lazily registered glyph shapes.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/font/font.hpp"
#include "font_fixtures.hpp"

namespace kestrune::font {
namespace {

using test::font2;
using test::FontArena;
using test::glyph;

TEST(FontTest, SwfFontScaleFollowsTheRecordVersion) {
  struct Case {
    std::uint8_t version;
    float scale;
  };
  // A version 3 record measures in units twenty times finer, 20 * 1024 = 20480, so the same
  // advance of 500 is a twentieth as wide there.
  for (const Case c : {Case{1, 1024.0f}, Case{2, 1024.0f}, Case{3, 20480.0f}}) {
    FontArena fx;
    fx.run([&](gc::Mutation& mc, auto&) {
      const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 500)}, c.version), SwfEncoding::Utf8,
                                           FontType::Embedded);
      EXPECT_EQ(font.scale(), c.scale) << int(c.version);
      // The metrics carry the scale even when the record has no layout block.
      EXPECT_EQ(font.get_font_metrics().scale, c.scale);
      EXPECT_FALSE(font.has_layout());
    });
  }
}

TEST(FontTest, SwfGlyphCodesAndAdvances) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // 0xFFFF is an unsigned advance; D800 is no character; 'b' twice, the later wins.
    const auto tag = font2({glyph('a', static_cast<std::int16_t>(0xFFFF)), glyph(0xD800, 10), glyph('b', 1),
                            glyph('b', 2), glyph(0xF600, 3)});
    const Font font = Font::from_swf_tag(mc, fx.backend, tag, SwfEncoding::Utf8, FontType::Embedded);
    // An empty advance stands for a character that must have no glyph; its last field is then not
    // looked at.
    struct Case {
      char32_t character;
      std::optional<std::int32_t> advance;
      char32_t glyph_character;
    };
    // U+1F600 cut to 16 bits would be 0xF600, which this font does have. The empty result shows
    // that the lookup compares the full character.
    for (const Case c : {Case{U'a', 65535, U'a'}, Case{U'b', 2, U'b'}, Case{U'\uF600', 3, U'\uF600'},
                         Case{U'\U0001F600', std::nullopt, 0}, Case{U'z', std::nullopt, 0}}) {
      const Glyph* found = font.get_glyph_for_char(c.character);
      // Presence is checked first, and a mismatch leaves the lambda, so the lines below do not
      // read through a null pointer.
      ASSERT_EQ(found != nullptr, c.advance.has_value()) << std::uint32_t(c.character);
      if (!found) continue;
      EXPECT_EQ(found->advance, *c.advance);
      EXPECT_EQ(found->character, c.glyph_character);
    }
    // Lookup by index follows the order of the record and reaches the glyph whose code D800 is no
    // character; it reports U+FFFD instead.
    ASSERT_NE(font.get_glyph(1), nullptr);
    EXPECT_EQ(font.get_glyph(1)->character, U'\uFFFD');
    // The record has five glyphs, 0 to 4, so 5 is the first index out of range and gives null.
    EXPECT_EQ(font.get_glyph(5), nullptr);
  });
}

TEST(FontTest, LayoutBlockGivesMetricsAndKerning) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // 0xF000 is 61440, too large for a signed 16-bit number, so the ascent must be carried
    // unsigned to stay positive. The leading is signed and stays -5.
    swf::FontLayout layout{.ascent = 0xF000, .descent = 200, .leading = -5, .kerning = {}};
    // The pair A, V comes twice and the later value, -90, counts. V, A is a separate pair, as the
    // order of the characters is part of the key.
    layout.kerning = {{'A', 'V', swf::Twips(-80)}, {'A', 'V', swf::Twips(-90)}, {'V', 'A', swf::Twips(-70)}};
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('A', 600), glyph('V', 600)}, 3, layout),
                                         SwfEncoding::Utf8, FontType::Embedded);
    EXPECT_TRUE(font.has_layout());
    EXPECT_EQ(font.get_font_metrics(), (FontMetrics{20480.0f, 0xF000, 200, -5}));
    EXPECT_TRUE(font.has_kerning_info());
    EXPECT_EQ(font.get_kerning_offset('A', 'V'), -90);
    EXPECT_EQ(font.get_kerning_offset('V', 'A'), -70);
    EXPECT_EQ(font.get_kerning_offset('V', 'V'), 0);
    // The low 16 bits of U+10041 are the code of 'A'. A lookup that cut the character would return
    // -90 here instead of 0.
    EXPECT_EQ(font.get_kerning_offset(U'\U00010041', 'V'), 0);
  });
}

TEST(FontTest, GlyphlessRecordGivesAnEmptySource) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    swf::FontLayout layout{.ascent = 900, .descent = 100, .leading = 0, .kerning = {}};
    layout.kerning = {{'A', 'V', swf::Twips(-80)}};
    // The layout is filled in but there are no glyphs, which shows what of the record survives
    // without them.
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({}, 3, layout), SwfEncoding::Utf8, FontType::Device);
    EXPECT_TRUE(std::holds_alternative<EmptyGlyphs>(font.source()));
    // The scale still follows the record version, though there is no glyph to scale.
    EXPECT_EQ(font.scale(), 20480.0f);
    EXPECT_TRUE(font.has_layout());
    EXPECT_EQ(font.font_type(), FontType::Device);
    EXPECT_EQ(font.get_glyph_for_char('A'), nullptr);
    // The record holds this pair with -80, but a font with an empty source answers 0.
    EXPECT_EQ(font.get_kerning_offset('A', 'V'), 0);
    EXPECT_FALSE(font.has_kerning_info());
    // The metrics are the default ones and not the 900 and 100 of the record, although has_layout
    // is true. A caller cannot take has_layout as a promise of real metrics.
    EXPECT_EQ(font.get_font_metrics(), FontMetrics{});
  });
}

TEST(FontTest, DefineFont4WithoutDataIsAnEmptyCffFont) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // The name is given with its length of 8 because it holds a NUL, at which a plain C string
    // would end.
    swf::DefineFont4 tag{.id = 3,
                         .is_italic = true,
                         .is_bold = false,
                         .name = swf::SwfStr::from_view(std::string_view("Cff\0tail", 8)),
                         .data = std::nullopt};
    // This way of building can fail, so the result is checked before use. A tag without font data
    // is no failure.
    const auto font = Font::from_font4_tag(mc, tag, SwfEncoding::Utf8);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->font_type(), FontType::EmbeddedCFF);
    EXPECT_EQ(font->scale(), 1.0f);
    EXPECT_TRUE(font->has_layout());
    EXPECT_TRUE(std::holds_alternative<EmptyGlyphs>(font->source()));
    EXPECT_TRUE(font->descriptor().is_italic);
    // The name of this tag is cut at its NUL, whereas from_swf_tag keeps a name whole.
    EXPECT_EQ(font->descriptor().name, wstr::WStr::from_latin1("Cff"));
  });
}

TEST(FontTest, DescriptorNames) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    auto tag = font2({glyph('a', 1)});
    static const char name[] = "Caf\xC3\xA9 Bold\0X";
    // Subtracting 1 drops the literal's own terminator and keeps the NUL inside. The record gets
    // 12 bytes, and since the accented letter takes two of them, the name below has 11 units.
    tag.name = swf::SwfStr(reinterpret_cast<const std::uint8_t*>(name), sizeof name - 1);
    tag.flags = swf::FontFlag::IS_BOLD;
    const Font font = Font::from_swf_tag(mc, fx.backend, tag, SwfEncoding::Utf8, FontType::Embedded);
    // The record's name is kept whole; a name from parts is cut at its NUL.
    EXPECT_EQ(font.descriptor().name.len(), 11u);
    // The first nine units are compared, which leaves out the NUL and the X behind it.
    EXPECT_EQ(font.descriptor().lowercase_name.as_wstr().slice(0, 9),
              wstr::WString::from_utf8_parts("caf\xC3\xA9 bold"));
    EXPECT_TRUE(font.descriptor().is_bold);
    EXPECT_FALSE(font.descriptor().is_italic);
    const auto parts = FontDescriptor::from_parts(wstr::WString::from_utf8_parts(std::string("AbC\0d", 5)), false,
                                                  true);
    EXPECT_EQ(parts.name, wstr::WStr::from_latin1("AbC"));
    // The lower-case name is cut at the same place, so both names have the same length.
    EXPECT_EQ(parts.lowercase_name, wstr::WStr::from_latin1("abc"));
    // Movies below version 6 write their names in windows-1252.
    static const char legacy[] = "\x80uro";
    tag.name = swf::SwfStr::from_view(legacy);
    // Byte 0x80 is the euro sign in windows-1252 but not valid on its own in UTF-8, so the caller
    // has to pass the encoding that fits the movie.
    const Font old = Font::from_swf_tag(mc, fx.backend, tag, SwfEncoding::Windows1252, FontType::Embedded);
    EXPECT_EQ(old.descriptor().name, wstr::WString::from_utf8_parts("\u20ACuro"));
  });
}

TEST(FontTest, AsciiGlyphsRegisterAtBuildOthersOnFirstDraw) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 1), glyph(0xE9, 1), glyph(127, 1)}),
                                         SwfEncoding::Utf8, FontType::Embedded);
    // 'a' and 127 are registered before anything is drawn, so 127 still counts as ASCII; 0xE9 is
    // left for its first draw.
    EXPECT_EQ(fx.backend.shapes().size(), 2u);
    render::CommandList commands;
    render::TransformStack transforms;
    GlyphRenderContext context{fx.backend, commands, transforms};
    const Glyph* e_acute = font.get_glyph_for_char(0xE9);
    ASSERT_NE(e_acute, nullptr);
    e_acute->render(context);
    // The first draw of 0xE9 adds the third shape, and the second draw uses the stored handle.
    EXPECT_EQ(fx.backend.shapes().size(), 3u);
    e_acute->render(context);
    font.get_glyph_for_char('a')->render(context);
    EXPECT_EQ(fx.backend.shapes().size(), 3u);  // each glyph registers once
    // Three draws give three commands, even though the last two registered nothing new.
    ASSERT_EQ(commands.commands().size(), 3u);
    EXPECT_TRUE(commands.commands()[0].is<render::RenderShape>());
  });
}

TEST(FontTest, GlyphShapeBoundsAndHitTest) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const swf::Rectangle own{swf::Twips(0), swf::Twips(50), swf::Twips(0), swf::Twips(50)};
    // Bounds without width or height: used as they are, they would let no hit test near the
    // outline succeed.
    const swf::Rectangle degenerate{swf::Twips(7), swf::Twips(7), swf::Twips(7), swf::Twips(7)};
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 1, own), glyph('b', 1, degenerate)}),
                                         SwfEncoding::Utf8, FontType::Embedded);
    // Reaches into the glyph's variant for the shape made from the record. It is meant for
    // characters the font has, as a missing glyph would be a null pointer here.
    const auto shape_of = [&](char32_t c) -> const swf::DefineShape& {
      return std::get<std::shared_ptr<SwfGlyphShape>>(font.get_glyph_for_char(c)->shape)->built();
    };
    // Usable own bounds are kept; degenerate ones are replaced by the outline's.
    EXPECT_EQ(shape_of('a').shape_bounds, own);
    EXPECT_EQ(shape_of('b').shape_bounds,
              (swf::Rectangle{swf::Twips(0), swf::Twips(100), swf::Twips(0), swf::Twips(100)}));
    // With the non-zero rule, contours that overlap in the same direction stay filled, where the
    // even-odd rule would leave a hole.
    EXPECT_TRUE(shape_of('a').flags & swf::ShapeFlag::NON_ZERO_WINDING_RULE);
    const auto identity = render::Matrix::identity();
    const Glyph& a = *font.get_glyph_for_char('a');
    const Glyph& b = *font.get_glyph_for_char('b');
    struct Case {
      const Glyph* glyph;
      std::int32_t x, y;
      bool hit;
    };
    // A hit needs both the bounds and the outline. 'b' has bounds replaced by 0 to 100, so 50 hits
    // and 150 misses; 'a' keeps its own 0 to 50, so 40 hits.
    for (const Case c : {Case{&b, 50, 50, true}, Case{&b, 150, 50, false}, Case{&a, 40, 40, true},
                         Case{&a, 80, 80, false} /* in the outline, outside the own bounds */}) {
      EXPECT_EQ(c.glyph->hit_test({swf::Twips(c.x), swf::Twips(c.y)}, identity), c.hit) << c.x << "," << c.y;
    }
  });
}

TEST(FontTest, ExternalGlyphsAreAskedOnceAndBitmapFailureIsLoggedOnce) {
  FontArena fx;
  // Set before any glyph exists, so the registration of the bitmap fails when a handle is first
  // asked for.
  fx.backend.register_bitmap_failure = render::Error::too_large();
  auto renderer = std::make_shared<test::BitmapGlyphRenderer>();
  fx.run([&](gc::Mutation& mc, auto&) {
    const Font font = Font::from_renderer(mc, FontDescriptor::from_parts(wstr::WStr::from_latin1("Host"), false, false),
                                          renderer);
    EXPECT_EQ(font.scale(), 20.0f);
    EXPECT_EQ(font.get_glyph_for_char('y'), nullptr);
    EXPECT_EQ(font.get_glyph_for_char('y'), nullptr);
    const Glyph* x = font.get_glyph_for_char('x');
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(font.get_glyph_for_char('x'), x);
    // Four lookups make two calls: the missing 'y' is remembered just like the found 'x'. Without
    // that, text with an unsupported character would ask the renderer again on each lookup.
    EXPECT_EQ(renderer->glyph_calls, 2);
    // This glyph has no outline to test against, so a point far outside it still counts as a hit.
    EXPECT_TRUE(x->hit_test({swf::Twips(9999), swf::Twips(9999)}, render::Matrix::identity()));

    base::log::Capture capture("error");
    // Stands for three frames of drawing. A failed registration gives an empty handle, which a
    // caller has to accept as nothing to draw.
    for (int frame = 0; frame < 3; ++frame)
      EXPECT_TRUE(std::holds_alternative<std::monostate>(x->shape_handle(fx.backend)));
    // One record after three tries: the glyph remembers the failure, or the log would get the same
    // error in each frame.
    EXPECT_EQ(capture.records().size(), 1u);
    EXPECT_TRUE(capture.contains(LOG_TARGET_FONT, base::log::Level::Error, "Failed to register glyph as a bitmap"));
  });
}

TEST(FontTest, BitmapGlyphDrawsAtItsOffset) {
  FontArena fx;
  auto renderer = std::make_shared<test::BitmapGlyphRenderer>();
  fx.run([&](gc::Mutation& mc, auto&) {
    const Font font = Font::from_renderer(mc, FontDescriptor::from_parts(wstr::WStr::from_latin1("Host"), false, false),
                                          renderer);
    render::CommandList commands;
    render::TransformStack transforms;
    GlyphRenderContext context{fx.backend, commands, transforms};
    font.get_glyph_for_char('x')->render(context);
    ASSERT_EQ(commands.commands().size(), 1u);
    const auto& draw = std::get<render::RenderBitmap>(commands.commands()[0]);
    // The bitmap's own offset is added to the transform; -20 twips move it one pixel to the left.
    EXPECT_EQ(draw.transform.matrix.tx, swf::Twips(-20));
    EXPECT_TRUE(draw.smoothing);
    // The offset is pushed for this draw alone and popped afterwards.
    EXPECT_EQ(transforms.depth(), 1u);
  });
}

TEST(FontTest, DejaVuSansFromFile) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, test::FontRoot& root) {
    const auto font = Font::from_font_file(
        mc, FontDescriptor::from_parts(wstr::WStr::from_latin1("DejaVu Sans"), false, false),
        test::file_data(test::DEJAVU_SANS), 0, FontType::Device);
    ASSERT_TRUE(font) << font.error().message;
    // The root must hold the font before this run ends, or the collection further down would be
    // free to take it.
    root.fonts.push_back(*font);
    // The scale is the number of units per em that the file states, not a fixed value as for SWF
    // records.
    EXPECT_EQ(font->scale(), 2048.0f);
    // The descent is given as a positive distance below the baseline, as in the layout block of a
    // SWF record.
    EXPECT_EQ(font->get_font_metrics(), (FontMetrics{2048.0f, 1901, 483, 0}));
    EXPECT_TRUE(font->has_layout());
    EXPECT_TRUE(font->has_kerning_info());
    const Glyph* space = font->get_glyph_for_char(' ');
    ASSERT_NE(space, nullptr);
    // A space is a glyph without a shape, not a missing glyph: the pointer is valid and its
    // advance of 651 still moves the pen.
    EXPECT_TRUE(space->is_none());
    EXPECT_EQ(space->advance, 651);
    const Glyph* a = font->get_glyph_for_char('A');
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->is_drawing());
    EXPECT_EQ(a->advance, 1401);
    EXPECT_EQ(font->get_glyph_for_char('A'), a);  // traced once
    // The outline sits above the baseline: y is negated into the drawing. The left
    // leg is hit, the counter above the bar is not.
    const auto& bounds = std::get<Drawing>(a->shape).shape_bounds();
    EXPECT_LT(bounds.y_min.value, -1000);
    // The points are font units, 2048 to the em, though they are passed as twips, because the
    // matrix is the identity.
    EXPECT_TRUE(a->hit_test({swf::Twips(150), swf::Twips(-100)}, render::Matrix::identity()));
    EXPECT_FALSE(a->hit_test({swf::Twips(700), swf::Twips(-1000)}, render::Matrix::identity()));  // the counter
    EXPECT_NE(std::get<render::ShapeHandle>(a->shape_handle(fx.backend)), nullptr);
    // Glyphs of a font file are fetched by character here; asking by index gives null.
    EXPECT_EQ(font->get_glyph(0), nullptr);
    // A character the file does not cover gives null and no substitute glyph, which lets a font
    // set go on to its next font.
    EXPECT_EQ(font->get_glyph_for_char(U'\U000E0001'), nullptr);
  });
  // Fonts survive a collection while the root holds them.
  fx.arena.collect_all();
  // 'B' was not looked up before the collection, so its outline is traced only now, and the font's
  // file data must have survived as well.
  fx.run([&](gc::Mutation&, test::FontRoot& root) { EXPECT_NE(root.fonts[0].get_glyph_for_char('B'), nullptr); });
}

// The bytes of a font file directory naming the given tables, each 4 bytes of zeros.
std::vector<std::uint8_t> sfnt_with_tables(std::vector<const char*> tags) {
  // The four bytes of version 1.0, with which a TrueType file begins. Numbers in this format are
  // big-endian, so the helpers below write the high byte first.
  std::vector<std::uint8_t> out = {0, 1, 0, 0};
  const auto u16 = [&](std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  };
  // The table count, followed by three search fields that are left at 0.
  u16(static_cast<std::uint32_t>(tags.size()));
  u16(0);
  u16(0);
  u16(0);
  // The header takes 12 bytes and a directory entry 16. With two tables the data starts at 12 + 32
  // = 44 and the second table lies at 48.
  const std::uint32_t data_start = 12 + 16 * static_cast<std::uint32_t>(tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // Four characters are read without a check, so a tag must have at least that many.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(tags[i][k]));
    // An entry is tag, checksum, offset and length, in this order; the checksum is left at 0.
    u32(0);
    u32(data_start + 4 * static_cast<std::uint32_t>(i));
    u32(4);
  }
  // Adds the zeroed table bodies the offsets point to, so two tables make a file of 44 + 8 = 52
  // bytes and no entry reaches past its end.
  out.resize(out.size() + 4 * tags.size(), 0);
  return out;
}

TEST(FontTest, FontFilesThatAreRejected) {
  auto dejavu = test::read_bytes(test::DEJAVU_SANS);
  auto truncated = dejavu;
  // Keeps the start of the file, so the signature is right but most of the data it refers to is
  // gone.
  truncated.resize(2000);
  auto scrambled = dejavu;
  // Starts after the 12-byte header, so the file still looks like a font while its directory and
  // tables are damaged. A step of 7 touches each 16-byte directory entry at least twice.
  for (std::size_t i = 12; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t index;
  };
  // The cases fail at different depths: no bytes, a wrong signature, missing data, a face the file
  // does not have, and a readable directory that lacks needed tables.
  std::vector<Case> cases = {
      {"empty", {}, 0},
      {"not a font", std::vector<std::uint8_t>(64, 0x41), 0},
      {"truncated", truncated, 0},
      {"face index out of range", dejavu, 3},
      {"no hhea or maxp", sfnt_with_tables({"cmap", "head"}), 0},
  };
  FontArena fx;
  for (const auto& c : cases) {
    fx.run([&](gc::Mutation& mc, auto&) {
      const auto font = Font::from_font_file(
          mc, FontDescriptor{}, std::make_shared<const std::vector<std::uint8_t>>(c.bytes), c.index, FontType::Device);
      // A rejected file comes back as an empty result with an error and not as an exception, so
      // one bad file does not stop the others.
      EXPECT_FALSE(font) << c.name;
    });
  }
  // Scrambled bytes may or may not open; whatever opens answers lookups without harm.
  fx.run([&](gc::Mutation& mc, auto&) {
    const auto font = Font::from_font_file(
        mc, FontDescriptor{}, std::make_shared<const std::vector<std::uint8_t>>(scrambled), 0, FontType::Device);
    // Both outcomes are accepted, so nothing is asserted from here on; the test passes if the loop
    // runs to its end.
    if (!font) return;
    for (char32_t c = 0; c < 512; ++c) {
      // Asking for the handle takes a found glyph past the lookup to its registration, so a
      // damaged outline is used as well and not just a damaged character table.
      if (const Glyph* g = font->get_glyph_for_char(c)) g->shape_handle(fx.backend);
      (void)font->get_kerning_offset(c, 'A');
    }
  });
}

}  // namespace
}  // namespace kestrune::font

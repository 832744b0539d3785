// Static text: drawing its records, point tests, its plain text and text snapshots.
#include <gtest/gtest.h>

#include <climits>

#include "core/display_object/display_object.hpp"
#include "core/display_object/text.hpp"
#include "core/library/movie_library.hpp"
#include "../font/font_fixtures.hpp"
#include "display_fixture.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace text_test {

constexpr std::uint16_t FONT_ID = 1;
constexpr std::uint16_t NOT_A_FONT_ID = 2;
// Units in one EM and the side of each glyph square. A record of height h scales by h / 1024, so
// height 512 gives 0.5 and height 200 draws squares of 200 twips.
constexpr std::int32_t EM = 1024;

swf::GlyphEntry entry(std::uint32_t index, std::int32_t advance) { return {index, swf::Twips(advance)}; }

// Sets no font id, height, offset or colour. After another record it goes on with that record's
// font and height from the position reached; as the first record it has no font to use.
swf::TextRecord record(std::vector<swf::GlyphEntry> glyphs) {
  swf::TextRecord r;
  r.glyphs = std::move(glyphs);
  return r;
}

swf::TextRecord font_record(std::uint16_t font_id, std::int32_t height, std::vector<swf::GlyphEntry> glyphs) {
  swf::TextRecord r = record(std::move(glyphs));
  r.font_id = font_id;
  r.height = swf::Twips(height);
  return r;
}

// A movie library with a font of two EM squares ('a' and 'b') under FONT_ID
// and a non-font character under NOT_A_FONT_ID.
struct TextFixture {
  test::DisplayArena fx;
  Library library;
  render::testing::RecordingRenderBackend backend;

  TextFixture() {
    fx.run([&](DisplayContext& ctx) {
      swf::DefineFont2 tag;
      tag.version = 2;
      // The glyphs' own advances are 0, so the distances checked below come from the record
      // entries.
      tag.glyphs = {
          swf::Glyph{.shape_records = font::test::square(EM), .code = 'a', .advance = 0, .bounds = std::nullopt},
          swf::Glyph{.shape_records = font::test::square(EM), .code = 'b', .advance = 0, .bounds = std::nullopt}};
      auto& movie = library.library_for_movie_mut(fx.avm1_movie);
      const auto font = font::Font::from_swf_tag(ctx.mc, backend, tag, SwfEncoding::Utf8, font::FontType::Embedded);
      movie.register_character(FONT_ID, Character{.tag = CharacterTag::Font, .font_object = font});
      movie.register_character(NOT_A_FONT_ID, Character{.tag = CharacterTag::BinaryData});
    });
  }

  // Bounds are given as x range, then y range. They are passed in, not worked out from the
  // records, so hit tests can tell a point inside the bounds from one on a glyph.
  DisplayObject make_text(DisplayContext& ctx, std::vector<swf::TextRecord> records,
                          swf::Rectangle bounds = {swf::Twips(0), swf::Twips(4000), swf::Twips(0), swf::Twips(400)}) {
    swf::DefineText tag;
    tag.id = 9;
    tag.bounds = bounds;
    tag.records = std::move(records);
    return text::from_swf_tag(ctx.mc, fx.avm1_movie, tag);
  }

  // Returns the shape commands in drawing order; std::get throws on another kind of command and so
  // fails the test. The depth check demands that render_self pops whatever it pushes.
  std::vector<render::RenderShape> draw(DisplayObject object) {
    render::CommandList commands;
    render::TransformStack transforms;
    font::GlyphRenderContext glyphs{backend, commands, transforms};
    TextRenderContext context{glyphs, library};
    text::render_self(object, context);
    EXPECT_EQ(transforms.depth(), 1u);
    std::vector<render::RenderShape> shapes;
    for (const auto& command : commands.commands()) shapes.push_back(std::get<render::RenderShape>(command));
    return shapes;
  }
};

// The first glyph moves the pen from 0 to 600. Index 7 is outside the two-glyph font, so neither
// it nor its advance of 999 counts, and the next glyph lands at 600 and takes the pen to 1000. The
// second record restarts at 200 with y still 300 and ends at 210. The record whose id is no font
// is dropped with its advance of 5000, so the last glyph lands at 210, 300.
TEST(TextTest, RecordsPlaceGlyphsAbsolutelyAndSkipBadIndices) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    swf::TextRecord first = font_record(FONT_ID, 512, {entry(0, 600), entry(7, 999), entry(1, 400)});
    first.y_offset = swf::Twips(300);
    swf::TextRecord second = record({entry(0, 10)});
    second.x_offset = swf::Twips(200);  // absolute, not added to the 1000 reached
    swf::TextRecord skipped = font_record(NOT_A_FONT_ID, 512, {entry(0, 5000)});
    swf::TextRecord last = font_record(FONT_ID, 512, {entry(1, 0)});
    const auto shapes = t.draw(t.make_text(ctx, {first, second, skipped, last}));
    struct Place {
      std::int32_t tx, ty;
    };
    const std::vector<Place> expected = {{0, 300}, {600, 300}, {200, 300}, {210, 300}};
    ASSERT_EQ(shapes.size(), expected.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_EQ(shapes[i].transform.matrix.tx.value, expected[i].tx) << i;
      EXPECT_EQ(shapes[i].transform.matrix.ty.value, expected[i].ty) << i;
      EXPECT_FLOAT_EQ(shapes[i].transform.matrix.a, 0.5f);
    }
  });
}

// A multiplier of 256 means one. The cases fit value * 256 / 255 rounded down: 255 gives 256, 254
// gives 254 and 128 gives 128. A record with no colour gives zero for all four multipliers, alpha
// included, yet its glyph is still emitted.
TEST(TextTest, ColourMultipliersComeFromTheRecordColour) {
  struct Case {
    std::optional<swf::Color> color;
    std::int16_t r, g, b, a;
  };
  for (const Case c : {Case{std::nullopt, 0, 0, 0, 0}, Case{swf::Color{255, 0, 0, 128}, 256, 0, 0, 128},
                       Case{swf::Color{1, 254, 255, 255}, 1, 254, 256, 256}}) {
    TextFixture t;
    t.fx.run([&](DisplayContext& ctx) {
      swf::TextRecord r = font_record(FONT_ID, 1024, {entry(0, 0)});
      r.color = c.color;
      const auto shapes = t.draw(t.make_text(ctx, {r}));
      ASSERT_EQ(shapes.size(), 1u);
      const auto& ct = shapes[0].transform.color_transform;
      EXPECT_EQ(ct.r_multiply.raw, c.r);
      EXPECT_EQ(ct.g_multiply.raw, c.g);
      EXPECT_EQ(ct.b_multiply.raw, c.b);
      EXPECT_EQ(ct.a_multiply.raw, c.a);
      EXPECT_EQ(ct.r_add, 0);
    });
  }
}

// Checks the second glyph, whose place has both parts: the matrix gives 1000 and the first glyph's
// advance 100, so x is 1100, while y is the matrix's -40 alone.
TEST(TextTest, TextTransformIsAppliedToEveryGlyph) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    swf::DefineText tag;
    tag.matrix.tx = swf::Twips(1000);
    tag.matrix.ty = swf::Twips(-40);
    tag.records = {font_record(FONT_ID, 1024, {entry(0, 100), entry(1, 0)})};
    const auto shapes = t.draw(text::from_swf_tag(ctx.mc, t.fx.avm1_movie, tag));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].transform.matrix.tx.value, 1100);
    EXPECT_EQ(shapes[1].transform.matrix.ty.value, -40);
  });
}

// A plain text is hit only on its glyphs, here 0 to 200 and 300 to 500 across, so 250 misses. With
// advanced rendering the bounds decide: 250 hits, while 5000 lies past their 4000. Invisibility
// counts only when the caller passes skip_invisible.
TEST(TextTest, HitTests) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    // Glyphs of 200 twips at x 0 and 300.
    const auto plain = t.make_text(ctx, {font_record(FONT_ID, 200, {entry(0, 300), entry(1, 300)})});
    // Same records as plain, so a different result comes from the render settings.
    const auto advanced = t.make_text(ctx, {font_record(FONT_ID, 200, {entry(0, 300), entry(1, 300)})});
    text::set_render_settings(ctx.mc, advanced,
                              TextRenderSettings::from_csm(swf::CsmTextSettings{.id = 9,
                                                                                .use_advanced_rendering = true,
                                                                                .grid_fit = swf::TextGridFit::SubPixel,
                                                                                .thickness = 1,
                                                                                .sharpness = 2}));
    // Height 0 first: the whole test misses, though the next record would hit.
    const auto flat = t.make_text(ctx,
                                  {font_record(FONT_ID, 0, {entry(0, 0)}), font_record(FONT_ID, 200, {entry(0, 0)})});
    const auto hidden = t.make_text(ctx, {font_record(FONT_ID, 200, {entry(0, 0)})});
    display_object::set_visible(ctx, hidden, false);
    struct Case {
      const char* name;
      DisplayObject object;
      std::int32_t x, y;
      std::uint8_t options;
      bool hit;
    };
    const std::vector<Case> cases = {
        {"on the first glyph", plain, 100, 100, 0, true},
        {"on the second glyph", plain, 350, 150, 0, true},
        {"between glyphs", plain, 250, 100, 0, false},
        {"outside the bounds", plain, 100, 500, 0, false},
        {"advanced, between glyphs", advanced, 250, 100, 0, true},
        {"advanced, outside the bounds", advanced, 5000, 100, 0, false},
        {"height 0 first", flat, 100, 100, 0, false},
        {"invisible, not skipped", hidden, 100, 100, 0, true},
        {"invisible, skipped", hidden, 100, 100, hit_test_options::skip_invisible, false},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(text::hit_test_shape(c.object, t.library, {swf::Twips(c.x), swf::Twips(c.y)}, c.options), c.hit)
          << c.name;
    }
    // The object's own matrix moves what is hit.
    display_object::set_x(ctx.mc, plain, swf::Twips(1000));
    EXPECT_TRUE(text::hit_test_shape(plain, t.library, {swf::Twips(1100), swf::Twips(100)}, 0));
    EXPECT_FALSE(text::hit_test_shape(plain, t.library, {swf::Twips(100), swf::Twips(100)}, 0));
  });
}

// Settings without advanced rendering drop the tag's thickness 3 and sharpness 4 and hold 0 for
// both. An instance takes over the settings its prototype has when copied, so the prototype is
// tuned before instantiate.
TEST(TextTest, RenderSettingsAndInstances) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    const auto prototype = t.make_text(ctx, {font_record(FONT_ID, 200, {entry(0, 0)})});
    EXPECT_EQ(text::payload(prototype)->render_settings, TextRenderSettings{});
    const swf::CsmTextSettings not_advanced{
        .id = 9, .use_advanced_rendering = false, .grid_fit = swf::TextGridFit::None, .thickness = 3, .sharpness = 4};
    EXPECT_EQ(TextRenderSettings::from_csm(not_advanced), (TextRenderSettings{false, 1, 0, 0}));
    const TextRenderSettings tuned{true, 2, 1.5f, -2.0f};
    text::set_render_settings(ctx.mc, prototype, tuned);
    const auto instance = text::instantiate(ctx.mc, prototype);
    EXPECT_EQ(instance.kind, DisplayObjectKind::Text);
    EXPECT_EQ(text::payload(instance)->render_settings, tuned);
    EXPECT_EQ(text::payload(instance)->static_data, text::payload(prototype)->static_data);
    EXPECT_EQ(instance.get().own_bounds, prototype.get().own_bounds);
    EXPECT_EQ(t.draw(instance).size(), 1u);
    // A text character registered without its records draws and answers nothing.
    const auto placeholder = display_object::make(ctx.mc, DisplayObjectKind::Text, t.fx.avm1_movie);
    // The Text kind does not promise a payload: render_self, text and hit_test_shape each have to
    // cope with null, giving no shapes, no value and no hit.
    EXPECT_EQ(text::payload(placeholder), nullptr);
    EXPECT_TRUE(t.draw(placeholder).empty());
    EXPECT_FALSE(text::text(placeholder, t.library));
    EXPECT_FALSE(text::hit_test_shape(placeholder, t.library, {}, 0));
  });
}

// A first record without a usable font makes the whole result nullopt, even if a later one names a
// real font, whereas no records at all give an empty string. A glyph index out of range is just
// left out. In the first case the second record reads its glyph from the font before it, which
// adds the last letter of "aba".
TEST(TextTest, PlainText) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    struct Case {
      const char* name;
      std::vector<swf::TextRecord> records;
      std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"glyph characters, bad index skipped",
         {font_record(FONT_ID, 100, {entry(0, 0), entry(1, 0), entry(UINT32_MAX, 0)}), record({entry(0, 0)})},
         "aba"},
        {"no font id first", {record({entry(0, 0)}), font_record(FONT_ID, 100, {entry(0, 0)})}, std::nullopt},
        {"not a font", {font_record(NOT_A_FONT_ID, 100, {entry(0, 0)})}, std::nullopt},
        {"unknown id", {font_record(77, 100, {entry(0, 0)})}, std::nullopt},
        {"no records", {}, ""},
    };
    for (const auto& c : cases) {
      const auto got = text::text(t.make_text(ctx, c.records), t.library);
      ASSERT_EQ(got.has_value(), c.text.has_value()) << c.name;
      if (got) {
        EXPECT_EQ(got->as_wstr().to_utf8_lossy().view(), *c.text) << c.name;
      }
    }
  });
}

// Each start is the index of the entry's first character in the joined text: "ab" and "cd" get 0
// and 2. It is counted in UTF-8 bytes, which match characters only for ASCII strings.
std::vector<TextSnapshotEntry> entries(DisplayObject any, std::vector<std::string_view> texts) {
  std::vector<TextSnapshotEntry> out;
  std::int64_t start = 0;
  for (const auto text : texts) {
    out.push_back({any, wstr::WString::from_utf8_parts(text), start});
    start += static_cast<std::int64_t>(text.size());
  }
  return out;
}

// The range is half open and yields at least one character where there is text. The cases fit
// bringing from into 0 to 3 first, then raising to to at least from + 1: 5..9 gives 3..4, "d", and
// 2..1 gives 2..3, "c". In that order from + 1 cannot overflow at INT32_MAX. Entries with no text
// give an empty result, without even a newline.
TEST(TextSnapshotTest, GetText) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    const auto e = entries(ctx.stage, {"ab", "cd"});
    struct Case {
      std::int32_t from, to;
      bool line_endings;
      std::string_view text;
    };
    for (const Case c :
         {Case{0, 4, true, "ab\ncd"}, Case{0, 4, false, "abcd"}, Case{1, 3, false, "bc"}, Case{1, 3, true, "b\nc"},
          Case{5, 9, false, "d"}, Case{2, 1, false, "c"}, Case{-5, 1, false, "a"},
          Case{INT32_MIN, INT32_MAX, true, "ab\ncd"}, Case{INT32_MAX, INT32_MIN, false, "d"}}) {
      EXPECT_EQ(TextSnapshot::get_text(e, c.from, c.to, c.line_endings).as_wstr().to_utf8_lossy().view(), c.text)
          << c.from << ".." << c.to;
    }
    EXPECT_TRUE(TextSnapshot::get_text(entries(ctx.stage, {"", ""}), 0, 10, true).is_empty());
  });
}

// Indices count over the joined entries, so "bc" is found at 1 across the border between them. The
// start is inclusive: from 1 it matches, from 2 it does not. Unlike in get_text, a start out of
// range is not clamped but gives -1, as does an empty needle.
TEST(TextSnapshotTest, FindText) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    const auto e = entries(ctx.stage, {"ab", "cd"});
    struct Case {
      std::int32_t start;
      std::string_view needle;
      bool case_sensitive;
      std::int32_t index;
    };
    for (const Case c :
         {Case{0, "BC", true, -1}, Case{0, "BC", false, 1}, Case{2, "BC", false, -1}, Case{1, "bc", true, 1},
          Case{3, "d", true, 3}, Case{0, "", true, -1}, Case{-1, "a", true, -1}, Case{INT32_MAX, "a", true, -1}}) {
      EXPECT_EQ(TextSnapshot::find_text(e, c.start, wstr::WString::from_utf8_parts(c.needle), c.case_sensitive),
                c.index)
          << c.start << " " << c.needle;
    }
  });
}

// Entries follow depth, not the order of placing: ab at 1 comes before ba at 3 though it is placed
// last. The graphic and the text without a font give no entry. ba starts at 2, the length of "ab".
TEST(TextSnapshotTest, MadeFromAClipsStaticTexts) {
  TextFixture t;
  t.fx.run([&](DisplayContext& ctx) {
    const auto clip = display_object::make(ctx.mc, DisplayObjectKind::MovieClip, t.fx.avm1_movie);
    const auto ab = t.make_text(ctx, {font_record(FONT_ID, 100, {entry(0, 0), entry(1, 0)})});
    const auto broken = t.make_text(ctx, {record({entry(0, 0)})});
    const auto ba = t.make_text(ctx, {font_record(FONT_ID, 100, {entry(1, 0), entry(0, 0)})});
    const auto other = display_object::make(ctx.mc, DisplayObjectKind::Graphic, t.fx.avm1_movie);
    display_object::replace_at_depth(ctx, clip, ba, 3);
    display_object::replace_at_depth(ctx, clip, other, 2);
    display_object::replace_at_depth(ctx, clip, broken, 4);
    display_object::replace_at_depth(ctx, clip, ab, 1);
    const auto snapshot = TextSnapshot::make(clip, t.library);
    ASSERT_EQ(snapshot.entries().size(), 2u);
    EXPECT_EQ(snapshot.entries()[0].text, ab);
    EXPECT_EQ(snapshot.entries()[1].start, 2);
    EXPECT_EQ(TextSnapshot::get_text(snapshot.entries(), 0, 4, false).as_wstr().to_utf8_lossy().view(), "abba");
  });
}

}  // namespace
}  // namespace kestrune

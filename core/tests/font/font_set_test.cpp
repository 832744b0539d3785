// The glyph walk of a text run: font choice, kerning, rounding, letter
// spacing, surrogates, placement, and the four glyph functions.
#include <gtest/gtest.h>

#include "core/font/font_set.hpp"
#include "font_fixtures.hpp"

namespace kestrune::font {
namespace {

using test::font2;
using test::FontArena;
using test::glyph;

// What the walk reported for one glyph. The position counts UTF-16 units of the text, x is the pen
// before the glyph is advanced, and tx, ty and scale are read out of the glyph's transform.
struct Placed {
  std::uint32_t position;
  char32_t character;
  std::int32_t advance;
  std::int32_t x;
  std::int32_t tx;
  std::int32_t ty;
  float scale;
  // Floats are compared exactly here, so an expected scale has to be computed by the same
  // division, such as 200.0f / 1024, and not typed as a rounded decimal.
  bool operator==(const Placed&) const = default;
};

// Runs evaluate from an identity transform, so the recorded translation and scale are those the
// walk itself applied to the glyph.
std::vector<Placed> walk(const FontSet& set, wstr::WStr text, EvalParameters params) {
  std::vector<Placed> out;
  set.evaluate(
      text, render::Transform{}, params,
      [&](std::uint32_t position, const render::Transform& t, const Glyph& g, std::int32_t advance, std::int32_t x) {
        out.push_back({position, g.character, advance, x, t.matrix.tx.value, t.matrix.ty.value, t.matrix.a});
      });
  return out;
}

std::vector<std::int32_t> advances(const std::vector<Placed>& placed) {
  std::vector<std::int32_t> out;
  for (const auto& p : placed) out.push_back(p.advance);
  return out;
}

// Takes raw UTF-16 units, so a test can build lone surrogates, which a Latin-1 string cannot hold.
wstr::WString text(std::u16string_view units) { return wstr::WStr::from_wide(units).to_owned(); }

// The ascent sets the baseline of vector glyphs and the pairs feed the kerning; descent and
// leading stay 0.
swf::FontLayout layout(std::uint16_t ascent, std::vector<swf::KerningRecord> kerning = {}) {
  return swf::FontLayout{.ascent = ascent, .descent = 0, .leading = 0, .kerning = std::move(kerning)};
}

// A set needs a main font, so an empty list gives an empty optional that the caller has to check.
TEST(FontSetTest, EmptyListGivesNoSet) { EXPECT_FALSE(FontSet::make({})); }

TEST(FontSetTest, KerningRule) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // A version 2 record has scale 1024, so at height 1024 the advances below are the record's own
    // numbers.
    const auto tag = font2({glyph('A', 600), glyph('V', 500)}, 2, layout(0, {{'A', 'V', swf::Twips(-100)}}));
    const Font embedded = Font::from_swf_tag(mc, fx.backend, tag, SwfEncoding::Utf8, FontType::Embedded);
    const Font device = Font::from_swf_tag(mc, fx.backend, tag, SwfEncoding::Utf8, FontType::Device);
    // Kerning looks at the next character. The first A stands before V, 600 - 100 = 500; V before
    // A has no pair and keeps 500; the last A has nothing after it and keeps 600.
    const auto av = wstr::WStr::from_latin1("AVA");
    struct Case {
      const Font* font;
      bool kerning;
      std::vector<std::int32_t> advances;
    };
    // The flag matters for the embedded font, while the device font kerns even with it off. Its
    // advances are multiples of 20, so pixel rounding does not disturb the numbers.
    for (const Case& c : {Case{&embedded, false, {600, 500, 600}}, Case{&embedded, true, {500, 500, 600}},
                          Case{&device, false, {500, 500, 600}}}) {
      const auto set = FontSet::make({*c.font});
      EXPECT_EQ(advances(walk(*set, av, {.height = 1024, .letter_spacing = 0, .kerning = c.kerning})), c.advances)
          << int(c.font->font_type()) << c.kerning;
    }
  });
}

TEST(FontSetTest, DeviceRoundingAndLetterSpacing) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const auto tag = font2({glyph('a', 150), glyph('b', 200)});
    const Font device = Font::from_swf_tag(mc, fx.backend, tag, SwfEncoding::Utf8, FontType::Device);
    const Font embedded = Font::from_swf_tag(mc, fx.backend, tag, SwfEncoding::Utf8, FontType::Embedded);
    struct Case {
      const Font* font;
      char character;
      std::int32_t spacing;
      std::int32_t advance;
    };
    // A device font works in whole pixels of 20 twips: 'a' is 7.5 px and becomes 8, or 160, and a
    // spacing of 70 is 3.5 px and becomes 4, so 'b' gives 200 + 80 = 280. An embedded font adds
    // the spacing unrounded, 200 + 30 = 230, and may step backwards, 150 - 160 = -10.
    for (const Case c :
         {Case{&device, 'a', -160, 160} /* 150 rounds to 160; 160 - 160 is not above 0 */, Case{&device, 'a', 0, 160},
          Case{&device, 'b', 30, 240} /* 1.5 px to even: 2 px */,
          Case{&device, 'b', 50, 240} /* 2.5 px to even: 2 px */, Case{&device, 'b', 70, 280},
          Case{&embedded, 'b', 30, 230}, Case{&embedded, 'b', 50, 250}, Case{&embedded, 'a', -160, -10}}) {
      // The closing 0 ends the string, so the run holds one character.
      const char s[2] = {c.character, 0};
      const auto placed = walk(*FontSet::make({*c.font}), wstr::WStr::from_latin1(s),
                               {.height = 1024, .letter_spacing = c.spacing, .kerning = false});
      ASSERT_EQ(placed.size(), 1u);
      EXPECT_EQ(placed[0].advance, c.advance) << c.character << " " << c.spacing << " " << int(c.font->font_type());
    }
  });
}

TEST(FontSetTest, SurrogatesMissingGlyphsAndPlacement) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // At height 200 a unit is 200 / 1024 twips: 'a' advances 200, U+FFFD advances 100, and the
    // ascent of 512 puts the baseline at 100.
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 1024), glyph(0xFFFD, 512)}, 2, layout(512)),
                                         SwfEncoding::Utf8, FontType::Embedded);
    // a, U+1F600 (a pair, no glyph), a lone low surrogate (read as U+FFFD), a.
    const auto run = text(
        u"a\xD83D\xDE00\xDC00"
        u"a");
    const auto placed = walk(*FontSet::make({font}), run, {.height = 200, .letter_spacing = 0, .kerning = false});
    // Positions jump from 1 to 3 because the pair takes two units. Its missing glyph is still
    // reported, but with advance 0, so the next glyph starts at the same x of 200.
    const std::vector<Placed> expected = {
        {0, U'a', 200, 0, 0, 100, 200.0f / 1024},
        {1, U'\U0001F600', 0, 200, 200, 100, 200.0f / 1024},  // the empty glyph, at the current x
        {3, U'\uFFFD', 100, 200, 200, 100, 200.0f / 1024},
        {4, U'a', 200, 300, 300, 100, 200.0f / 1024},
    };
    EXPECT_EQ(placed, expected);
  });
}

TEST(FontSetTest, FallbackGlyphsScaleByTheirFontAndKernByTheMain) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // The main font has a pair for 'c' and 'a' but no glyph for 'c': kerning is looked up by
    // character, so it works for glyphs taken from a fallback.
    const Font main = Font::from_swf_tag(mc, fx.backend,
                                         font2({glyph('a', 1024)}, 2, layout(0, {{'c', 'a', swf::Twips(1024)}})),
                                         SwfEncoding::Utf8, FontType::Embedded);
    const Font first = Font::from_swf_tag(mc, fx.backend, font2({glyph('b', 1024)}), SwfEncoding::Utf8,
                                          FontType::Embedded);
    // A version 3 record has scale 20480, so this glyph is as wide as the 1024 units of the other
    // two fonts.
    const Font second = Font::from_swf_tag(mc, fx.backend, font2({glyph('c', 20480)}, 3), SwfEncoding::Utf8,
                                           FontType::Embedded);
    const auto placed = walk(*FontSet::make({main, first, second}), wstr::WStr::from_latin1("bca"),
                             {.height = 100, .letter_spacing = 0, .kerning = true});
    ASSERT_EQ(placed.size(), 3u);
    // 'b' is not in the main font and comes from the first fallback, 1024 * 100 / 1024 = 100.
    EXPECT_EQ(placed[0].advance, 100);
    // (20480 + the main font's 1024) scaled by the second fallback's 20480.
    EXPECT_EQ(placed[1].advance, 105);
    EXPECT_FLOAT_EQ(placed[1].scale, 100.0f / 20480);
    // The pen adds up the scaled advances of different fonts, 100 + 105.
    EXPECT_EQ(placed[2].x, 205);
  });
}

TEST(FontSetTest, BitmapGlyphsSitAtZeroVectorGlyphsAtTheBaseline) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    // With height equal to scale the ascent is not changed, so the baseline lies at 800.
    const Font main = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 1024)}, 2, layout(800)), SwfEncoding::Utf8,
                                         FontType::Embedded);
    const Font host = Font::from_renderer(mc, FontDescriptor{}, std::make_shared<test::BitmapGlyphRenderer>());
    const auto placed = walk(*FontSet::make({main, host}), wstr::WStr::from_latin1("ax"),
                             {.height = 1024, .letter_spacing = 0, .kerning = false});
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].ty, 800);
    // The bitmap glyph from the fallback is not moved down to the main font's baseline, whereas
    // the vector glyph beside it is.
    EXPECT_EQ(placed[1].ty, 0);
  });
}

TEST(FontSetTest, XToIndexTable) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 100)}), SwfEncoding::Utf8,
                                         FontType::Embedded);
    const auto set = FontSet::make({font});
    const auto run = wstr::WStr::from_latin1("aa");
    struct Case {
      std::int32_t target;
      std::uint32_t index;
    };
    // The index passes a glyph once the target lies beyond its middle. The glyphs cover 0 to 100
    // and 100 to 200, so 50 stays at 0 and 51 gives 1, while 150 stays at 1 and 151 gives 2. A
    // target left of the run writes nothing.
    for (const Case c : {Case{50, 0}, Case{51, 1}, Case{150, 1}, Case{151, 2}, Case{-10, 77}}) {
      // 77 is no index this run can give, so finding it afterwards proves the result was not
      // touched. A caller must set its own starting value for the same reason.
      std::uint32_t result = 77;
      set->evaluate(run, render::Transform{}, {.height = 1024, .letter_spacing = 0, .kerning = false},
                    XToIndex{c.target, &result, run});
      EXPECT_EQ(result, c.index) << c.target;
    }
    // After a surrogate pair the next boundary is two units on.
    const Font wide = Font::from_swf_tag(mc, fx.backend, font2({glyph(0xFFFD, 100)}), SwfEncoding::Utf8,
                                         FontType::Embedded);
    // The lone surrogate is read as U+FFFD and is 100 wide. The pair after it has no glyph and no
    // width, so the target of 90 is past the first middle, at 50, but short of the pair at 100.
    const auto pair_run = text(u"\xDC00\xD83D\xDE00");
    std::uint32_t result = 0;
    FontSet::make({wide})->evaluate(pair_run, render::Transform{},
                                    {.height = 1024, .letter_spacing = 0, .kerning = false},
                                    XToIndex{90, &result, pair_run});
    EXPECT_EQ(result, 1u);  // the lone surrogate's glyph; the pair has none
  });
}

TEST(FontSetTest, EndPositionsAndRunWidth) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 100), glyph('b', 300)}), SwfEncoding::Utf8,
                                         FontType::Embedded);
    const auto set = FontSet::make({font});
    const EvalParameters params{.height = 1024, .letter_spacing = 0, .kerning = false};
    std::vector<std::int32_t> ends;
    set->evaluate(wstr::WStr::from_latin1("abza"), render::Transform{}, params, CharEndPositions{&ends});
    // 'z' has no glyph, yet it gets an entry that repeats the end before it, 400. Leaving it out
    // would shift the entries of the characters after it.
    EXPECT_EQ(ends, (std::vector<std::int32_t>{100, 400, 400, 500}));
    std::int32_t width = 0;
    set->evaluate(wstr::WStr::from_latin1("abza"), render::Transform{}, params, RunWidth{&width});
    // The width equals the last end position, 100 + 300 + 0 + 100.
    EXPECT_EQ(width, 500);
  });
}

TEST(FontSetTest, DrawingColoursTheSelectionWhiteAndFindsTheCaret) {
  FontArena fx;
  fx.run([&](gc::Mutation& mc, auto&) {
    const Font font = Font::from_swf_tag(mc, fx.backend, font2({glyph('a', 100), glyph(' ', 100, std::nullopt, 0)}),
                                         SwfEncoding::Utf8, FontType::Embedded);
    render::CommandList commands;
    render::TransformStack transforms;
    GlyphRenderContext context{fx.backend, commands, transforms};
    // Green and blue are multiplied by zero, so a glyph that keeps this colour can be told from a
    // selected one, which gets the identity transform.
    render::Transform red;
    red.color_transform.g_multiply = swf::Fixed8::zero();
    red.color_transform.b_multiply = swf::Fixed8::zero();
    struct Case {
      std::optional<std::uint32_t> caret;
      std::optional<std::int32_t> caret_x;
    };
    // The caret counts from the start of the run, unlike the selection, which counts in the whole
    // field: caret 2 lies after two glyphs of 100, at 200. Caret 3 is the end of the run and still
    // gets a position; without a caret nothing is written.
    for (const Case c : {Case{0, 0}, Case{2, 200}, Case{3, 300}, Case{std::nullopt, std::nullopt}}) {
      std::optional<std::int32_t> caret_x;
      // Starts a new list for each row, so the count of three below covers one drawing.
      commands = render::CommandList();
      // Field text "xaaa": the run "aaa" starts at 1, the selection is [3, 2).
      FontSet::make({font})->evaluate(wstr::WStr::from_latin1("aaa"), red,
                                      {.height = 1024, .letter_spacing = 0, .kerning = false},
                                      DrawGlyphs{context, std::pair{3u, 2u}, 1, c.caret, &caret_x});
      EXPECT_EQ(caret_x, c.caret_x);
      // One command per glyph: the caret position is handed back to the caller and not drawn here.
      ASSERT_EQ(commands.commands().size(), 3u);
      const auto colour = [&](std::size_t i) {
        return std::get<render::RenderShape>(commands.commands()[i]).transform.color_transform;
      };
      // The selection ends arrive in reverse, 3 then 2, and still cover field index 2. The run
      // starts at field index 1, so that is its second glyph; the first and third keep the text
      // colour.
      EXPECT_EQ(colour(0), red.color_transform);
      EXPECT_EQ(colour(1), swf::ColorTransform::identity());  // field index 2 is selected
      EXPECT_EQ(colour(2), red.color_transform);
      EXPECT_EQ(std::get<render::RenderShape>(commands.commands()[2]).transform.matrix.tx, swf::Twips(200));
    }
    // Pushes and pops must balance, or the transforms of this text would leak into whatever is
    // drawn next.
    EXPECT_EQ(transforms.depth(), 1u);
  });
}

}  // namespace
}  // namespace kestrune::font

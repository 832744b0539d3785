// The fonts a span resolves to: embedded fonts by the whole name, device
// fonts by each listed name, the built-in families, the guessed family, and
// the empty font with its two log records when nothing is found.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/log.hpp"
#include "layout_fixture.hpp"

namespace kestrune::html {
namespace {

using test::wtext;

// The tests that add a device font read this file from the system, so it has to be installed at
// this path.
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

font::FontFileData file_data(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty buffer; no error is raised here.
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

TextSpan span_named(std::string_view name, bool bold = false, bool italic = false) {
  TextFormat format = test::fixed_format(name);
  format.bold = bold;
  format.italic = italic;
  return TextSpan::with_length_and_format(1, format);
}

std::string main_name(const font::FontSet& set) { return set.main_font().descriptor().name.as_wstr().display(); }
// The empty font has no glyph source, and no fallback font stands beside it in the set, hence the
// size of 1.
bool is_empty_font(const font::FontSet& set) {
  return std::holds_alternative<font::EmptyGlyphs>(set.main_font().source()) && set.fonts().size() == 1;
}

// One arena and one movie serve the whole test: embedded fonts are added under this movie, and
// resolve looks them up with the same one.
struct Resolution {
  test::LayoutArena fx;
  std::shared_ptr<const SwfMovie> movie = test::header_movie(8, false);

  // A device font "DejaVu Sans" that the Sans family names.
  void add_device_sans() {
    fx.run([&](LayoutContext& ctx, test::LayoutRoot& root) {
      root.fonts.font_registry().register_device_font(
          ctx.mc, ctx.renderer,
          font::FontFileDefinition{wtext("DejaVu Sans"), false, false, file_data(DEJAVU_SANS), 0});
      // The family holds a list of names, not fonts, so this name has to match the one registered
      // above.
      root.fonts.font_registry().set_default_font_names(font::DefaultFont::Sans, {wtext("DejaVu Sans")});
    });
  }

  // The name is copied into a plain string inside the callback, so no font leaves the arena run.
  // The flag is written only when the caller passes a pointer.
  std::string resolve(const TextSpan& span, font::FontType type, bool* empty = nullptr) {
    std::string name;
    fx.run([&](LayoutContext& ctx, test::LayoutRoot&) {
      const font::FontSet set = resolve_font(ctx, movie, type, span);
      name = main_name(set);
      if (empty) *empty = is_empty_font(set);
    });
    return name;
  }
};

TEST(FontResolutionTest, EmbeddedFontByItsWholeNameEvenWhenItNamesAFamily) {
  Resolution r;
  r.fx.add_font(r.movie, 1, "_sans");
  r.add_device_sans();
  // Starts as true so that the check below proves resolve has set it.
  bool empty = true;
  EXPECT_EQ(r.resolve(span_named("_sans"), font::FontType::Embedded, &empty), "_sans");
  EXPECT_FALSE(empty);
  // A device-font field never takes the embedded font.
  EXPECT_EQ(r.resolve(span_named("_sans"), font::FontType::Device), "DejaVu Sans");
}

TEST(FontResolutionTest, MissingOrGlyphlessEmbeddedFontsFallThroughToDeviceFonts) {
  Resolution r;
  // The last argument leaves the font without glyphs. It is found under its name but passed over,
  // and since no device font is called "Hollow" or "Absent", both names end at the guessed Sans
  // family.
  r.fx.add_font(r.movie, 1, "Hollow", false);
  r.add_device_sans();
  EXPECT_EQ(r.resolve(span_named("Hollow"), font::FontType::Embedded), "DejaVu Sans");
  EXPECT_EQ(r.resolve(span_named("Absent"), font::FontType::Embedded), "DejaVu Sans");
}

TEST(FontResolutionTest, NameListsAreTriedInOrderAndAFamilyEndsTheList) {
  Resolution r;
  r.add_device_sans();
  // "Foo" is no registered font, so the next name is tried; "_sans" names a family and settles the
  // matter before "Arial" is looked at.
  EXPECT_EQ(r.resolve(span_named("Foo, _sans, Arial"), font::FontType::Device), "DejaVu Sans");
  // A listed device font by its trimmed name.
  EXPECT_EQ(r.resolve(span_named("Foo,  DejaVu Sans "), font::FontType::Device), "DejaVu Sans");
}

TEST(FontResolutionTest, LogRecordsAndTheEmptyFontSet) {
  struct Case {
    const char* name;
    bool bold, italic;
    bool with_sans;
    const char* record;
  };
  // A missing built-in family is not replaced by another one: "_serif" fails though Sans has a
  // font. Other names go through the guess, and the record gives the guessed family, then the
  // name, then bold and italic if set.
  const Case cases[] = {
      {"_serif", false, false, true, "Known default device font not found: _serif, text will be missing"},
      {"SomeMing", false, false, false, "Fallback font not found (JapaneseMincho) for: SomeMing, text will be missing"},
      // The guess reads the name as written: " Courier" is no Courier.
      {" Courier", false, false, false, "Fallback font not found (Sans) for:  Courier, text will be missing"},
      {"", false, false, false, "Fallback font not found (Sans) for: , text will be missing"},
      {"Gone", true, true, false, "Fallback font not found (Sans) for: Gone, bold, italic, text will be missing"},
  };
  for (const Case& c : cases) {
    Resolution r;
    if (c.with_sans) r.add_device_sans();
    // Has to exist before resolve runs, since the record is written during the call.
    base::log::Capture capture("error");
    bool empty = false;
    // The empty font keeps the requested name unchanged, including the leading space of "
    // Courier".
    EXPECT_EQ(r.resolve(span_named(c.name, c.bold, c.italic), font::FontType::Device, &empty), c.name);
    EXPECT_TRUE(empty) << c.name;
    const auto records = capture.records();
    // One failed lookup logs one record, so the family and the guess never both report.
    ASSERT_EQ(records.size(), 1u) << c.name;
    EXPECT_TRUE(capture.contains(LAYOUT_LOG_TARGET, base::log::Level::Error, c.record)) << c.name;
  }
}

TEST(FontResolutionTest, GuessedFamilies) {
  using font::DefaultFont;
  // The guess minds case: "Courier New" is Typewriter but "courier" is not recognised and falls to
  // Sans, as does an empty name.
  const std::pair<const char*, DefaultFont> cases[] = {
      {"Arial", DefaultFont::Sans},
      {"Courier", DefaultFont::Typewriter},
      {"Courier New", DefaultFont::Typewriter},
      {"Consolas", DefaultFont::Typewriter},
      {"NSimSun", DefaultFont::Typewriter},
      {"Times New Roman", DefaultFont::Serif},
      {"PMingLiU", DefaultFont::JapaneseMincho},
      {"\u660E\u671D\u4F53", DefaultFont::JapaneseMincho},
      {"courier", DefaultFont::Sans},
      {"", DefaultFont::Sans},
  };
  for (const auto& [name, family] : cases) EXPECT_EQ(guess_family(name), family) << name;
}

}  // namespace
}  // namespace kestrune::html

// Every text field of the real movies and of the built-in clock face, built
// by preload and laid out again in an instance; the clock face's fields use
// its embedded font.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "preload_fixture.hpp"
#include "real_tags.hpp"
#include "text_fixture.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace {

using test::wtext;

// Fills `library` with the movie's characters by preloading a fresh root clip. The budget is
// unlimited because there is one call and no loop that would resume the work.
void preload(html::LayoutContext& ctx, Library& library, const std::shared_ptr<const SwfMovie>& movie) {
  PreloadContext preload{ctx.mc, library, base::SystemClock::instance(), base::SystemClock::instance().now()};
  auto budget = PreloadBudget::unlimited();
  movie_clip::preload(preload, movie_clip::new_root_with_loader_info(ctx.mc, movie, {}), budget);
}

// Collects the prototypes in ascending order of character id, so `back()` is the field with the
// highest id. A movie the library does not know gives an empty list.
std::vector<EditText> text_fields(const Library& library, const std::shared_ptr<const SwfMovie>& movie) {
  std::vector<EditText> fields;
  const MovieLibrary* movie_library = library.library_for_movie(movie);
  if (!movie_library) return fields;
  // The counter is wider than an id on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
  // loop would never end.
  for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
    const Character* character = movie_library->character_by_id(static_cast<std::uint16_t>(id));
    if (!character || character->tag != CharacterTag::EditText) continue;
    // EXPECT records the failure and goes on, so the test below is still needed before the
    // prototype is dereferenced.
    EXPECT_TRUE(character->prototype) << id;
    if (character->prototype) fields.push_back(EditText::expect(*character->prototype));
  }
  return fields;
}

TEST(EditTextFixturesTest, EveryRealTextFieldBuildsAndLaysOut) {
  std::size_t fields = 0, lines = 0;
  for (const auto& fixture : swf::testing::real_fixtures(OSTREL_FIXTURES_DIR)) {
    auto movie = SwfMovie::from_data(fixture.file, fixture.path.string());
    if (!movie) continue;
    const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
    // Ids go into a set, so an id defined twice counts once. This matches text_fields, which
    // visits each id a single time, and lets the two sizes be compared.
    std::set<std::uint16_t> defined;
    swf::testing::for_each_tag(fixture, [&](const swf::testing::RealTag& t) {
      if (const auto* field = t.tag.get_if<swf::DefineEditText>()) defined.insert(field->id);
    });
    test::TextArena fx;
    fx.run([&](html::LayoutContext& ctx, test::TextRoot& root) {
      base::log::Capture quiet("off");
      preload(ctx, root.library, shared);
      const auto prototypes = text_fields(root.library, shared);
      EXPECT_EQ(prototypes.size(), defined.size()) << fixture.name;
      for (const EditText& prototype : prototypes) {
        ++fields;
        EXPECT_FALSE(prototype.data().layout.lines.empty()) << fixture.name;
        // The setters run on an instance, after the prototype's own layout has been checked, so
        // that preload's layout and a later one are both covered.
        const EditText copy = EditText::expect(prototype.instantiate(ctx.mc));
        copy.set_text(ctx, wtext("a longer text\rover two lines"));
        copy.set_html_text(ctx,
                           wtext("<p align=\"right\"><b>bold</b>\tand <font size=\"30\">big</font></p><li>item</li>"));
        lines += copy.data().layout.lines.size();
        EXPECT_GE(copy.data().layout.lines.size(), 1u) << fixture.name;
      }
    });
  }
  // The first check keeps the test from passing when no fixture gave a field. The second can hold
  // only if at least one copy was laid out on more than one line.
  EXPECT_GT(fields, 0u);
  EXPECT_GT(lines, fields);
}

// Returns null when the bytes do not parse as a movie. The caller asserts on that before it
// preloads anything.
std::shared_ptr<const SwfMovie> clock_face() {
  std::ifstream in(OSTREL_CLOCK_FACE_SWF, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto movie = SwfMovie::from_data(bytes, OSTREL_CLOCK_FACE_SWF);
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

TEST(EditTextFixturesTest, ClockFaceFieldsUseTheEmbeddedFont) {
  const auto movie = clock_face();
  ASSERT_TRUE(movie);
  test::TextArena fx;
  // Created before the run so that errors logged during preload are caught too. A failed ASSERT
  // inside the lambda leaves just the lambda, so the loop over the records at the end still
  // reports what was logged.
  base::log::Capture errors("error");
  fx.run([&](html::LayoutContext& ctx, test::TextRoot& root) {
    preload(ctx, root.library, movie);
    const auto fields = text_fields(root.library, movie);
    ASSERT_EQ(fields.size(), 3u);
    for (const EditText& field : fields) {
      const auto* run = field.data().layout.lines.at(0).boxes.at(0).text();
      ASSERT_NE(run, nullptr);
      EXPECT_EQ(run->font.main_font().descriptor().name.as_wstr().display(), "Ostrel Clock");
      EXPECT_FALSE(std::holds_alternative<font::EmptyGlyphs>(run->font.main_font().source()));
    }

    // "OSTREL" on one line, each character as wide as the font's own advance.
    const EditText field = EditText::expect(fields.back().instantiate(ctx.mc));
    field.set_text(ctx, wtext("OSTREL"));
    const auto& layout = field.data().layout;
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& run = *layout.lines[0].boxes.at(0).text();
    const font::Font& font = run.font.main_font();
    ASSERT_EQ(run.char_end_positions.size(), 6u);
    // The stored positions are running ends, so a character's width is its end minus the end
    // before it.
    std::int32_t previous = 0;
    for (std::size_t i = 0; i < 6; ++i) {
      const font::Glyph* glyph = font.get_glyph_for_char(U"OSTREL"[i]);
      ASSERT_NE(glyph, nullptr);
      // The font's units are turned into layout units by height over scale. The cast then drops
      // the fraction for each character separately, not for the sum: two advances of 10.6 would
      // give 10 + 10 = 20, not 21. The line's text_width must equal this sum of truncated widths.
      const float scale = static_cast<float>(run.params.height) / font.scale();
      EXPECT_EQ(run.char_end_positions[i] - previous, static_cast<std::int32_t>(glyph->advance * scale)) << i;
      EXPECT_GT(run.char_end_positions[i], previous);
      previous = run.char_end_positions[i];
    }
    EXPECT_EQ(layout.text_width, previous);
  });
  for (const auto& record : errors.records()) ADD_FAILURE() << record.target << ": " << record.message;
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

using test::Tags;

TEST(EditTextPreloadTest, DefineEditTextBecomesAFieldPrototypeThatTakesTextSettings) {
  test::PreloadArena fx;
  // DefineEditText: id 5, empty bounds, ReadOnly and HasText (0x0880 read as two bytes), no variable, "hi".
  const Tags field = Tags().u16(5).u8(0).u8(0x88).u8(0x00).str("").str("hi");
  // The settings refer to the field by its id, 5, so this tag follows the one that defines it. In
  // the flag byte 0x50 the top two bits hold 1, which turns the settings on, and the next three
  // hold 2, the SubPixel grid fit. The two words are the bit patterns of the floats 2.0 and 3.0.
  const Tags settings = Tags().u16(5).u8(0x40 | 0x10).u32(0x40000000).u32(0x40400000).u8(0);
  fx.add_root(test::movie_of(Tags().tag(37, field).tag(74, settings).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    // The lookup goes through the movie of the root that was kept, since characters are stored per
    // movie.
    const Character* character = ctx.library.library_for_movie_mut(root.kept.at(0).get().movie).character_by_id(5);
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->tag, CharacterTag::EditText);
    const EditText prototype = EditText::expect(*character->prototype);
    EXPECT_EQ(prototype.text().display(), "hi");
    EXPECT_TRUE(prototype.data().has(EditTextFlag::READ_ONLY));
    EXPECT_EQ(prototype.data().render_settings,
              (TextRenderSettings{true, static_cast<std::uint8_t>(swf::TextGridFit::SubPixel), 2.0f, 3.0f}));
  });
}

}  // namespace
}  // namespace kestrune

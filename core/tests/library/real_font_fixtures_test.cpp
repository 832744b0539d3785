// Every font record of the real movies becomes a font whose glyphs register,
// and every static text of them draws and gives its text.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/display_object/text.hpp"
#include "core/library/movie_library.hpp"
#include "display_fixture.hpp"
#include "../font/font_fixtures.hpp"
#include "swf/read.hpp"
#include "swf/tag.hpp"
#include "base/testing/paths.hpp"

namespace kestrune::font {
namespace {

// Counts summed over all movies. The checks at the end use them to make sure the loops really had
// something to test.
struct Totals {
  std::size_t movies = 0, fonts = 0, cff_fonts = 0, glyphs = 0, texts = 0, drawn_glyphs = 0;
};

// Walks a movie's tags, sprites' included, in order.
template <class F>
void for_each_tag(const std::vector<swf::Tag>& tags, F&& f) {
  // A work list takes the place of recursion. A sprite's tags wait until the current list is
  // finished, and of several waiting lists the one found last is walked first. The pointers lead
  // into the caller's tags, which must not change during the walk.
  std::vector<const std::vector<swf::Tag>*> work{&tags};
  while (!work.empty()) {
    // Copied out before the pop, so that pushes made during the loop may reallocate work without
    // affecting the list being walked.
    const auto* list = work.back();
    work.pop_back();
    for (const auto& tag : *list) {
      std::visit(
          [&](const auto& t) {
            // Only queues the nested list; f still gets the sprite tag itself on the next line.
            if constexpr (std::is_same_v<std::decay_t<decltype(t)>, swf::DefineSprite>) work.push_back(&t.tags);
            f(t);
          },
          tag.variant());
    }
  }
}

TEST(RealFixturesTest, EveryFontBuildsAndEveryStaticTextDraws) {
  const std::filesystem::path root = std::string(OSTREL_FIXTURES_DIR) + "/real";
  ASSERT_TRUE(std::filesystem::exists(root)) << root;
  Totals totals;
  for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
    if (file.path().extension() != ".swf") continue;
    auto movie = SwfMovie::from_data(test::read_bytes(file.path()), file.path().string());
    // Files that do not load, or whose tag list cannot be read, are skipped and not counted. The
    // minimum of movies at the end keeps this from hiding a general failure.
    if (!movie) continue;
    const auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
    swf::read::Reader reader(shared->data, shared->version());
    const auto tags = swf::read::read_tag_list(reader);
    if (!tags) continue;
    ++totals.movies;

    kestrune::test::DisplayArena fx;
    render::testing::RecordingRenderBackend backend;
    Library library;
    auto& movie_library = library.library_for_movie_mut(shared);
    fx.run([&](DisplayContext& ctx) {
      // Texts are collected during the walk and drawn after it, when every font of the movie is
      // registered, wherever its tag stood.
      std::vector<DisplayObject> texts;
      const auto add_font = [&](std::uint16_t id, const Font& font) {
        ++totals.fonts;
        movie_library.register_character(id, Character{.tag = CharacterTag::Font, .font_object = font});
        // Fonts without a glyph list in memory are still counted and registered, but have no
        // glyphs to go through here.
        if (const auto* glyphs = font.memory_glyphs()) {
          for (const auto& glyph : *glyphs) {
            ++totals.glyphs;
            const auto handle = glyph.shape_handle(backend);
            // A fatal failure leaves only this lambda. The tag walk goes on with the next tag.
            ASSERT_TRUE(std::holds_alternative<render::ShapeHandle>(handle)) << file.path() << " font " << id;
          }
        }
      };
      for_each_tag(*tags, [&](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        // The oldest font tag has a type of its own and is converted first, so that both kinds are
        // built by the same from_swf_tag.
        if constexpr (std::is_same_v<T, swf::DefineFont>) {
          add_font(t.id,
                   Font::from_swf_tag(ctx.mc, backend, from_define_font_1(t), shared->encoding, FontType::Embedded));
        } else if constexpr (std::is_same_v<T, swf::Font>) {
          add_font(t.id, Font::from_swf_tag(ctx.mc, backend, t, shared->encoding, FontType::Embedded));
        } else if constexpr (std::is_same_v<T, swf::DefineFont4>) {
          // Building from this tag can fail, so the result has to be checked before it is
          // dereferenced below.
          const auto font = Font::from_font4_tag(ctx.mc, t, shared->encoding);
          ASSERT_TRUE(font) << file.path() << " font " << t.id << ": " << font.error().message;
          EXPECT_EQ(font->font_type(), FontType::EmbeddedCFF);
          // The tag may come without font data; the checks on its face and glyphs apply only when
          // there is some.
          if (t.data) {
            EXPECT_TRUE(std::holds_alternative<FaceGlyphs>(font->source())) << file.path();
            // The embedded CFF faces hold the digits.
            const Glyph* zero = font->get_glyph_for_char('0');
            ASSERT_NE(zero, nullptr) << file.path();
            EXPECT_TRUE(zero->is_drawing());
            EXPECT_TRUE(std::holds_alternative<render::ShapeHandle>(zero->shape_handle(backend)));
          }
          // These fonts are also counted in fonts through add_font, so cff_fonts is a part of that
          // total and not an addition to it.
          ++totals.cff_fonts;
          add_font(t.id, *font);
        } else if constexpr (std::is_same_v<T, swf::DefineText> || std::is_same_v<T, swf::DefineText2>) {
          texts.push_back(text::from_swf_tag(ctx.mc, shared, t));
        }
      });
      for (const auto& object : texts) {
        ++totals.texts;
        // Each text gets a new command list, so the number of commands compared below belongs to
        // this text alone.
        render::CommandList commands;
        render::TransformStack transforms;
        GlyphRenderContext glyphs{backend, commands, transforms};
        TextRenderContext context{glyphs, library};
        text::render_self(object, context);
        const auto plain = text::text(object, library);
        ASSERT_TRUE(plain) << file.path() << " text " << object.get().character_id;
        // One draw per glyph entry that names a glyph of its font, as the text has one character for it.
        EXPECT_EQ(commands.commands().size(), plain->len()) << file.path();
        totals.drawn_glyphs += commands.commands().size();
      }
    });
  }
  // These lower bounds make the test fail if the fixtures were skipped or held no fonts or texts,
  // where the loops alone would pass without checking anything.
  EXPECT_GT(totals.movies, 10u);
  EXPECT_GT(totals.fonts, 0u);
  EXPECT_GT(totals.cff_fonts, 0u);  // the embedded font files of as3_embed
  EXPECT_GT(totals.texts, 0u);
  EXPECT_GT(totals.drawn_glyphs, 0u);
  RecordProperty("fonts", static_cast<int>(totals.fonts));
  RecordProperty("texts", static_cast<int>(totals.texts));
  std::cout << totals.movies << " movies, " << totals.fonts << " fonts (" << totals.cff_fonts << " from font files), "
            << totals.glyphs << " glyphs, " << totals.texts << " static texts, " << totals.drawn_glyphs
            << " glyphs drawn\n";
}

}  // namespace
}  // namespace kestrune::font

/*
 * Checks the order of font lookup: a globally registered font wins over the movie's own font of
 * the same name, and the movie's fonts are found only when that movie is passed in.
 */
#include <gtest/gtest.h>

#include "../font/font_fixtures.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune::font {
namespace {

using test::FontArena;

wstr::WString w(std::string_view text) { return wstr::WString::from_utf8_parts(text); }

Font empty(gc::Mutation& mc, std::string_view name, bool bold, bool italic) {
  return Font::empty_font(mc, w(name), bold, italic, FontType::Embedded);
}

TEST(LibraryFontsTest, GlobalFontsBeforeTheMoviesOwn) {
  FontArena fx;
  Library library;
  const auto movie = std::make_shared<const SwfMovie>();
  fx.run([&](gc::Mutation& mc, auto&) {
    // Name, style and type are the same for both, so only where each is registered can decide the
    // result.
    const Font global = empty(mc, "Face", false, false);
    const Font own = empty(mc, "Face", false, false);
    const Font only_own = empty(mc, "Own", false, true);
    auto& movie_library = library.library_for_movie_mut(movie);
    movie_library.register_character(1, Character{.tag = CharacterTag::Font, .font_object = own});
    movie_library.register_character(2, Character{.tag = CharacterTag::Font, .font_object = only_own});
    EXPECT_EQ(library.find_font(w("face"), FontType::Embedded, false, false, movie), own);
    library.font_registry().register_global_font(global);
    EXPECT_EQ(library.find_font(w("face"), FontType::Embedded, false, false, movie), global);
    // Own exists only in italic, yet a request for the upright style still finds it. The font type
    // is stricter: asking for Device below gives nothing.
    EXPECT_EQ(library.find_font(w("own"), FontType::Embedded, false, false, movie), only_own);
    EXPECT_EQ(library.find_font(w("own"), FontType::Embedded, false, false, nullptr), std::nullopt);
    EXPECT_EQ(library.find_font(w("own"), FontType::Device, false, false, movie), std::nullopt);
  });
}

}  // namespace
}  // namespace kestrune::font

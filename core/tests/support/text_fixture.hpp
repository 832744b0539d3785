#pragma once
// Text fields and layouts for tests: an arena whose root holds the player's
// library, with the fixed-advance font and the printed layouts of the layout
// fixture.
#include <memory>
#include <string>
#include <vector>

#include "core/display_object/edit_text.hpp"
#include "core/library/movie_library.hpp"
#include "display_fixture.hpp"
#include "layout_fixture.hpp"

namespace kestrune::test {

struct TextRoot {
  Library library;
  std::vector<DisplayObject> kept;
  font::FontSource& font_source() { return library; }
  void trace(gc::Tracer& tracer) const {
    library.trace(tracer);
    for (const auto& object : kept) object.trace(tracer);
  }
};

struct TextArena : BasicLayoutArena<TextRoot> {
  // Registers the fixed font (embedded) as character `id` of the movie.
  void add_font(const std::shared_ptr<const SwfMovie>& movie, std::uint16_t id, std::string_view name,
                bool with_glyphs = true) {
    run([&](html::LayoutContext& ctx, TextRoot& root) {
      const auto tag = fixed_font_tag(id, name, with_glyphs);
      const font::Font font = font::Font::from_swf_tag(ctx.mc, tag, movie->encoding, font::FontType::Embedded);
      root.library.library_for_movie_mut(movie).register_character(
          id,
          Character{
              .tag = CharacterTag::Font, .font = FontDescriptor{std::string(name), false, false}, .font_object = font});
    });
  }
};

}  // namespace kestrune::test

#pragma once
// Text fields of the fixed test font for the edit-text tests: 12 pixels, so
// every character is 120 twips wide and every line 240 twips high.
#include <string_view>

#include "core/display_object/edit_text.hpp"
#include "text_fixture.hpp"

namespace kestrune::test {

inline constexpr std::uint16_t FIELD_FONT_ID = 1;

inline swf::DefineEditText field_tag(std::uint16_t flags, std::string_view text = "", std::int32_t width = 2000,
                                     std::int32_t height = 400) {
  using F = swf::EditTextFlag;
  swf::DefineEditText t;
  t.id = 7;
  t.bounds = swf::Rectangle{swf::Twips(0), swf::Twips(width), swf::Twips(0), swf::Twips(height)};
  t.flags = flags | F::HAS_FONT | F::USE_OUTLINES | (text.empty() ? 0 : F::HAS_TEXT);
  t.font_id = FIELD_FONT_ID;
  t.height = swf::Twips(240);
  t.initial_text = swf::SwfStr::from_view(text);
  return t;
}

struct FieldArena {
  TextArena fx;
  std::shared_ptr<const SwfMovie> avm1 = header_movie(8, false);
  std::shared_ptr<const SwfMovie> avm2 = header_movie(10, true);

  FieldArena() {
    fx.add_font(avm1, FIELD_FONT_ID, "Fixed");
    fx.add_font(avm2, FIELD_FONT_ID, "Fixed");
  }

  // Builds a field of the movie (the AVM1 one when none) from the tag, keeps
  // it in the root and hands it to `f`.
  template <class F>
  void with_field(const swf::DefineEditText& t, F&& f, std::shared_ptr<const SwfMovie> movie = nullptr) {
    fx.run([&](html::LayoutContext& ctx, TextRoot& root) {
      const EditText field = EditText::from_swf_tag(ctx, movie ? movie : avm1, t);
      root.kept.push_back(field.as_display_object());
      f(ctx, field);
    });
  }
};

}  // namespace kestrune::test

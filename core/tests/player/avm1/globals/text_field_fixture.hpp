#pragma once
// Text fields under a real player's root clip for the TextField and
// TextFormat tests: a movie of a chosen version with the fixed test font
// (every character 10 twips wide per pixel of size, embedded and as a
// device font), a field "tf" placed at a
// script depth with its script object, and an activation of that version
// with the root clip as base clip.
#include <functional>
#include <string>

#include "../../../avm1/globals/calls.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/update_context.hpp"
#include "player_fixture.hpp"
#include "render/null_backend.hpp"
#include "text_fixture.hpp"

namespace kestrune::avm1::testing {

inline constexpr std::uint16_t kFixedFontId = 1;

struct FieldSpec {
  double width_px = 200;
  double height_px = 100;
  std::string text_utf8;
  bool is_editable = false;
  bool is_word_wrap = false;
  std::int32_t depth_value = 16384 + 10;  // a script depth: createTextField's depth 10

  FieldSpec& width(double pixels) { return width_px = pixels, *this; }
  FieldSpec& height(double pixels) { return height_px = pixels, *this; }
  FieldSpec& text(std::string utf8) { return text_utf8 = std::move(utf8), *this; }
  FieldSpec& editable(bool on = true) { return is_editable = on, *this; }
  FieldSpec& word_wrap(bool on = true) { return is_word_wrap = on, *this; }
  FieldSpec& depth(std::int32_t d) { return depth_value = d, *this; }
};

class TextScene {
public:
  explicit TextScene(std::uint8_t version = 8)
      : version_(version), player_(kestrune::testing::make_test_player([&](PlayerBuilder& b) {
          b.with_movie(kestrune::testing::one_frame_movie(12.0, version));
        })) {
    with_update([&](UpdateContext& context) {
      const auto movie = root(context).get().movie;
      const auto tag = test::fixed_font_tag(kFixedFontId, "Fixed");
      const font::Font font = font::Font::from_swf_tag(context.mc, tag, movie->encoding, font::FontType::Embedded);
      context.library.library_for_movie_mut(movie).register_character(
          kFixedFontId,
          Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Fixed", false, false}, .font_object = font});
      // The same font as a device font, for fields without embedded fonts.
      context.library.register_device_font(context.mc, renderer_, font::SwfTagFontDefinition{tag, movie->encoding});
      for (const auto family : {font::DefaultFont::Sans, font::DefaultFont::Serif, font::DefaultFont::Typewriter})
        context.library.font_registry().set_default_font_names(family, {wstr::WString::from_utf8_parts("Fixed")});
    });
  }

  std::uint8_t version() const { return version_; }
  const kestrune::testing::BackendLog& log() const { return *player_.log; }

  // Places the field "tf" in the fixed font at 10 pixels, embedded.
  void place(const FieldSpec& wanted = FieldSpec()) {
    with_update([&](UpdateContext& context) {
      html::LayoutContext layout{context.mc, context.library, context.ui, renderer_};
      const DisplayObject parent = root(context);
      const EditText field = EditText::create(layout, parent.get().movie, 0, 0, wanted.width_px, wanted.height_px);
      html::TextFormat format;
      format.font = html::SharedText(wstr::WString::from_utf8_parts("Fixed"));
      format.size = 10.0;
      field.set_new_text_format(context.mc, format);
      auto& record = field.data_mut(context.mc);
      record.flags |= EditTextFlag::USE_OUTLINES;
      if (wanted.is_editable) record.flags &= ~EditTextFlag::READ_ONLY;
      if (wanted.is_word_wrap) record.flags |= EditTextFlag::WORD_WRAP;
      field.set_text(layout, wstr::WString::from_utf8_parts(wanted.text_utf8).as_wstr());
      field.relayout(layout);

      const DisplayObject object = field.as_display_object();
      ::kestrune::display_object::set_name(context.mc, object, wstr::WString::from_utf8_parts("tf"));
      DisplayContext display = display_object::display_context(context);
      display_object::replace_at_depth(display, parent, object, wanted.depth_value);
      // Placing may already have made it, as the timeline's placing does.
      if (!object.get().avm1_object) field.construct_avm1_object(display);
      ASSERT_TRUE(object.get().avm1_object);
    });
  }

  // Runs f(activation, tf) in one update, tf being the field's script
  // object (undefined before place).
  void run(const std::function<void(Activation&, Value)>& f) {
    with_update([&](UpdateContext& context) {
      PlayerContext avm1(context);
      Context& cx = avm1.get();
      Environment& env = cx.avm1.environment(version_);
      const DisplayObject base = root(context);
      Activation act(cx, ActivationIdentifier::root("[Test]"), version_, env.global_scope, cx.avm1.constant_pool(),
                     avm1::handle_of(base), Value());
      Value tf;
      if (const auto child = display_object::child_by_name(base, wstr::WStr::from_latin1("tf"), true))
        if (const auto object = Object::from_handle(child->get().avm1_object)) tf = Value(*object);
      f(act, tf);
    });
  }

  // Runs f(field) on the placed field.
  void with_field(const std::function<void(EditText, UpdateContext&)>& f) {
    with_update([&](UpdateContext& context) {
      const auto child = display_object::child_by_name(root(context), wstr::WStr::from_latin1("tf"), true);
      ASSERT_TRUE(child);
      f(EditText::expect(*child), context);
    });
  }

  // Queues the code as the root clip's frame code and runs a frame.
  void run_frame_code(const Code& code) {
    with_update([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      context.hooks.display.queue_avm1_action(display, root(context), code.slice(version_));
    });
    player_.lock()->run_frame();
  }

private:
  static DisplayObject root(UpdateContext& context) {
    return *context.display_stage->get().children->child_at_depth(0);
  }
  void with_update(const std::function<void(UpdateContext&)>& f) {
    player_.lock()->with_context([&](UpdateContext& context) { f(context); });
  }

  std::uint8_t version_;
  kestrune::testing::TestPlayer player_;
  render::NullRenderer renderer_{render::ViewportDimensions{}};
};

inline void put(Activation& act, Value object, std::string_view name, Value value) {
  ASSERT_TRUE(object.is_object());
  const auto r = object.as_object_unchecked().set(act, interned(act.context(), name), value);
  EXPECT_TRUE(r.has_value()) << name;
}

// The value after assigning: object.name = value; object.name.
inline std::string assign_and_read(Activation& act, Value object, std::string_view name, Value value) {
  put(act, object, name, value);
  return show(act, get(act, object, name));
}

}  // namespace kestrune::avm1::testing

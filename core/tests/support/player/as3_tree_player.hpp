#pragma once
// A player of an AS3 movie without code whose root ("root1") holds clip
// "box", which holds clip "inner", after its first frame; with helpers to
// find the clips and their AS3 objects and to listen on them.
#include <gtest/gtest.h>

#include <string_view>

#include "as3_listener.hpp"
#include "core/avm2/context.hpp"
#include "core/display_object/display_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "player_fixture.hpp"
#include "preload_fixture.hpp"

namespace kestrune::testing {

inline std::shared_ptr<const SwfMovie> as3_tree_movie() {
  const auto place = [](std::uint16_t id, std::string_view name) {
    return test::Tags().u8(0x22).u16(1).u16(id).str(name);  // PlaceObject2 at depth 1: character and name
  };
  test::Tags tags;
  tags.tag(69, test::Tags().u32(0x08));  // FileAttributes: AS3
  tags.define_sprite(1, 1, test::Tags().show_frame().end());
  tags.define_sprite(2, 1, test::Tags().tag(26, place(1, "inner")).show_frame().end());
  tags.tag(26, place(2, "box")).show_frame().end();
  return test::movie_of(tags, {.version = 10, .as3 = true});
}

class As3TreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    player_ = make_test_player([](PlayerBuilder& b) { b.with_movie(as3_tree_movie()); });
    player_.lock()->run_frame();
  }

  // f(update context, AS3 context, display context) inside one update.
  template <class F>
  void in_update(F&& f) {
    player_.lock()->with_context([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      DisplayContext ctx = display_object::display_context(context);
      f(context, cx, ctx);
    });
  }
  template <class F>
  void in_player(F&& f) {
    in_update([&](UpdateContext&, avm2::Context& cx, DisplayContext& ctx) { f(cx, ctx); });
  }
  static DisplayObject child(DisplayObject parent, std::string_view name) {
    const auto found = display_object::child_by_name(parent, wstr::WStr::from_latin1(name), true);
    if (!found) ADD_FAILURE() << "no child " << name;
    return *found;
  }
  static avm2::Object object_of(DisplayObject object) { return *avm2::Object::from_handle(object.get().avm2_object); }
  static void listen(avm2::Context& cx, avm2::Object target, std::string_view type, avm2::NativeMethod listener,
                     bool use_capture = false) {
    add_native_listener(cx, target, type, listener, use_capture);
  }

  TestPlayer player_;
};

}  // namespace kestrune::testing

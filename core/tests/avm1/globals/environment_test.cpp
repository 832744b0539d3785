#include <gtest/gtest.h>

#include <set>

#include "calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(GlobalEnvironment, TheTwoEnvironmentsShareNoObject) {
  Harness h;
  h.collect_all();
  h.mutate([&](Context& cx, TestRoot&) {
    Activation a6 = make_activation(cx, h, 6);
    Activation a7 = make_activation(cx, h, 7);
    EXPECT_FALSE(Object::ptr_eq(a6.environment().global(), a7.environment().global()));
    for (std::string_view name : {"Object", "Array", "AsBroadcaster", "Math", "Key", "escape", "ASnative"})
      EXPECT_FALSE(same(global(a6, name), global(a7, name))) << name;
    EXPECT_FALSE(Object::ptr_eq(a6.prototypes().function, a7.prototypes().function));
    EXPECT_FALSE(Object::ptr_eq(a6.environment().broadcasters.add_listener,
                                a7.environment().broadcasters.add_listener));
  });
}

TEST(GlobalEnvironment, GlobalObjectInheritsNothingAndHidesAllButTwoNames) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    EXPECT_TRUE(global(act, "__proto__").is_undefined());
    std::set<std::string> enumerable;
    for (AvmString key : act.environment().global().get_keys(act, false)) enumerable.insert(text(key));
    EXPECT_EQ(enumerable, (std::set<std::string>{"o", "textRenderer"}));
    EXPECT_TRUE(global(act, "o").is_null());
    EXPECT_TRUE(global(act, "trace").is_null());  // until the built-in movie runs
  });
}

TEST(GlobalEnvironment, VersionBitsHideNames) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    struct Case {
      std::string_view path;
      std::uint8_t hidden_in;
      std::uint8_t visible_in;
    };
    for (const Case c : {Case{"Function", 5, 6}, Case{"flash", 7, 8}, Case{"TextField.StyleSheet", 6, 7}}) {
      Activation hidden = make_activation(cx, h, c.hidden_in);
      Activation visible = make_activation(cx, h, c.visible_in);
      EXPECT_TRUE(path(hidden, c.path).is_undefined()) << c.path;
      EXPECT_TRUE(path(visible, c.path).is_object()) << c.path;
    }
    Activation a5 = make_activation(cx, h, 5);
    EXPECT_TRUE(path(a5, "Object.prototype.watch").is_undefined());
    EXPECT_TRUE(path(a5, "Object.prototype.toString").is_object());
  });
}

TEST(GlobalEnvironment, ClassLinks) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value function = global(act, "Function");
    EXPECT_TRUE(same(path(act, "Object.constructor"), function));
    EXPECT_TRUE(same(path(act, "Function.constructor"), function));
    EXPECT_TRUE(same(path(act, "MovieClip.constructor"), function));
    EXPECT_TRUE(same(path(act, "Function.prototype.__proto__"), path(act, "Object.prototype")));
    EXPECT_TRUE(same(path(act, "XML.prototype.__proto__"), path(act, "XMLNode.prototype")));
    EXPECT_TRUE(same(path(act, "flash.filters.BlurFilter.prototype.__proto__"),
                     path(act, "flash.filters.BitmapFilter.prototype")));
    EXPECT_TRUE(same(path(act, "flash.text.TextRenderer"), global(act, "textRenderer")));
    EXPECT_TRUE(same(path(act, "AsBroadcaster.addListener.prototype"), path(act, "Function.prototype")));
    // The last function declaration applied takes Function.prototype.constructor.
    EXPECT_TRUE(same(path(act, "Function.prototype.constructor"), path(act, "Camera.get")));
    EXPECT_EQ(text_of(act, path(act, "Error.prototype.message")), "Error");
  });
}

TEST(GlobalEnvironment, EmptyClassesMakePlainObjects) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    for (std::string_view name : {"Button", "MovieClip"}) {
      const Value made = construct(act, global(act, name), {});
      ASSERT_TRUE(made.is_object()) << name;
      EXPECT_TRUE(same(get(act, made, "__proto__"), path(act, std::string(name) + ".prototype"))) << name;
      EXPECT_TRUE(made.as_object_unchecked().native().is(NativeKind::None));
      EXPECT_TRUE(call_global(act, name, {}).is_undefined()) << name;
    }
  });
}

TEST(GlobalEnvironment, BuiltInBroadcastersHaveTheEnvironmentsFunctions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    for (std::string_view name : {"Mouse", "Key", "Stage", "Selection", "MovieClipLoader.prototype"}) {
      EXPECT_TRUE(same(path(act, std::string(name) + ".addListener"), path(act, "AsBroadcaster.addListener")))
          << name;
      EXPECT_TRUE(path(act, std::string(name) + "._listeners").is_object()) << name;
    }
  });
}

}  // namespace
}  // namespace kestrune::avm1

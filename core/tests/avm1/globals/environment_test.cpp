/*
 * Checks the built-in objects that scripts reach from the global object, in the separate
 * environments used by SWF 6 and SWF 7. The tests compare object identity to prove sharing or
 * separation, follow prototype and constructor links, try names on both sides of the version that
 * reveals them, and count stored members against a table of sizes. Activations choose the version,
 * and with it both the environment and which names are visible. The size test separates those two
 * roles by using one activation for the starting object and another for the reading.
 */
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
    // A mix of classes, plain objects and functions, since an object of any of these kinds could
    // be shared by mistake.
    for (std::string_view name : {"Object", "Array", "AsBroadcaster", "Math", "Key", "escape", "ASnative"})
      EXPECT_FALSE(same(global(a6, name), global(a7, name))) << name;
    EXPECT_FALSE(Object::ptr_eq(a6.prototypes().function, a7.prototypes().function));
    // The environment also holds the broadcaster functions directly, outside the global names, so
    // they are compared on their own.
    EXPECT_FALSE(
        Object::ptr_eq(a6.environment().broadcasters.add_listener, a7.environment().broadcasters.add_listener));
  });
}

TEST(GlobalEnvironment, GlobalObjectInheritsNothingAndHidesAllButTwoNames) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // The global object has no prototype link, so a look-up that misses on it does not go on to
    // Object.prototype.
    EXPECT_TRUE(global(act, "__proto__").is_undefined());
    std::set<std::string> enumerable;
    // get_keys lists only what enumeration shows, so a new global declared without its hiding flag
    // appears here as an extra name. The set makes the check independent of order.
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
    // Each pair is two neighbouring versions, which fixes the exact step: Function appears in 6,
    // TextField.StyleSheet in 7 and flash in 8. A hidden name reads as undefined.
    for (const Case c : {Case{"Function", 5, 6}, Case{"flash", 7, 8}, Case{"TextField.StyleSheet", 6, 7}}) {
      Activation hidden = make_activation(cx, h, c.hidden_in);
      Activation visible = make_activation(cx, h, c.visible_in);
      EXPECT_TRUE(path(hidden, c.path).is_undefined()) << c.path;
      EXPECT_TRUE(path(visible, c.path).is_object()) << c.path;
    }
    // Hiding applies to single members: in version 5 watch is hidden while toString on the same
    // prototype can be read.
    Activation a5 = make_activation(cx, h, 5);
    EXPECT_TRUE(path(a5, "Object.prototype.watch").is_undefined());
    EXPECT_TRUE(path(a5, "Object.prototype.toString").is_object());
  });
}

TEST(GlobalEnvironment, ClassLinks) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // Class objects are functions themselves, so their constructor is Function, and that holds for
    // Function too.
    const Value function = global(act, "Function");
    EXPECT_TRUE(same(path(act, "Object.constructor"), function));
    EXPECT_TRUE(same(path(act, "Function.constructor"), function));
    EXPECT_TRUE(same(path(act, "MovieClip.constructor"), function));
    EXPECT_TRUE(same(path(act, "Function.prototype.__proto__"), path(act, "Object.prototype")));
    // Subclass prototypes must link to the parent's prototype object itself, or members added to
    // the parent later would not be inherited.
    EXPECT_TRUE(same(path(act, "XML.prototype.__proto__"), path(act, "XMLNode.prototype")));
    EXPECT_TRUE(same(path(act, "flash.filters.BlurFilter.prototype.__proto__"),
                     path(act, "flash.filters.BitmapFilter.prototype")));
    // One object under two names, so a change made through either path shows through the other.
    EXPECT_TRUE(same(path(act, "flash.text.TextRenderer"), global(act, "textRenderer")));
    EXPECT_TRUE(same(path(act, "AsBroadcaster.addListener.prototype"), path(act, "Function.prototype")));
    // The last function declaration applied takes Function.prototype.constructor.
    EXPECT_TRUE(same(path(act, "Function.prototype.constructor"), path(act, "Camera.get")));
    // The message default sits on the prototype, where an Error without a message of its own finds
    // it.
    EXPECT_EQ(text_of(act, path(act, "Error.prototype.message")), "Error");
  });
}

// These constructors build an object that has the class prototype but no native payload, and do
// nothing when called without new.
TEST(GlobalEnvironment, EmptyClassesMakePlainObjects) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    for (std::string_view name : {"Button", "MovieClip"}) {
      const Value made = construct(act, global(act, name), {});
      // A failure here leaves the whole callback, so the unchecked cast below never sees a value
      // that is not an object.
      ASSERT_TRUE(made.is_object()) << name;
      EXPECT_TRUE(same(get(act, made, "__proto__"), path(act, std::string(name) + ".prototype"))) << name;
      EXPECT_TRUE(made.as_object_unchecked().native().is(NativeKind::None));
      // Called as a plain function, the class answers undefined and not a new object.
      EXPECT_TRUE(call_global(act, name, {}).is_undefined()) << name;
    }
  });
}

TEST(GlobalEnvironment, BuiltInBroadcastersHaveTheEnvironmentsFunctions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // The last entry is a prototype, so the functions are reached there by path without making a
    // loader.
    for (std::string_view name : {"Mouse", "Key", "Stage", "Selection", "MovieClipLoader.prototype"}) {
      // Identity matters here: the built-in broadcasters must hold the same function object as
      // AsBroadcaster, not an equal copy.
      EXPECT_TRUE(same(path(act, std::string(name) + ".addListener"), path(act, "AsBroadcaster.addListener"))) << name;
      EXPECT_TRUE(path(act, std::string(name) + "._listeners").is_object()) << name;
    }
  });
}

}  // namespace
}  // namespace kestrune::avm1

namespace kestrune::avm1 {
namespace {

using namespace testing;

// Own properties as stored, hidden ones included.
std::size_t stored_count(Value v) {
  // A path that leads nowhere counts 0. Every expected sum is above 0, so a missing class fails
  // the comparison and the unchecked cast is not reached.
  if (!v.is_object()) return 0;
  return v.as_object_unchecked().cell().borrow()->properties.entries().size();
}

// Counts members as stored, so a declaration that is dropped, doubled under a new name or added
// without updating the table changes a sum. Flags and values are not looked at, only numbers.
TEST(GlobalEnvironment, ClassTablesHaveTheirSizesInBothEnvironments) {
  Harness h;
  struct Case {
    std::string_view path;
    std::size_t declared;  // the table's size
    std::size_t links;     // __proto__, constructor and prototype stored beside it
  };
  // The link count follows the kind of object: 1 for a plain object such as Math, 2 for a
  // prototype, 3 for a constructor, and 4 more where broadcaster members were added, as in 1 + 4
  // for Key. MovieClip.prototype must therefore store 54 + 2 = 56 entries. A member added to or
  // removed from a class needs the same change here.
  const std::vector<Case> cases = {
      {"MovieClip.prototype", 54, 2},
      {"TextField.prototype", 43, 2},
      {"TextFormat.prototype", 20, 2},
      {"Button.prototype", 8, 2},
      {"Array.prototype", 12, 2},
      {"Array", 5, 3},
      {"Date.prototype", 38, 2},
      {"Date", 1, 3},
      {"String.prototype", 13, 2},
      {"String", 1, 3},
      {"Math", 26, 1},
      {"Error.prototype", 3, 2},
      {"Color.prototype", 4, 2},
      {"LoadVars.prototype", 11, 2},
      {"LocalConnection.prototype", 5, 2},
      {"flash.geom.ColorTransform.prototype", 11, 2},
      {"flash.external.ExternalInterface", 24, 3},
      {"Video.prototype", 1, 2},
      {"NetStream.prototype", 22, 2},
      {"NetConnection.prototype", 7, 2},
      {"XMLSocket.prototype", 8, 2},
      {"flash.geom.Transform.prototype", 5, 2},
      {"flash.net.FileReference.prototype", 11, 6},  // and the broadcaster's four {"SharedObject.prototype", 9, 2},
      {"SharedObject", 4, 3},
      {"TextSnapshot.prototype", 9, 2},
      {"flash.geom.Matrix.prototype", 12, 2},
      {"flash.geom.Point.prototype", 8, 2},
      {"flash.geom.Point", 3, 3},
      {"flash.geom.Rectangle.prototype", 22, 2},
      {"flash.filters.BitmapFilter.prototype", 1, 2},
      {"flash.filters.BlurFilter.prototype", 3, 2},
      {"flash.filters.BevelFilter.prototype", 12, 2},
      {"flash.filters.GlowFilter.prototype", 8, 2},
      {"flash.filters.DropShadowFilter.prototype", 11, 2},
      {"flash.filters.ColorMatrixFilter.prototype", 1, 2},
      {"flash.filters.DisplacementMapFilter.prototype", 9, 2},
      {"flash.filters.ConvolutionFilter.prototype", 9, 2},
      {"flash.filters.GradientBevelFilter.prototype", 11, 2},
      {"flash.filters.GradientGlowFilter.prototype", 11, 2},
      {"System", 5 + 4, 1},  // and its four namespaces
      {"System.security", 7, 1},
      {"System.capabilities", 33, 1},
      {"System.IME", 15, 5},
      {"System.Product.prototype", 6, 2},
      {"Mouse", 5, 5},
      {"Accessibility", 3, 1},
      {"Microphone.prototype", 7, 2},
      {"Microphone", 2, 3},
      {"PrintJob.prototype", 8, 2},
      {"AssetCache", 2, 3},
      {"RemoteLSOUsage", 1, 3},
      {"flash.automation.StageCapture.prototype", 9, 2},
      {"flash.automation.ActionGenerator.prototype", 4, 2},
      {"flash.automation.Configuration.prototype", 5, 2},
      {"Sound.prototype", 16, 2},
      {"TextField.StyleSheet.prototype", 8, 2},
      {"XMLNode.prototype", 21, 2},
      {"XML.prototype", 14, 2},
      {"Selection", 6, 5},
      {"Stage", 6, 5},
      {"ContextMenu.prototype", 2, 2},
      {"ContextMenuItem.prototype", 1, 2},
      {"flash.net.FileReferenceList.prototype", 1, 6},
      {"Key", 23, 5},
      {"flash.display.BitmapData.prototype", 28, 2},
      {"flash.display.BitmapData", 5, 3},
  };
  h.mutate([&](Context& cx, TestRoot&) {
    // Both environments must give the same sizes, including names that scripts of version 6 cannot
    // see, because hidden members are stored all the same.
    for (std::uint8_t version : {6, 8}) {
      Activation act = make_activation(cx, h, 8);
      // Used only for its global object; the reads below go through act, whose version decides
      // what is visible.
      Activation env = make_activation(cx, h, version);
      for (const Case& c : cases) {
        // Paths are read in SWF 8 (where flash is visible) from each environment's global object.
        Value v(env.environment().global());
        // Takes one name off the front in each round: "flash.geom.Point" reads flash, then geom,
        // then Point. For the last name find gives npos, substr returns all that is left, and the
        // loop ends after the read.
        std::string_view rest = c.path;
        while (!rest.empty()) {
          const auto dot = rest.find('.');
          v = get(act, v, rest.substr(0, dot));
          if (dot == std::string_view::npos) break;
          rest.remove_prefix(dot + 1);
        }
        EXPECT_EQ(stored_count(v), c.declared + c.links) << c.path << " in the environment of SWF " << int(version);
      }
    }
    // MovieClipLoader.prototype: its three methods, then the broadcaster's members.
    Activation act = make_activation(cx, h, 8);
    EXPECT_TRUE(path(act, "MovieClipLoader.prototype.loadClip").is_object());
    EXPECT_TRUE(path(act, "MovieClip.prototype.getDepth").is_object());
    // An object made with new has no clip behind it, and play on it must answer undefined without
    // failing.
    EXPECT_TRUE(call_method(act, construct(act, global(act, "MovieClip"), {}), "play", {}).is_undefined());
  });
}

}  // namespace
}  // namespace kestrune::avm1

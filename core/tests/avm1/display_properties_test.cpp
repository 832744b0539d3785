/*
 * Checks the built-in clip properties, such as _x and _quality, against fake clips and a fake
 * display. Most tests store and read through a clip's script object under a chosen SWF version, so
 * name lookup, value conversion and version rules all take part. The outcome is checked at two
 * ends: the raw state kept by the clip or the display, and the value a script reads back. Steps
 * within a test build on one another, since that state carries over from one store to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/avm1/display_properties.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::FakeClip;
using testing::handle_of;
using testing::Harness;
using testing::make_activation;
using testing::str;
using testing::text;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Stores a value by name on a clip's script object and reads it back.
struct ClipProps {
  Harness& h;
  // Lent by the enclosing mutate callback, so a ClipProps must not outlive that callback.
  Context& cx;
  gc::Gc<FakeClip> clip;
  // Read anew by each set and get, so a test can change it midway and see the same clip under
  // another SWF version.
  std::uint8_t version = 7;

  void set(std::string_view name, Value v) {
    Activation act = make_activation(cx, h, version);
    // A failed ASSERT returns from this helper only; the calling test records the failure and
    // carries on.
    ASSERT_TRUE(clip->object->set(act, str(cx, name), v));
  }
  Value get(std::string_view name) {
    Activation act = make_activation(cx, h, version);
    auto v = clip->object->get(act, str(cx, name));
    // EXPECT, because gtest's fatal assertions need a function returning void. After a failed read
    // the caller gets a default Value.
    EXPECT_TRUE(v);
    return v.value_or(Value());
  }
  // The stored form, before a getter converts it: x is 201 here where _x reads 10.05.
  const PlainDisplayState& state() const { return clip->state; }
};

TEST(DisplayProperties, TableOrderIsTheIndexOrder) {
  const auto table = display_properties();
  ASSERT_EQ(table.size(), 22u);
  EXPECT_EQ(table[0].name, "_x");
  EXPECT_EQ(table[12].name, "_framesloaded");
  EXPECT_EQ(table[21].name, "_ymouse");
  // Compares addresses, so the lookup has to give the table's own entry. The case of the name is
  // ignored, but the leading underscore is required.
  EXPECT_EQ(display_property_by_name(wstr::WStr::from_latin1("_ALPHA")), &table[6]);
  EXPECT_EQ(display_property_by_name(wstr::WStr::from_latin1("alpha")), nullptr);
  EXPECT_EQ(table[11].set, nullptr);  // _target is read-only
}

TEST(DisplayProperties, XInTwips) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    ClipProps p{h, cx, h.new_clip(cx, root, "c", h.level0(), 7)};
    // 10.06 pixels are 201.2 twips, kept as 201, which reads back as 201 / 20 = 10.05.
    p.set("_x", Value(10.06));
    EXPECT_EQ(p.state().x, 201);
    EXPECT_EQ(p.get("_x").as_number_unchecked(), 10.05);
    // Neither text that is no number nor undefined moves the clip: x keeps the 201 from before.
    p.set("_x", Value(str(cx, "abc")));
    p.set("_x", Value());
    EXPECT_EQ(p.state().x, 201);
    p.set("_X", Value(-kInf));  // names without case, in every version
    EXPECT_EQ(p.state().x, std::numeric_limits<std::int32_t>::min());
    p.set("_y", Value(1e300));
    EXPECT_EQ(p.state().y, std::numeric_limits<std::int32_t>::max());
  });
}

TEST(DisplayProperties, RotationAlphaVisible) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    ClipProps p{h, cx, h.new_clip(cx, root, "c", h.level0(), 7)};
    // Pairs of the degrees stored and the degrees kept. A whole turn is added or taken away: 540 -
    // 360 = 180, -190 + 360 = 170, 190 - 360 = -170. Both 180 and -180 stay as they are.
    const std::pair<double, double> rotations[] = {{540, 180}, {-190, 170}, {-180, -180}, {190, -170}};
    for (auto [set, got] : rotations) {
      p.set("_rotation", Value(set));
      EXPECT_EQ(p.state().rotation, got) << set;
    }
    // Percent becomes a fraction of 256: 50 * 256 / 100 = 128.
    p.set("_alpha", Value(50));
    EXPECT_EQ(p.state().alpha, 128);
    EXPECT_EQ(p.get("_alpha").as_number_unchecked(), 50);
    // 200000 percent would be 512000, so it stops at the largest signed 16-bit value.
    p.set("_alpha", Value(200000));
    EXPECT_EQ(p.state().alpha, 32767);
    // Infinity gives 0 instead of the upper limit, unlike _x, where it goes to the end of the
    // range.
    p.set("_alpha", Value(kInf));
    EXPECT_EQ(p.state().alpha, 0);

    p.set("_visible", Value(0));
    EXPECT_FALSE(p.state().visible);
    p.set("_visible", Value(str(cx, "true")));  // NaN as a number: unchanged
    EXPECT_FALSE(p.state().visible);
    p.set("_visible", Value(true));
    EXPECT_TRUE(p.state().visible);
    // Hidden again first, so that the store of 2 has something to change.
    p.set("_visible", Value(0));
    p.set("_visible", Value(2));
    EXPECT_TRUE(p.state().visible);
    EXPECT_TRUE(p.get("_visible").as_bool_unchecked());
  });
}

TEST(DisplayProperties, NameByVersion) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    ClipProps p{h, cx, h.new_clip(cx, root, "c", h.level0(), 7)};
    p.set("_name", Value(kNaN));
    EXPECT_EQ(p.clip->name, "0");
    p.version = 6;
    p.set("_name", Value(kNaN));
    EXPECT_EQ(p.clip->name, "NaN");
    p.set("_name", Value());
    EXPECT_EQ(p.clip->name, "");  // undefined prints empty below SWF 7
    EXPECT_EQ(text(p.get("_name").as_string_unchecked()), "");
  });
}

TEST(DisplayProperties, QualityNames) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    ClipProps p{h, cx, h.new_clip(cx, root, "c", h.level0(), 7)};
    p.set("_quality", Value(str(cx, "Best")));
    EXPECT_EQ(h.display.quality(), render::StageQuality::Best);
    EXPECT_EQ(p.get("_highquality").as_number_unchecked(), 2);
    // An unknown name leaves the quality at Best.
    p.set("_quality", Value(str(cx, "ultra")));
    EXPECT_EQ(h.display.quality(), render::StageQuality::Best);
    // Set on the display itself. This quality has its own _quality name, yet _highquality reports
    // it as 0.
    h.display.set_quality(render::StageQuality::High8x8Linear);
    EXPECT_EQ(text(p.get("_quality").as_string_unchecked()), "8X8");
    EXPECT_EQ(p.get("_highquality").as_number_unchecked(), 0);
    // Each entry differs from the quality before it, so a store that did nothing would show. A
    // negative number gives High.
    const std::pair<double, render::StageQuality> high[] = {
        {2, render::StageQuality::Best}, {0, render::StageQuality::Low}, {-3, render::StageQuality::High}};
    for (auto [n, q] : high) {
      p.set("_highquality", Value(n));
      EXPECT_EQ(h.display.quality(), q) << n;
    }
  });
}

TEST(DisplayProperties, FocusRectByVersionAndKind) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "c", h.level0(), 6);
    const auto button = h.new_clip(cx, root, "btn", clip, 6);
    gc::Gc<FakeClip>::write(cx.mc, button).kind = DisplayObjectKind::Avm1Button;
    ClipProps p{h, cx, button, 6};
    EXPECT_TRUE(p.get("_focusrect").is_null());
    p.set("_focusrect", Value(str(cx, "0")));  // SWF 6 truth of "0": false
    EXPECT_EQ(p.state().focus_rect, std::optional<bool>(false));
    EXPECT_FALSE(p.get("_focusrect").as_bool_unchecked());
    // Undefined clears the button's own setting, so the read is null again, not false.
    p.set("_focusrect", Value());
    EXPECT_TRUE(p.get("_focusrect").is_null());
    // SWF 5 reads and writes the stage's flag, as a number.
    p.version = 5;
    EXPECT_EQ(p.get("_focusrect").as_number_unchecked(), 1);
    p.set("_focusrect", Value(0));
    EXPECT_FALSE(h.display.stage_focus_rect());
    EXPECT_EQ(p.get("_focusrect").as_number_unchecked(), 0);
    // The root's parent is the stage: the stage's flag as a Bool from SWF 6.
    ClipProps level{h, cx, h.level0(), 6};
    // False because of the SWF 5 store above, which changed the stage's flag and not the button's.
    EXPECT_FALSE(level.get("_focusrect").as_bool_unchecked());
    EXPECT_TRUE(level.get("_focusrect").is_bool());
  });
}

TEST(DisplayProperties, DropTargetFramesTargetAndSoundBufferTime) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "c", h.level0(), 6);
    const auto inner = h.new_clip(cx, root, "d", clip, 6);
    ClipProps p{h, cx, clip, 6};
    EXPECT_EQ(text(p.get("_droptarget").as_string_unchecked()), "");
    p.version = 5;
    // With no drop target, SWF 5 reads undefined where SWF 6 reads an empty string.
    EXPECT_TRUE(p.get("_droptarget").is_undefined());
    gc::Gc<FakeClip>::write(cx.mc, clip).drop_target = inner;
    EXPECT_EQ(text(p.get("_droptarget").as_string_unchecked()), "/c/d");
    EXPECT_EQ(text(p.get("_target").as_string_unchecked()), "/c");
    ClipProps level{h, cx, h.level0(), 6};
    EXPECT_EQ(text(level.get("_target").as_string_unchecked()), "/");

    gc::Gc<FakeClip>::write(cx.mc, clip).total_frames = 5;
    gc::Gc<FakeClip>::write(cx.mc, clip).frames_loaded = 9;
    // 9 frames loaded out of 5 are reported as 5, so the count never exceeds _totalframes.
    EXPECT_EQ(p.get("_framesloaded").as_number_unchecked(), 5);
    EXPECT_EQ(p.get("_totalframes").as_number_unchecked(), 5);

    p.set("_soundbuftime", Value(12.7));
    EXPECT_EQ(h.display.sound_buffer_time(), 12);
    // Past the 32-bit range the result is the minimum, where a huge _y stops at the maximum.
    p.set("_soundbuftime", Value(1e12));
    EXPECT_EQ(h.display.sound_buffer_time(), std::numeric_limits<std::int32_t>::min());
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Warn,
                           "_soundbuftime is currently ignored by Kestrune"));
}

TEST(DisplayProperties, ReadOnlyStoresChangeNothingAndOwnPropertiesComeFirst) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "c", h.level0(), 7);
    h.new_clip(cx, root, "child", clip, 7);
    ClipProps p{h, cx, clip};
    // The store reports success, or set would fail, but it is dropped: the frame stays 1 and no
    // own property appears to shadow the built-in one.
    p.set("_currentframe", Value(7));
    EXPECT_EQ(p.get("_currentframe").as_number_unchecked(), 1);
    Activation act = make_activation(cx, h, 7);
    EXPECT_FALSE(clip->object->has_own_property(act, str(cx, "_currentframe")));
    EXPECT_TRUE(clip->object->has_property(act, str(cx, "_xscale")));
    // A child answers by name until an own property of that name is stored.
    EXPECT_TRUE(p.get("child").is_object());
    p.set("child", Value(3));
    EXPECT_EQ(p.get("child").as_number_unchecked(), 3);
  });
}

}  // namespace
}  // namespace kestrune::avm1

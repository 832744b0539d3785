// The coordinate natives of script-made sprites: walks up a very deep chain
// end at the stage without recursion, and numbers far out of range in every
// position setter stay inside the twips range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "as3_builtins/slots.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/display_object.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/avm2/slot_construction.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/display_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "base/fatal.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "player_fixture.hpp"
#include "short_tag_writer.hpp"

namespace kestrune::avm2 {
namespace {

namespace natives = globals::flash::display::display_object_natives;

// Both ways to fail end the program, so the callers may dereference display_object_of without a
// check.
Value new_sprite(Context& cx) {
  const auto sprite = ClassObject::construct(cx, cx.avm2.classes().sprite, {});
  if (!sprite) base::fatal(sprite.error().debug());
  if (!StageObject::display_object_of(*sprite)) base::fatal("the sprite has no display object");
  return *sprite;
}

// A player over an empty ActionScript 3 movie, on the real clock: the
// scripts' time limit counts from the frame, and no frame runs here.
PlayerHandle as3_player() {
  // The tags are ShowFrame (1) and End (0): a single frame with nothing on it.
  kestrune::test::ShortTagWriter w;
  w.tag(1, {});
  w.tag(0, {});
  PlayerHandle handle = PlayerBuilder().with_movie(kestrune::test::one_frame_as3_movie(w, "file:///empty.swf")).build();
  lock_player_or_die(*handle)->run_frame();
  return handle;
}

// Coerces the property, so a value held as an int and one held as a Number compare alike.
double number_of(Context& cx, const Result<Value>& value, std::string_view name) {
  EXPECT_TRUE(value.has_value());
  return value->get_public_property(cx.intern(name), cx)->coerce_to_number(cx).value();
}

TEST(DisplayObjectGeometry, WalksUpATenThousandDeepChainReachTheStage) {
  const PlayerHandle handle = as3_player();
  lock_player_or_die(*handle)->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    // The chain hangs from the stage, which the upward walk from the leaf must reach at its end.
    std::optional<DisplayObject> parent = *update.display_stage;
    Value leaf;
    // Each level moves one twip right, so the leaf's origin is 10,000 twips out.
    for (int i = 0; i < 10000; ++i) {
      leaf = new_sprite(cx);
      const DisplayObject object = *StageObject::display_object_of(leaf);
      auto& base = object.write(cx.mc).base;
      // The parent link is written directly instead of through add_child. The chain can therefore
      // be walked upward, but no parent lists its child.
      base.parent = parent;
      base.matrix.tx = swf::Twips(1);
      parent = object;
    }
    const auto stage = natives::get_stage(cx, leaf, {});
    ASSERT_TRUE(stage.has_value() && stage->is_object());
    EXPECT_EQ(StageObject::display_object_of(*stage), std::optional<DisplayObject>(*update.display_stage));

    const Value origin = *ClassObject::construct(cx, cx.avm2.classes().point, {});
    const Value args[] = {origin};
    const auto global = natives::local_to_global(cx, leaf, args);
    // 10,000 levels of one twip each, at 20 twips to the pixel, make 500 pixels.
    EXPECT_EQ(number_of(cx, global, "x"), 500.0);
    const auto transform = natives::get_transform(cx, leaf, {});
    ASSERT_TRUE(transform.has_value());
    EXPECT_EQ(number_of(cx, globals::flash::geom::transform::get_concatenated_matrix(cx, *transform, {}), "tx"),
              500.0);
    // The point is the leaf's global origin, and the false asks for a test against the bounding
    // box instead of the shape. What counts is that the walk returns; the answer itself is not
    // checked.
    const Value point[] = {Value(500.0), Value(0.0), Value(false)};
    EXPECT_TRUE(natives::hit_test_point(cx, leaf, point).has_value());
  });
}

// The geometry objects the natives return are made without running their
// constructors; each must be the object `new` makes from the same
// arguments: same class, prototype and vtable, every slot the same value of
// the same type (an int argument stored in a Number slot included).
TEST(DisplayObjectGeometry, ObjectsMadeBySlotsAreTheConstructorsObjects) {
  const PlayerHandle handle = as3_player();
  lock_player_or_die(*handle)->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    namespace geom_slots = as3_builtins::slots::flash::geom;
    const auto& classes = cx.avm2.classes();
    // slots and args run in parallel: the constructor's argument i must end up in slots[i].
    struct Case {
      ClassObject cls;
      std::vector<std::uint32_t> slots;
      std::vector<Value> args;
    };
    const double nan = std::nan("");
    // The values are picked for what a shortcut could lose: ints bound for Number slots, NaN,
    // negative zero, a huge number and fractions without an exact binary form.
    const Case cases[] = {
        {classes.point, {geom_slots::point::x, geom_slots::point::y}, {Value(1.5), Value(-2)}},
        {classes.rectangle,
         {geom_slots::rectangle::x, geom_slots::rectangle::y, geom_slots::rectangle::width,
          geom_slots::rectangle::height},
         {Value(nan), Value(3), Value(-0.0), Value(1e300)}},
        {classes.matrix,
         {geom_slots::matrix::a, geom_slots::matrix::b, geom_slots::matrix::c, geom_slots::matrix::d,
          geom_slots::matrix::tx, geom_slots::matrix::ty},
         {Value(0.10000000149011612), Value(0), Value(-1.0), Value(2), Value(10.05), Value(-0.05)}},
        {classes.color_transform,
         {geom_slots::color_transform::red_multiplier, geom_slots::color_transform::green_multiplier,
          geom_slots::color_transform::blue_multiplier, geom_slots::color_transform::alpha_multiplier,
          geom_slots::color_transform::red_offset, geom_slots::color_transform::green_offset,
          geom_slots::color_transform::blue_offset, geom_slots::color_transform::alpha_offset},
         {Value(0.296875), Value(1.0), Value(0.0), Value(-128.0), Value(-255), Value(0), Value(32767), Value(1)}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      // The same arguments go through both ways of making the object, and the constructor's result
      // is the reference.
      const Value fast = *construct_by_slots(cx, c.cls, c.slots, c.args);
      const Value made = *ClassObject::construct(cx, c.cls, c.args);
      const Object a = fast.as_object(), b = made.as_object();
      const std::string name = "case " + std::to_string(i);
      EXPECT_EQ(a->instance_class(), b->instance_class()) << name;
      EXPECT_EQ(a->vtable(), b->vtable()) << name;
      EXPECT_EQ(a->prototype(), b->prototype()) << name;
      for (const std::uint32_t slot : c.slots) {
        const Value x = a->get_slot(slot), y = b->get_slot(slot);
        // An int left as an int in a Number slot would still be numerically equal, so the kind of
        // value is compared apart from the number.
        EXPECT_EQ(x.is_integer(), y.is_integer()) << name << " slot " << slot;
        const double xn = x.coerce_to_number(cx).value(), yn = y.coerce_to_number(cx).value();
        // Compares bits because == would reject two equal NaNs and would accept 0.0 for -0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(xn), std::bit_cast<std::uint64_t>(yn)) << name << " slot " << slot;
      }
    }
  });
}

// Off the display list, concatenatedMatrix scales a and d by the stage
// quality's factor and leaves the rest as it is.
TEST(DisplayObjectGeometry, OffTheListConcatenatedMatrixScalesByTheStageQuality) {
  const PlayerHandle handle = as3_player();
  // The finer the quality, the smaller the factor, from 20 at Low down to 1.25 at the 16x16
  // settings. The Linear variants share the factor of their plain ones.
  const std::pair<StageQuality, double> factors[] = {
      {StageQuality::Low, 20},          {StageQuality::Medium, 10},         {StageQuality::High, 5},
      {StageQuality::Best, 5},          {StageQuality::High8x8, 2.5},       {StageQuality::High8x8Linear, 2.5},
      {StageQuality::High16x16, 1.25}, {StageQuality::High16x16Linear, 1.25},
  };
  for (const auto& [quality, factor] : factors) {
    // Each of the two statements takes the player's lock and gives it back, so the quality is in
    // place before the context opens.
    lock_player_or_die(*handle)->set_quality(quality);
    lock_player_or_die(*handle)->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      const Value sprite = new_sprite(cx);
      auto& base = StageObject::display_object_of(sprite)->write(cx.mc).base;
      // The entries are sums of powers of two, so they pass from float to double unchanged and can
      // be compared exactly. All four differ, so a mixed-up entry would show.
      base.matrix.a = 2.0f;
      base.matrix.b = 0.5f;
      base.matrix.c = 0.25f;
      base.matrix.d = 3.0f;
      base.matrix.tx = swf::Twips(20);
      base.matrix.ty = swf::Twips(-40);
      const Value transform = *natives::get_transform(cx, sprite, {});
      const auto m = globals::flash::geom::transform::get_concatenated_matrix(cx, transform, {});
      const std::string at = "factor " + std::to_string(factor);
      // At Low this is 2 * 20 = 40 and d is 3 * 20 = 60, while b and c keep 0.5 and 0.25.
      EXPECT_EQ(number_of(cx, m, "a"), 2 * factor) << at;
      EXPECT_EQ(number_of(cx, m, "b"), 0.5) << at;
      EXPECT_EQ(number_of(cx, m, "c"), 0.25) << at;
      EXPECT_EQ(number_of(cx, m, "d"), 3 * factor) << at;
      // The translation is only converted to pixels: 20 twips are 1 and -40 twips are -2, whatever
      // the quality.
      EXPECT_EQ(number_of(cx, m, "tx"), 1.0) << at;
      EXPECT_EQ(number_of(cx, m, "ty"), -2.0) << at;
    });
  }
}

TEST(DisplayObjectGeometry, OutOfRangeNumbersInThePositionSettersStayInTheTwipsRange) {
  const PlayerHandle handle = as3_player();
  lock_player_or_die(*handle)->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    constexpr double inf = std::numeric_limits<double>::infinity();
    // NaN becomes 0 and anything beyond the 32-bit range stops at its nearer end. -1.23 pixels are
    // -24.6 twips and give -24, so the fraction is cut off toward zero and not rounded.
    const struct {
      double pixels;
      std::int32_t twips;
    } cases[] = {{std::nan(""), 0},     {inf, 2147483647},    {-inf, -2147483647 - 1},
                 {1e300, 2147483647},   {-1e300, -2147483647 - 1}, {-1.23, -24}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.pixels);
      // A new sprite for each case, so the scales and rotation set at the end of one round do not
      // affect the next.
      const Value sprite = new_sprite(cx);
      const DisplayObject object = *StageObject::display_object_of(sprite);
      const Value value[] = {Value(c.pixels)};
      ASSERT_TRUE(natives::set_x(cx, sprite, value).has_value());
      ASSERT_TRUE(natives::set_y(cx, sprite, value).has_value());
      EXPECT_EQ(object.get().base.matrix.tx.value, c.twips);
      EXPECT_EQ(object.get().base.matrix.ty.value, c.twips);

      // The same through a Matrix's translation.
      const Value matrix_args[] = {Value(1.0), Value(0.0), Value(0.0), Value(1.0), Value(c.pixels), Value(c.pixels)};
      const Value matrix = *ClassObject::construct(cx, cx.avm2.classes().matrix, matrix_args);
      // Goes through a script Matrix instead of the setters and must end in the same twips for
      // both axes.
      const auto converted = globals::flash::geom::transform::matrix_from_object(cx, matrix);
      ASSERT_TRUE(converted.has_value());
      EXPECT_EQ(converted->tx.value, c.twips);
      EXPECT_EQ(converted->ty.value, c.twips);

      // Sizes, scales and rotations leave the translation alone.
      using Setter = Result<Value> (*)(Context&, Value, std::span<const Value>);
      // The setters run one after another on the same sprite, each with the case's raw number, NaN
      // and infinities included. None of them may report an error.
      for (const Setter setter : {natives::set_width, natives::set_height, natives::set_scale_x, natives::set_scale_y,
                                  natives::set_rotation, natives::set_alpha})
        ASSERT_TRUE(setter(cx, sprite, std::span<const Value>(value)).has_value());
      EXPECT_EQ(object.get().base.matrix.tx.value, c.twips);
      // Even at the ends of the twips range the getter must give a finite pixel value: 2147483647
      // / 20 is about 107 million.
      EXPECT_TRUE(std::isfinite(natives::get_x(cx, sprite, {})->coerce_to_number(cx).value()));
    }
  });
}

}  // namespace
}  // namespace kestrune::avm2

// The conversions between flash.filters objects and the renderer's records,
// seen on the records themselves, and the filters and blend modes of every
// object of the real ActionScript 3 movies read and assigned back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "as3_tree_player.hpp"
#include "core/avm2/filters/conversions.hpp"
#include "core/avm2/globals/display_object_filters.hpp"
#include "core/avm2/system_classes.hpp"
#include "real_as3_movies.hpp"

namespace kestrune {
namespace {

using avm2::Value;
namespace natives = avm2::globals::flash::display::display_object_natives;

// Builds filters the way a script does and hands back the renderer's record, so the tests can
// check raw fixed-point values and flag bits that a script cannot see. The array helpers make the
// list arguments.
class FilterConversionsTest : public testing::As3TreeTest {
protected:
  // new C(args), converted to its record.
  static render::Filter record(avm2::Context& cx, avm2::ClassObject cls, std::vector<Value> args) {
    // The constructor runs here, so arguments left out of args take the defaults of the class.
    const auto made = avm2::ClassObject::construct(cx, cls, args);
    EXPECT_TRUE(made.has_value());
    const auto filter = avm2::filters::object_to_filter(cx, made->as_object());
    EXPECT_TRUE(filter.has_value()) << (filter ? "" : filter.error().debug());
    // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed conversion,
    // already noted above, a default blur is returned to give the caller something to hold.
    return filter ? *filter : render::Filter(render::BlurFilter{});
  }
  static Value array(avm2::Context& cx, std::vector<Value> values) {
    return avm2::ArrayObject::from_storage(cx, avm2::ArrayStorage(std::move(values)));
  }
  // An Array of the given length whose only element is the first.
  static Value sparse(avm2::Context& cx, std::uint64_t length, Value first) {
    avm2::ArrayStorage storage;
    storage.set_length(length);
    // Only index 0 is written. The other indexes count towards the length but stay holes, which is
    // what the limits on reading are tested with.
    storage.set(0, first);
    return avm2::ArrayObject::from_storage(cx, std::move(storage));
  }
};

// Blurs, distances and angles are stored in 1/65536 steps and strengths in 1/256 steps, so the
// expected raw numbers are the script's values times 65536 or 256, cut to a whole number and held
// within the field's range.
TEST_F(FilterConversionsTest, RecordsTakeTheFixedPointAndClampedValues) {
  in_player([&](avm2::Context& cx, DisplayContext&) {
    const auto& classes = cx.avm2.classes();
    const double nan = std::nan("");
    {
      // A negative blur and NaN both become 0. The quality of -1 ends as 15, the largest value
      // used here, and is stored from bit 3 upwards: 15 << 3 = 120.
      const auto blur = std::get<render::BlurFilter>(
          record(cx, classes.blur_filter, {Value(-5.0), Value(nan), Value(-1)}));
      EXPECT_EQ(blur.blur_x.raw, 0);
      EXPECT_EQ(blur.blur_y.raw, 0);
      EXPECT_EQ(blur.flags, 15 << 3);
      // Quality 3 in the same place: 3 << 3 = 24, which is 0x18.
      EXPECT_EQ(std::get<render::BlurFilter>(record(cx, classes.blur_filter, {Value(4.0), Value(4.0), Value(3)})).flags,
                0x18);
      // 1e12 times 65536 is far beyond 32 bits, so the result stays at the largest signed value
      // instead of wrapping round.
      EXPECT_EQ(std::get<render::BlurFilter>(record(cx, classes.blur_filter, {Value(1e12)})).blur_x.raw, 2147483647);
    }
    {
      // Without arguments the defaults show: a red glow with alpha 1 as 255, a blur of 6 (6 *
      // 65536 = 393216), a strength of 2 (2 * 256 = 512), and quality 1 beside the 0x20 bit.
      const auto glow = std::get<render::GlowFilter>(record(cx, classes.glow_filter, {}));
      EXPECT_EQ(glow.color, (swf::Color{255, 0, 0, 255}));
      EXPECT_EQ(glow.blur_x.raw, 393216);
      EXPECT_EQ(glow.blur_y.raw, 393216);
      EXPECT_EQ(glow.strength.raw, 512);
      EXPECT_EQ(glow.flags, 0x21);
    }
    {
      const auto shadow = std::get<render::DropShadowFilter>(
          record(cx, classes.drop_shadow_filter,
                 {Value(4.0), Value(45.0), Value(0), Value(0.5), Value(4.0), Value(4.0), Value(200.0), Value(1),
                  Value(false), Value(false), Value(true)}));
      // 45 degrees are 0.785398 radians, and times 65536 that is 51471.85, cut to 51471.
      EXPECT_EQ(shadow.angle.raw, 51471);
      // A strength of 200 would be 51200 in 1/256 steps, above what 16 signed bits hold, so it
      // stays at 32767.
      EXPECT_EQ(shadow.strength.raw, 32767);
      // Alpha 0.5 gives 127.5, which is cut and not rounded up to 128.
      EXPECT_EQ(shadow.color.a, 127);
      EXPECT_EQ(shadow.flags, 0x01) << "hideObject drops the source";
    }
    {
      const auto bevel = std::get<render::BevelFilter>(
          record(cx, classes.bevel_filter,
                 {Value(4.0), Value(45.0), Value(0xFFFFFF), Value(1.0), Value(0), Value(1.0), Value(4.0), Value(4.0),
                  Value(1.0), Value(1), Value(cx.intern("Full"))}));
      // The type "Full" adds 0x10 to the 0x20 bit and the quality of 1, which makes 0x31.
      EXPECT_EQ(bevel.flags, 0x20 | 0x10 | 1);
    }
  });
}

TEST_F(FilterConversionsTest, ConvolutionMatricesAreExactlyColumnsByRowsOfAtMost255) {
  in_player([&](avm2::Context& cx, DisplayContext&) {
    const auto& classes = cx.avm2.classes();
    auto c = std::get<render::ConvolutionFilter>(
        record(cx, classes.convolution_filter,
               {Value(3.0), Value(3.0), array(cx, {Value(1.0), Value(2.0), Value(3.0), Value(4.0)})}));
    // The list has four values for a 3 by 3 matrix, so the five places past its end are filled
    // with zero.
    EXPECT_EQ(c.matrix, (std::vector<float>{1, 2, 3, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.num_matrix_cols, 3);
    EXPECT_EQ(c.flags, 0x03);
    // The declared size is cut to 255 on both sides before anything is read,
    // so a sparse list of four billion entries costs 65,025 reads.
    c = std::get<render::ConvolutionFilter>(record(
        cx, classes.convolution_filter, {Value(4294967295.0), Value(1e10), sparse(cx, 4294967295u, Value(7.0))}));
    EXPECT_EQ(c.num_matrix_cols, 255);
    EXPECT_EQ(c.num_matrix_rows, 255);
    ASSERT_EQ(c.matrix.size(), 255u * 255u);
    EXPECT_EQ(c.matrix[0], 7.0f);
    // Index 1 lies within the list's length but holds nothing, so it reads as undefined and
    // becomes NaN. That differs from the short list above, where places past the end become 0.
    EXPECT_TRUE(std::isnan(c.matrix[1])) << "a hole reads as NaN";
  });
}

TEST_F(FilterConversionsTest, DisplacementAndGradientRecords) {
  in_player([&](avm2::Context& cx, DisplayContext&) {
    const auto& classes = cx.avm2.classes();
    const Value point_args[] = {Value(1.7), Value(-2.2)};
    const Value point = *avm2::ClassObject::construct(cx, classes.point, point_args);
    const auto d = std::get<render::DisplacementMapFilter>(
        record(cx, classes.displacement_map_filter, {Value::null(), point, Value(257), Value(0)}));
    // The point's coordinates are cut towards zero: 1.7 gives 1, and -2.2 gives -2 where rounding
    // down would give -3.
    EXPECT_EQ(d.map_point_x, 1);
    EXPECT_EQ(d.map_point_y, -2);
    // 257 does not fit in a byte, and 257 - 256 leaves 1.
    EXPECT_EQ(d.component_x, 1);
    // The mode argument was left out, so this is the default of the class.
    EXPECT_EQ(d.mode, render::DisplacementMapFilterMode::Wrap);
    EXPECT_FALSE(d.map_bitmap.has_value());

    const auto g = std::get<render::GradientGlowFilter>(
        record(cx, classes.gradient_glow_filter,
               {Value(4.0), Value(45.0), array(cx, {Value(0xFF0000), Value(0x00FF00), Value(0x0000FF)}),
                array(cx, {Value(1.0), Value(std::nan(""))}), array(cx, {Value(-1), Value(300), Value(0), Value(0)})}));
    // Lists of three colours, two alphas and four ratios give two stops, as many as the shortest
    // list has.
    ASSERT_EQ(g.colors.size(), 2u);
    // The ratio -1 becomes 255 and not 0, so a negative number counts as a very large one.
    EXPECT_EQ(g.colors[0], (swf::GradientRecord{255, {255, 0, 0, 255}}));
    // The ratio 300 is held at 255, and the NaN alpha becomes 0 while the green of the colour is
    // kept.
    EXPECT_EQ(g.colors[1], (swf::GradientRecord{255, {0, 255, 0, 0}}));
    // Sparse arrays of four billion entries give at most 256 stops.
    const auto many = std::get<render::GradientBevelFilter>(
        record(cx, classes.gradient_bevel_filter,
               {Value(4.0), Value(45.0), sparse(cx, 4294967295u, Value(0x0000FF)), sparse(cx, 4294967295u, Value(1.0)),
                sparse(cx, 4294967295u, Value(10))}));
    ASSERT_EQ(many.colors.size(), avm2::filters::kMaxGradientRecords);
    EXPECT_EQ(many.colors[0], (swf::GradientRecord{10, {0, 0, 255, 255}}));
    // From the second stop on the three lists have only holes, which count as ratio 0, black and
    // alpha 0. Compare the NaN that a hole gives in a convolution matrix.
    EXPECT_EQ(many.colors[1], (swf::GradientRecord{0, {0, 0, 0, 0}}));
  });
}

// Each record built back into an object and converted again is the same
// record.
// The objects are made without running their constructors: every field
// differs from its neighbours, so a value stored in another slot shows.
TEST_F(FilterConversionsTest, EveryKindFromAFileRoundTripsThroughItsObject) {
  in_player([&](avm2::Context& cx, DisplayContext&) {
    render::ConvolutionFilter convolution;
    convolution.num_matrix_cols = 2;
    convolution.num_matrix_rows = 1;
    convolution.matrix = {0.5f, -1.0f};
    // Alpha 51 is 0.2 as a fraction (51 / 255), so it has to survive the trip to a Number and back
    // without slipping to 50.
    convolution.default_color = {1, 2, 3, 51};
    convolution.flags = 0x02;
    // The raw angles 51471 and -51471 lie just short of 45 degrees on either side of zero. Records
    // hold radians and objects degrees, so a careless cut on the way back would be off by one step
    // here. A strength of 300 is 1.171875, which shows that fractions are kept as well.
    const render::Filter filters[] = {
        render::BevelFilter{{1, 2, 3, 255},
                            {4, 5, 6, 0},
                            swf::Fixed16::from_raw(65536),
                            swf::Fixed16::from_raw(0),
                            swf::Fixed16::from_raw(-51471),
                            swf::Fixed16::from_raw(-3 << 16),
                            swf::Fixed8::from_raw(300),
                            0x20 | 0x80 | 0x40 | 3},
        render::BlurFilter{swf::Fixed16::from_raw(1 << 16), swf::Fixed16::from_raw(2 << 16), 2 << 3},
        render::ColorMatrixFilter{{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0.5f}},
        convolution,
        render::DropShadowFilter{{0, 0, 0, 128},
                                 swf::Fixed16::from_raw(4 << 16),
                                 swf::Fixed16::from_raw(5 << 16),
                                 swf::Fixed16::from_raw(51471),
                                 swf::Fixed16::from_raw(6 << 16),
                                 swf::Fixed8::from_raw(256),
                                 0x80 | 0x20 | 1},
        render::GlowFilter{{255, 0, 0, 255},
                           swf::Fixed16::from_raw(6 << 16),
                           swf::Fixed16::from_raw(7 << 16),
                           swf::Fixed8::from_raw(512),
                           0x21},
        render::GradientGlowFilter{{{{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 0}}},
                                    swf::Fixed16::from_raw(3 << 16),
                                    swf::Fixed16::from_raw(5 << 16),
                                    swf::Fixed16::from_raw(51471),
                                    swf::Fixed16::from_raw(7 << 16),
                                    swf::Fixed8::from_raw(256),
                                    0x20 | 0x10 | 1}},
    };
    for (const render::Filter& filter : filters) {
      const auto object = avm2::filters::filter_to_object(cx, filter);
      ASSERT_TRUE(object.has_value()) << filter.kind();
      const auto back = avm2::filters::object_to_filter(cx, object->as_object());
      ASSERT_TRUE(back.has_value()) << filter.kind();
      // The comparison covers the whole record, so one swapped or lost field is enough to fail,
      // and the kind tells which filter it was.
      EXPECT_EQ(*back, filter) << "kind " << filter.kind();
    }
  });
}

// A new blend mode makes the parent's cached picture stale; the same mode
// again, or a refused one, does not. Filters make the object's own stale.
TEST_F(FilterConversionsTest, ABlendModeChangeInvalidatesTheParentsCache) {
  in_player([&](avm2::Context& cx, DisplayContext& ctx) {
    const DisplayObject root = child(ctx.stage, "root1");
    const DisplayObject box = child(root, "box");
    const DisplayObject inner = child(box, "inner");
    const auto invalidated = [](DisplayObject o) { return o.get().base.has(display_flags::cache_invalidated); };
    // Clears the flag on the target and its ancestors, because building the tree or an earlier
    // step may have left it set, and the checks need to see only what the next call does.
    const auto clear = [&] {
      for (const DisplayObject o : {ctx.stage, root, box, inner})
        o.write(cx.mc).base.set(display_flags::cache_invalidated, false);
    };
    const auto set_mode = [&](std::string_view name) {
      const Value args[] = {Value(cx.intern(name))};
      return natives::set_blend_mode(cx, Value(object_of(inner)), args).has_value();
    };
    clear();
    EXPECT_TRUE(set_mode("normal"));
    EXPECT_FALSE(invalidated(box)) << "the mode it had";
    // Blend mode names are case sensitive: "Add" is refused with an error, while "add" is accepted
    // below.
    EXPECT_FALSE(set_mode("Add"));
    EXPECT_FALSE(invalidated(box)) << "a refused name";
    EXPECT_TRUE(set_mode("add"));
    EXPECT_TRUE(invalidated(box));
    // The mark climbs past the parent, because root1's cached picture contains that of box.
    EXPECT_TRUE(invalidated(root));
    EXPECT_FALSE(invalidated(inner)) << "its own picture does not hold its blend";
    EXPECT_EQ(inner.get().base.blend_mode, DisplayBlendMode::Add);

    // The last mode change left box and root1 marked, so the flags are cleared again before the
    // filters are tried.
    clear();
    // set_filters takes one argument, an Array of filters, so the single blur filter is wrapped
    // twice: in the Array and in the argument list.
    const Value filters[] = {array(cx, {*avm2::ClassObject::construct(cx, cx.avm2.classes().blur_filter, {})})};
    ASSERT_TRUE(natives::set_filters(cx, Value(object_of(inner)), filters));
    EXPECT_TRUE(invalidated(inner));
    EXPECT_TRUE(FilterCell::Read(inner.get().base.filter_cell)->bitmap_cache.has_value()) << "filters need a cache";
  });
}

TEST(FilterRealMoviesTest, FiltersAndBlendModesOfEveryObjectAssignBackUnchanged) {
  const int movies = testing::for_each_real_as3_movie(
      [](const std::string& relative, avm2::Context& cx, const std::vector<DisplayObject>& list) {
        for (const DisplayObject object : list) {
          const auto script_object = avm2::Object::from_handle(object.get().avm2_object);
          if (!script_object) continue;
          const Value self(*script_object);
          // Both values are copied out before the assignment, since the setters write to the very
          // fields they come from.
          const std::vector<render::Filter> filters = FilterCell::Read(object.get().base.filter_cell)->filters;
          const DisplayBlendMode mode = object.get().base.blend_mode;
          const auto read = natives::get_filters(cx, self, {});
          const auto name = natives::get_blend_mode(cx, self, {});
          // Both results are dereferenced below, so a failed read has to leave the lambda here.
          ASSERT_TRUE(read && name) << relative;
          const Value list_arg[] = {*read};
          const Value name_arg[] = {*name};
          EXPECT_TRUE(natives::set_filters(cx, self, list_arg)) << relative;
          EXPECT_TRUE(natives::set_blend_mode(cx, self, name_arg)) << relative;
          // The check is made on the stored records and not by calling the getters again, so a
          // fault shared by getter and setter cannot hide a change.
          EXPECT_EQ(FilterCell::Read(object.get().base.filter_cell)->filters, filters) << relative;
          EXPECT_EQ(object.get().base.blend_mode, mode) << relative;
        }
      });
  // Guards against passing with no movie found, when the lambda would not have run at all.
  EXPECT_GT(movies, 0);
}

}  // namespace
}  // namespace kestrune

/*
 * Drives the two gradient filter classes through script-level calls and checks what their
 * properties read back. Each test enters h.mutate, makes an activation for SWF 8, builds filters
 * with make_filter and writes through assign_read, whose result is the value read after the write.
 * The colors, alphas and ratios lists are checked together because they share one entry count, so
 * a write to one can change what the others report. Other checks reach the natives directly
 * through ASnative, and the last test follows a list write that throws partway.
 */
#include <gtest/gtest.h>

#include <limits>

#include "filter_calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

using Numbers = std::vector<double>;

Value gradient_glow(Activation& act, std::vector<Value> args = {}) {
  return make_filter(act, "GradientGlowFilter", std::move(args));
}
// Flattens a list property into doubles, so one EXPECT_EQ covers its length, order and values.
Numbers list(Activation& act, Value f, std::string_view name) { return numbers_of(act, get(act, f, name)); }
Value numbers_array(Activation& act, const Numbers& n) {
  std::vector<Value> v(n.begin(), n.end());
  return array_of(act, v);
}

TEST(Avm1GradientFilters, DefaultsAreTheSameForBothClasses) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    for (const std::string_view cls : {"GradientGlowFilter", "GradientBevelFilter"}) {
      const Value f = make_filter(act, cls);
      EXPECT_EQ(list(act, f, "colors"), Numbers{}) << cls;
      EXPECT_EQ(list(act, f, "alphas"), Numbers{}) << cls;
      EXPECT_EQ(list(act, f, "ratios"), Numbers{}) << cls;
      EXPECT_EQ(show(act, get(act, f, "type")), "'inner'") << cls;
      EXPECT_EQ(show(act, get(act, f, "distance")), "4") << cls;
      // Compared as a raw double because the default is slightly below 45; an expectation of
      // exactly 45 would fail.
      EXPECT_EQ(get(act, f, "angle").as_number_unchecked(), 44.99999997722789) << cls;
      EXPECT_EQ(show(act, get(act, f, "strength")), "1") << cls;
      EXPECT_EQ(show(act, get(act, f, "quality")), "1") << cls;
    }
    EXPECT_TRUE(
        make_filter(act, "GradientBevelFilter").as_object_unchecked().native().is(NativeKind::GradientBevelFilter));
    EXPECT_TRUE(gradient_glow(act).as_object_unchecked().native().is(NativeKind::GradientGlowFilter));
  });
}

TEST(Avm1GradientFilters, ParallelArraysReconcileTheirLengths) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f = gradient_glow(act);
    // Two colours raise the shared count from 0 to 2, and the alphas and ratios nobody has written
    // read as 0.
    assign_read(act, f, "colors", numbers_array(act, {0xFF0000, 0x00FF00}));
    EXPECT_EQ(list(act, f, "alphas"), (Numbers{0, 0}));
    EXPECT_EQ(list(act, f, "ratios"), (Numbers{0, 0}));

    // In the constructor the missing third alpha reads as 1, not as the 0 seen after the property
    // write above. The ratio 300 is clamped to 255.
    const Value three = gradient_glow(act, {Value(4), Value(45), numbers_array(act, {1, 2, 3}),
                                            numbers_array(act, {0, 1}), numbers_array(act, {10, 20, 300})});
    EXPECT_EQ(list(act, three, "alphas"), (Numbers{0, 1, 1}));
    EXPECT_EQ(list(act, three, "ratios"), (Numbers{10, 20, 255}));
    // Here the ratios are the shorter list: three colours against two ratios leave a count of 2,
    // so the third colour is dropped.
    const Value cut = gradient_glow(
        act, {Value(4), Value(45), numbers_array(act, {1, 2, 3}), Value(), numbers_array(act, {10, 20})});
    EXPECT_EQ(list(act, cut, "colors"), (Numbers{1, 2}));

    // The count stops at 16 entries, so 20 sevens read back as 16.
    assign_read(act, f, "colors", numbers_array(act, Numbers(20, 7)));
    EXPECT_EQ(list(act, f, "colors"), Numbers(16, 7));
    assign_read(act, f, "colors", numbers_array(act, {1}));
    // An alpha is kept in 8 bits: 0.5 becomes 128, and 128 / 255 reads back as 0.50196. The single
    // colour written just before holds the count at 1.
    assign_read(act, f, "alphas", numbers_array(act, {0.5}));
    EXPECT_EQ(list(act, f, "alphas"), Numbers{0.5019607843137255});
    assign_read(act, f, "alphas", Value(5));  // not an object: nothing changes
    EXPECT_EQ(list(act, f, "alphas"), Numbers{0.5019607843137255});
    // NaN as an alpha ends up as 1, not 0.
    assign_read(act, f, "alphas", numbers_array(act, {std::numeric_limits<double>::quiet_NaN()}));
    EXPECT_EQ(list(act, f, "alphas"), Numbers{1});
    assign_read(act, f, "colors", Value(5));  // boxed, no length: no entries
    EXPECT_EQ(list(act, f, "colors"), Numbers{});
    // Entries out of use keep their values for when the count grows again.
    assign_read(act, f, "colors", numbers_array(act, {9, 9}));
    // The 1 is left from the NaN write, made before the count dropped to 0. The second entry was
    // never given an alpha, so it is still 0.
    EXPECT_EQ(list(act, f, "alphas"), (Numbers{1, 0}));
  });
}

TEST(Avm1GradientFilters, ScalarPropertiesAndBothConstructorsOfTheSharedNative) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f = gradient_glow(act);
    // The blur range is 0 to 255: NaN lands on the lower end and 999 on the upper.
    EXPECT_EQ(show(act, assign_read(act, f, "blurX", Value(std::numeric_limits<double>::quiet_NaN()))), "0");
    EXPECT_EQ(show(act, assign_read(act, f, "blurY", Value(999))), "255");
    // The type names are matched with their case, and a name that does not match becomes 'full'.
    // That is why "OUTER" does not give 'outer'.
    EXPECT_EQ(show(act, assign_read(act, f, "type", s(act, "OUTER"))), "'full'");
    EXPECT_EQ(show(act, assign_read(act, f, "type", s(act, "Full"))), "'full'");
    EXPECT_EQ(show(act, assign_read(act, f, "type", s(act, "outer"))), "'outer'");
    // Each numeric argument has a different value, so a parameter read from the wrong position
    // shows up as a wrong number below. The three undefined values stand in the places of the
    // lists.
    const Value args_f = gradient_glow(act, {Value(1), Value(2), Value(), Value(), Value(), Value(3), Value(4),
                                             Value(5), Value(6), s(act, "outer"), Value(true)});
    EXPECT_EQ(show(act, get(act, args_f, "blurX")), "3");
    EXPECT_EQ(show(act, get(act, args_f, "blurY")), "4");
    EXPECT_EQ(show(act, get(act, args_f, "strength")), "5");
    EXPECT_EQ(show(act, get(act, args_f, "quality")), "6");
    EXPECT_EQ(show(act, get(act, args_f, "type")), "'outer'");
    EXPECT_EQ(show(act, get(act, args_f, "knockout")), "true");

    // Both natives are called with an ordinary object as this. They attach the filter payload to
    // it, but the object gains no filter prototype, so its properties have to be read through
    // ASnative as well.
    const Value plain_glow = object_with(act, {});
    const Value plain_bevel = object_with(act, {});
    call(act, call_global(act, "ASnative", {Value(1108), Value(0)}), plain_glow, {});
    call(act, call_global(act, "ASnative", {Value(1108), Value(1000)}), plain_bevel, {});
    EXPECT_TRUE(plain_glow.as_object_unchecked().native().is(NativeKind::GradientGlowFilter));
    EXPECT_TRUE(plain_bevel.as_object_unchecked().native().is(NativeKind::GradientBevelFilter));
    // The properties accept either kind; index 23 is past the table.
    const Value read_distance = call_global(act, "ASnative", {Value(1108), Value(1)});
    // The getter at index 1 reads the default distance 4 from an object that index 1000
    // initialised.
    EXPECT_EQ(show(act, call(act, read_distance, plain_bevel, {})), "4");
    EXPECT_TRUE(call(act, call_global(act, "ASnative", {Value(1108), Value(23)}), plain_glow, {}).is_undefined());
  });
}

TEST(Avm1GradientFilters, ThrowingColourKeepsTheEntriesWritten) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f = gradient_glow(act);
    // The count is already 3 when the second element throws. The 5 has been stored by then, and
    // the two entries after it read as 0 because the 7 is never reached.
    EXPECT_TRUE(assignment_throws(act, f, "colors", array_of(act, {Value(5), throwing_number(act), Value(7)})));
    EXPECT_EQ(list(act, f, "colors"), (Numbers{5, 0, 0}));
  });
}

}  // namespace
}  // namespace kestrune::avm1

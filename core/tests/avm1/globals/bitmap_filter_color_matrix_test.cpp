/*
 * Tests the twenty-number matrix of the colour matrix filter, through its property and through the
 * numbered natives. Assigned lists are converted to 32-bit floats and brought to twenty entries,
 * with NaN where the list had none. Reads build a fresh array, so the filter's state changes only
 * through an assignment or construction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "filter_calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

using Numbers = std::vector<double>;

// Four rows of five numbers, with ones at indices 0, 6, 12 and 18; the fifth number of a row is 0.
const Numbers kIdentity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

Numbers matrix_of(Activation& act, Value f) { return numbers_of(act, get(act, f, "matrix")); }
// NaN is not equal to itself, so vectors that contain it cannot be compared with EXPECT_EQ and are
// counted instead.
std::size_t nan_count(const Numbers& n) {
  return static_cast<std::size_t>(std::count_if(n.begin(), n.end(), [](double v) { return std::isnan(v); }));
}

TEST(Avm1ColorMatrixFilter, MatrixAssignmentRules) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f = make_filter(act, "ColorMatrixFilter");
    EXPECT_EQ(matrix_of(act, f), kIdentity);

    // Three elements are given, so the other 20 - 3 = 17 become NaN; they do not keep their
    // identity values.
    assign_read(act, f, "matrix", array_of(act, {Value(2), Value(0), Value(0)}));
    Numbers m = matrix_of(act, f);
    ASSERT_EQ(m.size(), 20u);
    EXPECT_EQ((Numbers{m[0], m[1], m[2]}), (Numbers{2, 0, 0}));
    EXPECT_EQ(nan_count(m), 17u);

    // A number has no elements to read, which leaves all twenty entries NaN.
    assign_read(act, f, "matrix", Value(5));
    EXPECT_EQ(nan_count(matrix_of(act, f)), 20u);
    assign_read(act, f, "matrix", array_of(act, {Value(0.1)}));
    // Null is ignored, unlike the number above: the 0.1 stored just before, rounded to a 32-bit
    // float, is still there.
    assign_read(act, f, "matrix", Value::null());
    EXPECT_EQ(matrix_of(act, f)[0], 0.10000000149011612);

    // Reads are new arrays; changing one does not reach the filter.
    const Value a = get(act, f, "matrix");
    EXPECT_FALSE(same(a, get(act, f, "matrix")));
    assign_read(act, a, "0", Value(9));
    EXPECT_EQ(matrix_of(act, f)[0], 0.10000000149011612);

    // A throwing element leaves the matrix unchanged.
    EXPECT_TRUE(assignment_throws(act, f, "matrix", array_of(act, {Value(3), throwing_number(act)})));
    EXPECT_EQ(matrix_of(act, f)[0], 0.10000000149011612);

    EXPECT_EQ(matrix_of(act, make_filter(act, "ColorMatrixFilter", {array_of(act, {Value(4)})}))[0], 4);
  });
}

TEST(Avm1ColorMatrixFilter, SharedNativeIndices) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value plain = object_with(act, {});
    const Value read = call_global(act, "ASnative", {Value(1110), Value(1)});
    EXPECT_TRUE(call(act, read, plain, {}).is_undefined());
    // Index 0 is the constructor. It attaches the record to the plain object, after which the
    // getter that gave undefined above returns the identity.
    call(act, call_global(act, "ASnative", {Value(1110), Value(0)}), plain, {});
    EXPECT_EQ(numbers_of(act, call(act, read, plain, {})), kIdentity);
    EXPECT_TRUE(call(act, call_global(act, "ASnative", {Value(1110), Value(3)}), plain, {}).is_undefined());
    Activation swf7 = make_activation(cx, h, 7);
    EXPECT_TRUE(get(swf7, make_filter(act, "ColorMatrixFilter"), "matrix").is_undefined());
  });
}

}  // namespace
}  // namespace kestrune::avm1

/*
 * Tests the convolution filter, whose matrix length depends on matrixX, matrixY and the list
 * assigned to it. Construction fills the matrix and, unless a divisor is given, takes the sum of
 * the entries as the divisor. Later changes of the size or the list can lengthen the matrix to
 * matrixX * matrixY, but a smaller size alone does not shorten it. The remaining cases cover lists
 * that throw while being read or that report an unusable length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "filter_calls.hpp"

namespace kestrune::avm1 {
namespace bitmap_filter_convolution_test {

using namespace testing;

using Numbers = std::vector<double>;

Value convolution(Activation& act, std::vector<Value> args = {}) {
  return make_filter(act, "ConvolutionFilter", std::move(args));
}
Numbers matrix_of(Activation& act, Value f) { return numbers_of(act, get(act, f, "matrix")); }
// Ones make the sum equal to the element count, so an expected divisor can be read off directly.
Value ones(Activation& act, std::size_t n) { return array_of(act, std::vector<Value>(n, Value(1))); }

TEST(Avm1ConvolutionFilter, ConstructionSizesTheMatrixAndSumsTheDivisor) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // With no arguments the matrix is empty and the divisor is 1, not the sum 0 of no elements.
    const Value none = convolution(act);
    EXPECT_EQ(show(act, get(act, none, "matrixX")), "0");
    EXPECT_EQ(show(act, get(act, none, "matrixY")), "0");
    EXPECT_EQ(matrix_of(act, none), Numbers{});
    EXPECT_EQ(show(act, get(act, none, "divisor")), "1");
    EXPECT_EQ(show(act, get(act, none, "bias")), "0");
    EXPECT_EQ(show(act, get(act, none, "preserveAlpha")), "true");
    EXPECT_EQ(show(act, get(act, none, "clamp")), "true");
    EXPECT_EQ(show(act, get(act, none, "alpha")), "0");

    // A size without a list gives 3 * 3 = 9 zeros, and their sum makes the divisor 0.
    const Value zeros = convolution(act, {Value(3), Value(3)});
    EXPECT_EQ(matrix_of(act, zeros), Numbers(9, 0.0));
    EXPECT_EQ(show(act, get(act, zeros, "divisor")), "0");
    EXPECT_EQ(show(act, get(act, convolution(act, {Value(3), Value(3), ones(act, 9)}), "divisor")), "9");
    // The two given values come first and zeros fill the rest of the nine; the divisor is 1 + 2 =
    // 3.
    const Value short_list = convolution(act, {Value(3), Value(3), array_of(act, {Value(1), Value(2)})});
    EXPECT_EQ(matrix_of(act, short_list), (Numbers{1, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(show(act, get(act, short_list, "divisor")), "3");
    // A given divisor wins over the sum.
    EXPECT_EQ(show(act, get(act, convolution(act, {Value(3), Value(3), ones(act, 9), Value(2)}), "divisor")), "2");

    // The colour argument makes the colour opaque; a ninth argument decides.
    std::vector<Value> eight = {Value(1), Value(1),     ones(act, 1), Value(1),
                                Value(0), Value(false), Value(false), Value(0x112233)};
    const Value opaque = convolution(act, eight);
    EXPECT_EQ(show(act, get(act, opaque, "alpha")), "1");
    EXPECT_EQ(show(act, get(act, opaque, "color")), std::to_string(0x112233));
    EXPECT_EQ(show(act, get(act, opaque, "preserveAlpha")), "false");
    // Alpha was 1 with eight arguments; the explicit 0 in ninth place overrides that.
    eight.push_back(Value(0));
    EXPECT_EQ(show(act, get(act, convolution(act, eight), "alpha")), "0");
  });
}

TEST(Avm1ConvolutionFilter, MatrixGrowsButNeverShrinks) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f = convolution(act, {Value(3), Value(3)});
    assign_read(act, f, "matrixX", Value(2));
    // 2 * 3 = 6 is less than the nine entries present, so all nine stay.
    EXPECT_EQ(matrix_of(act, f).size(), 9u);
    assign_read(act, f, "matrixX", Value(4));
    // 4 * 3 = 12 is more than nine, so zeros are added up to twelve.
    EXPECT_EQ(matrix_of(act, f).size(), 12u);
    assign_read(act, f, "matrixX", Value(3));
    // A list longer than 3 * 3 is kept in full, all twenty entries.
    assign_read(act, f, "matrix", ones(act, 20));
    EXPECT_EQ(matrix_of(act, f), Numbers(20, 1.0));
    // Assigning a list replaces the old one, so the length can fall from 20; it is then padded
    // with zeros to 3 * 3 = 9.
    assign_read(act, f, "matrix", ones(act, 2));
    EXPECT_EQ(matrix_of(act, f), (Numbers{1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Each matrix side is limited to 15. This value stays in force and sets the size of the last
    // check in this test.
    EXPECT_EQ(show(act, assign_read(act, f, "matrixX", Value(16))), "15");
    EXPECT_EQ(show(act, assign_read(act, f, "alpha", Value(2))), "1");
    // Values pass through 32-bit floats.
    EXPECT_EQ(assign_read(act, f, "divisor", Value(0.1)).as_number_unchecked(), static_cast<double>(0.1f));
    // A number is boxed: no length, so the list empties and then grows back.
    assign_read(act, f, "matrix", Value(5));
    // The sides are now 15 and 3, so the emptied list is filled to 45 zeros.
    EXPECT_EQ(matrix_of(act, f), Numbers(15 * 3, 0.0));
  });
}

// Elements are written one by one, so 5 and 6 are stored before the third throws and 8 is never
// reached. The length stays at 2 * 2 = 4, with zeros in the last two places. The colour matrix
// filter differs: there a throwing element changes nothing.
TEST(Avm1ConvolutionFilter, ThrowingElementKeepsTheValuesReadSoFar) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f = convolution(act, {Value(2), Value(2)});
    const Value list = array_of(act, {Value(5), Value(6), throwing_number(act), Value(8)});
    EXPECT_TRUE(assignment_throws(act, f, "matrix", list));
    EXPECT_EQ(matrix_of(act, f), (Numbers{5, 6, 0, 0}));
  });
}

TEST(Avm1ConvolutionFilter, HugeLengthIsCutInsteadOfAllocated) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f = convolution(act);
    // A plain object that claims 2^31 - 1 elements but has only one. Its length is cut to 255 *
    // 255 = 65025 before the elements are read.
    const Value liar = object_with(act, {{"length", Value(2147483647.0)}, {"0", Value(3)}});
    assign_read(act, f, "matrix", liar);
    const Numbers m = matrix_of(act, f);
    ASSERT_EQ(m.size(), 65025u);
    EXPECT_EQ(m[0], 3);
    EXPECT_TRUE(std::isnan(m[1]));  // an absent element reads as undefined
    // A negative length counts as none.
    assign_read(act, f, "matrix", object_with(act, {{"length", Value(-5)}}));
    // Both matrix sides are 0 here, so nothing is padded and the matrix ends up empty.
    EXPECT_EQ(matrix_of(act, f), Numbers{});
  });
}

}  // namespace
}  // namespace kestrune::avm1

/*
 * Checks the arithmetic behind transforms: rounding to twips, joining parent and child on the
 * TransformStack, bounding a transformed rectangle and applying a colour transform. Overflow is
 * handled differently by place, and the tests keep these apart: float conversion saturates, sums
 * of twips and of colour additions wrap, and final colour channels clamp to 0..255.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/matrix.hpp"
#include "render/numeric.hpp"
#include "render/transform.hpp"

namespace render {
namespace {

using swf::Twips;

// Finite values out of range go to the nearest limit, but infinity and NaN become 0.
TEST(RoundToTwips, TiesToEvenAndSaturates) {
  struct Case {
    float in;
    std::int32_t out;
  };
  const Case cases[] = {
      {2.5f, 2},
      {3.5f, 4},
      {-2.5f, -2},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
      {3.0e9f, 2147483647},  // no sign flip at 2^31 and above
      {-3.0e9f, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(round_to_i32(c.in), c.out) << c.in;
}

TEST(TwipsSums, WrapOnOverflow) { EXPECT_EQ(wrapping_add(2147483647, 1), -2147483647 - 1); }

Transform translated(std::int32_t x, std::int32_t y) {
  Transform t;
  t.matrix.tx = Twips(x);
  t.matrix.ty = Twips(y);
  return t;
}

TEST(TransformStack, ChildTranslationGoesThroughParentScale) {
  TransformStack stack;
  Transform parent;
  parent.matrix.a = 2.0f;
  stack.push(parent);
  stack.push(translated(100, 0));
  // The child's 100 twips are multiplied by the parent's scale of 2. The child has scale 1, so the
  // combined scale stays 2.
  EXPECT_EQ(stack.transform().matrix.tx, Twips(200));
  EXPECT_EQ(stack.transform().matrix.a, 2.0f);
}

TEST(TransformStack, ColourMultipliersMultiplyAndAdditionsScale) {
  Transform half;
  half.color_transform.r_multiply = swf::Fixed8::from_raw(128);
  half.color_transform.a_multiply = swf::Fixed8::from_raw(128);
  Transform child = half;
  child.color_transform.r_add = 100;
  TransformStack stack;
  stack.push(half);
  stack.push(child);
  // Multipliers are 8.8 fixed point with 256 as 1.0, so 128 * 128 >> 8 gives 64. Green was never
  // set and stays at 256.
  EXPECT_EQ(stack.transform().color_transform.r_multiply.raw, 64);
  EXPECT_EQ(stack.transform().color_transform.a_multiply.raw, 64);
  EXPECT_EQ(stack.transform().color_transform.r_add, 50);  // 0 + (128 * 100) >> 8
  EXPECT_EQ(stack.transform().color_transform.g_multiply.raw, 256);
}

TEST(TransformStack, ColourAdditionsWrapAtSixteenBits) {
  Transform big;
  big.color_transform.r_add = 32767;
  TransformStack stack;
  stack.push(big);
  stack.push(big);
  // 32767 + 32767 is 65534, which reads as -2 in a signed 16-bit value.
  EXPECT_EQ(stack.transform().color_transform.r_add, -2);
}

TEST(TransformStack, PopRestoresIdentity) {
  TransformStack stack;
  stack.push(translated(5, 7));
  // A new stack already holds an identity entry, which this pop uncovers. That entry itself may
  // not be popped.
  stack.pop();
  EXPECT_EQ(stack.transform(), Transform{});
}

TEST(TransformStackDeathTest, PoppingTheLastEntryIsFatal) {
  TransformStack stack;
  EXPECT_DEATH(stack.pop(), "Transform stack underflow");
}

// The invalid rectangle is a marker for no area, so neither scale nor translation may turn it into
// real coordinates.
TEST(MatrixTransformRectangle, InvalidStaysInvalid) {
  Matrix m;
  m.a = 3;
  m.tx = Twips(40);
  EXPECT_EQ(m.transform_rectangle(invalid_rectangle()), invalid_rectangle());
}

TEST(MatrixTransformRectangle, RotationBoundsTheCorners) {
  const Matrix rotate{0.0f, 1.0f, -1.0f, 0.0f, Twips(0), Twips(0)};
  const swf::Rectangle rect{Twips(0), Twips(20), Twips(0), Twips(40)};
  const swf::Rectangle expected{Twips(-40), Twips(0), Twips(0), Twips(20)};
  EXPECT_EQ(rotate.transform_rectangle(rect), expected);
}

TEST(TransformArgb, Cases) {
  swf::ColorTransform add300;
  add300.r_add = 300;
  swf::ColorTransform negative;
  negative.g_multiply = swf::Fixed8::from_raw(-256);
  swf::ColorTransform halve;
  halve.b_multiply = swf::Fixed8::from_raw(128);
  struct Case {
    swf::ColorTransform t;
    swf::Color in;
    swf::Color out;
  };
  // 10 + 300 clamps to 255, 200 times -1 clamps to 0, and 255 * 128 >> 8 is 127 because the shift
  // rounds down.
  const Case cases[] = {
      {add300, swf::Color{10, 20, 30, 0}, swf::Color{10, 20, 30, 0}},  // alpha 0 passes unchanged
      {add300, swf::Color{10, 20, 30, 255}, swf::Color{255, 20, 30, 255}},
      {negative, swf::Color{10, 200, 30, 255}, swf::Color{10, 0, 30, 255}},
      {halve, swf::Color{10, 20, 255, 255}, swf::Color{10, 20, 127, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(transform_argb(c.t, c.in), c.out);
}

}  // namespace
}  // namespace render

// The number rules scripts of both machines meet when they hand geometry to
// the display list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/runtime/geometry_numbers.hpp"

namespace kestrune {
namespace {

TEST(GeometryNumbers, TwipsAndProductRounding) {
  // A pixel is 20 twips: 10.07 gives 201.4 and so 201, and -0.07 gives -1.4 and so -1.
  EXPECT_EQ(geometry::pixels_to_twips(10.07).value, 201);
  EXPECT_EQ(geometry::pixels_to_twips(-0.07).value, -1);
  EXPECT_EQ(geometry::pixels_to_twips(std::nan("")).value, 0);
  // Values outside 32 bits stop at the nearest limit.
  EXPECT_EQ(geometry::pixels_to_twips(1e300).value, 2147483647);
  EXPECT_EQ(geometry::pixels_to_twips(-1e300).value, -2147483647 - 1);
  // Halves go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2.
  EXPECT_EQ(geometry::round_product(0.5f), 0);
  EXPECT_EQ(geometry::round_product(1.5f), 2);
  EXPECT_EQ(geometry::round_product(2.5f), 2);
  // Unlike the twips conversion, 2^31 does not stop at the upper limit but gives the lowest value,
  // and infinity gives 0.
  EXPECT_EQ(geometry::round_product(2147483648.0f), -2147483647 - 1);
  EXPECT_EQ(geometry::round_product(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(geometry::round_product(std::nanf("")), 0);
  // The rounded product plus the translation wraps.
  const render::Matrix p{1, 0, 0, 1, swf::Twips(2147483647), swf::Twips(0)};
  const render::Matrix m{1, 0, 0, 1, swf::Twips(1), swf::Twips(0)};
  EXPECT_EQ(geometry::multiply(p, m).tx.value, -2147483647 - 1);
}

TEST(GeometryNumbers, MatrixEntriesGoThroughFloatsAndTwips) {
  // The fourth number is too large for a float and becomes infinity, while a NaN translation
  // becomes 0.
  const render::Matrix m = geometry::matrix_from_numbers(0.1, 2, -3, 1e300, 10.07, std::nan(""));
  EXPECT_EQ(static_cast<double>(m.a), 0.10000000149011612);
  EXPECT_EQ(m.b, 2.0f);
  EXPECT_TRUE(std::isinf(m.d));
  EXPECT_EQ(m.tx.value, 201);
  EXPECT_EQ(m.ty.value, 0);
}

TEST(GeometryNumbers, ColourChannelsClampAndTruncate) {
  struct Row {
    double value;
    std::int16_t multiplier;
    std::int16_t offset;
  };
  // The multiplier is the value times 256 with the fraction cut off, held to 16 bits: 0.3 gives
  // 76.8 and so 76, and 200 gives 51200 and so 32767. The offset is not scaled.
  const Row rows[] = {
      {0.5, 128, 0},
      {1, 256, 1},
      {0.3, 76, 0},
      {0.001, 0, 0},
      {200, 32767, 200},
      {-200, -32768, -200},
      {300.7, 32767, 300},
      {40000, 32767, 32767},
      {-0.001, 0, 0},
      {std::nan(""), 0, 0},
      {-1e300, -32768, -32768},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(geometry::color_multiplier(row.value), row.multiplier) << row.value;
    EXPECT_EQ(geometry::color_offset(row.value), row.offset) << row.value;
  }
}

}  // namespace
}  // namespace kestrune

// The bevel filter: its uniform and blur, and its pixels on the headless
// device against the bevel worked out on the CPU.
#include <gtest/gtest.h>

#include "support/filter_fixture.hpp"
#include "support/filter_reference.hpp"

namespace render::gpu {
namespace bevel_test {

using testing::Rgba;
namespace ref = testing::reference;
using testing::fixed;
namespace flags = swf::filter_flags;

// Builds a filter with a black shadow and a white highlight, and the same blur on both axes.
// Strength is stored in 8.8 fixed point, so 1.25 becomes 320, and it must stay below 128 to fit.
// The low bits of flag_bits hold the number of passes.
BevelFilter bevel_of(double blur, double angle, double distance, std::uint8_t flag_bits, double strength = 1) {
  return {{0, 0, 0, 255},
          {255, 255, 255, 255},
          fixed(blur),
          fixed(blur),
          fixed(angle),
          fixed(distance),
          swf::Fixed8::from_raw(static_cast<std::int16_t>(strength * 256)),
          flag_bits};
}

// An opaque green square inside a clear margin.
std::vector<Rgba> square(std::uint32_t size, std::uint32_t margin) {
  std::vector<Rgba> out(size * size, Rgba{0, 0, 0, 0});
  // The filled range is half-open: size 16 with margin 4 fills 4 to 11. The arithmetic is
  // unsigned, so the margin must not exceed the size.
  for (std::uint32_t y = margin; y < size - margin; ++y) {
    for (std::uint32_t x = margin; x < size - margin; ++x) out[y * size + x] = {0, 160, 0, 255};
  }
  return out;
}

// The half-transparent red gives 128 / 255 = 0.502 in both red and alpha. The opaque shadow keeps
// its own values, with 51 / 255 = 0.2 for green.
TEST(BevelUniform, ColoursArePremultipliedByTheirOwnAlpha) {
  BevelFilter filter = bevel_of(4, 0, 2, 0, 1.25);
  filter.highlight_color = {255, 0, 0, 128};
  filter.shadow_color = {0, 51, 255, 255};
  const BevelUniform u = bevel_uniform(filter);
  EXPECT_NEAR(u.highlight_color[0], 0.502, 0.0005);
  EXPECT_EQ(u.highlight_color[1], 0.0f);
  EXPECT_EQ(u.highlight_color[2], 0.0f);
  EXPECT_NEAR(u.highlight_color[3], 0.502, 0.0005);
  EXPECT_EQ(u.shadow_color, (std::array<float, 4>{0, 0.2f, 1, 1}));
  EXPECT_EQ(u.strength, 1.25f);
}

TEST(BevelUniform, OnTopDrawsBothSidesWhateverTheInnerBitSays) {
  struct Case {
    std::uint8_t flags;
    BevelType type;
    std::uint32_t knockout;
  };
  // Without ON_TOP the inner bit chooses between Inner and Outer; with it the type is Full either
  // way. The source is composited in every case, even when no flag is set.
  const Case cases[] = {{0, BevelType::Outer, 0},
                        {flags::INNER_SHADOW, BevelType::Inner, 0},
                        {flags::ON_TOP, BevelType::Full, 0},
                        {flags::ON_TOP | flags::INNER_SHADOW, BevelType::Full, 0},
                        {flags::KNOCKOUT | flags::INNER_SHADOW, BevelType::Inner, 1}};
  for (const Case& c : cases) {
    const BevelUniform u = bevel_uniform(bevel_of(4, 0, 2, c.flags));
    EXPECT_EQ(u.bevel_type, c.type) << int(c.flags);
    EXPECT_EQ(u.knockout, c.knockout) << int(c.flags);
    EXPECT_EQ(u.composite_source, 1u) << int(c.flags);
  }
}

TEST(BevelBlur, OnlyTheQualityReachesTheBlursPassBits) {
  // With all bits set the quality is 15, and 15 << 3 is 0x78. Any other bit let through would
  // change that value.
  EXPECT_EQ(bevel_blur(bevel_of(4, 0, 2, 0xFF)).flags, 0x78);
  EXPECT_EQ(bevel_blur(bevel_of(4, 0, 2, flags::ON_TOP | 2)).flags, 2 << 3);
  // The offset is the distance turned by the angle, so angle 0 puts all 3 pixels on x.
  const FilterPoint d = bevel_offset(bevel_of(4, 0, 3, 0));
  EXPECT_FLOAT_EQ(d.x, 3.0f);
  EXPECT_FLOAT_EQ(d.y, 0.0f);
}

class BevelTest : public testing::FilterFixture {};

TEST_F(BevelTest, PixelsMatchTheBevelOfEveryType) {
  const std::vector<Rgba> pixels = square(16, 4);
  const ::gpu::Texture source = texture(16, 16, pixels);
  struct Case {
    BevelFilter filter;
    const char* what;
  };
  // The cases vary type, direction, knockout, blur and strength. An angle of pi points the offset
  // the other way and so swaps the lit and shaded sides.
  const Case cases[] = {{bevel_of(3, 0, 2, flags::INNER_SHADOW | 1), "inner"},
                        {bevel_of(3, 0, 2, 1), "outer"},
                        {bevel_of(3, 3.14159265, 2, flags::ON_TOP | 1), "full, turned round"},
                        {bevel_of(4, 0, 1, flags::INNER_SHADOW | flags::KNOCKOUT | 2), "inner knocked out"},
                        {bevel_of(0, 0, 2, flags::ON_TOP | 1, 2), "full without a blur"}};
  for (const Case& c : cases) {
    const auto expected = ref::bytes_of(ref::bevel(ref::image_of(16, 16, pixels), c.filter));
    ref::expect_near(filtered(whole(source), c.filter), expected, 16, 1, c.what);
  }
}

TEST_F(BevelTest, OnTopLightsBothTheInsideAndTheOutside) {
  const ::gpu::Texture source = texture(16, 16, square(16, 4));
  // Both values of the inner bit must give the same pixels, since ON_TOP overrides it.
  for (std::uint8_t inner : {std::uint8_t{0}, flags::INNER_SHADOW}) {
    const auto out = filtered(whole(source), bevel_of(0, 0, 1, flags::ON_TOP | inner | 1));
    // Unblurred, one pixel each way: beside the left edge the denser side is
    // the one the angle points to (highlight), beside the right edge the other.
    EXPECT_EQ(out[8 * 16 + 4], (Rgba{255, 255, 255, 255})) << int(inner);  // inside
    EXPECT_EQ(out[8 * 16 + 3], (Rgba{255, 255, 255, 255})) << int(inner);  // outside
    EXPECT_EQ(out[8 * 16 + 11], (Rgba{0, 0, 0, 255})) << int(inner);
    EXPECT_EQ(out[8 * 16 + 12], (Rgba{0, 0, 0, 255})) << int(inner);
    // At the centre both neighbouring samples lie inside the square and are equally dense, so
    // neither colour is added and the source shows through.
    EXPECT_EQ(out[8 * 16 + 8], (Rgba{0, 160, 0, 255})) << int(inner);
  }
}

}  // namespace
}  // namespace render::gpu

/*
 * Checks the filter decoder and the blend mode lookups on small hand-built bodies. Each body
 * starts with its type byte and goes through a Reader to read_filter, and the tests then look at
 * the decoded variant, at the error or at how much the Reader has left. An empty Reader after a
 * success shows that the decoder took the exact length. Unset bytes are the zeros that resize
 * adds.
 */
#include "swf/filter.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"

namespace swf::read {
namespace {

using testing::append;
using testing::bytes;
using testing::ByteVec;
using testing::reader_of;

TEST(Filter, TypeAboveSevenAndEmptyInput) {
  ByteVec eight = bytes({8});
  Reader r = reader_of(eight);
  EXPECT_EQ(read_filter(r).error().message(), "Invalid data: Invalid filter type");
  // With no type byte to judge, the failure is end of data and not an invalid type.
  ByteVec empty;
  Reader r2 = reader_of(empty);
  EXPECT_TRUE(read_filter(r2).error().is_eof());
}

TEST(Filter, BodySizesPerType) {
  struct Case {
    std::uint8_t type;
    std::size_t size;
  };
  // Each size counts the bytes after the type byte. The types left out, 4, 5 and 7, have bodies
  // whose length depends on counts inside them.
  const Case cases[] = {{0, 23}, {1, 9}, {2, 15}, {3, 27}, {6, 80}};
  for (const auto& c : cases) {
    ByteVec body = {c.type};
    body.resize(1 + c.size);
    Reader r = reader_of(body);
    ASSERT_TRUE(read_filter(r)) << int(c.type);
    EXPECT_TRUE(r.empty()) << int(c.type);
    // One byte less must fail, so the size is a minimum as well as the amount consumed.
    body.pop_back();
    Reader short_reader = reader_of(body);
    EXPECT_TRUE(read_filter(short_reader).error().is_eof()) << int(c.type);
  }
}

TEST(Filter, BevelColoursAreHighlightThenShadow) {
  ByteVec body = bytes({3, 255, 255, 255, 255, 0, 0, 0, 255});
  body.resize(1 + 27);
  Reader r = reader_of(body);
  auto f = read_filter(r);
  ASSERT_TRUE(f);
  const auto& bevel = std::get<BevelFilter>(*f);
  EXPECT_EQ(bevel.highlight_color, (Color{255, 255, 255, 255}));
  EXPECT_EQ(bevel.shadow_color, (Color{0, 0, 0, 255}));
}

TEST(Filter, ConvolutionReadsItsMatrixAndMasksFlags) {
  ByteVec body = bytes({5, 3, 3});
  // Three leading bytes, 8 bytes before the matrix, 3 x 3 cells of 4 bytes (36) and a 4-byte
  // colour; the flags byte is pushed last. Of its 0xFF only the low two bits survive, giving 0x03.
  body.resize(3 + 8 + 36 + 4);
  body[3 + 8] = 0x00;  // first matrix cell 0.0
  body.push_back(0xFF);
  Reader r = reader_of(body);
  auto f = read_filter(r);
  ASSERT_TRUE(f) << f.error().message();
  const auto& conv = std::get<ConvolutionFilter>(*f);
  EXPECT_EQ(conv.matrix.size(), 9u);
  EXPECT_EQ(conv.flags, 0x03);
  EXPECT_TRUE(r.empty());
  // 255 x 255 cells announced in a short body: end of data, nothing reserved.
  ByteVec huge = bytes({5, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0});
  Reader r2 = reader_of(huge);
  EXPECT_TRUE(read_filter(r2).error().is_eof());
}

TEST(Filter, GradientGlowWithoutColours) {
  ByteVec body = bytes({4, 0});
  body.resize(1 + 20);
  Reader r = reader_of(body);
  auto f = read_filter(r);
  ASSERT_TRUE(f);
  EXPECT_TRUE(std::get<GradientGlowFilter>(*f).colors.empty());
  EXPECT_TRUE(r.empty());
}

TEST(Filter, GradientBevelPairsColoursWithRatios) {
  ByteVec body = bytes({7, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0, 255});
  // The ratios follow all the colours in the stream, so record i joins colour i with ratio i: 0
  // goes with 1, 2, 3, 4 and 255 with 5, 6, 7, 8.
  body.resize(body.size() + 19);
  Reader r = reader_of(body);
  auto f = read_filter(r);
  ASSERT_TRUE(f);
  const auto& g = std::get<GradientBevelFilter>(*f);
  ASSERT_EQ(g.colors.size(), 2u);
  EXPECT_EQ(g.colors[0], (GradientRecord{0, Color{1, 2, 3, 4}}));
  EXPECT_EQ(g.colors[1], (GradientRecord{255, Color{5, 6, 7, 8}}));
}

TEST(BlendMode, Lookups) {
  EXPECT_EQ(blend_mode_from_u8(0), BlendMode::Normal);
  EXPECT_EQ(blend_mode_from_u8(1), BlendMode::Normal);
  EXPECT_EQ(blend_mode_from_u8(14), BlendMode::HardLight);
  EXPECT_FALSE(blend_mode_from_u8(15));
  EXPECT_EQ(blend_mode_from_str("hardlight"), BlendMode::HardLight);
  EXPECT_FALSE(blend_mode_from_str("shader"));
  EXPECT_FALSE(blend_mode_from_str("Normal"));
  EXPECT_FALSE(blend_mode_from_str("normal "));
  EXPECT_EQ(extended_blend_mode_from_str("shader"), ExtendedBlendMode::Shader);
  // Number 14 is Shader here, while byte 14 above decodes to HardLight, so the two numberings must
  // not be mixed.
  EXPECT_EQ(static_cast<int>(*extended_blend_mode_from_str("shader")), 14);
  EXPECT_EQ(static_cast<int>(*extended_blend_mode_from_str("layer")), 1);
  EXPECT_EQ(extended_blend_mode_name(ExtendedBlendMode::HardLight), "hardlight");
}

}  // namespace
}  // namespace swf::read

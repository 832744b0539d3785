/*
 * Checks the bitmap operations that work on channels or whole colour words: copy_channel,
 * palette_map, merge, threshold and compare. Apart from the operator parser, a test builds one-row
 * stores inside run, calls the operation and compares the result. colours gives back
 * unpremultiplied ARGB, while words and pixel give the premultiplied word as stored, so the choice
 * decides whether the conversion back enters the expected value. The flag passed to row makes a
 * store transparent or opaque, and opaque stores keep alpha 255. Channels are named by bits: 1
 * red, 2 green, 4 blue, 8 alpha.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "bitmap_fixture.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"

namespace kestrune {
namespace channels_test {
namespace {

namespace ops = bitmap::operations;
using bitmap::pack;
using render::PixelRegion;
using test::colours;
using test::row;
using test::words;

using ChannelsTest = test::OperationsFixture;

// One byte of the source colour replaces one byte of the destination colour and the other three
// stay. Opaque stores come first; writing alpha needs a transparent one to show.
TEST_F(ChannelsTest, CopyChannelMovesOneNamedChannel) {
  struct Case {
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {1, 4, 0xFF445511},   // red into blue
      {2, 1, 0xFF225566},   // green into red
      {8, 1, 0xFFFF5566},   // alpha into red
      {3, 2, 0xFF440066},   // two bits name no channel: 0
      {1, 16, 0xFF445566},  // no destination channel
      {1, 8, 0xFF445566},   // an opaque store keeps alpha 255
  };
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = row(cx, {0xFF112233}, false);
    for (const Case& c : cases) {
      // A new destination for each case, or the blue written by the first would still be there for
      // the second.
      const BitmapDataWrapper destination = row(cx, {0xFF445566}, false);
      ops::copy_channel(cx, destination, source, {0, 0, 1, 1}, {0, 0}, c.from, c.to);
      EXPECT_EQ(colours(cx, destination)[0], c.expected) << c.from << " into " << c.to;
      // The pixel counts as written even for destination 16, where no channel changes.
      EXPECT_EQ(test::cpu_region(destination), (PixelRegion{0, 0, 1, 1}));
    }
    // Red 0x11 becomes the alpha, and the colour is premultiplied by it again: 0x44 is scaled by
    // 17 / 255 in the stored word.
    const BitmapDataWrapper transparent = row(cx, {0xFF445566}, true);
    ops::copy_channel(cx, transparent, source, {0, 0, 1, 1}, {0, 0}, 1, 8);
    EXPECT_EQ(transparent.read()->pixel(0, 0), bitmap::premultiplied_word({0x44, 0x55, 0x66, 0}, 0x11));
  });
}

TEST_F(ChannelsTest, EveryPixelOfACopyChannelMakesTheRoundTrip) {
  run([&](BitmapContext& cx) {
    // A word no premultiplied colour gives (a read-back may leave one): red
    // 200 at alpha 100 reads back past 255 and wraps, so it is stored anew.
    const std::uint32_t odd = pack(200, 0, 0, 100);
    // 200 * 255 / 100 is 510, which wraps to 254 in a byte, so premultiplying again gives a red
    // near 100 instead of 200.
    const std::uint32_t round_trip = pack(bitmap::premultiply(bitmap::unpremultiply(200, 100), 100), 0, 0, 100);
    // If the word survived the conversion, the final check could not tell a pixel stored anew from
    // one left alone.
    ASSERT_NE(round_trip, odd);
    const BitmapDataWrapper destination = row(cx, {0}, true);
    // row would premultiply a colour and could not give this word, so it is written raw.
    destination.write(cx.mc)->set_pixel_word(0, 0, odd);
    const BitmapDataWrapper source = row(cx, {0}, true);
    // 16 names no channel, which leaves the read and the store as the sole effect on the pixel.
    ops::copy_channel(cx, destination, source, {0, 0, 1, 1}, {0, 0}, 1, 16);
    EXPECT_EQ(destination.read()->pixel(0, 0), round_trip);
  });
}

// Each channel's value picks an entry in its own table and the four entries are added as 32-bit
// words. A channel without a table adds its own value in its usual place.
TEST_F(ChannelsTest, PaletteMapSumsOneEntryPerChannel) {
  // The braces set all entries to 0, and zero stays that way.
  ops::PaletteTable inverted_red{}, high{}, zero{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    inverted_red[i] = (255 - i) << 16;
    high[i] = 0x80000000;
  }
  run([&](BitmapContext& cx) {
    // Without tables each pixel is read and stored again.
    const BitmapDataWrapper source = row(cx, {0x8DFFFFFF, 0x80FF4020, 0xFF112233}, true);
    const BitmapDataWrapper same = row(cx, {0, 0, 0}, true);
    ops::palette_map(cx, same, source, {0, 0, 3, 1}, {0, 0}, {});
    // The expected words start from the colours as read, since a colour at partial alpha need not
    // come back as it was given to row.
    const std::vector<std::uint32_t> read = colours(cx, source);
    EXPECT_EQ(words(same), (std::vector<std::uint32_t>{bitmap::store_argb(read[0], true),
                                                       bitmap::store_argb(read[1], true),
                                                       bitmap::store_argb(read[2], true)}));

    const BitmapDataWrapper opaque_source = row(cx, {0xFF112233}, false);
    const auto mapped = [&](const ops::PaletteTables& tables, bool transparent) {
      const BitmapDataWrapper destination = row(cx, {0xFF000000}, transparent);
      ops::palette_map(cx, destination, opaque_source, {0, 0, 1, 1}, {0, 0}, tables);
      return colours(cx, destination)[0];
    };
    // Red 0x11 picks entry 17, (255 - 17) << 16 = 0xEE0000; green, blue and alpha pass through.
    EXPECT_EQ(mapped({.red = inverted_red}, true), 0xFFEE2233u);
    EXPECT_EQ(mapped({.red = high, .alpha = high}, true), 0u) << "0x80000000 twice wraps to alpha 0";
    EXPECT_EQ(mapped({.alpha = zero}, true), 0u);
    EXPECT_EQ(mapped({.alpha = zero}, false), 0xFF112233u) << "an opaque store stays opaque";
  });
}

TEST_F(ChannelsTest, MergeClampsItsMultipliers) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = row(cx, {0xFF102030}, false);
    const BitmapDataWrapper destination = row(cx, {0xFF405060}, false);
    // Each multiplier is the source's share out of 256 and the destination gets the rest. 300 is
    // cut to 256 and -5 raised to 0.
    ops::merge(cx, destination, source, {0, 0, 1, 1}, {0, 0}, {300, -5, 128, 256});
    // Red all source, green all destination, blue (0x30 + 0x60) / 2.
    EXPECT_EQ(colours(cx, destination)[0], 0xFF105048u);

    // Both colours are black, so alpha is the one byte that can differ in the stored word.
    const BitmapDataWrapper black = row(cx, {0xFF000000}, true);
    const BitmapDataWrapper clear = row(cx, {0}, true);
    ops::merge(cx, clear, black, {0, 0, 1, 1}, {0, 0}, {256, 256, 256, 128});
    EXPECT_EQ(clear.read()->pixel(0, 0), pack(0, 0, 0, 127)) << "(255 * 128) >> 8";
  });
}

TEST_F(ChannelsTest, ThresholdComparesThePremultipliedWordsUnsigned) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = row(cx, {0xFF112233, 0x80FFFFFF, 0xFF000000, 0x7F000000}, true);
    // Failing pixels are compared with their own earlier reading, so the test does not depend on
    // how a half-transparent colour converts.
    const std::vector<std::uint32_t> before = colours(cx, data);
    // The fields are the operator, the threshold, the colour to store, the mask and whether
    // failing pixels copy the source. This mask keeps alpha alone, so pixels 0 and 2 pass, and the
    // return value counts them.
    const ops::ThresholdTest opaque{ops::ThresholdOperation::Equal, 0xFF000000, 0xFF00FF00, 0xFF000000, false};
    EXPECT_EQ(ops::threshold(cx, data, data, {0, 0, 4, 1}, {0, 0}, opaque), 2u);
    EXPECT_EQ(colours(cx, data), (std::vector<std::uint32_t>{0xFF00FF00, before[1], 0xFF00FF00, before[3]}));

    // 0xFF... is not below 0x80000000 as an unsigned number; 0x7F... is.
    const BitmapDataWrapper source = row(cx, {0xFF112233, 0x7F000000}, true);
    const BitmapDataWrapper destination = row(cx, {0, 0}, true);
    // As signed numbers nothing is below 0x80000000, the smallest one, and the count would be 0
    // instead of 1.
    const ops::ThresholdTest below{ops::ThresholdOperation::LessThan, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF, true};
    EXPECT_EQ(ops::threshold(cx, destination, source, {0, 0, 2, 1}, {0, 0}, below), 1u);
    EXPECT_EQ(words(destination), (std::vector<std::uint32_t>{words(source)[0], 0xFFFFFFFF}))
        << "the failing pixel takes the source word";

    const BitmapDataWrapper untouched = row(cx, {0, 0}, true);
    // No word exceeds 0xFFFFFFFF, so no pixel passes, and with the last flag false none is written
    // either.
    const ops::ThresholdTest none{ops::ThresholdOperation::GreaterThan, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false};
    EXPECT_EQ(ops::threshold(cx, untouched, source, {0, 0, 2, 1}, {0, 0}, none), 0u);
    EXPECT_EQ(test::cpu_region(untouched), (PixelRegion{0, 0, 2, 1})) << "every visited pixel is recorded";

    // A transparent colour into an opaque store keeps the store opaque.
    const BitmapDataWrapper opaque_store = row(cx, {0xFF000000}, false);
    // Mask and threshold 0 compare 0 >= 0, which holds for any pixel. The red of the colour
    // survives although its alpha is 0.
    const ops::ThresholdTest any{ops::ThresholdOperation::GreaterThanOrEqual, 0, 0x00FF0000, 0, false};
    EXPECT_EQ(ops::threshold(cx, opaque_store, opaque_store, {0, 0, 1, 1}, {0, 0}, any), 1u);
    EXPECT_EQ(colours(cx, opaque_store)[0], 0xFFFF0000u);
  });
}

// The whole text must match: a trailing space, swapped characters or an empty text gives nullopt
// rather than a near match.
TEST(ThresholdOperation, ParsesTheSixOperatorsOnly) {
  using Op = ops::ThresholdOperation;
  const std::pair<std::string_view, std::optional<Op>> cases[] = {
      {"==", Op::Equal},           {"!=", Op::NotEqual},    {"<", Op::LessThan},
      {"<=", Op::LessThanOrEqual}, {">", Op::GreaterThan},  {">=", Op::GreaterThanOrEqual},
      {"=", std::nullopt},         {"", std::nullopt},      {"=>", std::nullopt},
      {"<>", std::nullopt},        {"== ", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ops::threshold_operation_from_wstr(wstr::WStr::from_latin1(text)), expected) << text;
  }
}

// The result has two layers. The outer one holds in all three calls here; the inner one is empty
// when no pixel differs and otherwise holds a new store of differences.
TEST_F(ChannelsTest, CompareGivesTheDifferenceOrNone) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper first = row(cx, {0xFF102030, 0xFF000000, 0x80FF0000}, true);
    const BitmapDataWrapper equal = row(cx, {0xFF102030, 0xFF000000, 0x80FF0000}, true);
    auto none = ops::compare(cx, first, equal);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    const BitmapDataWrapper second = row(cx, {0xFF302010, 0x80000000, 0x80FF0000}, true);
    auto difference = ops::compare(cx, first, second);
    ASSERT_TRUE(difference && *difference);
    // One dereference for each layer, valid only after the assertion above has checked both.
    const BitmapDataWrapper result = **difference;
    // The difference is a transparent store even where alphas agree, and it starts with no dirty
    // region and no texture.
    EXPECT_TRUE(result.read()->transparent());
    EXPECT_TRUE(test::is_clean(result));
    EXPECT_FALSE(result.read()->has_texture());
    // Colours differ: each byte c1 - c2 mod 256, alpha 255. Only alpha: all
    // four bytes the alpha difference.
    EXPECT_EQ(words(result)[0], pack(0xE0, 0x00, 0x20, 255));
    EXPECT_EQ(words(result)[1], 0x7F7F7F7Fu);

    // The last pixel differs on purpose: with all three equal there would be no store in which to
    // look at the equal pair.
    const BitmapDataWrapper one_equal = row(cx, {0xFF102030, 0xFF000000, 0xFF000000}, true);
    auto partly = ops::compare(cx, first, one_equal);
    ASSERT_TRUE(partly && *partly);
    EXPECT_EQ(words(**partly)[0], 0u) << "an equal pair gives 0";
  });
}

}  // namespace
}  // namespace channels_test
}  // namespace kestrune

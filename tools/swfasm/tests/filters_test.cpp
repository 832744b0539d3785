// Placements with a filters= list: each kind's values, options and flags
// reach the PlaceObject3 record, and wrong lists say why.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "swf/container.hpp"
#include "swf/filter.hpp"
#include "swf/tag.hpp"
#include "swfasm/assemble.hpp"

namespace swfasm {
namespace {

namespace bits = swf::filter_flags;

// The filters of the movie's one placement, as read back from the file.
std::vector<swf::Filter> placed_filters(const std::string& filters) {
  auto bytes = assemble_movie("movie version=8\nplace 1 depth=1 filters=\"" + filters + "\"\n", ".");
  EXPECT_TRUE(bytes) << bytes.error();
  if (!bytes) return {};
  auto swf = swf::read::decompress_swf(swf::Bytes(*bytes));
  EXPECT_TRUE(swf);
  swf::read::Reader reader(swf::Bytes(swf->data), swf->header.header.version);
  auto tags = swf::read::read_tag_list(reader);
  EXPECT_TRUE(tags) << tags.error().message();
  for (const auto& tag : *tags) {
    if (const auto* place = tag.get_if<swf::PlaceObject>()) {
      // Only the third version of the placement record has room for filters, so the list alone
      // must raise the version.
      EXPECT_EQ(place->version, 3);
      EXPECT_TRUE(place->filters);
      // Returns a copy, so the result does not depend on the local movie buffers. A missing list
      // becomes an empty one, which the caller's size check then reports.
      return place->filters.value_or(std::vector<swf::Filter>{});
    }
  }
  ADD_FAILURE() << "no placement";
  return {};
}

// 16.16 fixed point, rounded to nearest: 2.5 becomes 163840. Also used for angles, which the
// records hold in radians: pi / 2 becomes 102944.
swf::Fixed16 px(double v) { return swf::Fixed16::from_raw(static_cast<std::int32_t>(std::lround(v * 65536))); }

TEST(Filters, EachKindCarriesItsValuesOptionsAndFlags) {
  const auto filters = placed_filters(
      "blur 4 2.5 quality=3; glow #9933ff 5 6 strength=2 inner knockout; "
      "dropshadow #00000080 3 3 angle=90 distance=6 quality=2 hideobject; "
      "bevel #ffffff #000000 2 2 type=full knockout; colormatrix 0,0,1,0,0,0,1,0,0,0,1,0,0,0,0,0,0,0,1,10");
  ASSERT_EQ(filters.size(), 5u);
  // A blur keeps its quality above the three low bits of the byte: quality=3 is stored as 24.
  EXPECT_EQ(std::get<swf::BlurFilter>(filters[0]), (swf::BlurFilter{px(4), px(2.5), 3 << 3}));
  // A colour without alpha digits gets 255. Strength is 8.8 fixed point, so 2 is raw 512. The
  // final 1 is the default quality, sharing the byte with the flags.
  EXPECT_EQ(std::get<swf::GlowFilter>(filters[1]),
            (swf::GlowFilter{{0x99, 0x33, 0xff, 255},
                             px(5),
                             px(6),
                             swf::Fixed8::from_raw(512),
                             std::uint8_t(bits::INNER_GLOW | bits::KNOCKOUT | bits::COMPOSITE_SOURCE | 1)}));
  // 90 degrees arrive as pi / 2. hideobject leaves COMPOSITE_SOURCE out, so the flags byte is just
  // the quality, 2.
  EXPECT_EQ(
      std::get<swf::DropShadowFilter>(filters[2]),
      (swf::DropShadowFilter{{0, 0, 0, 0x80}, px(3), px(3), px(std::numbers::pi / 2), px(6), swf::Fixed8::one(), 2}));
  // The record holds the two colours in the reverse of the source order: #000000, written second,
  // comes first. The source gives no angle, distance, strength or quality, so pi / 4, 4, one and 1
  // are the defaults.
  EXPECT_EQ(std::get<swf::BevelFilter>(filters[3]),
            (swf::BevelFilter{{0, 0, 0, 255},
                              {255, 255, 255, 255},
                              px(2),
                              px(2),
                              px(std::numbers::pi / 4),
                              px(4),
                              swf::Fixed8::one(),
                              std::uint8_t(bits::ON_TOP | bits::KNOCKOUT | bits::COMPOSITE_SOURCE | 1)}));
  const auto& matrix = std::get<swf::ColorMatrixFilter>(filters[4]).matrix;
  EXPECT_EQ(matrix[2], 1.0f);
  EXPECT_EQ(matrix[19], 10.0f);
  // A bevel is inner unless told otherwise; a glow is drawn over its object.
  const auto defaults = placed_filters("bevel #ffffff #000000 2 2; glow #ff0000 2 2");
  ASSERT_EQ(defaults.size(), 2u);
  // Without type= the bevel gets INNER_SHADOW, where type=full above gave ON_TOP instead.
  EXPECT_EQ(std::get<swf::BevelFilter>(defaults[0]).flags, bits::INNER_SHADOW | bits::COMPOSITE_SOURCE | 1);
  EXPECT_EQ(std::get<swf::GlowFilter>(defaults[1]).flags, bits::COMPOSITE_SOURCE | 1);
}

TEST(Filters, WrongListsSayWhatAndWhere) {
  struct Case {
    const char* filters;
    const char* error;
  };
  // Options are checked against the filter's own kind, so angle=, valid for a drop shadow, is
  // unknown to a blur. A blur quality of 32 shifted by three would be 256, too big for its byte. A
  // trailing ';' counts as a further, empty filter.
  const Case cases[] = {
      {"sharpen 2", "line 2: unknown filter sharpen"},
      {"blur 4", "line 2: a blur filter takes 2 values, not 1"},
      {"blur 4 4 angle=30", "line 2: unknown blur filter option angle"},
      {"blur 300 4", "line 2: a blur of 300 is not 0 to 255 pixels"},
      {"blur 4 4 quality=32", "line 2: 32 is out of range"},
      {"glow 4 4", "line 2: expected #rrggbb or #rrggbbaa, got 4"},
      {"glow #ff0000 4 4 outer", "line 2: unknown glow filter flag outer"},
      {"bevel #ffffff #000000 2 2 type=side", "line 2: a bevel's type is inner, outer or full"},
      {"bevel #ffffff #000000 2 2 quality=16", "line 2: 16 is out of range"},
      {"colormatrix 1,0,0", "line 2: a colormatrix filter takes 20 numbers, row by row"},
      {"blur 2 2;", "line 2: an empty filter in filters="},
  };
  for (const auto& c : cases) {
    auto result = assemble_movie(std::string("movie version=8\nplace 1 depth=1 filters=\"") + c.filters + "\"\n", ".");
    ASSERT_FALSE(result) << c.filters;
    EXPECT_EQ(result.error(), c.error) << c.filters;
  }
}

}  // namespace
}  // namespace swfasm

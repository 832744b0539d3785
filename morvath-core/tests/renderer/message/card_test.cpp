// The message card's layout, its SVG document and the painted pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/log.hpp"
#include "morvath/renderer/message/card_layout.hpp"
#include "morvath/renderer/message/card_painter.hpp"
#include "morvath/renderer/message/logo.hpp"
#include "morvath/renderer/message/logo_svg.hpp"
#include "morvath/svg/raster.hpp"
#include "morvath/view.hpp"
#include "support/golden.hpp"

namespace morvath::testing {
namespace {

using namespace renderer::message;

const std::vector<std::string> kDetails{std::string(kNoGpuDetail1), std::string(kNoGpuDetail2)};

TEST(CardLayout, PlacesLogoAndLines) {
  struct Case {
    std::uint32_t width, height;
    float logo_side, logo_left, logo_top, title_size, title_baseline, detail_size, first_detail;
  };
  const Case cases[] = {
      {1920, 1080, 216, 852, 324, 34.56f, 616.032f, 24.192f, 616.032f + 27.648f + 36.288f},
      // The title never gets smaller than 12.
      {200, 150, 30, 85, 45, 12, 101.4f, 8.4f, 101.4f + 9.6f + 12.6f},
      // A portrait window takes the logo from its width.
      {600, 1000, 120, 240, 380, 32, 570.4f, 22.4f, 570.4f + 25.6f + 33.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    CardLayout layout = card_layout(c.width, c.height);
    EXPECT_FLOAT_EQ(layout.logo_side, c.logo_side);
    EXPECT_FLOAT_EQ(layout.logo_left, c.logo_left);
    EXPECT_FLOAT_EQ(layout.logo_top, c.logo_top);
    EXPECT_FLOAT_EQ(layout.title_size, c.title_size);
    EXPECT_FLOAT_EQ(layout.title_baseline, c.title_baseline);
    EXPECT_FLOAT_EQ(layout.detail_size, c.detail_size);
    EXPECT_FLOAT_EQ(layout.detail_baseline(0), c.first_detail);
    EXPECT_FLOAT_EQ(layout.detail_baseline(1), c.first_detail + 1.5f * c.detail_size);
    EXPECT_FLOAT_EQ(layout.centre_x, c.width / 2.0f);
  }
}

TEST(CardDocument, HoldsOneEscapedLinePerText) {
  EXPECT_EQ(escape_text("a & b <c> d&amp;"), "a &amp; b &lt;c&gt; d&amp;amp;");
  std::vector<std::string> details{"x > y", "second"};
  std::string document = card_document(card_layout(200, 150), "Tom & <Jerry>", details);
  EXPECT_EQ(document,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"150\" font-family=\"sans-serif\" "
            "text-anchor=\"middle\">\n"
            "<text x=\"100\" y=\"101.4\" font-size=\"12\" fill=\"#e0e0e0\">Tom &amp; &lt;Jerry&gt;</text>\n"
            "<text x=\"100\" y=\"123.6\" font-size=\"8.4\" fill=\"#a0a0a0\">x &gt; y</text>\n"
            "<text x=\"100\" y=\"136.2\" font-size=\"8.4\" fill=\"#a0a0a0\">second</text>\n"
            "</svg>\n");
  EXPECT_TRUE(svg::raster::parse_svg(document));
}

// Pixel analysis of a painted card.
struct Card {
  std::uint32_t width, height;
  std::vector<std::uint32_t> pixels;

  static bool lit(std::uint32_t pixel) {
    return std::max({(pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff}) > 40;
  }
  // Box of the lit pixels of rows [top, bottom): left, top, right, bottom (exclusive); all 0 when none.
  std::array<int, 4> box(int top, int bottom) const {
    int l = INT32_MAX, t = INT32_MAX, r = -1, b = -1;
    for (int y = std::max(top, 0); y < std::min<int>(bottom, height); ++y) {
      for (int x = 0; x < static_cast<int>(width); ++x) {
        if (!lit(pixels[std::size_t(y) * width + x])) continue;
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
      }
    }
    if (r < 0) return {0, 0, 0, 0};
    return {l, t, r, b};
  }
  // The last row of [top, bottom) with at least 30 % of the band's largest count
  // of lit pixels: the bottom of the letters without descenders.
  int baseline_row(int top, int bottom) const {
    std::vector<int> counts;
    for (int y = top; y < bottom; ++y) {
      int count = 0;
      for (std::uint32_t x = 0; x < width; ++x) count += lit(pixels[std::size_t(y) * width + x]);
      counts.push_back(count);
    }
    int most = *std::max_element(counts.begin(), counts.end());
    if (most == 0) return -1;
    int row = -1;
    for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
      if (counts[i] * 10 >= most * 3) row = top + i;
    }
    return row;
  }
};

Card paint(std::uint32_t width, std::uint32_t height, std::string_view title, const std::vector<std::string>& details) {
  auto pixels = paint_card(width, height, title, details);
  EXPECT_TRUE(pixels) << (pixels ? "" : pixels.error().message);
  return Card{width, height, pixels ? std::move(*pixels) : std::vector<std::uint32_t>(std::size_t{width} * height)};
}

TEST(PaintCard, FullHdCardHasTheLayoutsGeometry) {
  base::log::Capture capture("warn");
  Card card = paint(1920, 1080, kNoGpuTitle, kDetails);
  EXPECT_TRUE(capture.records().empty()) << capture.records().front().message;
  CardLayout layout = card_layout(1920, 1080);

  auto logo = card.box(0, 560);
  EXPECT_NEAR(logo[0], 852, 1);
  EXPECT_NEAR(logo[1], 324, 1);
  EXPECT_NEAR(logo[2], 1068, 1);
  EXPECT_NEAR(logo[3], 540, 1);

  // Letters stand on the baseline: their last full row ends there.
  int title_bottom = static_cast<int>(layout.title_baseline + 0.4f * layout.title_size);
  EXPECT_NEAR(card.baseline_row(560, title_bottom) + 1, layout.title_baseline, 1.5);
  auto title = card.box(560, title_bottom);
  EXPECT_NEAR((title[0] + title[2]) / 2.0, 960, 3);
  EXPECT_GT(title[2] - title[0], 500) << "the title is drawn at its full size";
  for (std::size_t i = 0; i < 2; ++i) {
    float baseline = layout.detail_baseline(i);
    int top = static_cast<int>(baseline - layout.detail_size);
    int row = card.baseline_row(top, static_cast<int>(baseline + 0.3f * layout.detail_size));
    EXPECT_NEAR(row + 1, baseline, 1.5) << "detail " << i;
  }
  // The title is brighter than the details.
  auto brightest = [&](int top, int bottom) {
    std::uint32_t most = 0;
    for (int y = top; y < bottom; ++y) {
      for (std::uint32_t x = 0; x < card.width; ++x) most = std::max(most, card.pixels[y * card.width + x] & 0xff);
    }
    return most;
  };
  EXPECT_EQ(brightest(560, title_bottom), 0xe0u);
  EXPECT_EQ(brightest(title_bottom, 740), 0xa0u);
  // Nothing else is drawn: black above the logo and below the last line.
  EXPECT_EQ(card.box(0, 320), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(card.box(730, 1080), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(PaintCard, SmallWindowKeepsTheSmallestTitleSize) {
  Card card = paint(200, 150, kNoGpuTitle, kDetails);
  auto logo = card.box(0, 76);
  EXPECT_NEAR(logo[2] - logo[0], 30, 1);
  EXPECT_NEAR(logo[1], 45, 1);
  // The 12-pixel title is wider than 90 % of 200 pixels and is shrunk to fit.
  auto text = card.box(76, 150);
  EXPECT_LE(text[2] - text[0], 182);
  EXPECT_GE(text[2] - text[0], 160);
}

TEST(PaintCard, TextsWithMarkupCharactersAreShownLiterally) {
  base::log::Capture capture("warn");
  Card card = paint(800, 600, "Tom & <Jerry>", {"a > b", "c < d & e"});
  EXPECT_TRUE(capture.records().empty()) << capture.records().front().message;
  auto text = card.box(300, 600);
  EXPECT_GT(text[2] - text[0], 100) << "the lines were drawn";
}

TEST(PaintCard, LongTitleShrinksToNinetyPercentShortOneIsNotEnlarged) {
  std::string long_title(120, 'W');
  Card narrow = paint(640, 480, long_title, {});
  auto text = narrow.box(260, 480);
  EXPECT_LE(text[2] - text[0], 577);  // 90 % of 640, with a pixel for anti-aliasing
  EXPECT_GE(text[2] - text[0], 560);
  // Shrunk about the title's centre, which stays in place.
  EXPECT_NEAR((text[0] + text[2]) / 2.0, 320, 2);

  Card wide = paint(1920, 1080, "Hi", {});
  auto hi = wide.box(560, 1080);
  EXPECT_LT(hi[2] - hi[0], 60);
  EXPECT_NEAR(hi[3] - hi[1], 0.73 * 34.56, 4) << "drawn at the title size (cap height)";
}

TEST(PaintCard, ImageThatCannotBeMadeIsAnError) {
  EXPECT_FALSE(paint_card(40000, 10, "t", {}));
  EXPECT_FALSE(paint_card(0, 10, "t", {}));
}

TEST(Logo, EmbeddedTextIsTheAsset) {
  const std::string asset = morvath::svg::testing::read_source_file("morvath-core/assets/logo.svg");
  ASSERT_FALSE(asset.empty());
  EXPECT_EQ(logo_svg(), asset) << "run morvath-core/assets/embed_logo.sh after changing the logo";
}

TEST(Logo, DecodesToAnOpaqueSquareOfItsSide) {
  auto logo = decode_logo();
  ASSERT_TRUE(logo) << logo.error().message;
  EXPECT_EQ(logo->width, kLogoSide);
  EXPECT_EQ(logo->height, kLogoSide);
  // The tile fills the square out to its straight edges; its corners are rounded.
  EXPECT_EQ(logo->pixel(kLogoSide / 2, 0)[3], 255);
  EXPECT_EQ(logo->pixel(0, kLogoSide / 2)[3], 255);
  EXPECT_EQ(logo->pixel(kLogoSide - 1, kLogoSide / 2)[3], 255);
  EXPECT_EQ(logo->pixel(kLogoSide / 2, kLogoSide - 1)[3], 255);
  EXPECT_EQ(logo->pixel(0, 0)[3], 0);
}

}  // namespace
}  // namespace morvath::testing

// Under the leak checker: the font configuration the text is shaped with, and
// the message bus the window toolkit opens, live until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

/*
 * Checks how SVG text becomes a drawing with a size, and how the whole drawing or one group of it
 * becomes an image. Small drawings are written inline and checked by numbers; a face read from a
 * data file is compared with golden images, in some tests after its text was edited by the
 * processor. Whole renderings start from the text, while single elements are looked up by id in a
 * parsed drawing. Most tests assert that a result holds a value before they dereference it.
 */
#include "morvath/svg/raster.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <fmt/format.h>

#include "support/golden.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/processor.hpp"

namespace morvath::svg {
namespace {

using testing::matches_golden;
using testing::read_file;

// Both parts go in verbatim, so they must already be valid XML. The namespace is supplied here.
std::string drawing_of(std::string_view attributes, std::string_view content = "") {
  return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" {}>{}</svg>)", attributes, content);
}

// Starts at index 3 and steps by 4 to visit just the alpha bytes. The threshold of 16 is the one
// below which cropping treats a pixel as empty.
std::size_t opaque_pixels(const Image& image) {
  std::size_t count = 0;
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) count += image.pixels[i] >= 16 ? 1 : 0;
  return count;
}

TEST(DrawingSizeTest, FromWidthHeightAndViewBox) {
  struct Case {
    const char* attributes;
    float width, height;
  };
  // Lengths come out in units of 1/96 inch: 1in is 96, and 72pt is 72 × 96 / 72 = 96. A percentage
  // is taken of the viewBox side, so 50% of 600 is 300, and the missing height beside it is the
  // full 400.
  const Case cases[] = {
      {R"(width="600" height="300")", 600, 300},  // no viewBox
      {R"(width="1in" height="72pt")", 96, 96},
      {R"(viewBox="0 0 600 400")", 600, 400},  // no width or height: 100% of the viewBox
      {R"(viewBox="0,0,600,400")", 600, 400},  // commas separate too
      {R"(width="50%" viewBox="0 0 600 400")", 300, 400},
      {R"(width="200")", 200, 100},              // a missing side is 100% of 100 units
      {R"(width="100" height="-5")", 100, 100},  // a negative length is ignored
      {"", 100, 100},
  };
  for (const Case& c : cases) {
    auto drawing = raster::parse_svg(drawing_of(c.attributes));
    ASSERT_TRUE(drawing.has_value()) << c.attributes << ": " << drawing.error().message;
    EXPECT_EQ(drawing->width(), c.width) << c.attributes;
    EXPECT_EQ(drawing->height(), c.height) << c.attributes;
  }
}

TEST(DrawingTest, SmallInternalEntitiesAreExpanded) {
  // Some editors declare their namespaces as entities.
  auto drawing = raster::parse_svg(
      R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY ns "http://www.w3.org/2000/svg">]>)"
      R"(<svg xmlns="&ns;" width="10" height="10"><g id="a"><rect width="5" height="5"/></g></svg>)");
  ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
  // The root's namespace comes from the entity itself, so a group found with its box of 5 by 5
  // shows that the entity was expanded before the elements were interpreted.
  EXPECT_EQ(drawing->object_box("a"), (Box{0, 0, 5, 5}));
}

TEST(DrawingSizeTest, ADrawingOfTooManyNodesIsRefusedBeforeItIsBuilt) {
  // Nodes of the clock metadata are no part of the drawing and do not count.
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><morvath>)";
  // These alone would use up the limit if metadata were counted, so the successful parse below
  // proves that they are left out.
  for (std::size_t i = 0; i < kMaxDrawingNodes; ++i) text += "<option/>";
  text += "</morvath>";
  // Adds kMaxDrawingNodes - 2 groups; with the root that makes one node less than the limit. The
  // two further groups of the refused text bring it to one more than the limit, the number its
  // message names.
  for (std::size_t i = 0; i + 2 < kMaxDrawingNodes; ++i) text += "<g/>";
  auto fits = Drawing::parse(text + "</svg>");
  EXPECT_TRUE(fits.has_value()) << fits.error().message;
  auto refused = Drawing::parse(text + "<g/><g/></svg>");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message,
            fmt::format("the drawing has {} nodes; at most {} are drawn", kMaxDrawingNodes + 1, kMaxDrawingNodes));
}

TEST(DrawingSizeTest, EmptySizesAreErrors) {
  for (const char* attributes :
       {R"(width="0" height="100")", R"(viewBox="0 0 0 0")", R"(viewBox="0,0,0,0")", R"(viewBox="0 0 600 0")"}) {
    // The text is well-formed here, so the failure must come from the size, and the message is
    // checked to tell it from a syntax error.
    auto drawing = raster::parse_svg(drawing_of(attributes));
    ASSERT_FALSE(drawing.has_value()) << attributes;
    EXPECT_TRUE(drawing.error().message.starts_with("the drawing has no usable size")) << drawing.error().message;
  }
  // Truncated and empty input must come back as errors too; their wording is left open.
  EXPECT_FALSE(raster::parse_svg("<svg").has_value());
  EXPECT_FALSE(raster::parse_svg("").has_value());
}

// The rasteriser recurses per level: the nesting allowed must draw on a
// worker thread's stack.
TEST(RasterizeTest, DeepestAllowedNestingDraws) {
  std::string content;
  // An opacity below 1 makes each group a layer to be composited, not just a level to walk
  // through. With root, leaf and rect the nesting is 253 deep.
  for (int i = 0; i < 250; ++i) content += R"(<g opacity="0.999">)";
  content += R"(<g id="leaf"><rect width="10" height="10"/></g>)";
  for (int i = 0; i < 250; ++i) content += "</g>";
  const std::string svg = drawing_of(R"(width="10" height="10")", content);
  // The lambda borrows svg, so the thread must be joined before the test returns. A failed ASSERT
  // leaves only the lambda, and the join is still reached.
  std::thread worker([&] {
    auto image = raster::rasterize(svg, 10, 10);
    ASSERT_TRUE(image.has_value()) << image.error().message;
    // The exact product 0.999^250 is about 0.78, or alpha 199. Rounding to 8 bits at each level
    // keeps it higher, since 0.999 × 255 = 254.7 rounds back to 255; the bound of 200 counts on
    // that.
    EXPECT_GT(image->pixel(5, 5)[3], 200);
    auto drawing = raster::parse_svg(svg);
    ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
    auto leaf = raster::rasterize_element_cropped(*drawing, "leaf", 1.0f);
    ASSERT_TRUE(leaf.has_value()) << leaf.error().message;
    // Drawn alone, the leaf is free of the opacities of the 250 groups around it, hence exactly
    // 255.
    EXPECT_EQ(leaf->image.pixel(5, 5)[3], 255);
  });
  worker.join();
}

TEST(RasterizeTest, FitsTheDrawingKeepingItsProportions) {
  // The smaller of the two ratios wins: 800/600 = 1.33 against 800/300 = 2.67, so the result is
  // 800 by 400 and the image is not padded to the requested square.
  const std::string svg = drawing_of(R"(width="600" height="300")", R"(<rect width="600" height="300" fill="red"/>)");
  auto image = raster::rasterize(svg, 800, 800);
  ASSERT_TRUE(image.has_value()) << image.error().message;
  EXPECT_EQ(image->width, 800u);
  EXPECT_EQ(image->height, 400u);
  const std::uint8_t* p = image->pixel(400, 200);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 0, 0, 255}));

  // 1 by 0 pixels: an error, not an empty image.
  auto flat = raster::rasterize(svg, 1, 1000);
  // The scale is 1/600 here, which leaves a height of 300/600 = 0.5 pixel, and that ends as 0.
  ASSERT_FALSE(flat.has_value());
  EXPECT_EQ(flat.error(), (Error{ErrorKind::Image, "cannot create an image of 1x0 pixels"}));
  EXPECT_FALSE(raster::rasterize(svg, 100000, 100000).has_value());  // beyond the image limits
}

TEST(RasterizeGoldenTest, WholeFace) {
  auto image = raster::rasterize(read_file("svg/data/face.svg"), 240, 180);
  ASSERT_TRUE(image.has_value()) << image.error().message;
  // The height is the tighter side, so the square face is 180 wide and not 240.
  EXPECT_EQ(image->width, 180u);
  EXPECT_TRUE(matches_golden(*image, "svg/data/face_whole.png"));
}

// The face's metadata names "day" before the drawing's group of that id: the
// group's text is the one replaced.
TEST(RasterizeGoldenTest, TextReplaced) {
  std::string svg = processor::replace_text(read_file("svg/data/face.svg"), "day", "7");
  // replace_text hands back its input when it finds nothing to replace, so a missed edit is caught
  // here and not as a puzzling golden mismatch.
  ASSERT_NE(svg.find(">7</text>"), std::string::npos);
  auto image = raster::rasterize(svg, 120, 120);
  ASSERT_TRUE(image.has_value()) << image.error().message;
  EXPECT_TRUE(matches_golden(*image, "svg/data/face_text_7.png"));
}

TEST(RasterizeGoldenTest, NestedRemoval) {
  // ticks sits inside dial: both go, the rest of the face stays.
  std::vector<std::string> ids{"ticks", "dial", "hour", "pin"};
  // Unlike replace_text, removal reports broken XML as an error, so its result has to be checked
  // before it is drawn.
  auto svg = processor::remove_elements(read_file("svg/data/face.svg"), ids);
  ASSERT_TRUE(svg.has_value()) << svg.error().message;
  auto image = raster::rasterize(*svg, 120, 120);
  ASSERT_TRUE(image.has_value()) << image.error().message;
  EXPECT_TRUE(matches_golden(*image, "svg/data/face_background.png"));
}

// The hand's parent moves it to the centre; the metadata's own "hour" entry is
// not a node of the drawing.
TEST(RasterizeElementGoldenTest, OneHandInItsPlace) {
  auto drawing = raster::parse_svg(read_file("svg/data/face.svg"));
  ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
  auto image = raster::rasterize_element(*drawing, "hour", 240, 240);
  ASSERT_TRUE(image.has_value()) << image.error().message;
  // The image covers the whole face, not just the hand, which is how the golden image can check
  // the hand's position as well as its shape.
  EXPECT_EQ(image->width, 240u);
  EXPECT_TRUE(matches_golden(*image, "svg/data/face_hour.png"));
}

TEST(RasterizeElementGoldenTest, CroppedDigit) {
  auto drawing = raster::parse_svg(read_file("svg/data/face.svg"));
  ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
  // The scale is in pixels per drawing unit. The image size below is in pixels, but origin and
  // content bounds are in drawing units.
  auto raster = raster::rasterize_element_cropped(*drawing, "digit_1", 2.0f);
  ASSERT_TRUE(raster.has_value()) << raster.error().message;
  EXPECT_TRUE(matches_golden(raster->image, "svg/data/face_digit_1.png"));
  // The layer box holds the path (30..34, 40..56) with its stroke and the miter
  // of the sharp corner at the top; the visible pixels lie inside it.
  const auto [left, top] = raster->origin;
  // One unit left of the path's edge at 30, for half the stroke; the top reaches 2.4 units above
  // 40 because of the miter.
  EXPECT_NEAR(left, 29.0f, 0.5f);
  EXPECT_NEAR(top, 37.6f, 0.5f);
  // At scale 2 these are 12 / 2 = 6 and 37 / 2 = 18.5 drawing units, the extents used for the
  // upper bounds below.
  EXPECT_EQ(raster->image.width, 12u);
  EXPECT_EQ(raster->image.height, 37u);
  EXPECT_GE(raster->content_min.first, left);
  EXPECT_GE(raster->content_min.second, top);
  EXPECT_LE(raster->content_max.first, left + 6.0f);
  EXPECT_LE(raster->content_max.second, top + 18.5f);
  // A butt cap adds nothing past the end of the path, so the content stops at 56 although the
  // sides are widened by the stroke.
  EXPECT_NEAR(raster->content_max.second, 56.0f, 0.5f);  // the butt end of the stem
}

// Drawn alone, a group keeps its own opacity and what it inherits, but of its
// ancestors only the transforms count.
TEST(RasterizeElementTest, OnlyTheAncestorsTransformsCount) {
  // The ancestors carry opacity from a style sheet, a style attribute and a plain attribute,
  // besides a mask, a clip and a blur, so that each way of leaking into the element would change
  // the pixels. The green fill is inherited and must survive.
  const std::string svg = drawing_of(R"(width="40" height="20")", R"svg(
    <style>#outer { opacity: 0.2 }</style>
    <defs><clipPath id="left"><rect width="10" height="20"/></clipPath><filter id="blur"><feGaussianBlur stdDeviation="3"/></filter></defs>
    <g id="outer" fill="#00ff00" style="opacity:0.3" mask="url(#none)">
      <g transform="translate(20 0)" clip-path="url(#left)" filter="url(#blur)" opacity="0.5">
        <g id="half" opacity="0.5"><rect x="-10" width="30" height="20"/></g>
        <g id="solid"><rect x="-10" width="30" height="20"/></g>
      </g>
    </g>)svg");
  auto drawing = raster::parse_svg(svg);
  ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
  auto half = raster::rasterize_element(*drawing, "half", 40, 20);
  ASSERT_TRUE(half.has_value()) << half.error().message;
  // Moved to 10..40 by its parent; no clip (which would keep 20..30), no blur.
  for (std::uint32_t x : {11u, 21u, 39u}) {
    // Colours are premultiplied by alpha: green 255 at opacity 0.5 gives 128 in both green and
    // alpha. If the parent's 0.5 counted too, they would be near 64.
    const std::uint8_t* p = half->pixel(x, 10);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0, 128, 0, 128})) << x;
  }
  // The rect starts at -10 and is moved by 20, so its first column is 10 and column 9 is empty.
  EXPECT_EQ(half->pixel(9, 10)[3], 0);
  auto cropped = raster::rasterize_element_cropped(*drawing, "solid", 1.0f);
  ASSERT_TRUE(cropped.has_value()) << cropped.error().message;
  // The box runs from 10 to 40 at one pixel per unit. Both end columns are fully opaque, so
  // neither the clip nor the blur has touched the edges.
  EXPECT_EQ(cropped->image.width, 30u);
  EXPECT_EQ(cropped->origin, (metadata::Point{10, 0}));
  EXPECT_EQ(cropped->image.pixel(0, 10)[3], 255);
  EXPECT_EQ(cropped->image.pixel(29, 10)[3], 255);
  // The whole drawing keeps every effect.
  auto whole = raster::rasterize(svg, 40, 20);
  ASSERT_TRUE(whole.has_value()) << whole.error().message;
  // Column 35 lies inside the rects but outside the clip at 20..30. Clipping comes after filtering
  // in SVG, so the blur cannot spill into it.
  EXPECT_LT(whole->pixel(35, 10)[3], 16);
}

TEST(RasterizeElementTest, Errors) {
  auto drawing = raster::parse_svg(read_file("svg/data/face.svg"));
  ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
  // An id with no node in the drawing fails at the lookup, before anything is rendered.
  auto missing = raster::rasterize_element(*drawing, "minute", 100, 100);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), (Error{ErrorKind::Svg, "Element 'minute' not found in SVG"}));
  // This id does exist, but on an element other than a group; the error names that cause and does
  // not claim the element is missing.
  auto not_group = raster::rasterize_element_cropped(*drawing, "pin", 1.0f);
  ASSERT_FALSE(not_group.has_value());
  EXPECT_EQ(not_group.error(), (Error{ErrorKind::Svg, "Element 'pin' must be a group <g>"}));
  // The metadata's own elements are not drawn: no node to look up.
  EXPECT_EQ(raster::rasterize_element(*drawing, "", 100, 100).error(),
            (Error{ErrorKind::Svg, "Element '' not found in SVG"}));
}

TEST(RasterizeElementCroppedTest, VisibleBounds) {
  // One group is fully transparent, one is too faint (0.05 × 255 is about 13, under the threshold
  // of 16), and one is smaller than a drawing unit yet must still count as visible.
  auto drawing = raster::parse_svg(
      drawing_of(R"(width="100" height="100")",
                 R"(<g id="clear"><rect x="10" y="10" width="20" height="20" fill="red" opacity="0"/></g>)"
                 R"(<g id="faint"><rect x="10" y="10" width="20" height="20" fill-opacity="0.05"/></g>)"
                 R"(<g id="dot"><rect x="10" y="20" width="0.5" height="0.5"/></g>)"));
  ASSERT_TRUE(drawing.has_value()) << drawing.error().message;
  EXPECT_EQ(raster::rasterize_element_cropped(*drawing, "clear", 2.0f).error(),
            (Error{ErrorKind::Svg, "Element 'clear' has no visible area"}));
  // Alpha below 16 counts as empty.
  EXPECT_EQ(raster::rasterize_element_cropped(*drawing, "faint", 2.0f).error(),
            (Error{ErrorKind::Svg, "Element 'faint' has no visible area"}));
  // At scale 0 even a visible group covers no pixel, and that is reported with the same error as
  // an invisible one.
  EXPECT_EQ(raster::rasterize_element_cropped(*drawing, "dot", 0.0f).error(),
            (Error{ErrorKind::Svg, "Element 'dot' has no visible area"}));

  auto dot = raster::rasterize_element_cropped(*drawing, "dot", 2.0f);
  ASSERT_TRUE(dot.has_value()) << dot.error().message;
  // Half a unit at scale 2 is exactly one pixel. The content bounds are turned back into drawing
  // units, so that pixel spans 1 / 2 = 0.5, starting from the rect's own corner at (10, 20).
  EXPECT_EQ(dot->image.width, 1u);
  EXPECT_EQ(dot->image.height, 1u);
  EXPECT_FLOAT_EQ(dot->content_min.first, 10.0f);
  EXPECT_FLOAT_EQ(dot->content_min.second, 20.0f);
  EXPECT_FLOAT_EQ(dot->content_max.first - dot->content_min.first, 0.5f);
  EXPECT_FLOAT_EQ(dot->content_max.second - dot->content_min.second, 0.5f);
}

TEST(SystemFontsTest, TextIsDrawnWithTheSystemFonts) {
  // The font is named once on the text element and once on a tspan inside it; both must lead to a
  // drawn glyph.
  for (const char* content :
       {R"(<text x="5" y="40" font-family="DejaVu Sans" font-size="30">8</text>)",
        R"(<text x="5" y="40"><tspan font-family="DejaVu Sans" font-size="30">8</tspan></text>)"}) {
    auto image = raster::rasterize(drawing_of(R"(width="50" height="50")", content), 50, 50);
    ASSERT_TRUE(image.has_value()) << image.error().message;
    // Glyph shapes depend on the fonts installed, so this asks only for a fair number of visible
    // pixels, not for a golden image.
    EXPECT_GT(opaque_pixels(*image), 20u) << content;
  }
  EXPECT_GT(raster::system_fonts().face_count, 0u);
  // Equal addresses show that repeated calls share one font set and do not build a new one each
  // time.
  EXPECT_EQ(&raster::system_fonts(), &raster::system_fonts());
}

}  // namespace
}  // namespace morvath::svg

// The preparation's pure steps: which ids the settings hide, what the background
// leaves out, the clock centre from the view box, the fitted size; and the
// channel the workers hand their results over.
#include <gtest/gtest.h>

#include "morvath/metadata/parser.hpp"
#include "morvath/renderer/svg/channel.hpp"
#include "morvath/renderer/svg/loading_indicator.hpp"
#include "morvath/renderer/svg/loading_logo.hpp"
#include "morvath/renderer/svg/svg_preparation.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg {
namespace {

using namespace std::chrono_literals;

// Halves the width and height alone and ignores the origin: 10 10 120 80 gives 60, 40, not 70, 50.
// Commas, a value that is not a number, a missing closing quote or no view box at all give 300,
// 300.
TEST(ViewBoxCentreTest, IsHalfTheViewBoxSizeOrThreeHundred) {
  struct Case {
    std::string_view svg;
    std::pair<float, float> centre;
  };
  const Case cases[] = {
      {R"(<svg viewBox="0 0 600 400">)", {300, 200}}, {R"(<svg viewBox="10 10 120 80">)", {60, 40}},
      {R"(<svg viewBox="0,0,600,400">)", {300, 300}}, {R"(<svg width="50">)", {300, 300}},
      {R"(<svg viewBox="0 0 600 x">)", {300, 300}},   {R"(<svg viewBox="0 0 600)", {300, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(view_box_centre(c.svg), c.centre) << c.svg;
}

// Settings are three-valued here: unset and on both hide nothing, and only false counts. The ids
// come out in the order of the options, and the option named other, which matches neither setting,
// adds nothing.
TEST(HiddenOptionIdsTest, OnlyExplicitlyOffSettingsHide) {
  std::vector<metadata::ClockOption> options{
      {"seconds", {"second_hand", "ticks"}}, {"glass", {"glass"}}, {"other", {"x"}}};
  Settings unset;
  EXPECT_TRUE(hidden_option_ids(options, unset).empty());
  Settings on;
  on.seconds = true;
  on.glass = true;
  EXPECT_TRUE(hidden_option_ids(options, on).empty());
  Settings off;
  off.seconds = false;
  off.glass = false;
  EXPECT_EQ(hidden_option_ids(options, off), (std::vector<std::string>{"second_hand", "ticks", "glass"}));
}

// Ids come out in element order, each element's own id before its glyphs and marker, with the
// hidden ids last. The markers are listed too, or their circles would stay visible in the
// background.
TEST(LayerIdsTest, EachRendererTakesItsGroupsMarkersAndGlyphsOutOfTheBackground) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">
    <morvath>
      <element id="h" type="rotate" angle="hour * 30" pivot="pin"/>
      <element id="s" type="sprite" value="second"/>
      <element id="g" type="sprite" value="second" glyphs="d" at="slot"/>
      <element id="t" type="text" value="minute"/>
    </morvath>
    <circle id="pin" cx="50" cy="50" r="1"/><circle id="slot" cx="20" cy="20" r="1"/>
  </svg>)";
  auto elements = metadata::parse_elements(svg);
  ASSERT_TRUE(elements) << elements.error().message;
  std::vector<std::string> hidden{"glass"};
  std::vector<std::string> ids = collect_layer_ids(*elements, hidden);
  std::vector<std::string> expected{"h", "pin", "s"};
  // A sprite without a glyphs attribute takes its digits from its own id, s_0 to s_9; with glyphs
  // set to d they are d_0 to d_9.
  for (int d = 0; d < 10; ++d) expected.push_back("s_" + std::to_string(d));
  expected.push_back("g");
  for (int d = 0; d < 10; ++d) expected.push_back("d_" + std::to_string(d));
  expected.insert(expected.end(), {"slot", "t", "glass"});
  EXPECT_EQ(ids, expected);
}

TEST(BackgroundSvgTest, LeavesOutClockElementsAndHiddenIds) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 600 400" width="600" height="400">
<morvath><element id="h" type="rotate" angle="minute * 6"/><option name="glass" hide="glass"/></morvath>
<rect id="dial" width="600" height="400"/><g id="h"><rect width="1" height="1"/></g><g id="glass"/></svg>)";
  auto face = FaceDocument::read(svg);
  ASSERT_TRUE(face) << face.error().message;
  const std::vector<metadata::ClockElement>* elements = &face->metadata.elements;
  std::vector<std::string> hidden{"glass"};
  BackgroundSvg background = make_background_svg(*face, *elements, hidden);
  EXPECT_EQ(background.text.find("<g id=\"h\""), std::string::npos);
  EXPECT_EQ(background.text.find("<g id=\"glass\""), std::string::npos);
  EXPECT_NE(background.text.find("id=\"dial\""), std::string::npos);
  EXPECT_EQ(background.centre_x, 300);
  EXPECT_EQ(background.centre_y, 200);

  // The same hidden list also filters the elements: glass is dropped although it is a clock
  // element, and h stays.
  std::vector<metadata::ClockElement> kept = remove_hidden_elements(
      {metadata::ClockElement{"glass", metadata::Text{metadata::Expression::parse("minute")}}, elements->front()},
      hidden);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front().id, "h");
}

TEST(FaceDocumentTest, OneReadGivesTheMetadataTheIndexAndTheDrawing) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">
<morvath><element id="h" type="rotate" angle="minute * 6" pivot="pin"/><option name="seconds" hide="s"/></morvath>
<g id="h"><rect width="10" height="10"/></g><circle id="pin" cx="40" cy="60" r="2"/><g id="s"/></svg>)";
  auto face = FaceDocument::read(svg);
  ASSERT_TRUE(face) << face.error().message;
  ASSERT_TRUE(face->drawing) << face->drawing.error().message;
  EXPECT_EQ(&face->drawing->source(), face->index.get()) << "the drawing shares the face's index";
  ASSERT_EQ(face->metadata.elements.size(), 1u);
  // The pivot names a marker circle, and reading the face turns the name into the circle's centre,
  // 40, 60.
  const auto& rotate = std::get<metadata::Rotate>(face->metadata.elements[0].transform);
  ASSERT_TRUE(rotate.center);
  EXPECT_NEAR(rotate.center->first, 40, 0.01);
  EXPECT_NEAR(rotate.center->second, 60, 0.01);
  ASSERT_EQ(face->metadata.options.size(), 1u);
  EXPECT_EQ(face->metadata.options[0].hide, (std::vector<std::string>{"s"}));
  EXPECT_NE(face->index->find_by_id("pin"), nullptr);
}

TEST(FaceDocumentTest, DrawingTheRasteriserRefusesFailsOnlyWhereItIsNeeded) {
  // Well-formed XML whose size the rasteriser cannot use.
  const std::string no_size = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 0">
<morvath><element id="m" type="rotate" angle="minute * 6"/></morvath><g id="m"/></svg>)";
  auto face = FaceDocument::read(no_size);
  ASSERT_TRUE(face) << "the metadata needs no drawing: the preview worker reports it";
  // The drawing's failure is held as a result inside the face, so the read succeeds and code that
  // needs the drawing must check it first.
  EXPECT_FALSE(face->drawing);

  std::string with_marker = no_size;
  // Replacing zero characters inserts the pivot before angle=. A pivot has to be located in the
  // drawing, so the same refusal now fails the whole read, under a message of its own.
  with_marker.replace(with_marker.find("angle="), 0, "pivot=\"p\" ");
  auto marked = FaceDocument::read(with_marker);
  ASSERT_FALSE(marked);
  EXPECT_TRUE(marked.error().message.starts_with("Failed to parse SVG for markers: ")) << marked.error().message;

  auto broken = FaceDocument::read("<svg><g></svg>");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().message.starts_with("Failed to parse SVG: ")) << broken.error().message;
}

TEST(FittedSizeTest, KeepsTheDrawingsProportions) {
  auto drawing = morvath::svg::raster::parse_svg(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000"><rect width="1" height="1"/></svg>)");
  ASSERT_TRUE(drawing);
  EXPECT_EQ(morvath::svg::raster::fitted_size(*drawing, 1920, 1080),
            (std::pair<std::uint32_t, std::uint32_t>{1080, 1080}));
  EXPECT_EQ(morvath::svg::raster::fitted_size(*drawing, 2, 2), (std::pair<std::uint32_t, std::uint32_t>{2, 2}));
}

TEST(LetterboxQuadTest, ContainsTheImageWithoutCropping) {
  // The window's aspect comes first, then the image's. Corner 2 is the right top one: a square
  // image in a 16:9 window is as high as the window and 1080 / 1920 = 0.5625 of its width.
  Quad wide = letterbox_quad(1920.0f / 1080.0f, 1.0f);
  EXPECT_FLOAT_EQ(wide[2].x, 0.5625f);
  EXPECT_FLOAT_EQ(wide[2].y, 1.0f);
  Quad tall = letterbox_quad(1.0f, 2.0f);
  EXPECT_FLOAT_EQ(tall[2].x, 1.0f);
  EXPECT_FLOAT_EQ(tall[2].y, 0.5f);
  // Corner 0 is the left bottom one and has v = 1, since v runs down the image while clip space y
  // runs up.
  EXPECT_EQ(tall[0].u, 0.0f);
  EXPECT_EQ(tall[0].v, 1.0f);
}

TEST(PixelRectQuadTest, MapsWindowPixelsToClipSpace) {
  // Window y runs down and clip space y up, so the bottom edge at 25 becomes 1 - 2 * 25 / 100 =
  // 0.5, and the right edge at 50 becomes 0.
  Quad quad = pixel_rect_quad(0, 0, 50, 25, 100, 100);
  EXPECT_FLOAT_EQ(quad[0].x, -1.0f);  // left, bottom
  EXPECT_FLOAT_EQ(quad[0].y, 0.5f);
  EXPECT_FLOAT_EQ(quad[2].x, 0.0f);  // right, top
  EXPECT_FLOAT_EQ(quad[2].y, 1.0f);
}

// After a wait of 300 ms a turn takes 2200 ms, so 1100 ms in is 180 degrees and a full cycle is
// back near 0. An even turn would reach 200 / 2200 * 360, about 33 degrees, after 200 ms; a value
// below 20 shows the eased start.
TEST(LoadingAngleTest, WaitsThenTurnsOnceEveryCycle) {
  EXPECT_EQ(loading_angle(0ms), 0.0f);
  EXPECT_EQ(loading_angle(299ms), 0.0f);
  EXPECT_NEAR(loading_angle(300ms + 1100ms), 180.0f, 0.01f);
  EXPECT_NEAR(loading_angle(300ms + 2200ms), 0.0f, 0.5f);
  EXPECT_LT(loading_angle(300ms + 200ms), 20.0f) << "slow at the start of a turn";
}

TEST(LoadingLogoTest, AnglesGoIntoTheTemplateWithOneDecimal) {
  std::string text = loading_logo_svg(12.34f);
  EXPECT_NE(text.find("rotate(12.3 202.08 174.97)"), std::string::npos);
  EXPECT_NE(text.find("rotate(-12.3 202.08 174.97)"), std::string::npos);
  EXPECT_EQ(text.find('{'), std::string::npos);
  auto image = morvath::svg::raster::rasterize(text, 1920, 1080);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1080u);
  EXPECT_EQ(image->height, 1080u);
}

TEST(ChannelTest, ReportsEmptyThenTheValueThenDisconnected) {
  auto [sender, receiver] = channel<int>();
  EXPECT_TRUE(std::holds_alternative<Empty>(receiver.try_receive()));
  EXPECT_TRUE(sender.send(7));
  auto received = receiver.try_receive();
  ASSERT_TRUE(std::holds_alternative<int>(received));
  EXPECT_EQ(std::get<int>(received), 7);
  { Sender<int> gone = std::move(sender); }
  // The sender moved into the block above is destroyed at its end, and the moved-from one no
  // longer keeps the channel open.
  EXPECT_TRUE(std::holds_alternative<Disconnected>(receiver.try_receive()));
}

TEST(ChannelTest, SendingToADroppedReceiverFailsAndFreesTheValue) {
  auto [sender, receiver] = channel<std::shared_ptr<int>>();
  auto value = std::make_shared<int>(1);
  { auto dropped = std::move(receiver); }
  EXPECT_FALSE(sender.send(value));
  // The copy passed to send has been destroyed, so the test's own pointer is the one left.
  EXPECT_EQ(value.use_count(), 1);
}

TEST(WorkersTest, JoinsEveryThreadBeforeGoing) {
  std::atomic<int> done = 0;
  {
    // Leaving this block runs the destructor, which waits for the four threads; the count is read
    // after it, and done is declared outside so that it outlives them.
    Workers workers;
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(workers.spawn([&done] {
        std::this_thread::sleep_for(20ms);
        ++done;
      }));
    }
  }
  EXPECT_EQ(done.load(), 4);
}

}  // namespace
}  // namespace morvath::renderer::svg

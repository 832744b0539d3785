// The shipped face prepared on its worker threads and drawn headless: the
// loading indicator while it prepares, then whole-face pictures at fixed times
// compared with golden images, the swap to the full-size background, resizing
// and the frames a fade asks for.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "support/golden.hpp"
#include "support/gpu_fixture.hpp"
#include "morvath/renderer/svg/loading_indicator.hpp"
#include "morvath/renderer/svg/svg_clock_renderer.hpp"
#include "morvath/renderer/svg/svg_preparation.hpp"

namespace morvath::renderer::svg::testing {
namespace svg_clock_renderer_test {

using namespace std::chrono_literals;
using morvath::svg::testing::matches_golden;

std::string face_text() { return morvath::svg::testing::read_source_file("faces/classic.svg"); }

class SvgFaceTest : public SvgGpuTest {
protected:
  FaceGpu face_gpu(std::uint32_t width, std::uint32_t height) {
    gpu::SurfaceConfiguration configuration;
    configuration.format = kTargetFormat;
    configuration.width = width;
    configuration.height = height;
    return FaceGpu{device(), queue(), std::nullopt, configuration, nullptr};
  }

  // The preparation's worker runs when the machine lets it: this only ends
  // a hung test.
  static constexpr auto kHung = 60s;

  // Polls like the view does, every few milliseconds, until the preparation gives a result.
  std::variant<std::string, std::unique_ptr<SvgClockRenderer>> prepare(
      const std::string& svg, const Settings& settings, std::uint32_t width, std::uint32_t height,
      const base::Clock& clock = base::SystemClock::instance()) {
    auto preparation = SvgPreparation::start_on(svg, settings, face_gpu(width, height), clock);
    if (!preparation) return preparation.error().message;
    for (const auto deadline = std::chrono::steady_clock::now() + kHung; std::chrono::steady_clock::now() < deadline;) {
      auto polled = (*preparation)->poll();
      if (auto* error = std::get_if<RendererError>(&polled)) return error->message;
      if (auto* made = std::get_if<std::unique_ptr<ClockRenderer>>(&polled)) {
        return std::unique_ptr<SvgClockRenderer>(static_cast<SvgClockRenderer*>(made->release()));
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::string("the preparation did not finish");
  }

  std::unique_ptr<SvgClockRenderer> ready(const Settings& settings, std::uint32_t width, std::uint32_t height,
                                          const base::Clock& clock = base::SystemClock::instance()) {
    auto made = prepare(face_text(), settings, width, height, clock);
    if (auto* error = std::get_if<std::string>(&made)) {
      ADD_FAILURE() << *error;
      return nullptr;
    }
    return std::move(std::get<std::unique_ptr<SvgClockRenderer>>(made));
  }

  // Draws frames until the full-size background has been swapped in.
  morvath::svg::Image full_size_frame(SvgClockRenderer& renderer, const ClockTime& time) {
    gpu::Texture out = target(renderer.width(), renderer.height());
    auto view = *out.create_view();
    EXPECT_TRUE(renderer.draw_to(time, view));
    const auto deadline = std::chrono::steady_clock::now() + kHung;
    while (renderer.full_size_pending() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
      EXPECT_TRUE(renderer.draw_to(time, view));
    }
    EXPECT_FALSE(renderer.full_size_pending());
    return read(out);
  }
};

TEST_F(SvgFaceTest, FaceWhoseDrawingTheRasteriserRefusesFailsThePreparation) {
  // The metadata reads (no element needs a marker), the drawing has no usable size.
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 0">
<morvath><element id="m" type="rotate" angle="minute * 6"/></morvath><g id="m"/></svg>)";
  auto result = prepare(svg, Settings{}, 64, 64);
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_TRUE(std::get<std::string>(result).starts_with("Failed to parse SVG: ")) << std::get<std::string>(result);
}

TEST_F(SvgFaceTest, FaceAtTenPastTenMatchesItsGolden) {
  auto renderer = ready(Settings{}, 160, 120);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->fitted_size(), (std::pair<std::uint32_t, std::uint32_t>{120, 120}));
  EXPECT_EQ(renderer->renderers().size(), 5u);
  base::log::Capture capture;
  morvath::svg::Image frame = full_size_frame(*renderer, ClockTime{10, 8, 37, 0});
  EXPECT_EQ(renderer->full_size_swaps(), 1u);
  EXPECT_TRUE(
      capture.contains("morvath_core::renderer::svg::renderer", base::log::Level::Info, "Full size background ready"));
  EXPECT_TRUE(matches_golden(frame, "renderer/svg/data/face_10_08_37.png"));
  // Letterboxed: the bars beside the square face are the clear colour.
  EXPECT_TRUE(near(at(frame, 5, 60), {0, 0, 0, 255}, 0)) << describe(at(frame, 5, 60));
}

TEST_F(SvgFaceTest, WithSecondsOffTheSecondHandIsNeitherDrawnNorInTheBackground) {
  Settings settings;
  settings.seconds = false;
  settings.glass = false;
  auto renderer = ready(settings, 120, 120);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->renderers().size(), 4u);
  morvath::svg::Image frame = full_size_frame(*renderer, ClockTime{3, 0, 20, 1});
  EXPECT_TRUE(matches_golden(frame, "renderer/svg/data/face_3_00_20_no_seconds.png"));
}

TEST_F(SvgFaceTest, ResizeRepreparesAtTheNewSizeAndRequestsANewFullSizeBackground) {
  auto renderer = ready(Settings{}, 120, 120);
  ASSERT_TRUE(renderer);
  (void)full_size_frame(*renderer, ClockTime{10, 8, 37, 0});
  renderer->resize(120, 120);  // unchanged: nothing happens
  EXPECT_FALSE(renderer->full_size_wanted());
  renderer->resize(0, 50);
  EXPECT_FALSE(renderer->full_size_wanted());

  renderer->resize(160, 120);
  EXPECT_TRUE(renderer->full_size_wanted());
  EXPECT_EQ(renderer->fitted_size(), (std::pair<std::uint32_t, std::uint32_t>{120, 120}));
  morvath::svg::Image frame = full_size_frame(*renderer, ClockTime{10, 8, 37, 0});
  EXPECT_EQ(renderer->full_size_swaps(), 2u);
  EXPECT_TRUE(matches_golden(frame, "renderer/svg/data/face_10_08_37.png"));
}

TEST_F(SvgFaceTest, AFadeAsksForFramesEvery16Milliseconds) {
  auto renderer = ready(Settings{}, 120, 120);
  ASSERT_TRUE(renderer);
  gpu::Texture out = target(120, 120);
  auto view = *out.create_view();
  EXPECT_TRUE(renderer->draw_to(ClockTime{1, 2, 3, 0}, view));
  EXPECT_FALSE(renderer->next_frame_time());
  EXPECT_TRUE(renderer->draw_to(ClockTime{1, 2, 4, 0}, view));
  auto next = renderer->next_frame_time();
  ASSERT_TRUE(next);
  EXPECT_LE(*next - base::SystemClock::instance().now(), 16ms);
}

TEST_F(SvgFaceTest, FramesOfAFadeStartFromLayersDrawnOnceAndShowWhatDrawingAllWouldShow) {
  base::ManualClock clock;
  auto renderer = ready(Settings{}, 160, 120, clock);
  ASSERT_TRUE(renderer);
  (void)full_size_frame(*renderer, ClockTime{10, 8, 36, 0});
  EXPECT_EQ(renderer->held_layer_draws(), 0u) << "nothing fades: every layer is drawn into the window";

  // 36 -> 37: the ones digit fades for 300 ms; the hands and the background stay.
  const ClockTime time{10, 8, 37, 0};
  auto copied_into = [&](gpu::TextureUsage usage) {
    gpu::Texture out = *device().create_texture(
        {"frame", {160, 120, 1}, 1, 1, gpu::TextureDimension::D2, kTargetFormat, usage, {}});
    EXPECT_TRUE(renderer->draw_to(time, *out.create_view()));
    return read(out);
  };
  const auto copyable = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc | gpu::TextureUsage::CopyDst;
  (void)copied_into(copyable);
  ASSERT_TRUE(renderer->next_frame_time()) << "the fade runs";
  clock.advance(299ms);  // all but the last moment of the fade: the new digit shows
  morvath::svg::Image first = copied_into(copyable);
  morvath::svg::Image again = copied_into(copyable);
  morvath::svg::Image drawn = copied_into(gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc);
  EXPECT_EQ(renderer->held_layer_draws(), 1u) << "the layers below the digit are drawn once for the fade";
  EXPECT_EQ(first.pixels, again.pixels);
  EXPECT_EQ(first.pixels, drawn.pixels) << "a copy of the held layers and a quad of them show the same";
  EXPECT_TRUE(matches_golden(first, "renderer/svg/data/face_10_08_37.png", 10));

  clock.advance(1ms);  // the fade is over: drawn whole again
  morvath::svg::Image after = copied_into(copyable);
  EXPECT_FALSE(renderer->next_frame_time());
  EXPECT_EQ(renderer->held_layer_draws(), 1u);
  EXPECT_TRUE(matches_golden(after, "renderer/svg/data/face_10_08_37.png"));
}

TEST_F(SvgFaceTest, FramesDrawnOverTheLastRedrawOnlyTheFadingDigitsAndShowWhatDrawingAllWouldShow) {
  // One renderer draws each frame over the last one, the other draws it all:
  // at every step of two fades (one digit, then both at once) and after them
  // the pictures are the same, and the fades' frames drew only small areas.
  base::ManualClock clock;
  auto over = ready(Settings{}, 160, 120, clock);
  auto whole = ready(Settings{}, 160, 120, clock);
  ASSERT_TRUE(over && whole);
  (void)full_size_frame(*over, ClockTime{10, 8, 36, 0});
  (void)full_size_frame(*whole, ClockTime{10, 8, 36, 0});
  const auto usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc | gpu::TextureUsage::CopyDst;
  gpu::Texture kept = *device().create_texture(
      {"kept", {160, 120, 1}, 1, 1, gpu::TextureDimension::D2, kTargetFormat, usage, {}});
  gpu::Texture fresh = *device().create_texture(
      {"fresh", {160, 120, 1}, 1, 1, gpu::TextureDimension::D2, kTargetFormat, usage, {}});
  const auto kept_view = *kept.create_view();
  const auto fresh_view = *fresh.create_view();

  struct Step {
    ClockTime time;
    std::chrono::milliseconds advance;  // before the frame
    std::size_t areas;                  // 0: the whole frame drawn
  };
  const Step steps[] = {
      {{10, 8, 36, 0}, 0ms, 0},                                 // at rest
      {{10, 8, 37, 0}, 0ms, 0},                                 // the ones digit starts to fade: the hands moved
      {{10, 8, 37, 0}, 100ms, 1},                               // the fade goes on
      {{10, 8, 37, 0}, 199ms, 1}, {{10, 8, 37, 0}, 1ms, 1},     // the fade is over: its last area shows the new digit
      {{10, 8, 39, 0}, 700ms, 0}, {{10, 8, 40, 0}, 1000ms, 0},  // both digits fade
      {{10, 8, 40, 0}, 150ms, 2}, {{10, 8, 40, 0}, 150ms, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(fmt::format("{:02}:{:02}:{:02} +{}ms", step.time.hour, step.time.minute, step.time.second,
                             step.advance.count()));
    clock.advance(step.advance);
    auto drawn = over->draw_over_last(step.time, kept_view);
    ASSERT_TRUE(drawn);
    ASSERT_TRUE(whole->draw_to(step.time, fresh_view));
    EXPECT_TRUE(read(kept).pixels == read(fresh).pixels) << "the picture differs from one drawn whole";
    if (step.areas == 0) {
      EXPECT_FALSE(*drawn) << "drawn whole";
      continue;
    }
    ASSERT_TRUE(*drawn) << "only the fading digits drawn";
    EXPECT_EQ((*drawn)->size(), step.areas);
    std::uint64_t pixels = 0;
    for (const gpu::PixelRect& area : **drawn) {
      EXPECT_LE(area.x + area.width, 160u);
      EXPECT_LE(area.y + area.height, 120u);
      pixels += std::uint64_t{area.width} * area.height;
    }
    EXPECT_LT(pixels, 160u * 120u / 8) << "a digit's area is a small part of the face";
  }
}

TEST_F(SvgFaceTest, FaceWithoutClockElementsIsDrawnAsAStaticPicture) {
  base::log::Capture capture;
  auto made = prepare(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#ff0000"/></svg>)",
      Settings{}, 20, 20);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SvgClockRenderer>>(made)) << std::get<std::string>(made);
  EXPECT_TRUE(capture.contains("morvath_core::renderer::svg::renderer", base::log::Level::Info,
                               "No clock elements found in metadata - rendering as static SVG"));
  auto& renderer = *std::get<std::unique_ptr<SvgClockRenderer>>(made);
  EXPECT_TRUE(renderer.renderers().empty());
  morvath::svg::Image frame = full_size_frame(renderer, ClockTime{});
  EXPECT_TRUE(near(at(frame, 10, 10), {255, 0, 0, 255}, 0)) << describe(at(frame, 10, 10));
}

TEST_F(SvgFaceTest, AnElementWithoutRendererFailsThePreparation) {
  auto made = prepare(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
    <morvath><element id="g" type="visibility" condition="ampm"/></morvath><g id="g"><rect width="5" height="5"/></g></svg>)",
                      Settings{}, 20, 20);
  ASSERT_TRUE(std::holds_alternative<std::string>(made));
  EXPECT_EQ(std::get<std::string>(made), "Visibility transform not yet supported");
}

TEST_F(SvgFaceTest, LoadingIndicatorDrawsTheTurningLogoCentredOnTheDarkBackground) {
  base::ManualClock clock;
  auto preparation = SvgPreparation::start_on(face_text(), Settings{}, face_gpu(96, 64), clock);
  ASSERT_TRUE(preparation);
  clock.advance(300ms + 700ms);  // part way through the first turn
  gpu::Texture out = target(96, 64);
  EXPECT_TRUE((*preparation)->indicator().draw(*out.create_view()));
  EXPECT_EQ((*preparation)->last_indicator_frame(), clock.now());
  morvath::svg::Image frame = read(out);
  // Dark bars left and right of the 64 by 64 logo.
  EXPECT_TRUE(near(at(frame, 4, 32), {2, 2, 3, 255}, 1)) << describe(at(frame, 4, 32));
  EXPECT_TRUE(matches_golden(frame, "renderer/svg/data/loading_indicator.png"));
}

TEST_F(SvgFaceTest, LoadingFramesShareARasterisationWhileTheRingsStandStillAndUseAnOfferedLogo) {
  auto pipelines = SvgPipelines::create(device(), kTargetFormat);
  ASSERT_TRUE(pipelines);
  gpu::Texture out = target(96, 64);
  auto view = *out.create_view();

  base::ManualClock clock;
  LoadingIndicator indicator(96, 64, device(), queue(), std::nullopt, *pipelines, clock);
  ASSERT_TRUE(indicator.draw(view));
  const morvath::svg::Image still_frame = read(out);
  clock.advance(200ms);  // the rings start turning at 0.3 s
  ASSERT_TRUE(indicator.draw(view));
  EXPECT_EQ(indicator.rasterised_logos(), 1u);
  clock.advance(500ms);
  ASSERT_TRUE(indicator.draw(view));
  EXPECT_EQ(indicator.rasterised_logos(), 2u);

  // A logo rasterised beforehand for this size is drawn as it stands; one for
  // another size is not used.
  auto still = LoadingLogo::still(96, 64);
  ASSERT_TRUE(still);
  LoadingIndicator offered(96, 64, device(), queue(), std::nullopt, *pipelines, clock);
  offered.offer_logo(std::move(*still));
  ASSERT_TRUE(offered.draw(view));
  EXPECT_EQ(offered.rasterised_logos(), 0u);
  EXPECT_EQ(read(out).pixels, still_frame.pixels);

  auto other_size = LoadingLogo::still(64, 64);
  ASSERT_TRUE(other_size);
  LoadingIndicator resized(96, 64, device(), queue(), std::nullopt, *pipelines, clock);
  resized.offer_logo(std::move(*other_size));
  ASSERT_TRUE(resized.draw(view));
  EXPECT_EQ(resized.rasterised_logos(), 1u);
}

TEST_F(SvgFaceTest, DroppingAPreparationMidWayJoinsItsWorker) {
  // The worker holds handles to the device; once the preparation is gone they
  // must all be released, so no worker can outlive it.
  const long handles = device().shared().use_count();
  for (int i = 0; i < 3; ++i) {
    auto preparation = SvgPreparation::start_on(face_text(), Settings{}, face_gpu(100, 100));
    ASSERT_TRUE(preparation);
    EXPECT_GT(device().shared().use_count(), handles);
  }
  // Writes the worker queued wait for the next submission and hold what they
  // copy until it completes: an empty submission sends them, and the wait
  // releases them. The count is asked until it settles, however busy the machine.
  auto released = [&] {
    (void)queue().submit(std::vector<gpu::CommandBuffer>{});
    (void)device().poll(gpu::Maintain::wait());
    return device().shared().use_count() == handles;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!released() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(device().shared().use_count(), handles);
}

TEST_F(SvgFaceTest, HiddenElementsGetNoRendererAndLeaveTheBackground) {
  Settings settings;
  settings.seconds = false;
  auto preparation = SvgPreparation::start_on(face_text(), settings, face_gpu(60, 60));
  ASSERT_TRUE(preparation);
  std::vector<std::string> ids;
  for (const auto& element : (*preparation)->elements()) ids.push_back(element.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"hour_hand", "minute_hand", "second_tens", "second_ones"}));
  EXPECT_EQ((*preparation)->background_svg().find("<g id=\"second_hand\""), std::string::npos);
  EXPECT_NE((*preparation)->background_svg().find("<g id=\"glass\""), std::string::npos) << "glass is not set off";
}

TEST_F(SvgFaceTest, ABackgroundColourSettingIsNotUsedAndTheLogSaysSo) {
  base::log::Capture capture("info");
  Settings settings;
  settings.background_color = Rgb{0xff, 0, 0};
  ASSERT_TRUE(SvgPreparation::start_on(face_text(), settings, face_gpu(60, 60)));
  EXPECT_TRUE(capture.contains("morvath_core::renderer::svg::renderer", base::log::Level::Info,
                               "The background color setting applies to SWF faces"));
}

}  // namespace
}  // namespace morvath::renderer::svg::testing

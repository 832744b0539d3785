// Frames that redraw only what changed since the last one: the areas come from
// the difference of the two command lists, and the picture is the one a whole
// redraw gives. A window shown from read-back areas is given the whole frame
// first and then only what changed, and shows the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/gpu/backend.hpp"
#include "render/gpu/frame_damage.hpp"
#include "render/gpu/window_image_target.hpp"
#include "render/recording_backend.hpp"
#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

using testing::translated;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;
constexpr swf::Color kBackground{0, 0, 64, 255};

class PartialRedrawTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    // The backend that redraws whole frames, for the picture to compare with.
    make_backend(kWidth, kHeight);
    full_ = std::move(backend_);
    full_target_ = target_;
    full_->set_partial_redraw(false);
    make_backend(kWidth, kHeight);
    for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_quality(StageQuality::Best);
    square_ = solid_rect(0, 0, 6, 6, swf::Color{255, 0, 0, 255});
    bar_ = solid_rect(0, 0, 20, 3, swf::Color{0, 255, 0, 200});
  }
  void TearDown() override {
    full_.reset();
    BackendFixture::TearDown();
  }

  // The frame in both backends; the partial one's picture must equal the full one's.
  void frame(swf::Color background, const std::function<void(CommandList&)>& draw) {
    for (GpuRenderBackend* b : {backend_.get(), full_.get()}) {
      CommandList list;
      draw(list);
      b->submit_frame(background, std::move(list), {});
    }
    const std::vector<std::uint8_t> partial = shown();
    const std::vector<std::uint8_t> whole = full_target_->read_back();
    ASSERT_EQ(partial.size(), whole.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < partial.size(); ++i) differing += partial[i] != whole[i];
    EXPECT_EQ(differing, 0u) << "bytes that differ from a whole redraw";
  }
  // The two shapes, the square at x.
  void clock_like_frame(double square_x, swf::Color background = kBackground) {
    frame(background, [&](CommandList& list) {
      list.render_shape(bar_, translated(30, 20));
      list.render_shape(square_, translated(square_x, 4));
    });
  }

  // What the partial backend's target shows, as packed RGBA rows.
  virtual std::vector<std::uint8_t> shown() const { return target_->read_back(); }

  std::unique_ptr<GpuRenderBackend> full_;
  testing::HeadlessTarget* full_target_ = nullptr;
  ShapeHandle square_;
  ShapeHandle bar_;
};

TEST_F(PartialRedrawTest, AMovedShapeRedrawsItsOldAndNewPlacesOnly) {
  clock_like_frame(2);
  EXPECT_FALSE(backend_->last_redrawn_areas().has_value()) << "the first frame is drawn whole";
  clock_like_frame(12);
  const auto& areas = backend_->last_redrawn_areas();
  ASSERT_TRUE(areas.has_value());
  ASSERT_EQ(areas->size(), 1u) << "the two places overlap and join";
  // 2..18 and 4..10 grown by the margin; the bar at y 20..23 is left alone.
  EXPECT_EQ((*areas)[0], (::gpu::PixelRect{0, 2, 20, 10}));
  clock_like_frame(40);
  ASSERT_TRUE(backend_->last_redrawn_areas().has_value());
  EXPECT_EQ(backend_->last_redrawn_areas()->size(), 2u) << "far apart, the two places stay separate";
}

TEST_F(PartialRedrawTest, AnUnchangedFrameRedrawsNothing) {
  clock_like_frame(2);
  clock_like_frame(2);
  ASSERT_TRUE(backend_->last_redrawn_areas().has_value());
  EXPECT_TRUE(backend_->last_redrawn_areas()->empty());
}

TEST_F(PartialRedrawTest, ABackgroundChangeRedrawsEverything) {
  clock_like_frame(2);
  clock_like_frame(2, swf::Color{40, 40, 40, 255});
  EXPECT_FALSE(backend_->last_redrawn_areas().has_value());
}

TEST_F(PartialRedrawTest, AResizeRedrawsEverything) {
  clock_like_frame(2);
  for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_viewport_dimensions({kWidth + 8, kHeight, 1.0});
  clock_like_frame(3);
  EXPECT_FALSE(backend_->last_redrawn_areas().has_value());
}

TEST_F(PartialRedrawTest, TheSameSizeAgainKeepsTheWindowImageAndTheKeptFrame) {
  clock_like_frame(2);
  const int resizes = target_->resizes;
  for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_viewport_dimensions({kWidth, kHeight, 2.0});
  EXPECT_EQ(target_->resizes, resizes);
  EXPECT_EQ(backend_->viewport_dimensions().scale_factor, 2.0);
  clock_like_frame(12);
  ASSERT_TRUE(backend_->last_redrawn_areas().has_value());
  EXPECT_FALSE(backend_->last_redrawn_areas()->empty());
}

TEST_F(PartialRedrawTest, AQualityChangeRedrawsEverything) {
  clock_like_frame(2);
  for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_quality(StageQuality::Low);
  clock_like_frame(3);
  EXPECT_FALSE(backend_->last_redrawn_areas().has_value());
}

TEST_F(PartialRedrawTest, ANewMaskRedrawsEverything) {
  clock_like_frame(2);
  frame(kBackground, [&](CommandList& list) {
    list.push_mask();
    list.render_shape(square_, translated(2, 4));
    list.activate_mask();
    list.render_shape(bar_, translated(30, 20));
    list.deactivate_mask();
    list.render_shape(square_, translated(2, 4));
    list.pop_mask();
    list.render_shape(square_, translated(2, 4));
  });
  EXPECT_FALSE(backend_->last_redrawn_areas().has_value());
}

TEST_F(PartialRedrawTest, AChangedMaskerRedrawsItsPlacesAndKeepsThePicture) {
  auto masked = [&](double masker_x) {
    frame(kBackground, [&](CommandList& list) {
      list.push_mask();
      list.render_shape(bar_, translated(masker_x, 0));
      list.activate_mask();
      list.render_shape(square_, translated(4, 0));
      list.render_shape(bar_, translated(30, 20));
      list.deactivate_mask();
      list.render_shape(bar_, translated(masker_x, 0));
      list.pop_mask();
    });
  };
  masked(0);
  masked(3);
  ASSERT_TRUE(backend_->last_redrawn_areas().has_value());
  EXPECT_FALSE(backend_->last_redrawn_areas()->empty());
}

// A floor and a bar that stay, a square that moves over their edges (placed
// between pixels, so the edges' samples differ within a pixel): once three
// partial frames have started with the same two draws, the areas start from
// their kept samples and draw only the square; when the bar moves the samples
// keep only the floor, and when the floor moves they are let go. Every frame
// is the picture of a whole redraw, byte for byte.
TEST_F(PartialRedrawTest, AreasStartFromTheKeptSamplesOfTheDrawsBelowTheChange) {
  if (!backend_->descriptors()->resolves_by_draw) GTEST_SKIP() << "samples are kept on software drivers only";
  const ShapeHandle floor = solid_rect(0, 0, 30, 14, swf::Color{200, 180, 0, 255});
  auto layers = [&](double floor_x, double bar_y, double square_x) {
    frame(kBackground, [&](CommandList& list) {
      list.render_shape(floor, translated(floor_x, 10.5));
      list.render_shape(bar_, translated(20.25, bar_y));
      list.render_shape(square_, translated(square_x, 20.5));
    });
  };
  struct Step {
    double floor_x, bar_y, square_x;
    std::size_t kept;     // draws the samples hold after the frame
    std::uint32_t builds;  // whole-frame draws of the samples so far
  };
  const Step steps[] = {
      {1.5, 21.5, 2.25, 0, 0},   // drawn whole
      {1.5, 21.5, 5.25, 0, 0},   // partial frames, the start not yet steady
      {1.5, 21.5, 8.25, 0, 0},   //
      {1.5, 21.5, 11.75, 2, 1},  // the third: the samples of floor and bar
      {1.5, 21.5, 17.75, 2, 1},  // the square over the bar's edge
      {1.5, 21.5, 24.5, 2, 1},   //
      {1.5, 22.25, 30.5, 1, 1},  // the bar moves: cut down to the floor
      {1.5, 22.25, 36.5, 1, 1},  // the samples keep only what never changed
      {2.0, 22.25, 42.5, 0, 1},  // the floor moves: nothing is kept
      {2.0, 22.25, 48.5, 0, 1},  // and nothing is drawn again
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& step = steps[i];
    layers(step.floor_x, step.bar_y, step.square_x);
    EXPECT_EQ(backend_->last_redrawn_areas().has_value(), i > 0);
    EXPECT_EQ(backend_->kept_bottom_commands(), step.kept);
    EXPECT_EQ(backend_->kept_bottom_builds(), step.builds);
  }
  // A whole redraw lets the samples go; partial frames draw them again.
  clock_like_frame(2, swf::Color{40, 40, 40, 255});
  for (double x : {4.0, 6.0, 8.0}) clock_like_frame(x, swf::Color{40, 40, 40, 255});
  EXPECT_EQ(backend_->kept_bottom_commands(), 1u) << "the bar below the square";
  EXPECT_EQ(backend_->kept_bottom_builds(), 2u);
}

TEST_F(PartialRedrawTest, PreparedFrameImagesGiveTheSamePicturesAndTheNextFrameIsDrawnWhole) {
  // Before the first frame, and again over a kept frame of the movie.
  backend_->prepare_frames();
  clock_like_frame(2);
  clock_like_frame(12);
  ASSERT_TRUE(backend_->last_redrawn_areas().has_value());
  backend_->prepare_frames();
  EXPECT_FALSE(backend_->has_kept_frame());
  clock_like_frame(13);
  EXPECT_FALSE(backend_->last_redrawn_areas().has_value());
  clock_like_frame(14);
  EXPECT_TRUE(backend_->last_redrawn_areas().has_value());
}

TEST_F(PartialRedrawTest, AnUpdatedBitmapRedrawsEverything) {
  const BitmapHandle bitmap = rgba_bitmap(2, 2, std::vector<std::uint8_t>(16, 255));
  auto with_bitmap = [&] {
    frame(kBackground,
          [&](CommandList& list) { list.render_bitmap(bitmap, translated(8, 8), false, PixelSnapping::Auto); });
  };
  with_bitmap();
  ASSERT_TRUE(backend_->update_texture(bitmap, Bitmap::make(2, 2, BitmapFormat::Rgba, std::vector<std::uint8_t>(16, 9)),
                                       PixelRegion{0, 0, 2, 2}));
  // Both backends draw the same texture (one device); the list is unchanged.
  with_bitmap();
  EXPECT_FALSE(backend_->last_redrawn_areas().has_value());
}

TEST(FrameDamage, ACopyHoldsTheSameCommandsNestedListsIncluded) {
  CommandList inner;
  inner.draw_line(swf::Color{1, 2, 3, 4}, Matrix{});
  CommandList list;
  list.push_mask();
  list.draw_rect(swf::Color{5, 6, 7, 8}, Matrix::create_box(2, 3, swf::Twips(40), swf::Twips(60)));
  list.activate_mask();
  list.blend(std::move(inner), swf::BlendMode::Multiply);
  list.deactivate_mask();
  list.draw_rect(swf::Color{5, 6, 7, 8}, Matrix::create_box(2, 3, swf::Twips(40), swf::Twips(60)));
  list.pop_mask();
  const CommandList copy = copy_command_list(list);
  EXPECT_EQ(::render::testing::dump_command_list(copy), ::render::testing::dump_command_list(list));
  EXPECT_EQ(*FrameRecord::of(swf::Color{}, copy, {}), *FrameRecord::of(swf::Color{}, list, {}));
}

TEST(FrameDamage, AnAreaKeepsTheDrawsThatReachItAndEveryMarker) {
  const Matrix near = Matrix::create_box(4, 4, swf::Twips(20 * 10), swf::Twips(20 * 10));
  // Its box ends a pixel short of the area; the margin for its edges reaches in.
  const Matrix edge = Matrix::create_box(4, 4, swf::Twips(20 * 3), swf::Twips(20 * 10));
  const Matrix far = Matrix::create_box(4, 4, swf::Twips(20 * 50), swf::Twips(20 * 10));
  const swf::Color red{255, 0, 0, 255};
  auto nested = [&] {
    CommandList inner;
    inner.draw_rect(red, far);
    return inner;
  };
  CommandList list;
  list.draw_rect(red, far);
  list.push_mask();
  list.draw_rect(red, far);
  list.activate_mask();
  list.draw_line(red, far);
  list.draw_rect(red, near);
  list.deactivate_mask();
  list.draw_rect(red, far);
  list.pop_mask();
  list.draw_rect(red, edge);
  list.blend(nested(), swf::BlendMode::Multiply);

  CommandList expected;
  expected.push_mask();
  expected.activate_mask();
  expected.draw_rect(red, near);
  expected.deactivate_mask();
  expected.pop_mask();
  expected.draw_rect(red, edge);
  expected.blend(nested(), swf::BlendMode::Multiply);
  EXPECT_EQ(::render::testing::dump_command_list(command_list_within(list, ::gpu::PixelRect{8, 8, 10, 10})),
            ::render::testing::dump_command_list(expected));
}

TEST(FrameDamage, EntryBoundsFollowTheMatrix) {
  FrameRecord::Entry rect{.kind = command_kind<DrawRect>()};
  rect.matrix = Matrix::create_box(10, 4, swf::Twips(20 * 5), swf::Twips(20 * 7));
  EXPECT_EQ(entry_bounds(rect), (Box{5, 7, 15, 11}));
  FrameRecord::Entry marker{.kind = command_kind<PushMask>()};
  EXPECT_EQ(entry_bounds(marker), (Box{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded}));
}

TEST(FrameDamage, ALongBarTurnedAslantRedrawsBandsAlongItself) {
  // A 300 x 4 pixel bar turned 40 degrees, then 41, like a clock hand's beat.
  const auto bar = [](double degrees) {
    const double r = degrees * M_PI / 180.0;
    return Matrix{static_cast<float>(300 * std::cos(r)),
                  static_cast<float>(300 * std::sin(r)),
                  static_cast<float>(-4 * std::sin(r)),
                  static_cast<float>(4 * std::cos(r)),
                  swf::Twips(20 * 50),
                  swf::Twips(20 * 50)};
  };
  const auto record = [](const Matrix& m) {
    CommandList list;
    list.draw_rect(swf::Color{0, 0, 0, 255}, m);
    return *FrameRecord::of(swf::Color{}, list, {});
  };
  const Matrix before = bar(40), after = bar(41);
  const auto areas = damaged_areas(record(before), record(after), 400, 400);
  ASSERT_TRUE(areas.has_value());
  double total = 0;
  for (const ::gpu::PixelRect& r : *areas) total += static_cast<double>(r.width) * r.height;
  // The box around both bars is about 232 x 200 pixels.
  EXPECT_LT(total, 232.0 * 200.0 / 3.0);
  // Every point of either bar lies in an area.
  for (const Matrix* m : {&before, &after}) {
    for (double along = 0; along <= 1.0; along += 1.0 / 600) {
      for (double across : {0.0, 0.5, 1.0}) {
        const double x = m->a * along + m->c * across + 50, y = m->b * along + m->d * across + 50;
        const bool inside = std::any_of(areas->begin(), areas->end(), [&](const ::gpu::PixelRect& r) {
          return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
        });
        ASSERT_TRUE(inside) << "(" << x << ", " << y << ")";
      }
    }
  }
}

TEST(FrameDamage, ThousandsOfChangedDrawsJoinIntoFewAreasThatHoldEveryOne) {
  // Small squares strewn over one corner of the frame, each moved by a pixel,
  // as a script that moves every clip of a large swarm; the rest of the
  // frame stays as it was.
  const auto record = [](int shift) {
    CommandList list;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const auto x = static_cast<std::int32_t>((seed >> 8) % 180) + shift;
      const auto y = static_cast<std::int32_t>((seed >> 20) % 100);
      list.draw_rect(swf::Color{0, 0, 0, 255}, Matrix::create_box(5, 5, swf::Twips(20 * x), swf::Twips(20 * y)));
    }
    return *FrameRecord::of(swf::Color{}, list, {});
  };
  const FrameRecord before = record(0), after = record(1);
  const auto areas = damaged_areas(before, after, 800, 600);
  ASSERT_TRUE(areas.has_value()) << "a corner of the frame is not most of it";
  EXPECT_LE(areas->size(), kMaxDamageAreas);
  for (const FrameRecord* r : {&before, &after}) {
    for (std::size_t i = 1; i < r->entries().size(); ++i) {
      const Box box = *entry_bounds(r->entries()[i]);
      const bool held = std::any_of(areas->begin(), areas->end(), [&](const ::gpu::PixelRect& a) {
        return box.x_min >= a.x && box.y_min >= a.y && box.x_max <= a.x + a.width && box.y_max <= a.y + a.height;
      });
      ASSERT_TRUE(held) << "draw " << i << " at (" << box.x_min << ", " << box.y_min << ")";
    }
  }
}

// A window's own image: packed RGBA rows that take only the areas presented.
struct FakeWindow {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 4, 0x5a);
  std::vector<std::vector<::gpu::PixelRect>> presents;
  bool refuse = false;
};

class FakePresenter final : public AreaPresenter {
public:
  explicit FakePresenter(FakeWindow& window) : window_(&window) {}
  base::Result<void, std::string> present(std::span<const std::uint8_t> pixels, std::uint32_t bytes_per_row,
                                          std::uint32_t width, std::uint32_t height,
                                          std::span<const ::gpu::PixelRect> areas) override {
    if (window_->refuse) return std::unexpected(std::string("the window is gone"));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    for (const ::gpu::PixelRect& r : areas) {
      for (std::uint32_t y = r.y; y < r.y + r.height; ++y) {
        std::memcpy(&window_->pixels[(std::size_t{y} * kWidth + r.x) * 4],
                    &pixels[std::size_t{y} * bytes_per_row + std::size_t{r.x} * 4], std::size_t{r.width} * 4);
      }
    }
    window_->presents.emplace_back(areas.begin(), areas.end());
    return {};
  }

private:
  FakeWindow* window_;
};

// The partial backend drawing into a window image target whose presenter
// copies the areas it is given into a fake window, which starts filled with
// bytes no frame draws.
class WindowImageRedrawTest : public PartialRedrawTest {
protected:
  void SetUp() override {
    PartialRedrawTest::SetUp();
    if (HasFatalFailure()) return;
    auto target = WindowImageTarget::create(*testing::shared_device().device, kWidth, kHeight,
                                            ::gpu::TextureFormat::Rgba8Unorm, std::make_unique<FakePresenter>(window_));
    ASSERT_TRUE(target.has_value()) << target.error().message;
    auto made = GpuRenderBackend::create(shared_descriptors(), std::make_unique<WindowImageTarget>(std::move(*target)));
    ASSERT_TRUE(made.has_value()) << made.error();
    backend_ = std::move(*made);
    backend_->set_quality(StageQuality::Best);
  }
  std::vector<std::uint8_t> shown() const override { return window_.pixels; }

  static constexpr ::gpu::PixelRect kWhole{0, 0, kWidth, kHeight};
  FakeWindow window_;
};

TEST_F(WindowImageRedrawTest, TheWindowTakesTheWholeFrameFirstThenOnlyTheAreasThatChanged) {
  clock_like_frame(2);
  ASSERT_EQ(window_.presents.size(), 1u);
  EXPECT_EQ(window_.presents[0], std::vector<::gpu::PixelRect>{kWhole});
  clock_like_frame(12);
  clock_like_frame(40);
  ASSERT_EQ(window_.presents.size(), 3u);
  ASSERT_TRUE(backend_->last_redrawn_areas().has_value());
  EXPECT_EQ(window_.presents[2], *backend_->last_redrawn_areas());
  for (const ::gpu::PixelRect& r : window_.presents[2]) EXPECT_LT(std::uint64_t{r.width} * r.height, kWidth * kHeight / 2);
}

TEST_F(WindowImageRedrawTest, PreparedFrameImagesShowNothingAndTheFirstFrameIsShownWhole) {
  backend_->prepare_frames();
  EXPECT_TRUE(window_.presents.empty());
  clock_like_frame(2);
  ASSERT_EQ(window_.presents.size(), 1u);
  EXPECT_EQ(window_.presents[0], std::vector<::gpu::PixelRect>{kWhole});
}

TEST_F(WindowImageRedrawTest, AFrameShownAgainIsShownWhole) {
  clock_like_frame(2);
  clock_like_frame(2);
  ASSERT_EQ(window_.presents.size(), 2u);
  EXPECT_EQ(window_.presents[1], std::vector<::gpu::PixelRect>{kWhole})
      << "an unchanged frame reaches the target only when the window lost its picture";
}

TEST_F(WindowImageRedrawTest, AfterABackgroundChangeOrAResizeTheWholeFrameIsShown) {
  const swf::Color grey{40, 40, 40, 255};
  clock_like_frame(2);
  clock_like_frame(12, grey);
  EXPECT_EQ(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
  clock_like_frame(14, grey);
  EXPECT_NE(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
  for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_viewport_dimensions({kWidth, kHeight / 2, 1.0});
  for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_viewport_dimensions({kWidth, kHeight, 1.0});
  clock_like_frame(16, grey);
  EXPECT_EQ(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
}

TEST_F(WindowImageRedrawTest, AWindowThatRefusedAFrameGetsTheNextWhole) {
  clock_like_frame(2);
  window_.refuse = true;
  {
    CommandList list;
    list.render_shape(square_, translated(20, 4));
    backend_->submit_frame(kBackground, std::move(list), {});
  }
  window_.refuse = false;
  clock_like_frame(30);
  EXPECT_EQ(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
}

TEST_F(WindowImageRedrawTest, AfterThePictureIsLostAChangedFrameIsShownWhole) {
  // A window shown after its first frame was drawn holds none of it: the next
  // frame, which moved the square, must give the window everything, and the
  // frames after it only what changed again.
  clock_like_frame(2);
  std::fill(window_.pixels.begin(), window_.pixels.end(), std::uint8_t{0x5a});
  backend_->picture_lost();
  clock_like_frame(12);
  EXPECT_EQ(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
  clock_like_frame(14);
  EXPECT_NE(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
}

TEST_F(WindowImageRedrawTest, AFrameGivenAsATextureThatIsNotTheWindowsTwinIsRefused) {
  const testing::SharedDevice& shared = testing::shared_device();
  auto target = WindowImageTarget::create(*shared.device, kWidth, kHeight, ::gpu::TextureFormat::Rgba8Unorm,
                                          std::make_unique<FakePresenter>(window_));
  ASSERT_TRUE(target.has_value()) << target.error().message;
  const ::gpu::TextureUsage usage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::RenderAttachment;
  struct Case {
    const char* what;
    ::gpu::Extent3d size;
    std::uint32_t samples;
    ::gpu::TextureFormat format;
  };
  for (const Case& c : {Case{"smaller", {kWidth / 2, kHeight, 1}, 1, ::gpu::TextureFormat::Rgba8Unorm},
                        Case{"multisampled", {kWidth, kHeight, 1}, 4, ::gpu::TextureFormat::Rgba8Unorm},
                        Case{"another order", {kWidth, kHeight, 1}, 1, ::gpu::TextureFormat::Bgra8Unorm}}) {
    SCOPED_TRACE(c.what);
    RenderTargetFrame frame = OSTREL_GPU_OK(target->get_next_texture());
    frame.source = OSTREL_GPU_OK(shared.device->create_texture(
        {"not the window's twin", c.size, 1, c.samples, ::gpu::TextureDimension::D2, c.format, usage, {}}));
    auto submitted = target->submit(*shared.device, *shared.queue, {}, std::move(frame));
    ASSERT_FALSE(submitted.has_value());
    EXPECT_EQ(submitted.error().kind, ::gpu::ErrorKind::Validation);
  }
  EXPECT_TRUE(window_.presents.empty());
}

TEST_F(WindowImageRedrawTest, OnlyFourByteColourFormatsAreTaken) {
  auto target = WindowImageTarget::create(*testing::shared_device().device, 8, 8, ::gpu::TextureFormat::Rgba16Float,
                                          std::make_unique<FakePresenter>(window_));
  ASSERT_FALSE(target.has_value());
  EXPECT_EQ(target.error().kind, ::gpu::ErrorKind::Validation);
}

}  // namespace
}  // namespace render::gpu

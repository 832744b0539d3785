// A window shown from read-back areas: the presenter is given the whole frame
// first and then only what changed, and a window that takes only those areas
// shows what a whole redraw through an ordinary target shows.
#include <gtest/gtest.h>

#include <cstring>

#include "render/gpu/window_image_target.hpp"
#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

using testing::translated;

// 64 pixels of four bytes make rows of exactly 256 bytes.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;
constexpr swf::Color kBackground{0, 0, 64, 255};

// A window's own image: packed RGBA rows that take only the areas presented.
struct FakeWindow {
  // The filler differs from the background's bytes, so a pixel that no present has covered counts
  // as a difference from the whole redraw.
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 4, 0x5a);
  // One entry for each accepted present, holding its areas; a refused one leaves no entry.
  std::vector<std::vector<::gpu::PixelRect>> presents;
  bool refuse = false;
};

class FakePresenter final : public AreaPresenter {
public:
  // The presenter is handed over to the target, so it keeps only a pointer to the fixture's
  // window, which the tests go on reading and must outlive it.
  explicit FakePresenter(FakeWindow& window) : window_(&window) {}
  base::Result<void, std::string> present(std::span<const std::uint8_t> pixels, std::uint32_t bytes_per_row,
                                          std::uint32_t width, std::uint32_t height,
                                          std::span<const ::gpu::PixelRect> areas) override {
    // Refuses before touching anything, so the window keeps its old picture.
    if (window_->refuse) return std::unexpected(std::string("the window is gone"));
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    for (const ::gpu::PixelRect& r : areas) {
      for (std::uint32_t y = r.y; y < r.y + r.height; ++y) {
        // Source and window use the same x and y but different row lengths: bytes_per_row in the
        // source, kWidth * 4 in the window. Pixel (30, 20) goes to byte (20 * 64 + 30) * 4 = 5240.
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

// Runs two backends side by side: full_ redraws everything into an ordinary target and serves as
// the reference, while backend_ presents to the fake window. Both draw the same shapes, so their
// pictures can be compared byte for byte.
class WindowImageTargetTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    make_backend(kWidth, kHeight);
    // The backend from make_backend becomes the reference; backend_ is then free for the one that
    // draws to the window. Its target pointer is saved alongside.
    full_ = std::move(backend_);
    full_->set_partial_redraw(false);
    full_target_ = target_;
    auto target = WindowImageTarget::create(*testing::shared_device().device, kWidth, kHeight, ::gpu::TextureFormat::Rgba8Unorm,
                                            std::make_unique<FakePresenter>(window_));
    ASSERT_TRUE(target.has_value()) << target.error().message;
    auto made = GpuRenderBackend::create(shared_descriptors(), std::make_unique<WindowImageTarget>(std::move(*target)));
    ASSERT_TRUE(made.has_value()) << made.error();
    backend_ = std::move(*made);
    // The quality must match on both, or anti-aliased edges could differ for reasons that have
    // nothing to do with presenting.
    for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_quality(StageQuality::Best);
    square_ = solid_rect(0, 0, 6, 6, swf::Color{255, 0, 0, 255});
    bar_ = solid_rect(0, 0, 20, 3, swf::Color{0, 255, 0, 200});
  }
  void TearDown() override {
    // The reference goes before the base class takes down the rest of the fixture.
    full_.reset();
    BackendFixture::TearDown();
  }

  // The frame through both backends; the window must show the whole redraw's picture.
  void frame(double square_x, swf::Color background = kBackground) {
    for (GpuRenderBackend* b : {backend_.get(), full_.get()}) {
      // Each backend consumes its list, so the same one is built twice. Only the square moves
      // between frames; the bar stays at (30, 20).
      CommandList list;
      list.render_shape(bar_, translated(30, 20));
      list.render_shape(square_, translated(square_x, 4));
      b->submit_frame(background, std::move(list), {});
    }
    const std::vector<std::uint8_t> whole = full_target_->read_back();
    ASSERT_EQ(window_.pixels.size(), whole.size());
    std::size_t differing = 0;
    // Counts the differences so that a wrong picture gives one failure, not up to 64 * 32 * 4 =
    // 8192.
    for (std::size_t i = 0; i < whole.size(); ++i) differing += window_.pixels[i] != whole[i];
    EXPECT_EQ(differing, 0u) << "bytes of the window that differ from a whole redraw";
  }

  static constexpr ::gpu::PixelRect kWhole{0, 0, kWidth, kHeight};
  FakeWindow window_;
  std::unique_ptr<GpuRenderBackend> full_;
  testing::HeadlessTarget* full_target_ = nullptr;
  ShapeHandle square_;
  ShapeHandle bar_;
};

TEST_F(WindowImageTargetTest, TheWindowTakesTheWholeFrameFirstThenOnlyTheAreasThatChanged) {
  frame(2);
  ASSERT_EQ(window_.presents.size(), 1u);
  EXPECT_EQ(window_.presents[0], std::vector<::gpu::PixelRect>{kWhole});
  frame(12);
  // The square leaves columns 12 to 17 and appears at 40 to 45. The window must be given both
  // places, or the old square would stay visible and frame would report it.
  frame(40);
  ASSERT_EQ(window_.presents.size(), 3u);
  ASSERT_TRUE(backend_->last_redrawn_areas().has_value());
  EXPECT_EQ(window_.presents[2], *backend_->last_redrawn_areas());
  // Each area must be under 1024 pixels, half of the 64 x 32 window, so a whole frame cannot pass
  // as a partial one.
  for (const ::gpu::PixelRect& r : window_.presents[2]) EXPECT_LT(std::uint64_t{r.width} * r.height, kWidth * kHeight / 2);
}

TEST_F(WindowImageTargetTest, AFrameShownAgainIsShownWhole) {
  frame(2);
  frame(2);
  ASSERT_EQ(window_.presents.size(), 2u);
  EXPECT_EQ(window_.presents[1], std::vector<::gpu::PixelRect>{kWhole})
      << "an unchanged frame reaches the target only when the window lost its picture";
}

TEST_F(WindowImageTargetTest, AfterAResizeOrABackgroundChangeTheWholeFrameIsShown) {
  frame(2);
  frame(12, swf::Color{40, 40, 40, 255});
  EXPECT_EQ(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
  // With the background unchanged again, presents go back to areas: the whole frame was owed only
  // once.
  frame(14, swf::Color{40, 40, 40, 255});
  EXPECT_NE(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
  // The size changes and returns to its first value, so the next whole frame must come from the
  // resize itself, not from comparing sizes. Both backends go through it to stay comparable.
  for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_viewport_dimensions({kWidth, kHeight / 2, 1.0});
  for (GpuRenderBackend* b : {backend_.get(), full_.get()}) b->set_viewport_dimensions({kWidth, kHeight, 1.0});
  frame(16, swf::Color{40, 40, 40, 255});
  EXPECT_EQ(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
}

TEST_F(WindowImageTargetTest, AWindowThatRefusesTheFrameGetsItWholeOnceItTakesFramesAgain) {
  frame(2);
  window_.refuse = true;
  {
    // Only the window's backend gets this frame. The reference can miss it because it redraws
    // everything each time.
    CommandList list;
    list.render_shape(square_, translated(20, 4));
    backend_->submit_frame(kBackground, std::move(list), {});
  }
  window_.refuse = false;
  // The window still shows the square at 2, not the refused one at 20. Areas worked out against
  // the refused frame would leave the old square standing, so the whole frame is needed.
  frame(30);
  EXPECT_EQ(window_.presents.back(), std::vector<::gpu::PixelRect>{kWhole});
}

TEST_F(WindowImageTargetTest, OnlyFourByteColourFormatsAreTaken) {
  // Rgba16Float takes eight bytes a pixel, while presenters copy four, so creation must fail with
  // a validation error.
  auto target = WindowImageTarget::create(*testing::shared_device().device, 8, 8, ::gpu::TextureFormat::Rgba16Float,
                                          std::make_unique<FakePresenter>(window_));
  ASSERT_FALSE(target.has_value());
  EXPECT_EQ(target.error().kind, ::gpu::ErrorKind::Validation);
}

}  // namespace
}  // namespace render::gpu

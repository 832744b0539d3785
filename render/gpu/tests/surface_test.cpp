/*
 * Draws command lists into 8 x 8 targets and compares the pixels read back with expected colours,
 * or one way of resolving with another. Most cases go through one helper that creates a surface,
 * draws the list, flushes the upload batch and then reads the texture, in that order. The last
 * case also does these steps itself, because it needs a draw limited to an area. The tests share
 * the fixture's backend and descriptors, and the last one changes a switch on those descriptors
 * and puts it back.
 */
#include "render/gpu/surface.hpp"

#include <gtest/gtest.h>

#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

using ::gpu::testing::Rgba;
using testing::pixel_at;

class SurfaceTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // make_backend would run on a fixture that is not ready.
    if (HasFatalFailure()) return;
    make_backend(8, 8);
  }

  // Draws the list at the quality into an 8 x 8 target and reads the colour result.
  std::vector<std::uint8_t> draw(StageQuality quality, RenderTargetMode mode, CommandList list,
                                 LayerParent parent = LayerParentNone{}, bool* resolved = nullptr) {
    Surface surface = OSTREL_GPU_OK(Surface::create(descriptors(), quality, 8, 8, ::gpu::TextureFormat::Rgba8Unorm));
    DrawContext context = backend_->draw_context(backend_->texture_pool());
    auto target = surface.draw_commands(std::move(mode), context, std::move(list), parent);
    if (!target) {
      // ASSERT macros need a function returning void, so the error is recorded as a non-fatal
      // failure and the caller gets an empty vector.
      ADD_FAILURE() << target.error().message;
      return {};
    }
    if (resolved) *resolved = target->has_resolve();
    const ::gpu::Texture texture = target->color_texture();
    // The flush has to come before the read, so that the drawing is submitted by the time the
    // texture is copied out.
    OSTREL_GPU_OK(backend_->flush_upload_batch());
    const std::vector<std::byte> bytes = read_texture(texture);
    std::vector<std::uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
  }

  ::gpu::Texture filled_texture(Rgba colour) {
    std::vector<std::uint8_t> pixels;
    // 64 pixels of four bytes each, 256 bytes in all, fill the 8 x 8 bitmap with one colour.
    for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
    return downcast_handle<Texture>(*rgba_bitmap(8, 8, std::move(pixels))).texture;
  }

  static bool all_are(const std::vector<std::uint8_t>& rgba, Rgba colour) {
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        if (pixel_at(rgba, 8, x, y) != colour) return false;
      }
    }
    return !rgba.empty();
  }
};

TEST_F(SurfaceTest, AnEmptyListGivesTheClearColourOrTheStartingTexture) {
  // The 0.5 checks rounding to eight bits: 0.5 * 255 = 127.5, expected as 128.
  const ::gpu::Color half{0.5, 0, 1, 1};
  for (StageQuality quality : {StageQuality::Low, StageQuality::Best}) {
    SCOPED_TRACE(stage_quality_name(quality));
    EXPECT_TRUE(all_are(draw(quality, FreshWithColor{half}, CommandList{}), Rgba{128, 0, 255, 255}));
    // The 9s must be gone afterwards: with ExistingWithColor the clear colour replaces the old
    // pixels even when the list is empty.
    const ::gpu::Texture existing = filled_texture({9, 9, 9, 9});
    EXPECT_TRUE(all_are(draw(quality, ExistingWithColor{existing, half}, CommandList{}), Rgba{128, 0, 255, 255}));
    // Four different values, so swapped channels or a second multiplication by alpha would show.
    const ::gpu::Texture start = filled_texture({10, 20, 30, 40});
    EXPECT_TRUE(all_are(draw(quality, FreshWithTexture{start}, CommandList{}), Rgba{10, 20, 30, 40}));
  }
}

TEST_F(SurfaceTest, OneSampleIntoAnExistingTextureDrawsStraightIntoIt) {
  const ::gpu::Texture existing = filled_texture({0, 0, 0, 0});
  CommandList list;
  list.render_shape(solid_rect(0, 0, 4, 8, swf::Color{255, 0, 0, 255}), Transform{});
  // Starts as true so that the check below passes only if draw really wrote false.
  bool resolved = true;
  const auto pixels = draw(StageQuality::Low, ExistingWithColor{existing, {0, 0, 1, 1}}, std::move(list),
                           LayerParentNone{}, &resolved);
  EXPECT_FALSE(resolved);
  EXPECT_EQ(pixel_at(pixels, 8, 1, 1), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(pixels, 8, 6, 1), (Rgba{0, 0, 255, 255}));
  // Reads the caller's texture, not the one the target returned. Byte 0 is the red of pixel (0,
  // 0), which lies under the rectangle, so 255 shows the drawing landed in this texture without a
  // copy.
  const std::vector<std::byte> direct = read_texture(existing);
  EXPECT_EQ(std::to_integer<std::uint8_t>(direct[0]), 255);
}

TEST_F(SurfaceTest, StartingFromATextureDrawsOverItsPixels) {
  const ::gpu::Texture start = filled_texture({0, 255, 0, 255});
  CommandList list;
  list.render_shape(solid_rect(0, 0, 4, 8, swf::Color{255, 0, 0, 255}), Transform{});
  for (StageQuality quality : {StageQuality::Low, StageQuality::Best}) {
    // draw takes the list by value and it is moved in, so each quality needs a list of its own.
    CommandList copy;
    copy.render_shape(solid_rect(0, 0, 4, 8, swf::Color{255, 0, 0, 255}), Transform{});
    const auto pixels = draw(quality, FreshWithTexture{start}, std::move(copy));
    // Column 1 is under the rectangle, which covers columns 0 to 3; column 6 is not and must still
    // show the green of the starting texture at both qualities.
    EXPECT_EQ(pixel_at(pixels, 8, 1, 1), (Rgba{255, 0, 0, 255})) << stage_quality_name(quality);
    EXPECT_EQ(pixel_at(pixels, 8, 6, 1), (Rgba{0, 255, 0, 255})) << stage_quality_name(quality);
  }
}

TEST_F(SurfaceTest, AlphaAndEraseOutsideALayerDrawNothing) {
  for (swf::BlendMode mode : {swf::BlendMode::Alpha, swf::BlendMode::Erase}) {
    CommandList inner;
    // The inner list is opaque blue over the whole target: drawn normally it would turn everything
    // blue, and an erase that took effect would remove the red. Only a skipped blend leaves pure
    // red.
    inner.render_shape(solid_rect(0, 0, 8, 8, swf::Color{0, 0, 255, 255}), Transform{});
    CommandList list;
    list.render_shape(solid_rect(0, 0, 8, 8, swf::Color{255, 0, 0, 255}), Transform{});
    list.blend(std::move(inner), mode);
    EXPECT_TRUE(all_are(draw(StageQuality::Low, FreshWithColor{}, std::move(list)), Rgba{255, 0, 0, 255}));
  }
}

TEST_F(SurfaceTest, EraseInsideALayerClearsWhatItCovers) {
  CommandList erased;
  // The eraser is opaque black over columns 0 to 3. The expected blue there shows that it removes
  // the layer's red and leaves no black of its own.
  erased.render_shape(solid_rect(0, 0, 4, 8, swf::Color{0, 0, 0, 255}), Transform{});
  CommandList layer;
  layer.render_shape(solid_rect(0, 0, 8, 8, swf::Color{255, 0, 0, 255}), Transform{});
  layer.blend(std::move(erased), swf::BlendMode::Erase);
  CommandList list;
  list.blend(std::move(layer), swf::BlendMode::Layer);
  // The background is blue, so the erased half of the layer shows it through while the other half
  // stays red.
  const auto pixels = draw(StageQuality::Low, FreshWithColor{{0, 0, 1, 1}}, std::move(list));
  EXPECT_EQ(pixel_at(pixels, 8, 1, 1), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(pixels, 8, 6, 1), (Rgba{255, 0, 0, 255}));
}

// A software device resolves its multisampled targets by a draw: the picture
// must be the one the render pass's own resolve gives, edges and all, over the
// whole target and over an area of an existing texture.
TEST_F(SurfaceTest, AResolveByADrawGivesThePassesOwnResolve) {
  // The destructor puts the switch back on each way out of the test, including the early return of
  // a failed ASSERT, so later users of the same descriptors see the old value.
  struct Restore {
    Descriptors& d;
    bool was;
    ~Restore() { d.resolves_by_draw = was; }
  } restore{descriptors(), descriptors().resolves_by_draw};
  // Builds a new list for each draw, since drawing consumes it.
  auto list = [&] {
    CommandList commands;
    Transform turned;
    // 0.8 and 0.6 make a pure rotation (0.64 + 0.36 = 1), so the size is kept but the edges cross
    // pixels at a slant. The offsets are in twips, 20 to a pixel: 3 and -1 pixels.
    turned.matrix = Matrix{0.8f, 0.6f, -0.6f, 0.8f, swf::Twips(60), swf::Twips(-20)};
    commands.render_shape(solid_rect(1, 1, 6, 5, swf::Color{200, 40, 10, 180}), turned);
    // The half-pixel offset puts this square's edges through the middle of pixels, which gives
    // partly covered ones as well.
    commands.render_shape(solid_rect(0, 0, 3, 3, swf::Color{0, 255, 0, 255}), translated(4.5, 4.5));
    return commands;
  };
  for (const bool area : {false, true}) {
    SCOPED_TRACE(area ? "over an area of an existing texture" : "fresh, whole");
    std::vector<std::vector<std::uint8_t>> pictures;
    // false comes first, so pictures[0] is the render pass's own resolve and pictures[1] the one
    // made by a draw.
    for (const bool by_draw : {false, true}) {
      descriptors().resolves_by_draw = by_draw;
      if (!area) {
        pictures.push_back(draw(StageQuality::Best, FreshWithColor{{0, 0, 1, 1}}, list()));
        continue;
      }
      const ::gpu::Texture existing = filled_texture({9, 9, 9, 255});
      Surface surface = OSTREL_GPU_OK(Surface::create(descriptors(), StageQuality::Best, 8, 8,
                                                      ::gpu::TextureFormat::Rgba8Unorm));
      DrawContext context = backend_->draw_context(backend_->texture_pool());
      // The area covers columns and rows 2 to 5, so the corners (0, 0) and (7, 7) checked below
      // lie outside it.
      ASSERT_TRUE(surface.draw_commands(ExistingWithColor{existing, {0, 0, 1, 1}}, context, list(), LayerParentNone{},
                                        ::gpu::PixelRect{2, 2, 4, 4}));
      OSTREL_GPU_OK(backend_->flush_upload_batch());
      const std::vector<std::byte> bytes = read_texture(existing);
      std::vector<std::uint8_t> out(bytes.size());
      std::memcpy(out.data(), bytes.data(), bytes.size());
      // Outside the area the existing texture keeps its colour.
      EXPECT_EQ(pixel_at(out, 8, 0, 0), (Rgba{9, 9, 9, 255}));
      EXPECT_EQ(pixel_at(out, 8, 7, 7), (Rgba{9, 9, 9, 255}));
      pictures.push_back(std::move(out));
    }
    // Stops here if a draw failed and gave an empty vector; the loop below indexes both pictures
    // with the first one's size.
    ASSERT_EQ(pictures[0].size(), 8u * 8u * 4u);
    ASSERT_EQ(pictures[1].size(), pictures[0].size());
    int partly_covered = 0;
    for (std::size_t i = 0; i < pictures[0].size(); ++i) {
      // One step of difference per byte is allowed, since the two ways of averaging samples may
      // round differently.
      EXPECT_NEAR(pictures[1][i], pictures[0][i], 1) << "byte " << i;
      if (i % 4 == 0 && pictures[0][i] != 0 && pictures[0][i] != 200 && pictures[0][i] != 9) ++partly_covered;
    }
    // The turned square's edges are anti-aliased: the check compares resolves, not plain copies.
    EXPECT_GT(partly_covered, 0);
  }
}

}  // namespace
}  // namespace render::gpu

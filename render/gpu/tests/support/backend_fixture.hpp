/*
 * Gives tests a real backend to draw with and a way to check the resulting bytes. A test calls
 * make_backend first, since the shape, bitmap and read helpers all go through backend_. Shape
 * helpers take pixels, convert them to twips and hand the backend paths that point at styles
 * stored in the fixture. read_bitmap then flushes pending work and returns bytes that pixel_at can
 * index.
 */
#pragma once
// A backend on the shared test device drawing into a headless target, with
// helpers that register simple shapes and bitmaps and read textures back.
#include <deque>
#include <memory>
#include <vector>

#include "descriptors_fixture.hpp"
#include "headless_target.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu::testing {

// Offsets are in pixels; a pixel is 20 twips and the cast truncates toward zero, so 1.5 becomes 30
// twips and 0.04 becomes 0.
inline Transform translated(double x, double y) {
  Transform t;
  t.matrix = Matrix::translate(swf::Twips(static_cast<std::int32_t>(x * 20)),
                               swf::Twips(static_cast<std::int32_t>(y * 20)));
  return t;
}

// The pixel at (x, y) of tightly packed RGBA rows.
inline ::gpu::testing::Rgba pixel_at(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x,
                                     std::uint32_t y) {
  // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. Nothing checks the range, so x
  // and y must lie inside the image.
  const std::size_t i = (std::size_t{y} * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Tightly packed RGBA rows of one colour.
inline std::vector<std::uint8_t> filled(std::uint32_t width, std::uint32_t height, ::gpu::testing::Rgba colour) {
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
  return pixels;
}

class BackendFixture : public DescriptorsTest {
protected:
  void TearDown() override {
    // Members are destroyed in reverse order, which would drop the styles before backend_;
    // resetting here ends the backend first, and before the base fixture is torn down.
    backend_.reset();
    DescriptorsTest::TearDown();
  }

  GpuRenderBackend& make_backend(std::uint32_t width, std::uint32_t height) {
    auto target = std::make_unique<HeadlessTarget>(width, height, ::gpu::TextureFormat::Rgba8Unorm);
    // Taken before the move below empties target; target_ is a plain observer and owns nothing.
    target_ = target.get();
    auto made = GpuRenderBackend::create(shared_descriptors(), std::move(target));
    if (!made) ADD_FAILURE() << made.error();
    backend_ = std::move(*made);
    return *backend_;
  }

  // A rectangle in pixels with one fill; the styles live as long as the fixture.
  ShapeHandle rect_shape(float x0, float y0, float x1, float y1, swf::FillStyle fill, BitmapSource* source = nullptr) {
    // A deque keeps its elements in place on push_back, so style pointers from earlier shapes stay
    // valid; a growing vector would move them.
    fills_.push_back(std::move(fill));
    auto tw = [](float v) { return swf::Twips(static_cast<std::int32_t>(v * 20)); };
    ShapePaths paths;
    // Rectangle takes both x values before the y values: corners (0, 0) and (10, 5) give {0, 200,
    // 0, 100} twips.
    paths.shape_bounds = paths.edge_bounds = swf::Rectangle{tw(x0), tw(x1), tw(y0), tw(y1)};
    FillPath path;
    path.style = &fills_.back();
    path.commands = {MoveTo{{tw(x0), tw(y0)}}, LineTo{{tw(x1), tw(y0)}}, LineTo{{tw(x1), tw(y1)}},
                     LineTo{{tw(x0), tw(y1)}}, LineTo{{tw(x0), tw(y0)}}};
    paths.paths.push_back(std::move(path));
    return backend_->register_shape(std::move(paths), source ? *source : no_bitmaps_);
  }
  ShapeHandle solid_rect(float x0, float y0, float x1, float y1, swf::Color color) {
    return rect_shape(x0, y0, x1, y1, swf::ColorFill{color});
  }
  // A stroke along the points (pixels).
  ShapeHandle stroke_shape(std::vector<std::pair<float, float>> points, float width, swf::Color color) {
    swf::LineStyle style;
    style.width = swf::Twips(static_cast<std::int32_t>(width * 20));
    style.fill_style = swf::ColorFill{color};
    lines_.push_back(style);
    auto tw = [](float v) { return swf::Twips(static_cast<std::int32_t>(v * 20)); };
    ShapePaths paths;
    // The bounds are a fixed 0 to 1000 pixels on both axes, not computed from the points, so keep
    // strokes within that square.
    paths.shape_bounds = paths.edge_bounds = swf::Rectangle{tw(0), tw(1000), tw(0), tw(1000)};
    StrokePath path;
    path.style = &lines_.back();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const swf::Point p{tw(points[i].first), tw(points[i].second)};
      if (i == 0) path.commands.push_back(MoveTo{p});
      else path.commands.push_back(LineTo{p});
    }
    paths.paths.push_back(std::move(path));
    return backend_->register_shape(std::move(paths), no_bitmaps_);
  }

  BitmapHandle rgba_bitmap(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    auto handle = backend_->register_bitmap(Bitmap::make(width, height, BitmapFormat::Rgba, std::move(pixels)));
    if (!handle) ADD_FAILURE() << handle.error().message();
    // A failed registration is recorded without stopping the test, and the caller gets null, which
    // read_bitmap must not be given.
    return handle ? *handle : nullptr;
  }

  // The texture's pixels once everything recorded so far has run.
  std::vector<std::uint8_t> read_bitmap(const BitmapHandle& handle) {
    // Recorded work has to be submitted before the copy, or the read could miss it.
    if (auto flushed = backend_->flush_upload_batch(); !flushed) ADD_FAILURE() << flushed.error().message;
    const std::vector<std::byte> bytes = read_texture(downcast_handle<Texture>(*handle).texture);
    std::vector<std::uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
  }

  std::unique_ptr<GpuRenderBackend> backend_;
  HeadlessTarget* target_ = nullptr;
  EmptyBitmapSource no_bitmaps_;
  std::deque<swf::FillStyle> fills_;
  std::deque<swf::LineStyle> lines_;
};

}  // namespace render::gpu::testing

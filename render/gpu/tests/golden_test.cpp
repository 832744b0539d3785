// Frames of hand-built command lists compared with committed images, at one and
// four samples per pixel.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/backend_fixture.hpp"
#include "support/golden_image.hpp"
#include "support/png_file.hpp"
#include "base/testing/paths.hpp"

namespace render::gpu {
namespace golden_test {

using testing::translated;

// Draws small scenes and compares the frames with stored images. Each scene is a fixture method
// that records a command list; a table gives its name, size and background, and the test runs
// through the table once for each sample count. A backend is made first, then the scene is built,
// submitted and read back. A separate test checks gradients in linear light by a single pixel with
// a computed value. The helpers at the top convert pixels and plain numbers to twips and fixed
// point, cutting off what doesn't fit.
swf::Fixed16 fixed(double v) { return swf::Fixed16::from_raw(static_cast<std::int32_t>(v * 65536.0)); }
swf::Twips px(double v) { return swf::Twips(static_cast<std::int32_t>(v * 20.0)); }

// A gradient whose square (-16384..16384 twips) spans `size` pixels around (cx, cy).
swf::Gradient gradient(swf::GradientSpread spread, double size, double cx, double cy,
                       std::vector<swf::GradientRecord> records) {
  swf::Gradient g;
  // The gradient's square is 32768 twips wide and a pixel is 20 twips: for 64 pixels the scale is
  // 1280 / 32768 = 0.0390625, which 16.16 fixed point holds exactly.
  const double scale = size * 20.0 / 32768.0;
  g.matrix.a = fixed(scale);
  g.matrix.d = fixed(scale);
  g.matrix.tx = px(cx);
  g.matrix.ty = px(cy);
  g.spread = spread;
  g.records = std::move(records);
  return g;
}

std::vector<swf::GradientRecord> rainbow() {
  return {{0, swf::Color{255, 0, 0, 255}}, {128, swf::Color{255, 255, 0, 255}}, {255, swf::Color{0, 0, 255, 255}}};
}

// Bitmap #1: a 4 x 4 checker of red and white.
class CheckerSource final : public BitmapSource {
public:
  explicit CheckerSource(BitmapHandle handle) : handle_(std::move(handle)) {}
  std::optional<BitmapSize> bitmap_size(std::uint16_t id) const override {
    // Ids other than 1 are unknown and give nothing, for the size and the handle alike.
    return id == 1 ? std::optional<BitmapSize>(BitmapSize{4, 4}) : std::nullopt;
  }
  std::optional<BitmapHandle> bitmap_handle(std::uint16_t id, RenderBackend&) override {
    // The handle made beforehand is handed out, so the backend argument isn't needed to create
    // one.
    return id == 1 ? std::optional<BitmapHandle>(handle_) : std::nullopt;
  }

private:
  BitmapHandle handle_;
};

class GoldenTest : public testing::BackendFixture {
public:
  BitmapHandle checker() {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        // The top left texel is red, which makes a flipped or shifted bitmap visible in the frame.
        const bool red = (x + y) % 2 == 0;
        pixels.insert(pixels.end(), {255, std::uint8_t(red ? 0 : 255), std::uint8_t(red ? 0 : 255), 255});
      }
    }
    return rgba_bitmap(4, 4, std::move(pixels));
  }

  CommandList solid() {
    CommandList list;
    list.render_shape(solid_rect(4, 4, 40, 40, swf::Color{255, 0, 0, 255}), Transform{});
    Transform half = translated(20, 20);
    // 128 is one half in 8.8 fixed point. The blue square moves to 24..60 and overlaps the red one
    // in 24..40, so the blend is seen over red as well as over the background.
    half.color_transform.a_multiply = swf::Fixed8::from_raw(128);
    list.render_shape(solid_rect(4, 4, 40, 40, swf::Color{0, 0, 255, 255}), half);
    Transform tinted = translated(0, 44);
    // The addition turns (40, 0, 40) into (40, 200, 40): a channel that was zero shows that the
    // offset is added and not multiplied.
    tinted.color_transform.g_add = 200;
    list.render_shape(solid_rect(0, 0, 64, 16, swf::Color{40, 0, 40, 255}), tinted);
    return list;
  }

  CommandList gradients() {
    CommandList list;
    const swf::GradientSpread spreads[] = {swf::GradientSpread::Pad, swf::GradientSpread::Reflect,
                                           swf::GradientSpread::Repeat};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        const double x = column * 32.0;
        const double y = row * 32.0;
        // The gradient spans 16 pixels in the middle of a 32 pixel cell. The 8 pixels left on each
        // side show how the column's spread goes on past the ends.
        swf::Gradient g = gradient(spreads[column], 16, x + 16, y + 16, rainbow());
        swf::FillStyle fill;
        // Rows go linear, radial, focal. The focal point lies at 128 / 256 = 0.5, half way from
        // the centre to the edge.
        if (row == 0) fill = swf::LinearGradientFill{g};
        else if (row == 1) fill = swf::RadialGradientFill{g};
        else fill = swf::FocalGradientFill{g, swf::Fixed8::from_raw(128)};
        list.render_shape(rect_shape(x, y, x + 32, y + 32, fill), Transform{});
      }
    }
    return list;
  }

  CommandList bitmaps() {
    const BitmapHandle bitmap = checker();
    // The source is kept in the fixture because the shapes below take its address, and a local one
    // would be gone when this method returns.
    source_.emplace(bitmap);
    CommandList list;
    auto fill = [](double texel, bool smoothed, bool repeating) {
      swf::BitmapFill f;
      f.id = 1;
      // Shape coordinates are in twips, so one texel of `texel` pixels needs a scale of 20 times
      // that: 6 pixels become 120.
      f.matrix.a = fixed(texel * 20);
      f.matrix.d = fixed(texel * 20);
      f.is_smoothed = smoothed;
      f.is_repeating = repeating;
      return swf::FillStyle(f);
    };
    // Four texels of 6 pixels cover 24 of the 32, so the remaining 8 show what a fill that doesn't
    // repeat does past its edge.
    list.render_shape(rect_shape(0, 0, 32, 32, fill(6, true, false), &*source_), Transform{});
    // A tile is 4 × 3 = 12 pixels wide and starts from the origin, not from the shape. The shape
    // begins at x = 32, which is 8 pixels into the third tile.
    list.render_shape(rect_shape(32, 0, 64, 32, fill(3, false, true), &*source_), Transform{});
    Transform scaled;
    // Drawn directly, the bitmap is scaled in pixels: 4 × 7 = 28, so the two copies cover columns
    // 2 to 30 and 34 to 62 and differ in smoothing alone.
    scaled.matrix = Matrix{7, 0, 0, 7, px(2), px(34)};
    list.render_bitmap(bitmap, scaled, true, PixelSnapping::Auto);
    scaled.matrix.tx = px(34);
    list.render_bitmap(bitmap, scaled, false, PixelSnapping::Auto);
    return list;
  }

  CommandList strokes() {
    CommandList list;
    list.render_shape(stroke_shape({{6, 6}, {58, 14}, {30, 40}}, 4, swf::Color{255, 0, 0, 255}), Transform{});
    list.render_shape(stroke_shape({{4, 58}, {60, 44}}, 1, swf::Color{0, 0, 0, 255}), Transform{});
    // The box gives the line its extent: 50 pixels wide with no height, starting at (6, 50).
    list.draw_line(swf::Color{0, 160, 0, 255}, Matrix::create_box(50, 0, px(6), px(50)));
    list.draw_line_rect(swf::Color{0, 0, 255, 255}, Matrix::create_box(20, 12, px(38), px(24)));
    return list;
  }

  // Half-transparent lines: sharp corners, a line crossing itself and one
  // doubling back show one even tint, with no darker overlaps at the joins.
  CommandList translucent_strokes() {
    CommandList list;
    // The last segment crosses the first near (27, 22). Painting segments one by one would darken
    // that spot.
    list.render_shape(stroke_shape({{6, 8}, {30, 24}, {10, 30}, {58, 6}}, 6, swf::Color{0, 0, 255, 128}), Transform{});
    list.render_shape(stroke_shape({{8, 56}, {56, 40}, {40, 36}, {24, 60}}, 5, swf::Color{255, 0, 0, 128}),
                      Transform{});
    // The line runs to x = 60 and back to 50, so its last ten pixels are covered twice.
    list.render_shape(stroke_shape({{44, 52}, {60, 52}, {50, 52}}, 4, swf::Color{0, 128, 0, 128}), Transform{});
    return list;
  }

  CommandList nested_masks() {
    const ShapeHandle outer = solid_rect(8, 8, 56, 40, swf::Color{0, 0, 0, 255});
    const ShapeHandle inner = solid_rect(24, 0, 64, 64, swf::Color{0, 0, 0, 255});
    CommandList list;
    // A mask goes through a fixed order: push, draw its shape, activate, draw the content,
    // deactivate, draw the same shape again, pop. The inner mask runs through all of it while the
    // outer one is active.
    list.push_mask();
    list.render_shape(outer, Transform{});
    list.activate_mask();
    list.push_mask();
    list.render_shape(inner, Transform{});
    list.activate_mask();
    // Yellow fills the whole frame but may show only where both masks overlap: columns 24 to 56,
    // rows 8 to 40.
    list.render_shape(solid_rect(0, 0, 64, 64, swf::Color{255, 220, 0, 255}), Transform{});
    list.deactivate_mask();
    // The shape drawn here must be the one drawn after the push, so that exactly the area it
    // marked is taken back.
    list.render_shape(inner, Transform{});
    list.pop_mask();
    // With the inner mask gone, the outer one must still hold: of this rectangle only columns 8 to
    // 20 and rows 30 to 40 remain.
    list.render_shape(solid_rect(0, 30, 20, 64, swf::Color{0, 180, 0, 255}), Transform{});
    list.deactivate_mask();
    list.render_shape(outer, Transform{});
    list.pop_mask();
    // Drawn after both pops, this bar must reach across the full width. A mask left behind would
    // cut it.
    list.render_shape(solid_rect(0, 56, 64, 64, swf::Color{255, 0, 0, 255}), Transform{});
    return list;
  }

  CommandList alpha_mask() {
    CommandList maskee;
    maskee.render_shape(solid_rect(0, 0, 64, 64, swf::Color{200, 0, 0, 255}), Transform{});
    CommandList masker;
    // The masker's alpha rises from 0 at x = 8 to 255 at x = 56, so the red fades in from left to
    // right. Outside that square the masker is empty and the background stays.
    masker.render_shape(
        rect_shape(8, 8, 56, 56,
                   swf::LinearGradientFill{gradient(swf::GradientSpread::Pad, 48, 32, 32,
                                                    {{0, swf::Color{0, 0, 0, 0}}, {255, swf::Color{0, 0, 0, 255}}})}),
        Transform{});
    CommandList list;
    list.render_alpha_mask(std::move(maskee), std::move(masker));
    return list;
  }

  CommandList layer_blends() {
    CommandList list;
    const swf::BlendMode modes[] = {swf::BlendMode::Add, swf::BlendMode::Multiply, swf::BlendMode::Alpha,
                                    swf::BlendMode::Erase};
    for (int i = 0; i < 4; ++i) {
      // Four cells in a 2 x 2 grid, in the order of the modes: i = 2 gives column 0 and row 1.
      const double x = (i % 2) * 32.0;
      const double y = (i / 2) * 32.0;
      CommandList child;
      child.render_shape(solid_rect(x + 12, y + 4, x + 28, y + 28, swf::Color{60, 120, 240, 128}), Transform{});
      CommandList layer;
      layer.render_shape(solid_rect(x + 2, y + 2, x + 22, y + 22, swf::Color{200, 100, 50, 255}), Transform{});
      // The child is blended inside a layer of its own because Alpha and Erase change the alpha of
      // what is already there. The orange square must be recorded first, and the two overlap in
      // columns 12 to 22 of the cell.
      layer.blend(std::move(child), modes[i]);
      list.blend(std::move(layer), swf::BlendMode::Layer);
    }
    return list;
  }

  std::optional<CheckerSource> source_;
};

struct Scene {
  const char* name;
  std::uint32_t width, height;
  swf::Color background;
  // A pointer to a method and not a finished list, so that a scene can be built anew for each
  // backend.
  CommandList (GoldenTest::*build)();
};

// The names become part of the image names, so renaming a scene means renaming its stored images
// too.
const Scene kScenes[] = {
    {"solid", 64, 64, swf::Color{255, 255, 255, 255}, &GoldenTest::solid},
    {"gradients", 96, 96, swf::Color{255, 255, 255, 255}, &GoldenTest::gradients},
    {"bitmaps", 64, 64, swf::Color{0, 0, 0, 255}, &GoldenTest::bitmaps},
    {"strokes", 64, 64, swf::Color{255, 255, 255, 255}, &GoldenTest::strokes},
    {"translucent_strokes", 64, 64, swf::Color{255, 255, 255, 255}, &GoldenTest::translucent_strokes},
    {"nested_masks", 64, 64, swf::Color{40, 40, 40, 255}, &GoldenTest::nested_masks},
    {"alpha_mask", 64, 64, swf::Color{255, 255, 255, 255}, &GoldenTest::alpha_mask},
    {"layer_blends", 64, 64, swf::Color{128, 128, 128, 255}, &GoldenTest::layer_blends},
};

TEST_F(GoldenTest, FramesMatchTheirImages) {
  for (const Scene& scene : kScenes) {
    for (auto [quality, samples] : {std::pair{StageQuality::Low, 1}, std::pair{StageQuality::Best, 4}}) {
      const std::string name = fmt::format("{}_s{}", scene.name, samples);
      SCOPED_TRACE(name);
      make_backend(scene.width, scene.height);
      backend_->set_quality(quality);
      // Checked before drawing, as a quality that gave another sample count would compare the
      // frame with the wrong image.
      ASSERT_EQ(backend_->surface().sample_count(), static_cast<std::uint32_t>(samples));
      // The scene is built after make_backend, so the bitmaps and shapes it registers belong to
      // the backend that draws them.
      backend_->submit_frame(scene.background, (this->*scene.build)(), {});
      const testing::PngImage frame{scene.width, scene.height, target_->read_back()};
      // Four bytes per pixel without padding between rows, as the comparison expects.
      ASSERT_EQ(frame.rgba.size(), std::size_t{scene.width} * scene.height * 4);
      testing::expect_golden(name, frame);
    }
  }
}

// A gradient in linear RGB as drawn: mixed in linear light, its translucent
// stops composited with their own colour (not taken as premultiplied).
TEST_F(GoldenTest, LinearRgbGradientsAreMixedInLinearLight) {
  struct Case {
    const char* what;
    std::vector<swf::GradientRecord> records;
    std::uint8_t middle;  // the red channel half way, over white
  };
  // Half way between black and white in linear light is 0.5, which is 188 in sRGB; mixing the
  // stored values would give about 128. The grey has a single stop: 128 × 128 / 255 + 255 × 127 /
  // 255 = 191 over white, while taking it as premultiplied would give 255.
  for (const Case& c : {Case{"black to white", {{0, swf::Color{0, 0, 0, 255}}, {255, swf::Color{255, 255, 255, 255}}}, 188},
                        Case{"translucent grey", {{0, swf::Color{128, 128, 128, 128}}}, 191}}) {
    SCOPED_TRACE(c.what);
    make_backend(64, 4);
    // One sample per pixel leaves no resolve step to affect the value.
    backend_->set_quality(StageQuality::Low);
    swf::Gradient g = gradient(swf::GradientSpread::Pad, 64, 32, 2, c.records);
    g.interpolation = swf::GradientInterpolation::LinearRgb;
    CommandList list;
    list.render_shape(rect_shape(0, 0, 64, 4, swf::LinearGradientFill{g}), Transform{});
    backend_->submit_frame(swf::Color{255, 255, 255, 255}, std::move(list), {});
    const std::vector<std::uint8_t> frame = target_->read_back();
    ASSERT_EQ(frame.size(), 64u * 4 * 4);
    // The red byte of column 32 in row 2, just right of the gradient's centre. Its pixel centre is
    // at 32.5 / 64, which the tolerance of 3 allows for.
    const int red = frame[(64 * 2 + 32) * 4];
    EXPECT_NEAR(red, c.middle, 3);
  }
}

}  // namespace
}  // namespace render::gpu

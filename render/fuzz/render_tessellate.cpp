// Random paths, fills and strokes through the tessellator, and the same
// commands through the hit tests and curve bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/log.hpp"
#include "render/shape_utils.hpp"
#include "render/tessellator.hpp"

namespace {

class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int32_t coordinate() {
    // Mostly small coordinates, sometimes the whole 32-bit range.
    const std::uint8_t kind = byte();
    std::uint32_t v = byte() | (std::uint32_t{byte()} << 8);
    if (kind & 0x80) v |= (std::uint32_t{byte()} << 16) | (std::uint32_t{byte()} << 24);
    return static_cast<std::int32_t>(v) - ((kind & 0x80) ? 0 : 32768);
  }
  swf::Point point() { return swf::Point{swf::Twips(coordinate()), swf::Twips(coordinate())}; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Fill tessellation time grows with the crossings between a path's segments,
// which grow with the square of its commands (curves are flattened within a
// point budget, but every pair of curves may still cross). Paths here stay
// short enough that a run is about memory safety, not that known cost.
constexpr std::size_t MAX_COMMANDS = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::log::set_filter(base::log::Filter::parse("off"));
    return true;
  }();
  (void)quiet;
  static render::tessellator::ShapeTessellator tessellator;
  Input in(data, size);

  swf::ShapeStyles styles;
  styles.fill_styles.push_back(swf::ColorFill{swf::Color{255, 0, 0, 255}});
  swf::LinearGradientFill gradient;
  gradient.gradient.matrix.a = swf::Fixed16::from_raw(in.coordinate());
  gradient.gradient.matrix.d = swf::Fixed16::from_raw(in.coordinate());
  gradient.gradient.records = {{0, swf::Color{0, 0, 0, 255}}, {255, swf::Color{255, 255, 255, 255}}};
  styles.fill_styles.push_back(gradient);
  swf::LineStyle line;
  line.width = swf::Twips(in.coordinate() & 0xFFFF);
  line.flags = static_cast<std::uint16_t>(in.byte() | (in.byte() << 8));
  line.miter_limit = swf::Fixed8::from_raw(static_cast<std::int16_t>(in.coordinate()));
  styles.line_styles.push_back(line);

  render::ShapePaths shape;
  const float scales[4] = {1.0f, 0.0f, 20.0f, 0.05f};
  const float scale = scales[in.byte() & 3];
  while (!in.empty() && shape.paths.size() < 8) {
    std::vector<render::DrawCommand> commands;
    const std::size_t count = std::min<std::size_t>(in.byte() * 4 + 1, MAX_COMMANDS);
    for (std::size_t i = 0; i < count && !in.empty(); ++i) {
      switch (in.byte() & 3) {
        case 0: commands.emplace_back(render::MoveTo{in.point()}); break;
        case 1: commands.emplace_back(render::LineTo{in.point()}); break;
        case 2: commands.emplace_back(render::QuadraticCurveTo{in.point(), in.point()}); break;
        default: commands.emplace_back(render::CubicCurveTo{in.point(), in.point(), in.point()}); break;
      }
    }
    const std::uint8_t kind = in.byte();
    const swf::Point probe = in.point();
    (void)render::shape_utils::draw_command_fill_hit_test(commands, render::FillRule::NonZero, probe);
    (void)render::shape_utils::draw_command_stroke_hit_test(commands, swf::Twips(40), probe, render::Matrix{});
    if (kind & 1) {
      shape.paths.emplace_back(render::StrokePath{&styles.line_styles[0], (kind & 2) != 0, std::move(commands)});
    } else {
      shape.paths.emplace_back(render::FillPath{&styles.fill_styles[(kind >> 1) & 1], std::move(commands),
                                                (kind & 4) ? render::FillRule::NonZero : render::FillRule::EvenOdd});
    }
  }
  render::EmptyBitmapSource bitmaps;
  (void)tessellator.tessellate_shape_with_scale(shape, bitmaps, scale);
  return 0;
}

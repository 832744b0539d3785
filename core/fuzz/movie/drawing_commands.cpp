// A drawing driven by any bytes: each byte picks an operation (fill, line
// style, line fill, move, line, curves, close), the following bytes give its
// numbers; then its paths and bounds are read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/drawing/drawing.hpp"

namespace {

// Reads the input front to back through one cursor, so each operation takes its operands from
// where the previous one stopped. Reading past the end yields zeros rather than failing, so an
// operation cut short by the input still runs.
class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int32_t i32() {
    std::uint32_t v = 0;
    // High byte first, shifted in unsigned so that no signed shift can overflow. With only 01 02
    // left the result is 0x01020000, the missing bytes reading as zero.
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return static_cast<std::int32_t>(v);
  }
  // The braces fix the evaluation order: the first coordinate takes the first four bytes.
  swf::Point point() { return swf::Point{swf::Twips(i32()), swf::Twips(i32())}; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

swf::FillStyle fill(Input& in) {
  switch (in.byte() % 3) {
    case 0: return swf::ColorFill{swf::Color{in.byte(), in.byte(), in.byte(), in.byte()}};
    case 1: return swf::LinearGradientFill{};
    default: return swf::BitmapFill{static_cast<std::uint16_t>(in.byte()), {}, false, false};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  kestrune::Drawing drawing;
  // Every pass consumes at least the operation byte, so there are at most size passes.
  while (!in.empty()) {
    switch (in.byte() % 9) {
      case 0: drawing.start_fill(fill(in)); break;
      case 1: drawing.start_fill(std::nullopt); break;
      case 2: drawing.set_line_style(swf::LineStyle{swf::Twips(in.i32()), fill(in), in.byte(), {}}); break;
      case 3: drawing.set_line_fill_style(fill(in)); break;
      case 4: drawing.push_command(render::MoveTo{in.point()}); break;
      case 5: drawing.push_command(render::LineTo{in.point()}); break;
      case 6: drawing.push_command(render::QuadraticCurveTo{in.point(), in.point()}); break;
      case 7: drawing.push_command(render::CubicCurveTo{in.point(), in.point(), in.point()}); break;
      default: drawing.close_fill_path(); break;
    }
  }
  const render::ShapePaths paths = drawing.shape_paths();
  (void)paths;
  (void)drawing.clone().bitmap_size(0);
  return 0;
}

#pragma once
// The settings records of the script filter classes. Each filter object owns
// one record in the arena, attached once as its native payload; the property
// setters change it in place, so every holder of the object sees the change.
// Values are kept as the classes clamp them: blur radii, distances and
// angles (radians) as doubles, strengths as unsigned 8.8 values of at most
// 65280, colours as four bytes.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/bitmap/bitmap_data.hpp"
#include "core/runtime/filter_numbers.hpp"
#include "render/filters.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/types.hpp"

namespace gc {
class Tracer;
}

namespace kestrune::avm1 {

// A fresh bevel, drop-shadow or gradient filter's angle: this literal, not
// pi / 4, so that it reads back as 44.99999997722789 degrees.
inline constexpr double kDefaultFilterAngle = 0.785398163;

using BevelFilterType = filter_numbers::BevelType;

struct BlurFilter {
  double blur_x = 4;
  double blur_y = 4;
  std::int32_t quality = 1;
  void trace(gc::Tracer&) const {}
};

struct GlowFilter {
  double blur_x = 6;
  double blur_y = 6;
  swf::Color color{0xFF, 0, 0, 0xFF};
  std::int32_t quality = 1;
  std::uint16_t strength = 512;
  bool inner = false;
  bool knockout = false;
  void trace(gc::Tracer&) const {}
};

struct DropShadowFilter {
  double distance = 4;
  double angle = kDefaultFilterAngle;
  double blur_x = 4;
  double blur_y = 4;
  swf::Color color{0, 0, 0, 0xFF};
  std::int32_t quality = 1;
  std::uint16_t strength = 256;
  bool inner = false;
  bool knockout = false;
  bool hide_object = false;
  void trace(gc::Tracer&) const {}
};

struct BevelFilter {
  double distance = 4;
  double angle = kDefaultFilterAngle;
  double blur_x = 4;
  double blur_y = 4;
  swf::Color highlight{0xFF, 0xFF, 0xFF, 0xFF};
  swf::Color shadow{0, 0, 0, 0xFF};
  std::int32_t quality = 1;
  std::uint16_t strength = 256;
  bool knockout = false;
  BevelFilterType type = BevelFilterType::Inner;
  void trace(gc::Tracer&) const {}
};

// Gradient glow and gradient bevel share the record; the payload kind tells
// them apart. Entries at and past `count` keep what they last held and come
// back into use when the count grows again.
struct GradientFilter {
  static constexpr std::size_t kMaxEntries = 16;
  double distance = 4;
  double angle = kDefaultFilterAngle;
  std::array<swf::GradientRecord, kMaxEntries> entries = zeroed_entries();
  std::uint8_t count = 0;
  double blur_x = 4;
  double blur_y = 4;
  std::int32_t quality = 1;
  std::uint16_t strength = 256;
  BevelFilterType type = BevelFilterType::Inner;
  bool knockout = false;
  void trace(gc::Tracer&) const {}

  static constexpr std::array<swf::GradientRecord, kMaxEntries> zeroed_entries() {
    std::array<swf::GradientRecord, kMaxEntries> e{};
    for (auto& r : e) r = swf::GradientRecord{0, swf::Color{0, 0, 0, 0}};
    return e;
  }
};

struct ColorMatrixFilter {
  std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  void trace(gc::Tracer&) const {}
};

// The matrix is grown with zeros to cover matrix_x * matrix_y and never
// shortened by the size properties, so it may hold more entries than that.
struct ConvolutionFilter {
  std::uint8_t matrix_x = 0;
  std::uint8_t matrix_y = 0;
  std::vector<float> matrix;
  float divisor = 1.0f;
  float bias = 0.0f;
  swf::Color color{0, 0, 0, 0};
  bool preserve_alpha = true;
  bool clamp = true;
  void trace(gc::Tracer&) const {}
};

// The map bitmap is the pixel store of the BitmapData object it was given,
// shared, not copied; the components keep all 32 bits a script stored.
struct DisplacementMapFilter {
  std::optional<BitmapDataWrapper> map_bitmap;
  std::int32_t map_point_x = 0;
  std::int32_t map_point_y = 0;
  std::uint32_t component_x = 0;
  std::uint32_t component_y = 0;
  float scale_x = 0;
  float scale_y = 0;
  swf::Color color{0, 0, 0, 0};
  render::DisplacementMapFilterMode mode = render::DisplacementMapFilterMode::Wrap;
  void trace(gc::Tracer& tracer) const {
    if (map_bitmap) map_bitmap->trace(tracer);
  }
};

}  // namespace kestrune::avm1

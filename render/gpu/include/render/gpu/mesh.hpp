#pragma once
// Mesh: a registered shape on the GPU. All draws share one vertex, one index and
// one uniform buffer, packed on the CPU and made in one step each; gradient and
// bitmap draws carry a ready bind group.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gpu/device.hpp"
#include "render/bitmap_source.hpp"
#include "render/gpu/buffer_builder.hpp"
#include "render/handles.hpp"
#include "render/tessellator.hpp"

namespace render {
class RenderBackend;
}

namespace render::gpu {

class Descriptors;

// An axis-aligned box in a shape's pixels (or the device's).
inline constexpr float kUnbounded = 1e30f;
struct Box {
  float x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool operator==(const Box&) const = default;
};

// A colour vertex: position, then the colour bytes / 255 (not premultiplied).
struct ColorVertex {
  float x, y;
  float r, g, b, a;
};
static_assert(sizeof(ColorVertex) == 24);

struct PositionVertex {
  float x, y;
};
static_assert(sizeof(PositionVertex) == 8);

// Object space to texture coordinates, as four columns.
struct TextureTransforms {
  std::array<float, 16> texture_matrix{};
};
static_assert(sizeof(TextureTransforms) == 64);

// The gradient shader's record. Colours mixed in linear light are mixed when
// the ramp is made: the shader has no step that only some gradients take (a
// software device runs every branch of it for every pixel).
struct Gradient {
  float focal_point = 0;
  std::int32_t shape = 1;   // 1 linear, 2 radial, 3 focal
  std::int32_t repeat = 1;  // 1 pad, 2 reflect, 3 repeat
  std::int32_t padding = 0;
  bool operator==(const Gradient&) const = default;
};
static_assert(sizeof(Gradient) == 16);

TextureTransforms texture_transforms(const tessellator::TextureMatrix& matrix);
Gradient gradient_record(const tessellator::Gradient& gradient);
// 256 RGBA texels of straight (not premultiplied) sRGB colour; a gradient in
// linear RGB is mixed in linear light and each texel brought back to sRGB.
std::array<std::uint8_t, 1024> gradient_ramp(const tessellator::Gradient& gradient);

struct BitmapBinds {
  ::gpu::BindGroup bind_group;
};

namespace draw_type {
struct Color {};
struct Gradient {
  ::gpu::BindGroup bind_group;
};
struct Bitmap {
  BitmapBinds binds;
  // For a smoothed fill, the same with nearest sampling, for low quality.
  std::optional<BitmapBinds> unsmoothed;
};
}  // namespace draw_type
using DrawType = std::variant<draw_type::Color, draw_type::Gradient, draw_type::Bitmap>;

struct Draw {
  DrawType draw_type;
  ByteRange vertices;
  ByteRange indices;
  std::uint32_t num_indices = 0;
  std::uint32_t num_mask_indices = 0;
  // Where the draw's TextureTransforms and Gradient records sit in the uniform buffer.
  std::optional<std::uint64_t> texture_transforms_offset;
  std::optional<std::uint64_t> gradient_offset;
};

class Mesh final : public TypedHandle<Mesh, ShapeHandleImpl> {
public:
  std::string debug() const override;

  std::vector<Draw> draws;
  // None when the shape has no draws.
  std::optional<::gpu::Buffer> vertex_buffer;
  std::optional<::gpu::Buffer> index_buffer;
  // Bytes of uniform data; the buffer itself is held by the bind groups.
  std::uint64_t uniform_size = 0;
  // One ramp per gradient of the shape.
  std::vector<::gpu::Texture> gradient_ramps;
  // What the draws cover, in the shape's pixels; none when they cover nothing.
  std::optional<Box> bounds;
};

// The box around every vertex of the shape's draws; none without vertices.
std::optional<Box> vertex_bounds(const tessellator::Mesh& shape);

// Builds the mesh of a tessellated shape. Data beyond `max_buffer_size` or a
// GPU failure is logged and gives a mesh without draws.
std::shared_ptr<Mesh> build_mesh(const Descriptors& descriptors, const tessellator::Mesh& shape,
                                 BitmapSource& bitmap_source, RenderBackend& backend, std::uint64_t max_buffer_size);

}  // namespace render::gpu

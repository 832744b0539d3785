/*
 * Turns a tessellated shape into buffers, textures and bind groups that are ready to draw.
 * build_mesh hands an empty Mesh to fill, which first packs vertices, indices and uniform records
 * into three shared builders, then creates the buffers, and only after that the bind groups,
 * because a bind group names a buffer that must already exist. Between the two passes a draw is
 * described by byte ranges and offsets into those builders. Gradients become a 256-texel colour
 * ramp plus a small uniform record. A failure on the way is logged and gives a mesh without draws.
 */
#include "render/gpu/mesh.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu {
namespace {

// Takes a channel in 0 to 255 and returns linear light in 0 to 1. Small values use the straight
// segment of the curve: byte 10 is 0.0392, below the threshold, and gives about 0.0030.
float srgb_to_linear(float byte) {
  const float c = byte / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Goes the other way, but returns an unrounded value in 0 to 255, so the caller has to round.
// Input outside 0 to 1 is clamped first; 0.5 gives about 187.5.
float linear_to_srgb_byte(float linear) {
  const float c = std::clamp(linear, 0.0f, 1.0f);
  return 255.0f * (c < 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f);
}

// Why a mesh could not be built; each is logged once and the mesh has no draws.
struct MeshFailure {
  std::string message;
};

// Holds what a gradient's bind group will need until the uniform buffer exists. The record is
// known only by its offset in the builder, which becomes its offset in the finished buffer.
struct PendingGradient {
  ::gpu::Texture ramp;
  ::gpu::TextureView view;
  std::uint64_t record_offset;
};

// A draw whose data is already packed but whose bind group can't be made yet. transforms_offset is
// set for gradient and bitmap draws, bitmap_view for bitmap draws alone.
struct PendingDraw {
  tessellator::DrawType kind;
  ByteRange vertices;
  ByteRange indices;
  std::uint32_t num_indices;
  std::uint32_t num_mask_indices;
  std::optional<std::uint64_t> transforms_offset;
  std::optional<::gpu::TextureView> bitmap_view;
};

// Appends records to a shared builder and returns the bytes they occupy. A refusal by the builder
// becomes a failure that names the kind of buffer.
template <class T>
base::Result<ByteRange, MeshFailure> add(BufferBuilder& builder, const std::vector<T>& records, const char* what) {
  auto range = builder.add(records);
  if (!range) return std::unexpected(MeshFailure{fmt::format("Mesh {} buffer was too large!", what)});
  return *range;
}

MeshFailure gpu_failure(const ::gpu::Error& error) { return MeshFailure{error.message}; }

// Works in two passes over the draws, with buffer creation in between. On failure the mesh may be
// partly written, so the caller must discard it.
base::Result<void, MeshFailure> fill(Mesh& mesh, const Descriptors& d, const tessellator::Mesh& shape,
                                     BitmapSource& bitmap_source, RenderBackend& backend, std::uint64_t limit) {
  const std::uint64_t alignment = d.limits.min_uniform_buffer_offset_alignment;
  // Bind groups address single records inside this one buffer, and the device accepts only offsets
  // that are multiples of this alignment. Vertex and index data are not bound that way, so their
  // builders get 0.
  BufferBuilder uniforms(alignment, limit);
  BufferBuilder vertices(0, limit);
  BufferBuilder indices(0, limit);

  std::vector<PendingGradient> gradients;
  for (const tessellator::Gradient& gradient : shape.gradients) {
    // 256 texels of four bytes each, which matches the 256 by 1 Rgba8Unorm texture created next.
    const std::array<std::uint8_t, 1024> ramp = gradient_ramp(gradient);
    auto texture = d.device.create_texture_with_data(
        d.queue,
        {{},
         {256, 1, 1},
         1,
         1,
         ::gpu::TextureDimension::D2,
         ::gpu::TextureFormat::Rgba8Unorm,
         ::gpu::TextureUsage::TextureBinding | ::gpu::TextureUsage::CopyDst,
         {}},
        std::as_bytes(std::span<const std::uint8_t>(ramp)));
    if (!texture) return std::unexpected(gpu_failure(texture.error()));
    auto view = texture->create_view();
    if (!view) return std::unexpected(gpu_failure(view.error()));
    const ByteRange record = OSTREL_TRY(add(uniforms, std::vector<Gradient>{gradient_record(gradient)}, "uniform"));
    // No gradient is skipped in this loop, so positions here match shape.gradients and a draw's
    // gradient index can be used directly.
    gradients.push_back({*texture, *view, record.start});
  }

  std::vector<PendingDraw> pending;
  for (const tessellator::Draw& draw : shape.draws) {
    PendingDraw p{draw.draw_type,        {}, {}, static_cast<std::uint32_t>(draw.indices.size()),
                  draw.mask_index_count, {}, {}};
    // Resolved before anything is packed, so a skipped bitmap leaves no vertices or indices behind
    // in the builders.
    if (const auto* bitmap = std::get_if<tessellator::BitmapDraw>(&draw.draw_type)) {
      std::optional<BitmapHandle> handle = bitmap_source.bitmap_handle(bitmap->id, backend);
      if (!handle || !*handle) continue;  // a bitmap the source lacks draws nothing
      const Texture& texture = downcast_handle<Texture>(**handle);
      auto view = texture.texture.create_view();
      if (!view) return std::unexpected(gpu_failure(view.error()));
      p.bitmap_view = *view;
    }
    if (std::holds_alternative<tessellator::ColorDraw>(draw.draw_type)) {
      std::vector<ColorVertex> out;
      out.reserve(draw.vertices.size());
      for (const tessellator::Vertex& v : draw.vertices) {
        // The lowest byte of the packed colour comes first: 0xFF000080 gives about 0.5, 0, 0 and
        // 1.
        auto channel = [&](int shift) { return static_cast<float>((v.color >> shift) & 0xFFu) / 255.0f; };
        out.push_back({v.x, v.y, channel(0), channel(8), channel(16), channel(24)});
      }
      p.vertices = OSTREL_TRY(add(vertices, out, "vertex"));
    } else {
      std::vector<PositionVertex> out;
      out.reserve(draw.vertices.size());
      for (const tessellator::Vertex& v : draw.vertices) out.push_back({v.x, v.y});
      p.vertices = OSTREL_TRY(add(vertices, out, "vertex"));
    }
    p.indices = OSTREL_TRY(add(indices, draw.indices, "index"));
    if (const auto* g = std::get_if<tessellator::GradientDraw>(&draw.draw_type)) {
      // Each gradient draw gets a transforms record of its own, even when several draws share one
      // gradient record.
      p.transforms_offset =
          OSTREL_TRY(add(uniforms, std::vector<TextureTransforms>{texture_transforms(g->matrix)}, "uniform")).start;
    } else if (const auto* b = std::get_if<tessellator::BitmapDraw>(&draw.draw_type)) {
      p.transforms_offset =
          OSTREL_TRY(add(uniforms, std::vector<TextureTransforms>{texture_transforms(b->matrix)}, "uniform")).start;
    }
    pending.push_back(std::move(p));
  }
  // With no draws left there is nothing to put in a vertex or index buffer, so the mesh stays
  // empty and this still counts as success.
  if (pending.empty()) return {};

  // Read before finish, which consumes the builder.
  mesh.uniform_size = uniforms.bytes().size();
  std::optional<::gpu::Buffer> uniform_buffer;
  // A shape with only colour draws and no gradients has no uniform data. Gradient and bitmap draws
  // have each added a transforms record, so the dereferences of uniform_buffer below are valid
  // whenever they are reached.
  if (!uniforms.empty()) {
    auto made = std::move(uniforms).finish(d.device, "mesh uniforms", ::gpu::BufferUsage::Uniform);
    if (!made) return std::unexpected(gpu_failure(made.error()));
    uniform_buffer = *made;
  }
  auto vertex_buffer = std::move(vertices).finish(d.device, "mesh vertices", ::gpu::BufferUsage::Vertex);
  if (!vertex_buffer) return std::unexpected(gpu_failure(vertex_buffer.error()));
  auto index_buffer = std::move(indices).finish(d.device, "mesh indices", ::gpu::BufferUsage::Index);
  if (!index_buffer) return std::unexpected(gpu_failure(index_buffer.error()));

  std::vector<Draw> draws;
  for (PendingDraw& p : pending) {
    Draw draw{draw_type::Color{}, p.vertices, p.indices, p.num_indices, p.num_mask_indices, p.transforms_offset, {}};
    if (const auto* g = std::get_if<tessellator::GradientDraw>(&p.kind)) {
      // The index comes from the shape and is checked before use, since operator[] would not check
      // it.
      if (g->gradient >= gradients.size()) base::fatal("Gradient index of a draw is beyond the shape's gradients");
      const PendingGradient& gradient = gradients[g->gradient];
      draw.gradient_offset = gradient.record_offset;
      auto group = d.device.create_bind_group(
          {"gradient",
           d.bind_layouts.gradient,
           {{0, ::gpu::BufferBinding{*uniform_buffer, *p.transforms_offset, sizeof(TextureTransforms)}},
            {1, ::gpu::BufferBinding{*uniform_buffer, gradient.record_offset, sizeof(Gradient)}},
            {2, gradient.view},
            {3, d.bitmap_samplers.for_fill(false, true)}}});
      if (!group) return std::unexpected(gpu_failure(group.error()));
      draw.draw_type = draw_type::Gradient{*group};
    } else if (const auto* b = std::get_if<tessellator::BitmapDraw>(&p.kind)) {
      // Both variants share the transforms and the view and differ only in the sampler.
      auto bitmap_group = [&](bool smoothed) {
        return d.device.create_bind_group(
            {"bitmap",
             d.bind_layouts.bitmap,
             {{0, ::gpu::BufferBinding{*uniform_buffer, *p.transforms_offset, sizeof(TextureTransforms)}},
              {1, *p.bitmap_view},
              {2, d.bitmap_samplers.for_fill(b->is_repeating, smoothed)}}});
      };
      auto group = bitmap_group(b->is_smoothed);
      if (!group) return std::unexpected(gpu_failure(group.error()));
      draw_type::Bitmap bitmap{BitmapBinds{*group}, std::nullopt};
      // A smoothed bitmap also carries a group with the unsmoothed sampler, so the choice can
      // still be made at draw time. For an unsmoothed bitmap the first group already is that one,
      // and the second stays empty.
      if (b->is_smoothed) {
        auto unsmoothed = bitmap_group(false);
        if (!unsmoothed) return std::unexpected(gpu_failure(unsmoothed.error()));
        bitmap.unsmoothed = BitmapBinds{*unsmoothed};
      }
      draw.draw_type = std::move(bitmap);
    }
    draws.push_back(std::move(draw));
  }
  // Draws and buffers are handed over only after the last step that can fail.
  mesh.draws = std::move(draws);
  mesh.vertex_buffer = *vertex_buffer;
  mesh.index_buffer = *index_buffer;
  for (PendingGradient& g : gradients) mesh.gradient_ramps.push_back(g.ramp);
  return {};
}

}  // namespace

// Spreads nine values over four rows of four floats, the layout of a 4x4 matrix in a uniform
// buffer. Each group of three is padded with a zero, so m[3] lands at index 4, and the last row is
// all zero.
TextureTransforms texture_transforms(const tessellator::TextureMatrix& m) {
  return {{m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, 0, 0, 0, 0}};
}

Gradient gradient_record(const tessellator::Gradient& gradient) {
  Gradient out;
  // Keeps the focal point short of the circle's edge at -1 and 1; a value of 1.0 becomes 0.98.
  out.focal_point = std::clamp(gradient.focal_point.to_f32(), -0.98f, 0.98f);
  switch (gradient.gradient_type) {
    case tessellator::GradientType::Linear: out.shape = 1; break;
    case tessellator::GradientType::Radial: out.shape = 2; break;
    case tessellator::GradientType::Focal: out.shape = 3; break;
  }
  switch (gradient.repeat_mode) {
    case swf::GradientSpread::Pad: out.repeat = 1; break;
    case swf::GradientSpread::Reflect: out.repeat = 2; break;
    case swf::GradientSpread::Repeat: out.repeat = 3; break;
  }
  return out;
}

// Samples the gradient at the 256 ratios and writes RGBA bytes. With records at ratio 0 and 128
// whose red is 0 and 200, and no linear interpolation, texel 64 has f = 0.5 and red 100. Without
// records the ramp is all zero, which is transparent black. Records are expected in ascending
// ratio, because the search only moves forward.
std::array<std::uint8_t, 1024> gradient_ramp(const tessellator::Gradient& gradient) {
  std::array<std::uint8_t, 1024> ramp{};
  const auto& records = gradient.records;
  const std::size_t n = records.size();
  if (n == 0) return ramp;
  const bool linear = gradient.interpolation == swf::GradientInterpolation::LinearRgb;
  auto channels = [&](const swf::GradientRecord& r) {
    std::array<float, 4> c = {float(r.color.r), float(r.color.g), float(r.color.b), float(r.color.a)};
    if (linear) {
      for (int i = 0; i < 3; ++i) c[i] = srgb_to_linear(c[i]);
    }
    return c;
  };
  std::size_t last = 0;
  for (std::size_t t = 0; t < 256; ++t) {
    // A texel exactly on the next ratio stays in the current span, where f reaches 1, so it still
    // takes that record's colour exactly.
    if (last + 1 < n && t > records[last + 1].ratio) ++last;
    // On the last record next equals last, both ratios are the same and f stays 0, which holds the
    // final colour to the end of the ramp.
    const std::size_t next = std::min(last + 1, n - 1);
    const float r0 = records[last].ratio;
    const float r1 = records[next].ratio;
    float f = 0;
    // Texels before the first record keep its colour. The test for equal ratios also prevents a
    // division by zero below.
    if (!(static_cast<float>(t) <= r0 || r0 == r1)) {
      f = static_cast<float>(t) > r1 ? 1.0f : (static_cast<float>(t) - r0) / (r1 - r0);
    }
    const std::array<float, 4> a = channels(records[last]);
    const std::array<float, 4> b = channels(records[next]);
    for (int i = 0; i < 4; ++i) {
      const float mixed = a[i] + f * (b[i] - a[i]);
      // Alpha is no light value, so it is mixed as it stands even in linear mode. The linear
      // colours are rounded, while the other values are truncated.
      if (linear && i < 3) {
        ramp[t * 4 + i] = static_cast<std::uint8_t>(std::lround(linear_to_srgb_byte(mixed)));
      } else {
        ramp[t * 4 + i] = static_cast<std::uint8_t>(std::clamp(mixed, 0.0f, 255.0f));
      }
    }
  }
  return ramp;
}

std::string Mesh::debug() const { return fmt::format("Mesh {{ draws: {} }}", draws.size()); }

// Covers the vertices of all draws in the shape, including those of bitmaps that fill skipped, so
// the box may be larger than what is drawn. A shape without vertices has no box.
std::optional<Box> vertex_bounds(const tessellator::Mesh& shape) {
  std::optional<Box> box;
  for (const tessellator::Draw& draw : shape.draws) {
    for (const tessellator::Vertex& v : draw.vertices) {
      // A vertex off every scale could reach any pixel.
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Box{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
      if (!box) box = Box{v.x, v.y, v.x, v.y};
      box->x_min = std::min(box->x_min, v.x);
      box->y_min = std::min(box->y_min, v.y);
      box->x_max = std::max(box->x_max, v.x);
      box->y_max = std::max(box->y_max, v.y);
    }
  }
  return box;
}

// The result is never null. Callers can use it without a check and see a failure only as a mesh
// without draws.
std::shared_ptr<Mesh> build_mesh(const Descriptors& descriptors, const tessellator::Mesh& shape,
                                 BitmapSource& bitmap_source, RenderBackend& backend, std::uint64_t max_buffer_size) {
  auto mesh = std::make_shared<Mesh>();
  if (auto filled = fill(*mesh, descriptors, shape, bitmap_source, backend, max_buffer_size); !filled) {
    base::log::error(LOG_TARGET_BACKEND, "{}", filled.error().message);
    // A fresh mesh, because the first one may already hold a uniform_size from the attempt that
    // failed.
    return std::make_shared<Mesh>();
  }
  mesh->bounds = vertex_bounds(shape);
  return mesh;
}

}  // namespace render::gpu

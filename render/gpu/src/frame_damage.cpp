#include "render/gpu/frame_damage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "render/gpu/texture.hpp"

namespace render::gpu {
namespace {

constexpr Box kEverywhere{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};

// The box around `box` mapped by the matrix (pixels per unit, translation in twips).
Box mapped(const Box& box, const Matrix& m) {
  const double tx = m.tx.value / 20.0;
  const double ty = m.ty.value / 20.0;
  const std::array<std::array<double, 2>, 4> corners = {{{box.x_min, box.y_min},
                                                         {box.x_max, box.y_min},
                                                         {box.x_min, box.y_max},
                                                         {box.x_max, box.y_max}}};
  double x0 = kUnbounded, y0 = kUnbounded, x1 = -kUnbounded, y1 = -kUnbounded;
  for (const auto& [x, y] : corners) {
    const double dx = m.a * x + m.c * y + tx;
    const double dy = m.b * x + m.d * y + ty;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return kEverywhere;
    x0 = std::min(x0, dx);
    y0 = std::min(y0, dy);
    x1 = std::max(x1, dx);
    y1 = std::max(y1, dy);
  }
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
}

Box grown(const Box& box, float by) { return {box.x_min - by, box.y_min - by, box.x_max + by, box.y_max + by}; }

// The whole pixels a box touches, inside the frame; none when it misses the frame.
std::optional<::gpu::PixelRect> pixels_of(const Box& box, std::uint32_t width, std::uint32_t height) {
  const double x0 = std::clamp<double>(std::floor(box.x_min), 0, width);
  const double y0 = std::clamp<double>(std::floor(box.y_min), 0, height);
  const double x1 = std::clamp<double>(std::ceil(box.x_max), 0, width);
  const double y1 = std::clamp<double>(std::ceil(box.y_max), 0, height);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return ::gpu::PixelRect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                          static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)};
}

double area(const ::gpu::PixelRect& r) { return static_cast<double>(r.width) * r.height; }

::gpu::PixelRect around(const ::gpu::PixelRect& a, const ::gpu::PixelRect& b) {
  const std::uint32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const std::uint32_t x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Joins the two areas whose joint box grows least beyond their own, while
// joining costs nothing or there are too many.
void join_areas(std::vector<::gpu::PixelRect>& areas) {
  while (areas.size() > 1) {
    std::size_t best_i = 0, best_j = 1;
    double best_growth = INFINITY;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        const double growth = area(around(areas[i], areas[j])) - area(areas[i]) - area(areas[j]);
        if (growth < best_growth) best_growth = growth, best_i = i, best_j = j;
      }
    }
    if (best_growth > 0 && areas.size() <= kMaxDamageAreas) return;
    areas[best_i] = around(areas[best_i], areas[best_j]);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best_j));
  }
}

}  // namespace

CommandList copy_command_list(const CommandList& list) {
  CommandList copy;
  for (const Command& command : list.commands()) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, RenderBitmap>) copy.render_bitmap(c.bitmap, c.transform, c.smoothing, c.pixel_snapping);
          else if constexpr (std::is_same_v<T, RenderStage3D>) copy.render_stage3d(c.bitmap, c.transform);
          else if constexpr (std::is_same_v<T, RenderShape>) copy.render_shape(c.shape, c.transform);
          else if constexpr (std::is_same_v<T, RenderAlphaMask>) copy.render_alpha_mask(copy_command_list(c.maskee), copy_command_list(c.masker));
          else if constexpr (std::is_same_v<T, DrawRect>) copy.draw_rect(c.color, c.matrix);
          else if constexpr (std::is_same_v<T, DrawLine>) copy.draw_line(c.color, c.matrix);
          else if constexpr (std::is_same_v<T, DrawLineRect>) copy.draw_line_rect(c.color, c.matrix);
          else if constexpr (std::is_same_v<T, PushMask>) copy.push_mask();
          else if constexpr (std::is_same_v<T, ActivateMask>) copy.activate_mask();
          else if constexpr (std::is_same_v<T, DeactivateMask>) copy.deactivate_mask();
          else if constexpr (std::is_same_v<T, PopMask>) copy.pop_mask();
          else if constexpr (std::is_same_v<T, Blend>) copy.blend(copy_command_list(c.commands), c.mode);
        },
        static_cast<const CommandVariant&>(command));
  }
  return copy;
}

std::optional<Box> entry_bounds(const FrameRecord::Entry& entry) {
  if (entry.kind == command_kind<RenderShape>()) {
    if (entry.handle == nullptr || entry.handle->type_id() != type_id_of<Mesh>()) return kEverywhere;
    const auto& mesh = static_cast<const Mesh&>(*entry.handle);
    if (!mesh.bounds) return std::nullopt;
    return mapped(*mesh.bounds, entry.transform.matrix);
  }
  if (entry.kind == command_kind<RenderBitmap>()) {
    if (entry.handle == nullptr || entry.handle->type_id() != type_id_of<Texture>()) return kEverywhere;
    const auto& texture = static_cast<const Texture&>(*entry.handle).texture;
    return mapped(Box{0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())},
                  entry.transform.matrix);
  }
  if (entry.kind == command_kind<DrawRect>()) return mapped(Box{0, 0, 1, 1}, entry.matrix);
  // Hairlines are a pixel wide and drawn half a pixel in.
  if (entry.kind == command_kind<DrawLine>() || entry.kind == command_kind<DrawLineRect>()) {
    return grown(mapped(Box{0, 0, 1, entry.kind == command_kind<DrawLine>() ? 0.0f : 1.0f}, entry.matrix), 1.5f);
  }
  return kEverywhere;
}

std::optional<std::vector<::gpu::PixelRect>> damaged_areas(const FrameRecord& before, const FrameRecord& after,
                                                           std::uint32_t width, std::uint32_t height) {
  const std::optional<ChangedEntries> changed = changed_entries(before, after);
  if (!changed) return std::nullopt;
  std::vector<::gpu::PixelRect> areas;
  auto add = [&](const std::vector<FrameRecord::Entry>& entries, const std::vector<std::size_t>& indices) {
    for (std::size_t i : indices) {
      const std::optional<Box> box = entry_bounds(entries[i]);
      if (!box) continue;
      if (auto pixels = pixels_of(grown(*box, kDamageMargin), width, height)) areas.push_back(*pixels);
    }
  };
  add(before.entries(), changed->before);
  add(after.entries(), changed->after);
  join_areas(areas);
  double total = 0;
  for (const ::gpu::PixelRect& r : areas) total += area(r);
  if (total > kFullRedrawShare * static_cast<double>(width) * height) return std::nullopt;
  return areas;
}

}  // namespace render::gpu

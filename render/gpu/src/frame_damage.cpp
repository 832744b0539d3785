#include "render/gpu/frame_damage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "render/gpu/texture.hpp"

namespace render::gpu {
namespace {

constexpr Box kEverywhere{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};

struct Point {
  double x, y;
};
// A box mapped by a matrix: a parallelogram, corners in order around it.
using Outline = std::array<Point, 4>;

std::optional<Outline> outline_of(const Box& box, const Matrix& m) {
  const double tx = m.tx.value / 20.0;
  const double ty = m.ty.value / 20.0;
  Outline out;
  const std::array<Point, 4> corners = {
      {{box.x_min, box.y_min}, {box.x_max, box.y_min}, {box.x_max, box.y_max}, {box.x_min, box.y_max}}};
  for (std::size_t i = 0; i < 4; ++i) {
    out[i] = {m.a * corners[i].x + m.c * corners[i].y + tx, m.b * corners[i].x + m.d * corners[i].y + ty};
    if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y)) return std::nullopt;
  }
  return out;
}

// The box around an outline.
Box mapped_outline_box(const Outline& outline) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Point& p : outline) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
}

// The box around `box` mapped by the matrix (pixels per unit, translation in twips).
Box mapped(const Box& box, const Matrix& m) {
  const std::optional<Outline> outline = outline_of(box, m);
  return outline ? mapped_outline_box(*outline) : kEverywhere;
}

// The x extent of the part of a convex outline between the rows `from` and
// `to`; none when the rows miss it.
std::optional<std::pair<double, double>> across_between(const Outline& outline, double from, double to) {
  double low = INFINITY, high = -INFINITY;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point p = outline[i];
    const Point q = outline[(i + 1) % outline.size()];
    const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    if (y1 < from || y0 > to) continue;
    if (y1 - y0 < 1e-9) {
      low = std::min({low, p.x, q.x});
      high = std::max({high, p.x, q.x});
      continue;
    }
    // The edge's part inside the band, by its ends.
    for (double y : {std::max(y0, from), std::min(y1, to)}) {
      const double x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
      low = std::min(low, x);
      high = std::max(high, x);
    }
  }
  if (low > high) return std::nullopt;
  return std::pair(low, high);
}

// Bands across the longer side of the outline's box, each as wide as the
// outline is there: a long thin draw turned aslant (a clock hand) then
// redraws a strip along itself instead of the square around it.
std::vector<Box> bands_of(const Outline& outline) {
  const Box box = mapped_outline_box(outline);
  const double x0 = box.x_min, y0 = box.y_min, x1 = box.x_max, y1 = box.y_max;
  const bool tall = y1 - y0 >= x1 - x0;
  Outline turned = outline;
  if (!tall) {
    for (Point& p : turned) std::swap(p.x, p.y);
  }
  const double from = tall ? y0 : x0;
  const double length = tall ? y1 - y0 : x1 - x0;
  const auto count = static_cast<std::size_t>(
      std::clamp(std::ceil(length / kDamageBandLength), 1.0, static_cast<double>(kMaxDamageBands)));
  std::vector<Box> bands;
  for (std::size_t i = 0; i < count; ++i) {
    const double a = from + length * static_cast<double>(i) / static_cast<double>(count);
    const double b = from + length * static_cast<double>(i + 1) / static_cast<double>(count);
    const auto across = across_between(turned, a, b);
    if (!across) continue;
    const Box band{static_cast<float>(across->first), static_cast<float>(a), static_cast<float>(across->second),
                   static_cast<float>(b)};
    bands.push_back(tall ? band : Box{band.y_min, band.x_min, band.y_max, band.x_max});
  }
  return bands;
}

// The entry's own box and matrix, for the kinds that draw inside a box mapped
// by their matrix; none for the others (and for a shape that draws nothing).
std::optional<std::pair<Box, Matrix>> local_box(const FrameRecord::Entry& entry) {
  if (entry.kind == command_kind<RenderShape>()) {
    if (entry.handle == nullptr || entry.handle->type_id() != type_id_of<Mesh>()) return std::nullopt;
    const auto& mesh = static_cast<const Mesh&>(*entry.handle);
    if (!mesh.bounds) return std::nullopt;
    return std::pair(*mesh.bounds, entry.transform.matrix);
  }
  if (entry.kind == command_kind<RenderBitmap>()) {
    if (entry.handle == nullptr || entry.handle->type_id() != type_id_of<Texture>()) return std::nullopt;
    const auto& texture = static_cast<const Texture&>(*entry.handle).texture;
    return std::pair(Box{0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())},
                     entry.transform.matrix);
  }
  if (entry.kind == command_kind<DrawRect>()) return std::pair(Box{0, 0, 1, 1}, entry.matrix);
  return std::nullopt;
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

double growth_of(const ::gpu::PixelRect& a, const ::gpu::PixelRect& b) {
  return area(around(a, b)) - area(a) - area(b);
}

// Folds every area into at most kSweepAreas in one pass, each joining the
// kept area it grows least (or kept itself while there is room and nothing
// takes it for free): the pairwise join below costs the cube of its count,
// and a frame that changes thousands of draws must not wait on it.
void sweep_areas(std::vector<::gpu::PixelRect>& areas, RecordingStop* stop) {
  std::vector<::gpu::PixelRect> kept;
  kept.reserve(kSweepAreas);
  for (const ::gpu::PixelRect& next : areas) {
    // Each box is a draw's worth of the step (or one band of one).
    if (stop != nullptr && stop->after()) break;
    std::size_t best = 0;
    double best_growth = INFINITY;
    for (std::size_t k = 0; k < kept.size() && best_growth > 0; ++k) {
      const double growth = growth_of(kept[k], next);
      if (growth < best_growth) best_growth = growth, best = k;
    }
    if (best_growth > 0 && kept.size() < kSweepAreas) {
      kept.push_back(next);
    } else {
      kept[best] = around(kept[best], next);
    }
  }
  areas = std::move(kept);
}

// Joins the two areas whose joint box grows least beyond their own, while
// joining costs nothing or there are too many.
void join_areas(std::vector<::gpu::PixelRect>& areas, RecordingStop* stop) {
  if (areas.size() > kSweepAreas) sweep_areas(areas, stop);
  while (areas.size() > 1) {
    std::size_t best_i = 0, best_j = 1;
    double best_growth = INFINITY;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        const double growth = growth_of(areas[i], areas[j]);
        if (growth < best_growth) best_growth = growth, best_i = i, best_j = j;
      }
    }
    if (best_growth > 0 && areas.size() <= kMaxDamageAreas) return;
    areas[best_i] = around(areas[best_i], areas[best_j]);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best_j));
  }
}

}  // namespace

namespace {

// A copy of the top-level commands from `first` on, with the draws that `keep`
// refuses left out; nested lists (alpha masks, blends) and mask markers are
// copied whole.
template <typename Keep>
CommandList copy_commands_where(const CommandList& list, const Keep& keep, std::size_t first = 0,
                                std::size_t end = SIZE_MAX, RecordingStop* stop = nullptr) {
  CommandList copy;
  const auto& commands = list.commands();
  for (std::size_t i = first; i < std::min(end, commands.size()); ++i) {
    if (stop != nullptr && stop->after()) break;
    const Command& command = commands[i];
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, RenderBitmap>) {
            if (keep({.kind = command_kind<T>(), .handle = c.bitmap.get(), .transform = c.transform}))
              copy.render_bitmap(c.bitmap, c.transform, c.smoothing, c.pixel_snapping);
          } else if constexpr (std::is_same_v<T, RenderStage3D>) {
            copy.render_stage3d(c.bitmap, c.transform);
          } else if constexpr (std::is_same_v<T, RenderShape>) {
            if (keep({.kind = command_kind<T>(), .handle = c.shape.get(), .transform = c.transform}))
              copy.render_shape(c.shape, c.transform);
          } else if constexpr (std::is_same_v<T, RenderAlphaMask>) {
            copy.render_alpha_mask(copy_command_list(c.maskee), copy_command_list(c.masker));
          } else if constexpr (std::is_same_v<T, DrawRect>) {
            if (keep({.kind = command_kind<T>(), .matrix = c.matrix})) copy.draw_rect(c.color, c.matrix);
          } else if constexpr (std::is_same_v<T, DrawLine>) {
            if (keep({.kind = command_kind<T>(), .matrix = c.matrix})) copy.draw_line(c.color, c.matrix);
          } else if constexpr (std::is_same_v<T, DrawLineRect>) {
            if (keep({.kind = command_kind<T>(), .matrix = c.matrix})) copy.draw_line_rect(c.color, c.matrix);
          } else if constexpr (std::is_same_v<T, PushMask>) {
            copy.push_mask();
          } else if constexpr (std::is_same_v<T, ActivateMask>) {
            copy.activate_mask();
          } else if constexpr (std::is_same_v<T, DeactivateMask>) {
            copy.deactivate_mask();
          } else if constexpr (std::is_same_v<T, PopMask>) {
            copy.pop_mask();
          } else if constexpr (std::is_same_v<T, Blend>) {
            copy.blend(copy_command_list(c.commands), c.mode);
          }
        },
        static_cast<const CommandVariant&>(command));
  }
  return copy;
}

}  // namespace

CommandList copy_command_list(const CommandList& list) {
  return copy_commands_where(list, [](const FrameRecord::Entry&) { return true; });
}

CommandList command_list_start(const CommandList& list, std::size_t count) {
  return copy_commands_where(list, [](const FrameRecord::Entry&) { return true; }, 0, count);
}

CommandList command_list_within(const CommandList& list, const ::gpu::PixelRect& area, std::size_t first,
                                RecordingStop* stop) {
  const Box kept_box{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.x + area.width),
                     static_cast<float>(area.y + area.height)};
  // A draw whose box, grown by the margin, misses the area leaves every pixel
  // and stencil value inside the scissored area as it was: it is dropped. The
  // rest, nested lists and mask markers among them, are kept as they are.
  return copy_commands_where(list, [&](const FrameRecord::Entry& entry) {
    const std::optional<Box> box = entry_bounds(entry);
    if (!box) return false;
    const Box reach = grown(*box, kDamageMargin);
    return !(reach.x_max <= kept_box.x_min || reach.x_min >= kept_box.x_max || reach.y_max <= kept_box.y_min ||
             reach.y_min >= kept_box.y_max);
  }, first, SIZE_MAX, stop);
}

std::optional<Box> entry_bounds(const FrameRecord::Entry& entry) {
  if (const auto local = local_box(entry)) return mapped(local->first, local->second);
  if (entry.kind == command_kind<RenderShape>() && entry.handle != nullptr &&
      entry.handle->type_id() == type_id_of<Mesh>()) {
    return std::nullopt;  // a mesh without bounds draws nothing
  }
  // Hairlines are a pixel wide and drawn half a pixel in.
  if (entry.kind == command_kind<DrawLine>() || entry.kind == command_kind<DrawLineRect>()) {
    return grown(mapped(Box{0, 0, 1, entry.kind == command_kind<DrawLine>() ? 0.0f : 1.0f}, entry.matrix), 1.5f);
  }
  return kEverywhere;
}

namespace {

// The areas the entries at `before` and `after` draw in, joined, or none past
// the share of the frame where a whole redraw costs less.
std::optional<std::vector<::gpu::PixelRect>> areas_of(const FrameRecord& before, const std::vector<std::size_t>& at_before,
                                                      const FrameRecord& after, const std::vector<std::size_t>& at_after,
                                                      std::uint32_t width, std::uint32_t height,
                                                      RecordingStop* stop = nullptr) {
  std::vector<::gpu::PixelRect> areas;
  auto add_box = [&](const Box& box) {
    if (auto pixels = pixels_of(grown(box, kDamageMargin), width, height)) areas.push_back(*pixels);
  };
  auto add = [&](const std::vector<FrameRecord::Entry>& entries, const std::vector<std::size_t>& indices) {
    for (std::size_t i : indices) {
      if (stop != nullptr && stop->after()) return;
      const std::optional<Box> box = entry_bounds(entries[i]);
      if (!box) continue;
      const auto local = local_box(entries[i]);
      const auto outline = local ? outline_of(local->first, local->second) : std::nullopt;
      if (!outline) {
        add_box(*box);
        continue;
      }
      for (const Box& band : bands_of(*outline)) add_box(band);
    }
  };
  add(before.entries(), at_before);
  add(after.entries(), at_after);
  if (stop != nullptr && stop->stopped()) return std::nullopt;
  join_areas(areas, stop);
  if (stop != nullptr && stop->stopped()) return std::nullopt;
  double total = 0;
  for (const ::gpu::PixelRect& r : areas) total += area(r);
  if (total > kFullRedrawShare * static_cast<double>(width) * height) return std::nullopt;
  return areas;
}

}  // namespace

std::optional<std::vector<::gpu::PixelRect>> damaged_areas(const FrameRecord& before, const FrameRecord& after,
                                                           std::uint32_t width, std::uint32_t height,
                                                           RecordingStop* stop) {
  const std::optional<ChangedEntries> changed = changed_entries(before, after);
  if (!changed) return std::nullopt;
  return areas_of(before, changed->before, after, changed->after, width, height, stop);
}

std::size_t common_plain_start(const FrameRecord& a, const FrameRecord& b, std::size_t limit) {
  const auto& x = a.entries();
  const auto& y = b.entries();
  if (x.empty() || y.empty() || !(x[0] == y[0])) return 0;
  std::size_t count = 0;
  while (count < limit && count + 1 < x.size() && count + 1 < y.size() && is_draw_entry(x[count + 1].kind) &&
         x[count + 1] == y[count + 1]) {
    ++count;
  }
  return count;
}

std::optional<std::vector<::gpu::PixelRect>> plain_draw_areas(const FrameRecord& record, std::size_t first,
                                                              std::size_t end, std::uint32_t width,
                                                              std::uint32_t height) {
  std::vector<std::size_t> at;
  for (std::size_t i = first; i < end && i + 1 < record.entries().size(); ++i) at.push_back(i + 1);
  return areas_of(record, at, record, {}, width, height);
}

}  // namespace render::gpu

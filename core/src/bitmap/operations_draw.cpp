// Drawing into a store (a store or a display object as source) and filters
// from one store into another.
#include <algorithm>
#include <cmath>
#include <limits>

#include "access.hpp"
#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/render.hpp"
#include "core/display_object/render_context.hpp"
#include "paired_regions.hpp"
#include "render/transform.hpp"

namespace kestrune::bitmap::operations {

namespace {

constexpr std::string_view LOG_TARGET = "kestrune_core::bitmap::operations";

// Sums and differences of 32-bit coordinates are formed in 64 bits and brought back here, stopping
// at the limits instead of wrapping.
std::int32_t saturated(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
std::uint32_t clamped_unsigned(double v) {
  // std::clamp would pass NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<std::uint32_t>(std::clamp(v, 0.0, double{std::numeric_limits<std::uint32_t>::max()}));
}
// Twips to whole pixels, rounding down (floor) or up (ceil).
std::int64_t floor_pixels(std::int64_t twips) { return twips >= 0 ? twips / 20 : -((-twips + 19) / 20); }
// Negating both ways turns the floor into a ceiling: 21 twips give 2 pixels, and -21 give -1,
// where floor_pixels gives 1 and -2.
std::int64_t ceil_pixels(std::int64_t twips) { return -floor_pixels(-twips); }

// Bounds in twips, 20 to a pixel, before the caller's matrix is applied. A store always starts at
// the origin, and a display object is measured under the identity matrix, so drawn_region can
// treat both alike.
swf::Rectangle source_bounds(const DrawSource& source) {
  if (const auto* store = std::get_if<BitmapDataWrapper>(&source)) {
    const auto data = store->read();
    return {swf::Twips(0), swf::Twips(saturated(std::int64_t{data->width()} * 20)), swf::Twips(0),
            swf::Twips(saturated(std::int64_t{data->height()} * 20))};
  }
  return display_object::bounds_with_transform(std::get<DisplayObject>(source), render::Matrix::identity(),
                                               BoundsMode::Engine);
}

// The pixels the transformed bounds cover, cut to the destination.
render::PixelRegion drawn_region(const swf::Rectangle& bounds, const DrawOptions& options,
                                 const BitmapData& destination) {
  // A minimum above its maximum marks bounds with no area, which must not reach the matrix as if
  // they were a real rectangle.
  if (bounds.x_min > bounds.x_max || bounds.y_min > bounds.y_max) return {};
  const swf::Rectangle moved = options.transform.matrix.transform_rectangle(bounds);
  // Minima round down and maxima round up, so partly covered pixels are included: 30 to 50 twips
  // cover pixels 1 up to, but not including, 3. Negative edges become 0. The clip plays no part
  // here, so the region may exceed what is drawn.
  const auto pixels = [](swf::Twips t, bool up) {
    return clamped_unsigned(static_cast<double>(up ? ceil_pixels(t.value) : floor_pixels(t.value)));
  };
  render::PixelRegion region{pixels(moved.x_min, false), pixels(moved.y_min, false), pixels(moved.x_max, true),
                             pixels(moved.y_max, true)};
  region.clamp(destination.width(), destination.height());
  if (region.x_max < region.x_min || region.y_max < region.y_min) return {};
  return region;
}

bool is_identity_colour(const swf::ColorTransform& t) { return t == swf::ColorTransform::identity(); }

// The CPU form of a store drawn untransformed, or false when a pending GPU
// result stands in its way.
bool draw_on_cpu(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source,
                 const DrawOptions& options) {
  const render::Matrix& m = options.transform.matrix;
  // The CPU path moves whole pixels only, so a translation of 30 twips counts as 1 pixel.
  const std::int32_t tx = saturated(floor_pixels(m.tx.value));
  const std::int32_t ty = saturated(floor_pixels(m.ty.value));
  Rect target;
  // The target is in destination pixels. A clip has its corner rounded down and its size rounded
  // up separately: 30 to 70 twips gives x = 1 and width 2.
  if (options.clip) {
    const swf::Rectangle& c = *options.clip;
    target = {saturated(floor_pixels(c.x_min.value)), saturated(floor_pixels(c.y_min.value)),
              saturated(ceil_pixels(std::int64_t{c.x_max.value} - c.x_min.value)),
              saturated(ceil_pixels(std::int64_t{c.y_max.value} - c.y_min.value))};
  } else {
    const auto data = destination.read();
    // Store sizes are unsigned while Rect is signed, so larger sizes are capped before the cast.
    target = {0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(data->width(), 0x7FFFFFFF)),
              static_cast<std::int32_t>(std::min<std::uint32_t>(data->height(), 0x7FFFFFFF))};
  }
  // The source rectangle is the target moved back by the translation. With tx = 5 and a target
  // starting at 0 the source starts at -5, so source pixel 0 lands on destination pixel 5.
  const paired::Regions regions = paired::clamp(
      destination, source,
      {saturated(std::int64_t{target.x} - tx), saturated(std::int64_t{target.y} - ty), target.width, target.height},
      {target.x, target.y});
  // Tested before any write, so that returning false leaves both stores untouched for draw_on_gpu,
  // where the pending result can stay on the texture.
  if (!source.can_read(regions.source) || !destination.can_read(destination.read()->whole())) return false;
  // Having nothing to draw counts as done. Returning false would send an empty drawing to the
  // renderer.
  if (regions.is_empty()) return true;
  if (is_identity_colour(options.transform.color_transform)) {
    // Blending is asked for in every case, since copy_pixels_core turns it off by itself when the
    // source is opaque.
    copy_pixels_core(context, source, destination, regions.source, regions.destination, true);
    return true;
  }
  access::write_from(
      context, destination,
      [&](BitmapData& to, const BitmapData& from) {
        const bool transparent = to.transparent();
        paired::for_each_row(to, from, regions, [&](std::uint32_t* out, const std::uint32_t* in, std::uint32_t n) {
          for (std::uint32_t i = 0; i < n; ++i) {
            // The colour transform works on straight channels, so each pixel is unpremultiplied,
            // transformed, premultiplied by its new alpha and then composited. Even an opaque
            // source needs compositing here, because the transform can lower its alpha.
            const Channels s = unpremultiplied_channels(in[i]);
            const swf::Color c = render::transform_argb(
                options.transform.color_transform,
                {static_cast<std::uint8_t>(s.r), static_cast<std::uint8_t>(s.g), static_cast<std::uint8_t>(s.b),
                 static_cast<std::uint8_t>(s.a)});
            out[i] = source_over(premultiplied_word({c.r, c.g, c.b, 0}, c.a), out[i], transparent);
          }
        });
        return std::optional(regions.destination);
      },
      access::Source{source, regions.source});
  return true;
}

// The unit square scaled onto the clip rectangle.
render::Matrix clip_matrix(const swf::Rectangle& clip) {
  // A clip from 40 to 240 twips gives a scale of 10 pixels, placed at 40 twips. Fractions of a
  // pixel are kept, unlike in the CPU path.
  return render::Matrix::create_box(static_cast<float>((std::int64_t{clip.x_max.value} - clip.x_min.value) / 20.0),
                                    static_cast<float>((std::int64_t{clip.y_max.value} - clip.y_min.value) / 20.0),
                                    clip.x_min, clip.y_min);
}

// Records the drawing as commands, has them rendered onto the destination's texture and leaves the
// result there as a pending read-back. Returns true when the renderer gave no result and the
// destination keeps its earlier state, and false once the drawing is under way.
bool draw_on_gpu(BitmapContext& context, BitmapDataWrapper destination, const DrawSource& source,
                 const DrawOptions& options, const DrawScene& scene, render::PixelRegion region) {
  render::CommandList commands;
  render::TransformStack transforms;
  // The caller's transform is the base of the stack, so whatever the source pushes while rendering
  // is applied within it.
  transforms.push(options.transform);
  std::vector<render::BitmapCacheEntry> cache_draws;
  RenderContext render_context{.commands = commands,
                               .backend = context.renderer,
                               .transforms = transforms,
                               .library = scene.library,
                               .offscreen = true,
                               .bitmap_caching = false,
                               .stage = scene.stage,
                               .render_base = [](RenderContext& c, DisplayObject o) { display_object::render_base(o, c); },
                               .cache_entries = &cache_draws,
                               .mutation = &context.mc,
                               .quality = options.quality};
  const swf::Color black{0, 0, 0, 255};
  // The rectangle drawn between push and activate forms the mask for the source's commands. The
  // block after the source draws the same rectangle again before the pop, so the two blocks must
  // change together.
  if (options.clip) {
    commands.push_mask();
    commands.draw_rect(black, clip_matrix(*options.clip));
    commands.activate_mask();
  }
  if (const auto* store = std::get_if<BitmapDataWrapper>(&source)) {
    store->render(options.smoothing, render_context, render::PixelSnapping::Never);
  } else {
    display_object::render(std::get<DisplayObject>(source), render_context);
  }
  if (options.clip) {
    commands.deactivate_mask();
    commands.draw_rect(black, clip_matrix(*options.clip));
    commands.pop_mask();
  }
  // Asking for the handle also uploads CPU changes waiting in the destination, so the drawing
  // lands on its current pixels.
  auto handle = destination.bitmap_handle(context.renderer);
  if (!handle) {
    base::log::warn(LOG_TARGET, "BitmapData.draw: no texture for the destination: {}", handle.error().message());
    return true;
  }
  if (options.blend_mode != swf::BlendMode::Normal) {
    render::CommandList blended;
    // The whole recorded list is wrapped in one blend, so the mode applies once to the finished
    // drawing and not to each part of it.
    blended.blend(std::move(commands), options.blend_mode);
    commands = std::move(blended);
  }
  // Caching is turned off in the context above, and nothing here would render an entry, so one
  // turning up means that a display object ignored the setting.
  if (!cache_draws.empty()) base::fatal("BitmapData.draw() should not use cacheAsBitmap");
  // The texture holds a pending GPU result already; the new read-back covers
  // it too. The old handle is kept until a new one is in hand, so that no
  // result means no pixels lost.
  if (const auto* gpu = std::get_if<dirty::GpuModified>(&destination.read()->dirty_state())) {
    region.union_with(gpu->region);
  }
  auto sync = context.renderer.render_offscreen(std::move(*handle), std::move(commands), options.quality, region);
  // Nothing has been changed in the destination's state yet, so a read-back that was already
  // pending can still be resolved.
  if (!sync) return true;
  destination.write(context.mc)->set_gpu_dirty(context.mc, std::move(*sync), region);
  return false;
}

}  // namespace

// Tries the CPU for a store that is only translated and falls back to the GPU for everything else.
// The result is true only when the GPU path had no texture or no result; drawings that come to
// nothing return false.
bool draw(BitmapContext& context, BitmapDataWrapper destination, const DrawSource& source,
          const DrawOptions& options, const DrawScene& scene) {
  // The read borrow of the destination is a temporary that ends with this statement, before either
  // path asks for write access.
  const render::PixelRegion region = drawn_region(source_bounds(source), options, *destination.read());
  if (region.is_empty()) return false;
  if (const auto* store = std::get_if<BitmapDataWrapper>(&source)) {
    // Drawing a store in these two modes changes nothing, whereas a display object goes on to the
    // GPU path with its mode.
    if (options.blend_mode == swf::BlendMode::Alpha || options.blend_mode == swf::BlendMode::Erase) return false;
    const render::Matrix& m = options.transform.matrix;
    // The comparison is exact on purpose: the CPU path reads only the translation, so the
    // slightest scale or skew has to go to the renderer.
    const bool untransformed = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
    if ((options.blend_mode == swf::BlendMode::Normal || options.blend_mode == swf::BlendMode::Layer) &&
        untransformed && draw_on_cpu(context, destination, *store, options)) {
      return false;
    }
  }
  return draw_on_gpu(context, destination, source, options, scene, region);
}

void apply_filter(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                  Point point, render::Filter filter) {
  // Only a zero extent is turned away here. A negative one goes on, and the minima below take its
  // left or upper edge as the origin.
  if (rect.width == 0 || rect.height == 0) return;
  if (destination.read()->whole().is_empty() || source.read()->whole().is_empty()) return;
  if (!context.renderer.is_filter_supported(filter)) {
    const paired::Regions regions = paired::clamp(destination, source, rect, point);
    // A filter the renderer lacks becomes a plain, unblended copy of the part both stores hold.
    if (!regions.is_empty()) copy_pixels_core(context, source, destination, regions.source, regions.destination, false);
    return;
  }
  // The backend gets the part of the rectangle the source has, and the point
  // moved with it.
  render::PixelRegion read = render::PixelRegion::from_rect_clamped(rect.x, rect.y, rect.width, rect.height);
  read.clamp(source.read()->width(), source.read()->height());
  if (read.is_empty()) return;
  // Moves the point by as much as the source cut off: x = -4, width 10 and point 20 give a read
  // from 0 and a destination of 24.
  const std::int32_t dest_x = saturated(std::int64_t{point.x} + read.x_min - std::min(rect.x, rect.x + rect.width));
  const std::int32_t dest_y = saturated(std::int64_t{point.y} + read.y_min - std::min(rect.y, rect.y + rect.height));
  // Both handles come with waiting CPU changes uploaded. A pending GPU result on the source needs
  // no read-back, since the filter reads its texture.
  auto source_handle = source.bitmap_handle(context.renderer);
  auto destination_handle = destination.bitmap_handle(context.renderer);
  if (!source_handle || !destination_handle) {
    base::log::warn(LOG_TARGET, "BitmapData.apply_filter: no texture: {}",
                    (!source_handle ? source_handle.error() : destination_handle.error()).message());
    return;
  }
  auto sync = context.renderer.apply_filter(std::move(*source_handle), read.x_min, read.y_min, read.width(),
                                            read.height(), std::move(*destination_handle), dest_x, dest_y,
                                            std::move(filter));
  if (!sync) {
    base::log::warn(LOG_TARGET, "BitmapData.apply_filter: Renderer not yet implemented");
    return;
  }
  auto data = destination.write(context.mc);
  // The whole store is marked, which also covers a read-back that was still pending, as
  // set_gpu_dirty replaces the old state.
  data->set_gpu_dirty(context.mc, std::move(*sync), data->whole());
}

}  // namespace kestrune::bitmap::operations

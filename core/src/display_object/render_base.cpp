// The common routine every drawn object goes through: its transform, its
// blend layer, its bitmap cache or direct drawing with the opaque background,
// and the scroll rectangle and masker around the kind's own content. Each
// step is undone in reverse order.
#include <atomic>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "wstr/format.hpp"
#include "core/display_object/render.hpp"
#include "render/numeric.hpp"
#include "walk.hpp"

namespace kestrune::display_object {

namespace {

// Target name passed with the warnings logged below.
constexpr const char* log_target = "kestrune_core::display_object";
constexpr float determinant_epsilon = 1.1920929e-7f;
// Largest width or height in pixels, measured before filters, that prepare_cache accepts; 65535
// itself still passes.
constexpr double max_cache_pixels = 65535.0;

using render::is_invalid;

// Saturating to 32 bits, NaN giving 0.
std::int32_t saturate_i32(double value) {
  // The tests come before the cast because converting a NaN or an out-of-range double to an
  // integer is undefined in C++.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Whole pixels of a twips extent, never negative (an invalid rectangle is 0).
double pixel_extent(std::int32_t min, std::int32_t max) {
  // Subtracting as doubles keeps far-apart edges from overflowing 32 bits. A started pixel counts
  // whole: 0 to 21 twips is 1.05 pixels and gives 2.
  const double pixels = std::ceil((static_cast<double>(max) - static_cast<double>(min)) / 20.0);
  return std::isnan(pixels) || pixels < 0.0 ? 0.0 : pixels;
}

// Counts the depth of render_base calls while it lives, so every way out of the call restores the
// count. A context made by redirected copies the count, so the depth carries on there without
// changing the outer context.
struct NestingGuard {
  explicit NestingGuard(RenderContext& context) : context(context) { ++context.nesting; }
  ~NestingGuard() { --context.nesting; }
  RenderContext& context;
};

void draw_box(render::CommandList& commands, swf::Color color, const swf::Rectangle& r) {
  // The matrix scales a unit square: size is given in pixels, position in twips.
  const float width = static_cast<float>((static_cast<double>(r.x_max.value) - r.x_min.value) / 20.0);
  const float height = static_cast<float>((static_cast<double>(r.y_max.value) - r.y_min.value) / 20.0);
  commands.draw_rect(color, render::Matrix::create_box(width, height, r.x_min, r.y_min));
}

// What a refreshed or reused cache draws this frame.
struct CachedDraw {
  render::BitmapHandle texture;
  // Where the texture's top left corner lies relative to the translation of the object's
  // transform, in twips.
  swf::Twips offset_x;
  swf::Twips offset_y;
  // Set when the texture no longer matches the object and render_cached has to record its content
  // again.
  bool dirty = false;
  std::vector<render::Filter> filters;  // scaled, for the cache entry
};

bool texture_size_allowed(DisplayObject object, std::uint64_t tw, std::uint64_t th, const RenderContext& context) {
  if (tw == 0 || th == 0 || !context.backend.is_offscreen_supported()) return false;
  // Checking the sides first keeps the product small. 4096 by 4095 is 16773120 and passes; 4096 by
  // 4096 is 16777216 and fails, although both sides are within their limit.
  if (swf_version(object) >= 10) return tw <= 8190 && th <= 8190 && tw * th < 16777215u;
  return tw < 2880 && th < 2880;
}

// Steps of the bitmap cache up to the point where the texture is known: none
// when the object is drawn directly this frame.
std::optional<CachedDraw> prepare_cache(DisplayObject object, RenderContext& context, const render::Transform& base) {
  const render::Matrix view = context.view_matrix();
  // The object's own filters are left out here because they are applied further down to a
  // rectangle that starts at zero; filters of descendants are included.
  const swf::Rectangle bounds = bounds_for_render(object, base.matrix, false, view);
  const auto& node = object.get();
  std::vector<render::Filter> filters;
  {
    // The enclosing block ends this shared borrow before the exclusive borrow of the filter cell
    // is taken below.
    auto cell = node.base.filter_cell.borrow();
    for (const auto& filter : cell->filters)
      if (!filter.is_noop()) filters.push_back(filter);
  }
  auto cell = object.write(*context.mutation).base.filter_cell.borrow_mut();
  auto& cache = *cell->bitmap_cache;
  const double w = pixel_extent(bounds.x_min.value, bounds.x_max.value);
  const double h = pixel_extent(bounds.y_min.value, bounds.y_max.value);
  if (w > max_cache_pixels || h > max_cache_pixels) {
    // The flag limits the warning to one per cache, while the object goes on being drawn directly
    // for as long as it stays this large.
    if (!cache.oversize_reported) {
      const std::string name = node.base.name ? fmt::format("Some(\"{}\")", *node.base.name) : std::string("None");
      base::log::warn(log_target, "Skipping cacheAsBitmap for incredibly large object {} ({} x {})", name, w, h);
      cache.oversize_reported = true;
    }
    cache.texture.reset();
    return std::nullopt;
  }
  // At most 65535 at this point, so the extent in twips is at most 1310700 and fits 32 bits.
  const auto width = static_cast<std::uint32_t>(w);
  const auto height = static_cast<std::uint32_t>(h);
  swf::Rectangle area{swf::Twips(0), swf::Twips(static_cast<std::int32_t>(width * 20)), swf::Twips(0),
                      swf::Twips(static_cast<std::int32_t>(height * 20))};
  for (auto& filter : filters) {
    // Scaled on the local copies, so the object's stored filters keep their values. Each filter
    // then extends the area left by the one before it, which makes their order matter.
    filter.scale(view.a, view.d);
    area = filter.calculate_dest_rect(area);
  }
  // Edges round outwards so that partly covered pixels get room: an area from -30 to 230 twips is
  // -1.5 to 11.5 pixels, giving left -2, right 12 and a texture 14 pixels wide.
  const std::int32_t left = saturate_i32(std::floor(area.x_min.value / 20.0));
  const std::int32_t top = saturate_i32(std::floor(area.y_min.value / 20.0));
  const std::int32_t right = saturate_i32(std::ceil(area.x_max.value / 20.0));
  const std::int32_t bottom = saturate_i32(std::ceil(area.y_max.value / 20.0));
  // In 64 bits: the edges may lie at the far ends of the 32-bit range.
  const std::int64_t tw = std::max<std::int64_t>(std::int64_t{right} - left, 0);
  const std::int64_t th = std::max<std::int64_t>(std::int64_t{bottom} - top, 0);

  CachedDraw draw;
  const render::Matrix& drawn = cache.drawn_matrix;
  // Translation is left out of the comparison: an object that merely moves keeps its texture, and
  // the offsets below are worked out anew from this frame's bounds.
  const bool current = cache.texture && drawn.a == base.matrix.a && drawn.b == base.matrix.b &&
                       drawn.c == base.matrix.c && drawn.d == base.matrix.d && cache.drawn_width == width &&
                       cache.drawn_height == height;
  if (!current) {
    draw.dirty = true;
    cache.drawn_matrix = base.matrix;
    cache.drawn_width = width;
    cache.drawn_height = height;
    cache.draw_offset_x = left;
    cache.draw_offset_y = top;
    // A texture of the right size is kept and drawn over; otherwise the old one is released first.
    // If no new one can be had, the cache stays without a texture, so the next frame finds it not
    // current and tries again.
    const bool reusable = cache.texture && cache.texture_width == tw && cache.texture_height == th;
    if (!reusable) {
      cache.texture.reset();
      if (!texture_size_allowed(object, static_cast<std::uint64_t>(tw), static_cast<std::uint64_t>(th), context))
        return std::nullopt;
      auto made = context.backend.create_empty_texture(static_cast<std::uint32_t>(tw), static_cast<std::uint32_t>(th));
      if (!made) return std::nullopt;
      cache.texture = std::move(*made);
      cache.texture_width = static_cast<std::uint32_t>(tw);
      cache.texture_height = static_cast<std::uint32_t>(th);
    }
  }
  draw.texture = cache.texture;
  draw.filters = std::move(filters);
  // With bounds starting at 1000, a translation of 900 and a draw offset of -2 pixels, this is
  // 1000 - 900 - 40 = 60 twips. Content recorded at translation -60 then has its unfiltered left
  // edge at 100 - 60 = 40 twips, leaving 2 pixels for the filters.
  const std::int64_t ox = std::int64_t{bounds.x_min.value} - base.matrix.tx.value +
                          std::int64_t{cache.draw_offset_x} * 20;
  const std::int64_t oy = std::int64_t{bounds.y_min.value} - base.matrix.ty.value +
                          std::int64_t{cache.draw_offset_y} * 20;
  draw.offset_x = swf::Twips(saturate_i32(static_cast<double>(ox)));
  draw.offset_y = swf::Twips(saturate_i32(static_cast<double>(oy)));
  return draw;
}

// Draws the object's content into its cache texture (when stale) and the
// texture into the frame.
void render_cached(DisplayObject object, RenderContext& context, const render::Transform& base, CachedDraw draw,
                   bool push_own_transform) {
  // The content is recorded with the object's scale and rotation but with the offset as its
  // translation, on a fresh stack. The colour transform stays out of the texture and is applied
  // when the bitmap is drawn, so the texture needn't change with it.
  if (draw.dirty) {
    render::CommandList content;
    render::TransformStack stack;
    render::Transform origin;
    origin.perspective_projection = base.perspective_projection;
    origin.matrix = base.matrix;
    origin.matrix.tx = swf::Twips(render::wrapping_sub(0, draw.offset_x.value));
    origin.matrix.ty = swf::Twips(render::wrapping_sub(0, draw.offset_y.value));
    stack.push(origin);
    RenderContext offscreen = context.redirected(content, stack);
    // Turns off culling in is_culled, so parts outside the view still reach the texture, which may
    // be reused after the object has moved into view.
    offscreen.offscreen = true;
    offscreen.bitmap_caching = true;
    render_self(object, offscreen);
    const auto& background = object.get().base.opaque_background;
    // Pushed after render_self, so entries added by cached descendants stand earlier in the shared
    // list than the content that uses their textures.
    context.cache_entries->push_back(render::BitmapCacheEntry{
        draw.texture, std::move(content), background.value_or(swf::Color{0, 0, 0, 0}), std::move(draw.filters)});
  }
  // Mask and scroll rectangle go around the bitmap in the frame and are not part of the texture.
  with_masks_and_scroll_rect(object, context, push_own_transform, [&](RenderContext& inner) {
    draw_bitmap_cache(draw.texture, base.color_transform, base.perspective_projection, draw.offset_x, draw.offset_y,
                      inner.commands, inner.transforms);
  });
}

void render_direct(DisplayObject object, RenderContext& context, bool push_own_transform) {
  // The box covers the bounds with the object's own filters and is drawn before the scroll
  // rectangle and masker are set up, so neither of them clips it.
  if (const auto& background = object.get().base.opaque_background) {
    const auto r = bounds_for_render(object, context.transforms.transform().matrix, true, context.view_matrix());
    if (!is_invalid(r)) draw_box(context.commands, *background, r);
  }
  with_masks_and_scroll_rect(object, context, push_own_transform,
                             [&](RenderContext& inner) { render_self(object, inner); });
}

void render_body(DisplayObject object, RenderContext& context, RenderFlags flags) {
  // prepare_cache dereferences the mutation and the cache, and render_cached the entry list, so
  // all of them must be present before that path is taken.
  const bool cached = context.bitmap_caching && context.cache_entries && context.mutation &&
                      object.get().base.filter_cell.borrow()->bitmap_cache.has_value();
  if (cached) {
    // A copy, because the scroll rectangle and masks push onto the stack before the bitmap is
    // drawn.
    const render::Transform base = context.transforms.transform();
    if (auto draw = prepare_cache(object, context, base)) {
      render_cached(object, context, base, std::move(*draw), flags.push_own_transform);
      return;
    }
  }
  render_direct(object, context, flags.push_own_transform);
}

}  // namespace

// Empty when the object sets no projection of its own.
std::optional<render::PerspectiveProjection> render_projection(DisplayObject object) {
  const auto& own = object.get().base.perspective_projection;
  if (!own) return std::nullopt;
  return render::PerspectiveProjection{own->field_of_view, own->center_x, own->center_y};
}

// An empty result tells render_base to draw straight into the current list. Shader mode without a
// shader yields Normal instead, which still goes through a separate layer.
std::optional<render::RenderBlendMode> render_blend_mode(DisplayObject object) {
  const DisplayBlendMode mode = object.get().base.blend_mode;
  if (mode == DisplayBlendMode::Normal) return std::nullopt;
  if (mode == DisplayBlendMode::Shader) {
    auto shader = object.get().base.filter_cell.borrow()->blend_shader;
    if (shader) return render::RenderBlendMode(std::move(shader));
    return render::RenderBlendMode(swf::BlendMode::Normal);
  }
  // Layer (1) .. HardLight (13) carry the SWF codes 2 .. 14.
  return render::RenderBlendMode(static_cast<swf::BlendMode>(static_cast<std::uint8_t>(mode) + 1));
}

void render(DisplayObject object, RenderContext& context, RenderFlags flags) {
  if (object.kind == DisplayObjectKind::Video) {
    // A video that masks another is drawn as that one's mask only.
    if (flags.skip_mask_objects && object.get().base.maskee) return;
    // Videos leave here without passing through render_base and its nesting limit, layer and cache
    // steps.
    video::render(object, context, flags.push_own_transform, flags.use_own_matrix, true);
    return;
  }
  render_base(object, context, flags);
}

void render_base(DisplayObject object, RenderContext& context, RenderFlags flags) {
  const auto& base = object.get().base;
  // An object that masks another is skipped in the normal pass; the masked object draws it from
  // with_masks_and_scroll_rect. Both early returns come before the push, so the transform stack
  // stays balanced.
  if (flags.skip_mask_objects && base.maskee) return;
  if (context.nesting >= max_render_nesting) return;
  NestingGuard guard(context);

  if (flags.push_own_transform) {
    render::Transform own;
    // With use_own_matrix off, colour and projection still apply. The alpha mask path relies on
    // this, having already pushed a matrix that includes the masker's own.
    own.matrix = flags.use_own_matrix ? base.matrix : render::Matrix::identity();
    own.color_transform = base.color_transform;
    own.perspective_projection = render_projection(object);
    context.transforms.push(own);
  }

  const std::optional<render::RenderBlendMode> blend = render_blend_mode(object);
  if (!blend) {
    render_body(object, context, flags);
  } else {
    render::CommandList layer;
    // The nested context records into the layer but shares the transform stack, so the transform
    // pushed above still applies. An empty layer is dropped without a blend command.
    RenderContext nested = context.redirected(layer, context.transforms);
    render_body(object, nested, flags);
    if (!layer.empty()) context.commands.blend(std::move(layer), *blend);
  }

  if (flags.push_own_transform) context.transforms.pop();
}

// Walks from the object itself up through its parents, so an object set as its own masker is
// caught too. Drawing such a masker would lead back to the object and its masker again.
bool mask_contains_maskee(DisplayObject object, DisplayObject masker) {
  for (std::optional<DisplayObject> at = object; at; at = at->get().base.parent) {
    if (*at == masker) {
      static std::atomic<bool> warned{false};
      // The exchange lets a single caller log, once per process, even with several threads.
      if (!warned.exchange(true)) {
        base::log::warn(log_target, "Ignoring a mask that contains the object it masks");
      }
      return true;
    }
  }
  return false;
}

// Masks nest with the stencil masker outside and the scroll rectangle inside, and are removed in
// the opposite order. The draw callback must use the context it is given, since an alpha mask
// hands it one that records into a separate list.
void with_masks_and_scroll_rect(DisplayObject object, RenderContext& context, bool push_own_transform,
                                const std::function<void(RenderContext&)>& draw) {
  const auto& base = object.get().base;
  render::CommandList& commands = context.commands;
  render::TransformStack& transforms = context.transforms;

  std::optional<render::Matrix> clip_matrix;
  if (const auto& scroll = base.scroll_rect) {
    // Taken before the shift is pushed, so the window stays at the object's origin while the
    // content moves beneath it. A rectangle from 200 to 1200 twips gives a window 50 pixels wide
    // and a shift of -200, which brings content at 200 to the window's left edge.
    render::Matrix m = transforms.transform().matrix;
    const float width = static_cast<float>((static_cast<double>(scroll->x_max.value) - scroll->x_min.value) / 20.0);
    const float height = static_cast<float>((static_cast<double>(scroll->y_max.value) - scroll->y_min.value) / 20.0);
    m.a *= width;
    m.b *= width;
    m.c *= height;
    m.d *= height;
    clip_matrix = m;
    render::Transform shift;
    shift.matrix = render::Matrix::translate(swf::Twips(render::wrapping_sub(0, scroll->x_min.value)),
                                             swf::Twips(render::wrapping_sub(0, scroll->y_min.value)));
    transforms.push(shift);
  }

  std::optional<DisplayObject> masker = base.masker;
  // The object is then drawn unmasked.
  if (masker && mask_contains_maskee(object, *masker)) masker.reset();
  render::Transform mask_transform;
  bool alpha_mask = false;
  if (masker) {
    std::optional<render::Matrix> inverse_own;
    // The stack already holds the object's transform, so it is cancelled before the masker's is
    // applied. With plain translations, an object at 100 and a masker at 300 give 200, and 100 +
    // 200 puts the masker back at 300. A matrix without an inverse falls back to identity.
    if (push_own_transform) inverse_own = inverse(local_to_global_matrix(object));
    mask_transform.matrix = detail::multiply(inverse_own.value_or(render::Matrix::identity()),
                                             local_to_global_matrix(*masker));
    const auto has_cache = [](DisplayObject o) { return o.get().base.filter_cell.borrow()->bitmap_cache.has_value(); };
    // Soft masking needs a bitmap cache on both objects; otherwise the masker's shape serves as a
    // stencil.
    alpha_mask = has_cache(object) && has_cache(*masker);
  }
  // Runs once to define the mask and once to remove it, so both runs must see the same transform
  // stack.
  const auto draw_stencil = [&] {
    transforms.push(mask_transform);
    render_self(*masker, context);
    transforms.pop();
  };
  const swf::Color white{255, 255, 255, 255};

  if (masker && !alpha_mask) {
    commands.push_mask();
    draw_stencil();
    commands.activate_mask();
  }
  if (clip_matrix) {
    commands.push_mask();
    commands.draw_rect(white, *clip_matrix);
    commands.activate_mask();
  }

  if (masker && alpha_mask) {
    // Masked object and masker are recorded into separate lists and joined by one command, which
    // lands inside the scroll rectangle's mask pushed above.
    render::CommandList maskee_list;
    RenderContext maskee = context.redirected(maskee_list, transforms);
    draw(maskee);
    render::CommandList masker_list;
    RenderContext masker_context = context.redirected(masker_list, transforms);
    transforms.push(mask_transform);
    // The masker has its maskee set, so render_base would return at once if mask objects were
    // skipped.
    render(*masker, masker_context,
           RenderFlags{.skip_mask_objects = false, .push_own_transform = true, .use_own_matrix = false});
    transforms.pop();
    commands.render_alpha_mask(std::move(maskee_list), std::move(masker_list));
  } else {
    draw(context);
  }

  if (clip_matrix) {
    commands.deactivate_mask();
    commands.draw_rect(white, *clip_matrix);
    commands.pop_mask();
  }
  if (masker && !alpha_mask) {
    commands.deactivate_mask();
    draw_stencil();
    commands.pop_mask();
  }
  // Popped last, because the second stencil drawing needs the shift that was in place for the
  // first.
  if (clip_matrix) transforms.pop();
}

void draw_bitmap_cache(render::BitmapHandle handle, const swf::ColorTransform& color_transform,
                       std::optional<render::PerspectiveProjection> projection, swf::Twips offset_x,
                       swf::Twips offset_y, render::CommandList& commands, const render::TransformStack& transforms) {
  // Only the translation is used from here, since the texture already contains scale and rotation.
  const render::Transform& top = transforms.transform();
  if (commands.maskers_in_progress() >= 2) return;  // `handle` is released with this call
  render::Transform at;
  at.matrix = render::Matrix::translate(swf::Twips(render::wrapping_add(top.matrix.tx.value, offset_x.value)),
                                        swf::Twips(render::wrapping_add(top.matrix.ty.value, offset_y.value)));
  at.color_transform = color_transform;
  at.perspective_projection = projection;
  commands.render_bitmap(std::move(handle), at, true, render::PixelSnapping::Always);
}

}  // namespace kestrune::display_object

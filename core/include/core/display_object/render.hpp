#pragma once
// Drawing the display tree into a command list: the common routine every
// drawn object goes through (its transform, blend layer, bitmap cache, opaque
// background, scroll rectangle and masker around the kind's own content), a
// container's children with their clip-depth masks, and the bounds and
// matrices that drawing needs.
#include <cstdint>
#include <functional>
#include <optional>

#include "core/display_object/display_object.hpp"
#include "core/display_object/render_context.hpp"
#include "render/command_list.hpp"
#include "render/matrix.hpp"
#include "render/transform.hpp"

namespace kestrune::display_object {

// Deeper than this many levels of nested objects, the walk draws (and
// picks, and hit-tests) nothing further: a hostile tree cannot exhaust the stack.
inline constexpr std::uint32_t max_render_nesting = 256;

// How one object is drawn (see render_base). Ordinary drawing has all three set.
struct RenderFlags {
  // An object that masks another is left out: it is drawn as that one's mask.
  bool skip_mask_objects = true;
  // The object's own transform is pushed for its drawing.
  bool push_own_transform = true;
  // The pushed transform carries the object's matrix; otherwise the identity
  // (colour transform and perspective still apply).
  bool use_own_matrix = true;
};

// The object and everything below it; a video through its own drawing, every
// other kind through render_base.
void render(DisplayObject object, RenderContext& context, RenderFlags flags = {});
void render_base(DisplayObject object, RenderContext& context, RenderFlags flags = {});

// The scroll rectangle and the masker of the object around `draw`.
void with_masks_and_scroll_rect(DisplayObject object, RenderContext& context, bool push_own_transform,
                                const std::function<void(RenderContext&)>& draw);

// A container's children in drawing order with their clip-depth masks.
void render_children(DisplayObject container, RenderContext& context);
// Whether a child with a clip depth acts as a mask: a clip or AVM1 button
// only when it draws something of its own or has children, a text field never.
bool allow_as_mask(DisplayObject object);

// A cached bitmap drawn unscaled at the top transform's translation moved by
// the offset, with the given colour transform and projection; nothing while
// masks nest (the handle is released).
void draw_bitmap_cache(render::BitmapHandle handle, const swf::ColorTransform& color_transform,
                       std::optional<render::PerspectiveProjection> projection, swf::Twips offset_x,
                       swf::Twips offset_y, render::CommandList& commands, const render::TransformStack& transforms);

// The object's drawn extent under `matrix` (twips; the invalid rectangle when
// empty), its own filters' growth included when asked, filters scaled by the
// view matrix.
swf::Rectangle bounds_for_render(DisplayObject object, const render::Matrix& matrix, bool include_own_filters,
                                 const render::Matrix& view_matrix);

// The object's matrix times its ancestors' (each ancestor's scroll rectangle
// applied, the object's own not; the stage's matrix not included).
render::Matrix local_to_global_matrix_without_own_scroll_rect(DisplayObject object);

// The blend mode a Blend command carries for a stored mode (Normal: none).
std::optional<render::RenderBlendMode> render_blend_mode(DisplayObject object);

// Whether `masker` holds `object` among its descendants (or is it): such a
// mask would draw and test itself without end, so it is ignored, with one
// warning per process.
bool mask_contains_maskee(DisplayObject object, DisplayObject masker);

// The object's perspective projection in the renderer's form.
std::optional<render::PerspectiveProjection> render_projection(DisplayObject object);

}  // namespace kestrune::display_object

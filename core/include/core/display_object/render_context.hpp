#pragma once
// RenderContext: what is handed down the display tree while one command list
// is built: the list, the backend, the transform stack whose top is the
// object's transform, the libraries (for shape and bitmap handles), the
// stage's view rectangle for culling, whether the drawing goes offscreen
// (into a cached bitmap, where nothing is culled), and the routine that draws
// an object's subtree. Also the rectangle outline the focus highlight and
// text borders are drawn with.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.hpp"
#include "common/swf_movie.hpp"
#include "core/display_object/base.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/matrix.hpp"
#include "render/transform.hpp"
#include "swf/types.hpp"

namespace kestrune {

class Library;
class MovieLibrary;

// The presented image of a Stage3D layer and the layer's stage position in
// pixels, as the stage draws it under its display list.
struct Stage3DImage {
  render::BitmapHandle image;
  double x = 0.0;
  double y = 0.0;
};

struct RenderContext {
  render::CommandList& commands;
  render::RenderBackend& backend;
  render::TransformStack& transforms;
  // The player's libraries; none in a context that draws script content only.
  Library* library = nullptr;
  // The visible part of the stage in stage twips.
  swf::Rectangle view_bounds = render::invalid_rectangle();
  bool offscreen = false;
  bool bitmap_caching = true;
  // The stage a frame draws; none when one object is drawn by itself.
  std::optional<DisplayObject> stage{};
  // Draws an object and everything below it (the common rendering routine
  // of every kind); unset, the display list draws nothing.
  std::function<void(RenderContext&, DisplayObject)> render_base{};
  // The frame's offscreen renders of cached bitmaps, in the order the backend
  // draws them; none: objects are never drawn from a cache.
  std::vector<render::BitmapCacheEntry>* cache_entries = nullptr;
  // The arena's mutation: the walk records cache states and the scroll
  // rectangles in effect. None: nothing is written (no caching either).
  gc::Mutation* mutation = nullptr;
  // How many objects deep the walk is; it goes no deeper than
  // display_object::max_render_nesting.
  std::uint32_t nesting = 0;
  // The stage's quality (pixel snapping of text-field lines follows it) and
  // the clock a caret blinks by (none: the clock's zero, a caret that shows).
  render::StageQuality quality = render::StageQuality::High;
  const base::Clock* clock = nullptr;
  // The Stage3D layers of the frame, first lowest; none draws none.
  std::span<const Stage3DImage> stage3d_layers{};

  // The same context drawing into another list with another transform stack
  // (a blend layer, an alpha mask's halves, a cached bitmap's content).
  RenderContext redirected(render::CommandList& into, render::TransformStack& stack) const;
  // The stage's view matrix (identity without a stage): it scales filters.
  render::Matrix view_matrix() const;

  // Four bars along the edges of `rectangle` (twips, under the current
  // transform), `thickness` twips wide; nothing while masks nest.
  void draw_rect_outline(swf::Color color, const swf::Rectangle& rectangle, swf::Twips thickness);
};

namespace display_object {

// Whether an object's own drawing is left out of this frame: its bounds on the
// stage (moved by its scroll rectangle) are empty or outside the view. Never
// while drawing offscreen.
bool is_culled(DisplayObject object, const RenderContext& context);

// The library of a movie, the source of its shapes' bitmap fills; none when
// the context has no libraries or the movie none.
MovieLibrary* movie_library(const RenderContext& context, const std::shared_ptr<const SwfMovie>& movie);

// Where a shape test looks: the point in the object's own space and the
// stage-to-object matrix. None when the point lies outside the object's stage
// bounds, the object is invisible and the options skip invisible objects, or
// the object's stage matrix has no inverse.
struct ShapeHitSpace {
  swf::Point local;
  render::Matrix stage_to_local;
};
std::optional<ShapeHitSpace> shape_hit_space(DisplayObject object, swf::Point point, std::uint8_t options);

}  // namespace display_object
}  // namespace kestrune

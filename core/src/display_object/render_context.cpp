/*
 * Supplies what drawing code asks of its context: an outline helper, derived contexts that record
 * elsewhere, the stage's view matrix, and tests of objects against the view or a point. A derived
 * context takes a new command list and transform stack but shares the backend, library and cache
 * entries with its source. Culling and hit testing both start from the object's global matrix and
 * the bounds it gives.
 */
#include "core/display_object/render_context.hpp"

#include "core/display_object/display_object.hpp"
#include "core/library/movie_library.hpp"
#include "render/numeric.hpp"

namespace kestrune {

// The rectangle is transformed first, so the outline is upright even for a rotated object and the
// thickness does not scale with it.
void RenderContext::draw_rect_outline(swf::Color color, const swf::Rectangle& rectangle, swf::Twips thickness) {
  const auto r = transforms.transform().matrix.transform_rectangle(rectangle);
  if (r.x_min.value == render::INVALID_TWIPS) return;  // nothing to outline
  const float width = static_cast<float>((static_cast<double>(r.x_max.value) - r.x_min.value) / 20.0);
  const float height = static_cast<float>((static_cast<double>(r.y_max.value) - r.y_min.value) / 20.0);
  const float line = static_cast<float>(thickness.value / 20.0);
  // The bars lie inside the edges: with y_max at 400 and a thickness of 20, the bottom bar starts
  // at 380.
  const swf::Twips bottom(render::wrapping_sub(r.y_max.value, thickness.value));
  const swf::Twips right(render::wrapping_sub(r.x_max.value, thickness.value));
  const render::Matrix bars[] = {
      render::Matrix::create_box(width, line, r.x_min, r.y_min),
      render::Matrix::create_box(width, line, r.x_min, bottom),
      render::Matrix::create_box(line, height, r.x_min, r.y_min),
      render::Matrix::create_box(line, height, right, r.y_min),
  };
  // The command list drops each bar itself while two or more masks are being defined.
  for (const auto& bar : bars) commands.draw_rect(color, bar);
}

// A field added to RenderContext must be copied here too, or derived contexts get its default.
// Copying nesting keeps the depth limit working across layers and caches.
RenderContext RenderContext::redirected(render::CommandList& into, render::TransformStack& stack) const {
  RenderContext copy{.commands = into, .backend = backend, .transforms = stack};
  copy.library = library;
  copy.view_bounds = view_bounds;
  copy.offscreen = offscreen;
  copy.bitmap_caching = bitmap_caching;
  copy.stage = stage;
  copy.render_base = render_base;
  copy.cache_entries = cache_entries;
  copy.mutation = mutation;
  copy.nesting = nesting;
  copy.quality = quality;
  copy.clock = clock;
  return copy;
}

// Identity when there is no stage, which leaves filters unscaled.
render::Matrix RenderContext::view_matrix() const {
  if (!stage || !stage->get().stage) return render::Matrix::identity();
  return stage->get().stage->stage_matrix;
}

}  // namespace kestrune

namespace kestrune::display_object {

namespace {
using render::is_invalid;
}  // namespace

// Strict comparisons keep an object that just touches the view's edge. Offscreen drawing skips the
// test, and an object without valid bounds counts as culled.
bool is_culled(DisplayObject object, const RenderContext& context) {
  if (context.offscreen) return false;
  // The stage matrix includes the object's own scroll-rectangle offset.
  const swf::Rectangle bounds = bounds_with_transform(object, local_to_global_matrix(object), BoundsMode::Engine);
  if (is_invalid(bounds)) return true;
  const swf::Rectangle& view = context.view_bounds;
  return bounds.x_min > view.x_max || bounds.x_max < view.x_min || bounds.y_min > view.y_max ||
         bounds.y_max < view.y_min;
}

MovieLibrary* movie_library(const RenderContext& context, const std::shared_ptr<const SwfMovie>& movie) {
  return context.library ? context.library->library_for_movie(movie) : nullptr;
}

// The bounds test, edges included, rejects most misses before the matrix is inverted. A matrix
// without an inverse, such as one with zero scale, gives no hit space.
std::optional<ShapeHitSpace> shape_hit_space(DisplayObject object, swf::Point point, std::uint8_t options) {
  if ((options & hit_test_options::skip_invisible) && !object.get().base.has(display_flags::visible))
    return std::nullopt;
  const render::Matrix matrix = local_to_global_matrix(object);
  const swf::Rectangle bounds = bounds_with_transform(object, matrix, BoundsMode::Engine);
  if (point.x < bounds.x_min || point.x > bounds.x_max || point.y < bounds.y_min || point.y > bounds.y_max)
    return std::nullopt;
  const std::optional<render::Matrix> to_local = inverse(matrix);
  if (!to_local) return std::nullopt;
  return ShapeHitSpace{to_local->apply(point), *to_local};
}

}  // namespace kestrune::display_object

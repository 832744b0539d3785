/*
 * Builds morph shape objects from their SWF tag and answers bounds, drawing and hit tests for
 * them. The shared MorphShapeStatic holds the frames, and the object's current ratio selects the
 * one each query uses. Drawing and hit tests do nothing for an object without morph data.
 */
#include "core/display_object/morph_shape.hpp"

#include <utility>

#include "core/display_object/display_object.hpp"
#include "core/library/movie_library.hpp"
#include "render/shape_utils.hpp"

namespace kestrune::morph_shape {

DisplayObject from_swf_tag(gc::Mutation& mc, const swf::DefineMorphShape& tag, std::shared_ptr<const SwfMovie> movie) {
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::MorphShape, movie);
  auto& node = object.write(mc);
  node.character_id = tag.id;
  node.own_bounds = tag.start.shape_bounds;
  // Version 1 tags take the shape bounds for both boxes; later versions bring their own edge
  // bounds.
  node.own_edge_bounds = tag.version == 1 ? tag.start.shape_bounds : tag.start.edge_bounds;
  node.morph_shape = MorphShapeData{std::make_shared<MorphShapeStatic>(MorphShapeStatic::from_swf_tag(tag, movie))};
  return object;
}

// Asks for the frame with frame_at_ratio, which may build it, whereas the hit test only looks up a
// frame that exists.
swf::Rectangle frame_bounds(DisplayObject object) {
  const auto& node = object.get();
  return node.morph_shape->static_data->frame_at_ratio(node.base.ratio).shape.shape_bounds;
}

void render_self(DisplayObject object, RenderContext& context) {
  const auto& node = object.get();
  if (!node.morph_shape) return;
  MorphShapeStatic& definition = *node.morph_shape->static_data;
  BitmapFills bitmaps(display_object::movie_library(context, definition.movie()), context.mutation);
  const render::ShapeHandle handle = definition.render_handle(node.base.ratio, context.backend, bitmaps);
  context.commands.render_shape(handle, context.transforms.transform());
}

bool hit_test_shape(DisplayObject object, swf::Point point, std::uint8_t options) {
  const auto& node = object.get();
  if (!node.morph_shape) return false;
  const auto space = display_object::shape_hit_space(object, point, options);
  if (!space) return false;
  // A hit test never builds a new ratio; the bounds above did unless a scroll rectangle stood for them.
  const MorphFrame* frame = node.morph_shape->static_data->built_frame(node.base.ratio);
  // With no frame built for the current ratio the point counts as a miss.
  if (!frame) return false;
  return render::shape_utils::shape_hit_test(frame->shape, space->local, space->stage_to_local);
}

}  // namespace kestrune::morph_shape

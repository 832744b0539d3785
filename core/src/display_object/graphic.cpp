/*
 * Builds shape display objects, draws them and tests points against them. A node holds a shared
 * definition and, once one is asked for, a drawing of its own; from then on rendering and hit
 * testing use the drawing in place of the definition's shape. A definition made from a tag
 * registers its shape with the backend when first needed and is rendered through its tessellation
 * cache.
 */
#include "core/display_object/graphic.hpp"

#include <utility>

#include "core/display_object/display_object.hpp"
#include "core/library/movie_library.hpp"
#include "render/shape_paths.hpp"
#include "render/shape_utils.hpp"

namespace kestrune {

GraphicStatic::GraphicStatic(swf::DefineShape shape, std::shared_ptr<const SwfMovie> movie, bool from_tag)
    : shape_(std::move(shape)), movie_(std::move(movie)), from_tag_(from_tag) {}

// Registers the shape on the first call and returns the stored handle afterwards, so the backend
// and bitmaps of later calls have no effect.
render::ShapeHandle GraphicStatic::render_handle(render::RenderBackend& backend, render::BitmapSource& bitmaps) {
  if (!render_handle_) render_handle_ = backend.register_shape(render::ShapePaths::from_swf_shape(shape_), bitmaps);
  return *render_handle_;
}

namespace graphic {

namespace {

DisplayObject make(gc::Mutation& mc, std::shared_ptr<GraphicStatic> definition) {
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::Graphic, definition->movie());
  auto& node = object.write(mc);
  node.character_id = definition->id();
  node.own_bounds = definition->shape().shape_bounds;
  node.own_edge_bounds = definition->shape().edge_bounds;
  // The definition is moved away here, so this has to stay after the lines that read its id and
  // bounds.
  node.graphic = GraphicData{std::move(definition), std::nullopt};
  return object;
}

}  // namespace

DisplayObject from_swf_tag(gc::Mutation& mc, const swf::DefineShape& shape, std::shared_ptr<const SwfMovie> movie) {
  return make(mc, std::make_shared<GraphicStatic>(shape, std::move(movie), true));
}

// Starts with invalid bounds, which hold no point, rather than a zero rectangle, which would still
// contain the origin.
DisplayObject empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie) {
  swf::DefineShape shape;
  shape.shape_bounds = render::invalid_rectangle();
  shape.edge_bounds = render::invalid_rectangle();
  mc.add_external_debt(kOwnDefinitionBytes);
  return make(mc, std::make_shared<GraphicStatic>(std::move(shape), std::move(movie), false));
}

void render_self(DisplayObject object, RenderContext& context) {
  const auto& node = object.get();
  if (!node.graphic || display_object::is_culled(object, context)) return;
  const render::Transform& transform = context.transforms.transform();
  // The drawing wins even while it is still empty: the static shape is not drawn beneath it.
  if (node.graphic->drawing) {
    node.graphic->drawing->render(context.backend, context.commands, transform);
    return;
  }
  GraphicStatic& definition = *node.graphic->static_data;
  // A definition not made from a tag has no shape to show, so without a drawing there is nothing
  // to render.
  if (!definition.from_tag()) return;
  MovieLibrary* library = display_object::movie_library(context, definition.movie());
  BitmapFills bitmaps(library, context.mutation);
  const render::ShapeHandle handle = definition.tessellation_cache().handle_for(
      definition.id(), tessellation_scale(transform.matrix),
      [&] { return definition.render_handle(context.backend, bitmaps); },
      [&](float scale) -> std::optional<render::ShapeHandle> {
        // Without the movie's library no scaled version is registered; the callback reports that
        // with an empty result.
        if (!library) return std::nullopt;
        return context.backend.register_shape_with_scale(render::ShapePaths::from_swf_shape(definition.shape()),
                                                         bitmaps, scale);
      });
  context.commands.render_shape(handle, transform);
}

bool hit_test_shape(DisplayObject object, swf::Point point, std::uint8_t options) {
  const auto& node = object.get();
  if (!node.graphic) return false;
  const auto space = display_object::shape_hit_space(object, point, options);
  if (!space) return false;
  // Same precedence as in rendering, so what can be hit matches what is drawn.
  if (node.graphic->drawing) return node.graphic->drawing->hit_test(space->local, space->stage_to_local);
  return render::shape_utils::shape_hit_test(node.graphic->static_data->shape(), space->local, space->stage_to_local);
}

// Creates the drawing on the first request, which switches the object away from its static shape
// for good as far as this code goes. The pointer refers into the node's own data, so it must not
// outlive the node. Null means the object is not a graphic.
Drawing* as_drawing(gc::Mutation& mc, DisplayObject object) {
  if (!object.get().graphic) return nullptr;
  auto& data = *object.write(mc).graphic;
  if (!data.drawing) data.drawing.emplace();
  return &*data.drawing;
}

}  // namespace graphic
}  // namespace kestrune

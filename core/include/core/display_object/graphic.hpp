#pragma once
// Graphic: the display object of a DefineShape character placed on a
// timeline, and of an AS3 Shape made by script. The instances of one shape
// character share a GraphicStatic: the shape record, its movie, its own
// tessellation and the tessellations at other scales, so that a shape scaled
// up on screen is drawn from a finer one. A Graphic that scripts draw into
// owns a Drawing, which then replaces the definition for drawing and hit tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/swf_movie.hpp"
#include "core/display_object/base.hpp"
#include "core/drawing/drawing.hpp"
#include "core/drawing/tessellation_cache.hpp"
#include "gc/budget.hpp"
#include "render/backend.hpp"
#include "render/handles.hpp"
#include "swf/definitions/shape.hpp"

namespace kestrune {

struct RenderContext;

class GraphicStatic {
public:
  // `from_tag` is false for the empty definition of a shape made by script, which draws nothing.
  GraphicStatic(swf::DefineShape shape, std::shared_ptr<const SwfMovie> movie, bool from_tag);

  std::uint16_t id() const { return shape_.id; }
  const swf::DefineShape& shape() const { return shape_; }
  const std::shared_ptr<const SwfMovie>& movie() const { return movie_; }
  TessellationCache& tessellation_cache() { return tessellation_cache_; }
  // The shape at its own scale, registered on first need with `bitmaps` (the
  // movie's library) as the source of its bitmap fills. Shapes drawn only
  // through the tessellation cache never need it.
  render::ShapeHandle render_handle(render::RenderBackend& backend, render::BitmapSource& bitmaps);
  bool has_render_handle() const { return render_handle_.has_value(); }
  bool from_tag() const { return from_tag_; }

private:
  swf::DefineShape shape_;
  std::shared_ptr<const SwfMovie> movie_;
  std::optional<render::ShapeHandle> render_handle_;
  TessellationCache tessellation_cache_;
  bool from_tag_ = true;
};

// The Graphic kind's own fields. Copies share the definition and deep-copy the drawing.
struct GraphicData {
  std::shared_ptr<GraphicStatic> static_data;
  std::optional<Drawing> drawing;
};

namespace graphic {

// What the definition of a shape made by script takes, with its shared
// owner's count: it counts against the memory budget with its object.
inline constexpr std::size_t kOwnDefinitionBytes = gc::allocator_size(sizeof(GraphicStatic) + 16);

// A library prototype for a DefineShape record.
DisplayObject from_swf_tag(gc::Mutation& mc, const swf::DefineShape& shape, std::shared_ptr<const SwfMovie> movie);
// A shape made by script: an empty definition (id 0, invalid bounds) of the
// movie whose code made it.
DisplayObject empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie);

// Draws the shape under the context's current transform, unless it lies
// outside the stage's view (not checked offscreen).
void render_self(DisplayObject object, RenderContext& context);
// The point in stage twips against the shape's fills and strokes.
bool hit_test_shape(DisplayObject object, swf::Point point, std::uint8_t options);
// The shape's drawing, made empty on first use (the Graphics API of AS3
// Shape); none for an object of another kind.
Drawing* as_drawing(gc::Mutation& mc, DisplayObject object);

}  // namespace graphic

}  // namespace kestrune

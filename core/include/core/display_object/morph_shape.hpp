#pragma once
// MorphShape: the display object of a DefineMorphShape character, shown at
// the ratio the timeline last set (the base data's ratio: 0 the start shape,
// 65535 the end shape). Its instances share the MorphShapeStatic, which
// interpolates and registers each ratio's frame when first needed.
#include <cstdint>
#include <memory>

#include "common/swf_movie.hpp"
#include "core/display_object/base.hpp"
#include "core/drawing/morph_shape_static.hpp"
#include "swf/definitions/morph_shape.hpp"

namespace kestrune {

struct RenderContext;

// The MorphShape kind's own fields; copies share the definition.
struct MorphShapeData {
  std::shared_ptr<MorphShapeStatic> static_data;
};

namespace morph_shape {

// A library prototype for a DefineMorphShape record. Its script bounds are the
// start shape's as the tag gives them (a version 1 tag has no edge bounds: the
// start's shape bounds stand for them).
DisplayObject from_swf_tag(gc::Mutation& mc, const swf::DefineMorphShape& tag, std::shared_ptr<const SwfMovie> movie);

// The engine bounds: those of the frame at the current ratio, built when missing.
swf::Rectangle frame_bounds(DisplayObject object);
// The frame at the current ratio, registered on its first draw; not culled.
void render_self(DisplayObject object, RenderContext& context);
// The point in stage twips against the frame at the current ratio; a ratio
// never built misses with the warning "Missing ratio for morph shape".
bool hit_test_shape(DisplayObject object, swf::Point point, std::uint8_t options);

}  // namespace morph_shape
}  // namespace kestrune

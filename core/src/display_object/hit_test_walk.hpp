#pragma once
// The shape test's steps shared by the test itself and the mouse pick, each
// carrying how deep the walk already is.
#include <cstdint>

#include "core/display_object/display_object.hpp"

namespace kestrune::display_object::detail {

// Edges count as inside; an invalid rectangle holds nothing.
bool point_in(const swf::Rectangle& r, swf::Point p);
// True when the object has no masker (or one that contains it, which is
// ignored) or the masker's shape is under the point.
bool masker_hit(DisplayObject object, swf::Point point, std::uint32_t nesting);
// The clip's drawing under the point mapped by `to_local`.
bool drawing_hit(DisplayObject clip, swf::Point point, const render::Matrix& to_local);
bool clip_hit_test_shape(DisplayObject clip, swf::Point point, std::uint8_t options, std::uint32_t nesting);
bool hit_test_shape_at(DisplayObject object, swf::Point point, std::uint8_t options, std::uint32_t nesting);

}  // namespace kestrune::display_object::detail

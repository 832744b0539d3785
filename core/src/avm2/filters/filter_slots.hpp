/*
 * Gives the generated slot indices of the filter classes and of Point short names, and fixes their
 * numbers at compile time. Code that includes it picks slots through these aliases, as the
 * argument lists in filter_to_object.cpp do, and passes the indices on to code that writes them.
 * Nothing here runs or holds state. When a class gains, loses or moves a field, its assert and the
 * lists that use its slots have to change together.
 */
#pragma once
// The slot positions the conversions read, as the library lays them out.
// The filter classes declare their state in this order; the asserts stop the
// build when a change of a class moves a slot.
#include "as3_builtins/slots.hpp"

namespace kestrune::avm2::filters::slots {

namespace gen = as3_builtins::slots::flash::filters;

namespace bevel = gen::bevel_filter;
// Slots follow the alphabet, not the constructor: distance is the constructor's first argument but
// lies in slot 3. Hence an argument's position must not be used as a slot number.
static_assert(bevel::angle == 0 && bevel::blur_x == 1 && bevel::blur_y == 2 && bevel::distance == 3 &&
              bevel::highlight_alpha == 4 && bevel::highlight_color == 5 && bevel::knockout == 6 &&
              bevel::quality == 7 && bevel::shadow_alpha == 8 && bevel::shadow_color == 9 && bevel::strength == 10 &&
              bevel::type == 11);
namespace blur = gen::blur_filter;
static_assert(blur::blur_x == 0 && blur::blur_y == 1 && blur::quality == 2);
namespace color_matrix = gen::color_matrix_filter;
// One slot holds the whole matrix, as an array object.
static_assert(color_matrix::_matrix == 0);
namespace convolution = gen::convolution_filter;
static_assert(convolution::alpha == 0 && convolution::bias == 1 && convolution::clamp == 2 && convolution::color == 3 &&
              convolution::divisor == 4 && convolution::matrix == 5 && convolution::matrix_x == 6 &&
              convolution::matrix_y == 7 && convolution::preserve_alpha == 8);
namespace displacement = gen::displacement_map_filter;
// Slots 4 and 5 refer to other objects, the map bitmap and a Point, so a conversion has to deal
// with those as well.
static_assert(displacement::alpha == 0 && displacement::color == 1 && displacement::component_x == 2 &&
              displacement::component_y == 3 && displacement::map_bitmap == 4 && displacement::map_point == 5 &&
              displacement::mode == 6 && displacement::scale_x == 7 && displacement::scale_y == 8);
namespace drop_shadow = gen::drop_shadow_filter;
static_assert(drop_shadow::alpha == 0 && drop_shadow::angle == 1 && drop_shadow::blur_x == 2 &&
              drop_shadow::blur_y == 3 && drop_shadow::color == 4 && drop_shadow::distance == 5 &&
              drop_shadow::hide_object == 6 && drop_shadow::inner == 7 && drop_shadow::knockout == 8 &&
              drop_shadow::quality == 9 && drop_shadow::strength == 10);
namespace glow = gen::glow_filter;
static_assert(glow::alpha == 0 && glow::blur_x == 1 && glow::blur_y == 2 && glow::color == 3 && glow::inner == 4 &&
              glow::knockout == 5 && glow::quality == 6 && glow::strength == 7);
// Both gradient kinds share one layout and one reader.
namespace gradient = gen::gradient_bevel_filter;
namespace gradient_glow = gen::gradient_glow_filter;
// Pins the shared layout to numbers through the bevel class.
static_assert(gradient::_alphas == 0 && gradient::_angle == 1 && gradient::_blur_x == 2 && gradient::_blur_y == 3 &&
              gradient::_colors == 4 && gradient::_distance == 5 && gradient::_knockout == 6 &&
              gradient::_quality == 7 && gradient::_ratios == 8 && gradient::_strength == 9 && gradient::_type == 10);
// Compares the glow class with the bevel class instead of repeating the numbers. Together with the
// assert above this pins both: if _ratios moved from 8 to 9 in the glow class alone, the build
// would stop here.
static_assert(gradient_glow::_alphas == gradient::_alphas && gradient_glow::_angle == gradient::_angle &&
              gradient_glow::_blur_x == gradient::_blur_x && gradient_glow::_blur_y == gradient::_blur_y &&
              gradient_glow::_colors == gradient::_colors && gradient_glow::_distance == gradient::_distance &&
              gradient_glow::_knockout == gradient::_knockout && gradient_glow::_quality == gradient::_quality &&
              gradient_glow::_ratios == gradient::_ratios && gradient_glow::_strength == gradient::_strength &&
              gradient_glow::_type == gradient::_type);
namespace shader = gen::shader_filter;
// Not alphabetical: the four extensions take slots 0 to 3 and the shader itself comes last, in
// slot 4.
static_assert(shader::_bottom_extension == 0 && shader::_left_extension == 1 && shader::_right_extension == 2 &&
              shader::_top_extension == 3 && shader::_shader == 4);
namespace point = as3_builtins::slots::flash::geom::point;
// Needed because a displacement filter's map point is built by slots too.
static_assert(point::x == 0 && point::y == 1);

}  // namespace kestrune::avm2::filters::slots

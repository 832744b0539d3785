#pragma once
// The natives of flash.display::Stage3D and of flash.display3D: the
// Context3D, its buffers, programs and textures; and the engine's side of the
// stage's Stage3D layers (made with the stage's object, served each frame,
// drawn under the display list).
#include <span>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/display_object/render_context.hpp"

namespace kestrune::avm2::globals::flash {

namespace display::stage3d {
Result<Value> get_context3d(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> request_context3d_internal(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_visible(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_visible(Context& cx, Value receiver, std::span<const Value> args);

// The stage's four layers, made once with the stage's object.
inline constexpr std::size_t kStage3DCount = 4;
void make_stage3ds(Context& cx);
// Each layer whose request waits gets its context, or the failure is logged
// (the player's first one, and again whenever its text changes) and the
// request tried again next frame.
void serve_requests(Context& cx);
// What the stage draws under its display list: the presented image of each
// visible layer whose context has one, first layer first, at its position.
std::vector<Stage3DImage> layers(Context& cx);
}  // namespace display::stage3d

namespace display3d::context3d {
Result<Value> clear(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> configure_back_buffer(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> create_index_buffer(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> create_vertex_buffer(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_vertex_buffer_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> create_program(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_program(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_triangles(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> present(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_culling(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> create_texture(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> create_cube_texture(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> create_rectangle_texture(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_program_constants_from_matrix(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_program_constants_from_vector(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_program_constants_from_byte_array(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_color_mask(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_depth_test(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scissor_rectangle(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_render_to_back_buffer(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_blend_factors(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_texture_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_profile(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_stencil_reference_value(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_sampler_state_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_render_to_texture(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_stencil_actions(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> dispose(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace display3d::context3d

namespace display3d::index_buffer3d {
Result<Value> upload_from_vector(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace display3d::index_buffer3d

namespace display3d::vertex_buffer3d {
Result<Value> upload_from_vector(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace display3d::vertex_buffer3d

namespace display3d::program3d {
Result<Value> upload(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace display3d::program3d

namespace display3d::textures::texture {
Result<Value> upload_from_bitmap_data(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> upload_compressed_texture_from_byte_array_internal(Context& cx, Value receiver,
                                                                 std::span<const Value> args);
}  // namespace display3d::textures::texture

namespace display3d::textures::cube_texture {
Result<Value> upload_from_bitmap_data(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> upload_compressed_texture_from_byte_array(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace display3d::textures::cube_texture

namespace display3d::textures::rectangle_texture {
Result<Value> upload_from_bitmap_data(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace display3d::textures::rectangle_texture

}  // namespace kestrune::avm2::globals::flash

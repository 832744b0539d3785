#pragma once
// The natives of flash.display::BitmapData. Each converts and checks its
// arguments in the class's fixed order, calls one operation of the pixel
// store (core/bitmap/operations.hpp) and shapes its result. A receiver that
// is no BitmapData object gives undefined (false for hitTest, -1 for
// compare).
#include <cstdint>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display::bitmap_data {

// Whether a script may make a store of this size in a root movie of this
// SWF version (the product counted in 64 bits).
bool size_within_limits(std::uint32_t width, std::uint32_t height, std::uint8_t version);

// An instance holding the empty, disposed store that init replaces.
Result<Object> bitmap_data_allocator(Context& cx, gc::Gc<ClassObjectData> class_object);

// Construction, properties and pixel access.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_transparent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> dispose(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> clone(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> lock(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> unlock(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_pixel(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_pixel32(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_pixel(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_pixel32(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_pixels(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> copy_pixels_to_byte_array(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_pixels(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_vector(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_vector(Context& cx, Value receiver, std::span<const Value> args);

// Operations over many pixels.
Result<Value> fill_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> flood_fill(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> scroll(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> noise(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> perlin_noise(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> color_transform(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_color_bounds_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> copy_pixels(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> copy_channel(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> merge(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> palette_map(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> threshold(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> pixel_dissolve(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> hit_test(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> compare(Context& cx, Value receiver, std::span<const Value> args);

// Drawing and filters; filter_reach is generateFilterRect's answer for
// every filter but a shader filter.
Result<Value> draw(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_with_quality(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> apply_filter(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> filter_reach(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::display::bitmap_data

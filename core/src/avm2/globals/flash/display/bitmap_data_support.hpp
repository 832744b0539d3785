#pragma once
// What the BitmapData natives share: the receiver's store, the context the
// store's operations take, the disposal error, and the conversions of the
// script's rectangles, points and numbers to whole pixels.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "bitmap_data_seam.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/operations.hpp"

namespace kestrune::avm2::globals::flash::display::bitmap_data {

namespace ops = kestrune::bitmap::operations;

inline constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::display::bitmap_data";

// The store of a BitmapData receiver; none for any other value.
inline std::optional<BitmapDataWrapper> store_of(const Value& value) { return bitmap_data_seam::store_of(value); }
inline bool is_disposed(const BitmapDataWrapper& store) { return store.read()->disposed(); }

// What a native does with a disposed receiver: throw #2015 before reading
// any argument, answer at once, or go on (its store has no pixels to change).
enum class WhenDisposed : std::uint8_t { Throws, Answers, Proceeds };
// The store to act on; none when the native answers at once (a receiver of
// another kind, or a disposed one that answers).
Result<std::optional<BitmapDataWrapper>> target(Context& cx, const Value& receiver, WhenDisposed when);

// The store's operations over the player's render backend (a backend that
// draws nothing where the player has none, or outside a player).
BitmapContext bitmap_context(Context& cx);

// ArgumentError #2015 "Invalid BitmapData.".
[[gnu::cold]] Error invalid_bitmap_data(Context& cx);
// TypeError #2007 naming the parameter.
[[gnu::cold]] Error null_parameter(Context& cx, std::string_view name);
// The script's error of a refused byte or vector transfer.
[[gnu::cold]] Error transfer_error(Context& cx, ops::Error error);

// An int or uint parameter as the interpreter coerced it (a Number that
// still reaches one goes through the script's conversion).
inline Result<std::int32_t> int_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  const Value value = arg(args, i);
  if (value.is_integer()) [[likely]]
    return value.as_integer();
  return value.coerce_to_i32(cx);
}
inline Result<std::uint32_t> uint_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  const Value value = arg(args, i);
  if (value.is_integer()) [[likely]]
    return static_cast<std::uint32_t>(value.as_integer());
  return value.coerce_to_u32(cx);
}

// A Rectangle on whole pixels: each edge rounded half to even (the right
// and bottom edges summed first, in doubles), NaN, infinities and values
// outside the 32-bit range to -2^31; width and height are the differences,
// wrapping at 32 bits, and may be negative.
Result<ops::Rect> rectangle_to_pixel_rect(Context& cx, const Value& rectangle);
// A pixel position from two int arguments; a negative one is read unsigned,
// which lies outside every store.
struct PixelAt {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};
Result<PixelAt> pixel_at(Context& cx, std::span<const Value> args);

// A Point's x and y through the script's int conversion.
Result<ops::Point> point_from_object(Context& cx, const Value& point);
// A twips rectangle (a clip or filter rectangle) back on whole pixels:
// the left and top edges floored, the width and height rounded up.
ops::Rect pixel_rect_of_twips(const swf::Rectangle& twips);

}  // namespace kestrune::avm2::globals::flash::display::bitmap_data

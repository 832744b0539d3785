// The conversions and errors the BitmapData natives share.
#include "bitmap_data_support.hpp"
#include "core/avm2/globals/bitmap_data.hpp"
#include "display_object_support.hpp"

#include <cmath>
#include <limits>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/player_services.hpp"
#include "render/null_backend.hpp"

namespace kestrune::avm2::globals::flash::display::bitmap_data {

namespace {

// Whole pixels in the signed 32-bit range; everything else is the lowest value.
std::int32_t edge_to_i32(double edge) {
  // The rounding is nearbyint's, to even on ties in the default mode: 2.5 gives 2 and 3.5 gives 4.
  const double whole = std::nearbyint(edge);
  // The range test is written negated so that NaN, which fails every comparison, takes the
  // fallback too. Casting such a double straight to int32 would be undefined behaviour.
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(whole);
}

std::int32_t wrapping_difference(std::int32_t end, std::int32_t start) {
  // Subtracting as unsigned makes the wrap well defined, where signed overflow would not be. With
  // start at -2147483648 and end at 10, the result is -2147483638.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
}

}  // namespace

bool size_within_limits(std::uint32_t width, std::uint32_t height, std::uint8_t version) {
  if (width == 0 || height == 0) return false;
  // Widened to 64 bits before multiplying, so that two large 32-bit sides cannot wrap to a small
  // product and pass the pixel limit.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (version <= 9) return width <= 2880 && height <= 2880;
  // Both the side limit and the pixel limit must hold: 4096 x 4096 is 16777216 pixels, one too
  // many, although each side is allowed.
  if (version <= 12) return width <= 8191 && height <= 8191 && pixels <= 16'777'215;
  return width <= 107'374'182 && height <= 107'374'182 && pixels <= 536'870'911;
}

BitmapContext bitmap_context(Context& cx) {
  if (cx.player)
    if (render::RenderBackend* backend = cx.player->render_backend()) return BitmapContext{cx.mc, *backend};
  // Without a backend no texture is ever drawn: stores stay on the CPU.
  static render::NullRenderer no_backend(render::ViewportDimensions{});
  // Static, so the reference kept in the returned context stays valid after this call; all calls
  // without a backend share the one renderer.
  return BitmapContext{cx.mc, no_backend};
}

Result<std::optional<BitmapDataWrapper>> target(Context& cx, const Value& receiver, WhenDisposed when) {
  const auto store = store_of(receiver);
  // A receiver of another kind leaves here as an empty optional in all three modes, so it never
  // causes the disposal error.
  if (!store || when == WhenDisposed::Proceeds || !is_disposed(*store)) return store;
  if (when == WhenDisposed::Throws) return std::unexpected(invalid_bitmap_data(cx));
  return std::optional<BitmapDataWrapper>();
}

Result<PixelAt> pixel_at(Context& cx, std::span<const Value> args) {
  // x is converted before y, and a failed conversion of x returns before y is looked at. A
  // coordinate of -1 becomes 4294967295.
  const std::int32_t x = OSTREL_TRY(int_arg(cx, args, 0));
  const std::int32_t y = OSTREL_TRY(int_arg(cx, args, 1));
  return PixelAt{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
}

Error invalid_bitmap_data(Context& cx) { return error::make_error(cx, ErrorId::InvalidBitmapData); }

Error null_parameter(Context& cx, std::string_view name) { return display_natives::null_parameter(cx, name); }

Error transfer_error(Context& cx, ops::Error error) {
  switch (error) {
    case ops::Error::IndexOutOfBounds: return byte_array::make_error_2006_or_2030(cx, StorageOutcome::Range);
    case ops::Error::EndOfFile: return byte_array::make_error_2006_or_2030(cx, StorageOutcome::EndOfFile);
    // Leaves the switch for the return below, which also ends the function for a value outside the
    // enum.
    case ops::Error::OutOfMemory: break;
  }
  return byte_array::make_error_2006_or_2030(cx, StorageOutcome::OutOfMemory);
}

Result<ops::Rect> rectangle_to_pixel_rect(Context& cx, const Value& rectangle) {
  using display_natives::number_property;
  const double x = OSTREL_TRY(number_property(cx, rectangle, "x"));
  const double y = OSTREL_TRY(number_property(cx, rectangle, "y"));
  const double width = OSTREL_TRY(number_property(cx, rectangle, "width"));
  const double height = OSTREL_TRY(number_property(cx, rectangle, "height"));
  const std::int32_t left = edge_to_i32(x);
  const std::int32_t top = edge_to_i32(y);
  // The far edge is rounded from the sum, not from the width alone: x 0.5 and width 1 give edges 0
  // and 2, so a width of 2.
  const std::int32_t right = edge_to_i32(x + width);
  const std::int32_t bottom = edge_to_i32(y + height);
  return ops::Rect{left, top, wrapping_difference(right, left), wrapping_difference(bottom, top)};
}

Result<ops::Point> point_from_object(Context& cx, const Value& point) {
  // x is fetched and converted before y is fetched; script getters and conversions can observe
  // this order.
  const Value x = OSTREL_TRY(point.get_public_property(cx.intern("x"), cx));
  const std::int32_t px = OSTREL_TRY(x.coerce_to_i32(cx));
  const Value y = OSTREL_TRY(point.get_public_property(cx.intern("y"), cx));
  const std::int32_t py = OSTREL_TRY(y.coerce_to_i32(cx));
  return ops::Point{px, py};
}

ops::Rect pixel_rect_of_twips(const swf::Rectangle& twips) {
  const auto saturate = [](std::int64_t n) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  };
  // Integer division truncates toward zero, so negatives need their own branch. There are 20 twips
  // to a pixel: -30 twips floors to -2 here and rounds up to -1 in ceil_div, while 30 gives 1 and
  // 2.
  const auto floor_div = [](std::int64_t n) { return n >= 0 ? n / 20 : -((-n + 19) / 20); };
  const auto ceil_div = [](std::int64_t n) { return n >= 0 ? (n + 19) / 20 : -(-n / 20); };
  // Held in 64 bits so that the subtractions below do not overflow 32 bits.
  const std::int64_t x_min = twips.x_min.value, x_max = twips.x_max.value;
  const std::int64_t y_min = twips.y_min.value, y_max = twips.y_max.value;
  return ops::Rect{saturate(floor_div(x_min)), saturate(floor_div(y_min)), saturate(ceil_div(x_max - x_min)),
                   saturate(ceil_div(y_max - y_min))};
}

}  // namespace kestrune::avm2::globals::flash::display::bitmap_data

// flash.display.BitmapData: the members convert their arguments the way this
// machine does (result codes instead of errors, rectangles by property
// presence) and hand each call to one pixel operation of core/bitmap.
#include "core/avm1/globals/bitmap_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include "base/log.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/globals/color_transform.hpp"
#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/globals/matrix.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/value_debug.hpp"
#include "core/bitmap/operations.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune::avm1::globals::bitmap_data {

namespace {

namespace ops = kestrune::bitmap::operations;

constexpr std::string_view kLog = "kestrune_core::avm1::globals::bitmap_data";

// What the members answer instead of throwing.
constexpr int kNotLive = -1;       // not a live receiver, too few arguments
// Some members give the codes from here on other meanings. colorTransform answers -2 for a bad
// rectangle and -3 for a bad transform. compare answers -2 for an unusable other bitmap, -3 when
// the widths differ and -4 when the heights differ. Check the member itself before reading
// anything into a constant's name.
constexpr int kNotBitmap = -2;     // the source is no BitmapData
constexpr int kDisposed = -3;      // the source BitmapData is disposed
constexpr int kNotRectangle = -4;  // the source rectangle is no rectangle

// The channels both noise members fill when the script names none.
constexpr std::uint32_t kRgbChannels = 7;

using args::at;
using geometry::key;

BitmapContext context_of(Activation& activation) {
  return BitmapContext{activation.mc(), activation.context().player.render_backend()};
}

// The receiver's store when it is live and enough arguments were given.
std::optional<BitmapDataWrapper> receiver(Object self, std::span<const Value> args, std::size_t needs) {
  // The count is tested before the object, so a live bitmap with too few arguments is refused just
  // like a disposed one. Members that pass 0 here deal with missing arguments themselves.
  if (args.size() < needs) return std::nullopt;
  const auto* native = self.native().get<native::BitmapData>();
  // An object has no native store when the constructor refused its size, and it stays in that
  // state, so each member that asks for the receiver must expect none.
  if (!native || native->data.read()->disposed()) return std::nullopt;
  return native->data;
}

// ToNumber can run a script's valueOf, so this and the two conversions below may fail. The order
// in which a member calls them is therefore visible to script.
Result<std::int32_t> int_of(Activation& activation, Value value) {
  return args::to_int32(OSTREL_TRY(value.to_number(activation)));
}
Result<std::uint32_t> u32_of(Activation& activation, Value value) {
  return args::to_uint32(OSTREL_TRY(value.to_number(activation)));
}
Result<std::int32_t> saturating_of(Activation& activation, Value value) {
  // A number beyond the 32-bit range is held at the nearest limit here, where int_of leaves it to
  // args::to_int32. Points are read one way or the other depending on the member.
  return f64_to_saturating_i32(OSTREL_TRY(value.to_number(activation)));
}

// An object with "x", "y", "width" and "height" (own, inherited or virtual),
// all four tested before any is read; none when one is missing.
Result<std::optional<ops::Rect>> rectangle_of(Activation& activation, Object object) {
  static constexpr std::string_view kNames[] = {"x", "y", "width", "height"};
  for (const auto name : kNames)
    if (!object.has_property(activation, key(activation, name))) return std::optional<ops::Rect>();
  std::array<std::int32_t, 4> v{};
  // The values are read and converted one by one in the order x, y, width, height, and the first
  // failure ends the reading.
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = OSTREL_TRY(int_of(activation, OSTREL_TRY(object.get(activation, key(activation, kNames[i])))));
  return std::optional<ops::Rect>(ops::Rect{v[0], v[1], v[2], v[3]});
}

// The rectangle argument: made an object, then read by property presence.
Result<std::optional<ops::Rect>> rectangle_arg(Activation& activation, std::span<const Value> args, std::size_t i) {
  const Object object = OSTREL_TRY(args::get_object(activation, args, i));
  return rectangle_of(activation, object);
}

Result<ops::Point> point_of(Activation& activation, Object object) {
  const std::int32_t x = OSTREL_TRY(saturating_of(activation, OSTREL_TRY(geometry::read(activation, object, "x"))));
  const std::int32_t y = OSTREL_TRY(saturating_of(activation, OSTREL_TRY(geometry::read(activation, object, "y"))));
  return ops::Point{x, y};
}

// The own stored "x" and "y" of an object, as ints; none when either is missing.
Result<std::optional<ops::Point>> own_point_of(Activation& activation, Object object) {
  const auto x = object.get_local_stored(activation, key(activation, "x"));
  const auto y = object.get_local_stored(activation, key(activation, "y"));
  // Both values must be present before either is converted, so an object with only an "x" has no
  // conversion run on it.
  if (!x || !y) return std::optional<ops::Point>();
  const std::int32_t xi = OSTREL_TRY(int_of(activation, *x));
  const std::int32_t yi = OSTREL_TRY(int_of(activation, *y));
  return std::optional<ops::Point>(ops::Point{xi, yi});
}

// The store of a source argument, or the code of what is wrong with it.
Result<std::variant<BitmapDataWrapper, int>> source_store(Activation& activation, std::span<const Value> args,
                                                          std::size_t i) {
  // Two kinds of failure leave here by different ways. A wrong source comes back as an int in the
  // variant, which the member hands to script as its answer, while a failed conversion travels in
  // the Result as an error.
  const Object object = OSTREL_TRY(args::get_object(activation, args, i));
  const auto store = store_of(object);
  if (!store) return kNotBitmap;
  if (store->read()->disposed()) return kDisposed;
  return *store;
}

// The source store, rectangle and destination point of the copies.
struct Source {
  BitmapDataWrapper store;
  ops::Rect rect;
  ops::Point point;
};
// The destination point as the copies read it: saturating, or as ints.
enum class PointForm : std::uint8_t { Saturating, Int };

// Reads arguments 0, 1 and 2 in that order and stops at the first one that is wrong. With a
// disposed source, neither the rectangle nor the point is touched, so none of their getters run.
Result<std::variant<Source, int>> source_of(Activation& activation, std::span<const Value> args,
                                            PointForm form = PointForm::Saturating) {
  const auto store = OSTREL_TRY(source_store(activation, args, 0));
  if (const auto* code = std::get_if<int>(&store)) return *code;
  const auto rect = OSTREL_TRY(rectangle_arg(activation, args, 1));
  if (!rect) return kNotRectangle;
  // Unlike the rectangle, the point has no presence test and no code of its own: whatever its "x"
  // and "y" read as is converted.
  const Object point_object = OSTREL_TRY(args::get_object(activation, args, 2));
  ops::Point point;
  // copyChannel is the one member here that asks for the Int form; the other copies take the
  // default.
  if (form == PointForm::Saturating) {
    point = OSTREL_TRY(point_of(activation, point_object));
  } else {
    point.x = OSTREL_TRY(int_of(activation, OSTREL_TRY(point_object.get(activation, key(activation, "x")))));
    point.y = OSTREL_TRY(int_of(activation, OSTREL_TRY(point_object.get(activation, key(activation, "y")))));
  }
  return Source{std::get<BitmapDataWrapper>(store), *rect, point};
}

// Reads a member's source arguments into `source`, or returns the code.
#define OSTREL_BITMAP_SOURCE(source, ...)                                       \
  auto source##_read = OSTREL_TRY(source_of(activation, __VA_ARGS__));          \
  if (const auto* code = std::get_if<int>(&source##_read)) return Value(*code); \
  const Source& source = std::get<Source>(source##_read)

// A ColorTransform object's values as the pixel operations take them: the
// multipliers in 8.8 fixed point and the offsets, each held to 16 bits.
std::optional<swf::ColorTransform> color_transform_of(Value value) {
  // A value that is not an object, or an object without color transform channels, gives none.
  // Members differ in what they do then: colorTransform answers a code, while draw keeps its
  // default transform.
  const auto object = value.as_object();
  if (!object) return std::nullopt;
  const auto channels = color_transform::channels_of(*object);
  if (!channels) return std::nullopt;
  const auto held = [](double v) {
    // The clamp comes before the cast because converting a double outside the 16-bit range is
    // undefined in C++. NaN is replaced by 0 for the same reason, as clamping would let it
    // through.
    return static_cast<std::int16_t>(std::isnan(v) ? 0.0 : std::trunc(std::clamp(v, -32768.0, 32767.0)));
  };
  const auto& c = *channels;
  swf::ColorTransform t;
  // The channels hold the four multipliers first and the four offsets after them, both as red,
  // green, blue, alpha. A multiplier of 1 becomes raw 256 and 0.5 becomes 128, while 200 would be
  // 51200 and is held at 32767.
  t.r_multiply = swf::Fixed8::from_raw(held(c[0] * 256));
  t.g_multiply = swf::Fixed8::from_raw(held(c[1] * 256));
  t.b_multiply = swf::Fixed8::from_raw(held(c[2] * 256));
  t.a_multiply = swf::Fixed8::from_raw(held(c[3] * 256));
  t.r_add = held(c[4]);
  t.g_add = held(c[5]);
  t.b_add = held(c[6]);
  t.a_add = held(c[7]);
  return t;
}

// channelOptions: ToNumber, non-finite 0, modulo 256, the low four bits.
Result<std::uint32_t> channels_of(Activation& activation, std::span<const Value> args, std::size_t i) {
  // Only a missing argument selects the default of red, green and blue. An undefined that was
  // actually passed goes on to the conversion and ends up as 0, which is no channel at all.
  if (args.size() <= i) return kRgbChannels;
  const double n = OSTREL_TRY(args[i].to_number(activation));
  if (!std::isfinite(n)) return 0u;
  // The value 23 keeps its low four bits and gives 7.
  return (args::to_uint32(n) % 256) & 0xF;
}

// A new object for a store made by a member, inheriting like the receiver.
Value object_for(Activation& activation, Object self, BitmapDataWrapper store) {
  // The new object takes the receiver's own stored __proto__, so a bitmap made from a subclass
  // instance inherits from that subclass. No constructor is run for it.
  const auto proto = self.get_local_stored(activation, activation.common().str_dunder_proto());
  return Value(Object::make(activation.strings(), proto, native::BitmapData{store}));
}

Result<Value> new_rectangle(Activation& activation, double x, double y, double width, double height) {
  const Value values[] = {Value(x), Value(y), Value(width), Value(height)};
  // The script's Rectangle constructor builds the result, so this can fail like any other call,
  // and the callers return its result unchanged.
  return activation.prototypes().rectangle_constructor.construct(activation, values);
}

bool size_allowed(std::uint8_t version, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return false;
  // The product is formed in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and pass the
  // pixel limits below.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // Up to version 9 the sides alone are limited. Versions 10 to 12 also limit the area: 8191 by
  // 2048 is 16,775,168 pixels and is allowed, while 8191 by 2049 is 16,783,359 and is refused.
  // Later versions keep both kinds of limit with larger numbers.
  if (version <= 9) return width <= 2880 && height <= 2880;
  if (version <= 12) return width <= 8191 && height <= 8191 && pixels <= 16'777'215;
  return width <= 107'374'182 && height <= 107'374'182 && pixels <= 536'870'911;
}

// ----- properties -----

Result<Value> get_width(Activation&, Object self, std::span<const Value>) {
  // A property getter has no arguments to count, hence the empty span and the 0.
  const auto store = receiver(self, {}, 0);
  return store ? Value(static_cast<double>(store->read()->width())) : Value(kNotLive);
}

Result<Value> get_height(Activation&, Object self, std::span<const Value>) {
  const auto store = receiver(self, {}, 0);
  return store ? Value(static_cast<double>(store->read()->height())) : Value(kNotLive);
}

Result<Value> get_transparent(Activation&, Object self, std::span<const Value>) {
  const auto store = receiver(self, {}, 0);
  return store ? Value(store->read()->transparent()) : Value(kNotLive);
}

Result<Value> get_rectangle(Activation& activation, Object self, std::span<const Value>) {
  const auto store = receiver(self, {}, 0);
  if (!store) return Value(kNotLive);
  const auto data = store->read();
  const double width = data->width();
  const double height = data->height();
  return new_rectangle(activation, 0, 0, width, height);
}

// ----- single pixels -----

// The arguments of the members on one pixel: x and y as ints, and the
// colour (u32) of those that take one.
struct PixelCall {
  BitmapDataWrapper store;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t colour = 0;
  // A negative coordinate turns into a very large one, -1 giving 4294967295. That is beyond any
  // width or height size_allowed accepts, so a test against the bitmap's size also rejects
  // negatives. scroll uses the signed fields instead, because there the numbers are distances.
  std::uint32_t ux() const { return static_cast<std::uint32_t>(x); }
  std::uint32_t uy() const { return static_cast<std::uint32_t>(y); }
};
// None when the receiver is not live or an argument is missing.
Result<std::optional<PixelCall>> pixel_call(Activation& activation, Object self, std::span<const Value> args,
                                            bool with_colour) {
  // The receiver and the argument count are settled before any argument is converted, so a refused
  // call runs no conversions.
  const auto store = receiver(self, args, with_colour ? 3 : 2);
  if (!store) return std::optional<PixelCall>();
  PixelCall call{*store};
  call.x = OSTREL_TRY(int_of(activation, args[0]));
  call.y = OSTREL_TRY(int_of(activation, args[1]));
  if (with_colour) call.colour = OSTREL_TRY(u32_of(activation, args[2]));
  return std::optional<PixelCall>(call);
}

Result<Value> get_pixel(Activation& activation, Object self, std::span<const Value> args) {
  const auto p = OSTREL_TRY(pixel_call(activation, self, args, false));
  if (!p) return Value(kNotLive);
  auto cx = context_of(activation);
  // The colour goes to script as the operation's result turned into a double, without the signed
  // step that getPixel32 adds.
  return Value(static_cast<double>(ops::get_pixel(cx, p->store, p->ux(), p->uy())));
}

Result<Value> get_pixel32(Activation& activation, Object self, std::span<const Value> args) {
  const auto p = OSTREL_TRY(pixel_call(activation, self, args, false));
  if (!p) return Value(kNotLive);
  auto cx = context_of(activation);
  // The colour passes through a signed 32-bit integer, so one with its top alpha bit set reaches
  // script as a negative number: 0xFF000000 is answered as -16777216 and 0xFFFFFFFF as -1.
  return Value(static_cast<double>(static_cast<std::int32_t>(ops::get_pixel32(cx, p->store, p->ux(), p->uy()))));
}

// The store order of a script colour: red in the low byte, alpha on top.
std::uint32_t store_order(std::uint32_t argb) {
  // The alpha byte stays on top while red and blue change places: 0xFF112233 becomes 0xFF332211.
  const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF, a = argb >> 24;
  return r | (g << 8) | (b << 16) | (a << 24);
}

Result<Value> set_pixel(Activation& activation, Object self, std::span<const Value> args) {
  const auto p = OSTREL_TRY(pixel_call(activation, self, args, true));
  if (!p) return Value(kNotLive);
  auto cx = context_of(activation);
  // The colour is reordered for this operation, whereas setPixel32 passes the script's value
  // through untouched. Swapping the two conventions would exchange red and blue.
  ops::set_pixel(cx, p->store, p->ux(), p->uy(), store_order(p->colour));
  return Value(0);
}

Result<Value> set_pixel32(Activation& activation, Object self, std::span<const Value> args) {
  const auto p = OSTREL_TRY(pixel_call(activation, self, args, true));
  if (!p) return Value(kNotLive);
  auto cx = context_of(activation);
  ops::set_pixel32(cx, p->store, p->ux(), p->uy(), p->colour);
  return Value(0);
}

Result<Value> flood_fill(Activation& activation, Object self, std::span<const Value> args) {
  const auto p = OSTREL_TRY(pixel_call(activation, self, args, true));
  if (!p) return Value(kNotLive);
  auto cx = context_of(activation);
  // The fill reports no change of its own: a change is a start pixel that
  // did not hold the colour already.
  const bool inside = p->store.read()->contains(p->ux(), p->uy());
  // The pixel is read back through the same call before and after the fill, so both values have
  // been through the same storage. Comparing with the script's colour instead could differ just
  // because of how the store holds it.
  const std::uint32_t before = ops::get_pixel32(cx, p->store, p->ux(), p->uy());
  ops::flood_fill(cx, p->store, p->ux(), p->uy(), p->colour);
  const std::uint32_t after = ops::get_pixel32(cx, p->store, p->ux(), p->uy());
  // The answer is 1 only if the start pixel lies inside and its colour changed. Filling an area
  // with the colour it already has gives 0.
  return Value(inside && before != after ? 1 : 0);
}

Result<Value> scroll(Activation& activation, Object self, std::span<const Value> args) {
  const auto p = OSTREL_TRY(pixel_call(activation, self, args, false));
  if (!p) return Value(kNotLive);
  auto cx = context_of(activation);
  // pixel_call is used here just for its two integers, which are the signed horizontal and
  // vertical distances.
  ops::scroll(cx, p->store, p->x, p->y);
  return Value(0);
}

// ----- fills and searches -----

Result<Value> fill_rect(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 2);
  if (!store) return Value(kNotLive);
  const auto rect = OSTREL_TRY(rectangle_arg(activation, args, 0));
  // A rectangle lacking one of its four properties is answered with -1 here, not with the -4 of
  // the members that copy from a source. The colour has not been converted at that point.
  if (!rect) return Value(kNotLive);
  const std::uint32_t colour = OSTREL_TRY(u32_of(activation, args[1]));
  auto cx = context_of(activation);
  ops::fill_rect(cx, *store, *rect, colour);
  return Value(0);
}

Result<Value> get_color_bounds_rect(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 2);
  if (!store) return Value(kNotLive);
  const std::uint32_t mask = OSTREL_TRY(u32_of(activation, args[0]));
  const std::uint32_t colour = OSTREL_TRY(u32_of(activation, args[1]));
  // Without a third argument the search is for pixels that match. The truth of a passed value
  // depends on the SWF version, which is why the version is handed over.
  const bool find_colour = args.size() > 2 ? args[2].as_bool(activation.swf_version()) : true;
  auto cx = context_of(activation);
  const ops::Rect r = ops::color_bounds_rect(cx, *store, find_colour, mask, colour);
  return new_rectangle(activation, r.x, r.y, r.width, r.height);
}

Result<Value> color_transform(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 2);
  if (!store) return Value(kNotLive);
  const auto rect = OSTREL_TRY(rectangle_arg(activation, args, 0));
  // The codes in this member go by argument: -2 for the rectangle and -3 for the transform. The
  // rectangle is read first, so it decides when both are wrong.
  if (!rect) return Value(kNotBitmap);
  const auto transform = color_transform_of(args[1]);
  if (!transform) return Value(kDisposed);
  // The region starts at the rectangle's corner held to the store, and ends
  // where the rectangle does (32-bit sums, as scripts compute them).
  const auto x_max = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect->x) +
                                               static_cast<std::uint32_t>(rect->width));
  const auto y_max = static_cast<std::int32_t>(static_cast<std::uint32_t>(rect->y) +
                                               static_cast<std::uint32_t>(rect->height));
  const auto data_width = static_cast<std::int64_t>(store->read()->width());
  const auto data_height = static_cast<std::int64_t>(store->read()->height());
  // The region's fields are unsigned, so each edge is held between 0 and the bitmap's size before
  // the cast. A negative edge would otherwise become a huge one.
  const auto clamp_to = [](std::int64_t v, std::int64_t limit) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, limit));
  };
  render::PixelRegion region;
  // On a bitmap 100 wide, a rectangle with x -10 and width 30 has its right edge at 20, so columns
  // 0 to 20 are covered rather than a full 30.
  region.x_min = clamp_to(std::max(rect->x, 0), data_width);
  region.y_min = clamp_to(std::max(rect->y, 0), data_height);
  region.x_max = clamp_to(x_max, data_width);
  region.y_max = clamp_to(y_max, data_height);
  // A negative width can put the right edge left of the start. With x 150 and width -100 on a
  // bitmap 100 wide, x_min is 100 and x_max 50; raising x_max to 100 makes the region empty
  // instead of inverted.
  if (region.x_max < region.x_min) region.x_max = region.x_min;
  if (region.y_max < region.y_min) region.y_max = region.y_min;
  auto cx = context_of(activation);
  ops::color_transform(cx, *store, region, *transform);
  // Here -1 is the answer after the work is done as well, so it does not tell script that the
  // receiver was refused. copyChannel, paletteMap and merge end the same way.
  return Value(kNotLive);
}

// ----- copies and channels -----

Result<Value> copy_pixels(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 3);
  if (!store) return Value(kNotLive);
  OSTREL_BITMAP_SOURCE(source, args);
  // Kept optional because the default depends on which copy is made below: false without an alpha
  // source and true with one. Only a sixth argument overrides it.
  std::optional<bool> merge_alpha;
  if (args.size() >= 6) merge_alpha = args::get_bool(activation, args, 5);
  const Object alpha_object = OSTREL_TRY(args::get_object(activation, args, 3));
  const auto alpha_store = store_of(alpha_object);
  auto cx = context_of(activation);
  // A fourth argument that is no bitmap, or a disposed one, is not an error. The call falls back
  // to the plain copy, and the alpha point is then not read at all.
  if (!alpha_store || alpha_store->read()->disposed()) {
    ops::copy_pixels(cx, *store, source.store, source.rect, source.point, merge_alpha.value_or(false));
    return Value(0);
  }
  const Object alpha_point_object = OSTREL_TRY(args::get_object(activation, args, 4));
  const ops::Point alpha_point = OSTREL_TRY(point_of(activation, alpha_point_object));
  ops::copy_pixels_with_alpha_source(cx, *store, source.store, source.rect, source.point, *alpha_store, alpha_point,
                                     merge_alpha.value_or(true));
  return Value(0);
}

Result<Value> copy_channel(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 5);
  if (!store) return Value(kNotLive);
  OSTREL_BITMAP_SOURCE(source, args, PointForm::Int);
  // The channel numbers go to the operation as full 32-bit values; nothing is masked here, unlike
  // the channel options of the noise members.
  const std::uint32_t source_channel = OSTREL_TRY(u32_of(activation, args[3]));
  const std::uint32_t destination_channel = OSTREL_TRY(u32_of(activation, args[4]));
  auto cx = context_of(activation);
  ops::copy_channel(cx, *store, source.store, source.rect, source.point, source_channel, destination_channel);
  return Value(kNotLive);
}

Result<Value> threshold(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 5);
  if (!store) return Value(kNotLive);
  OSTREL_BITMAP_SOURCE(source, args);
  const AvmString operation = OSTREL_TRY(args[3].to_string(activation));
  ops::ThresholdTest test;
  // An operator text that is not recognised counts as "less than" rather than being refused.
  test.operation = ops::threshold_operation_from_wstr(operation.as_wstr()).value_or(ops::ThresholdOperation::LessThan);
  test.threshold = OSTREL_TRY(args::get_u32(activation, args, 4));
  test.colour = OSTREL_TRY(args::get_u32(activation, args, 5));
  // A missing mask lets all 32 bits take part in the comparison.
  test.mask = args.size() > 6 ? OSTREL_TRY(args::get_u32(activation, args, 6)) : 0xFFFFFFFFu;
  test.copy_source = args::get_bool(activation, args, 7);
  auto cx = context_of(activation);
  return Value(static_cast<double>(ops::threshold(cx, *store, source.store, source.rect, source.point, test)));
}

Result<Value> pixel_dissolve(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 4);
  if (!store) return Value(kNotLive);
  OSTREL_BITMAP_SOURCE(source, args);
  const std::uint32_t seed = OSTREL_TRY(args[3].to_u32(activation));
  // With exactly four arguments nothing is drawn, but the seed has already been converted, so a
  // conversion error still surfaces.
  if (args.size() == 4) return Value(0);
  const std::uint32_t pixels = OSTREL_TRY(args::get_u32(activation, args, 4));
  const std::uint32_t fill = args.size() > 5 ? OSTREL_TRY(args::get_u32(activation, args, 5)) : 0u;
  auto cx = context_of(activation);
  // The seed and the pixel count are read as unsigned and handed over as signed with the same
  // bits, so 4294967295 arrives as -1. The operation's own number is returned to script.
  const std::int32_t next = ops::pixel_dissolve(cx, *store, source.store, source.rect, source.point,
                                                static_cast<std::int32_t>(seed), static_cast<std::int32_t>(pixels),
                                                fill);
  return Value(static_cast<double>(next));
}

// A palette table from an argument: an object's elements 0..255 read whole
// (the operation adds the four tables' entries as one colour), anything else
// the channel unchanged.
Result<std::optional<ops::PaletteTable>> palette_table(Activation& activation, std::span<const Value> args,
                                                       std::size_t i) {
  const Value value = at(args, i);
  if (!value.is_object()) return std::optional<ops::PaletteTable>();
  const Object object = value.as_object_unchecked();
  ops::PaletteTable table{};
  // All 256 elements are converted whatever the object's length is, so the cost of a call is
  // fixed, and an error in one element abandons the whole call before any pixel changes.
  for (std::int32_t k = 0; k < 256; ++k)
    table[static_cast<std::size_t>(k)] = OSTREL_TRY(u32_of(activation, get_element(activation, object, k)));
  return std::optional<ops::PaletteTable>(table);
}

Result<Value> palette_map(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 4);
  if (!store) return Value(kNotLive);
  OSTREL_BITMAP_SOURCE(source, args);
  ops::PaletteTables tables;
  // Only four arguments are required, yet the tables sit at positions 3 to 6. Each one is optional
  // on its own, so a script can remap blue alone by passing something other than an object for red
  // and green.
  tables.red = OSTREL_TRY(palette_table(activation, args, 3));
  tables.green = OSTREL_TRY(palette_table(activation, args, 4));
  tables.blue = OSTREL_TRY(palette_table(activation, args, 5));
  tables.alpha = OSTREL_TRY(palette_table(activation, args, 6));
  auto cx = context_of(activation);
  ops::palette_map(cx, *store, source.store, source.rect, source.point, tables);
  return Value(kNotLive);
}

Result<Value> merge(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 6);
  if (!store) return Value(kNotLive);
  OSTREL_BITMAP_SOURCE(source, args);
  // The operation holds each multiplier to 0..256, so the 32-bit value is
  // first held to what a signed multiplier can say.
  const auto multiplier = [](std::uint32_t m) { return static_cast<std::int32_t>(std::min<std::uint32_t>(m, 256)); };
  ops::MergeMultipliers multipliers;
  // The limit is applied while the number is still unsigned: 4294967295 becomes 256, where a
  // direct cast would have made it -1, which the operation would hold to 0.
  multipliers.red = multiplier(OSTREL_TRY(u32_of(activation, args[3])));
  multipliers.green = multiplier(OSTREL_TRY(u32_of(activation, args[4])));
  multipliers.blue = multiplier(OSTREL_TRY(u32_of(activation, args[5])));
  // An alpha multiplier that was not given counts as 255, one less than the largest value of 256.
  multipliers.alpha = args.size() > 6 ? multiplier(OSTREL_TRY(u32_of(activation, args[6]))) : 255;
  auto cx = context_of(activation);
  ops::merge(cx, *store, source.store, source.rect, source.point, multipliers);
  return Value(kNotLive);
}

// The source rectangle of applyFilter: each value held to what the
// operation's signed 32-bit fields can carry (negative and NaN 0).
Result<ops::Rect> filter_rect_of(Activation& activation, Object object) {
  static constexpr std::string_view kNames[] = {"x", "y", "width", "height"};
  std::array<std::int32_t, 4> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double n = OSTREL_TRY(OSTREL_TRY(object.get(activation, key(activation, kNames[i]))).to_number(activation));
    // NaN is sorted out first because clamping would not remove it, and the clamp must precede the
    // cast to keep it in range. So -5 gives 0, 3.9 gives 3 and infinity gives 2147483647.
    v[i] = std::isnan(n) ? 0 : static_cast<std::int32_t>(std::clamp(n, 0.0, 2147483647.0));
  }
  return ops::Rect{v[0], v[1], v[2], v[3]};
}

Result<Value> apply_filter(Activation& activation, Object self, std::span<const Value> args) {
  // No arguments are counted here. A missing source is left to source_store, and the others are
  // fetched with at() and coerced one after another.
  const auto store = receiver(self, args, 0);
  if (!store) return Value(kNotLive);
  const auto source = OSTREL_TRY(source_store(activation, args, 0));
  if (const auto* code = std::get_if<int>(&source)) return Value(*code);
  const Object rect_object = OSTREL_TRY(at(args, 1).coerce_to_object(activation));
  const ops::Rect rect = OSTREL_TRY(filter_rect_of(activation, rect_object));
  const Object point_object = OSTREL_TRY(at(args, 2).coerce_to_object(activation));
  const ops::Point point = OSTREL_TRY(point_of(activation, point_object));
  const Object filter_object = OSTREL_TRY(at(args, 3).coerce_to_object(activation));
  auto filter = bitmap_filter::avm1_to_filter(activation, filter_object);
  // The filter is converted last, so the source, rectangle and point have been read by then, and
  // their errors or codes come first. An object that yields no filter is answered with -1 and
  // nothing is drawn.
  if (!filter) return Value(kNotLive);
  auto cx = context_of(activation);
  ops::apply_filter(cx, *store, std::get<BitmapDataWrapper>(source), rect, point, std::move(*filter));
  return Value(0);
}

// ----- noise -----

Result<Value> perlin_noise(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 6);
  if (!store) return Value(kNotLive);
  ops::PerlinNoise noise;
  noise.base_x = OSTREL_TRY(args[0].to_number(activation));
  noise.base_y = OSTREL_TRY(args[1].to_number(activation));
  // A negative octave count is raised to 0 before the cast, which would otherwise turn -1 into
  // 4294967295 octaves. With 0 octaves the offsets argument is not looked at.
  noise.octaves = static_cast<std::uint32_t>(std::max(OSTREL_TRY(int_of(activation, args[2])), 0));
  noise.seed = static_cast<std::int32_t>(OSTREL_TRY(args::get_u32(activation, args, 3)));
  noise.stitch = args::get_bool(activation, args, 4);
  noise.fractal_noise = args::get_bool(activation, args, 5);
  noise.channels = OSTREL_TRY(channels_of(activation, args, 6));
  noise.grayscale = args::get_bool(activation, args, 7);
  // The operation uses at most its octave cap, so no more offsets are read:
  // a script's count alone would otherwise ask for billions of reads.
  const std::uint32_t offsets_read = std::min(noise.octaves, kestrune::bitmap::Turbulence::MAX_OCTAVES);
  std::vector<kestrune::bitmap::Turbulence::Offset> offsets(offsets_read);
  if (offsets_read > 0) {
    const Object list = OSTREL_TRY(args::get_object(activation, args, 8));
    for (std::uint32_t i = 0; i < offsets_read; ++i) {
      const Value element = get_element(activation, list, static_cast<std::int32_t>(i));
      const auto point = element.as_object();
      // An element that is no object keeps the default offset its slot was created with, and the
      // octaves after it still get their own entries.
      if (!point) continue;
      offsets[i].x = OSTREL_TRY(geometry::read_number(activation, *point, "x"));
      offsets[i].y = OSTREL_TRY(geometry::read_number(activation, *point, "y"));
    }
  }
  noise.offsets = offsets;
  auto cx = context_of(activation);
  ops::perlin_noise(cx, *store, noise);
  return Value(0);
}

// A byte bound of noise: an int held to 0..255, a non-finite value none.
Result<std::optional<std::uint32_t>> byte_bound(Activation& activation, Value value) {
  const double n = OSTREL_TRY(value.to_number(activation));
  // None lets each bound choose its own fallback in noise: the low one becomes 0, and the high one
  // becomes equal to the low.
  if (!std::isfinite(n)) return std::optional<std::uint32_t>();
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(std::clamp(args::to_int32(n), 0, 255)));
}

Result<Value> noise(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 1);
  if (!store) return Value(kNotLive);
  const std::uint32_t seed = OSTREL_TRY(args::get_u32(activation, args, 0));
  const std::uint32_t low = OSTREL_TRY(byte_bound(activation, at(args, 1))).value_or(0);
  std::uint32_t high = 255;
  // The upper bound is raised to the lower when it is smaller, so the range is never inverted: low
  // 200 and high 100 give 200 to 200. Without a third argument the upper bound stays 255.
  if (args.size() >= 3) high = std::max(OSTREL_TRY(byte_bound(activation, args[2])).value_or(low), low);
  const std::uint32_t channels = OSTREL_TRY(channels_of(activation, args, 3));
  const bool grayscale = args::get_bool(activation, args, 4);
  auto cx = context_of(activation);
  ops::noise(cx, *store, static_cast<std::int32_t>(seed), low, high, channels, grayscale);
  return Value(0);
}

// ----- draw -----

// The clip rectangle in twips: own x, y, width and height (ints), times 20
// with saturation; none when any is missing or a conversion throws.
std::optional<swf::Rectangle> clip_rect_of(Activation& activation, Value value) {
  const auto object = value.coerce_to_object(activation);
  if (!object) return std::nullopt;
  static constexpr std::string_view kNames[] = {"x", "y", "width", "height"};
  // Held in 64 bits so that x plus width, and the product with 20 below, cannot overflow before
  // the final clamp. An x of 2147483647 with a width of 1 still sums correctly.
  std::array<std::int64_t, 4> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto stored = object->get_local_stored(activation, key(activation, kNames[i]));
    if (!stored) return std::nullopt;
    const auto n = int_of(activation, *stored);
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  // 107374182 pixels are 2147483640 twips and fit; one pixel more would be 2147483660 and is held
  // at 2147483647.
  const auto twips = [](std::int64_t pixels) {
    return swf::Twips(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        pixels * 20, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
  };
  swf::Rectangle r;
  r.x_min = twips(v[0]);
  r.y_min = twips(v[1]);
  // The far edge is summed in pixels and converted once: x 10 and width 30 give 800 twips.
  r.x_max = twips(v[0] + v[2]);
  r.y_max = twips(v[1] + v[3]);
  return r;
}

swf::BlendMode swf_blend_mode(BlendMode mode) {
  // This machine's modes run in SWF order without the unused code 1.
  const auto index = static_cast<std::uint8_t>(mode);
  // Index 0 stays 0 and each later one moves up by one, so index 1 becomes code 2 and index 2
  // becomes code 3.
  return static_cast<swf::BlendMode>(index == 0 ? 0 : index + 1);
}

Result<Value> draw(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 0);
  if (!store) return Value(kNotLive);
  // Each option keeps its default unless the argument is there and usable. They are all read
  // before the source, so their getters run and a bad blend mode is logged even when the source is
  // refused afterwards.
  ops::DrawOptions options;
  if (args.size() >= 2) {
    // A failure to make the matrix argument an object is dropped and the default matrix stays. The
    // source below is treated differently: its failure ends the call.
    const auto object = args[1].coerce_to_object(activation);
    if (object)
      if (const auto m = matrix::object_to_matrix(activation, *object)) options.transform.matrix = *m;
  }
  if (args.size() >= 3)
    if (const auto t = color_transform_of(args[2])) options.transform.color_transform = *t;
  if (args.size() >= 4) {
    const auto mode = args[3].as_blend_mode();
    if (mode) {
      options.blend_mode = swf_blend_mode(*mode);
    } else {
      base::log::error(kLog, "Unknown blend mode {}", value_debug(args[3]));
    }
  }
  if (args.size() >= 5) options.clip = clip_rect_of(activation, args[4]);
  if (args.size() >= 6) options.smoothing = args[5].as_bool(activation.swf_version());
  options.quality = activation.context().display.quality();

  const Object source_object = OSTREL_TRY(at(args, 0).coerce_to_object(activation));
  std::optional<ops::DrawSource> source;
  // A bitmap is looked for first and a display object second. Anything else is answered with -2, a
  // disposed bitmap with -3.
  if (const auto source_store = store_of(source_object)) {
    if (source_store->read()->disposed()) return Value(kDisposed);
    source = *source_store;
  } else if (const auto handle = source_object.native().display_object()) {
    source = display_object_of(*handle);
  } else {
    return Value(kNotBitmap);
  }
  auto cx = context_of(activation);
  // A true result is only logged; script gets undefined whether or not the backend could draw.
  if (ops::draw(cx, *store, *source, options, activation.context().player.draw_scene()))
    base::log::error(kLog, "Render backend does not support BitmapData.draw");
  return Value();
}

// ----- the others -----

Result<Value> hit_test(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 3);
  if (!store) return Value(kNotLive);
  const Object first_object = OSTREL_TRY(args::get_object(activation, args, 0));
  const auto first = OSTREL_TRY(own_point_of(activation, first_object));
  if (!first) return Value(kNotBitmap);
  const auto threshold_of = [&](std::size_t i) -> Result<std::uint32_t> {
    // The value is read as signed before it is held to a byte, so 0xFFFFFFFF counts as -1 and
    // gives 0, while 300 gives 255.
    const auto t = static_cast<std::int32_t>(OSTREL_TRY(args::get_u32(activation, args, i)));
    return static_cast<std::uint32_t>(std::clamp(t, 0, 255));
  };
  const std::uint32_t first_threshold = OSTREL_TRY(threshold_of(1));
  const Object second = OSTREL_TRY(args::get_object(activation, args, 2));
  auto cx = context_of(activation);
  // The second object decides the kind of test. A bitmap is compared pixel by pixel at its own
  // point and threshold; any other object is taken as a point or rectangle by the properties it
  // owns.
  if (const auto other = store_of(second)) {
    if (other->read()->disposed()) return Value(kDisposed);
    const Object point_object = OSTREL_TRY(args::get_object(activation, args, 3));
    auto point = OSTREL_TRY(own_point_of(activation, point_object));
    if (!point) {
      // A second point that was left out means the default point, but one that was passed without
      // its own "x" and "y" is refused with -4.
      if (args.size() > 3) return Value(kNotRectangle);
      point = ops::Point{};
    }
    const std::uint32_t second_threshold = OSTREL_TRY(threshold_of(4));
    return Value(ops::hit_test_bitmapdata(cx, *store, first->x, first->y, first_threshold, *other, point->x, point->y,
                                          second_threshold));
  }
  static constexpr std::string_view kNames[] = {"x", "y", "width", "height"};
  std::array<std::optional<Value>, 4> v;
  // Only values stored on the object itself count here, unlike in rectangle_of, so inherited ones
  // are treated as missing.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = second.get_local_stored(activation, key(activation, kNames[i]));
  if (!v[0] || !v[1]) return Value(kDisposed);
  const std::int32_t x = OSTREL_TRY(int_of(activation, *v[0]));
  const std::int32_t y = OSTREL_TRY(int_of(activation, *v[1]));
  // Offsets from the first point wrap as the script's 32-bit sums do.
  const auto dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) - static_cast<std::uint32_t>(first->x));
  // The tests work in the bitmap's own coordinates: with the first point at x 10, a target at x 25
  // is tested at column 15.
  const auto dy = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(first->y));
  // With neither width nor height the object is a point, with both it is a rectangle, and with
  // just one of them it is refused with -3.
  if (!v[2] && !v[3]) return Value(ops::hit_test_point(cx, *store, first_threshold, dx, dy));
  if (!v[2] || !v[3]) return Value(kDisposed);
  const std::int32_t width = OSTREL_TRY(int_of(activation, *v[2]));
  const std::int32_t height = OSTREL_TRY(int_of(activation, *v[3]));
  return Value(ops::hit_test_rectangle(cx, *store, first_threshold, ops::Rect{dx, dy, width, height}));
}

Result<Value> clone(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 0);
  if (!store) return Value(kNotLive);
  auto cx = context_of(activation);
  auto copy = store->clone(cx);
  // A copy that cannot be made is logged and answered with undefined, not with a code, so script
  // sees a different result than for a disposed receiver.
  if (!copy) {
    const auto data = store->read();
    base::log::warn(kLog, "Invalid BitmapData size: {}x{}", data->width(), data->height());
    return Value();
  }
  return object_for(activation, self, *copy);
}

Result<Value> dispose(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 0);
  if (!store) return Value(kNotLive);
  // The script object keeps its store, and only the store's content is given up. Since receiver()
  // tests for that, later calls on the object answer -1, a second dispose included.
  store->write(activation.mc())->dispose();
  return Value();
}

Result<Value> generate_filter_rect(Activation& activation, Object self, std::span<const Value> args) {
  if (!receiver(self, args, 0)) return Value(kNotLive);
  activation.context().player.encounter_stub("BitmapData", "generateFilterRect");
  return Value();
}

Result<Value> compare(Activation& activation, Object self, std::span<const Value> args) {
  const auto store = receiver(self, args, 1);
  if (!store) return Value(kNotLive);
  const Object other_object = OSTREL_TRY(args::get_object(activation, args, 0));
  const auto other = store_of(other_object);
  if (!other || other->read()->disposed()) return Value(kNotBitmap);
  // The width is compared before the height, so bitmaps that differ in both are answered with -3.
  if (other->read()->width() != store->read()->width()) return Value(kDisposed);
  if (other->read()->height() != store->read()->height()) return Value(kNotRectangle);
  auto cx = context_of(activation);
  // The result has two layers. The outer one is missing when no difference bitmap could be made,
  // which is logged and gives undefined. The inner one is empty when there is no difference, which
  // gives 0. Otherwise it holds the new bitmap's store.
  auto difference = ops::compare(cx, *store, *other);
  if (!difference) {
    const auto data = store->read();
    base::log::warn(kLog, "Invalid BitmapData size: {}x{}", data->width(), data->height());
    return Value();
  }
  if (!*difference) return Value(0);
  return object_for(activation, self, **difference);
}

// ----- the constructor's own -----

Result<Value> load_bitmap(Activation& activation, Object self, std::span<const Value> args) {
  const AvmString name = args.empty() ? activation.common().empty_string() : OSTREL_TRY(args[0].to_string(activation));
  // Only a display that keeps an AVM1 display list can say which movie the calling code belongs
  // to; any other host gives undefined.
  const auto* host = dynamic_cast<DisplayListHost*>(&activation.context().display);
  if (!host) return Value();
  const auto root = host->avm1_root(activation.base_clip());
  if (!root) return Value();
  // The name is looked up in the library of the movie at the root of the calling clip, so the same
  // name can find different bitmaps in different movies.
  const auto movie = display_object_of(*root).get().movie;
  const MovieLibrary* library = activation.context().player.library_for_movie(movie);
  if (!library) return Value();
  const auto character = library->character_by_export_name(name.as_wstr());
  // An exported character that is not a bitmap is treated like an unknown name.
  if (!character || !character->second->bitmap) return Value();
  auto decoded = character->second->bitmap->decode();
  if (!decoded) {
    base::log::error(kLog, "Failed to decode exported bitmap: {}", decoded.error().message());
    return Value();
  }
  auto data = BitmapData::from_pixels(activation.mc(), decoded->width(), decoded->height(), true,
                                      decoded->collect_pixels_u32(), BitmapData::SizedBy::Movie);
  if (!data) {
    base::log::warn(kLog, "Invalid BitmapData size: {}x{}", decoded->width(), decoded->height());
    return Value();
  }
  // The member sits on the constructor, so the receiver is the constructor itself, and its own
  // "prototype" is what the new bitmap inherits from. object_for reads __proto__ instead because
  // its receiver is an instance.
  const auto proto = self.get_local_stored(activation, activation.common().str_prototype());
  return Value(Object::make(activation.strings(), proto,
                            native::BitmapData{BitmapDataWrapper::make(activation.mc(), std::move(*data))}));
}

}  // namespace

#undef OSTREL_BITMAP_SOURCE

// A disposed store is returned too, which lets callers tell a disposed bitmap from an object that
// never was one. Use live_store_of where both should count as none.
std::optional<BitmapDataWrapper> store_of(Object object) {
  if (const auto* native = object.native().get<native::BitmapData>()) return native->data;
  return std::nullopt;
}

std::optional<BitmapDataWrapper> store_of(const Value& value) {
  const auto object = value.as_object();
  return object ? store_of(*object) : std::nullopt;
}

std::optional<BitmapDataWrapper> live_store_of(const Value& value) {
  const auto store = store_of(value);
  if (!store || store->read()->disposed()) return std::nullopt;
  return store;
}

// A refused size leaves the new object without a store (every member then
// answers -1); `new` gives back what a native constructor returns, so it is
// the object, not undefined.
Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  // With fewer than two arguments the object is left without a store, in the same state as after a
  // refused size, but nothing is logged.
  if (args.size() < 2) return Value(self);
  const std::uint32_t width = OSTREL_TRY(args::get_u32(activation, args, 0));
  const std::uint32_t height = OSTREL_TRY(args::get_u32(activation, args, 1));
  const bool transparent = args.size() > 2 ? args::get_bool(activation, args, 2) : true;
  // Without a fourth argument the bitmap starts out opaque white, and without a third it has an
  // alpha channel.
  const std::uint32_t fill = args.size() > 3 ? OSTREL_TRY(args::get_u32(activation, args, 3)) : 0xFFFFFFFFu;
  // Tested after all arguments are converted but before any memory is asked for, so an absurd size
  // costs nothing.
  if (!size_allowed(activation.swf_version(), width, height)) {
    base::log::warn(kLog, "Invalid BitmapData size: {}x{}", width, height);
    return Value(self);
  }
  // A size the rules allow may still be more than the arena's budget or the
  // system can give: the same refusal, never an abort.
  auto made = BitmapData::new_filled(activation.mc(), width, height, transparent, fill);
  if (!made) {
    base::log::warn(kLog, "Invalid BitmapData size: {}x{}", width, height);
    return Value(self);
  }
  // The store is attached as the last step, so an object never carries a half-made bitmap.
  self.set_native(activation.mc(), native::BitmapData{BitmapDataWrapper::make(activation.mc(), std::move(*made))});
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::property("width", get_width),
      decl::property("height", get_height),
      decl::property("transparent", get_transparent),
      decl::property("rectangle", get_rectangle),
      decl::method("getPixel", get_pixel),
      decl::method("setPixel", set_pixel),
      decl::method("fillRect", fill_rect),
      decl::method("copyPixels", copy_pixels),
      decl::method("applyFilter", apply_filter),
      decl::method("scroll", scroll),
      decl::method("threshold", threshold),
      decl::method("draw", draw),
      decl::method("pixelDissolve", pixel_dissolve),
      decl::method("getPixel32", get_pixel32),
      decl::method("setPixel32", set_pixel32),
      decl::method("floodFill", flood_fill),
      decl::method("getColorBoundsRect", get_color_bounds_rect),
      decl::method("perlinNoise", perlin_noise),
      decl::method("colorTransform", color_transform),
      decl::method("hitTest", hit_test),
      decl::method("paletteMap", palette_map),
      decl::method("merge", merge),
      decl::method("noise", noise),
      decl::method("copyChannel", copy_channel),
      decl::method("clone", clone),
      decl::method("dispose", dispose),
      decl::method("generateFilterRect", generate_filter_rect),
      decl::method("compare", compare),
  };
  // The count is checked at compile time, so an entry added or dropped without changing this
  // number stops the build.
  static_assert(std::size(t) == 28);
  return t;
}

std::span<const Declaration> constructor_declarations() {
  // The channel constants are single bits that script can add together: 1, 2 and 4 make the 7 of
  // kRgbChannels, and with 8 they fill the four bits channels_of keeps.
  static const Declaration t[] = {decl::value("RED_CHANNEL", Value(1)), decl::value("GREEN_CHANNEL", Value(2)),
                                  decl::value("BLUE_CHANNEL", Value(4)), decl::value("ALPHA_CHANNEL", Value(8)),
                                  decl::method("loadBitmap", load_bitmap)};
  return t;
}

}  // namespace kestrune::avm1::globals::bitmap_data

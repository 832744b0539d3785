// flash.display::BitmapData natives over many pixels: fills, scrolling,
// noise, colour transforms, copies between stores, the colour bounds, hit
// tests and comparison. Each checks and converts in its own order: the
// first failure throws before any pixel changes.
#include "core/avm2/globals/bitmap_data.hpp"

#include "bitmap_data_support.hpp"
#include "display_object_support.hpp"

#include <algorithm>
#include <limits>

#include "core/avm2/array_object.hpp"
#include "core/avm2/array_storage.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/bitmap/turbulence.hpp"
#include "core/display_object/bitmap.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2::globals::flash::display::bitmap_data {

namespace {

// A parameter that must be a BitmapData (the declared type lets only those
// and null through).
Result<BitmapDataWrapper> source_arg(Context& cx, const Value& value, std::string_view name) {
  // A value of another kind is reported as null too. Disposal is not tested here, so each caller
  // decides when, and whether, to call live on the source.
  const auto store = store_of(value);
  if (!store) return std::unexpected(null_parameter(cx, name));
  return *store;
}

// Called ahead of each conversion so that the error carries the parameter's own name.
Result<void> non_null(Context& cx, const Value& value, std::string_view name) {
  if (value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, name));
  return {};
}

Result<ops::Point> point_arg(Context& cx, const Value& value, std::string_view name) {
  OSTREL_TRY(non_null(cx, value, name));
  return point_from_object(cx, value);
}

// For stores that come in as arguments; compare also uses it on its receiver. The natives that
// call it place it so that errors come out in a set order.
Result<void> live(Context& cx, const BitmapDataWrapper& store) {
  if (is_disposed(store)) return std::unexpected(invalid_bitmap_data(cx));
  return {};
}

// Subtracts as unsigned because signed overflow is undefined: -2147483648 minus 1 wraps to
// 2147483647.
std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Capped before the cast, so 0x80000000 becomes 2147483647 and not a negative number.
std::int32_t saturating_i32(std::uint32_t n) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// One palette table from its Array argument; none for null (the channel
// maps to itself).
Result<std::optional<ops::PaletteTable>> palette_table(Context& cx, const Value& value) {
  // Any value that is not an Array counts as null here.
  const auto array = ArrayObject::from(value);
  if (!array) return std::optional<ops::PaletteTable>();
  ops::PaletteTable table{};
  // Always fills the whole table: a missing element converts from undefined to 0, and elements
  // past the table's size are not read.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Value element = array_object::get_element(*array, i).value_or(Value());
    table[i] = OSTREL_TRY(element.coerce_to_u32(cx));
  }
  return std::optional<ops::PaletteTable>(table);
}

// The other side of hitTest when it is a bitmap: a BitmapData, or a Bitmap
// display object's data.
std::optional<BitmapDataWrapper> hit_test_bitmap(const Value& value) {
  // A BitmapData is taken directly. For a display object the kind is tested before its bitmap
  // field is followed, and every other kind gives none.
  if (const auto store = store_of(value)) return store;
  const auto object = StageObject::display_object_of(value);
  if (!object || object->kind != DisplayObjectKind::Bitmap) return std::nullopt;
  return object->get().bitmap->bitmap_data;
}

}  // namespace

// The null check on rect comes before the receiver's, so a null rect is the error reported even
// when the store is disposed.
Result<Value> fill_rect(Context& cx, Value receiver, std::span<const Value> args) {
  OSTREL_TRY(non_null(cx, arg(args, 0), "rect"));
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Throws));
  if (!store) return Value();
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 0)));
  const std::uint32_t colour = OSTREL_TRY(uint_arg(cx, args, 1));
  BitmapContext context = bitmap_context(cx);
  ops::fill_rect(context, *store, rect, colour);
  return Value();
}

// Coordinates go through pixel_at, as for single pixels, and the colour is converted last; nothing
// is filled unless all three succeed.
Result<Value> flood_fill(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Answers));
  if (!store) return Value();
  const PixelAt at = OSTREL_TRY(pixel_at(cx, args));
  const std::uint32_t colour = OSTREL_TRY(uint_arg(cx, args, 2));
  BitmapContext context = bitmap_context(cx);
  ops::flood_fill(context, *store, at.x, at.y, colour);
  return Value();
}

Result<Value> scroll(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Throws));
  if (!store) return Value();
  const std::int32_t x = OSTREL_TRY(int_arg(cx, args, 0));
  const std::int32_t y = OSTREL_TRY(int_arg(cx, args, 1));
  BitmapContext context = bitmap_context(cx);
  // Both distances are passed on as signed and unclamped, so negative ones reach the operation as
  // they are.
  ops::scroll(context, *store, x, y);
  return Value();
}

Result<Value> noise(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Throws));
  if (!store) return Value();
  const std::int32_t seed = OSTREL_TRY(int_arg(cx, args, 0));
  // Only the low byte counts: 256 becomes 0 and 0x1FF becomes 255.
  const std::uint32_t low = OSTREL_TRY(uint_arg(cx, args, 1)) & 0xFF;
  // Raised to low so that the range is never inverted. With low 200 and high 300, the mask turns
  // 300 into 44 and the maximum makes it 200, leaving a single value.
  const std::uint32_t high = std::max(OSTREL_TRY(uint_arg(cx, args, 2)) & 0xFF, low);
  // Four bits are kept, one for each channel; 0x1F becomes 15.
  const std::uint32_t channels = OSTREL_TRY(uint_arg(cx, args, 3)) & 15;
  const bool grayscale = arg(args, 4).coerce_to_boolean();
  BitmapContext context = bitmap_context(cx);
  ops::noise(context, *store, seed, low, high, channels, grayscale);
  return Value();
}

// Gathers all settings into one PerlinNoise before the store is touched, so an argument or an
// offset that fails to convert leaves the pixels alone.
Result<Value> perlin_noise(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Answers));
  if (!store) return Value();
  ops::PerlinNoise noise;
  noise.base_x = OSTREL_TRY(arg(args, 0).as_f64(cx));
  noise.base_y = OSTREL_TRY(arg(args, 1).as_f64(cx));
  // Octaves past the cap are never computed, so their offsets are not read.
  noise.octaves = std::min(OSTREL_TRY(uint_arg(cx, args, 2)), kestrune::bitmap::Turbulence::MAX_OCTAVES);
  noise.seed = OSTREL_TRY(int_arg(cx, args, 3));
  noise.stitch = arg(args, 4).coerce_to_boolean();
  noise.fractal_noise = arg(args, 5).coerce_to_boolean();
  noise.channels = OSTREL_TRY(uint_arg(cx, args, 6)) & 15;
  noise.grayscale = arg(args, 7).coerce_to_boolean();
  // One offset for each octave left after the cap. Entries keep their initial value when the array
  // is missing, is too short, or holds something other than a Point at that index.
  std::vector<kestrune::bitmap::Turbulence::Offset> offsets(noise.octaves);
  if (const auto array = ArrayObject::from(arg(args, 8))) {
    // The class is fetched once, outside the loop, and each element must be an instance of it.
    const gc::Gc<Class> point_class = cx.avm2.classes().point->inner_class();
    for (std::uint32_t i = 0; i < noise.octaves; ++i) {
      const auto element = array_object::get_element(*array, i);
      if (!element || !element->is_object() || !element->is_of_type(point_class)) continue;
      // Coordinates are read as public properties, which can fail; the error then ends the call
      // before any noise is drawn.
      const Value x = OSTREL_TRY(element->get_public_property(cx.intern("x"), cx));
      offsets[i].x = OSTREL_TRY(x.as_f64(cx));
      const Value y = OSTREL_TRY(element->get_public_property(cx.intern("y"), cx));
      offsets[i].y = OSTREL_TRY(y.as_f64(cx));
    }
  }
  noise.offsets = offsets;
  BitmapContext context = bitmap_context(cx);
  ops::perlin_noise(context, *store, noise);
  return Value();
}

// Clips the rectangle here and passes the operation a region of edges, where the neighbouring
// natives pass a rectangle with an extent.
Result<Value> color_transform(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Answers));
  if (!store) return Value();
  OSTREL_TRY(non_null(cx, arg(args, 0), "rect"));
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 0)));
  OSTREL_TRY(non_null(cx, arg(args, 1), "colorTransform"));
  const swf::ColorTransform transform = OSTREL_TRY(geom::transform::color_transform_from_object(cx, arg(args, 1)));
  // The far edges wrap at 32 bits and are read unsigned, so a negative one
  // reaches the store's far edge.
  const std::uint32_t width = store->read()->width(), height = store->read()->height();
  // A negative start becomes 0, and a start past the store is pulled back to its size.
  const auto near_edge = [](std::int32_t n, std::uint32_t size) {
    return std::min(static_cast<std::uint32_t>(std::max(n, 0)), size);
  };
  // In a store 100 wide, start 10 with extent 5 ends at 15 and start -10 with extent 30 ends at
  // 20, but start -10 with extent 5 wraps to 4294967291 and so ends at 100.
  const auto far_edge = [](std::int32_t start, std::int32_t extent, std::uint32_t size) {
    return std::min(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(extent), size);
  };
  const render::PixelRegion region{near_edge(rect.x, width), near_edge(rect.y, height),
                                   far_edge(rect.x, rect.width, width), far_edge(rect.y, rect.height, height)};
  BitmapContext context = bitmap_context(cx);
  ops::color_transform(context, *store, region, transform);
  return Value();
}

// Both mask and colour are passed unsigned and unmasked, and the bounds found come back as a new
// Rectangle.
Result<Value> get_color_bounds_rect(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Answers));
  if (!store) return Value();
  const std::uint32_t mask = OSTREL_TRY(uint_arg(cx, args, 0));
  const std::uint32_t colour = OSTREL_TRY(uint_arg(cx, args, 1));
  const bool find_colour = arg(args, 2).coerce_to_boolean();
  BitmapContext context = bitmap_context(cx);
  const ops::Rect bounds = ops::color_bounds_rect(context, *store, find_colour, mask, colour);
  return display_natives::new_rectangle(cx, bounds.x, bounds.y, bounds.width, bounds.height);
}

// Without an alpha source this is a plain copy; with one, the alpha store and its own point go
// along too. The choice is made only after every argument has been converted.
Result<Value> copy_pixels(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Throws));
  if (!store) return Value();
  const BitmapDataWrapper source = OSTREL_TRY(source_arg(cx, arg(args, 0), "sourceBitmapData"));
  OSTREL_TRY(non_null(cx, arg(args, 1), "sourceRect"));
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 1)));
  const ops::Point point = OSTREL_TRY(point_arg(cx, arg(args, 2), "destPoint"));
  // Tested after the rectangle and the destination point, so a null destPoint is reported ahead of
  // a disposed source.
  OSTREL_TRY(live(cx, source));
  // A null alpha point means the alpha store's origin.
  const ops::Point alpha_point = arg(args, 4).is_null_or_undefined() ? ops::Point{}
                                                                     : OSTREL_TRY(point_from_object(cx, arg(args, 4)));
  const bool merge_alpha = arg(args, 5).coerce_to_boolean();
  BitmapContext context = bitmap_context(cx);
  // The alpha store is not tested for disposal: a disposed one is 0 x 0.
  if (const auto alpha = store_of(arg(args, 3)))
    ops::copy_pixels_with_alpha_source(context, *store, source, rect, point, *alpha, alpha_point, merge_alpha);
  else ops::copy_pixels(context, *store, source, rect, point, merge_alpha);
  return Value();
}

// The null check on the rectangle comes first, but its conversion waits until the destination
// point has been converted. The channel numbers go to the operation unchecked.
Result<Value> copy_channel(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Throws));
  if (!store) return Value();
  const BitmapDataWrapper source = OSTREL_TRY(source_arg(cx, arg(args, 0), "sourceBitmapData"));
  OSTREL_TRY(non_null(cx, arg(args, 1), "sourceRect"));
  const ops::Point point = OSTREL_TRY(point_arg(cx, arg(args, 2), "destPoint"));
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 1)));
  const std::uint32_t source_channel = OSTREL_TRY(uint_arg(cx, args, 3));
  const std::uint32_t destination_channel = OSTREL_TRY(uint_arg(cx, args, 4));
  BitmapContext context = bitmap_context(cx);
  ops::copy_channel(context, *store, source, rect, point, source_channel, destination_channel);
  return Value();
}

Result<Value> merge(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Answers));
  if (!store) return Value();
  const BitmapDataWrapper source = OSTREL_TRY(source_arg(cx, arg(args, 0), "sourceBitmapData"));
  OSTREL_TRY(non_null(cx, arg(args, 1), "sourceRect"));
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 1)));
  const ops::Point point = OSTREL_TRY(point_arg(cx, arg(args, 2), "destPoint"));
  // A disposed source ends the call quietly, where copy_pixels throws. This happens before the
  // multipliers are converted, so a bad multiplier is not reported in that case.
  if (is_disposed(source)) return Value();
  ops::MergeMultipliers multipliers;
  // The multipliers arrive unsigned but are stored signed, hence the saturation.
  multipliers.red = saturating_i32(OSTREL_TRY(uint_arg(cx, args, 3)));
  multipliers.green = saturating_i32(OSTREL_TRY(uint_arg(cx, args, 4)));
  multipliers.blue = saturating_i32(OSTREL_TRY(uint_arg(cx, args, 5)));
  multipliers.alpha = saturating_i32(OSTREL_TRY(uint_arg(cx, args, 6)));
  BitmapContext context = bitmap_context(cx);
  ops::merge(context, *store, source, rect, point, multipliers);
  return Value();
}

// All four tables are read before the operation starts, so an array element that fails to convert
// leaves the store unmapped.
Result<Value> palette_map(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Throws));
  if (!store) return Value();
  const BitmapDataWrapper source = OSTREL_TRY(source_arg(cx, arg(args, 0), "sourceBitmapData"));
  OSTREL_TRY(non_null(cx, arg(args, 1), "sourceRect"));
  // Through twips and back, as the display rectangles go.
  const ops::Rect rect = pixel_rect_of_twips(OSTREL_TRY(display_natives::rectangle_from_object(cx, arg(args, 1))));
  const ops::Point point = OSTREL_TRY(point_arg(cx, arg(args, 2), "destPoint"));
  ops::PaletteTables tables;
  // Each channel is independent: an empty table for one does not affect the others.
  tables.red = OSTREL_TRY(palette_table(cx, arg(args, 3)));
  tables.green = OSTREL_TRY(palette_table(cx, arg(args, 4)));
  tables.blue = OSTREL_TRY(palette_table(cx, arg(args, 5)));
  tables.alpha = OSTREL_TRY(palette_table(cx, arg(args, 6)));
  BitmapContext context = bitmap_context(cx);
  ops::palette_map(context, *store, source, rect, point, tables);
  return Value();
}

// The operation name is settled before the rectangle is converted and before the source's disposal
// is tested, so an unknown name is reported ahead of both.
Result<Value> threshold(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Answers));
  if (!store) return Value();
  const BitmapDataWrapper source = OSTREL_TRY(source_arg(cx, arg(args, 0), "sourceBitmapData"));
  OSTREL_TRY(non_null(cx, arg(args, 1), "sourceRect"));
  const ops::Point point = OSTREL_TRY(point_arg(cx, arg(args, 2), "destPoint"));
  OSTREL_TRY(non_null(cx, arg(args, 3), "operationStr"));
  const AvmString name = OSTREL_TRY(arg(args, 3).coerce_to_string(cx));
  const auto operation = ops::threshold_operation_from_wstr(name.as_wstr());
  // Raised for text that is no known comparison; null was already turned away above under the
  // parameter's own name.
  if (!operation) return std::unexpected(error_messages::make_error_2005(cx, 0, "Operation"));
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 1)));
  OSTREL_TRY(live(cx, source));
  ops::ThresholdTest test;
  test.operation = *operation;
  test.threshold = OSTREL_TRY(uint_arg(cx, args, 4));
  test.colour = OSTREL_TRY(uint_arg(cx, args, 5));
  test.mask = OSTREL_TRY(uint_arg(cx, args, 6));
  test.copy_source = arg(args, 7).coerce_to_boolean();
  BitmapContext context = bitmap_context(cx);
  // The operation's count goes back to the script unsigned.
  return Value::from_u32(ops::threshold(context, *store, source, rect, point, test));
}

Result<Value> pixel_dissolve(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = OSTREL_TRY(target(cx, receiver, WhenDisposed::Throws));
  if (!store) return Value();
  const BitmapDataWrapper source = OSTREL_TRY(source_arg(cx, arg(args, 0), "sourceBitmapData"));
  OSTREL_TRY(non_null(cx, arg(args, 1), "sourceRect"));
  const ops::Rect rect = OSTREL_TRY(rectangle_to_pixel_rect(cx, arg(args, 1)));
  const ops::Point point = OSTREL_TRY(point_arg(cx, arg(args, 2), "destPoint"));
  const std::int32_t seed = OSTREL_TRY(int_arg(cx, args, 3));
  const std::int32_t pixels = OSTREL_TRY(int_arg(cx, args, 4));
  // Zero is allowed; only a negative count is refused, and the error carries both the parameter's
  // name and its value. The test comes before the source's disposal check and the fill colour.
  if (pixels < 0) {
    const error_messages::ErrorArg named[] = {std::string_view("numPixels"), std::int64_t{pixels}};
    return std::unexpected(error::make_error_with(cx, ErrorId::NegativeParameter, named));
  }
  OSTREL_TRY(live(cx, source));
  const std::uint32_t fill = OSTREL_TRY(uint_arg(cx, args, 5));
  BitmapContext context = bitmap_context(cx);
  // The number returned is the one a script can pass in as the seed of its next call.
  return Value(ops::pixel_dissolve(context, *store, source, rect, point, seed, pixels, fill));
}

// Picks the test by the type of the second argument: a Point, a Rectangle, then a bitmap in either
// form. A disposed receiver hits nothing and answers false with no error, before any argument is
// looked at.
Result<Value> hit_test(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = store_of(receiver);
  if (!store || is_disposed(*store)) return Value(false);
  const ops::Point first = OSTREL_TRY(point_arg(cx, arg(args, 0), "firstPoint"));
  // Capped and not masked, unlike the bounds in noise: 300 becomes 255, not 44.
  const std::uint32_t first_threshold = std::min(OSTREL_TRY(uint_arg(cx, args, 1)), 255u);
  const Value second = arg(args, 2);
  const auto& classes = cx.avm2.classes();
  BitmapContext context = bitmap_context(cx);
  if (second.is_object() && second.is_of_type(classes.point->inner_class())) {
    const ops::Point at = OSTREL_TRY(point_from_object(cx, second));
    // Subtracting firstPoint turns the position into the store's own coordinates: a point at (15,
    // 9) against firstPoint (10, 10) tests pixel (5, -1).
    return Value(ops::hit_test_point(context, *store, first_threshold, wrapping_sub(at.x, first.x),
                                     wrapping_sub(at.y, first.y)));
  }
  if (second.is_object() && second.is_of_type(classes.rectangle->inner_class())) {
    std::int32_t edges[4];
    const std::string_view names[] = {"x", "y", "width", "height"};
    for (std::size_t i = 0; i < 4; ++i) {
      const Value value = OSTREL_TRY(second.get_public_property(cx.intern(names[i]), cx));
      // Converted to int, so 3.7 is read as 3 on every side.
      edges[i] = OSTREL_TRY(value.coerce_to_i32(cx));
    }
    // Only the corner is shifted into the store's coordinates; the width and height stay as read.
    const ops::Rect rect{wrapping_sub(edges[0], first.x), wrapping_sub(edges[1], first.y), edges[2], edges[3]};
    return Value(ops::hit_test_rectangle(context, *store, first_threshold, rect));
  }
  if (const auto other = hit_test_bitmap(second)) {
    // Unlike the receiver, a disposed second bitmap throws.
    OSTREL_TRY(live(cx, *other));
    const ops::Point other_point = OSTREL_TRY(point_arg(cx, arg(args, 3), "secondBitmapDataPoint"));
    const std::uint32_t other_threshold = std::min(OSTREL_TRY(uint_arg(cx, args, 4)), 255u);
    // Both positions are passed as given, without subtraction, since each store has its own
    // origin.
    return Value(ops::hit_test_bitmapdata(context, *store, first.x, first.y, first_threshold, *other, other_point.x,
                                          other_point.y, other_threshold));
  }
  // Reached by null and by any other type, as none of the three tests accepts them.
  return std::unexpected(error_messages::make_error_2005(cx, 0, "BitmapData"));
}

// Answers with a number when the two cannot be compared or are alike, and with a new BitmapData
// when they differ. The codes are -1 for a receiver of another kind, -2 for an argument of another
// kind, -3 for widths and -4 for heights that differ, and 0 for no difference.
Result<Value> compare(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = store_of(receiver);
  if (!store) return Value(-1);
  OSTREL_TRY(live(cx, *store));
  const Value other_value = arg(args, 0);
  // Null throws, while a value of the wrong kind only gives -2 just below.
  if (other_value.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "otherBitmapData"));
  const auto other = store_of(other_value);
  if (!other) return Value(-2);
  OSTREL_TRY(live(cx, *other));
  // The operation needs stores of one size.
  if (store->read()->width() != other->read()->width()) return Value(-3);
  // Reached only when the widths agree, so stores that differ in both sizes answer -3.
  if (store->read()->height() != other->read()->height()) return Value(-4);
  BitmapContext context = bitmap_context(cx);
  const auto difference = ops::compare(context, *store, *other);
  // The result has two layers: an empty outer one means the difference could not be made and
  // throws, while an empty inner one means the pixels match and gives 0.
  if (!difference) return std::unexpected(invalid_bitmap_data(cx));
  if (!*difference) return Value(0);
  return Value(BitmapDataObject::from_bitmap_data(cx, **difference));
}

}  // namespace kestrune::avm2::globals::flash::display::bitmap_data

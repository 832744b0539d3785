// flash.display::DisplayObject property natives over the engine's display
// objects.
#include "core/avm2/globals/display_object.hpp"

#include <cmath>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/geometry_numbers.hpp"
#include "core/runtime/stub.hpp"
#include "display_object_support.hpp"

namespace kestrune::avm2::globals::flash::display::display_object_natives {

using namespace display_natives;

namespace {

constexpr std::string_view kClass = "flash.display.DisplayObject";

// A change that needs the display list of a running player.
template <class Write>
Result<Value> write_in_player(Context& cx, const Value& receiver, Write write_value) {
  // Without a player the change is dropped without an error, and the receiver is not looked at.
  if (!cx.player) return Value();
  return write(receiver, [&](DisplayObject object) -> Result<void> {
    // The context is taken inside the callback, at the point where there is an object to change.
    // An error from write_value is handed back through write.
    DisplayContext ctx = cx.player->display_context();
    return write_value(ctx, object);
  });
}

// The setters call this before they enter write, so a conversion that fails returns its error with
// the display object still untouched.
Result<double> number_arg(Context& cx, std::span<const Value> args) { return arg(args, 0).as_f64(cx); }

void stub_getter(Context& cx, std::string_view member) { display_natives::stub_getter(cx, kClass, member); }
void stub_setter(Context& cx, std::string_view member) { display_natives::stub_setter(cx, kClass, member); }

// The receiver is not passed in, so the answer is the same for whatever object the property is
// read on.
Result<Value> neutral_read(Context& cx, std::string_view member, std::int32_t value) {
  stub_getter(cx, member);
  return Value(value);
}
// The argument is not passed in either, so it is never converted and cannot raise a conversion
// error.
Result<Value> ignored_write(Context& cx, std::string_view member) {
  stub_setter(cx, member);
  return Value();
}

// Degrees as the rotation getter gives them: within (-180, 180].
double rotation_read(Context& cx, DisplayObject object) {
  // The remainder takes off whole turns first, so one subtraction is enough afterwards: 270 reads
  // as -90, and 540 leaves 180, which stays as it is.
  double r = std::fmod(kestrune::display_object::rotation(cx.mc, object), 360.0);
  if (r > 180.0) r -= 360.0;
  return r;
}

Result<Value> rotation_written(Context& cx, const Value& receiver, std::span<const Value> args) {
  const double value = OSTREL_TRY(number_arg(cx, args));
  return write(receiver, [&](DisplayObject object) -> Result<void> {
    // fmod leaves a value strictly between -360 and 360 with the sign of the input, so a single
    // turn added or taken away brings it into -180 to 180. For example 450 becomes 90, 270 becomes
    // -90 and -270 becomes 90, while 180 and -180 are both kept. NaN or an infinity comes out of
    // fmod as NaN and fails both tests.
    double r = std::fmod(value, 360.0);
    if (r < -180.0) r += 360.0;
    else if (r > 180.0) r -= 360.0;
    kestrune::display_object::set_rotation(cx.mc, object, r);
    return {};
  });
}

Result<Value> translation_read(const Value& receiver, bool horizontal) {
  namespace ops = kestrune::display_object;
  // The display list keeps positions in twips, 20 to the pixel, so a stored 30 reads as 1.5.
  return read(receiver,
              [&](DisplayObject o) { return Value(geometry::twips_to_pixels(horizontal ? ops::x(o) : ops::y(o))); });
}
Result<Value> translation_written(Context& cx, const Value& receiver, std::span<const Value> args, bool horizontal) {
  // The number is converted to twips before the receiver is touched: 10.5 pixels become 210 twips.
  const swf::Twips value = geometry::pixels_to_twips(OSTREL_TRY(number_arg(cx, args)));
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    if (horizontal) kestrune::display_object::set_x(cx.mc, o, value);
    else kestrune::display_object::set_y(cx.mc, o, value);
    return {};
  });
}

// Scales in script are fractions; the display list keeps percents.
Result<Value> scale_read(Context& cx, const Value& receiver, bool horizontal) {
  namespace ops = kestrune::display_object;
  return read(receiver, [&](DisplayObject o) {
    // A stored 150 percent reads as 1.5; scale_written multiplies by the same 100, so the two must
    // change together.
    return Value((horizontal ? ops::scale_x(cx.mc, o) : ops::scale_y(cx.mc, o)) / 100.0);
  });
}
Result<Value> scale_written(Context& cx, const Value& receiver, std::span<const Value> args, bool horizontal) {
  // A script value of 0.5 is stored as 50 percent. Negative values pass through unchecked by
  // design of the sign: -1 becomes -100 percent.
  const double percent = OSTREL_TRY(number_arg(cx, args)) * 100.0;
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    if (horizontal) kestrune::display_object::set_scale_x(cx.mc, o, percent);
    else kestrune::display_object::set_scale_y(cx.mc, o, percent);
    return {};
  });
}

// A size is applied only when it is 0 or more (NaN is not).
Result<Value> size_written(Context& cx, const Value& receiver, std::span<const Value> args, bool height) {
  const double value = OSTREL_TRY(number_arg(cx, args));
  // The negated test is what catches NaN; value < 0.0 would let it through. A refused size returns
  // normally, with no error and no change, and 0 is accepted.
  if (!(value >= 0.0)) return Value();
  // Unlike position and scale, the size setters take the display context, so a size set without a
  // player is dropped.
  return write_in_player(cx, receiver, [&](DisplayContext& ctx, DisplayObject object) -> Result<void> {
    if (height) kestrune::display_object::set_height(ctx, object, value);
    else kestrune::display_object::set_width(ctx, object, value);
    return {};
  });
}

}  // namespace

// In the position and scale helpers the flag selects the axis: true is horizontal, false is
// vertical.
Result<Value> get_x(Context&, Value receiver, std::span<const Value>) { return translation_read(receiver, true); }
Result<Value> set_x(Context& cx, Value receiver, std::span<const Value> args) {
  return translation_written(cx, receiver, args, true);
}
Result<Value> get_y(Context&, Value receiver, std::span<const Value>) { return translation_read(receiver, false); }
Result<Value> set_y(Context& cx, Value receiver, std::span<const Value> args) {
  return translation_written(cx, receiver, args, false);
}

Result<Value> get_width(Context&, Value receiver, std::span<const Value>) {
  // Reading a size needs just the object, so it does not depend on a player as set_width does.
  return read(receiver, [](DisplayObject o) { return Value(kestrune::display_object::width(o)); });
}
Result<Value> set_width(Context& cx, Value receiver, std::span<const Value> args) {
  // The flag of size_written means height, so false selects the width here. This is the reverse of
  // the horizontal flag used for x and scaleX.
  return size_written(cx, receiver, args, false);
}
Result<Value> get_height(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, [](DisplayObject o) { return Value(kestrune::display_object::height(o)); });
}
Result<Value> set_height(Context& cx, Value receiver, std::span<const Value> args) {
  return size_written(cx, receiver, args, true);
}

Result<Value> get_scale_x(Context& cx, Value receiver, std::span<const Value>) {
  return scale_read(cx, receiver, true);
}
Result<Value> set_scale_x(Context& cx, Value receiver, std::span<const Value> args) {
  return scale_written(cx, receiver, args, true);
}
Result<Value> get_scale_y(Context& cx, Value receiver, std::span<const Value>) {
  return scale_read(cx, receiver, false);
}
Result<Value> set_scale_y(Context& cx, Value receiver, std::span<const Value> args) {
  return scale_written(cx, receiver, args, false);
}

Result<Value> get_rotation(Context& cx, Value receiver, std::span<const Value>) {
  // Goes through rotation_read so that script sees the reduced angle rather than the raw one of
  // the display list.
  return read(receiver, [&](DisplayObject o) { return Value(rotation_read(cx, o)); });
}
Result<Value> set_rotation(Context& cx, Value receiver, std::span<const Value> args) {
  return rotation_written(cx, receiver, args);
}
Result<Value> get_rotation_z(Context& cx, Value receiver, std::span<const Value> args) {
  // The stub is recorded, yet the value is real: rotationZ shares the plain 2-D rotation, so a
  // write to either property shows in the other.
  stub_getter(cx, "rotationZ");
  return get_rotation(cx, receiver, args);
}
Result<Value> set_rotation_z(Context& cx, Value receiver, std::span<const Value> args) {
  stub_setter(cx, "rotationZ");
  // Calls the same helper as set_rotation, so the angle is reduced in the same way.
  return rotation_written(cx, receiver, args);
}

// The 3-D properties are not drawn: they read their neutral value.
Result<Value> get_rotation_x(Context& cx, Value, std::span<const Value>) { return neutral_read(cx, "rotationX", 0); }
Result<Value> set_rotation_x(Context& cx, Value, std::span<const Value>) { return ignored_write(cx, "rotationX"); }
Result<Value> get_rotation_y(Context& cx, Value, std::span<const Value>) { return neutral_read(cx, "rotationY", 0); }
Result<Value> set_rotation_y(Context& cx, Value, std::span<const Value>) { return ignored_write(cx, "rotationY"); }
Result<Value> get_z(Context& cx, Value, std::span<const Value>) { return neutral_read(cx, "z", 0); }
// The value is discarded, so z still reads 0 after a script sets it to 5.
Result<Value> set_z(Context& cx, Value, std::span<const Value>) { return ignored_write(cx, "z"); }
// The neutral scale is 1, meaning unscaled, where the other 3-D properties use 0.
Result<Value> get_scale_z(Context& cx, Value, std::span<const Value>) { return neutral_read(cx, "scaleZ", 1); }
Result<Value> set_scale_z(Context& cx, Value, std::span<const Value>) { return ignored_write(cx, "scaleZ"); }

Result<Value> get_alpha(Context&, Value receiver, std::span<const Value>) {
  // The multiplier is fixed point with 8 fraction bits: raw 256 reads as 1.0 and raw 128 as 0.5.
  return read(receiver, [](DisplayObject o) { return Value(o.get().base.color_transform.a_multiply.raw / 256.0); });
}
// A changed multiplier makes the parent's cached bitmaps stale; the
// object's own cache is drawn without its alpha.
Result<Value> set_alpha(Context& cx, Value receiver, std::span<const Value> args) {
  const double value = OSTREL_TRY(number_arg(cx, args));
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    // Converted to the stored fixed-point form first, so that the comparison below is between raw
    // values and not between a double and its rounded copy.
    const std::int16_t multiplier = geometry::color_multiplier(value);
    auto& base = o.write(cx.mc).base;
    // Set before the equality test, so assigning the alpha an object already has still marks it as
    // transformed by script.
    base.set(display_flags::transformed_by_script, true);
    // An unchanged multiplier ends here and spares the parent's caches a needless redraw.
    if (base.color_transform.a_multiply.raw == multiplier) return {};
    base.color_transform.a_multiply = swf::Fixed8::from_raw(multiplier);
    // An object without a parent has no outer cache to mark at this point.
    if (const auto parent = base.parent) kestrune::display_object::invalidate_cached_bitmap(cx.mc, *parent);
    return {};
  });
}

Result<Value> get_visible(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, [](DisplayObject o) { return Value(o.get().base.has(display_flags::visible)); });
}
Result<Value> set_visible(Context& cx, Value receiver, std::span<const Value> args) {
  // The boolean conversion yields a plain bool, so there is no error to pass on, unlike in the
  // numeric setters.
  const bool visible = arg(args, 0).coerce_to_boolean();
  // Changing visibility takes the display context, so without a player the flag keeps its old
  // value; get_visible reads the flag directly and needs no player.
  return write_in_player(cx, receiver, [&](DisplayContext& ctx, DisplayObject o) -> Result<void> {
    kestrune::display_object::set_visible(ctx, o, visible);
    return {};
  });
}

Result<Value> get_name(Context& cx, Value receiver, std::span<const Value>) {
  return read(receiver, [&](DisplayObject o) {
    const auto& name = o.get().base.name;
    // Each read makes a new script string from the engine's own name. An object that has no name
    // gives null, not an empty string.
    return name ? Value(AvmString::new_wstr(cx.mc, name->as_wstr())) : Value::null();
  });
}
// The name of a timeline's child is its identity in the timeline: it stays,
// even when the new name is the same.
Result<Value> set_name(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  // Null and undefined take the shared str_null string and skip the conversion. The conversion
  // comes before the timeline test below, so a script's own toString runs even when the name is
  // then refused.
  const AvmString name = given.is_null_or_undefined() ? cx.common().str_null() : OSTREL_TRY(given.coerce_to_string(cx));
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    // Tested before anything is stored, so the refused object keeps its old name.
    if (o.get().base.has(display_flags::instantiated_by_timeline))
      return std::unexpected(error::make_error(cx, ErrorId::TimelineNameReadOnly));
    kestrune::display_object::set_name(cx.mc, o, name.as_wstr().to_owned());
    return {};
  });
}

Result<Value> get_parent(Context&, Value receiver, std::span<const Value>) {
  // The parent is a field of the object, while root and stage below are looked up through helpers
  // on each read.
  return read(receiver, [](DisplayObject o) { return script_object(o.get().base.parent); });
}
Result<Value> get_root(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, [](DisplayObject o) { return script_object(avm2_root(o)); });
}
Result<Value> get_stage(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, [](DisplayObject o) { return script_object(stage_of(o)); });
}

Result<Value> get_mask(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, [](DisplayObject o) { return script_object(o.get().base.masker); });
}
// Masking by script replaces any timeline clipping layer on both objects.
Result<Value> set_mask(Context& cx, Value receiver, std::span<const Value> args) {
  // An argument with no display object behind it leaves this empty, and the setter then clears the
  // mask instead of raising an error.
  const std::optional<DisplayObject> mask = StageObject::display_object_of(arg(args, 0));
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    // Zeroed even when the mask is being cleared, so a script's assignment ends the timeline
    // clipping of this object in both cases.
    o.write(cx.mc).base.clip_depth = 0;
    kestrune::display_object::set_masker(cx.mc, o, mask, true);
    // The link has two ends: the masked object records its masker and the mask records its maskee.
    // Both must be set together, or one object would not know of the other.
    if (mask) {
      mask->write(cx.mc).base.clip_depth = 0;
      kestrune::display_object::set_maskee(cx.mc, *mask, o, true);
    }
    return {};
  });
}

Result<Value> get_cache_as_bitmap(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, [](DisplayObject o) {
    // The read guard is a named local so that it lasts until the answer has been computed, and it
    // is released when the callback returns. The answer is whether a cache is present now, not a
    // copy of the value last assigned.
    const FilterCell::Read cell(o.get().base.filter_cell);
    return Value(cell->bitmap_cache.has_value());
  });
}
Result<Value> set_cache_as_bitmap(Context& cx, Value receiver, std::span<const Value> args) {
  const bool cached = arg(args, 0).coerce_to_boolean();
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    kestrune::display_object::set_cache_as_bitmap(cx.mc, o, cached);
    return {};
  });
}

Result<Value> get_opaque_background(Context&, Value receiver, std::span<const Value>) {
  const auto object = StageObject::display_object_of(receiver);
  // An unsuitable receiver and an object without a background both answer null, so one test covers
  // them.
  if (!object || !object->get().base.opaque_background) return Value::null();
  const swf::Color c = *object->get().base.opaque_background;
  // Packed as 0xRRGGBB without the alpha, so the result is never negative: red 255, green 128 and
  // blue 0 give 16744448.
  return Value(static_cast<std::int32_t>((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b));
}
Result<Value> set_opaque_background(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  std::optional<swf::Color> color;
  // Null and undefined leave the colour empty, which removes the background. The number 0 is not a
  // removal: it is black.
  if (!given.is_null_or_undefined()) {
    // An integer keeps its bits when it is reread as unsigned, so -1 is passed on as 0xFFFFFFFF;
    // other values go through the script's uint conversion, which can fail.
    const std::uint32_t rgb = given.is_integer() ? static_cast<std::uint32_t>(given.as_integer())
                                                 : OSTREL_TRY(given.coerce_to_u32(cx));
    color = swf::Color::from_rgb(rgb);
  }
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    kestrune::display_object::set_opaque_background(cx.mc, o, color);
    return {};
  });
}

Result<Value> get_scroll_rect(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = StageObject::display_object_of(receiver);
  // The flag decides, not the rectangle: a cleared scrollRect leaves old numbers in the field, and
  // these must not reach the script.
  if (!object || !object->get().base.has(display_flags::has_scroll_rect)) return Value::null();
  // Reads the pending rectangle, the field that the setter writes, so a script sees its new value
  // at once without waiting for a frame.
  return rectangle_to_object(cx, object->get().base.next_scroll_rect);
}
// Clearing keeps the stored rectangle; the next frame's drawing sees either.
Result<Value> set_scroll_rect(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  std::optional<swf::Rectangle> rectangle;
  // Converted before the object is touched, so a rectangle that fails to convert leaves the
  // current scrollRect in place.
  if (!given.is_null_or_undefined()) rectangle = OSTREL_TRY(rectangle_from_object(cx, given));
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    if (!rectangle) {
      o.write(cx.mc).base.set(display_flags::has_scroll_rect, false);
      return {};
    }
    auto& base = o.write(cx.mc).base;
    base.next_scroll_rect = *rectangle;
    // The flag goes up after the rectangle is stored, and the invalidation below comes last, when
    // both are in place. A rectangle of no size still counts as set.
    base.set(display_flags::has_scroll_rect, true);
    kestrune::display_object::invalidate_from_parent(cx.mc, o);
    return {};
  });
}

}  // namespace kestrune::avm2::globals::flash::display::display_object_natives

/*
 * Implements display properties that scripts read and write on movie clips and buttons. Each
 * accessor first resolves the script object to a display object and returns undefined when that
 * fails. Accessors shared by both kinds are templates over the resolver, clip_of or button_of, and
 * a macro instantiates them for the two; the others call clip_of directly. Rectangles cross
 * between script objects in pixels and stored twips, twenty to the pixel, through one pair of
 * helpers.
 */
#include "display_properties.hpp"

#include <cstdint>

#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/value_debug.hpp"
#include "core/display_object/avm1_button.hpp"
#include "core/runtime/filter_numbers.hpp"
#include "movie_clip_access.hpp"
#include "stub_native.hpp"
#include "swf/filter.hpp"

namespace kestrune::avm1::globals::display_properties {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::movie_clip";

using args::at;

// The setters' one value: undefined when none was passed.
Value assigned(std::span<const Value> args) { return at(args, 0); }

// Picks the name for stub reports by comparing the resolver's address at compile time. A resolver
// other than button_of is reported as MovieClip.
template <ObjectOf Of>
constexpr std::string_view class_name() {
  if constexpr (Of == &button_of) return "Button";
  else return "MovieClip";
}

// The class `flash.geom.<name>` of the running version's environment, as
// the script may have replaced it; none when that is not a function.
Result<std::optional<Object>> geometry_class(Activation& activation, std::string_view name) {
  // Walks global, flash, geom and then the class by ordinary property reads, so a failing read is
  // passed to the caller. A step that is not an object ends the walk with none.
  Value current(activation.environment().global());
  for (const std::string_view step : {std::string_view("flash"), std::string_view("geom"), name}) {
    const auto object = current.as_object();
    if (!object) return std::optional<Object>();
    current = OSTREL_TRY(object->get(activation, activation.strings().interner.intern_static(activation.mc(), step)));
  }
  const auto found = current.as_object();
  if (!found || !is_callable(*found)) return std::optional<Object>();
  return found;
}

// x, y, width and height in pixels from a twips rectangle: the differences
// in wrapping 32-bit integers.
Result<Value> rectangle_value(Activation& activation, const swf::Rectangle& r) {
  const auto span = [](swf::Twips low, swf::Twips high) {
    // The subtraction is done unsigned because signed overflow is undefined. Edges at 200 and 1200
    // twips give 1000, or 50 pixels; a span too wide for 32 bits comes out negative.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high.value) - static_cast<std::uint32_t>(low.value));
  };
  // The numbers are taken before the class lookup, which can run script, as r may refer to the
  // live rectangle of a display object.
  const Value values[] = {Value(r.x_min.value / 20.0), Value(r.y_min.value / 20.0),
                          Value(span(r.x_min, r.x_max) / 20.0), Value(span(r.y_min, r.y_max) / 20.0)};
  const auto rectangle = OSTREL_TRY(geometry_class(activation, "Rectangle"));
  if (!rectangle) return Value();
  return rectangle->construct(activation, values);
}

// The object's own stored x, y, width and height (no getters, nothing
// inherited) as a twips rectangle; none when one of them is missing. Each is
// wrapped to 32 bits, then scaled to twips with wrap-around.
Result<std::optional<swf::Rectangle>> object_to_rectangle(Activation& activation, Object object) {
  std::uint32_t v[4];
  constexpr std::string_view names[] = {"x", "y", "width", "height"};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto stored =
        object.get_local_stored(activation, activation.strings().interner.intern_static(activation.mc(), names[i]));
    if (!stored) return std::optional<swf::Rectangle>();
    // The value becomes an integer before it is scaled, so fractions of a pixel do not survive as
    // twips. Sides are converted in the order of the names, and a failed conversion ends the read.
    v[i] = static_cast<std::uint32_t>(args::to_int32(OSTREL_TRY(stored->to_number(activation))));
  }
  const auto twips = [](std::uint32_t n) { return swf::Twips(static_cast<std::int32_t>(n * 20u)); };
  // The far edges are added in pixels and then scaled, all unsigned so that overflow wraps. With x
  // 10 and width 50 the edges are 200 and 1200 twips.
  return std::optional(swf::Rectangle{twips(v[0]), twips(v[0] + v[2]), twips(v[1]), twips(v[1] + v[3])});
}

}  // namespace

std::optional<DisplayObject> clip_of(Activation& activation, Object self) {
  if (const auto access = movie_clip::clip_access(activation, self)) return access->object();
  return std::nullopt;
}

// Demands a Button payload, an available display list and a display object that really is an AVM1
// button; otherwise the accessors treat the object as no button at all.
std::optional<DisplayObject> button_of(Activation& activation, Object self) {
  const auto* payload = self.native().get<native::Button>();
  if (!payload || !movie_clip::display_list(activation)) return std::nullopt;
  const DisplayObject object = display_object_of(payload->object);
  if (!Avm1Button::from(object)) return std::nullopt;
  return object;
}

// ----- shared by MovieClip and Button -----

template <ObjectOf Of>
Result<Value> get_tab_index(Activation& activation, Object self, std::span<const Value>) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  const auto& index = object->get().interactive.tab_index;
  // The index is stored unsigned, and the step through a signed integer restores negatives: -5
  // reads back as -5, not 4294967291.
  return index ? Value(static_cast<double>(static_cast<std::int32_t>(*index))) : Value();
}

// A number or a Boolean wraps to 32 bits, -1 unsetting the index; any other
// kind of value (a string included) stores the lowest index.
template <ObjectOf Of>
Result<Value> set_tab_index(Activation& activation, Object self, std::span<const Value> args) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  const Value v = assigned(args);
  // Stays empty for null, undefined or a missing argument, which unsets the index just as -1 does.
  // The write comes after the conversion, so a failed conversion keeps the old index.
  std::optional<std::uint32_t> index;
  if (v.is_number() || v.is_bool()) {
    const std::int32_t n = args::to_int32(OSTREL_TRY(v.to_number(activation)));
    if (n != -1) index = static_cast<std::uint32_t>(n);
  } else if (!v.is_nullish()) {
    index = 0x8000'0000u;
  }
  object->write(activation.mc()).interactive.tab_index = index;
  return Value();
}

// True while the object has a cache, which filters keep even when the
// preference is off.
template <ObjectOf Of>
Result<Value> get_cache_as_bitmap(Activation& activation, Object self, std::span<const Value>) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  return Value(object->get().base.filter_cell.borrow()->bitmap_cache.has_value());
}

template <ObjectOf Of>
Result<Value> set_cache_as_bitmap(Activation& activation, Object self, std::span<const Value> args) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  display_object::set_cache_as_bitmap(activation.mc(), *object, assigned(args).as_bool(activation.swf_version()));
  return Value();
}

template <ObjectOf Of>
Result<Value> get_filters(Activation& activation, Object self, std::span<const Value>) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  // The list is copied so that the borrow of the filter cell has ended before script objects are
  // built from it.
  std::vector<render::Filter> filters = object->get().base.filter_cell.borrow()->filters;
  return bitmap_filter::filters_to_array(activation, filters);
}

template <ObjectOf Of>
Result<Value> set_filters(Activation& activation, Object self, std::span<const Value> args) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  // The whole list is converted before anything is stored, so a failure leaves the old filters in
  // place.
  auto filters = OSTREL_TRY(bitmap_filter::filters_of_list(activation, assigned(args)));
  display_object::set_filters(activation.mc(), *object, std::move(filters));
  return Value();
}

template <ObjectOf Of>
Result<Value> get_blend_mode(Activation& activation, Object self, std::span<const Value>) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  // The cast goes by number, so the display and SWF blend mode enumerations must keep equal
  // values. The setter relies on the same match.
  const auto mode = static_cast<swf::ExtendedBlendMode>(object->get().base.blend_mode);
  return Value(activation.strings().interner.intern_static(activation.mc(), swf::extended_blend_mode_name(mode)));
}

template <ObjectOf Of>
Result<Value> set_blend_mode(Activation& activation, Object self, std::span<const Value> args) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  const Value v = assigned(args);
  const auto mode = v.as_blend_mode();
  // An unknown mode is logged and the current one kept; the script gets no error.
  if (!mode) {
    base::log::error(kLogTarget, "Unknown blend mode {}", value_debug(v));
    return Value();
  }
  const auto wanted = static_cast<DisplayBlendMode>(*mode);
  // Setting the mode it already has neither writes to the object nor invalidates anything.
  if (object->get().base.blend_mode != wanted) {
    object->write(activation.mc()).base.blend_mode = wanted;
    display_object::invalidate_from_parent(activation.mc(), *object);
  }
  return Value();
}

template <ObjectOf Of>
Result<Value> get_scale9_grid(Activation& activation, Object self, std::span<const Value>) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  report_stub(activation, class_name<Of>(), "scale9Grid");
  const swf::Rectangle grid = object->get().base.scaling_grid;
  // The invalid rectangle is the stored sign for having no grid and reads as undefined.
  if (grid == render::invalid_rectangle()) return Value();
  return rectangle_value(activation, grid);
}

template <ObjectOf Of>
Result<Value> set_scale9_grid(Activation& activation, Object self, std::span<const Value> args) {
  const auto object = Of(activation, self);
  if (!object) return Value();
  report_stub(activation, class_name<Of>(), "scale9Grid");
  // A value that is not an object clears the grid. An object that lacks one of the four sides
  // leaves the present grid untouched.
  swf::Rectangle grid = render::invalid_rectangle();
  if (const auto given = assigned(args).as_object()) {
    const auto read = OSTREL_TRY(object_to_rectangle(activation, *given));
    if (!read) return Value();
    grid = *read;
  }
  object->write(activation.mc()).base.scaling_grid = grid;
  return Value();
}

// The template bodies live in this source file, so code elsewhere can link to them only through
// these explicit instantiations. A new shared accessor needs its own row here.
#define OSTREL_DISPLAY_PROPERTIES(OF)                                                              \
  template Result<Value> get_tab_index<OF>(Activation&, Object, std::span<const Value>);          \
  template Result<Value> set_tab_index<OF>(Activation&, Object, std::span<const Value>);          \
  template Result<Value> get_cache_as_bitmap<OF>(Activation&, Object, std::span<const Value>);    \
  template Result<Value> set_cache_as_bitmap<OF>(Activation&, Object, std::span<const Value>);    \
  template Result<Value> get_filters<OF>(Activation&, Object, std::span<const Value>);            \
  template Result<Value> set_filters<OF>(Activation&, Object, std::span<const Value>);            \
  template Result<Value> get_blend_mode<OF>(Activation&, Object, std::span<const Value>);         \
  template Result<Value> set_blend_mode<OF>(Activation&, Object, std::span<const Value>);         \
  template Result<Value> get_scale9_grid<OF>(Activation&, Object, std::span<const Value>);        \
  template Result<Value> set_scale9_grid<OF>(Activation&, Object, std::span<const Value>);
OSTREL_DISPLAY_PROPERTIES(clip_of)
OSTREL_DISPLAY_PROPERTIES(button_of)
#undef OSTREL_DISPLAY_PROPERTIES

// ----- MovieClip's own -----

Result<Value> get_lock_root(Activation& activation, Object self, std::span<const Value>) {
  const auto clip = clip_of(activation, self);
  if (!clip) return Value();
  return Value(clip->get().base.has(display_flags::lock_root));
}

Result<Value> set_lock_root(Activation& activation, Object self, std::span<const Value> args) {
  const auto clip = clip_of(activation, self);
  if (!clip) return Value();
  clip->write(activation.mc()).base.set(display_flags::lock_root, assigned(args).as_bool(activation.swf_version()));
  return Value();
}

Result<Value> get_opaque_background(Activation& activation, Object self, std::span<const Value>) {
  const auto clip = clip_of(activation, self);
  // Having no background colour reads as undefined, which stays distinct from black, a colour
  // whose number is 0.
  if (!clip || !clip->get().base.opaque_background) return Value();
  return Value(static_cast<double>(filter_numbers::rgb_of(*clip->get().base.opaque_background)));
}

Result<Value> set_opaque_background(Activation& activation, Object self, std::span<const Value> args) {
  const auto clip = clip_of(activation, self);
  if (!clip) return Value();
  const Value v = assigned(args);
  std::optional<swf::Color> color;
  // Null, undefined or a missing argument removes the background. Other values are converted to a
  // number first, and if that fails the old colour stays.
  if (!v.is_nullish()) color = swf::Color::from_rgb(args::to_uint32(OSTREL_TRY(v.to_number(activation))));
  display_object::set_opaque_background(activation.mc(), *clip, color);
  return Value();
}

Result<Value> get_scroll_rect(Activation& activation, Object self, std::span<const Value>) {
  const auto clip = clip_of(activation, self);
  // The flag decides, not the rectangle: after scrolling is switched off the old rectangle is
  // still stored but reads as undefined.
  if (!clip || !clip->get().base.has(display_flags::has_scroll_rect)) return Value();
  return rectangle_value(activation, clip->get().base.next_scroll_rect);
}

// An object turns the rectangle on before it is read, so an object missing
// a side (or one whose conversion throws) scrolls by the rectangle it had.
Result<Value> set_scroll_rect(Activation& activation, Object self, std::span<const Value> args) {
  const auto clip = clip_of(activation, self);
  if (!clip) return Value();
  const auto given = assigned(args).as_object();
  if (!given) {
    // Just the flag is cleared. The rectangle is kept, and a later object with a missing side
    // brings it back into use.
    clip->write(activation.mc()).base.set(display_flags::has_scroll_rect, false);
    return Value();
  }
  clip->write(activation.mc()).base.set(display_flags::has_scroll_rect, true);
  const auto rectangle = OSTREL_TRY(object_to_rectangle(activation, *given));
  if (!rectangle) return Value();
  clip->write(activation.mc()).base.next_scroll_rect = *rectangle;
  display_object::invalidate_from_parent(activation.mc(), *clip);
  return Value();
}

Result<Value> get_transform(Activation& activation, Object self, std::span<const Value>) {
  const auto clip = clip_of(activation, self);
  if (!clip) return Value();
  // Stays undefined when the clip has no script object of its own; the Transform class is
  // constructed with it all the same.
  Value object;
  if (const auto own = Object::from_handle(clip->get().avm1_object)) object = Value(*own);
  const auto transform = OSTREL_TRY(geometry_class(activation, "Transform"));
  if (!transform) return Value();
  const Value arguments[] = {object};
  return transform->construct(activation, arguments);
}

// The clip takes the matrix and colour transform of the clip another
// Transform views, while that clip still exists.
Result<Value> set_transform(Activation& activation, Object self, std::span<const Value> args) {
  const auto clip = clip_of(activation, self);
  const auto given = assigned(args).as_object();
  // Anything but an object holding a Transform payload with a clip is ignored, and the clip keeps
  // its present transform.
  if (!clip || !given) return Value();
  const auto* payload = given->native().get<native::Transform>();
  if (!payload || !payload->clip) return Value();
  const auto resolved = payload->clip->resolve(activation);
  if (!resolved) return Value();
  const DisplayObject source = display_object_of(resolved->display);
  // Both values are copied before the target is opened for writing, so assigning a clip its own
  // transform works too.
  const render::Matrix matrix = source.get().base.matrix;
  const swf::ColorTransform color_transform = source.get().base.color_transform;
  auto& base = clip->write(activation.mc()).base;
  base.matrix = matrix;
  base.color_transform = color_transform;
  // The matrix was replaced as a whole, so scale and rotation cached from the old one must no
  // longer count as current.
  base.set(display_flags::scale_rotation_cached, false);
  base.set(display_flags::transformed_by_script, true);
  display_object::invalidate_from_parent(activation.mc(), *clip);
  return Value();
}

}  // namespace kestrune::avm1::globals::display_properties

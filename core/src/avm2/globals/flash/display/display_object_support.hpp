#pragma once
// What every display native shares: the receiver taken to its display object
// (a getter on any other receiver gives undefined, a setter does nothing),
// a display object back to its script object, stub reports, the root walk,
// and script rectangles to twips and back.
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::display_natives {

inline Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

// The script object of a display object, or null.
Value script_object(std::optional<DisplayObject> object);

// The getter's answer for a display object's receiver, else undefined.
template <class Read>
Result<Value> read(const Value& receiver, Read read_value) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return Value();
  return read_value(*object);
}

// The setter's change for a display object's receiver, else nothing.
template <class Write>
Result<Value> write(const Value& receiver, Write write_value) {
  const auto object = StageObject::display_object_of(receiver);
  if (object) OSTREL_TRY(write_value(*object));
  return Value();
}

// The receiver's display object narrowed to a kind (`narrow` is the kind's
// `from`), or none.
template <class Narrow>
auto narrowed(const Value& receiver, Narrow narrow) -> decltype(narrow(std::declval<DisplayObject>())) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return std::nullopt;
  return narrow(*object);
}

// The getter's answer for a receiver of that kind, else undefined.
template <class Narrow, class Read>
Result<Value> read_narrowed(const Value& receiver, Narrow narrow, Read read_value) {
  const auto object = narrowed(receiver, narrow);
  if (!object) return Value();
  return read_value(*object);
}

void stub_getter(Context& cx, std::string_view cls, std::string_view member);
void stub_setter(Context& cx, std::string_view cls, std::string_view member);
void stub_method(Context& cx, std::string_view cls, std::string_view member);

// TypeError #2007 naming the parameter.
[[gnu::cold]] Error null_parameter(Context& cx, std::string_view name);

// The object the root walk ends at: a root (the stage, a movie's root clip),
// or the last object below a parent of a movie without ActionScript 3.
std::optional<DisplayObject> avm2_root(DisplayObject object);
std::optional<DisplayObject> stage_of(DisplayObject object);

// A script rectangle on whole pixels, in twips (see the definition).
Result<swf::Rectangle> rectangle_from_object(Context& cx, const Value& rectangle);
// A new flash.geom.Rectangle of a twips rectangle, in pixels.
Result<Value> rectangle_to_object(Context& cx, const swf::Rectangle& r);
Result<Value> new_rectangle(Context& cx, double x, double y, double width, double height);
// A new flash.geom.Point.
Result<Value> new_point(Context& cx, double x, double y);

// A number slot of a script object read as a 64-bit float.
Result<double> number_property(Context& cx, const Value& object, std::string_view name);

}  // namespace kestrune::avm2::display_natives

// MovieClip's declarations, the receiver's clip, and the natives that make,
// number, reorder and remove display objects from script.
#include "core/avm1/globals/movie_clip.hpp"

#include <limits>

#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/display_natives.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_data.hpp"
#include "core/avm1/globals/text_field.hpp"
#include "core/avm1/native_object.hpp"
#include "core/display_object/bitmap.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/clone.hpp"
#include "core/library/movie_library.hpp"
#include "display_properties.hpp"
#include "movie_clip_access.hpp"

namespace kestrune::avm1::globals::movie_clip {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::movie_clip";

// removeMovieClip takes only objects from the first script depth up to this
// many depths above it.
constexpr std::int64_t kRemovableDepths = 2130690031;

using args::at;

// Takes a receiver with a display object of whatever kind behind it, where clip_access insists on
// a MovieClip; remove_movie_clip relies on this wider check.
std::optional<DisplayObject> display_payload(Object self) {
  if (const auto handle = self.native().display_object()) return display_object_of(*handle);
  return std::nullopt;
}

// The script string is copied into an owned one, so the object's name does not depend on the
// lifetime of the AvmString's view.
void name_object(gc::Mutation& mc, DisplayObject object, AvmString name) {
  kestrune::display_object::set_name(mc, object, name.as_wstr().to_owned());
}

// Takes an internal depth, bias already added. Read as unsigned, a negative depth becomes
// 2147483648 or more, so one comparison can refuse it along with depths past the limit.
bool beyond_script_depths(std::int32_t depth) {
  return static_cast<std::uint32_t>(depth) > kestrune::movie_clip::max_script_depth;
}

// The new clip's onConstruct, if its prototype chain has one; an error is
// reported as uncaught and goes no further.
void call_on_construct(Activation& activation, DisplayObject clip) {
  // Needs the clip's script object to exist already, so callers run this after post_instantiation;
  // without one there is nothing to call.
  const auto object = Object::from_handle(clip.get().avm1_object);
  if (!object) return;
  // The handler runs in its own frame, under the SWF version of the clip itself, which may differ
  // from the caller's.
  activation.run_with_child_frame_for_display_object(
      "[onConstruct]", handle_of(clip), display_object::swf_version(clip), [&](Activation& child) {
        const auto result = object->call_method(child, AvmString::new_static(child.mc(), "onConstruct"), {},
                                                ExecutionReason::Special);
        if (!result) Activation::handle_error(child, result.error());
      });
}

}  // namespace

// Null when the context's display is some other kind of host, so callers must test the result
// before using it.
DisplayListHost* display_list(Activation& activation) {
  return dynamic_cast<DisplayListHost*>(&activation.context().display);
}

// The common entry check of the natives that need a clip. Nothing is thrown for a wrong receiver:
// an empty result makes the callers here return undefined before they convert an argument, so no
// script conversion code runs in that case.
std::optional<ClipAccess> clip_access(Activation& activation, Object self) {
  const NativeObject& native = self.native();
  const auto* payload = native.get<native::MovieClip>();
  DisplayListHost* host = display_list(activation);
  if (!payload || !host) return std::nullopt;
  // The payload holds a handle, so it is resolved to the display object and its kind checked
  // before a ClipAccess is built.
  const auto clip = MovieClip::from(display_object_of(payload->object));
  if (!clip) return std::nullopt;
  return ClipAccess{*host, host->display(), *clip};
}

// Script depth 0 becomes 16384 and -16384 becomes 0. The sum is done unsigned because signed
// overflow is undefined: 2147483647 wraps to -2147467265. The result may therefore be negative,
// and callers that care must test it with beyond_script_depths.
std::int32_t internal_depth(double script_depth) {
  const auto wrapped = static_cast<std::uint32_t>(args::to_int32(script_depth));
  return static_cast<std::int32_t>(wrapped + static_cast<std::uint32_t>(kDepthBias));
}

// Asks the host by handle rather than reading the object's avm1_object field; an object with no
// script side gives undefined, not an error.
Value script_object_value(ClipAccess& access, DisplayObject object) {
  if (const auto script_object = access.host.avm1_object(handle_of(object))) return Value(*script_object);
  return Value();
}

// Arguments are export name, instance name, depth and an optional init object. They are converted
// in that order before anything is made, so a conversion that throws leaves the display list
// untouched.
Result<Value> attach_movie(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  if (args.size() < 3) {
    base::log::error(kLogTarget, "MovieClip.attachMovie: Too few parameters");
    return Value();
  }
  const AvmString export_name = OSTREL_TRY(args[0].to_string(activation));
  const AvmString name = OSTREL_TRY(args[1].to_string(activation));
  const std::int32_t depth = internal_depth(OSTREL_TRY(args[2].to_number(activation)));
  // Tested after the conversions, whose side effects have happened by now. Script depth -16385 is
  // internal -1 and is refused, while -16384 is internal 0.
  if (beyond_script_depths(depth)) return Value();
  // The export name is looked up in the library of the receiver's own movie, not in that of the
  // movie whose script is running.
  const MovieLibrary* library = activation.context().player.library_for_movie(access->clip.movie());
  const auto made = library ? library->instantiate_by_export_name(activation.mc(), export_name.as_wstr())
                            : std::optional<DisplayObject>();
  if (!made) {
    base::log::warn(kLogTarget, "Unable to attach '{}'", export_name.display());
    return Value();
  }
  name_object(activation.mc(), *made, name);
  // Name and depth are set before post_instantiation, so the object is already named and placed
  // when its instantiation is completed.
  display_object::replace_at_depth(access->display, access->object(), *made, depth);
  std::optional<Object> init_object;
  // Only a value that is already an object can serve as init object here; duplicate_movie_clip
  // coerces its own instead.
  if (args.size() >= 4) init_object = args[3].as_object();
  display_object::post_instantiation(access->display, *made, init_object, Instantiator::Avm1, true);
  return script_object_value(*access, *made);
}

// Makes a clip with no library symbol behind it, tied to the receiver's movie. Unlike attach_movie
// it has no depth range test, takes no init object and calls onConstruct itself.
Result<Value> create_empty_movie_clip(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  if (args.size() < 2) {
    base::log::error(kLogTarget, "MovieClip.createEmptyMovieClip: Too few parameters");
    return Value();
  }
  const AvmString name = OSTREL_TRY(args[0].to_string(activation));
  const std::int32_t depth = internal_depth(OSTREL_TRY(args[1].to_number(activation)));
  const DisplayObject made = MovieClip::new_empty(activation.mc(), access->clip.movie()).as_display_object();
  name_object(activation.mc(), made, name);
  display_object::replace_at_depth(access->display, access->object(), made, depth);
  display_object::post_instantiation(access->display, made, std::nullopt, Instantiator::Avm1, true);
  // Comes after post_instantiation because the handler is looked up on the clip's script object.
  // An error in it does not stop the clip from being returned.
  call_on_construct(activation, made);
  if (const auto object = Object::from_handle(made.get().avm1_object)) return Value(*object);
  return Value();
}

// No argument count is checked: each argument is read through at. Conversion order is depth, x, y,
// width, height and last the name, which a script can observe through its own conversion
// functions.
Result<Value> create_text_field(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  std::optional<PlayerText> player = player_text(access->display);
  if (!player) return Value();
  const double depth = OSTREL_TRY(at(args, 1).to_number(activation));
  const std::int32_t x = args::to_int32(OSTREL_TRY(at(args, 2).to_number(activation)));
  const std::int32_t y = args::to_int32(OSTREL_TRY(at(args, 3).to_number(activation)));
  const auto width = static_cast<std::int32_t>(OSTREL_TRY(at(args, 4).to_u32(activation)));
  const auto height = static_cast<std::int32_t>(OSTREL_TRY(at(args, 5).to_u32(activation)));
  const EditText field = EditText::create(player->layout, text_field::base_movie(activation), x, y, width, height);
  // If this conversion throws, the field has been created but not yet put on the display list, so
  // the clip's children stay as they were.
  const AvmString name = OSTREL_TRY(at(args, 0).to_string(activation));
  const DisplayObject object = field.as_display_object();
  name_object(activation.mc(), object, name);
  // Unlike the other natives, the depth saturates rather than wraps.
  const std::int32_t saturated = std::isnan(depth) ? 0 : f64_to_saturating_i32(depth);
  // The bias still wraps after the saturation: a depth of 3000000000 is first held at 2147483647,
  // then becomes -2147467265, where internal_depth would give -1294950912.
  const auto internal = static_cast<std::int32_t>(static_cast<std::uint32_t>(saturated) +
                                                  static_cast<std::uint32_t>(kDepthBias));
  display_object::replace_at_depth(access->display, access->object(), object, internal);
  // The script object is built only if placing the field has not left it with one, so an existing
  // object is not replaced.
  if (!object.get().avm1_object) field.construct_avm1_object(access->display);
  // Before SWF 8 the field is made all the same, but the script gets undefined and must reach it
  // by name.
  if (activation.swf_version() < 8) return Value();
  if (const auto script_object = Object::from_handle(object.get().avm1_object)) return Value(*script_object);
  return Value();
}

Result<Value> duplicate_movie_clip(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  if (args.empty()) {
    base::log::error(kLogTarget, "MovieClip.duplicateMovieClip: Too few parameters");
    return Value();
  }
  const AvmString name = OSTREL_TRY(args[0].to_string(activation));
  // With no depth given the copy goes to internal depth 16384, which scripts see as depth 0.
  const std::int32_t depth = args.size() >= 2 ? internal_depth(OSTREL_TRY(args[1].to_number(activation))) : kDepthBias;
  std::optional<Object> init_object;
  // Coerced rather than merely tested, and a failure here leaves before the copy is made.
  if (args.size() >= 3) init_object = OSTREL_TRY(args[2].coerce_to_object(activation));
  const auto copy = access->host.clone_display_object(access->handle(), name, depth, init_object);
  // For SWF 5 and below the copy exists but is not returned; a clone the host did not make also
  // gives undefined.
  if (activation.swf_version() < 6 || !copy) return Value();
  return script_object_value(*access, display_object_of(*copy));
}

// Every refusal is silent and returns undefined just as a removal does, so a script cannot tell
// them apart by the result.
Result<Value> remove_movie_clip(Activation& activation, Object self, std::span<const Value>) {
  const auto object = display_payload(self);
  DisplayListHost* host = display_list(activation);
  if (!object || !host) return Value();
  // Widened to 64 bits so that the bounds below are computed and compared without overflow.
  const std::int64_t depth = object->get().base.depth;
  // Both ends are included: internal depths 16384 to 2130706415 can be removed, so a timeline
  // object at internal depth 5 stays.
  if (depth < kDepthBias || depth > kDepthBias + kRemovableDepths) return Value();
  // An object already flagged as removed is left alone, so a repeated call does not remove it
  // twice.
  if (object->get().base.has(display_flags::avm1_removed)) return Value();
  const auto parent = display_object::avm1_parent(*object);
  if (!parent || parent->kind != DisplayObjectKind::MovieClip) return Value();
  display_object::remove_child(host->display(), *parent, *object);
  return Value();
}

// The argument is either a depth or another object under the same parent, whose depth is then
// taken. Both cases end in one swap at a depth, which also works as a plain move when nothing is
// there.
Result<Value> swap_depths(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const DisplayObject object = access->object();
  if (object.get().base.has(display_flags::avm1_removed)) return Value();
  const auto parent = display_object::avm1_parent(object);
  if (!parent || parent->kind != DisplayObjectKind::MovieClip) return Value();
  const Value target = at(args, 0);
  std::int32_t depth = 0;
  if (target.is_number()) {
    depth = internal_depth(target.as_number_unchecked());
  } else {
    // Whatever is not a number is resolved as a target, starting from this clip. A string such as
    // "5" is thus looked up as a path and not read as a depth.
    const auto found = OSTREL_TRY(activation.resolve_target_display_object(access->handle(), target, false));
    if (!found) {
      base::log::warn(kLogTarget, "MovieClip.swapDepths: Invalid target");
      return Value();
    }
    const DisplayObject other = display_object_of(*found);
    const auto other_parent = display_object::avm1_parent(other);
    if (!other_parent) return Value();
    // Depths have meaning only within one parent, so a depth taken from a child of another clip
    // would name an unrelated slot here.
    if (*other_parent != *parent || other.get().base.has(display_flags::avm1_removed)) {
      base::log::warn(kLogTarget, "MovieClip.swapDepths: Objects do not have the same parent");
      return Value();
    }
    depth = other.get().base.depth;
  }
  // Swapping a clip with itself or with its own depth ends here, so it is not marked as
  // transformed by script. A depth copied from the other object gets the same range test as a
  // number.
  if (beyond_script_depths(depth) || depth == object.get().base.depth) return Value();
  display_object::swap_at_depth(access->display, *parent, object, depth);
  access->host.mark_transformed_by_script(activation.mc(), access->handle());
  return Value();
}

// Counts from the highest occupied depth, so gaps lower down are not reused.
Result<Value> get_next_highest_depth(Activation& activation, Object self, std::span<const Value>) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const auto& children = access->object().get().children;
  if (!children || children->depth_list.empty()) return Value(0);
  const std::int32_t highest = children->depth_list.rbegin()->first;
  // Removes the bias and adds one in a single step: a highest internal depth of 16389 is script
  // depth 5 and gives 6. With timeline objects alone, say at internal depth 1, the result is
  // -16382 and is raised to 0.
  const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(highest) - (kDepthBias - 1));
  return Value(next > 0 ? static_cast<double>(next) : 0.0);
}

Result<Value> get_instance_at_depth(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  if (args.empty()) {
    base::log::error(kLogTarget, "MovieClip.get_instance_at_depth: Too few parameters");
    return Value();
  }
  const std::int32_t depth = internal_depth(OSTREL_TRY(args[0].to_number(activation)));
  const auto& children = access->object().get().children;
  // A clip that has no child container is treated like one with an empty slot. Negative script
  // depths reach timeline objects: -16383 looks at internal depth 1.
  const auto child = children ? children->child_at_depth(depth) : std::nullopt;
  if (!child) return Value();
  // What has no script object of its own (a shape, static text) answers
  // with the clip that holds it.
  if (const auto object = access->host.avm1_object(handle_of(*child))) return Value(*object);
  return Value(self);
}

// Only a BitmapData object itself counts (no conversion); the new Bitmap
// shares its store. Pixel snapping (argument 2) is read and has no effect.
Result<Value> attach_bitmap(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access || args.size() < 2) return Value();
  // The store is checked before the depth is converted, so a wrong first argument returns without
  // running script conversion code.
  const auto store = args[0].is_object() ? bitmap_data::store_of(args[0].as_object_unchecked()) : std::nullopt;
  if (!store) return Value();
  const std::int32_t depth = internal_depth(OSTREL_TRY(args[1].to_number(activation)));
  const bool smoothing = at(args, 3).as_bool(activation.swf_version());
  const DisplayObject made =
      bitmap::make_with_bitmap_data(activation.mc(), 0, *store, smoothing, access->clip.movie());
  // Replaces what holds the depth, as the other attaching natives do, but the bitmap gets no name
  // and the script gets no reference back.
  display_object::replace_at_depth(access->display, access->object(), made, depth);
  display_object::post_instantiation(access->display, made, std::nullopt, Instantiator::Avm1, false);
  return Value();
}

// Null or undefined takes the mask off and returns true, a target that cannot be found returns
// false and keeps the current mask, and a call without arguments returns undefined.
Result<Value> set_mask(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access || args.empty()) return Value();
  std::optional<DisplayObject> mask;
  if (!args[0].is_nullish()) {
    // A mask given as a path is resolved from the script's current target, or the base clip's root
    // if it has none, and not from the receiver as in swap_depths.
    const DisplayHandle start = activation.target_clip().value_or(
        handle_of(display_object::avm1_root(display_object_of(activation.base_clip()))));
    const auto found = OSTREL_TRY(activation.resolve_target_display_object(start, args[0], false));
    if (!found) return Value(false);
    mask = display_object_of(*found);
  }
  gc::Mutation& mc = activation.mc();
  const DisplayObject object = access->object();
  // A clip depth makes a timeline object mask a range of depths; it is cleared on both objects so
  // that only the script's pairing applies.
  object.write(mc).base.clip_depth = 0;
  // The link is kept on both sides, masker here and maskee below, and the two must be set
  // together. An empty mask clears this side.
  display_object::set_masker(mc, object, mask, true);
  if (mask) {
    mask->write(mc).base.clip_depth = 0;
    display_object::set_maskee(mc, *mask, object, true);
  }
  return Value(true);
}

Result<Value> get_text_snapshot(Activation& activation, Object self, std::span<const Value>) {
  if (!clip_access(activation, self)) return Value();
  // Looked up by name, so a script's own TextSnapshot is what gets built.
  const CallableValue found = OSTREL_TRY(
      activation.get_variable(AvmString::new_static(activation.mc(), "TextSnapshot")));
  // A script may have put anything under that name, so the value is coerced and then tested; what
  // is not callable gives undefined instead of an error.
  const Object constructor = OSTREL_TRY(found.value.coerce_to_object(activation));
  if (!is_callable(constructor)) return Value();
  const Value arguments[] = {Value(self)};
  return constructor.construct(activation, arguments);
}

// The table is static, so the returned span stays valid after the call. The VERSION flags sit on
// single entries, so a new member needs its own.
std::span<const Declaration> prototype_declarations() {
  namespace dp = display_properties;
  // Handed as a template argument to the accessors that are told how to find their receiver; the
  // others in the table take none.
  constexpr auto clip = dp::clip_of;
  static const Declaration t[] = {
      decl::value("useHandCursor", Value(true), DE),
      decl::value("enabled", Value(true), DE),
      decl::property("tabIndex", dp::get_tab_index<clip>, dp::set_tab_index<clip>, DE | VERSION_6),
      decl::property("_lockroot", dp::get_lock_root, dp::set_lock_root, DE_DD),
      decl::property("cacheAsBitmap", dp::get_cache_as_bitmap<clip>, dp::set_cache_as_bitmap<clip>, DE_DD | VERSION_8),
      decl::property("opaqueBackground", dp::get_opaque_background, dp::set_opaque_background, DE_DD | VERSION_8),
      decl::property("scrollRect", dp::get_scroll_rect, dp::set_scroll_rect, DE_DD | VERSION_8),
      decl::property("filters", dp::get_filters<clip>, dp::set_filters<clip>, DE_DD | VERSION_8),
      decl::property("transform", dp::get_transform, dp::set_transform, DE | VERSION_8),
      decl::property("blendMode", dp::get_blend_mode<clip>, dp::set_blend_mode<clip>, DE_DD | VERSION_8),
      decl::property("scale9Grid", dp::get_scale9_grid<clip>, dp::set_scale9_grid<clip>, DE_DD | VERSION_8),
      decl::method("getURL", get_url, DE_DD),
      decl::method("unloadMovie", unload_movie, DE_DD),
      decl::method("loadVariables", load_variables, DE_DD),
      decl::method("loadMovie", load_movie, DE_DD),
      decl::method("attachMovie", attach_movie, DE_DD),
      decl::method("swapDepths", swap_depths, DE_DD),
      decl::method("localToGlobal", local_to_global, DE_DD),
      decl::method("globalToLocal", global_to_local, DE_DD),
      decl::method("hitTest", hit_test, DE_DD),
      decl::method("getBounds", get_bounds, DE_DD),
      decl::method("getBytesTotal", get_bytes_total, DE_DD),
      decl::method("getBytesLoaded", get_bytes_loaded, DE_DD),
      decl::method("attachAudio", attach_audio, DE_DD | VERSION_6),
      decl::method("getDepth", display_natives::get_depth, DE_DD_RO | VERSION_6),
      decl::method("setMask", set_mask, DE_DD | VERSION_6),
      decl::method("play", play, DE_DD),
      decl::method("stop", stop, DE_DD),
      decl::method("nextFrame", next_frame, DE_DD),
      decl::method("prevFrame", prev_frame, DE_DD),
      decl::method("gotoAndPlay", goto_and_play, DE_DD),
      decl::method("gotoAndStop", goto_and_stop, DE_DD),
      decl::method("duplicateMovieClip", duplicate_movie_clip, DE_DD),
      decl::method("removeMovieClip", remove_movie_clip, DE_DD),
      decl::method("startDrag", start_drag, DE_DD),
      decl::method("stopDrag", stop_drag, DE_DD),
      decl::method("getNextHighestDepth", get_next_highest_depth, DE_DD | VERSION_7),
      decl::method("getInstanceAtDepth", get_instance_at_depth, DE_DD | VERSION_7),
      decl::method("getSWFVersion", get_swf_version, DE_DD),
      decl::method("attachBitmap", attach_bitmap, DE_DD | VERSION_8),
      decl::method("getRect", get_bounds, DE_DD | VERSION_8),
      decl::method("createEmptyMovieClip", create_empty_movie_clip, DE_DD | VERSION_6),
      decl::method("beginFill", begin_fill, DE_DD | VERSION_6),
      decl::method("beginGradientFill", begin_gradient_fill, DE_DD | VERSION_6),
      decl::method("moveTo", move_to, DE_DD | VERSION_6),
      decl::method("lineTo", line_to, DE_DD | VERSION_6),
      decl::method("curveTo", curve_to, DE_DD | VERSION_6),
      decl::method("lineStyle", line_style, DE_DD | VERSION_6),
      decl::method("endFill", end_fill, DE_DD | VERSION_6),
      decl::method("clear", clear, DE_DD | VERSION_6),
      decl::method("lineGradientStyle", line_gradient_style, DE_DD | VERSION_8),
      decl::method("beginBitmapFill", begin_bitmap_fill, DE_DD | VERSION_8),
      decl::method("createTextField", create_text_field, DE_DD),
      decl::method("getTextSnapshot", get_text_snapshot, DE_DD),
  };
  // Adding or dropping an entry fails to compile until this count is changed too. Aliases count
  // separately: getRect and getBounds are two entries for one native.
  static_assert(std::size(t) == 54);
  return t;
}

}  // namespace kestrune::avm1::globals::movie_clip

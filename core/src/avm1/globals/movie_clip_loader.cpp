/*
 * Lets a script load a movie into a target, ask for its size and unload it again. The three
 * methods pass their target argument through one resolver, which separates a value of the wrong
 * kind from a target that was not found, and each turns those two outcomes into its own return
 * value. Loading hands the player the loader object as broadcaster, and the constructor prepares
 * that object by giving it a `_listeners` array.
 */
#include "core/avm1/globals/movie_clip_loader.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/movie_clip_reference.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::movie_clip_loader {

namespace {

// What a target argument names: `accepted` is false for the kinds no member
// takes (undefined, null, Boolean); `object` is none when nothing resolved.
struct Target {
  // When this is false, `object` is none as well; true with no `object` means a usable kind of
  // value that found nothing.
  bool accepted = false;
  std::optional<DisplayHandle> object;
};

// An object that is not a display object gives none, so `resolve_target` still accepts it but
// finds nothing.
std::optional<DisplayHandle> display_of(Object object) {
  if (is_display_kind(object.native_kind())) return object.native().display_object();
  return std::nullopt;
}

// A level number, a target path, a display object's object or a clip
// reference; loadClip makes a missing level.
Result<Target> resolve_target(Activation& activation, Value value, bool create_level) {
  DisplayHost& host = activation.context().display;
  if (value.is_number()) {
    // Saturating keeps a huge or fractional Number within the 32-bit range: 2.7 becomes level 2.
    const std::int32_t level = f64_to_saturating_i32(value.as_number_unchecked());
    if (create_level) return Target{true, host.get_or_create_level(activation, level)};
    return Target{true, host.level(level)};
  }
  if (value.is_string()) {
    // A path is resolved from the current target clip, or from the base clip's root when no target
    // is set.
    const DisplayHandle start = activation.target_clip().value_or(*host.avm1_root(activation.base_clip()));
    return Target{true, OSTREL_TRY(activation.resolve_target_display_object(start, value, false))};
  }
  if (value.is_movie_clip()) {
    // The reference is resolved anew on each call, and one that no longer leads to a clip counts
    // as not found.
    const auto resolved = value.as_clip_unchecked().resolve(activation);
    return Target{true, resolved ? display_of(resolved->object) : std::nullopt};
  }
  if (const auto object = value.as_object()) return Target{true, display_of(*object)};
  return Target{};
}

// Too few arguments give undefined, a bad URL or target false. The URL's type is checked before
// the target is resolved, because resolving may create a level that a refused call should not
// leave behind. True means only that the load was handed to the player, not that it finished.
Result<Value> load_clip(Activation& activation, Object this_object, std::span<const Value> args) {
  if (args.size() < 2) return Value();
  if (!args[0].is_string()) return Value(false);
  const Target target = OSTREL_TRY(resolve_target(activation, args[1], true));
  if (!target.accepted || !target.object) return Value(false);
  const std::string url = args[0].as_string_unchecked().as_wstr().to_utf8_lossy().into_string();
  activation.context().player.load_movie_into_clip(
      *target.object, Request{.url = url}, PlayerServices::LoadBroadcaster{this_object, activation.base_clip()});
  return Value(true);
}

Result<Value> get_progress(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value();
  const Target target = OSTREL_TRY(resolve_target(activation, args[0], false));
  if (!target.accepted) return Value();
  // An object that is no display object gives undefined, whereas a path or level that finds
  // nothing still gets a progress object, without any properties.
  if (args[0].is_object() && !target.object) return Value();
  const Object progress = Object::make(activation.strings(), std::nullopt);
  if (target.object) {
    const auto& movie = display_object_of(*target.object).get().movie;
    // Loaded and total share this one figure, so a script comparing them sees a finished load; a
    // target without a movie reports 0 for both.
    const double bytes = movie ? static_cast<double>(movie->compressed_len) : 0.0;
    gc::Mutation& mc = activation.mc();
    progress.define_value(mc, AvmString::new_static(mc, "bytesLoaded"), Value(bytes), Attribute::None);
    progress.define_value(mc, AvmString::new_static(mc, "bytesTotal"), Value(bytes), Attribute::None);
  }
  return Value(progress);
}

Result<Value> unload_clip(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value();
  const Target target = OSTREL_TRY(resolve_target(activation, args[0], false));
  if (!target.accepted || !target.object) return Value(false);
  // Only movie clips go through the player's unload; other kinds of display object are unloaded
  // directly on the display list.
  if (activation.context().display.kind(*target.object) == DisplayObjectKind::MovieClip) {
    activation.context().player.unload_movie(*target.object);
  } else if (auto* host = dynamic_cast<DisplayListHost*>(&activation.context().display)) {
    display_object::avm1_unload(host->display(), display_object_of(*target.object));
  }
  return Value(true);
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value>) {
  // A `super` object is left alone, so calling the constructor through it defines no `_listeners`
  // on it.
  if (self.native_is(NativeKind::Super)) return Value();
  // The loader is its own first listener, so handlers defined directly on it can be called without
  // `addListener`. The array is hidden from enumeration.
  const Value members[] = {Value(self)};
  const Object listeners = array_object::from_values(activation.strings(), activation.prototypes().array, members);
  self.define_value(activation.mc(), AvmString::new_static(activation.mc(), "_listeners"), Value(listeners),
                    Attribute::DONT_ENUM);
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("loadClip", load_clip, DE_DD),
      decl::method("getProgress", get_progress, DE_DD),
      decl::method("unloadClip", unload_clip, DE_DD),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::movie_clip_loader

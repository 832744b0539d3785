/*
 * Connects the engine's hook table to the AVM1 machine. The functions that run script or touch
 * script properties build a PlayerContext for the length of one call, while frame code is only put
 * in the action queue, which run_actions works off later. Display hooks need display.update and
 * otherwise do nothing or give a default. install_player_hooks fills the slots still empty, so
 * hooks set before it win; the preload binder is the exception and is wrapped, so that the earlier
 * one and this one both run.
 */
#include "core/player/wiring/avm1_hooks.hpp"

#include "core/player/wiring/avm1_clip_construction.hpp"

#include <cmath>

#include "core/avm1/action_queue.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/globals/builtins.hpp"
#include "core/avm1/globals/global_functions.hpp"
#include "core/avm1/number.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/movie_clip/preload.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::avm1 {

namespace {

void run_actions(UpdateContext& context) {
  // Tested first, so that an update with nothing queued does not pay for a script machine.
  if (context.action_queue.empty()) return;
  PlayerContext player(context);
  run_queued_actions(player.get(), context.action_queue);
}

void run_builtin_movie(UpdateContext& context) {
  PlayerContext player(context);
  globals::load_builtins_avm1(player.get());
}

// A function timer calls its function, a method timer looks its method up on
// the object now; both with the arguments copied when the timer was made, in
// an activation on the root clip.
base::Result<void, std::string> call_timer(UpdateContext& context, gc::Gc<gc::Object> root,
                                           const TimerCallback& callback) {
  // A timer with no target, or whose callee is not an object, counts as a success that calls
  // nothing. The stored target must be a TimerTarget, since the cast is made before anything is
  // asked of it.
  if (!callback.target) return {};
  const auto target = callback.target->cast<globals::TimerTarget>();
  if (!target->callee.is_object()) return {};
  const Object callee = target->callee.as_object_unchecked();
  PlayerContext player(context);
  Context& cx = player.get();
  const DisplayHandle clip{root};
  // The root's version selects the environment, whatever clip the callee came from.
  const std::uint8_t version = cx.display.swf_version(clip);
  Environment& env = cx.avm1.environment(version);
  Activation activation(cx, ActivationIdentifier::root("[Timer Callback]"), version, env.global_scope,
                        cx.avm1.constant_pool(), clip, Value(env.global()));
  // Starts as undefined, which is a success, so a function timer whose callee turns out not to be
  // a function ends without an error.
  Result<Value> result = Value();
  if (callback.kind == TimerCallbackKind::Avm1Method) {
    if (!callback.method) return {};
    result = callee.call_method(activation, *callback.method, target->args, ExecutionReason::Special);
  } else if (as_function(callee)) {
    result = callee.call(activation, cx.common().empty_string(), Value(), target->args);
  }
  // Only the message leaves this function; the script value that was thrown is not passed on.
  if (!result) return std::unexpected(result.error().message());
  return {};
}

// A method timer whose object is the script object of an unloaded display
// object is dropped.
bool timer_target_removed(UpdateContext&, gc::Gc<gc::Object> object) {
  const auto target = object.cast<globals::TimerTarget>();
  if (!target->callee.is_object()) return false;
  const auto display = target->callee.as_object_unchecked().as_display_object();
  // The flag is read at the moment of the check. A callee that stands for no display object, such
  // as a plain script object, never counts as removed, so its timer stays.
  return display && display_object_of(*display).get().base.has(display_flags::avm1_removed);
}

// The root is whatever sits at depth 0 of the stage. There is none before the stage exists and has
// children, or while that depth is empty. The result has the form that call_timer takes as its
// root.
std::optional<gc::Gc<gc::Object>> root_clip(UpdateContext& context) {
  if (!context.display_stage || !context.display_stage->get().children) return std::nullopt;
  const auto root = context.display_stage->get().children->child_at_depth(0);
  if (!root) return std::nullopt;
  return gc::Gc<gc::Object>(root->node);
}

void queue_frame_action(DisplayContext& display, DisplayObject clip, const SwfSlice& code) {
  // A display list without a player has no queue to run the code.
  if (!display.update) return;
  // Queued as ordinary code and not as unload code, and not run here, so a frame's script waits
  // until the queue is worked off.
  display.update->action_queue.queue_action(handle_of(clip), action_type::Normal{code}, false);
}

// The movie's parameters and "$version" on the root clip's script object.
void define_root_value(DisplayContext& display, DisplayObject root, std::string_view name, std::string_view value) {
  if (!display.update) return;
  PlayerContext player(*display.update);
  const auto object = player.host().avm1_object(handle_of(root));
  if (!object) return;
  gc::Mutation& mc = display.mc;
  // Defined directly instead of set, which needs no activation. With no attributes the value stays
  // enumerable, and scripts can overwrite or delete it.
  object->define_value(mc, AvmString::new_utf8(mc, name), Value(AvmString::new_utf8(mc, value)), Attribute::None);
}

// An activation on the object's AVM1 root, in the environment of the root's
// version, for the display list's reads and writes of script properties.
Activation root_activation(Context& cx, std::string_view name, DisplayObject object) {
  // Clip and version both come from the root, so an object deep in the tree is read and written
  // under its root's rules. read_boolean asks the activation for this same version when it
  // converts strings.
  const DisplayHandle root = handle_of(display_object::avm1_root(object));
  const std::uint8_t version = cx.display.swf_version(root);
  Environment& env = cx.avm1.environment(version);
  return Activation(cx, ActivationIdentifier::root(name), version, env.global_scope, cx.avm1.constant_pool(),
                    root, Value(env.global()));
}

// The AVM1 boolean of an object's property, read with the rules of its
// root's version: none when the read fails, gives undefined, or the object
// has no script object.
std::optional<bool> read_boolean(DisplayContext& display, DisplayObject object, std::string_view name) {
  // None leaves the choice of a default to the caller. Null is not treated like undefined: it is a
  // real value and gives false.
  if (!display.update) return std::nullopt;
  PlayerContext player(*display.update);
  const auto script_object = player.host().avm1_object(handle_of(object));
  if (!script_object) return std::nullopt;
  Activation activation = root_activation(player.get(), "[AVM1 Boolean Property]", object);
  const std::uint8_t version = activation.swf_version();
  const Result<Value> read = script_object->get(activation, AvmString::new_utf8(display.mc, name));
  if (!read || read->is_undefined()) return std::nullopt;
  const Value value = *read;
  // Zero and NaN are false and other numbers true, so -1 and 0.5 both count as true.
  const auto number_is_true = [](double n) { return !std::isnan(n) && n != 0; };
  if (value.is_null()) return false;
  if (value.is_bool()) return value.as_bool_unchecked();
  if (value.is_number()) return number_is_true(value.as_number_unchecked());
  if (value.is_string()) {
    const AvmString text = value.as_string_unchecked();
    // Up to version 6 a string is first read as a number, later only its length matters. "0" is
    // false in version 6, because it reads as 0, but true in version 7, because it is not empty.
    // "true" is no number, so it is false in version 6 and true in version 7.
    return version <= 6 ? number_is_true(string_to_f64(text.as_wstr(), version)) : !text.is_empty();
  }
  return value.is_object() || value.is_movie_clip();
}

// A clip's property as a switch ("enabled", "tabChildren"): a failed read or
// undefined gives true, a clip without a script object false.
bool boolean_property(DisplayContext& display, DisplayObject clip, std::string_view name) {
  // The script object is tested for here because read_boolean also gives none when it is missing,
  // and the default below would turn that into true.
  if (!display.update || !display_object::has_avm1_script_object(clip)) return false;
  return read_boolean(display, clip, name).value_or(true);
}

// Both callbacks hold the update context by reference, so the preload hooks must not be called
// once that context is gone.
void bind_preload(UpdateContext& context, PreloadHooks& preload) {
  if (!preload.run_init_action) {
    // An init action runs at once in a machine of its own and does not enter the action queue, so
    // its effects are in place when preloading goes on.
    preload.run_init_action = [&context](PreloadContext&, MovieClip active, const SwfSlice& actions) {
      PlayerContext player(context);
      run_stack_frame_for_init_action(player.get(), handle_of(active.as_display_object()), actions);
    };
  }
  if (!preload.set_max_recursion_depth) {
    preload.set_max_recursion_depth = [&context](PreloadContext&, std::uint16_t depth) {
      context.avm1.set_max_recursion_depth(depth);
    };
  }
}

}  // namespace

// Goes through an ordinary script write, unlike define_root_value, so it needs an activation and
// may run script code such as a setter. A write that fails is dropped, and without a player or a
// script object nothing happens.
void set_avm1_property(DisplayContext& display, DisplayObject object, std::string_view name, Value value) {
  if (!display.update) return;
  PlayerContext player(*display.update);
  const auto script_object = player.host().avm1_object(handle_of(object));
  if (!script_object) return;
  Activation activation = root_activation(player.get(), "[AVM1 Property Set]", object);
  (void)script_object->set(activation, AvmString::new_utf8(display.mc, name), value);
}

// Call this after the player has set the hooks it wants to keep, as a slot that is already filled
// is left alone.
void install_player_hooks(EngineHooks& hooks) {
  if (!hooks.run_actions) hooks.run_actions = run_actions;
  if (!hooks.load_builtins_avm1) hooks.load_builtins_avm1 = run_builtin_movie;
  if (!hooks.call_avm1_timer) hooks.call_avm1_timer = call_timer;
  if (!hooks.avm1_timer_target_removed) hooks.avm1_timer_target_removed = timer_target_removed;
  if (!hooks.root_clip) hooks.root_clip = root_clip;
  if (!hooks.display.queue_avm1_action) hooks.display.queue_avm1_action = queue_frame_action;
  if (!hooks.display.define_root_value) hooks.display.define_root_value = define_root_value;
  if (!hooks.display.avm1_clip_enabled) {
    hooks.display.avm1_clip_enabled = [](DisplayContext& display, DisplayObject clip) {
      return boolean_property(display, clip, "enabled");
    };
  }
  if (!hooks.display.avm1_tab_children) {
    hooks.display.avm1_tab_children = [](DisplayContext& display, DisplayObject clip) {
      return boolean_property(display, clip, "tabChildren");
    };
  }
  // Installed without a default, so its callers can tell a missing property from false. The
  // "enabled" and "tabChildren" hooks above go through boolean_property and always get an answer.
  if (!hooks.display.read_avm1_boolean) hooks.display.read_avm1_boolean = read_boolean;
  if (!hooks.display.make_avm1_button_object) {
    // Called for its effect alone: asking the host for the script object makes it exist.
    hooks.display.make_avm1_button_object = [](DisplayContext& display, DisplayObject button) {
      if (!display.update) return;
      PlayerContext player(*display.update);
      (void)player.host().avm1_object(handle_of(button));
    };
  }
  if (!hooks.display.write_avm1_boolean) {
    hooks.display.write_avm1_boolean = [](DisplayContext& display, DisplayObject object, std::string_view name,
                                          bool value) { set_avm1_property(display, object, name, Value(value)); };
  }
  if (!hooks.display.set_avm1_tab_children) {
    hooks.display.set_avm1_tab_children = [](DisplayContext& display, DisplayObject clip, bool value) {
      set_avm1_property(display, clip, "tabChildren", Value(value));
    };
  }
  install_clip_hooks(hooks.display);
  // The earlier binder is moved into the new one, as a reference to the slot would make the
  // function call itself. It runs first, and bind_preload then fills only what it left empty.
  // Installing twice nests the binders, but the second pass finds the slots filled and changes
  // nothing.
  hooks.bind_preload_hooks = [previous = std::move(hooks.bind_preload_hooks)](UpdateContext& context,
                                                                              PreloadHooks& preload) {
    if (previous) previous(context, preload);
    bind_preload(context, preload);
  };
}

}  // namespace kestrune::avm1

#pragma once
// The player's seams to the subsystems that drive a frame's content: the
// display list and stage, both script machines, loaders, sound and
// connections. The player sequences a frame and a tick; each hook is the one
// routine of another subsystem that a step calls. The hooks the player's own
// wiring installs are required at build (required_hooks.hpp); any other unset
// hook is a step with nothing to do, for a subsystem that is absent.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "common/swf_movie.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/compatibility_rules.hpp"
#include "core/runtime/timers.hpp"
#include "core/runtime/work_limit.hpp"
#include "gc/arena.hpp"

namespace kestrune {

struct UpdateContext;
struct PreloadHooks;
class LoadManager;

struct EngineHooks {
  using Step = std::function<void(UpdateContext&)>;

  // ----- building -----
  Step load_builtins_avm1;
  Step load_builtins_avm2;
  Step stage_post_instantiation;
  std::function<void(UpdateContext&, std::shared_ptr<const SwfMovie>)> set_root_movie;
  // Recomputes the stage's matrices after a change of viewport, alignment or scale mode.
  Step update_viewport_matrices;

  // ----- AVM2 frame phases over the display tree (the unparented objects first, then the stage) -----
  Step enter_frame;
  Step construct_frame;
  // `goto_order`: the stage before the unparented objects, as after a goto.
  std::function<void(UpdateContext&, bool goto_order)> run_frame_scripts;
  std::function<void(UpdateContext&, std::string_view event)> broadcast_frame_event;
  // A clip taken from the context's frame-script queue.
  std::function<void(UpdateContext&, gc::Gc<gc::Object> clip)> run_queued_frame_script;
  // Objects a goto handed over, after the goto's frame-script step.
  std::function<void(UpdateContext&, gc::Gc<gc::Object> object)> run_object_frame_scripts;
  std::function<bool(UpdateContext&, gc::Gc<gc::Object> clip)> skip_goto_phases;  // version 9 AVM2 clips
  Step dispatch_pending_load_events;
  Step dispatch_context3d_create;
  Step prune_unparented;
  // Whether the stage's movie is an AVM2 movie; unset: the root movie decides.
  std::function<bool(UpdateContext&)> stage_is_avm2;

  // ----- the rest of a frame -----
  Step avm1_run_frame;
  Step dispatch_sound_complete;
  Step update_local_connections;
  Step run_actions;  // the AVM1 action queue
  Step update_drag;
  Step update_mouse_state;
  // The current frame of the stage's depth-0 clip, none without one.
  std::function<std::optional<std::uint16_t>(UpdateContext&)> current_frame;
  // At the end of every update: text fields whose text changed without a
  // layout are laid out, before anything draws or hit-tests them.
  Step settle_text_layouts;

  // ----- loading -----
  // Preloads the root clip; none when the stage has no root clip.
  std::function<std::optional<bool>(UpdateContext&, const WorkLimit&)> preload_root;
  std::function<bool(UpdateContext&, const WorkLimit&)> run_preloads;
  // Removes finished movie loads, after the AVM1 frame.
  Step retire_finished_loaders;
  // Fills the script machines' steps (init actions, script limits) of a
  // preload context made over the update context.
  std::function<void(UpdateContext&, PreloadHooks&)> bind_preload_hooks;

  // Movie and variable loads and unloads that scripts ask for; unset: dropped.
  std::shared_ptr<LoadManager> load_manager;

  // The URL rule check of a fetch; unset: every URL is allowed unchanged.
  std::function<UrlCheck(const std::string& url, const CompatibilityRules& rules, UrlRuleMode mode,
                         std::uint8_t load_kind)>
      check_url;

  // ----- tick -----
  // Seconds to add to the frame clock, given its leftover milliseconds.
  std::function<double(UpdateContext&, double accumulated_ms)> stream_skew_seconds;
  Step update_sockets;
  Step update_net_connections;
  std::function<void(UpdateContext&, double dt_ms)> stream_manager_tick;

  // ----- timers -----
  // The stage's depth-0 clip, none without one.
  std::function<std::optional<gc::Gc<gc::Object>>(UpdateContext&)> root_clip;
  // AVM1 callbacks, called with the root clip as base and target; the error is its text.
  std::function<base::Result<void, std::string>(UpdateContext&, gc::Gc<gc::Object> root, const TimerCallback&)>
      call_avm1_timer;
  // Whether the object of an AVM1 method timer is an unloaded display object's.
  std::function<bool(UpdateContext&, gc::Gc<gc::Object> object)> avm1_timer_target_removed;
  // An AVM2 closure: the result as a Boolean, or the thrown error's description.
  std::function<base::Result<bool, std::string>(UpdateContext&, const TimerCallback&)> call_avm2_timer;

  // ----- scripts -----
  // The host's say in a long script: asked at each clock check of the script
  // time limit with how long the update has run; true ends the script as the
  // limit does (a run that must end need not wait for the limit). Unset: only
  // the limit ends scripts.
  std::function<bool(std::chrono::nanoseconds running)> script_interrupt;

  // ----- release -----
  Step flush_shared_objects;

  // What the display list asks of the script machines, sound and focus.
  DisplayHooks display;
};

}  // namespace kestrune

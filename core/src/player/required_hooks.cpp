/*
 * Makes sure the hooks the player depends on are set. A constant table pairs each hook's name with
 * a small test of that member; missing_required_hook walks the table and returns the first name
 * whose test fails, and require_installed_hooks turns that name into a fatal error. Much of the
 * player's code quietly skips a hook that is empty, so without this check a forgotten one would
 * show only as behaviour that never happens.
 */
#include "core/player/required_hooks.hpp"

#include <array>
#include <string>

#include "base/fatal.hpp"

namespace kestrune {

namespace {

struct RequiredHook {
  // Points at a string literal made by the macro, so the view stays valid after it is returned.
  std::string_view name;
  // A plain function pointer, which a lambda without captures converts to; this lets the table be
  // constexpr.
  bool (*is_set)(const EngineHooks&);
};

// One row per hook: its name as written in EngineHooks (display hooks with
// their "display." prefix).
#define OSTREL_REQUIRED_HOOK(member)                                                  \
  RequiredHook {                                                                      \
#member, [](const EngineHooks& hooks) { return static_cast<bool>(hooks.member); } \
  }

// The array's size follows from its rows, so a new required hook needs only a row here. A hook
// with no row, such as call_avm2_timer, is not checked, and its callers must test it before the
// call. Row order decides which gap is reported: with load_builtins_avm1 and run_actions both
// empty, the first is named.
constexpr std::array kRequiredHooks{
    OSTREL_REQUIRED_HOOK(load_builtins_avm1),
    OSTREL_REQUIRED_HOOK(load_builtins_avm2),
    OSTREL_REQUIRED_HOOK(set_root_movie),
    OSTREL_REQUIRED_HOOK(update_viewport_matrices),
    OSTREL_REQUIRED_HOOK(enter_frame),
    OSTREL_REQUIRED_HOOK(construct_frame),
    OSTREL_REQUIRED_HOOK(run_frame_scripts),
    OSTREL_REQUIRED_HOOK(broadcast_frame_event),
    OSTREL_REQUIRED_HOOK(run_queued_frame_script),
    OSTREL_REQUIRED_HOOK(run_object_frame_scripts),
    OSTREL_REQUIRED_HOOK(skip_goto_phases),
    OSTREL_REQUIRED_HOOK(prune_unparented),
    OSTREL_REQUIRED_HOOK(avm1_run_frame),
    OSTREL_REQUIRED_HOOK(run_actions),
    OSTREL_REQUIRED_HOOK(current_frame),
    OSTREL_REQUIRED_HOOK(preload_root),
    OSTREL_REQUIRED_HOOK(bind_preload_hooks),
    OSTREL_REQUIRED_HOOK(root_clip),
    OSTREL_REQUIRED_HOOK(update_mouse_state),
    OSTREL_REQUIRED_HOOK(update_drag),
    OSTREL_REQUIRED_HOOK(stream_manager_tick),
    OSTREL_REQUIRED_HOOK(call_avm1_timer),
    OSTREL_REQUIRED_HOOK(avm1_timer_target_removed),
    OSTREL_REQUIRED_HOOK(display.dispatch_event),
    OSTREL_REQUIRED_HOOK(display.set_parent_field),
    OSTREL_REQUIRED_HOOK(display.clear_parent_field),
    OSTREL_REQUIRED_HOOK(display.dispatch_unload),
    OSTREL_REQUIRED_HOOK(display.define_root_value),
    OSTREL_REQUIRED_HOOK(display.run_avm1_frame),
    OSTREL_REQUIRED_HOOK(display.queue_avm1_action),
    OSTREL_REQUIRED_HOOK(display.avm1_clip_enabled),
    OSTREL_REQUIRED_HOOK(display.run_abc_and_symbol_class),
    OSTREL_REQUIRED_HOOK(display.run_goto_frame_phases),
    OSTREL_REQUIRED_HOOK(display.install_root_movie),
    OSTREL_REQUIRED_HOOK(display.avm1_tab_children),
    OSTREL_REQUIRED_HOOK(display.set_avm1_tab_children),
    OSTREL_REQUIRED_HOOK(display.try_bind_text_field),
    OSTREL_REQUIRED_HOOK(display.construct_avm1_text_field),
    OSTREL_REQUIRED_HOOK(display.player_text),
    OSTREL_REQUIRED_HOOK(display.construct_avm1_clip),
    OSTREL_REQUIRED_HOOK(display.queue_avm1_clip_action),
    OSTREL_REQUIRED_HOOK(display.queue_avm1_method),
    OSTREL_REQUIRED_HOOK(display.avm1_has_mouse_methods),
    OSTREL_REQUIRED_HOOK(display.read_avm1_boolean),
    OSTREL_REQUIRED_HOOK(display.write_avm1_boolean),
    OSTREL_REQUIRED_HOOK(display.handle_text_field_event),
    OSTREL_REQUIRED_HOOK(display.handle_button_clip_event),
    OSTREL_REQUIRED_HOOK(display.set_focus),
    OSTREL_REQUIRED_HOOK(display.avm2_phase),
    OSTREL_REQUIRED_HOOK(display.construct_avm2_object),
    OSTREL_REQUIRED_HOOK(display.construct_avm2_clip),
    OSTREL_REQUIRED_HOOK(display.finish_avm2_clip),
    OSTREL_REQUIRED_HOOK(display.call_frame_script),
    OSTREL_REQUIRED_HOOK(display.run_script_goto),
    OSTREL_REQUIRED_HOOK(display.allocate_avm2_button),
    OSTREL_REQUIRED_HOOK(display.construct_avm2_button),
    OSTREL_REQUIRED_HOOK(display.broadcast_frame_event),
    OSTREL_REQUIRED_HOOK(display.dispatch_pending_load_events),
};

#undef OSTREL_REQUIRED_HOOK

}  // namespace

// Gives the first gap only, so several missing hooks come to light one at a time; nullopt means
// every row passed.
std::optional<std::string_view> missing_required_hook(const EngineHooks& hooks) {
  for (const auto& hook : kRequiredHooks)
    if (!hook.is_set(hooks)) return hook.name;
  return std::nullopt;
}

// Call this once the hooks have been assigned. An empty display.set_focus, for example, gives "the
// player's display.set_focus hook is not installed".
void require_installed_hooks(const EngineHooks& hooks) {
  if (const auto missing = missing_required_hook(hooks))
    base::fatal("the player's " + std::string(*missing) + " hook is not installed");
}

}  // namespace kestrune

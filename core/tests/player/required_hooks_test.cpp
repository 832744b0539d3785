/*
 * Checks that the installers together fill every hook the player requires, and that an unset one
 * is reported by its name. All installers write into one EngineHooks value, which
 * missing_required_hook() then searches, giving either nothing or a name.
 * require_installed_hooks() turns the same finding into a fatal message.
 */
#include <gtest/gtest.h>

#include "base/testing/fatal.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/sound_hooks.hpp"
#include "core/player/drag_update.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/required_hooks.hpp"
#include "core/player/wiring/avm1_hooks.hpp"
#include "core/player/wiring/avm2_hooks.hpp"
#include "core/player/wiring/button_hooks.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "core/player/wiring/focus_hooks.hpp"
#include "core/player/wiring/stream_host.hpp"

namespace kestrune {
namespace {

EngineHooks wired_hooks() {
  EngineHooks hooks;
  display_object::install_player_hooks(hooks);
  avm1::install_player_hooks(hooks);
  avm2::install_player_hooks(hooks);
  audio::install_player_hooks(hooks);
  edit_text_player::install_hooks(hooks.display);
  player::install_mouse_hooks(hooks);
  player::install_drag_hooks(hooks);
  player::install_button_hooks(hooks);
  player::install_focus_hooks(hooks);
  streams_player::install_hooks(hooks);
  return hooks;
}

TEST(RequiredHooks, TheWiringInstallsEveryOne) {
  const auto missing = missing_required_hook(wired_hooks());
  EXPECT_FALSE(missing) << *missing;
}

TEST(RequiredHooks, AnUnsetOneIsNamed) {
  // With everything unset a single name comes back, so this expectation depends on which hook is
  // checked first.
  EXPECT_EQ(missing_required_hook(EngineHooks{}), "load_builtins_avm1");
  EngineHooks hooks = wired_hooks();
  // Starting from the complete set makes the cleared hook the only one that can be reported.
  hooks.display.try_bind_text_field = nullptr;
  EXPECT_EQ(missing_required_hook(hooks), "display.try_bind_text_field");
  OSTREL_EXPECT_FATAL(require_installed_hooks(hooks), "the player's display.try_bind_text_field hook is not installed");
}

}  // namespace
}  // namespace kestrune

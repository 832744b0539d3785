/*
 * Locks a shared player and gives the caller the guard, treating a poisoned lock as fatal.
 */
#include "core/player/shared_player.hpp"

#include "base/fatal.hpp"
#include "core/player/player.hpp"

namespace kestrune {

PoisonMutex<Player>::Guard lock_player_or_die(PlayerCell& cell) {
  auto guard = cell.lock();
  if (!guard) [[unlikely]]
    base::fatal("the player's lock is poisoned");
  return std::move(*guard);
}

}  // namespace kestrune

#include "core/player/update_context.hpp"

#include "base/fatal.hpp"

namespace kestrune {

PlayerHandle UpdateContext::player_handle() const {
  PlayerHandle handle = player.lock();
  if (!handle) [[unlikely]]
    base::fatal("Could not upgrade weak reference to player");
  return handle;
}

std::uint64_t UpdateContext::elapsed_ms() const {
  const auto elapsed = clock.now() - start_time;
  return static_cast<std::uint64_t>(std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

std::uint64_t UpdateContext::avm1_get_time() {
  ++get_time_calls;
  if (get_time_calls >= 20 && get_time_calls % 5 == 0) ++faked_time;
  return elapsed_ms() + faked_time;
}

}  // namespace kestrune

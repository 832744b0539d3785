/*
 * Helpers for code running inside an update: the owning player, script time and notifications.
 */
#include "core/player/update_context.hpp"

#include "base/fatal.hpp"
#include "base/log.hpp"

namespace kestrune {

PlayerHandle UpdateContext::player_handle() const {
  PlayerHandle handle = player.lock();
  if (!handle) [[unlikely]]
    base::fatal("Could not upgrade weak reference to player");
  return handle;
}

std::uint64_t UpdateContext::elapsed_ms() const {
  const auto elapsed = clock.now() - start_time;
  // Clamped at zero before the unsigned cast, which would turn a negative time into a huge one.
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

std::uint64_t UpdateContext::avm1_get_time() {
  ++get_time_calls;
  // Helps scripts that busy-wait on the time: calls 1 to 19 add nothing, then calls 20, 25, 30 and
  // so on each add 1 ms.
  if (get_time_calls >= 20 && get_time_calls % 5 == 0) ++faked_time;
  return elapsed_ms() + faked_time;
}

void UpdateContext::send_player_notification(const PlayerNotification& notification) const {
  if (!notification_receiver) return;
  if (auto delivered = notification_receiver->notify(notification); !delivered)
    base::log::error("kestrune_core::context", "Failed to send player notification: {}", delivered.error());
}

}  // namespace kestrune

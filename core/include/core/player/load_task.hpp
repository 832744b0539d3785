#pragma once
// What every load task holds: a strong handle to the player (the player stays
// alive while the task does) and the object it will report to, kept alive as
// a dynamic root of the arena. Dropping the task releases both.
#include "core/player/shared_player.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace kestrune {

template <class T>
struct LoadTaskHandles {
  PlayerHandle player;        // declared first: released after the root
  gc::DynamicRoot<T> target;  // released first, while its set is alive
};

template <class T>
LoadTaskHandles<T> load_task_handles(UpdateContext& context, gc::Gc<T> target) {
  PlayerHandle player = context.player_handle();
  return LoadTaskHandles<T>{std::move(player), context.dynamic_roots.stash(context.mc, target)};
}

}  // namespace kestrune

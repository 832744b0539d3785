#pragma once
// The one task of every load that reads a whole body into a script object:
// the fetch started under the player's lock, the whole body collected with
// the player unlocked, then the load's delivery step in one update. The task
// holds the player and keeps its target alive as a dynamic root until it
// ends or is dropped.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/loader/collect_response.hpp"
#include "core/loader/task.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"

namespace kestrune {

// `deliver`: (UpdateContext&, gc::Gc<T> target, const loader::CollectResult&)
// -> loader::TaskResult, the task's result.
template <class T, class Deliver>
loader::LoaderTask spawn_body_load(UpdateContext& context, gc::Gc<T> target, Request request, std::uint8_t purpose,
                                   Deliver deliver) {
  struct Task {
    Request request;
    LoadTaskHandles<T> handles;
    std::uint8_t purpose;
    Deliver deliver;
    std::optional<loader::Future<loader::CollectResult>> collect;

    std::optional<loader::TaskResult> poll() {
      if (!collect) {
        auto locked = lock_player_or_die(*handles.player);
        collect = loader::collect_response(locked->fetch(std::move(request), purpose));
      }
      std::optional<loader::CollectResult> collected = collect->poll();
      if (!collected) return std::nullopt;
      auto locked = lock_player_or_die(*handles.player);
      return locked->apply_update([&](UpdateContext& update) -> loader::TaskResult {
        return deliver(update, update.dynamic_roots.fetch(update.mc, handles.target), *collected);
      });
    }
  };
  auto task = std::make_unique<Task>(
      Task{std::move(request), load_task_handles(context, target), purpose, std::move(deliver), std::nullopt});
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

}  // namespace kestrune

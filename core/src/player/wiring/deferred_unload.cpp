/*
 * Queues a loader task that empties a movie clip when the navigator runs it, not at the moment of
 * the call. The task opens an update on the player, turns its stored handle back into a clip, runs
 * the AVM1 unload, swaps in an empty movie and finally calls the run_actions hook.
 */
#include "core/player/wiring/deferred_unload.hpp"

#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"

namespace kestrune::movie_clip {

void spawn_deferred_unload(UpdateContext& context, MovieClip clip) {
  // The task holds the player and keeps the clip alive as a root until it is dropped.
  auto handles = std::make_unique<LoadTaskHandles<DisplayObjectNode>>(
      load_task_handles(context, clip.as_display_object().node));
  context.navigator.spawn_future(loader::LoaderTask([handles = std::move(handles)]() -> std::optional<loader::TaskResult> {
    auto player = lock_player_or_die(*handles->player);
    player->with_context([&](UpdateContext& update) {
      const DisplayObject object{DisplayObjectKind::MovieClip, update.dynamic_roots.fetch(update.mc, handles->target)};
      const auto target = MovieClip::from(object);
      if (!target) return;
      // Without a stage the AVM1 unload is skipped, yet the clip is still emptied below.
      if (update.display_stage) {
        DisplayContext display(update.mc, *update.display_stage);
        display_object::avm1_unload(display, object);
      }
      replace_with_empty_movie(update.mc, *target);
      if (update.hooks.run_actions) update.hooks.run_actions(update);
    });
    return loader::TaskResult{};
  }));
}

}  // namespace kestrune::movie_clip

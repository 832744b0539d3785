/*
 * Keeps the table of loads and turns load requests into tasks that fetch content and hand it to
 * movie_loader. A request adds a Loader record, and its handle then links the task, the table and
 * the later callbacks. The task's first poll starts the fetch and the start step, and later polls
 * wait for the body and deliver it. After that the hooks take over: run_preloads goes on parsing,
 * dispatch_pending_load_events fires the init and complete events, and retire_finished_loaders
 * drops records that failed, lost their task or succeeded for AVM1.
 */
#include "core/player/load_manager.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/avm1/script_object.hpp"
#include "core/loader/collect_response.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/player/load_task.hpp"
#include "core/player/movie_loader.hpp"
#include "common/content_type.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/movie_clip_loader_events.hpp"
#include "core/player/wiring/preload.hpp"

namespace kestrune {

// Records outlive the update that made them, so the node is stashed in the dynamic roots, where
// the collector can find it, and not kept as a bare pointer. The kind is stored beside it because
// the stash holds the node alone.
HeldDisplayObject HeldDisplayObject::hold(UpdateContext& context, DisplayObject object) {
  return HeldDisplayObject{object.kind, context.dynamic_roots.stash(context.mc, object.node)};
}

DisplayObject HeldDisplayObject::get(UpdateContext& context) const {
  return DisplayObject{kind, context.dynamic_roots.fetch(context.mc, node)};
}

// The handle exists once the table has placed the record, so it is written into the record
// afterwards.
LoaderHandle LoadManager::add_loader(Loader loader) {
  const LoaderHandle handle = loaders_.insert(std::move(loader));
  loaders_.get(handle)->self_handle = handle;
  return handle;
}

// A copy of the keys, so that a walk can remove records or run scripts that start new loads. A
// handle in the copy may be stale when its turn comes, which is why walks that run scripts look it
// up again and skip a null.
std::vector<LoaderHandle> LoadManager::handles() const {
  std::vector<LoaderHandle> out;
  if (loaders_.empty()) return out;
  out.reserve(loaders_.size());
  loaders_.for_each_key([&](LoaderHandle handle) { out.push_back(handle); });
  return out;
}

namespace {

// The task of a movie load. It holds the player only while one step runs:
// the fetch and the start step, then (the body collected with the player
// unlocked) the data step, the root's replacement or the failure step.
struct MovieLoadTask {
  PlayerHandle player;
  Request request;
  LoaderHandle handle;
  // The counterpart of the liveness stored in the record. While the task exists the record counts
  // as waited for; once the task is gone, retire_finished_loaders drops a record that is still
  // Pending.
  loader::TaskLiveness::Keeper keeper;
  std::string url;
  // Set by the start step and read by deliver, which takes another path for the root.
  bool replacing_root = false;
  // Empty until the first poll has started the load, so it also tells poll which stage it is in.
  std::optional<loader::Future<loader::CollectResult>> collect;

  // Returns nullopt while the body is still on its way, and a result once the load is delivered,
  // failed or cancelled.
  std::optional<loader::TaskResult> poll() {
    if (!collect) {
      auto locked = lock_player_or_die(*player);
      const base::Result<std::string, std::string> resolved = locked->navigator().resolve_url(url);
      // The request is moved away here. Later steps use the separate url member, which stays
      // valid.
      FetchFuture fetch = locked->fetch(std::move(request), 0);
      movie_loader::Step started = locked->apply_update([&](UpdateContext& context) {
        return movie_loader::start(context, handle, url, resolved, replacing_root);
      });
      if (!started) return std::unexpected(std::move(started).error());
      collect = loader::collect_response(std::move(fetch));
    }
    // Reached in the first poll too, so a body that is ready at once is delivered without waiting
    // for another poll.
    std::optional<loader::CollectResult> collected = collect->poll();
    if (!collected) return std::nullopt;
    if (!*collected) return report_failure(std::move(*collected).error());
    movie_loader::Step delivered = deliver(**collected);
    // Data that cannot be shown fails the load as a failed fetch does, so
    // that the record does not wait for ever and the requester hears of it.
    if (!delivered && delivered.error().kind() != loader::ErrorKind::Cancelled) {
      auto locked = lock_player_or_die(*player);
      (void)locked->apply_update([&](UpdateContext& context) { return movie_loader::error(context, handle, url); });
    }
    // The first error is returned even after the failure step has run, so the runner of the task
    // still learns why the load failed.
    return delivered;
  }

  // An ordinary load is parsed by movie_loader::data with the player locked. For the root,
  // sniffing and parsing come first and the lock is taken afterwards, so that reading a large
  // movie does not hold the player.
  movie_loader::Step deliver(const loader::CollectedResponse& response) {
    if (!replacing_root) {
      auto locked = lock_player_or_die(*player);
      return locked->with_context([&](UpdateContext& context) {
        return movie_loader::data(context, handle, response.body, response.url, response.status, response.redirected);
      });
    }
    const ContentType type = sniff_content_type(response.body);
    // Only a movie can become the root. An image sent there ends as an error, which poll passes on
    // to the failure step.
    if (type != ContentType::Swf) return std::unexpected(loader::Error::unexpected_data(ContentType::Swf, type));
    auto movie = SwfMovie::from_data(response.body, response.url, std::nullopt);
    if (!movie) return std::unexpected(loader::Error::invalid_swf(movie.error().message()));
    auto shared = std::make_shared<const SwfMovie>(std::move(*movie));
    auto locked = lock_player_or_die(*player);
    return locked->with_context([&](UpdateContext& context) {
      // The root path does not go through movie_loader::data, which stores these two values for
      // other loads, so they are stored here for the completion event to read.
      if (Loader* record = context.hooks.load_manager->get(handle)) {
        record->http_status = response.status;
        record->redirected = response.redirected;
      }
      return movie_loader::replace_root(context, handle, std::move(shared), response.body.size());
    });
  }

  // The AVM1 failure event carries no status; the AS3 one tells that of
  // an HTTP failure.
  loader::TaskResult report_failure(FetchFailure failure) {
    base::log::error(loader::kLogTarget, "Error during movie loading of {}: {}", failure.url, failure.error.debug());
    // A 404 answer gives status 404 and its redirect flag; a failure of another kind gives status
    // 0 and no redirect.
    const bool http = failure.error.kind() == loader::ErrorKind::HttpNotOk;
    const std::uint16_t status = http ? failure.error.status() : 0;
    const bool redirected = http && failure.error.redirected();
    auto locked = lock_player_or_die(*player);
    return locked->apply_update([&](UpdateContext& context) -> loader::TaskResult {
      return movie_loader::error(context, handle, failure.url, "Movie loader error", status, redirected);
    });
  }
};

}  // namespace

std::optional<loader::LoaderTask> LoadManager::load_movie_into_clip(UpdateContext& context, DisplayObject clip,
                                                                    Request request,
                                                                    std::optional<Avm1Broadcaster> broadcaster) {
  // AVM1 does not load into an AS3 movie's clips, nor into anything but a
  // clip: only a clip can show a loaded movie or image.
  const auto target = MovieClip::from(clip);
  // An empty result from this function means that no record was added and there is no task to run.
  if (!target || target->shared()->loader_info) return std::nullopt;
  const std::shared_ptr<const SwfMovie>& movie = target->movie();
  if (movie && movie->is_action_script_3() && !movie->treat_as_avm1) return std::nullopt;
  // A clip without a requester of its own asks in its own name.
  const DisplayObject caller = broadcaster ? broadcaster->caller_clip : clip;
  Avm1LoadRequester requester{HeldDisplayObject::hold(context, caller), std::nullopt};
  if (broadcaster) requester.broadcaster = context.dynamic_roots.stash(context.mc, broadcaster->loader.cell().as_gc());
  auto [liveness, keeper] = loader::TaskLiveness::make();
  const LoaderHandle handle =
      add_loader(Loader{HeldDisplayObject::hold(context, clip), std::move(requester), std::nullopt, nullptr,
                        LoaderStatus::Pending, liveness});
  if (!get(handle)->self_handle) [[unlikely]]
    base::fatal("Loader not self-introduced");
  // Copied before the request is moved into the task, which needs the URL for the start step and
  // for error reports after the fetch has taken the request.
  std::string url = request.url;
  auto task = std::make_unique<MovieLoadTask>(MovieLoadTask{context.player_handle(), std::move(request), handle,
                                                            std::move(keeper), std::move(url), false, std::nullopt});
  // The closure owns the task. Going through the pointer lets poll change the task although the
  // captures of this lambda are const.
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

namespace {

// Stashes the script objects that the load must reach later. The context and the caller's domain
// may be absent, and their fields then stay empty.
Avm2LoadRequester avm2_requester(UpdateContext& context, const avm2::LoaderLoad& load) {
  Avm2LoadRequester requester{std::nullopt,
                              context.dynamic_roots.stash(context.mc, gc::Gc<gc::Object>(load.loader_info.ptr())),
                              std::nullopt,
                              load.sandbox_type,
                              load.loader_url,
                              load.nesting};
  if (load.context) requester.context = context.dynamic_roots.stash(context.mc, gc::Gc<gc::Object>(load.context->ptr()));
  if (load.caller_domain)
    requester.default_domain = context.dynamic_roots.stash(context.mc, gc::Gc<gc::Object>(*load.caller_domain));
  return requester;
}

}  // namespace

// Refuses no target: the placeholder that comes with the load is the clip to fill, so the result
// always holds a task.
std::optional<loader::LoaderTask> LoadManager::load_movie_into_loader(UpdateContext& context,
                                                                      const avm2::LoaderLoad& load, Request request) {
  auto [liveness, keeper] = loader::TaskLiveness::make();
  const LoaderHandle handle = add_loader(Loader{HeldDisplayObject::hold(context, load.placeholder),
                                                avm2_requester(context, load), std::nullopt, nullptr,
                                                LoaderStatus::Pending, liveness});
  std::string url = request.url;
  auto task = std::make_unique<MovieLoadTask>(MovieLoadTask{context.player_handle(), std::move(request), handle,
                                                            std::move(keeper), std::move(url), false, std::nullopt});
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

// There is nothing to fetch, so no task is made and the record gets a default liveness. The bytes
// go straight to movie_loader within this call.
base::Result<void, loader::Error> LoadManager::load_bytes_into_loader(UpdateContext& context,
                                                                      const avm2::LoaderLoad& load,
                                                                      std::vector<std::uint8_t> bytes) {
  const LoaderHandle handle = add_loader(Loader{HeldDisplayObject::hold(context, load.placeholder),
                                                avm2_requester(context, load), std::nullopt, nullptr,
                                                LoaderStatus::Pending, loader::TaskLiveness{}});
  return movie_loader::load_movie_from_bytes(context, handle, load.loader_url, bytes);
}

// Form data becomes variables on the clip's AVM1 object, so a clip without one is refused. No
// Loader record is added for it.
std::optional<loader::LoaderTask> LoadManager::load_form_into_clip(UpdateContext& context, DisplayObject clip,
                                                                   Request request) {
  const auto object = avm1::Object::from_handle(clip.get().avm1_object);
  if (!object) return std::nullopt;
  return data_loads::spawn_form_loader(context, *object, std::move(request));
}

void LoadManager::unload_movie(UpdateContext& context, DisplayObject clip) { movie_loader::unload_movie(context, clip); }

// Returns false when at least one load still has bytes to read. A load that fails is logged and
// does not turn the result false, so it cannot hold up the caller.
bool LoadManager::run_preloads(UpdateContext& context, const WorkLimit& limit) {
  bool finished = true;
  if (loaders_.empty()) return finished;
  for (const LoaderHandle handle : handles()) {
    const Loader* record = get(handle);
    // Only records in the Parsing state have a movie to go on reading. The null check covers
    // records removed by the events of an earlier load in this walk.
    if (record == nullptr || record->status != LoaderStatus::Parsing || !preload_movie) continue;
    auto step = preload_movie(context, handle, limit);
    if (!step) {
      base::log::error(loader::kLogTarget, "Error encountered while preloading movie: {}", step.error().text());
      continue;
    }
    finished = finished && *step;
  }
  return finished;
}

void LoadManager::dispatch_pending_load_events(UpdateContext& context) {
  if (!fire_init_and_complete) return;
  // The root is served first and on its own, since it need not have a record in the table.
  if (const auto root = movie_clip::root_clip(context)) (void)fire_init_and_complete(context, root->as_display_object());
  if (loaders_.empty()) return;
  for (const LoaderHandle handle : handles()) {
    const Loader* record = get(handle);
    if (record == nullptr) continue;
    const std::optional<bool> complete = fire_init_and_complete(context, record->target_clip.get(context));
    // Both an empty answer and false keep the record for a later call; true means the events are
    // out and the record can go.
    if (complete.value_or(false)) remove(handle);
  }
}

// Starts from the handles in reverse and erases those whose records stay, so the predicate returns
// true to keep a record. With A, B and C in the table and B failed, the list goes from C, B, A to
// just B, which is then removed.
void LoadManager::retire_finished_loaders(UpdateContext& context) {
  if (loaders_.empty()) return;
  std::vector<LoaderHandle> gone = handles();
  std::reverse(gone.begin(), gone.end());
  std::erase_if(gone, [&](LoaderHandle handle) {
    Loader& record = *get(handle);
    switch (record.status) {
      // A waiting record lasts as long as its task; a task dropped before it finished leaves
      // nothing that could complete the load.
      case LoaderStatus::Pending: return record.task.alive();
      case LoaderStatus::Parsing: return true;
      case LoaderStatus::Failed: return false;
      case LoaderStatus::Succeeded: break;
    }
    const auto* avm1 = std::get_if<Avm1LoadRequester>(&record.vm_data);
    if (avm1 == nullptr) return true;  // AS3 records wait for "complete"
    // The init event is queued here, some time after the complete event, and the record goes right
    // after. A load without a broadcaster just goes.
    if (avm1->broadcaster) {
      const Avm1Broadcaster broadcaster{avm1::Object(context.dynamic_roots.fetch(context.mc, *avm1->broadcaster)),
                                        avm1->caller_clip.get(context)};
      avm1::movie_clip_loader_events::queue_load_init(context, broadcaster, record.target_clip.get(context));
    }
    return false;
  });
  for (const LoaderHandle handle : gone) remove(handle);
}

// Hooks that are already set are left as they are, and a load manager that is already set ends the
// installation early. The closures share ownership of the manager, so it lives as long as one of
// them does.
void install_load_hooks(EngineHooks& hooks) {
  if (!hooks.check_url) hooks.check_url = compatibility_rules::check_url;
  if (hooks.load_manager) return;
  auto manager = std::make_shared<LoadManager>();
  manager->preload_movie = movie_loader::preload;
  manager->fire_init_and_complete = movie_loader::fire_init_and_complete;
  hooks.load_manager = manager;
  if (!hooks.run_preloads) {
    hooks.run_preloads = [manager](UpdateContext& context, const WorkLimit& limit) {
      return manager->run_preloads(context, limit);
    };
  }
  if (!hooks.dispatch_pending_load_events) {
    hooks.dispatch_pending_load_events = [manager](UpdateContext& context) {
      manager->dispatch_pending_load_events(context);
    };
  }
  if (!hooks.retire_finished_loaders) {
    hooks.retire_finished_loaders = [manager](UpdateContext& context) { manager->retire_finished_loaders(context); };
  }
}

}  // namespace kestrune

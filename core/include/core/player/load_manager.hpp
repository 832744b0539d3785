#pragma once
// The player's table of movie loads, and what scripts hand to the loader: a
// movie fetched into a clip, URL-encoded variables fetched into a clip's
// script object, and the unload of a clip's movie.
//
// Each movie load is a Loader record in a slot table, named by a handle of
// slot index and generation: a removed record's handle goes stale instead of
// naming whatever takes the slot next. Three passes a frame walk the table:
// preloading records whose data arrived, firing the AS3 "init"/"complete"
// events of finished loads at the frame's end, and retiring finished
// records (queueing the AVM1 "onLoadInit" first).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/avm1/object.hpp"
#include "core/avm2/player_services.hpp"
#include "core/display_object/display_object.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/slot_map.hpp"
#include "core/runtime/work_limit.hpp"
#include "gc/dynamic_root.hpp"

namespace kestrune {

struct UpdateContext;

using LoaderHandle = SlotKey;

// In this order.
enum class LoaderStatus : std::uint8_t { Pending, Parsing, Succeeded, Failed };

// A display object held from the table, outside the arena.
struct HeldDisplayObject {
  DisplayObjectKind kind;
  gc::DynamicRoot<DisplayObjectNode> node;
  static HeldDisplayObject hold(UpdateContext& context, DisplayObject object);
  DisplayObject get(UpdateContext& context) const;
};

// Who asked for a movie load, and whom to tell.
struct Avm1LoadRequester {
  HeldDisplayObject caller_clip;  // the events run in its name
  std::optional<gc::DynamicRoot<gc::CellObject<avm1::ObjectData>>> broadcaster;  // none: no events
};
struct Avm2LoadRequester {
  std::optional<gc::DynamicRoot<gc::Object>> context;  // the LoaderContext, none when null
  gc::DynamicRoot<gc::Object> loader_info;             // receives the events
  std::optional<gc::DynamicRoot<gc::Object>> default_domain;
  std::optional<SandboxType> sandbox_type;  // Loader.loadBytes only: the calling movie's
  std::string loader_url{};                 // the calling movie's url
  // How many loads deep the loaded movie sits below the root movie.
  std::uint32_t nesting = 1;
};
using MovieLoaderVmData = std::variant<Avm1LoadRequester, Avm2LoadRequester>;

struct Loader {
  HeldDisplayObject target_clip;
  MovieLoaderVmData vm_data;
  std::optional<LoaderHandle> self_handle;  // set by add_loader
  std::shared_ptr<const SwfMovie> movie;    // built once the data arrived
  LoaderStatus status = LoaderStatus::Pending;
  // Whether the task that fills the record still exists: a Pending record
  // whose task is gone (dropped unrun by a navigator without a pool, or
  // ended without delivering) will never change and is retired.
  loader::TaskLiveness task;
  // The response's, for the completion the preload steps report.
  std::uint16_t http_status = 0;
  bool redirected = false;
};

class LoadManager {
public:
  virtual ~LoadManager() = default;

  // ----- the table -----
  // Inserts the record and stores its own handle in it.
  LoaderHandle add_loader(Loader loader);
  // None for a stale or unknown handle.
  Loader* get(LoaderHandle handle) { return loaders_.get(handle); }
  // A stale handle is ignored.
  void remove(LoaderHandle handle) { loaders_.remove(handle); }
  std::size_t size() const { return loaders_.size(); }
  // The handles of every record, in ascending slot order.
  std::vector<LoaderHandle> handles() const;

  // ----- what scripts ask for -----
  // Each answers the task that runs the load, for the navigator's task pool;
  // none when there is nothing to run.
  // `broadcaster`: the MovieClipLoader of an AVM1 load, which the load's
  // events are sent to, and the clip in whose name they run; none for
  // loads that fire no events (loadMovie, getURL).
  struct Avm1Broadcaster {
    avm1::Object loader;
    DisplayObject caller_clip;
  };
  // Registers a Pending record and answers the task that fetches its data.
  virtual std::optional<loader::LoaderTask> load_movie_into_clip(UpdateContext& context, DisplayObject clip,
                                                                 Request request,
                                                                 std::optional<Avm1Broadcaster> broadcaster);
  // The task that sets the URL-encoded variables of the response on the
  // clip's script object; none for an object without one.
  // An AS3 Loader's load into its placeholder clip; the events go to the
  // load's LoaderInfo.
  std::optional<loader::LoaderTask> load_movie_into_loader(UpdateContext& context, const avm2::LoaderLoad& load,
                                                           Request request);
  // Loader.loadBytes: the bytes are read and shown during the call, the
  // completion follows after the frame; the load's error otherwise.
  base::Result<void, loader::Error> load_bytes_into_loader(UpdateContext& context, const avm2::LoaderLoad& load,
                                                           std::vector<std::uint8_t> bytes);
  virtual std::optional<loader::LoaderTask> load_form_into_clip(UpdateContext& context, DisplayObject clip,
                                                                Request request);
  virtual void unload_movie(UpdateContext& context, DisplayObject clip);

  // ----- the per-frame passes -----
  // Preloads every Parsing record; true when all of them finished (and when
  // there is none). An error is logged and the pass goes on.
  bool run_preloads(UpdateContext& context, const WorkLimit& limit);
  // Fires the pending "init"/"complete" of the root's LoaderInfo and of each
  // record's clip; a record whose clip has dispatched "complete" is removed.
  void dispatch_pending_load_events(UpdateContext& context);
  // Removes Failed records, AVM1 Succeeded ones (after queueing
  // "onLoadInit" to their MovieClipLoader) and Pending ones whose task is gone.
  void retire_finished_loaders(UpdateContext& context);

  // ----- the steps of other subsystems the passes call -----
  // One preload step of a record's clip: whether it finished.
  std::function<base::Result<bool, loader::Error>(UpdateContext&, LoaderHandle, const WorkLimit&)> preload_movie;
  // Fires what is due of "init" and "complete" on the LoaderInfo of a
  // constructed clip: whether "complete" has been dispatched; none when the
  // object is no such clip or has no LoaderInfo.
  std::function<std::optional<bool>(UpdateContext&, DisplayObject)> fire_init_and_complete;

private:
  SlotMap<Loader> loaders_;
};

struct EngineHooks;
// Installs the table and its passes, and the URL rule check, where the host
// installed none of its own.
void install_load_hooks(EngineHooks& hooks);

}  // namespace kestrune

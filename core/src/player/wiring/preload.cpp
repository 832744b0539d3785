/*
 * Preloads movies, including those that another movie imports assets from. preload_context builds
 * the context a preload runs with and gives it a hook that spawns a fetch for an import. When the
 * bytes arrive, run_import preloads the new movie with a context from the same function, so an
 * import can lead to further imports, up to a fixed chain length. The importer and the task share
 * an ImportWait: loaded is set once the import's preload has run, finished when the task is
 * destroyed. preload_root does the same work for the clip at depth 0, within a caller's limit.
 */
#include "core/player/wiring/preload.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "common/content_type.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/loader/collect_response.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"

namespace kestrune::movie_clip {

namespace {

// Marks the import finished when its task goes, whether the task ran or the
// navigator dropped it unrun.
struct ImportTicket {
  explicit ImportTicket(std::shared_ptr<ImportWait> wait) : wait(std::move(wait)) {}
  // Moving empties the source's pointer, so the destructor of a moved-from ticket does nothing and
  // only the final holder marks the wait finished.
  ImportTicket(ImportTicket&&) = default;
  ~ImportTicket() {
    if (wait) wait->finished = true;
  }
  std::shared_ptr<ImportWait> wait;
};

// A movie that imports from a movie that imports again, and so on: past
// this many importers above a clip its imports are not loaded.
constexpr int kMaxImportChain = 8;

int importers_above(MovieClip clip) {
  int count = 0;
  // Counting stops at kMaxImportChain + 1, here 9, which is enough for the caller's comparison and
  // also ends the walk if the links ever form a ring.
  for (auto importer = clip.shared()->importer; importer && count <= kMaxImportChain;
       importer = MovieClip::expect(*importer).shared()->importer)
    ++count;
  return count;
}

// The movie the collected bytes hold; none, with a warning, for anything
// else. The wait ends either way.
std::shared_ptr<const SwfMovie> movie_of(const loader::CollectedResponse& response, const std::string& url) {
  // The type is judged from the bytes themselves, not from the URL.
  const ContentType type = sniff_content_type(response.body);
  if (type != ContentType::Swf) {
    base::log::warn(movie_clip_target, "Unsupported content type for ImportAssets: {}", content_type_debug(type));
    return nullptr;
  }
  auto movie = SwfMovie::from_data(response.body, url, url);
  if (!movie) {
    base::log::warn(movie_clip_target, "Imported movie {} cannot be read: {}", url, movie.error().message());
    return nullptr;
  }
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

void run_import(UpdateContext& update, const LoadTaskHandles<DisplayObjectNode>& handles,
                std::shared_ptr<const SwfMovie> movie, ImportWait& wait, const std::string& url) {
  // The importer was stashed as a root when the task was made, which keeps the clip alive between
  // updates; here it is fetched back for this one.
  const DisplayObject importer_object{DisplayObjectKind::MovieClip,
                                      update.dynamic_roots.fetch(update.mc, handles.target)};
  const auto importer = MovieClip::from(importer_object);
  if (!importer) return;
  // A clip with 7 importers above it may still import, and the new movie then has 8, so that
  // movie's own imports are refused. A refusal leaves loaded unset, while the ticket still ends
  // the wait.
  if (importers_above(*importer) >= kMaxImportChain) {
    base::log::error(movie_clip_target, "Import of {} refused: more than {} movies import each other in a chain", url,
                     kMaxImportChain);
    return;
  }
  base::log::debug(movie_clip_target, "Preloading swf to run exports {}", url);
  const MovieClip source = MovieClip::init_data(update.mc, whole_movie_shared(update.mc, std::move(movie)));
  source.set_flag(update.mc, movie_clip_flags::PLAYING, true);
  // Set before the preload, because imports started by the source are measured by following this
  // link upwards.
  source.shared_mut(update.mc).importer = importer_object;
  PreloadContext ctx = preload_context(update);
  // The import is preloaded in one go, without the work limit that preload_root applies.
  auto budget = PreloadBudget::unlimited();
  const bool finished = preload(ctx, source, budget);
  base::log::debug(movie_clip_target, "Preloaded swf to run exports result {} {}", url, finished);
  // Tells that the preload was run; its return value goes to the log alone.
  wait.loaded = true;
}

// Spawns a task that is polled until the response is collected. Its state lives on the heap and
// belongs to the lambda, so dropping the task, run or not, destroys the ticket and ends the wait.
void load_asset_movie(UpdateContext& context, Request request, MovieClip importer, std::shared_ptr<ImportWait> wait) {
  struct State {
    LoadTaskHandles<DisplayObjectNode> handles;
    ImportTicket ticket;
    Request request;
    std::string url;
    std::optional<loader::Future<loader::CollectResult>> collect;
  };
  // Copied before the request is moved into the state, as it is needed later for messages and as a
  // fallback name.
  std::string url = request.url;
  auto state = std::make_unique<State>(State{load_task_handles(context, importer.as_display_object().node),
                                             ImportTicket(std::move(wait)), std::move(request), std::move(url),
                                             std::nullopt});
  context.navigator.spawn_future(loader::LoaderTask([state = std::move(state)]() -> std::optional<loader::TaskResult> {
    // The fetch starts at the first poll, not at spawning. The player's lock is held for this
    // block alone and is released before the response is polled.
    if (!state->collect) {
      auto player = lock_player_or_die(*state->handles.player);
      state->collect = loader::collect_response(player->fetch(std::move(state->request), 0));
    }
    std::optional<loader::CollectResult> collected = state->collect->poll();
    // Not ready yet: the empty result leaves the task to be polled again.
    if (!collected) return std::nullopt;
    if (!*collected) {
      const FetchFailure& failure = collected->error();
      return std::unexpected(
          loader::Error::fetch_error(fmt::format("{} because {}", failure.url, failure.error.debug())));
    }
    // The URL the response reports is preferred; the requested one stands in when that is empty.
    const std::string& url = (*collected)->url.empty() ? state->url : (*collected)->url;
    base::log::info(movie_clip_target, "Loading imported movie: {}", url);
    // The movie is parsed before the player is locked. Bytes that are no readable movie end the
    // task without an error, and the warning from movie_of is the only report.
    if (auto movie = movie_of(**collected, url)) {
      auto player = lock_player_or_die(*state->handles.player);
      player->with_context(
          [&](UpdateContext& update) { run_import(update, state->handles, std::move(movie), *state->ticket.wait, url); });
    }
    return loader::TaskResult{};
  }));
}

}  // namespace

PreloadContext preload_context(UpdateContext& context) {
  PreloadContext ctx{context.mc, context.library, context.clock, context.update_start, &context.audio};
  // The hook keeps a reference to the update context, so the returned PreloadContext must not
  // outlive it.
  ctx.hooks.load_asset_movie = [&context](PreloadContext&, Request request, MovieClip importer,
                                          std::shared_ptr<ImportWait> wait) {
    load_asset_movie(context, std::move(request), importer, std::move(wait));
  };
  // Called last, so the binder finds the import hook already set and can replace it or add others.
  if (context.hooks.bind_preload_hooks) context.hooks.bind_preload_hooks(context, ctx.hooks);
  return ctx;
}

// Gives none without a stage, without children, with nothing at depth 0, or when the object there
// is not a movie clip.
std::optional<MovieClip> root_clip(UpdateContext& context) {
  if (!context.display_stage || !context.display_stage->get().children) return std::nullopt;
  const auto& depths = context.display_stage->get().children->depth_list;
  const auto it = depths.find(0);
  if (it == depths.end()) return std::nullopt;
  return MovieClip::from(it->second);
}

// None means there is no root clip to preload; otherwise the result is what preload returned for
// this share of work.
std::optional<bool> preload_root(UpdateContext& context, const WorkLimit& limit) {
  const auto root = root_clip(context);
  if (!root) return std::nullopt;
  PreloadContext ctx = preload_context(context);
  auto budget = PreloadBudget::from(limit);
  return preload(ctx, *root, budget);
}

void install_preload_hooks(EngineHooks& hooks) { hooks.preload_root = preload_root; }

}  // namespace kestrune::movie_clip

#include "core/player/wiring/preload.hpp"

#include "base/log.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"

namespace kestrune::movie_clip {

namespace {

// Marks the import finished when the last copy of its task goes, whether the
// task ran or the navigator dropped it unrun.
struct ImportTicket {
  explicit ImportTicket(std::shared_ptr<ImportWait> wait) : wait(std::move(wait)) {}
  ImportTicket(const ImportTicket&) = delete;
  ImportTicket& operator=(const ImportTicket&) = delete;
  ~ImportTicket() { wait->finished = true; }
  std::shared_ptr<ImportWait> wait;
};

std::shared_ptr<const SwfMovie> fetch_movie(const FetchTask& fetch, const std::string& url) {
  auto response = fetch();
  if (!response) {
    base::log::warn(movie_clip_target, "Unsupported content type for ImportAssets: {}", response.error().message);
    return nullptr;
  }
  auto bytes = response->body ? read_whole_body(*response->body)
                              : base::Result<std::vector<std::uint8_t>, std::string>{};
  auto movie = bytes ? SwfMovie::from_data(*bytes, response->url.empty() ? url : response->url)
                     : swf::Result<SwfMovie>(std::unexpected(swf::Error::eof()));
  if (!movie) {
    base::log::warn(movie_clip_target, "Unsupported content type for ImportAssets: {}", url);
    return nullptr;
  }
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

void load_asset_movie(UpdateContext& context, const Request& request, MovieClip importer,
                      std::shared_ptr<ImportWait> wait) {
  auto handles = std::make_shared<LoadTaskHandles<DisplayObjectNode>>(
      load_task_handles(context, importer.as_display_object().node));
  auto ticket = std::make_shared<ImportTicket>(std::move(wait));
  FetchTask fetch = context.navigator.fetch(request);
  context.navigator.spawn_future([handles, ticket, fetch = std::move(fetch), url = request.url]() {
    struct Finish {
      ImportWait& wait;
      ~Finish() { wait.finished = true; }
    } finish{*ticket->wait};
    const auto movie = fetch_movie(fetch, url);
    if (!movie) return;
    auto player = lock_player_or_die(*handles->player);
    player->with_context([&](UpdateContext& update) {
      const DisplayObject importer_object{DisplayObjectKind::MovieClip,
                                          update.dynamic_roots.fetch(update.mc, handles->target)};
      const auto importer = MovieClip::from(importer_object);
      if (!importer) return;
      base::log::debug(movie_clip_target, "Preloading swf to run exports {}", url);
      const MovieClip source = MovieClip::init_data(update.mc, whole_movie_shared(update.mc, movie));
      source.set_flag(update.mc, movie_clip_flags::PLAYING, true);
      source.shared_mut(update.mc).importer = importer_object;
      PreloadContext ctx = preload_context(update);
      auto budget = PreloadBudget::unlimited();
      const bool finished = preload(ctx, source, budget);
      base::log::debug(movie_clip_target, "Preloaded swf to run exports result {} {}", url, finished);
      ticket->wait->loaded = true;
    });
  });
}

}  // namespace

PreloadContext preload_context(UpdateContext& context) {
  PreloadContext ctx{context.mc, context.library, context.clock, context.update_start, &context.audio};
  ctx.hooks.load_asset_movie = [&context](PreloadContext&, Request request, MovieClip importer,
                                          std::shared_ptr<ImportWait> wait) {
    load_asset_movie(context, request, importer, std::move(wait));
  };
  if (context.hooks.bind_preload_hooks) context.hooks.bind_preload_hooks(context, ctx.hooks);
  return ctx;
}

std::optional<MovieClip> root_clip(UpdateContext& context) {
  if (!context.display_stage || !context.display_stage->get().children) return std::nullopt;
  const auto& depths = context.display_stage->get().children->depth_list;
  const auto it = depths.find(0);
  if (it == depths.end()) return std::nullopt;
  return MovieClip::from(it->second);
}

std::optional<bool> preload_root(UpdateContext& context, const WorkLimit& limit) {
  const auto root = root_clip(context);
  if (!root) return std::nullopt;
  PreloadContext ctx = preload_context(context);
  auto budget = PreloadBudget::from(limit);
  return preload(ctx, *root, budget);
}

void install_preload_hooks(EngineHooks& hooks) { hooks.preload_root = preload_root; }

}  // namespace kestrune::movie_clip

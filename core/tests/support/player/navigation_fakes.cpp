/*
 * Logs movie loads, form loads and unloads in place of running them, and keeps enough of a movie
 * load for a test to play its steps later. Loading a movie stashes the garbage-collected objects
 * involved as dynamic roots in the log entry; target_clip and broadcaster fetch them back in a
 * later update.
 */
#include "navigation_fakes.hpp"

#include <fmt/format.h>

namespace kestrune::testing {

namespace {

std::string clip_name(DisplayObject clip) {
  const auto parent = clip.get().base.parent;
  // The parent check comes first because a clip without a parent is also named by its depth, so
  // depth 0 gives "_level0".
  if (!parent || parent->kind == DisplayObjectKind::Stage) return fmt::format("_level{}", clip.get().base.depth);
  const auto& name = clip.get().base.name;
  return name ? std::string(name->as_wstr().to_utf8_lossy().view()) : std::string();
}

}  // namespace

std::optional<loader::LoaderTask> RecordingLoadManager::load_movie_into_clip(
    UpdateContext& context, DisplayObject clip, Request request, std::optional<Avm1Broadcaster> broadcaster) {
  // A root holds only the node, so the clip's kind is stored beside it to rebuild the
  // DisplayObject later. The loader and caller stay empty for a load that no broadcaster asked
  // for.
  NavigationLog::HeldLoad held{clip.kind, context.dynamic_roots.stash(context.mc, clip.node), std::nullopt,
                               DisplayObjectKind::MovieClip, std::nullopt};
  if (broadcaster) {
    held.loader = context.dynamic_roots.stash(context.mc, broadcaster->loader.cell().as_gc());
    held.caller_kind = broadcaster->caller_clip.kind;
    held.caller = context.dynamic_roots.stash(context.mc, broadcaster->caller_clip.node);
  }
  // The name is taken now, so the entry keeps it even if the clip is renamed or removed later.
  log_->loads.push_back({NavigationLog::LoadKind::Movie, clip_name(clip), std::move(request), std::move(held)});
  // The task is already finished, so whoever runs it sees the load end without any step having
  // run.
  return loader::LoaderTask::ready(loader::TaskResult{});
}

DisplayObject NavigationLog::HeldLoad::target_clip(UpdateContext& context) const {
  return DisplayObject{target_kind, context.dynamic_roots.fetch(context.mc, target)};
}

std::optional<LoadManager::Avm1Broadcaster> NavigationLog::HeldLoad::broadcaster(UpdateContext& context) const {
  // Loader and caller are stashed together, so a plain load has neither and gives nullopt here.
  if (!loader || !caller) return std::nullopt;
  return LoadManager::Avm1Broadcaster{avm1::Object(context.dynamic_roots.fetch(context.mc, *loader)),
                                      DisplayObject{caller_kind, context.dynamic_roots.fetch(context.mc, *caller)}};
}

std::optional<loader::LoaderTask> RecordingLoadManager::load_form_into_clip(UpdateContext&, DisplayObject clip,
                                                                            Request request) {
  log_->loads.push_back({NavigationLog::LoadKind::Form, clip_name(clip), std::move(request)});
  return loader::LoaderTask::ready(loader::TaskResult{});
}

void RecordingLoadManager::unload_movie(UpdateContext&, DisplayObject clip) {
  log_->loads.push_back({NavigationLog::LoadKind::Unload, clip_name(clip), std::nullopt});
}

void record_navigation(PlayerBuilder& builder, const std::shared_ptr<NavigationLog>& log) {
  // These hooks start out empty and replace the builder's whole set.
  EngineHooks hooks;
  hooks.load_manager = std::make_shared<RecordingLoadManager>(log);
  builder.with_navigator(std::make_unique<RecordingNavigator>(log))
      .with_fs_command_provider(std::make_unique<RecordingFsCommands>(log))
      .with_engine_hooks(std::move(hooks));
}

}  // namespace kestrune::testing

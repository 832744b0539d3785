/*
 * Stands in for the load manager by logging each movie load, form load and unload instead of
 * carrying it out. The two loads answer an empty task, so nothing is fetched, and
 * record_navigation points all the recorders at one shared log.
 */
#include "navigation_fakes.hpp"

#include <fmt/format.h>

namespace kestrune::testing {

namespace {

std::string clip_name(DisplayObject clip) {
  const auto parent = clip.get().base.parent;
  // A clip without a parent is named like a child of the stage: at depth 3 it gives "_level3".
  if (!parent || parent->kind == DisplayObjectKind::Stage) return fmt::format("_level{}", clip.get().base.depth);
  const auto& name = clip.get().base.name;
  // An unnamed clip below a level logs as an empty string.
  return name ? std::string(name->as_wstr().to_utf8_lossy().view()) : std::string();
}

}  // namespace

LocalTask RecordingLoadManager::load_movie_into_clip(UpdateContext&, DisplayObject clip, Request request) {
  log_->loads.push_back({NavigationLog::LoadKind::Movie, clip_name(clip), std::move(request)});
  return [] {};
}

LocalTask RecordingLoadManager::load_form_into_clip(UpdateContext&, DisplayObject clip, Request request) {
  log_->loads.push_back({NavigationLog::LoadKind::Form, clip_name(clip), std::move(request)});
  return [] {};
}

void RecordingLoadManager::unload_movie(UpdateContext&, DisplayObject clip) {
  log_->loads.push_back({NavigationLog::LoadKind::Unload, clip_name(clip), std::nullopt});
}

void record_navigation(PlayerBuilder& builder, const std::shared_ptr<NavigationLog>& log) {
  EngineHooks hooks;
  hooks.load_manager = std::make_shared<RecordingLoadManager>(log);
  builder.with_navigator(std::make_unique<RecordingNavigator>(log))
      .with_fs_command_provider(std::make_unique<RecordingFsCommands>(log))
      .with_engine_hooks(std::move(hooks));
}

}  // namespace kestrune::testing

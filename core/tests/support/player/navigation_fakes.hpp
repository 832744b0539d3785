#pragma once
// Recording stand-ins for what scripts hand out of the player: the navigator
// (navigations and spawned tasks), the host's FSCommand hook and the load
// manager (movie loads, variable loads and unloads, with their requests).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime/backend/fs_command.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/player/builder.hpp"
#include "core/avm1/script_object.hpp"
#include "core/player/load_manager.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::testing {

struct NavigationLog {
  struct Navigation {
    std::string url;
    std::string target;
    std::optional<NavigationVariables> variables;
  };
  struct FsCommand {
    std::string command;
    std::string arguments;
  };
  enum class LoadKind { Movie, Form, Unload };
  // A movie load's target and, for a MovieClipLoader's load, the loader
  // and the clip that asked, held as roots of the player's arena until the
  // test plays the load's steps.
  struct HeldLoad {
    DisplayObjectKind target_kind;
    gc::DynamicRoot<DisplayObjectNode> target;
    std::optional<gc::DynamicRoot<gc::CellObject<avm1::ObjectData>>> loader;
    DisplayObjectKind caller_kind = DisplayObjectKind::MovieClip;
    std::optional<gc::DynamicRoot<DisplayObjectNode>> caller;

    DisplayObject target_clip(UpdateContext& context) const;
    std::optional<LoadManager::Avm1Broadcaster> broadcaster(UpdateContext& context) const;
  };
  struct Load {
    LoadKind kind;
    // "_levelN" for a level, else the clip's instance name.
    std::string clip;
    std::optional<Request> request;  // none for an unload
    std::optional<HeldLoad> held{};  // movie loads only
  };
  std::vector<Navigation> navigations;
  std::vector<FsCommand> fs_commands;
  std::vector<Load> loads;
  int spawned_tasks = 0;
};

class RecordingNavigator final : public NullNavigatorBackend {
public:
  explicit RecordingNavigator(std::shared_ptr<NavigationLog> log) : log_(std::move(log)) {}
  void navigate(const std::string& url, const std::string& target,
                const std::optional<NavigationVariables>& variables) override {
    log_->navigations.push_back({url, target, variables});
  }
  void spawn_future(loader::LoaderTask) override { ++log_->spawned_tasks; }

private:
  std::shared_ptr<NavigationLog> log_;
};

// Records each command; answers that it handled them unless told otherwise.
class RecordingFsCommands final : public FsCommandProvider {
public:
  explicit RecordingFsCommands(std::shared_ptr<NavigationLog> log, bool handles = true)
      : log_(std::move(log)), handles_(handles) {}
  bool on_fs_command(std::string_view command, std::string_view arguments) override {
    log_->fs_commands.push_back({std::string(command), std::string(arguments)});
    return handles_;
  }

private:
  std::shared_ptr<NavigationLog> log_;
  bool handles_;
};

// Records each request and answers a task that does nothing, so that the
// hand-over to the navigator shows as well.
class RecordingLoadManager final : public LoadManager {
public:
  explicit RecordingLoadManager(std::shared_ptr<NavigationLog> log) : log_(std::move(log)) {}
  std::optional<loader::LoaderTask> load_movie_into_clip(UpdateContext& context, DisplayObject clip, Request request,
                                                         std::optional<Avm1Broadcaster> broadcaster) override;
  std::optional<loader::LoaderTask> load_form_into_clip(UpdateContext& context, DisplayObject clip,
                                                        Request request) override;
  void unload_movie(UpdateContext& context, DisplayObject clip) override;

private:
  std::shared_ptr<NavigationLog> log_;
};

// Gives the builder the three recorders, writing to `log`; the engine hooks
// are replaced by ones that hold only the load manager.
void record_navigation(PlayerBuilder& builder, const std::shared_ptr<NavigationLog>& log);

}  // namespace kestrune::testing

// The one task of every data load: the fetch started under the player's
// lock, the whole body collected with the player unlocked, then the load's
// delivery step in one update.
#include <memory>

#include "core/avm1/script_object.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"

namespace kestrune::data_loads {

namespace {

using Target = gc::CellObject<avm1::ObjectData>;
using Delivery = loader::TaskResult (*)(UpdateContext&, avm1::Object, const loader::CollectResult&);

struct DataLoadTask {
  Request request;
  LoadTaskHandles<Target> handles;
  Delivery deliver;
  std::optional<loader::Future<loader::CollectResult>> collect;

  std::optional<loader::TaskResult> poll() {
    if (!collect) {
      auto locked = lock_player_or_die(*handles.player);
      collect = loader::collect_response(locked->fetch(std::move(request), kDataLoadPurpose));
    }
    std::optional<loader::CollectResult> collected = collect->poll();
    if (!collected) return std::nullopt;
    auto locked = lock_player_or_die(*handles.player);
    return locked->apply_update([&](UpdateContext& context) {
      return deliver(context, avm1::Object(context.dynamic_roots.fetch(context.mc, handles.target)), *collected);
    });
  }
};

loader::LoaderTask spawn(UpdateContext& context, avm1::Object target, Request request, Delivery deliver) {
  auto task = std::make_unique<DataLoadTask>(
      DataLoadTask{std::move(request), load_task_handles(context, target.cell().as_gc()), deliver, std::nullopt});
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

// A failed fetch ends a form load before script hears of it.
loader::TaskResult deliver_collected_form(UpdateContext& context, avm1::Object target,
                                          const loader::CollectResult& result) {
  if (!result) return std::unexpected(result.error().error);
  return deliver_form(context, target, result->declared_encoding, result->body);
}

}  // namespace

loader::LoaderTask spawn_form_loader(UpdateContext& context, avm1::Object target, Request request) {
  return spawn(context, target, std::move(request), deliver_collected_form);
}

loader::LoaderTask spawn_load_vars_loader(UpdateContext& context, avm1::Object target, Request request) {
  return spawn(context, target, std::move(request), deliver_load_vars);
}

loader::LoaderTask spawn_stylesheet_loader(UpdateContext& context, avm1::Object target, Request request) {
  return spawn(context, target, std::move(request), deliver_style_sheet);
}

}  // namespace kestrune::data_loads

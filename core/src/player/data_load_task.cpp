// The one task of every data load: the fetch started under the player's
// lock, the whole body collected with the player unlocked, then the load's
// delivery step in one update.
#include "core/avm1/script_object.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/body_load_task.hpp"

namespace kestrune::data_loads {

namespace {

using Target = gc::CellObject<avm1::ObjectData>;
using Delivery = loader::TaskResult (*)(UpdateContext&, avm1::Object, const loader::CollectResult&);

loader::LoaderTask spawn(UpdateContext& context, avm1::Object target, Request request, Delivery deliver) {
  return spawn_body_load(context, target.cell().as_gc(), std::move(request), kDataLoadPurpose,
                         [deliver](UpdateContext& update, gc::Gc<Target> object, const loader::CollectResult& result) {
                           return deliver(update, avm1::Object(object), result);
                         });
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

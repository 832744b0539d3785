// The URLLoader load: its task, and what the loader hears once the body is in.
#include "core/player/url_loads.hpp"

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/avm2/vtable.hpp"
#include "core/player/body_load_task.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::url_loads {

namespace {

namespace slots = as3_builtins::slots::flash::net::url_loader;

// A count as the slot's uint: an int below 2^31, else a Number.
avm2::Value count_value(std::size_t n) {
  if (n <= 0x7FFF'FFFFu) return avm2::Value(static_cast<std::int32_t>(n));
  return avm2::Value(static_cast<double>(n));
}

// Through the slot's declared type, as a script's store would go.
void store_slot(avm2::Context& cx, avm2::Object loader, std::uint32_t slot, avm2::Value value) {
  auto coerced = avm2::VTable::coerce_slot_value(cx, loader->vtable(), slot, value);
  if (coerced) avm2::ScriptObject::set_slot(cx.mc, loader, slot, *coerced);
}

void store_data(avm2::Context& cx, avm2::Object loader, std::span<const std::uint8_t> body) {
  store_slot(cx, loader, slots::_bytes_loaded, count_value(body.size()));
  store_slot(cx, loader, slots::_bytes_total, count_value(body.size()));
  // The slot is a String: its text needs no script.
  const auto format_text = loader->get_slot(slots::_data_format).coerce_to_string(cx);
  const std::string format = format_text ? format_text->as_wstr().to_utf8_lossy().into_string() : std::string();
  if (format == "binary") {
    const avm2::Object bytes(avm2::ByteArrayObject::make(cx, cx.avm2.classes().byte_array.ptr,
                                                         std::vector<std::uint8_t>(body.begin(), body.end())));
    avm2::ScriptObject::set_slot(cx.mc, loader, slots::_data, avm2::Value(bytes));
    return;
  }
  if (format == "variables") {
    if (body.empty()) return;
    const avm2::Value args[] = {avm2::Value(avm2::byte_array::text_from_bytes(cx.mc, body))};
    // Text that is not URL-encoded variables leaves the data as it was.
    if (auto made = avm2::ClassObject::construct(cx, cx.avm2.classes().url_variables, args))
      avm2::ScriptObject::set_slot(cx.mc, loader, slots::_data, *made);
    return;
  }
  if (format != "text") base::log::warn(loader::kLogTarget, "Invalid URLLoaderDataFormat: {}", format);
  avm2::ScriptObject::set_slot(cx.mc, loader, slots::_data,
                               avm2::Value(avm2::byte_array::text_from_bytes(cx.mc, body)));
}

// The outcome of a dispatch does not concern the load.
void send(avm2::Context& cx, avm2::Object loader, std::optional<avm2::EventObject> event) {
  if (event) (void)avm2::events::dispatch_event(cx, loader, *event);
}

}  // namespace

// Nothing the load meets is an error of the task.
loader::LoaderTask spawn_url_loader(UpdateContext& context, avm2::Object loader, Request request) {
  return spawn_body_load(context, loader.ptr(), std::move(request), kUrlLoaderPurpose,
                         [kind = loader.kind()](UpdateContext& update, gc::Gc<avm2::ObjectBase> target,
                                                const loader::CollectResult& result) {
                           deliver(update, avm2::Object(kind, target), result);
                           return loader::TaskResult{};
                         });
}

void deliver(UpdateContext& context, avm2::Object loader, const loader::CollectResult& result) {
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  if (result) {
    send(cx, loader, avm2::EventObject::bare_default_event(cx, "open"));
    store_data(cx, loader, result->body);
    const double n = static_cast<double>(result->body.size());
    send(cx, loader, avm2::EventObject::progress_event(cx, "progress", n, n));
    send(cx, loader, avm2::EventObject::http_status_event(cx, result->status, result->redirected));
    send(cx, loader, avm2::EventObject::bare_default_event(cx, "complete"));
    return;
  }
  const loader::Error& error = result.error().error;
  base::log::error(loader::kLogTarget, "Error during URLLoader load of {}: {}", result.error().url, error.text());
  store_data(cx, loader, {});
  const bool http = error.kind() == loader::ErrorKind::HttpNotOk;
  send(cx, loader, avm2::EventObject::http_status_event(cx, http ? error.status() : 0, http && error.redirected()));
  send(cx, loader,
       avm2::EventObject::io_error_event(cx, AvmString::new_static(cx.mc, "Error #2032: Stream Error"), 2032));
}

}  // namespace kestrune::url_loads

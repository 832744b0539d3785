/*
 * Lets AVM1 scripts run over a player's update context. PlayerContext gathers the parts a script
 * machine needs into one Context, and UpdateServices turns what scripts ask for, such as drags,
 * loads, sockets and file dialogs, into calls on the player's managers, with slow work handed to
 * the navigator as futures. Counters, faked time and random state are copied in when a
 * PlayerContext is built and copied back when it is destroyed, so the update context does not see
 * the changes in between. A PlayerContext is therefore meant to last for one run of script.
 */
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/stream_host.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/file_dialog.hpp"
#include "core/player/file_download.hpp"
#include "core/player/file_upload.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/xml/xml_socket_record.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/load_manager.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm1 {

// The hook runs while the drag state is still set, since it has nothing to work from after the
// reset.
void UpdateServices::end_drag() {
  if (context_.hooks.update_drag) context_.hooks.update_drag(context_);
  context_.drag.reset();
}

// Switches between low and one higher quality. With the downsampling flag set, Best goes to Low
// and then back to Best; with it clear, High goes to Low and back to High. A quality that is
// neither High nor Best counts as low and goes up.
void UpdateServices::toggle_quality() {
  const StageQuality quality = context_.stage.quality;
  StageQuality next;
  if (quality == StageQuality::High || quality == StageQuality::Best) next = StageQuality::Low;
  else next = context_.stage.use_bitmap_downsampling ? StageQuality::Best : StageQuality::High;
  // The second quality flag keeps its value, so that toggling back from low
  // returns to the quality of before.
  context_.stage.quality = next;
  // The stage holds the new quality even when the renderer offers no way to change it.
  if (context_.renderer.set_quality) context_.renderer.set_quality(next);
}

const MovieLibrary* UpdateServices::library_for_movie(const std::shared_ptr<const SwfMovie>& movie) {
  return context_.library.library_for_movie(movie);
}

// The display stage must exist by the time a script asks for it; there is no empty handle to
// return instead.
DisplayHandle UpdateServices::stage() { return handle_of(*context_.display_stage); }

void UpdateServices::encounter_stub(std::string_view class_name, std::string_view member) {
  // A class without a member is the class's constructor.
  if (member.empty()) context_.stub_tracker.encounter(Stub::avm1_constructor(StubText(class_name)));
  else context_.stub_tracker.encounter(Stub::avm1_method(StubText(class_name), StubText(member)));
}

// Recorded as a method in every case: an empty member is not turned into a constructor here,
// unlike in encounter_stub.
void UpdateServices::encounter_stub_detail(std::string_view class_name, std::string_view member,
                                           std::string_view detail) {
  context_.stub_tracker.encounter(Stub::avm1_method(StubText(class_name), StubText(member), StubText(detail)));
}

// Replaces a drag already under way without the last update that end_drag gives it. The mouse
// position of this moment is stored with the new drag.
void UpdateServices::start_drag(DisplayHandle object, bool lock_center, const swf::Rectangle& constraint) {
  context_.drag = DragState{object.object, context_.mouse_position, constraint, lock_center};
}

// Without a load manager the request is dropped and the script is told nothing. The manager may
// also return no task, and then there is nothing to spawn. The broadcaster's clip is converted
// from a handle because the manager works on display objects.
void UpdateServices::load_movie_into_clip(DisplayHandle clip, Request request,
                                          std::optional<LoadBroadcaster> broadcaster) {
  if (!context_.hooks.load_manager) return;
  std::optional<LoadManager::Avm1Broadcaster> avm1;
  if (broadcaster)
    avm1 = LoadManager::Avm1Broadcaster{broadcaster->loader, display_object_of(broadcaster->caller_clip)};
  if (auto task = context_.hooks.load_manager->load_movie_into_clip(context_, display_object_of(clip),
                                                                    std::move(request), std::move(avm1)))
    context_.navigator.spawn_future(std::move(*task));
}

void UpdateServices::load_form_into_clip(DisplayHandle clip, Request request) {
  if (!context_.hooks.load_manager) return;
  if (auto task = context_.hooks.load_manager->load_form_into_clip(context_, display_object_of(clip),
                                                                   std::move(request)))
    context_.navigator.spawn_future(std::move(*task));
}

// Style sheets and variables do not pass through the load manager, so these loads start even when
// none is set.
void UpdateServices::load_style_sheet(Object sheet, Request request) {
  context_.navigator.spawn_future(data_loads::spawn_stylesheet_loader(context_, sheet, std::move(request)));
}

void UpdateServices::load_vars(Object target, Request request) {
  context_.navigator.spawn_future(data_loads::spawn_load_vars_loader(context_, target, std::move(request)));
}

// Gives no handle when the target does not carry an XmlSocket payload. The connection outlives
// this call, so what it needs later must be kept from the garbage collector by other means than
// the script's own references.
std::optional<SocketHandle> UpdateServices::connect_xml_socket(Object target, const std::string& host,
                                                               std::uint16_t port, std::chrono::milliseconds timeout,
                                                               std::optional<SocketHandle> previous) {
  const auto* payload = target.native().get<native::XmlSocket>();
  if (!payload) return std::nullopt;
  // Both the record and the owning object are stashed as dynamic roots, because the collector does
  // not see a pointer held in a closure. The release callback fetches the record through its root
  // and empties the read buffer. It holds the root set by reference, so the set must outlive the
  // request.
  gc::DynamicRootSet& roots = context_.dynamic_roots;
  auto record = roots.stash(context_.mc, payload->socket);
  const gc::Gc<gc::Object> owner = target.cell().as_gc();
  SocketConnect request{.target = roots.stash(context_.mc, owner),
                        .host = host,
                        .port = port,
                        .timeout_ms = static_cast<std::uint32_t>(timeout.count()),
                        .previous = previous,
                        .release = [&roots, record](gc::Mutation& mc) {
                          gc::GcCell<XmlSocketRecord>(roots.fetch(mc, record)).borrow_mut(mc)->read_buffer.clear();
                        }};
  return context_.sockets.connect_avm1(context_.mc, context_.navigator, std::move(request));
}

void UpdateServices::unload_movie(DisplayHandle clip) {
  if (context_.hooks.load_manager) context_.hooks.load_manager->unload_movie(context_, display_object_of(clip));
}

void UpdateServices::announce_external_callback(std::string_view name) {
  if (const auto& provider = context_.external_interface.provider()) provider->announce_callback(name);
}

// A script that calls out with no provider set receives null and no error.
external::Value UpdateServices::call_external(std::string_view name, const std::vector<external::Value>& args) {
  const auto provider = context_.external_interface.provider();
  if (!provider) return external::Value::null();
  return provider->call_function(context_, name, args);
}

// The dialog's outcome arrives through the spawned future, so the script goes on before the user
// has chosen anything. The list, download and upload calls below work the same way.
void UpdateServices::spawn_file_dialog(Object target, FileDialogTask dialog) {
  context_.navigator.spawn_future(file_dialog::file_dialog_task_avm1(context_, target, std::move(dialog)));
}

void UpdateServices::spawn_file_list_dialog(Object target, FileDialogTask dialog) {
  context_.navigator.spawn_future(file_dialog::file_list_dialog_task_avm1(context_, target, std::move(dialog)));
}

void UpdateServices::spawn_file_download(Object target, std::string url, FileDialogTask dialog) {
  context_.navigator.spawn_future(
      file_dialog::file_download_task(context_, target, std::move(url), std::move(dialog)));
}

void UpdateServices::spawn_file_upload(Object target, std::vector<std::uint8_t> data, std::string file_name,
                                       std::string url) {
  context_.navigator.spawn_future(
      file_upload::file_upload_task(context_, target, std::move(data), std::move(file_name), std::move(url)));
}

void UpdateServices::with_streams(const std::function<void(StreamContext&)>& f) {
  streams_player::with_stream_context(context_, f);
}

// The version picks the environment, and with it the global object and the scope the code starts
// in. The caller must pass the version whose rules should apply, which need not be that of the
// clip given.
Activation clip_activation(Context& context, std::string_view name, DisplayHandle clip, std::uint8_t version) {
  Environment& env = context.avm1.environment(version);
  return Activation(context, ActivationIdentifier::root(name), version, env.global_scope,
                    context.avm1.constant_pool(), clip, Value(env.global()));
}

// The context is built last, from the members before it, and the display list gets a pointer back
// to it. A PlayerContext must therefore stay at the address where it was built.
PlayerContext::PlayerContext(UpdateContext& update)
    : update_(update),
      display_(display_object::display_context(update)),
      rng_(update.rng),
      services_(update, display_),
      strings_{update.mc, update.strings},
      host_(display_, strings_, update.avm1_display, update.stage, update.renderer),
      context_{update.mc, strings_, update.avm1, update.clock, timing_, rng_, host_, services_} {
  // Display operations made by scripts reach this context through the host's display list.
  display_.avm1 = &context_;
  timing_.action_count = update.actions_since_time_check;
  timing_.update_started = update.update_start;
  // A limit clock is set only when scripts are timed by a clock other than the player's. The start
  // time goes with it, as a time from one clock means nothing on the other.
  if (&update.script_clock != &update.clock) {
    timing_.limit_clock = &update.script_clock;
    timing_.limit_started = update.script_start;
  }
  timing_.max_execution_duration = update.script_time_limit;
  // Passed by address, so a script already running sees an interrupt hook that is set or replaced
  // later.
  timing_.interrupt = &update.hooks.script_interrupt;
  timing_.get_time_count = update.get_time_calls;
  timing_.time_offset_ms = update.faked_time;
  timing_.player_created = update.start_time;
}

// Writes back what the scripts changed. If get_time_calls is 3 on entry and scripts raise it to 5,
// the update context shows 3 until this runs. Two contexts alive over one update would start from
// the same values and the last one destroyed would win, which is why a context already lent to the
// display list should be reused.
PlayerContext::~PlayerContext() {
  update_.actions_since_time_check = timing_.actions_since_check();
  update_.get_time_calls = timing_.get_time_count;
  update_.faked_time = timing_.time_offset_ms;
  update_.rng = rng_.state();
}

}  // namespace kestrune::avm1

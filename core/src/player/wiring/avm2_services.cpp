/*
 * Gives AVM2 code its way into the player, by reading or changing the update context directly or
 * by handing work to its backends, hooks and trackers. URL, sound and dialog work is wrapped in
 * tasks that take over their request or dialog and are spawned on the navigator, so those calls
 * return without a result. Where the work needs a certain AS3 class, the object is narrowed to it
 * first, and a mismatch ends the call quietly.
 */
#include "core/player/wiring/avm2_services.hpp"

#include "core/player/update_context.hpp"
#include "core/display_object/stage.hpp"
#include "core/player/focus_tracker.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/frame_lifecycle.hpp"
#include "core/player/uncaught_error.hpp"
#include "core/player/file_dialog.hpp"
#include "core/player/sound_loads.hpp"
#include "core/player/url_loads.hpp"
#include "core/player/load_manager.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/stream_host.hpp"
#include "core/avm2/socket_object.hpp"

namespace kestrune::avm2 {

Avm2& UpdateServices::avm2() { return update_.avm2; }

std::optional<SocketHandle> UpdateServices::connect_socket(Object owner, const std::string& host, std::uint16_t port,
                                                           std::uint32_t timeout_ms,
                                                           std::optional<SocketHandle> previous) {
  // Tested before anything is stashed, so an object of another kind leaves no root behind. The
  // release callback below relies on this test too.
  if (!SocketObject::from(owner)) return std::nullopt;
  gc::DynamicRootSet& roots = update_.dynamic_roots;
  const gc::Gc<gc::Object> target = owner.ptr();
  // The request can outlive this call, so it holds the socket object through a root the collector
  // knows, not through a bare arena pointer.
  auto root = roots.stash(update_.mc, target);
  SocketConnect request{.target = root,
                        .host = host,
                        .port = port,
                        .timeout_ms = timeout_ms,
                        .previous = previous,
                        .release = [&roots, root](gc::Mutation& mc) {
                          // The callback receives only the mutation context and so fetches the
                          // object back from its root. The kind is stated outright and the result
                          // of from is used unchecked, which holds because the owner was tested on
                          // entry. The root set is captured by reference and must outlive the
                          // request.
                          const Object object(ObjectKind::SocketObject, roots.fetch(mc, root).cast<ObjectBase>());
                          SocketObject::from(object)->clear_buffers(mc);
                        }};
  return update_.sockets.connect_avm2(update_.mc, update_.navigator, std::move(request));
}

bool UpdateServices::socket_connected(SocketHandle handle) const { return update_.sockets.is_connected(handle); }

void UpdateServices::send_socket(SocketHandle handle, std::vector<std::uint8_t> bytes) {
  update_.sockets.send(handle, std::move(bytes));
}

void UpdateServices::close_socket(SocketHandle handle) { update_.sockets.close(update_.mc, handle); }

Context UpdateServices::context(std::optional<gc::Gc<Domain>> domain) { return player_context(update_, domain); }

const base::Clock& UpdateServices::clock() const { return update_.clock; }

// Handed out by reference: a caller that advances the state changes what the next caller draws
// from.
std::uint32_t& UpdateServices::random_state() { return update_.rng; }

StubTracker& UpdateServices::stub_tracker() { return update_.stub_tracker; }

const std::shared_ptr<const SwfMovie>& UpdateServices::root_movie() const { return update_.root_movie; }

Library& UpdateServices::library() { return update_.library; }

DisplayContext UpdateServices::display_context() { return display_object::display_context(update_); }

LifecyclePhase UpdateServices::phase() const { return update_.phase; }

// Clips run in the order they were queued if the queue is read from the front; a clip already
// waiting is added again, as nothing here looks for duplicates.
void UpdateServices::queue_frame_script(gc::Gc<gc::Object> clip) { update_.frame_script_queue.push_back(clip); }

void UpdateServices::run_goto_frame_phases(gc::Gc<gc::Object> clip) {
  frame_lifecycle::run_goto_frame_phases(update_, {}, clip);
}

void UpdateServices::report_uncaught_error(std::string_view description, std::string_view context_text) {
  avm2_uncaught_error(update_, description, context_text);
}

Timers& UpdateServices::timers() { return update_.timers; }

UiBackend& UpdateServices::ui() { return update_.ui; }

StorageBackend& UpdateServices::storage() { return update_.storage; }

AudioManager& UpdateServices::audio_manager() { return update_.audio_manager; }

AudioBackend& UpdateServices::audio() { return update_.audio; }

ExternalInterface& UpdateServices::external_interface() { return update_.external_interface; }

const SystemInfo& UpdateServices::system_info() const { return update_.system_info; }

const std::optional<std::string>& UpdateServices::page_url() const { return update_.page_url; }

// Returned by value, so a caller that keeps it does not see later changes of the viewport.
render::ViewportDimensions UpdateServices::viewport() const { return update_.viewport; }

std::uint64_t UpdateServices::elapsed_ms() const { return update_.elapsed_ms(); }

bool UpdateServices::is_key_down(std::uint32_t key_code) const { return update_.input.pressed_keys.contains(key_code); }

void UpdateServices::request_render() { update_.redraw_needed = true; }

double UpdateServices::frame_rate() const { return update_.frame_rate; }
bool UpdateServices::frame_rate_forced() const { return update_.frame_rate_forced; }
// Stored as given. The forced flag is not consulted here, so a caller that has to respect it asks
// frame_rate_forced first.
void UpdateServices::set_frame_rate(double rate) { update_.frame_rate = rate; }

void UpdateServices::set_quality(StageQuality quality) {
  // The stage takes the new quality in either case; the renderer's callback is optional, and
  // without it only the stored value changes.
  stage::store_quality(update_.stage, quality);
  if (update_.renderer.set_quality) update_.renderer.set_quality(quality);
}

// The pointer is passed on as it is, so callers have to be ready for null.
render::RenderBackend* UpdateServices::render_backend() { return update_.renderer.backend; }
gc::DynamicRootSet* UpdateServices::dynamic_roots() { return &update_.dynamic_roots; }

// The flag lives in the AVM1 display state, so a change made here is seen by whatever reads it
// there.
bool UpdateServices::stage_focus_rect() const { return update_.avm1_display.stage_focus_rect; }
void UpdateServices::set_stage_focus_rect(bool on) { update_.avm1_display.stage_focus_rect = on; }

void UpdateServices::set_focus(std::optional<DisplayObject> object) {
  FocusTracker(update_).set_focus(object ? InteractiveObject::from(*object) : std::nullopt, false);
  // Must follow the tracker: the focus is read back from the display state, so the selection goes
  // by what is focused after the change and not by the object asked for.
  edit_text_player::select_all_on_focus(update_, update_.display.focus);
}

void UpdateServices::start_drag(DisplayObject object, bool lock_center, const swf::Rectangle& constraint) {
  // Overwrites a drag already in progress, without the last update that end_drag gives. The mouse
  // position is the one at the start of the drag.
  update_.drag = DragState{object.node, update_.mouse_position, constraint, lock_center};
}

void UpdateServices::end_drag() {
  // One last update while the drag state still exists; after the reset the hook would find no drag
  // to work on.
  if (update_.hooks.update_drag) update_.hooks.update_drag(update_);
  update_.drag.reset();
}

void UpdateServices::spawn_url_loader(Object loader, Request request) {
  update_.navigator.spawn_future(kestrune::url_loads::spawn_url_loader(update_, loader, std::move(request)));
}

void UpdateServices::spawn_sound_loader(Object sound, Request request) {
  const auto target = SoundObject::from(sound);
  if (!target) return;
  update_.navigator.spawn_future(sound_loads::spawn_avm2_sound_loader(update_, *target, std::move(request)));
}

void UpdateServices::spawn_file_dialog(Object file_reference, FileDialogTask dialog) {
  const auto target = FileReferenceObject::from(file_reference);
  if (!target) return;
  update_.navigator.spawn_future(kestrune::file_dialog::file_dialog_task_avm2(update_, *target, std::move(dialog)));
}

void UpdateServices::spawn_save_dialog(Object file_reference, std::vector<std::uint8_t> bytes,
                                       FileDialogTask dialog) {
  // On a mismatch the bytes and the dialog are dropped with the call, since nothing else owns
  // them.
  const auto target = FileReferenceObject::from(file_reference);
  if (!target) return;
  update_.navigator.spawn_future(
      kestrune::file_dialog::save_dialog_task_avm2(update_, *target, std::move(bytes), std::move(dialog)));
}

void UpdateServices::load_into_loader(const LoaderLoad& load, Request request) {
  LoadManager* table = update_.hooks.load_manager.get();
  if (table == nullptr) return;
  // The manager may give no task, and then nothing is spawned.
  if (auto task = table->load_movie_into_loader(update_, load, std::move(request)))
    update_.navigator.spawn_future(std::move(*task));
}

base::Result<void, std::string> UpdateServices::load_bytes_into_loader(const LoaderLoad& load,
                                                                       std::vector<std::uint8_t> bytes) {
  LoadManager* table = update_.hooks.load_manager.get();
  // With no load manager the call returns the success value, so an error text always comes from
  // the manager itself.
  if (table == nullptr) return {};
  auto done = table->load_bytes_into_loader(update_, load, std::move(bytes));
  if (!done) return std::unexpected(done.error().text());
  return {};
}

void UpdateServices::with_streams(const std::function<void(StreamContext&)>& f) {
  streams_player::with_stream_context(update_, f);
}

void UpdateServices::navigate_to_url(const std::string& url, const std::string& target,
                                     const std::optional<NavigationVariables>& variables) {
  update_.navigator.navigate_to_url(url, target, variables);
}

}  // namespace kestrune::avm2

// The AVM2 machine's steps of a player.
#include "core/player/wiring/avm2_hooks.hpp"

#include "base/log.hpp"
#include "core/avm2/broadcast.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/display/clip_construction.hpp"
#include "core/avm2/globals/display3d.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/loader_info_object.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/net_connection/net_connections.hpp"
#include "core/socket/socket_events.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/timer_closure.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/player/wiring/abc_frame.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "core/player/update_context.hpp"
#include "core/avm1/globals/shared_object.hpp"
#include "core/player/wiring/avm1_root_call.hpp"

namespace kestrune::avm2 {

namespace {

constexpr std::string_view kTarget = "kestrune_core::avm2";

void load_builtins_avm2(UpdateContext& context) {
  Avm2& avm2 = context.avm2;
  LogBackend& log = context.log;
  avm2.trace_output = [&log](std::string_view line) { log.avm_trace(line); };
  // The host's interrupt reaches long scripts as the time limit does.
  avm2.time_limit.interrupt = &context.hooks.script_interrupt;
  avm2.time_limit.begin_update();
  Context cx{context.mc, context.strings, avm2, avm2.builtins_domain, false, false};
  globals::load_builtins(cx);
}

// The player hands display objects over as arena objects.
std::optional<DisplayObject> display_object_of(gc::Gc<gc::Object> object) {
  const auto* node = dynamic_cast<const DisplayObjectNode*>(object.get());
  if (!node) return std::nullopt;
  return DisplayObject{node->kind, object.cast<DisplayObjectNode>()};
}

void broadcast_named_frame_event(UpdateContext& context, std::string_view name) {
  Avm2& avm2 = context.avm2;
  if (!avm2.system_classes) return;
  const auto which = broadcast_event_of(wstr::WStr::from_latin1(name));
  // Nobody listens: no event is made.
  if (!which || avm2.broadcast_list.lists[static_cast<std::size_t>(*which)].empty()) return;
  Context cx = player_context(context, avm2.stage_domain);
  const EventObject event = EventObject::bare_event(cx, name, false, false);
  broadcast_frame_event(cx, event, avm2.classes().broadcast_receiver);
}

// "added", "removed", "addedToStage", "removedFromStage" on a display
// object's AS3 object; "added" and "removed" bubble up its parents.
void dispatch_display_event(DisplayContext& ctx, DisplayObject object, std::string_view type) {
  const auto target = Object::from_handle(object.get().avm2_object);
  if (!ctx.update || !target || !ctx.update->avm2.system_classes) return;
  Context cx = player_context(*ctx.update, ctx.update->avm2.stage_domain);
  // Children come and go by the thousand in a frame; most have no listener
  // anywhere on their path, and then no event is made.
  if (!events::any_listener_on_path(cx, *target, cx.intern(type))) return;
  const bool bubbles = type == "added" || type == "removed";
  events::dispatch_event(cx, *target, EventObject::bare_event(cx, type, bubbles, false));
}

// A bubbling TextEvent through the display list to the field's AS3 object;
// the event once dispatched, none when no event could be made.
std::optional<EventObject> dispatch_field_text_event(DisplayContext& ctx, DisplayObject object, std::string_view type,
                                                     wstr::WStr text, bool cancelable) {
  const auto target = Object::from_handle(object.get().avm2_object);
  if (!ctx.update || !target || !ctx.update->avm2.system_classes) return std::nullopt;
  Context cx = player_context(*ctx.update, ctx.update->avm2.stage_domain);
  const auto event = EventObject::text_event(cx, type, AvmString::new_wstr(cx.mc, text), true, cancelable);
  if (event) events::dispatch_event(cx, *target, *event);
  return event;
}

// "textInput" is cancelable: whether a listener prevented the typing.
bool dispatch_text_input_event(DisplayContext& ctx, DisplayObject object, std::string_view type, wstr::WStr text) {
  const auto event = dispatch_field_text_event(ctx, object, type, text, true);
  return event && (*event)->event.borrow()->cancelled;
}

// "link" for a clicked "event:" URL, with the text after the prefix.
void dispatch_link_event(DisplayContext& ctx, DisplayObject field, wstr::WStr text) {
  dispatch_field_text_event(ctx, field, "link", text, false);
}

// The stage's AS3 object, of the system class Stage (no constructor runs),
// so that listeners can capture on the stage and scripts reach it; with it
// the stage's four Stage3D layers.
void make_stage_object(UpdateContext& context) {
  Avm2& avm2 = context.avm2;
  if (!avm2.system_classes) base::fatal("The stage's AS3 object is made after the built-in library");
  DisplayContext ctx = display_object::display_context(context);
  Context cx = player_context(context, avm2.stage_domain);
  const StageObject object = StageObject::for_display_object(cx, avm2.classes().stage, ctx.stage);
  display_object::set_avm2_object(ctx, ctx.stage, Object(object));
  globals::flash::display::stage3d::make_stage3ds(cx);
}

// After "exitFrame" and the loaders' events: the Stage3D requests of the frame.
void dispatch_context3d_create(UpdateContext& context) {
  if (context.avm2.stage3ds.empty()) return;
  Context cx = player_context(context, context.avm2.stage_domain);
  globals::flash::display::stage3d::serve_requests(cx);
}

void run_queued_frame_script(UpdateContext& context, gc::Gc<gc::Object> object) {
  const auto display = display_object_of(object);
  const auto clip = display ? MovieClip::from(*display) : std::nullopt;
  if (!clip) return;
  DisplayContext ctx = display_object::display_context(context);
  auto& data = clip->data_mut(ctx.mc);
  data.frame_script_pending = true;
  data.last_queued_script_frame.reset();
  clip->run_frame_script(ctx);
}

void run_object_frame_scripts(UpdateContext& context, gc::Gc<gc::Object> object) {
  const auto display = display_object_of(object);
  if (!display) return;
  DisplayContext ctx = display_object::display_context(context);
  display_object::run_frame_scripts(ctx, *display);
}

// Clips of movies before version 10 catch up on the next frame. Goto phases
// nested inside the frame scripts of goto phases count as calls: beyond the
// call depth limit the playhead has moved and the phases wait for the next
// frame.
bool skip_goto_phases(UpdateContext& context, gc::Gc<gc::Object> object) {
  const auto clip = display_object_of(object);
  const auto& movie = clip ? clip->get().movie : nullptr;
  if (movie && MovieClip::is_avm2_movie(movie) && movie->version() < 10) return true;
  if (context.avm2.call_depth >= kMaxCallDepth) {
    base::log::error(kTarget, "Gotos from frame scripts nest deeper than {}: the frame phases wait for the next frame",
                     kMaxCallDepth);
    return true;
  }
  return false;
}

// The root movie's code runs in the stage domain; its version decides the
// version-dependent behaviour of the machine.
// The stage's LoaderInfo shows the root movie as its content but stays
// not loaded, so that its movie's dimensions are not told.
void install_root_movie(DisplayContext& ctx, DisplayObject root, const std::shared_ptr<const SwfMovie>& movie) {
  if (!ctx.update || !movie || !MovieClip::is_avm2_movie(movie)) return;
  Avm2& avm2 = ctx.update->avm2;
  avm2.root_swf_version = movie->version();
  if (avm2.stage_domain) avm2.movie_links.domains.push_back(MovieDomain{movie, *avm2.stage_domain});
  if (!avm2.system_classes) return;
  Context cx = player_context(*ctx.update, avm2.stage_domain);
  auto stage_info = LoaderInfoObject::from_movie(cx, movie, std::nullopt, root, true);
  if (!stage_info) base::fatal("Failed to construct Stage LoaderInfo");
  stage_info->write(cx.mc).expose_content = true;
  avm2.stage_loader_info = Object(*stage_info);
}

// A root clip's LoaderInfo: loaded, with the clip as its content.
std::optional<gc::Gc<gc::Object>> make_root_loader_info(DisplayContext& ctx, DisplayObject root) {
  if (!ctx.update) return std::nullopt;
  // Made first: an AS3 movie replacing an AS1/2 root brings the deferred
  // library in here.
  Context cx = player_context(*ctx.update, ctx.update->avm2.stage_domain);
  if (!ctx.update->avm2.system_classes) return std::nullopt;
  const auto& movie = root.get().movie;
  auto info = LoaderInfoObject::from_movie(cx, movie, std::nullopt, root, false);
  if (!info) return std::nullopt;
  auto& data = info->write(cx.mc);
  data.loaded_stream = LoaderStreamSwf{movie, root};
  data.content_type = ContentType::Swf;
  data.expose_content = true;
  return gc::Gc<gc::Object>(info->ptr);
}

// An AS3 timer's function: its result as a Boolean, or the thrown error's
// text (the timer runner reports it and goes on).
base::Result<bool, std::string> call_avm2_timer(UpdateContext& context, const TimerCallback& callback) {
  const auto* closure = callback.target ? dynamic_cast<const TimerClosure*>(callback.target->get()) : nullptr;
  if (!closure) return false;
  Context cx = player_context(context, context.avm2.stage_domain);
  Result<bool> result = closure->run(cx);
  if (!result) return std::unexpected(result.error().fmt(cx));
  return *result;
}

// Both machines' shared objects, at the player's release.
void flush_shared_objects(UpdateContext& context) {
  // A library never loaded has made no AS3 shared objects: loading it only
  // to find none would cost an AVM1 movie's release the whole library.
  if (!context.avm2.library_deferred) {
    Context cx = player_context(context, context.avm2.stage_domain);
    globals::flash::net::shared_object::flush_all(cx);
  }
  if (context.avm1.shared_objects().empty()) return;
  if (auto flushed = avm1::call_on_root_movie(context, "kestrune_core::avm1::globals::shared_object", "[Flush]",
                                              "No root movie to flush AVM1 shared objects in",
                                              [](avm1::Activation& activation, avm1::Environment&) -> avm1::Result<void> {
                                                avm1::globals::shared_object::flush_all(activation);
                                                return {};
                                              });
      !flushed)
    base::log::error("kestrune_core::avm1::globals::shared_object", "{}", flushed.error());
}

}  // namespace

void install_player_hooks(EngineHooks& hooks) {
  if (!hooks.load_builtins_avm2) hooks.load_builtins_avm2 = load_builtins_avm2;
  if (!hooks.stage_post_instantiation) hooks.stage_post_instantiation = make_stage_object;
  if (!hooks.broadcast_frame_event) hooks.broadcast_frame_event = broadcast_named_frame_event;
  if (!hooks.run_queued_frame_script) hooks.run_queued_frame_script = run_queued_frame_script;
  if (!hooks.run_object_frame_scripts) hooks.run_object_frame_scripts = run_object_frame_scripts;
  if (!hooks.skip_goto_phases) hooks.skip_goto_phases = skip_goto_phases;
  if (!hooks.call_avm2_timer) hooks.call_avm2_timer = call_avm2_timer;
  if (!hooks.flush_shared_objects) hooks.flush_shared_objects = flush_shared_objects;
  if (!hooks.dispatch_context3d_create) hooks.dispatch_context3d_create = dispatch_context3d_create;
  if (!hooks.update_net_connections) hooks.update_net_connections = ::kestrune::net_connection::update_connections;
  if (!hooks.update_local_connections)
    hooks.update_local_connections = ::kestrune::local_connection::update_connections;
  if (!hooks.update_sockets) hooks.update_sockets = ::kestrune::socket::handle_socket_events;
  if (!hooks.display.run_abc_and_symbol_class)
    hooks.display.run_abc_and_symbol_class = movie_clip::run_abc_and_symbol_class;
  if (!hooks.display.dispatch_event) hooks.display.dispatch_event = dispatch_display_event;
  if (!hooks.display.dispatch_text_event) hooks.display.dispatch_text_event = dispatch_text_input_event;
  if (!hooks.display.dispatch_link_event) hooks.display.dispatch_link_event = dispatch_link_event;
  if (!hooks.display.install_root_movie) hooks.display.install_root_movie = install_root_movie;
  if (!hooks.display.make_root_loader_info) hooks.display.make_root_loader_info = make_root_loader_info;
  // appendText leaves layouts for the end of the update.
  if (!hooks.settle_text_layouts) hooks.settle_text_layouts = edit_text_player::settle_layouts;
  install_display_hooks(hooks.display);
  // Each frame's scripts get the whole time limit.
  if (hooks.enter_frame) {
    hooks.enter_frame = [enter = std::move(hooks.enter_frame)](UpdateContext& context) {
      context.avm2.time_limit.begin_update();
      // A movie whose live objects already pass the budget has its scripts
      // stopped at their first check, not ten thousand checks (thousands of
      // new objects) later.
      if (context.mc.over_budget()) [[unlikely]]
        context.avm2.time_limit.checks = avm2::ScriptTimeLimit::kChecksPerClockRead - 1;
      enter(context);
    };
  }
}

}  // namespace kestrune::avm2

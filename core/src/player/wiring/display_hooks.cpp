// The display list's share of the player: its context over an update
// context, the player's steps it carries out, and the renderer seam.
#include "core/player/wiring/display_hooks.hpp"

#include "core/avm2/globals/display3d.hpp"

#include "base/fatal.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/movie_clip/run_frame.hpp"
#include "core/display_object/render.hpp"
#include "core/display_object/stage.hpp"
#include "core/display_object/video.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/player/frame_lifecycle.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/preload.hpp"

namespace kestrune::display_object {

// Ends the program when there is no stage, so a step that may run before the stage exists has to
// check context.display_stage first, as root_current_frame does. The result points back at the
// update context, which is how the display hooks below reach the player again.
DisplayContext display_context(UpdateContext& context) {
  if (!context.display_stage) base::fatal("the player has no stage");
  return DisplayContext(
      context.mc, *context.display_stage, context.display, context.instance_count, context.hooks.display,
      swf::Twips(context.mouse_position.x), swf::Twips(context.mouse_position.y), &context,
      DisplayServices{.library = context.library, .stage = context.stage, .audio = context.audio, .log = context.log},
      &context.avm2_services);
}

namespace {
void install_root_movie(UpdateContext& context, std::shared_ptr<const SwfMovie> movie) {
  DisplayContext display = display_context(context);
  // The frame rate, root movie, library, user interface and audio go in as pointers to the
  // context's own members, so a change made through them lands in the player itself.
  const stage::RootMovieOptions options{
      .os_code = os_code(context.system_info.manufacturer),
      .player_version = context.player_version,
      .frame_rate = &context.frame_rate,
      .frame_rate_forced = context.frame_rate_forced,
      .root_movie = &context.root_movie,
      .library = &context.library,
      .ui = &context.ui,
      .audio = &context.audio,
  };
  stage::set_root_movie(display, context.stage, std::move(movie), context.viewport, options);
}

void lay_out_stage(UpdateContext& context) {
  DisplayContext display = display_context(context);
  stage::update_viewport_matrices(display, context.stage, context.viewport);
}

void run_avm1_frame(UpdateContext& context) {
  DisplayContext display = display_context(context);
  // The phase is Idle while the AVM1 frame runs, and it is set again afterwards so that a phase
  // entered by something in the frame does not outlast it.
  context.phase = LifecyclePhase::Idle;
  display_object::avm1_run_frame(display);
  context.phase = LifecyclePhase::Idle;
}
// The AVM2 phases: the unparented objects first, then the stage's tree.
void phase_enter_frame(UpdateContext& context) {
  DisplayContext display = display_context(context);
  display_object::enter_frame_unparented(display);
  display_object::stage_enter_frame(display);
  // The broadcast comes last, so its listeners run after both the unparented objects and the
  // stage's tree have entered the frame.
  if (context.hooks.broadcast_frame_event) context.hooks.broadcast_frame_event(context, "enterFrame");
}

void phase_construct_frame(UpdateContext& context) {
  DisplayContext display = display_context(context);
  display_object::construct_frame_unparented(display);
  display_object::stage_construct_frame(display);
}

void phase_run_frame_scripts(UpdateContext& context, bool goto_order) {
  DisplayContext display = display_context(context);
  // A goto runs the stage's scripts before those of the unparented objects; an ordinary frame does
  // it the other way round. The order matters because scripts of one group can change what the
  // other group sees.
  if (goto_order) {
    display_object::stage_run_frame_scripts(display);
    display_object::run_frame_scripts_unparented(display);
  } else {
    display_object::run_frame_scripts_unparented(display);
    display_object::stage_run_frame_scripts(display);
  }
}

void phase_prune_unparented(UpdateContext& context) {
  DisplayContext display = display_context(context);
  display_object::prune_unparented(display);
}

// Bridges from the display list to the player's frame steps, which take plain object handles: the
// removed children are converted in their given order. A display context made without an update
// has no player to run the phases, so the call does nothing.
void run_goto_frame_phases(DisplayContext& display, std::span<const DisplayObject> removed, DisplayObject clip) {
  if (!display.update) return;
  std::vector<gc::Gc<gc::Object>> objects;
  objects.reserve(removed.size());
  for (const DisplayObject child : removed) objects.emplace_back(child.node);
  frame_lifecycle::run_goto_frame_phases(*display.update, objects, clip.node);
}

// An AS3 button's frame pass of its own goes through the player's steps.
void broadcast_frame_event(DisplayContext& display, std::string_view event) {
  if (display.update && display.update->hooks.broadcast_frame_event)
    display.update->hooks.broadcast_frame_event(*display.update, event);
}

void dispatch_pending_load_events(DisplayContext& display) {
  if (display.update && display.update->hooks.dispatch_pending_load_events)
    display.update->hooks.dispatch_pending_load_events(*display.update);
}

// The frame of the clip at depth 0 of the stage. There is no answer before the stage exists, while
// that depth is empty, or when the object there is not a movie clip.
std::optional<std::uint16_t> root_current_frame(UpdateContext& context) {
  if (!context.display_stage) return std::nullopt;
  const auto root = context.display_stage->get().children->child_at_depth(0);
  const auto clip = root ? MovieClip::from(*root) : std::nullopt;
  if (!clip) return std::nullopt;
  return clip->current_frame();
}
}  // namespace

// Each hook is filled only while it is empty, so whatever was installed earlier wins. A
// replacement for one of these steps therefore has to be set before this call or assigned over it
// afterwards.
void install_player_hooks(EngineHooks& hooks) {
  if (!hooks.set_root_movie) hooks.set_root_movie = install_root_movie;
  if (!hooks.update_viewport_matrices) hooks.update_viewport_matrices = lay_out_stage;
  if (!hooks.avm1_run_frame) hooks.avm1_run_frame = run_avm1_frame;
  if (!hooks.display.run_avm1_frame) hooks.display.run_avm1_frame = movie_clip::run_avm1_timeline;
  if (!hooks.display.run_goto_frame_phases) hooks.display.run_goto_frame_phases = run_goto_frame_phases;
  if (!hooks.display.broadcast_frame_event) hooks.display.broadcast_frame_event = broadcast_frame_event;
  if (!hooks.display.dispatch_pending_load_events)
    hooks.display.dispatch_pending_load_events = dispatch_pending_load_events;
  if (!hooks.enter_frame) hooks.enter_frame = phase_enter_frame;
  if (!hooks.construct_frame) hooks.construct_frame = phase_construct_frame;
  if (!hooks.run_frame_scripts) hooks.run_frame_scripts = phase_run_frame_scripts;
  if (!hooks.prune_unparented) hooks.prune_unparented = phase_prune_unparented;
  if (!hooks.current_frame) hooks.current_frame = root_current_frame;
  // The preload hooks hang on this one check: once preload_root is set, install_preload_hooks is
  // not called at all.
  if (!hooks.preload_root) movie_clip::install_preload_hooks(hooks);
  if (!hooks.display.seek_video) {
    hooks.display.seek_video = [](DisplayContext& display, DisplayObject object, std::uint16_t frame) {
      // A redraw is asked for only when the seek returns true. The flag is raised and never
      // lowered here, so a request made earlier in the update survives a seek that returns false.
      if (display.update && video::seek(display.mc, object, display.update->video, frame))
        display.update->redraw_needed = true;
    };
  }
  if (!hooks.display.post_instantiate_video) {
    hooks.display.post_instantiate_video = [](DisplayContext& display, DisplayObject object) {
      if (display.update && video::post_instantiation(display.mc, object, display.update->video))
        display.update->redraw_needed = true;
    };
  }
}

// Builds the functions through which the player draws. They hold the backend by reference, so it
// must outlive the returned seam. An empty render_base falls back to the display list's own, while
// an empty inspect is simply not called.
RenderSeam render_seam(render::RenderBackend& backend, std::function<void(RenderContext&, DisplayObject)> render_base,
                       FrameInspector inspect) {
  RenderSeam seam;
  seam.backend = &backend;
  if (!render_base)
    render_base = [](RenderContext& context, DisplayObject object) { display_object::render_base(object, context); };
  seam.submit_frame = [&backend, render_base = std::move(render_base),
                       inspect = std::move(inspect)](const RenderRequest& request) {
    if (!request.root.display_stage) base::fatal("the player has no stage");
    // The command list, transform stack and cache entries are made anew for each request, so
    // nothing recorded for one frame leaks into the next.
    render::CommandList commands;
    render::TransformStack transforms;
    std::vector<render::BitmapCacheEntry> cache_entries;
    const DisplayObject stage = *request.root.display_stage;
    avm2::Context cx{request.mc, request.root.strings, request.root.avm2};
    const std::vector<Stage3DImage> stage3d_layers = avm2::globals::flash::display::stage3d::layers(cx);
    RenderContext context{.commands = commands,
                          .backend = backend,
                          .transforms = transforms,
                          .library = &request.root.library,
                          .view_bounds = stage.get().stage->view_bounds,
                          .offscreen = false,
                          .bitmap_caching = true,
                          .stage = stage,
                          .render_base = render_base,
                          .cache_entries = &cache_entries,
                          .mutation = &request.mc,
                          .quality = request.root.stage.quality,
                          .clock = request.clock,
                          .stage3d_layers = stage3d_layers};
    // Set before the stage is rendered, so the backend already has the callback during rendering
    // as well as during the submit.
    backend.set_work_interrupt(request.work_interrupt);
    stage::render(context, request.root.stage, request.root.display);
    // The inspector has to run before the submit, which moves both lists away. It also sees a
    // frame that is then not drawn because of an interrupt.
    if (inspect) inspect(commands, cache_entries);
    // A host that said stop while the frame was made is ending its run: the
    // frame is not drawn, since drawing thousands of draws would keep it
    // waiting for the GPU; one said while the GPU draws it ends the wait.
    if (!request.work_interrupt || !request.work_interrupt())
      backend.submit_frame(request.background, std::move(commands), std::move(cache_entries));
    // Cleared whether or not the frame was submitted, so the backend does not keep a callback
    // belonging to a request that is over.
    backend.set_work_interrupt({});
  };
  seam.set_quality = [&backend](StageQuality quality) { backend.set_quality(quality); };
  seam.set_viewport_dimensions = [&backend](const ViewportDimensions& viewport) {
    backend.set_viewport_dimensions(viewport);
  };
  return seam;
}

}  // namespace kestrune::display_object

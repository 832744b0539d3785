/*
 * Connects the player to the display code: it supplies default engine hooks and builds the seam
 * through which frames reach a render backend. Each default hook derives a short-lived display
 * context from the player's update context and passes the work to the stage or display-object
 * functions. The seam draws the stage into fresh command lists for each request and then gives
 * them to the backend. Both paths need a stage to exist and end in a fatal error without one.
 */
#include "core/display_object/player_hooks.hpp"

#include "base/fatal.hpp"
#include "core/display_object/render.hpp"
#include "core/display_object/stage.hpp"

namespace kestrune::display_object {

// The context is built anew for each call from the player's own state, including the mouse
// position at that moment.
DisplayContext display_context(UpdateContext& context) {
  if (!context.display_stage) base::fatal("the player has no stage");
  return DisplayContext(context.mc, *context.display_stage, context.display, context.instance_count,
                        context.hooks.display, swf::Twips(context.mouse_position.x),
                        swf::Twips(context.mouse_position.y));
}

namespace {
void install_root_movie(UpdateContext& context, std::shared_ptr<const SwfMovie> movie) {
  DisplayContext display = display_context(context);
  // Several options are pointers into the update context, so the stage code works on the player's
  // own fields, not on copies.
  const stage::RootMovieOptions options{
      .os_code = stage::os_code(context.system_info.manufacturer),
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
  // The phase is set to Idle on both sides of the run, so the frame starts from a known phase and
  // nothing it sets carries over to the caller.
  context.phase = LifecyclePhase::Idle;
  display_object::avm1_run_frame(display);
  context.phase = LifecyclePhase::Idle;
}
}  // namespace

// Fills empty slots only, so hooks set beforehand stay in force and a second call changes nothing.
void install_player_hooks(EngineHooks& hooks) {
  if (!hooks.set_root_movie) hooks.set_root_movie = install_root_movie;
  if (!hooks.update_viewport_matrices) hooks.update_viewport_matrices = lay_out_stage;
  if (!hooks.avm1_run_frame) hooks.avm1_run_frame = run_avm1_frame;
}

// The returned closures hold the backend by reference, so it must outlive the seam. The two
// callbacks are moved in and belong to the seam.
RenderSeam render_seam(render::RenderBackend& backend,
                       std::function<void(RenderContext&, DisplayObject)> render_base, FrameInspector inspect) {
  RenderSeam seam;
  // An empty callback is replaced by the standard base renderer before it is captured.
  if (!render_base)
    render_base = [](RenderContext& context, DisplayObject object) { display_object::render_base(object, context); };
  seam.submit_frame = [&backend, render_base = std::move(render_base),
                       inspect = std::move(inspect)](const RenderRequest& request) {
    if (!request.root.display_stage) base::fatal("the player has no stage");
    render::CommandList commands;
    render::TransformStack transforms;
    std::vector<render::BitmapCacheEntry> cache_entries;
    const DisplayObject stage = *request.root.display_stage;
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
                          .mutation = &request.mc};
    stage::render(context, request.root.stage, request.root.display);
    // The inspector has to run before submission, because the command list and cache entries are
    // moved away in the next step.
    if (inspect) inspect(commands, cache_entries);
    backend.submit_frame(request.background, std::move(commands), std::move(cache_entries));
  };
  seam.set_quality = [&backend](StageQuality quality) { backend.set_quality(quality); };
  seam.set_viewport_dimensions = [&backend](const ViewportDimensions& viewport) {
    backend.set_viewport_dimensions(viewport);
  };
  return seam;
}

}  // namespace kestrune::display_object

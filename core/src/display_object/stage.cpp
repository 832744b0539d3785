/*
 * Builds the stage, puts a root movie on it and draws the frame around the display list. Setters
 * change the shared StageState and, where the layout depends on the change, rerun
 * update_viewport_matrices, which copies a new layout into the stage's record. The render function
 * later takes its base transform and the letterbox geometry from that record. Script events leave
 * through one of two hooks, depending on whether the stage belongs to an AVM2 movie.
 */
#include "core/display_object/stage.hpp"

#include "render/context3d.hpp"

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/display_object/interactive.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/runtime/numeric.hpp"

namespace kestrune::stage {

// The placeholder movie stays until set_root_movie writes the real one into this same node, so
// handles to the stage stay good across that change.
DisplayObject empty(gc::Mutation& mc, std::shared_ptr<const SwfMovie> placeholder) {
  const auto stage = display_object::make(mc, DisplayObjectKind::Stage, std::move(placeholder));
  stage.write(mc).base.set(display_flags::movie_root, true);
  display_object::set_perspective_projection(mc, stage, PerspectiveProjection{55.0, 250.0, 250.0});
  return stage;
}

// FullScreenOnly counts just while the player is in full screen. A transparent window overrides
// both modes, since the bars are painted in opaque black.
bool letterbox_applies(const StageState& s) {
  const bool asked = s.letterbox == LetterboxMode::On || (s.letterbox == LetterboxMode::FullScreenOnly && s.fullscreen);
  return asked && s.window_mode != WindowMode::Transparent;
}

// Feeds the record's movie size, the movie header's rectangle and the settings to
// compute_stage_layout and stores the result. The old stage size has to be read before the new one
// is written, because the layout compares the two to decide on a resize event. The event goes out
// last, so handlers meet the finished layout.
void update_viewport_matrices(DisplayContext& ctx, const StageState& settings, render::ViewportDimensions viewport) {
  const auto stage = ctx.stage;
  auto& record = *stage.write(ctx.mc).stage;
  StageLayoutInput in;
  in.viewport = viewport;
  in.movie_width = record.movie_width;
  in.movie_height = record.movie_height;
  if (const auto& movie = stage.get().movie) in.header_rect = movie->header.header.stage_size;
  in.scale_mode = settings.scale_mode;
  in.align = settings.align;
  in.letterboxed = letterbox_applies(settings);
  in.old_stage_width = record.stage_width;
  in.old_stage_height = record.stage_height;
  const auto layout = compute_stage_layout(in);
  record.stage_width = layout.stage_width;
  record.stage_height = layout.stage_height;
  record.viewport_matrix = layout.viewport_matrix;
  record.stage_matrix = layout.stage_matrix;
  record.view_bounds = layout.view_bounds;
  record.letterbox_bars = layout.letterbox_bars;
  record.scale_x = layout.scale_x;
  record.scale_y = layout.scale_y;
  // Set only in NoScale mode when the stage size changed. With scale factor 1, a viewport going
  // from 800x600 to 1024x768 fires there, while in the other modes the stage keeps the movie's
  // size and only the matrices change.
  if (!layout.fire_resize) return;
  if (display_object::is_avm2_movie(stage)) {
    if (stage.get().has_avm2_object && ctx.hooks.dispatch_event) ctx.hooks.dispatch_event(ctx, stage, "resize");
  } else if (const auto level0 = stage.get().children->child_at_depth(0); level0 && ctx.hooks.broadcast_stage) {
    // The resize carries no flag; fire_fullscreen_event passes the new state in this place.
    ctx.hooks.broadcast_stage(ctx, "onResize", *level0, std::nullopt);
  }
}

// Makes the movie the root, working from the outside in: shared settings, the stage node, then a
// new clip that goes to depth 0. The layout has to run after both the movie size is stored and the
// clip is placed, so that it scales the right movie and a resize broadcast finds the new clip at
// level 0.
DisplayObject set_root_movie(DisplayContext& ctx, StageState& settings, std::shared_ptr<const SwfMovie> movie,
                             render::ViewportDimensions viewport, const RootMovieOptions& options) {
  const auto& header = movie->header.header;
  // The header's rate is a signed 8.8 number: 0x8000 is -128.
  const double frame_rate = header.frame_rate.to_f64();
  // A forced rate is left in place, and the audio back end is given that same value at the end.
  if (options.frame_rate && !options.frame_rate_forced) *options.frame_rate = frame_rate;
  // Twips are twentieths of a pixel, so 0 to 11000 gives 550. Going to double before subtracting
  // keeps extreme coordinates from overflowing. A rectangle from 100 to 11100 also gives 550; the
  // layout makes up for the origin in the stage matrix.
  const double width = (static_cast<double>(header.stage_size.x_max.value) - header.stage_size.x_min.value) / 20.0;
  const double height = (static_cast<double>(header.stage_size.y_max.value) - header.stage_size.y_min.value) / 20.0;
  base::log::info("kestrune_core::player", "Loaded SWF version {}, resolution {}x{} @ {} FPS", header.version, width,
                  height, frame_rate);
  if (options.root_movie) *options.root_movie = movie;
  // Reset before the root clip is built, so counting starts anew with each root movie.
  ctx.instance_counter = 0;
  settings.movie = movie;
  const bool avm2 = movie->is_action_script_3();
  {
    auto& node = ctx.stage.write(ctx.mc);
    node.stage->movie_width = numeric::saturating_u32(width);
    node.stage->movie_height = numeric::saturating_u32(height);
    node.movie = movie;
  }
  DisplayObjectContainer::expect(ctx.stage).raw_container_mut(ctx.mc).is_avm2 = avm2;
  if (options.library) options.library->library_for_movie_mut(movie);
  if (options.ui) options.ui->set_mouse_visible(true);

  movie_clip::LoaderInfoFactory make_loader_info;
  // The factory captures ctx by reference and so must not outlive this call. Without the hook it
  // stays empty.
  if (ctx.hooks.make_root_loader_info)
    make_loader_info = [&](MovieClip clip) { return ctx.hooks.make_root_loader_info(ctx, clip.as_display_object()); };
  const auto root = movie_clip::new_root_with_loader_info(ctx.mc, movie, make_loader_info).as_display_object();
  root.write(ctx.mc).base.set(display_flags::movie_root, true);
  // This hook runs before the clip gets its depth, its default name and its place on the stage, so
  // it cannot rely on them.
  if (ctx.hooks.install_root_movie) ctx.hooks.install_root_movie(ctx, root, movie);
  root.write(ctx.mc).base.depth = 0;
  display_object::set_perspective_projection(ctx.mc, root, std::nullopt);
  display_object::post_instantiation(ctx, root);
  display_object::set_default_root_name(root, ctx.mc);
  if (root.get().has_avm1_object && ctx.hooks.define_root_value) {
    for (const auto& [name, value] : movie->parameters) ctx.hooks.define_root_value(ctx, root, name, value);
    ctx.hooks.define_root_value(ctx, root, "$version", kestrune::version_string(options.os_code, options.player_version));
  }
  display_object::replace_at_depth(ctx, ctx.stage, root, 0);
  update_viewport_matrices(ctx, settings, viewport);
  if (options.audio) options.audio->set_frame_rate(options.frame_rate ? *options.frame_rate : frame_rate);
  return root;
}

// Reads the state from the settings, so settings.fullscreen must already hold the new value. Only
// the broadcast carries it; the AVM2 event is dispatched by name alone.
void fire_fullscreen_event(DisplayContext& ctx, const StageState& settings) {
  const auto stage = ctx.stage;
  if (display_object::is_avm2_movie(stage)) {
    if (stage.get().has_avm2_object && ctx.hooks.dispatch_event) ctx.hooks.dispatch_event(ctx, stage, "fullScreen");
  } else if (const auto level0 = stage.get().children->child_at_depth(0); level0 && ctx.hooks.broadcast_stage) {
    ctx.hooks.broadcast_stage(ctx, "onFullScreen", *level0, settings.fullscreen);
  }
}

// A forced mode makes this a no-op. Otherwise the change can fire a resize at once: a 550x400
// movie in an 1100x800 viewport with scale factor 1 goes from a 550x400 stage to 1100x800 on
// entering NoScale.
void set_scale_mode(DisplayContext& ctx, StageState& settings, ScaleMode mode, render::ViewportDimensions viewport) {
  if (settings.forced_scale_mode) return;
  settings.scale_mode = mode;
  update_viewport_matrices(ctx, settings, viewport);
}

// Text without a known letter gives 0, which centres the movie and is the one alignment that
// allows letterbox bars.
void set_align(DisplayContext& ctx, StageState& settings, wstr::WStr align, render::ViewportDimensions viewport) {
  const auto bits = stage_align_from_wstr(align);
  if (settings.forced_align) return;
  settings.align = bits;
  update_viewport_matrices(ctx, settings, viewport);
}

// The result tells whether the name was recognised, not whether the display changed: a disallowed,
// redundant or refused request still returns true. Names match without regard to case, and
// fullScreenInteractive is known to AVM2 callers only.
bool set_display_state(DisplayContext& ctx, StageState& settings, wstr::WStr name, bool from_avm2, UiBackend& ui) {
  const auto is = [&](const char* known) { return name.eq_ignore_case(wstr::WStr::from_latin1(known)); };
  std::optional<bool> wants_fullscreen;
  if (is("fullScreen") || (from_avm2 && is("fullScreenInteractive"))) wants_fullscreen = true;
  else if (is("normal")) wants_fullscreen = false;
  if (!wants_fullscreen) return false;
  if (!settings.allow_fullscreen || *wants_fullscreen == settings.fullscreen) return true;
  // The state is stored only once the back end has accepted the switch, so a refusal leaves the
  // settings as they were and fires no event.
  if (!ui.set_fullscreen(*wants_fullscreen)) return true;
  settings.fullscreen = *wants_fullscreen;
  fire_fullscreen_event(ctx, settings);
  return true;
}

void store_quality(StageState& settings, StageQuality quality) {
  settings.quality = quality;
  // Depends on the numeric order of StageQuality: Best and everything numbered above it turn
  // downsampling on.
  settings.use_bitmap_downsampling = static_cast<std::uint8_t>(quality) >=
                                     static_cast<std::uint8_t>(StageQuality::Best);
}

// Unlike store_quality, which touches the settings alone, this also passes the quality on to the
// renderer.
void set_quality(StageState& settings, StageQuality quality, render::RenderBackend& backend) {
  store_quality(settings, quality);
  backend.set_quality(quality);
}

// The given alpha is discarded, so a fully transparent red is stored as opaque red.
void set_background_color(StageState& settings, swf::Color color) {
  color.a = 255;
  settings.background_color = color;
}

namespace {
constexpr swf::Color focus_yellow{255, 255, 0, 255};
constexpr swf::Color letterbox_black{0, 0, 0, 255};
// In twips, which makes the outline 3 pixels wide.
constexpr swf::Twips focus_line_width(60);

std::optional<render::PerspectiveProjection> projection_of(const DisplayObject& object) {
  const auto& own = object.get().base.perspective_projection;
  if (!own) return std::nullopt;
  return render::PerspectiveProjection{own->field_of_view, own->center_x, own->center_y};
}
}  // namespace

// Draws from back to front: Stage3D layers, the display list, the focus outline, then the
// letterbox bars, which cover whatever reaches past the movie. The context must carry a stage;
// without one this is fatal.
void render(RenderContext& context, const StageState& settings, const DisplayState& display) {
  if (!context.stage) base::fatal("the stage is drawn with a context that has no stage");
  const DisplayObject stage = *context.stage;
  const auto& record = *stage.get().stage;
  // The stage matrix is pushed rather than the viewport matrix because it also takes out the
  // header rectangle's origin. Everything up to the pop below inherits it.
  context.transforms.push(
      render::Transform{record.stage_matrix, swf::ColorTransform::identity(), projection_of(stage)});
  // Stage3D layers lie under every display object, the first lowest.
  for (const Stage3DImage& layer : context.stage3d_layers)
    context.commands.render_stage3d(layer.image,
                                    render::stage3d_layer_transform(context.transforms.transform(), layer.x, layer.y));
  if (context.render_base) context.render_base(context, stage);
  if (display.focus && display.highlight == FocusHighlight::Shown)
    if (const auto focused = InteractiveObject::from(*display.focus))
      context.draw_rect_outline(focus_yellow, interactive::highlight_bounds(*focused), focus_line_width);
  // The bars follow the settings of this frame, which a letterbox change
  // alters without a new layout.
  if (settings.scale_mode == ScaleMode::ShowAll && settings.align == 0 && letterbox_applies(settings))
    for (const auto& bar : letterbox_bar_boxes(record, context.backend.viewport_dimensions()))
      context.commands.draw_rect(letterbox_black, bar);
  context.transforms.pop();
}

}  // namespace kestrune::stage

/*
 * Draws the frames of a clock face: a background texture with the element renderers painted over
 * it in order. Each drawing entry point runs start_frame, which starts or collects the full size
 * background from a worker thread, and then encode, which chooses how much to redraw. While
 * something animates, the still layers below it are held in a texture, and frames start from that
 * copy. Where the target still shows the last frame, the animated areas alone are drawn again.
 * resize rebuilds what depends on the size and raises generation_, which makes the held layers
 * stale.
 */
#include "morvath/renderer/svg/svg_clock_renderer.hpp"

#include <algorithm>
#include <span>

#include "base/log.hpp"
#include "morvath/renderer/svg/svg_preparation.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/svg/raster.hpp"
#include "morvath/timing.hpp"
#include "render/gpu/target.hpp"

namespace morvath::renderer::svg {
namespace {

constexpr std::string_view kSvgClockRendererLog = "morvath_core::renderer::svg::renderer";
// The pause between animation frames, about 60 frames a second.
constexpr std::chrono::milliseconds kAnimationFrame{16};

void full_background_worker(Sender<PreviewMessage> sender, std::string background_svg, std::uint32_t width,
                            std::uint32_t height) {
  // The worker parses a copy of its own: a drawing is used by one thread at a
  // time, and the renderer keeps its own for resizes on the main thread.
  auto image = morvath::svg::raster::rasterize(background_svg, width, height);
  PreviewMessage message = image ? PreviewMessage(FullSize{std::move(*image)})
                                 : PreviewMessage(RendererError(image.error()));
  // A receiver dropped by a resize no longer wants this size; the image is freed here.
  if (!sender.send(std::move(message)))
    base::log::debug(kSvgClockRendererLog, "Full size background dropped after a resize");
}

}  // namespace

// requested_ is initialised from last_frame_, so last_frame_ must be declared before it in the
// class. The clock is kept by address and must outlive the renderer.
SvgClockRenderer::SvgClockRenderer(SvgClockParts parts, const base::Clock& clock)
    : renderers_(std::move(parts.renderers)),
      face_svg_(std::move(parts.face_svg)),
      background_svg_(std::move(parts.background_svg)),
      face_(std::move(parts.face)),
      background_drawing_(std::move(parts.background_drawing)),
      configuration_(std::move(parts.configuration)),
      background_(std::move(parts.background)),
      device_(std::move(parts.device)),
      queue_(std::move(parts.queue)),
      surface_(std::move(parts.surface)),
      pipelines_(std::move(parts.pipelines)),
      centre_x_(parts.centre_x),
      centre_y_(parts.centre_y),
      fitted_width_(parts.fitted_width),
      fitted_height_(parts.fitted_height),
      clock_(&clock),
      last_frame_(clock.now()),
      requested_(last_frame_),
      workers_(std::move(parts.workers)) {
  window_image_ = std::move(parts.window_image);
}

SvgClockRenderer::~SvgClockRenderer() {
  // A worker still rasterising finds the receiver gone and frees its image.
  receiver_.reset();
  // Waits for a rasterisation in progress to run to its end, since full_background_worker has no
  // stop flag.
  workers_.join_all();
}

// Runs on the drawing thread before each frame. It does not wait for the worker: while no message
// has come, receiver_ stays set and the next frame asks again, with the preview still shown.
void SvgClockRenderer::start_frame() {
  workers_.reap();
  if (full_size_wanted_) {
    // Cleared before the attempt, so a thread that cannot be started is not retried on each frame;
    // the next resize sets the flag again.
    full_size_wanted_ = false;
    base::log::debug(kSvgClockRendererLog, "Rendering full size background {}x{}...", configuration_.width,
                     configuration_.height);
    auto [sender, receiver] = channel<PreviewMessage>();
    const std::uint32_t width = configuration_.width;
    const std::uint32_t height = configuration_.height;
    // The worker gets its own copy of the text and the size as it is now, so a later resize cannot
    // change them under it.
    if (workers_.spawn([sender = std::move(sender), text = background_svg_, width, height]() mutable {
          full_background_worker(std::move(sender), std::move(text), width, height);
        })) {
      receiver_ = std::move(receiver);
      requested_ = clock_->now();
    } else {
      base::log::warn(kSvgClockRendererLog, "Full size background failed: {}", "no worker thread could be started");
    }
  }
  if (receiver_) {
    auto received = receiver_->try_receive();
    if (auto* message = std::get_if<PreviewMessage>(&received)) {
      if (auto* full = std::get_if<FullSize>(message)) {
        auto binding = gpu_context::create_texture_bind_group(device_, queue_, full->image, "Background");
        if (binding) {
          background_ = std::move(*binding);
          ++full_size_swaps_;
          // The held layers contain the old background; a new generation makes hold_layers_below
          // draw them again.
          ++generation_;
          base::log::info(kSvgClockRendererLog, "Full size background ready {} after the preview",
                          format_duration(clock_->now() - requested_));
        } else {
          base::log::warn(kSvgClockRendererLog, "Full size background failed: {}", binding.error().message);
        }
      } else if (auto* error = std::get_if<RendererError>(message)) {
        base::log::warn(kSvgClockRendererLog, "Full size background failed: {}", error->message);
      }
      // One request yields one message. Dropping the receiver after it, good or bad, ends the
      // request, and on failure the preview stays as the background.
      receiver_.reset();
    } else if (std::holds_alternative<Disconnected>(received)) {
      receiver_.reset();
    }
  }
  // Taken last, so that next_frame_time counts from the end of this step and not from before a
  // texture upload.
  last_frame_ = clock_->now();
}

// The window image is preferred to the surface. With neither, the call succeeds without drawing,
// though start_frame has still moved the background work on.
RendererResult<void> SvgClockRenderer::render(const ClockTime& time) {
  start_frame();
  if (window_image_) return show_in_window_image(time);
  if (!surface_) return {};
  auto frame = surface_->get_current_texture();
  if (!frame) {
    // The surface changed under us or was lost: configure it again and skip the frame.
    if (auto configured = surface_->configure(device_, configuration_); !configured) {
      return std::unexpected(
          RendererError::from_gpu(RendererError::Kind::Other, "Failed to configure the surface", configured.error()));
    }
    return std::unexpected(RendererError::from_gpu(RendererError::Kind::Other, "Frame skipped", frame.error()));
  }
  gpu::TextureView view = OSTREL_TRY(frame->texture().create_view());
  // A surface texture cannot be relied on to hold the previous frame, so over_last is false and
  // the whole target is drawn.
  OSTREL_TRY(encode(time, view, false));
  OSTREL_TRY(frame->present());
  return {};
}

// encode may redraw just parts here, as the window image is taken to keep the last frame. The
// areas it returns go along as frame.changed; no value means that the whole frame was drawn.
RendererResult<void> SvgClockRenderer::show_in_window_image(const ClockTime& time) {
  render::gpu::RenderTargetFrame frame = OSTREL_TRY(window_image_->get_next_texture());
  frame.changed = OSTREL_TRY(encode(time, frame.view, true));
  if (auto shown = window_image_->submit(device_, queue_, {}, std::move(frame)); !shown) {
    // Whatever the window shows now, the next frame shows all of it.
    kept_.reset();
    return std::unexpected(RendererError::from_gpu(RendererError::Kind::Other, "Frame not shown", shown.error()));
  }
  return {};
}

RendererResult<void> SvgClockRenderer::draw_to(const ClockTime& time, const gpu::TextureView& target) {
  start_frame();
  OSTREL_TRY(encode(time, target, false));
  return {};
}

// The caller must pass a target that still shows the last frame drawn this way: encode compares
// its size, format and usage, but not its content. The result lists the rectangles drawn, or has
// no value when the whole target was.
RendererResult<std::optional<std::vector<gpu::PixelRect>>> SvgClockRenderer::draw_over_last(
    const ClockTime& time, const gpu::TextureView& target) {
  start_frame();
  return encode(time, target, true);
}

// Collects the areas of the animating renderers from first on. One that cannot name its area makes
// the whole answer empty, because a partial redraw could then miss changed pixels.
std::optional<std::vector<gpu::PixelRect>> SvgClockRenderer::animated_areas(std::size_t first) const {
  std::vector<gpu::PixelRect> areas;
  for (std::size_t i = first; i < renderers_.size(); ++i) {
    if (!renderers_[i]->is_animating()) continue;
    auto area = renderers_[i]->animated_area();
    if (!area) return std::nullopt;
    areas.push_back(*area);
  }
  return areas;
}

// Updates the elements, then takes the cheapest drawing that is still right: changed areas, a copy
// of the held layers with the rest on top, or a full draw. kept_ is taken out at the start and put
// back after a successful draw whose areas are known, so a failure makes the next frame whole.
RendererResult<std::optional<std::vector<gpu::PixelRect>>> SvgClockRenderer::encode(const ClockTime& time,
                                                                                    const gpu::TextureView& target,
                                                                                    bool over_last) {
  // A target drawn any other way no longer holds what the kept frame says.
  std::optional<KeptFrame> kept = std::exchange(kept_, std::nullopt);
  for (auto& renderer : renderers_) {
    // An element whose new state could not be written draws its old one.
    if (auto updated = renderer->update(queue_, time, centre_x_, centre_y_); !updated) {
      base::log::debug(kSvgClockRendererLog, "Element not updated: {}", updated.error().message);
    }
  }
  // Finds the lowest animating element. Those below it can be held; those above are drawn each
  // frame even when still, to keep the painting order. With still, still, animating, still the
  // result is 2: elements 0 and 1 are held, 2 and 3 are drawn.
  std::size_t animating = 0;
  while (animating < renderers_.size() && !renderers_[animating]->is_animating()) ++animating;
  using Areas = std::optional<std::vector<gpu::PixelRect>>;
  const gpu::Texture out = target.texture();
  // A texture copy needs CopyDst on the target and matching formats, and the copies here also
  // assume equal sizes.
  auto copies_held = [&] {
    return held_ && gpu::contains(out.usage(), gpu::TextureUsage::CopyDst) &&
           out.format() == held_->binding.texture.format() && out.width() == held_->binding.width &&
           out.height() == held_->binding.height;
  };
  if (animating == renderers_.size()) {
    // The last frame of an animation: where the held layers still show this
    // time, only the areas it animated in change.
    if (over_last && kept && copies_held() && held_->time == time && held_->generation == generation_ &&
        held_->below == kept->below && held_layer_draws_ == kept->held_draw) {
      std::vector<gpu::PixelRect> drawn = std::move(kept->areas);
      std::erase_if(drawn, [](const gpu::PixelRect& area) { return area.width == 0 || area.height == 0; });
      if (!drawn.empty()) {
        OSTREL_TRY(draw_areas(target, time, kept->below, drawn));
        return Areas{std::move(drawn)};
      }
    }
    // Nothing animates, so nothing is held: the background and all the elements go straight to the
    // target. kept_ stays empty, and the next frame cannot be a partial one.
    OSTREL_TRY(
        draw_pass(target, [&](gpu::RenderPass& pass) { record_layers(pass, time, 0, renderers_.size(), true); }));
    return Areas{};
  }
  OSTREL_TRY(hold_layers_below(time, animating));
  if (copies_held()) {
    Areas areas = over_last ? animated_areas(animating) : std::nullopt;
    // A matching draw count means that the held texture has not been redrawn since the target was
    // filled from it. When the time changes, the layers are drawn anew, the count differs and the
    // frame takes the full copy instead.
    const bool same_below = kept && kept->held_draw == held_layer_draws_ && kept->below == animating;
    if (areas && same_below) {
      // Everything but the animated areas shows what the target holds: only
      // they (where they were last and where they are now) are drawn again.
      std::vector<gpu::PixelRect> drawn = *areas;
      // The last areas are included to clear what was drawn there. If an element moved from area A
      // to area B, drawn is B then A; an area that did not move appears once.
      for (const gpu::PixelRect& was : kept->areas) {
        if (std::find(drawn.begin(), drawn.end(), was) == drawn.end()) drawn.push_back(was);
      }
      std::erase_if(drawn, [](const gpu::PixelRect& area) { return area.width == 0 || area.height == 0; });
      if (!drawn.empty()) {
        OSTREL_TRY(draw_areas(target, time, animating, drawn));
        // Keeps the current areas and not drawn: the older ones now show the held layers again and
        // need no second clearing.
        kept_ = KeptFrame{held_layer_draws_, animating, std::move(*areas)};
        return Areas{std::move(drawn)};
      }
    }
    // A copy costs far less than drawing the held layers as a textured quad.
    OSTREL_TRY(draw_pass(
        target, [&](gpu::RenderPass& pass) { record_layers(pass, time, animating, renderers_.size(), false); },
        &held_->binding.texture));
    if (areas) kept_ = KeptFrame{held_layer_draws_, animating, std::move(*areas)};
    return Areas{};
  }
  // Used when the target cannot take a copy. The held texture is drawn with its own full-size
  // quad, because the shared vertex buffer is fitted to the shape of the background.
  OSTREL_TRY(draw_pass(target, [&](gpu::RenderPass& pass) {
    pass.set_pipeline(pipelines_->static_pipeline);
    pass.set_bind_group(0, held_->binding.bind_group);
    pass.set_vertex_buffer(0, held_->quad);
    pass.set_index_buffer(pipelines_->index_buffer, gpu::IndexFormat::Uint16);
    pass.draw_indexed(6, 1, 0, 0, 0);
    record_layers(pass, time, animating, renderers_.size(), false);
  }));
  return Areas{};
}

// Restores each area from the held texture and then draws the elements from first on, limited to
// that area. Overlapping areas come out right because the later one restores its pixels before
// drawing, so nothing is blended twice. held_ must be set and fit the target, and empty areas must
// have been removed; encode sees to both.
RendererResult<void> SvgClockRenderer::draw_areas(const gpu::TextureView& target, const ClockTime& time,
                                                  std::size_t first, std::span<const gpu::PixelRect> areas) {
  gpu::CommandEncoder encoder = OSTREL_TRY(device_.create_command_encoder("SvgClock Area Encoder"));
  for (const gpu::PixelRect& area : areas) {
    OSTREL_TRY(encoder.copy_texture_to_texture({held_->binding.texture, 0, {area.x, area.y, 0}},
                                               {target.texture(), 0, {area.x, area.y, 0}},
                                               {area.width, area.height, 1}));
    gpu::RenderPass pass = OSTREL_TRY(
        encoder.begin_render_pass({"SvgClock Area Pass",
                                   {gpu::RenderPassColorAttachment{target, std::nullopt, gpu::LoadOp::Load,
                                                                   gpu::Color::black(), gpu::StoreOp::Store}},
                                   std::nullopt,
                                   area}));
    record_layers(pass, time, first, renderers_.size(), false);
    pass.end();
  }
  gpu::CommandBuffer commands = OSTREL_TRY(encoder.finish());
  OSTREL_TRY(queue_.submit(std::move(commands)));
  return {};
}

// Makes held_ show the background and the elements below animating at this time. It returns early
// if size, time, split and generation all match the last drawing, so during an animation within
// one time value the layers are drawn once.
RendererResult<void> SvgClockRenderer::hold_layers_below(const ClockTime& time, std::size_t animating) {
  const bool same_size = held_ && held_->binding.width == configuration_.width &&
                         held_->binding.height == configuration_.height;
  if (same_size && held_->time == time && held_->below == animating && held_->generation == generation_) return {};
  if (!same_size) {
    // The usages match the texture's three roles: it is drawn into, sampled when a copy is not
    // possible, and copied from.
    gpu::Texture texture = OSTREL_TRY(device_.create_texture(
        {"Held Layers",
         {configuration_.width, configuration_.height, 1},
         1,
         1,
         gpu::TextureDimension::D2,
         configuration_.format,
         gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopySrc,
         {}}));
    const Quad whole = centred_quad(1.0f, 1.0f);
    gpu::Buffer quad = OSTREL_TRY(
        device_.create_buffer_init({"Held Layers Quad", std::as_bytes(std::span(whole)), gpu::BufferUsage::Vertex}));
    held_ = HeldLayers{OSTREL_TRY(gpu_context::bind_texture(device_, std::move(texture))), std::move(quad)};
  }
  // Cleared before drawing, so that a failed draw leaves no time that could match and the next
  // call draws again.
  held_->time.reset();
  OSTREL_TRY(
      draw_pass(held_->binding.view, [&](gpu::RenderPass& pass) { record_layers(pass, time, 0, animating, true); }));
  held_->time = time;
  held_->below = animating;
  held_->generation = generation_;
  ++held_layer_draws_;
  return {};
}

// Records elements first up to but not including last, with the background below them if asked.
// Vertex buffer and pipeline are set again for each element, because the one before may have bound
// others.
void SvgClockRenderer::record_layers(gpu::RenderPass& pass, const ClockTime& time, std::size_t first, std::size_t last,
                                     bool background) {
  pass.set_index_buffer(pipelines_->index_buffer, gpu::IndexFormat::Uint16);
  if (background) {
    pass.set_pipeline(pipelines_->static_pipeline);
    pass.set_bind_group(0, background_.bind_group);
    pass.set_vertex_buffer(0, pipelines_->vertex_buffer);
    pass.draw_indexed(6, 1, 0, 0, 0);
  }
  for (std::size_t i = first; i < last; ++i) {
    pass.set_vertex_buffer(0, pipelines_->vertex_buffer);
    pass.set_pipeline(pipelines_->pipeline(renderers_[i]->pipeline_kind()));
    renderers_[i]->render(pass, time);
  }
}

// Submits one pass over the whole target. With from, its pixels are copied in first and the pass
// loads them; without it, the target is cleared to black, which is what shows in the bars beside a
// letterboxed background. from must match the target in size and format.
RendererResult<void> SvgClockRenderer::draw_pass(const gpu::TextureView& target,
                                                 const std::function<void(gpu::RenderPass&)>& draw,
                                                 const gpu::Texture* from) {
  gpu::CommandEncoder encoder = OSTREL_TRY(device_.create_command_encoder("SvgClock Render Encoder"));
  if (from != nullptr) {
    OSTREL_TRY(encoder.copy_texture_to_texture({*from, 0, {0, 0, 0}}, {target.texture(), 0, {0, 0, 0}},
                                               {from->width(), from->height(), 1}));
  }
  {
    gpu::RenderPass pass = OSTREL_TRY(encoder.begin_render_pass(
        {"SvgClock Render Pass",
         {gpu::RenderPassColorAttachment{target, std::nullopt, from != nullptr ? gpu::LoadOp::Load : gpu::LoadOp::Clear,
                                         gpu::Color::black(), gpu::StoreOp::Store}},
         std::nullopt}));
    draw(pass);
    // The pass must end before the encoder can be finished.
    pass.end();
  }
  gpu::CommandBuffer commands = OSTREL_TRY(encoder.finish());
  OSTREL_TRY(queue_.submit(std::move(commands)));
  return {};
}

// Fits the shared quad to the face. In an 800 by 600 window a 600 by 600 fit gives x from -0.75 to
// 0.75 and the full height. record_layers binds the same buffer before each element, so elements
// that keep it are placed alike.
void SvgClockRenderer::write_background_quad() {
  const Quad quad = letterbox_quad(static_cast<float>(configuration_.width) / static_cast<float>(configuration_.height),
                                   static_cast<float>(fitted_width_) / static_cast<float>(fitted_height_));
  if (auto written = queue_.write_buffer(pipelines_->vertex_buffer, 0, std::as_bytes(std::span(quad))); !written) {
    base::log::warn(kSvgClockRendererLog, "Failed to place the background: {}", written.error().message);
  }
}

// Rebuilds everything that depends on the size, going on after failures with whatever is still
// usable. A zero size is ignored: textures cannot have it, and the height is a divisor in
// write_background_quad.
void SvgClockRenderer::resize(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return;
  if (width == configuration_.width && height == configuration_.height) {
    base::log::debug(kSvgClockRendererLog, "Resize to unchanged size {}x{} - skipped", width, height);
    return;
  }
  Timing timing("Resize", *clock_);
  ++generation_;
  kept_.reset();
  if (window_image_) {
    if (auto resized = window_image_->resize(device_, width, height); !resized) {
      base::log::warn(kSvgClockRendererLog, "Failed to resize the window image: {}", resized.error().message);
    }
  }
  configuration_.width = width;
  configuration_.height = height;
  if (surface_) {
    if (auto configured = surface_->configure(device_, configuration_); !configured) {
      // The next frame configures it again when it cannot get a window image.
      base::log::warn(kSvgClockRendererLog, "Failed to configure the surface on resize: {}",
                      configured.error().message);
    }
  }
  // The element renderers are prepared with the pipelines they will be drawn with.
  if (auto pipelines = SvgPipelines::create(device_, configuration_.format)) {
    pipelines_ = std::move(*pipelines);
  } else {
    base::log::warn(kSvgClockRendererLog, "Failed to create pipelines on resize: {}", pipelines.error().message);
  }

  // Called by prepare_for_size between the background and the elements. If the preview cannot be
  // made or uploaded, the old background texture stays and is placed by the new quad.
  auto background_ready = [&](SizedBackground& sized) {
    if (sized.preview) {
      if (auto binding = gpu_context::create_texture_bind_group(device_, queue_, *sized.preview, "Background")) {
        background_ = std::move(*binding);
      } else {
        base::log::warn(kSvgClockRendererLog, "Background preview failed: {}", binding.error().message);
      }
    }
    if (sized.fitted_width > 0 && sized.fitted_height > 0) {
      fitted_width_ = sized.fitted_width;
      fitted_height_ = sized.fitted_height;
    }
    // Drops a full size image still on its way for the old size; the next start_frame orders one
    // for the new size.
    receiver_.reset();
    full_size_wanted_ = true;
    // Needed even if the shape is unchanged, because the new pipelines come with a vertex buffer
    // that covers the whole window.
    write_background_quad();
    timing.phase("background preview");
  };
  const FaceAtSize face{background_drawing_, face_, face_svg_, device_,   queue_,
                        *pipelines_,         width, height,    centre_x_, centre_y_};
  // The empty list of elements to create tells prepare_for_size to prepare the existing renderers
  // again.
  if (auto prepared = prepare_for_size(face, renderers_, {}, OnFailure::WarnAndGoOn, background_ready, *clock_);
      !prepared) {
    base::log::warn(kSvgClockRendererLog, "Failed to re-prepare renderer on resize: {}", prepared.error().message);
  }
  timing.phase("element renderers");
  timing.total();
}

// No value means that nothing animates and this renderer asks for no further frame.
std::optional<base::Clock::Monotonic> SvgClockRenderer::next_frame_time() const {
  for (const auto& renderer : renderers_) {
    if (renderer->is_animating()) return last_frame_ + kAnimationFrame;
  }
  return std::nullopt;
}

}  // namespace morvath::renderer::svg

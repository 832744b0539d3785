/*
 * Turns a list of recorded commands into render passes on a colour target. Surface::draw_commands
 * builds a CommandTarget from the requested mode, splits the list into chunks and gives each chunk
 * its own passes, since a blend has to read pixels that earlier passes wrote. CommandTarget holds
 * the drawn frame, the texture it may resolve into, and a stencil and a blend copy made on first
 * use. Its flags record whether the first clear and a resolve by draw are still due, so
 * attachments must be requested in the order their passes are recorded. ensure_cleared settles
 * both before the pixels are read.
 */
#include "render/gpu/surface.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "render/gpu/dynamic_transforms.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/pixel_bender.hpp"
#include "render/gpu/surface/command_renderer.hpp"
#include "render/gpu/texture.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu {
namespace {

// These textures are drawn into, sampled by the copy pipeline, filled from a start texture and
// copied out to the blend buffer, so all four usages are needed.
constexpr ::gpu::TextureUsage kSingleSampleUsage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::CopyDst |
                                                   ::gpu::TextureUsage::TextureBinding |
                                                   ::gpu::TextureUsage::RenderAttachment;

::gpu::Color clear_color_of(const RenderTargetMode& mode) {
  if (const auto* fresh = std::get_if<FreshWithColor>(&mode)) return fresh->clear;
  if (const auto* existing = std::get_if<ExistingWithColor>(&mode)) return existing->clear;
  if (const auto* samples = std::get_if<SamplesWithColor>(&mode)) return samples->clear;
  // Modes that start from a texture end up here. color_attachment loads instead of clearing for
  // them, so the value has no effect.
  return ::gpu::Color::transparent();
}

// For these modes create() has already recorded the starting pixels into the frame. The first pass
// must load them, because a clear would wipe them out.
bool starts_from_texture(const RenderTargetMode& mode) {
  return std::holds_alternative<FreshWithTexture>(mode) || std::holds_alternative<ExistingOverSamples>(mode);
}

// Samples to draw into or start from: multisampled as the target, of its size.
base::Result<void, ::gpu::Error> check_samples(const ::gpu::Texture& samples, ::gpu::Extent3d size,
                                               ::gpu::TextureFormat format, std::uint32_t sample_count) {
  // Formats are compared without their sRGB marking, so an sRGB texture fits its linear
  // counterpart. A target with one sample is refused even when the texture agrees with it in every
  // respect.
  if (sample_count > 1 && samples.sample_count() == sample_count && samples.width() == size.width &&
      samples.height() == size.height && ::gpu::remove_srgb(samples.format()) == ::gpu::remove_srgb(format)) {
    return {};
  }
  return std::unexpected(::gpu::Error(::gpu::ErrorKind::Validation,
                                      fmt::format("samples of {}x{} at {} do not fit a target of {}x{} at {}",
                                                  samples.width(), samples.height(), samples.sample_count(),
                                                  size.width, size.height, sample_count)));
}

// Gives a caller's texture a new view, so that it can stand in the same kind of slot as a pooled
// texture.
base::Result<TextureSlot, ::gpu::Error> owned_slot(const ::gpu::Texture& texture) {
  return TextureSlot(TextureSlot::Owned{texture, OSTREL_TRY(texture.create_view())});
}

}  // namespace

// Picks the sample count for a quality, then halves it until the format supports it or it reaches
// 1, which is never checked. With support for 4 but not 8 or 16, High16x16 goes 16, 8, 4.
std::uint32_t sample_count_for(StageQuality quality, const ::gpu::TextureFormatFeatures& features,
                               std::optional<std::uint32_t> high_samples) {
  std::uint32_t count = 4;
  switch (quality) {
    case StageQuality::Low: return 1;
    case StageQuality::High:
      // The requested number is bounded but not rounded to a power of two. A request of 0 becomes
      // 1; a request of 6 is tried as 6, then 3, then 1.
      if (high_samples) count = std::clamp<std::uint32_t>(*high_samples, 1, 16);
      break;
    case StageQuality::Medium: count = 2; break;
    case StageQuality::High8x8:
    case StageQuality::High8x8Linear: count = 8; break;
    case StageQuality::High16x16:
    case StageQuality::High16x16Linear: count = 16; break;
    // Other qualities keep the initial 4, as does High when no number is requested.
    default: break;
  }
  while (count > 1 && !features.sample_count_supported(count)) count /= 2;
  return count;
}

CommandTarget::CommandTarget(Descriptors& descriptors, TexturePool& pool,
                             std::shared_ptr<const ViewportGlobals> globals, TextureSlot frame,
                             std::optional<TextureSlot> resolve, ::gpu::Extent3d size, ::gpu::TextureFormat format,
                             std::uint32_t sample_count, RenderTargetMode mode)
    : descriptors_(&descriptors),
      pool_(&pool),
      globals_(std::move(globals)),
      frame_(std::move(frame)),
      resolve_(std::move(resolve)),
      size_(size),
      format_(format),
      sample_count_(sample_count),
      mode_(std::move(mode)) {}

// Chooses the frame and resolve textures for the mode, then records whatever copies the mode needs
// to start from. Those copies go into the encoder here, so the target must be created before any
// pass that draws to it, and while no other pass is open on that encoder.
base::Result<CommandTarget, ::gpu::Error> CommandTarget::create(Descriptors& descriptors, TexturePool& pool,
                                                                ::gpu::Extent3d size, ::gpu::TextureFormat format,
                                                                std::uint32_t sample_count, RenderTargetMode mode,
                                                                ::gpu::CommandEncoder& encoder,
                                                                std::optional<::gpu::PixelRect> area) {
  std::shared_ptr<const ViewportGlobals> globals = OSTREL_TRY(pool.globals(descriptors, size.width, size.height));
  const bool multisampled = sample_count > 1;
  // A frame resolved by a draw is read by the resolve shader; there (a
  // software driver) it may start from a copy of kept samples.
  ::gpu::TextureUsage multisampled_usage = ::gpu::TextureUsage::RenderAttachment;
  if (descriptors.resolves_by_draw) {
    multisampled_usage = multisampled_usage | ::gpu::TextureUsage::TextureBinding | ::gpu::TextureUsage::CopyDst;
  } else if (std::holds_alternative<ExistingOverSamples>(mode)) {
    // Only this mode copies samples into the frame; the others reach a multisampled frame through
    // render passes.
    multisampled_usage = multisampled_usage | ::gpu::TextureUsage::CopyDst;
  }
  auto pooled = [&](::gpu::TextureUsage usage, std::uint32_t samples) -> base::Result<TextureSlot, ::gpu::Error> {
    return TextureSlot(OSTREL_TRY(pool.texture(descriptors, size, usage, format, samples)));
  };
  std::optional<TextureSlot> frame;
  std::optional<TextureSlot> resolve;
  if (const auto* over = std::get_if<ExistingOverSamples>(&mode)) {
    OSTREL_TRY(check_samples(over->samples, size, format, sample_count));
    // Drawing happens in a pooled copy, so the kept samples are left as they were, while the
    // result resolves into the caller's texture.
    frame = OSTREL_TRY(pooled(multisampled_usage, sample_count));
    resolve = OSTREL_TRY(owned_slot(over->texture));
  } else if (const auto* samples = std::get_if<SamplesWithColor>(&mode)) {
    OSTREL_TRY(check_samples(samples->samples, size, format, sample_count));
    // The caller's samples are drawn into directly and no resolve slot is set, so color_texture()
    // and take_color() hand back the multisampled texture itself.
    frame = OSTREL_TRY(owned_slot(samples->samples));
  } else if (const auto* existing = std::get_if<ExistingWithColor>(&mode)) {
    if (multisampled) {
      // The caller's texture has a single sample here, so it can only receive the resolved result;
      // the drawing goes to a pooled multisampled frame.
      frame = OSTREL_TRY(pooled(multisampled_usage, sample_count));
      resolve = OSTREL_TRY(owned_slot(existing->texture));
    } else {
      frame = OSTREL_TRY(owned_slot(existing->texture));
    }
  } else if (multisampled) {
    // The remaining modes bring no texture to draw into, so both the frame and its resolve texture
    // come from the pool.
    frame = OSTREL_TRY(pooled(multisampled_usage, sample_count));
    resolve = OSTREL_TRY(pooled(kSingleSampleUsage, 1));
  } else {
    frame = OSTREL_TRY(pooled(kSingleSampleUsage, 1));
  }
  // Each branch above has filled frame, so it can be dereferenced; resolve may still be empty.
  CommandTarget target(descriptors, pool, std::move(globals), std::move(*frame), std::move(resolve), size, format,
                       sample_count, mode);
  target.area_ = area;
  if (const auto* over = std::get_if<ExistingOverSamples>(&target.mode_)) {
    // Without an area the whole target is copied. With one, only that rectangle is, at the same
    // position in both textures: an area at 16, 8 of 64 by 32 is read from and written to 16, 8.
    const ::gpu::PixelRect r = area.value_or(::gpu::PixelRect{0, 0, size.width, size.height});
    OSTREL_TRY(encoder.copy_texture_to_texture(utils::copy_at(over->samples, r.x, r.y),
                                               utils::copy_at(target.frame_.texture(), r.x, r.y),
                                               {r.width, r.height, 1}));
    // The copied samples reach the texture even when no pass draws over them.
    target.unresolved_ = descriptors.resolves_by_draw;
  }
  if (const auto* start = std::get_if<FreshWithTexture>(&target.mode_)) {
    const ::gpu::Extent3d whole{size.width, size.height, 1};
    if (multisampled) {
      ::gpu::TextureView source = OSTREL_TRY(start->texture.create_view());
      // A texture copy needs equal sample counts on both sides, so the single-sample start is
      // drawn into the multisampled frame with a pipeline.
      OSTREL_TRY(utils::run_copy_pipeline(descriptors, format, target.frame_.view(), source,
                                          target.whole_frame_transforms(), target.globals_->bind_group, sample_count,
                                          encoder));
      // The resolve buffer holds the start as well, so a list that draws
      // nothing still gives the texture back unchanged.
      OSTREL_TRY(encoder.copy_texture_to_texture(utils::copy_at(start->texture),
                                                 utils::copy_at(target.resolve_->texture()), whole));
    } else {
      // Both textures have one sample here, so a plain copy is enough.
      OSTREL_TRY(encoder.copy_texture_to_texture(utils::copy_at(start->texture),
                                                 utils::copy_at(target.frame_.texture()), whole));
    }
  }
  return target;
}

::gpu::RenderPassColorAttachment CommandTarget::color_attachment() {
  // Asking for the attachment changes state: the first call yields the clear and later ones load.
  // Call it once per pass and do begin that pass, or the clear is lost.
  const bool clear = color_pending_ && !starts_from_texture(mode_);
  color_pending_ = false;
  std::optional<::gpu::TextureView> resolve;
  if (resolve_ && descriptors_->resolves_by_draw) {
    // The pass gets no resolve target here. The flag makes resolve_by_draw do that work later,
    // once, however many passes drew in between.
    unresolved_ = true;
  } else if (resolve_) {
    resolve = resolve_->view();
  }
  // Samples are stored even when the pass resolves, because the next chunk loads them and draws on
  // top.
  return {frame_.view(), std::move(resolve), clear ? ::gpu::LoadOp::Clear : ::gpu::LoadOp::Load, clear_color_of(mode_),
          ::gpu::StoreOp::Store};
}

// Hands out the same stencil texture for each pass on this target, creating it on the first
// request. It has the frame's sample count because attachments of one pass must agree on it.
base::Result<::gpu::RenderPassDepthStencilAttachment, ::gpu::Error> CommandTarget::stencil_attachment() {
  if (!stencil_) {
    stencil_ = OSTREL_TRY(pool_->texture(*descriptors_, size_, ::gpu::TextureUsage::RenderAttachment,
                                         ::gpu::TextureFormat::Stencil8, sample_count_));
  }
  // Only the first use clears, to 0. Later passes load, so masks written in one chunk still hold
  // in the chunks after it.
  const ::gpu::LoadOp load = stencil_cleared_ ? ::gpu::LoadOp::Load : ::gpu::LoadOp::Clear;
  stencil_cleared_ = true;
  return ::gpu::RenderPassDepthStencilAttachment{(*stencil_)->view, std::nullopt,
                                                 ::gpu::StencilOperations{load, 0, ::gpu::StoreOp::Store}};
}

// Brings the colour texture up to date before it is read or returned. If no pass has drawn yet, an
// empty one carries out the clear. A FreshWithTexture target needs none, since create() already
// put the start into the texture that is read.
base::Result<void, ::gpu::Error> CommandTarget::ensure_cleared(::gpu::CommandEncoder& encoder) {
  // Samples copied in are resolved by an empty pass where passes resolve.
  const bool resolves_copy = std::holds_alternative<ExistingOverSamples>(mode_) && !descriptors_->resolves_by_draw;
  if (color_pending_ && (!starts_from_texture(mode_) || resolves_copy)) {
    ::gpu::RenderPass pass = OSTREL_TRY(
        encoder.begin_render_pass({"clear", {color_attachment()}, std::nullopt, area_}));
    pass.end();
  }
  // This also covers passes that drew earlier and left their resolve pending; with nothing pending
  // it records nothing.
  return resolve_by_draw(encoder);
}

// Performs a pending clear over the target's own area, then resolves by draw only inside the given
// rectangle. Where passes resolve themselves, the second step does nothing.
base::Result<void, ::gpu::Error> CommandTarget::clear_ahead(::gpu::CommandEncoder& encoder,
                                                             ::gpu::PixelRect resolved) {
  if (color_pending_ && !starts_from_texture(mode_)) {
    ::gpu::RenderPass pass = OSTREL_TRY(encoder.begin_render_pass({"clear", {color_attachment()}, std::nullopt, area_}));
    pass.end();
  }
  // resolve_by_draw takes its rectangle from area_, so the member is swapped for the call. The
  // result is kept in a variable rather than returned at once, so that area_ is restored on
  // failure too.
  const std::optional<::gpu::PixelRect> area = std::exchange(area_, resolved);
  auto resolved_now = resolve_by_draw(encoder);
  area_ = area;
  return resolved_now;
}

// Writes the multisampled frame into the resolve texture with a shader, for devices where passes
// do not resolve. It opens its own pass, so no other may be open on the encoder.
base::Result<void, ::gpu::Error> CommandTarget::resolve_by_draw(::gpu::CommandEncoder& encoder) {
  // The flag is raised only where a resolve slot exists, which is why resolve_ is dereferenced
  // below without a check.
  if (!unresolved_) return {};
  unresolved_ = false;
  std::shared_ptr<const ::gpu::RenderPipeline> pipeline = OSTREL_TRY(descriptors_->resolve_pipeline(format_));
  ::gpu::BindGroup group = OSTREL_TRY(descriptors_->device.create_bind_group(
      {"resolve source",
       descriptors_->bind_layouts.resolve,
       {{0, ::gpu::BufferBinding{descriptors_->quad.texture_transforms, 0, kTextureTransformsSize}},
        {1, frame_.view()},
        {2, descriptors_->bitmap_samplers.clamp_nearest()}}}));
  // Loaded, not cleared: outside the area the resolved image keeps what it holds.
  ::gpu::RenderPass pass = OSTREL_TRY(encoder.begin_render_pass(
      {"resolve",
       {::gpu::RenderPassColorAttachment{resolve_->view(), std::nullopt, ::gpu::LoadOp::Load,
                                         ::gpu::Color::transparent(), ::gpu::StoreOp::Store}},
       std::nullopt,
       area_}));
  pass.set_pipeline(*pipeline);
  // The quad spans the whole target; the pass's area is what confines the writes.
  utils::draw_whole_quad(pass, *descriptors_, globals_->bind_group, globals_->whole_target_bind_group, group);
  pass.end();
  return {};
}

// Copies the current colour into a separate texture, because a pass cannot sample the texture it
// is drawing to. The texture is reused, so each call overwrites the previous snapshot.
base::Result<const TextureEntry*, ::gpu::Error> CommandTarget::update_blend_buffer(::gpu::CommandEncoder& encoder) {
  if (!blend_) {
    blend_ = OSTREL_TRY(pool_->texture(
        *descriptors_, size_,
        ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::CopyDst | ::gpu::TextureUsage::TextureBinding, format_, 1));
  }
  // Without this, a list that begins with a blend would read the texture before its clear colour
  // is in it, and a resolve by draw still pending would be missed.
  OSTREL_TRY(ensure_cleared(encoder));
  OSTREL_TRY(encoder.copy_texture_to_texture(utils::copy_at(color_texture()), utils::copy_at((*blend_)->texture),
                                             {size_.width, size_.height, 1}));
  // The pointer refers to a member of this target, so it must not outlive the target or be kept
  // across a move.
  return &*blend_;
}

// Gives up the texture that holds the finished pixels: the resolve texture if there is one,
// otherwise the frame. ensure_cleared has to come first for a pending clear or resolve to be
// included.
TextureSlot CommandTarget::take_color() && {
  if (resolve_) return std::move(*resolve_);
  return std::move(frame_);
}

// These make the same choice as take_color() but leave the slot in place.
const ::gpu::Texture& CommandTarget::color_texture() const { return resolve_ ? resolve_->texture() : frame_.texture(); }
const ::gpu::TextureView& CommandTarget::color_view() const { return resolve_ ? resolve_->view() : frame_.view(); }

// Fixes the sample count and fetches pipelines for it. No colour texture is made here; each
// draw_commands call obtains its own.
base::Result<Surface, ::gpu::Error> Surface::create(Descriptors& descriptors, StageQuality quality, std::uint32_t width,
                                                    std::uint32_t height, ::gpu::TextureFormat format,
                                                    std::optional<std::uint32_t> high_samples) {
  const std::uint32_t samples = sample_count_for(quality, descriptors.adapter.texture_format_features(format),
                                                 high_samples);
  // A pipeline can only be used in a pass with the same sample count and format, so both go into
  // the lookup.
  std::shared_ptr<const Pipelines> pipelines = OSTREL_TRY(descriptors.pipelines(samples, format));
  return Surface(std::move(pipelines), format, {width, height, 1}, samples, quality);
}

// Runs the ordinary draws of one chunk in a single pass. num_masks and mask_state come in from the
// previous chunk and are written back for the next, since a mask may span several chunks.
base::Result<void, ::gpu::Error> Surface::run_draw_chunk(CommandTarget& target, DrawContext& context, DrawChunk chunk,
                                                         std::uint32_t& num_masks, MaskState& mask_state) const {
  // The upload is given the command encoder, which accepts no other work while a pass is open, so
  // it must come before begin_render_pass.
  OSTREL_TRY(std::move(chunk.transforms)
                 .upload(context.belt, context.encoder, context.descriptors.device, context.transforms.buffer));
  std::optional<::gpu::RenderPassDepthStencilAttachment> stencil;
  if (chunk.needs_stencil) stencil = OSTREL_TRY(target.stencil_attachment());
  ::gpu::RenderPass pass = OSTREL_TRY(context.encoder.begin_render_pass(
      {"draw chunk", {target.color_attachment()}, std::move(stencil), target.area()}));
  pass.set_bind_group(0, target.globals().bind_group);
  GpuPassEncoder encoder(pass);
  CommandRenderer renderer(encoder, *pipelines_, context.descriptors, context.transforms, num_masks,
                           chunk.needs_stencil, mask_state);
  for (const RecordedCommand& command : chunk.draws) {
    // Stopping skips the remaining commands but still reaches pass.end(), so the encoder can be
    // used afterwards and the pass's clear takes effect.
    if (context.stop_after_draw()) break;
    renderer.execute(command);
  }
  num_masks = renderer.num_masks();
  mask_state = renderer.mask_state();
  pass.end();
  return {};
}

// Blends the chunk's texture with a snapshot of the colour below it. The snapshot is read from
// parent while the result is drawn into target; the two differ only for Alpha and Erase inside an
// enclosing layer.
base::Result<void, ::gpu::Error> Surface::run_blend_chunk(CommandTarget& target, DrawContext& context,
                                                          const BlendChunk& chunk, const LayerParent& layer_parent,
                                                          std::uint32_t num_masks, MaskState mask_state) const {
  CommandTarget* parent = &target;
  if (chunk.blend == ComplexBlend::Alpha || chunk.blend == ComplexBlend::Erase) {
    // Alpha and Erase act on the layer they are in; outside one they draw nothing.
    if (std::holds_alternative<LayerParentNone>(layer_parent)) return {};
    // With LayerParentOwn, target is itself the layer, so parent stays as it is.
    if (const auto* enclosing = std::get_if<LayerParentEnclosing>(&layer_parent)) parent = enclosing->target;
  }
  // This may record a clear, a resolve and a copy on the parent, so it has to finish before the
  // blend pass opens.
  const TextureEntry* blend_buffer = OSTREL_TRY(parent->update_blend_buffer(context.encoder));
  const Descriptors& d = context.descriptors;
  ::gpu::BindGroup group = OSTREL_TRY(d.device.create_bind_group(
      {"blend",
       d.bind_layouts.blend,
       {{0, (*blend_buffer)->view}, {1, chunk.texture.view()}, {2, d.bitmap_samplers.clamp_nearest()}}}));
  const MaskedPipeline* family = OSTREL_TRY(pipelines_->complex_blend(chunk.blend));
  std::optional<::gpu::RenderPassDepthStencilAttachment> stencil;
  if (chunk.in_mask) stencil = OSTREL_TRY(target.stencil_attachment());
  ::gpu::RenderPass pass = OSTREL_TRY(context.encoder.begin_render_pass(
      {"blend chunk", {target.color_attachment()}, std::move(stencil), target.area()}));
  if (chunk.in_mask) {
    // While a mask is being drawn, num_masks already counts it, so content is tested one level
    // lower: 2 masks give reference 1, but 2 in the other states. The check for 0 keeps the
    // unsigned subtraction from wrapping.
    const std::uint32_t reference = mask_state == MaskState::DrawMaskStencil && num_masks > 0 ? num_masks - 1
                                                                                              : num_masks;
    pass.set_stencil_reference(std::min(reference, kMaxStencilReference));
    pass.set_pipeline(*OSTREL_TRY(family->for_mask_state(mask_state)));
  } else {
    // This pass has no stencil attachment, and a pipeline that expects one would not match it.
    pass.set_pipeline(family->stencilless());
  }
  utils::draw_whole_quad(pass, d, target.globals().bind_group, target.whole_frame_transforms(), group);
  pass.end();
  return {};
}

// Blends through a PixelBender shader, with the pixels drawn so far as background and the chunk's
// texture as foreground. If the shader fails, the failure is reported and the foreground is drawn
// with normal blending, so the rest of the list still runs.
base::Result<void, ::gpu::Error> Surface::run_shader_blend_chunk(CommandTarget& target, DrawContext& context,
                                                                 const ShaderBlendChunk& chunk) const {
  // The shader writes to the target while reading the background, so it needs this copy rather
  // than the target's own texture.
  const TextureEntry* blend_buffer = OSTREL_TRY(target.update_blend_buffer(context.encoder));
  const ::gpu::Texture& foreground = chunk.texture.texture();
  const std::vector<PixelBenderShaderArgument> arguments = {
      PixelBenderImageInput{0, 4, "background", BitmapHandle(std::make_shared<Texture>((*blend_buffer)->texture))},
      PixelBenderImageInput{1, 4, "foreground", BitmapHandle(std::make_shared<Texture>(foreground))}};
  // The result is kept instead of being passed to OSTREL_TRY, which would end the whole list on a
  // shader error.
  auto ran = pixel_bender::run_pixelbender_shader_impl(
      context.descriptors, chunk.shader, ShaderMode::Filter, arguments,
      {target.color_texture(), target.color_attachment(), target.sample_count(),
       FilterInput{foreground, 0, 0, foreground.width(), foreground.height()}, target.area()},
      context.encoder);
  if (ran) return {};
  pixel_bender::report_failure(chunk.shader, "Failed to run PixelBender blend mode", ran.error());
  const Descriptors& d = context.descriptors;
  ::gpu::BindGroup group = OSTREL_TRY(d.device.create_bind_group(
      {"shader blend as normal",
       d.bind_layouts.bitmap,
       {{0, ::gpu::BufferBinding{d.quad.texture_transforms, 0, kTextureTransformsSize}},
        {1, chunk.texture.view()},
        {2, d.bitmap_samplers.clamp_nearest()}}}));
  const MaskedPipeline* normal = OSTREL_TRY(pipelines_->bitmap(PipelineBlend::Normal));
  ::gpu::RenderPass pass = OSTREL_TRY(context.encoder.begin_render_pass(
      {"shader blend as normal", {target.color_attachment()}, std::nullopt, target.area()}));
  pass.set_pipeline(normal->stencilless());
  utils::draw_whole_quad(pass, d, target.globals().bind_group, target.whole_frame_transforms(), group);
  pass.end();
  return {};
}

// Creates the target, runs the chunks in list order and returns the target with its clear and
// resolve settled. Order matters because each blend reads what the chunks before it drew.
base::Result<CommandTarget, ::gpu::Error> Surface::draw_commands(RenderTargetMode mode, DrawContext& context,
                                                                 CommandList commands, LayerParent layer_parent,
                                                                 std::optional<::gpu::PixelRect> area) const {
  CommandTarget target = OSTREL_TRY(CommandTarget::create(context.descriptors, context.texture_pool, size_, format_,
                                                          sample_count_, std::move(mode), context.encoder, area));
  // Lists nested in this one see this target as their enclosing layer when the list forms its own
  // layer; otherwise they inherit the outer parent. The pointer is to a local, so it must not be
  // used after this call.
  const LayerParent nested_parent = std::holds_alternative<LayerParentOwn>(layer_parent)
                                        ? LayerParent(LayerParentEnclosing{&target})
                                        : layer_parent;
  const RecorderSettings settings{quality_, size_.width, size_.height,
                                  context.descriptors.backend == ::gpu::Backend::Dx12};
  std::vector<Chunk> chunks = chunk_blends(std::move(commands), context, settings, nested_parent);
  // Mask state lives outside the loop because the stencil contents also persist from chunk to
  // chunk, and the two have to stay in step.
  std::uint32_t num_masks = 0;
  MaskState mask_state = MaskState::NoMask;
  for (Chunk& chunk : chunks) {
    if (context.stopped()) return target;
    if (auto* draw = std::get_if<DrawChunk>(&chunk)) {
      OSTREL_TRY(run_draw_chunk(target, context, std::move(*draw), num_masks, mask_state));
    } else if (auto* blend = std::get_if<BlendChunk>(&chunk)) {
      OSTREL_TRY(run_blend_chunk(target, context, *blend, layer_parent, num_masks, mask_state));
    } else {
      OSTREL_TRY(run_shader_blend_chunk(target, context, std::get<ShaderBlendChunk>(chunk)));
    }
  }
  // An empty list yields no draw pass, so its clear happens here. This is also where the last
  // chunk's pending resolve by draw is done.
  OSTREL_TRY(target.ensure_cleared(context.encoder));
  return target;
}

// Draws the list into a target of its own, then draws the resulting colour into the destination
// view. The copy pipeline is built for format_ and one sample, so the destination must have both.
base::Result<void, ::gpu::Error> Surface::draw_commands_and_copy_to(const ::gpu::TextureView& destination,
                                                                    RenderTargetMode mode, DrawContext& context,
                                                                    CommandList commands,
                                                                    LayerParent layer_parent) const {
  CommandTarget target = OSTREL_TRY(draw_commands(std::move(mode), context, std::move(commands), layer_parent));
  return utils::run_copy_pipeline(context.descriptors, format_, destination, target.color_view(),
                                  target.whole_frame_transforms(), target.globals().bind_group, 1, context.encoder);
}

}  // namespace render::gpu

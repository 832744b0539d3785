#pragma once
// Surface: draws command lists into one format and size, at the sample count its
// quality asks for and the adapter allows. Each draw makes a CommandTarget (the
// colour, resolve, blend and stencil textures of one render) and runs one render
// pass per recorded chunk.
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "base/result.hpp"
#include "gpu/instance.hpp"
#include "render/backend.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/surface/commands.hpp"

namespace render::gpu {

// Low 1 (unchecked), medium 2, 8x8 8, 16x16 16, else 4, high `high_samples`
// when given; halved while the format cannot be multisampled that many times.
std::uint32_t sample_count_for(StageQuality quality, const ::gpu::TextureFormatFeatures& features,
                               std::optional<std::uint32_t> high_samples = std::nullopt);

// How a target starts: a fresh texture cleared to a colour, a fresh texture
// holding a copy of another, or an existing texture cleared to a colour.
struct FreshWithColor {
  ::gpu::Color clear;
};
struct FreshWithTexture {
  ::gpu::Texture texture;
};
struct ExistingWithColor {
  ::gpu::Texture texture;
  ::gpu::Color clear;
};
// An existing texture whose frame buffer starts as a copy of `samples`, a
// multisampled texture of the target's size and sample count (needs a
// multisampled surface).
struct ExistingOverSamples {
  ::gpu::Texture texture;
  ::gpu::Texture samples;
};
// A multisampled texture of the target's size and sample count drawn into as
// the frame buffer itself, cleared to a colour and never resolved: samples for
// other targets to start from. Only plain draws (no blends or masks).
struct SamplesWithColor {
  ::gpu::Texture samples;
  ::gpu::Color clear;
};
using RenderTargetMode =
    std::variant<FreshWithColor, FreshWithTexture, ExistingWithColor, ExistingOverSamples, SamplesWithColor>;

class CommandTarget {
public:
  // With an area, every pass of the target touches only its pixels.
  static base::Result<CommandTarget, ::gpu::Error> create(Descriptors& descriptors, TexturePool& pool,
                                                          ::gpu::Extent3d size, ::gpu::TextureFormat format,
                                                          std::uint32_t sample_count, RenderTargetMode mode,
                                                          ::gpu::CommandEncoder& encoder,
                                                          std::optional<::gpu::PixelRect> area = std::nullopt);

  // Clears the frame buffer in an empty pass when no pass has touched it yet
  // (not for a target started from a texture), then brings the resolve buffer
  // up to date where the device resolves by a draw.
  base::Result<void, ::gpu::Error> ensure_cleared(::gpu::CommandEncoder& encoder);
  // Clears the whole frame buffer in an empty pass, as ensure_cleared does,
  // but brings the resolve buffer up to date only within `resolved`: the
  // target's images made and written ahead of its first frame, which draws
  // over them, without the cost of resolving all of it.
  base::Result<void, ::gpu::Error> clear_ahead(::gpu::CommandEncoder& encoder, ::gpu::PixelRect resolved);
  // The blend buffer, holding a copy of the colour drawn so far.
  base::Result<const TextureEntry*, ::gpu::Error> update_blend_buffer(::gpu::CommandEncoder& encoder);
  // The colour attachment of the next pass: load op clear while the colour is
  // pending, else load; the colour is no longer pending afterwards.
  ::gpu::RenderPassColorAttachment color_attachment();
  // The stencil attachment (made on first use), cleared to 0 the first time.
  base::Result<::gpu::RenderPassDepthStencilAttachment, ::gpu::Error> stencil_attachment();
  const ::gpu::BindGroup& whole_frame_transforms() const { return globals_->whole_target_bind_group; }
  // The pixels every pass of this target touches; all of them when absent.
  const std::optional<::gpu::PixelRect>& area() const { return area_; }

  // The resolve buffer when multisampled, else the frame buffer; the other
  // textures go back to the pool.
  TextureSlot take_color() &&;
  const ::gpu::Texture& color_texture() const;
  const ::gpu::TextureView& color_view() const;

  const ViewportGlobals& globals() const { return *globals_; }
  std::uint32_t sample_count() const { return sample_count_; }
  bool color_pending() const { return color_pending_; }
  bool has_stencil() const { return stencil_.has_value(); }
  bool has_blend_buffer() const { return blend_.has_value(); }
  bool has_resolve() const { return resolve_.has_value(); }

private:
  CommandTarget(Descriptors& descriptors, TexturePool& pool, std::shared_ptr<const ViewportGlobals> globals,
                TextureSlot frame, std::optional<TextureSlot> resolve, ::gpu::Extent3d size,
                ::gpu::TextureFormat format, std::uint32_t sample_count, RenderTargetMode mode);
  // Where the device resolves by a draw: the frame buffer averaged into the
  // resolve buffer over the area, once a pass has drawn since the last time.
  base::Result<void, ::gpu::Error> resolve_by_draw(::gpu::CommandEncoder& encoder);

  Descriptors* descriptors_;
  TexturePool* pool_;
  std::shared_ptr<const ViewportGlobals> globals_;
  TextureSlot frame_;
  std::optional<TextureSlot> resolve_;
  std::optional<TextureEntry> blend_;
  std::optional<TextureEntry> stencil_;
  ::gpu::Extent3d size_;
  ::gpu::TextureFormat format_;
  std::uint32_t sample_count_;
  RenderTargetMode mode_;
  std::optional<::gpu::PixelRect> area_;
  bool color_pending_ = true;
  bool stencil_cleared_ = false;
  // A pass drew into the frame buffer since the resolve buffer was resolved by a draw.
  bool unresolved_ = false;
};

class Surface {
public:
  static base::Result<Surface, ::gpu::Error> create(Descriptors& descriptors, StageQuality quality, std::uint32_t width,
                                                    std::uint32_t height, ::gpu::TextureFormat format,
                                                    std::optional<std::uint32_t> high_samples = std::nullopt);

  // With an area, only its pixels are cleared and drawn; the rest of an
  // existing texture keeps what it holds.
  base::Result<CommandTarget, ::gpu::Error> draw_commands(RenderTargetMode mode, DrawContext& context,
                                                          CommandList commands, LayerParent layer_parent,
                                                          std::optional<::gpu::PixelRect> area = std::nullopt) const;
  // Draws, then copies the result over the destination view.
  base::Result<void, ::gpu::Error> draw_commands_and_copy_to(const ::gpu::TextureView& destination,
                                                             RenderTargetMode mode, DrawContext& context,
                                                             CommandList commands, LayerParent layer_parent) const;

  const std::shared_ptr<const Pipelines>& pipelines() const { return pipelines_; }
  ::gpu::TextureFormat format() const { return format_; }
  ::gpu::Extent3d size() const { return size_; }
  std::uint32_t sample_count() const { return sample_count_; }
  StageQuality quality() const { return quality_; }

private:
  Surface(std::shared_ptr<const Pipelines> pipelines, ::gpu::TextureFormat format, ::gpu::Extent3d size,
          std::uint32_t sample_count, StageQuality quality)
      : pipelines_(std::move(pipelines)),
        format_(format),
        size_(size),
        sample_count_(sample_count),
        quality_(quality) {}

  base::Result<void, ::gpu::Error> run_draw_chunk(CommandTarget& target, DrawContext& context, DrawChunk chunk,
                                                  std::uint32_t& num_masks, MaskState& mask_state) const;
  base::Result<void, ::gpu::Error> run_blend_chunk(CommandTarget& target, DrawContext& context, const BlendChunk& chunk,
                                                   const LayerParent& layer_parent, std::uint32_t num_masks,
                                                   MaskState mask_state) const;
  // A shader that cannot run composites the layer as Normal instead.
  base::Result<void, ::gpu::Error> run_shader_blend_chunk(CommandTarget& target, DrawContext& context,
                                                          const ShaderBlendChunk& chunk) const;

  std::shared_ptr<const Pipelines> pipelines_;
  ::gpu::TextureFormat format_;
  ::gpu::Extent3d size_;
  std::uint32_t sample_count_;
  StageQuality quality_;
};

}  // namespace render::gpu

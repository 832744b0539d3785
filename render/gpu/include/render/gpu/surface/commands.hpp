#pragma once
// Command recording: a CommandList walked once into chunks. Each draw becomes a
// small RecordedCommand plus one 96-byte Transforms record in its chunk's
// uniform bytes; a chunk ends where a shader blend needs the pixels drawn so far,
// or where the chunk's uniform buffer is full. Nested lists of blends and alpha
// masks are drawn into textures on the spot.
#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "gpu/command_encoder.hpp"
#include "gpu/staging_belt.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/gpu/buffer_builder.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/mesh.hpp"
#include "render/gpu/pipelines.hpp"
#include "render/gpu/recording_stop.hpp"
#include "render/gpu/texture.hpp"
#include "render/gpu/transforms_record.hpp"

namespace render::gpu {

class Descriptors;
class CommandTarget;
struct DynamicTransforms;

// Columns (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0), (tx/20, ty/20, 0, 1).
std::array<float, 16> world_matrix(const Matrix& matrix);
// Multipliers / 256, additions / 255.
TransformsRecord transforms_record(const Matrix& matrix, const swf::ColorTransform& color);
// A rectangle or line colour as an 8.8 multiplier: byte * 256 / 255 truncated, / 256.
std::array<float, 4> color_multiplier(swf::Color color);
// round(t / 20) * 20, halves away from zero, saturated to the 32-bit range.
std::int32_t snap_to_pixel(std::int32_t twips);
// The bitmap's matrix under its pixel snapping.
Matrix snap_bitmap_matrix(Matrix matrix, PixelSnapping snapping);

// Everything a draw records into, borrowed from the backend for one render,
// and the host's word on stopping (none: the render runs to its end). A
// stopped render records no further draw; its encoder is never submitted.
struct DrawContext {
  Descriptors& descriptors;
  DynamicTransforms& transforms;
  TexturePool& texture_pool;
  ::gpu::CommandEncoder& encoder;
  ::gpu::StagingBelt& belt;
  RecordingStop* stop;

  // One more draw handled; true once the host has said stop.
  bool stop_after_draw() const { return stop != nullptr && stop->after(); }
  bool stopped() const { return stop != nullptr && stop->stopped(); }
};

// What Alpha and Erase blends read as their parent: no layer, the list being
// drawn (it is itself a layer), or the target of the enclosing layer.
struct LayerParentNone {};
struct LayerParentOwn {};
struct LayerParentEnclosing {
  CommandTarget* target = nullptr;
};
using LayerParent = std::variant<LayerParentNone, LayerParentOwn, LayerParentEnclosing>;

namespace recorded {
struct RenderBitmap {
  std::shared_ptr<const Texture> texture;
  std::uint32_t transform = 0;
  PipelineBlend blend = PipelineBlend::Normal;
  bool smoothing = false;
  bool opaque = false;
};
struct RenderTexture {
  TextureSlot texture;
  ::gpu::BindGroup bind_group;
  std::uint32_t transform = 0;
  PipelineBlend blend = PipelineBlend::Normal;
};
struct RenderAlphaMask {
  TextureSlot maskee;
  TextureSlot mask;
  ::gpu::BindGroup bind_group;
  std::uint32_t transform = 0;
};
struct RenderShape {
  std::shared_ptr<const Mesh> mesh;
  std::uint32_t transform = 0;
  // Whether bitmap fills marked smooth are drawn smoothed.
  bool smooth_bitmaps = true;
};
struct DrawRect {
  std::uint32_t transform = 0;
};
struct DrawLine {
  std::uint32_t transform = 0;
};
struct DrawLineRect {
  std::uint32_t transform = 0;
};
struct PushMask {};
struct ActivateMask {};
struct DeactivateMask {};
struct PopMask {};
}  // namespace recorded

using RecordedCommand =
    std::variant<recorded::RenderBitmap, recorded::RenderTexture, recorded::RenderAlphaMask, recorded::RenderShape,
                 recorded::DrawRect, recorded::DrawLine, recorded::DrawLineRect, recorded::PushMask,
                 recorded::ActivateMask, recorded::DeactivateMask, recorded::PopMask>;

struct DrawChunk {
  std::vector<RecordedCommand> draws;
  BufferBuilder transforms;
  bool needs_stencil = false;
};
// A complex blend of the nested list's texture over what is drawn so far.
struct BlendChunk {
  TextureSlot texture;
  ComplexBlend blend = ComplexBlend::Multiply;
  bool in_mask = false;
};
// A Pixel Bender blend: the shader reads what is drawn so far ("background")
// and the nested list's texture ("foreground"). Inside a mask a shader blend
// composites as Normal (a RenderTexture) and never reaches here.
struct ShaderBlendChunk {
  TextureSlot texture;
  PixelBenderShaderHandle shader;
};
using Chunk = std::variant<DrawChunk, BlendChunk, ShaderBlendChunk>;

// The pipeline blend or shader blend of a SWF blend mode; Normal, Layer and
// unknown codes composite as Normal.
using BlendClass = std::variant<PipelineBlend, ComplexBlend>;
BlendClass classify_blend(swf::BlendMode mode);

struct RecorderSettings {
  StageQuality quality = StageQuality::Low;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  // Hairlines drawn as one-pixel rectangles (adapters on Direct3D 12).
  bool lines_as_rects = false;
};

class CommandRecorder {
public:
  CommandRecorder(DrawContext& context, RecorderSettings settings, LayerParent layer_parent);

  void execute(Command command);
  // One more command handled; true once the host has said stop.
  bool stop_after_draw() const { return context_.stop_after_draw(); }
  // The chunks, the last Draw chunk included when it holds any draw.
  std::vector<Chunk> finish() &&;

private:
  void render_bitmap(RenderBitmap command);
  void render_stage3d(RenderStage3D command);
  void render_shape(RenderShape command);
  void render_alpha_mask(RenderAlphaMask command);
  void draw_rect(const DrawRect& command);
  void draw_line(const DrawLine& command);
  void draw_line_rect(const DrawLineRect& command);
  void blend(Blend command);
  void push_bitmap(const BitmapHandle& handle, Matrix matrix, const swf::ColorTransform& color, bool smoothing,
                   bool opaque);
  void lines_as_rects(const swf::Color& color, const std::vector<std::array<swf::Point, 2>>& lines);

  // The record's offset in the chunk's bytes; a full buffer ends the chunk first.
  std::uint32_t add_transform(const TransformsRecord& record);
  void close_draw_chunk();
  // The nested list drawn into a fresh texture of the target's size.
  base::Result<TextureSlot, ::gpu::Error> draw_nested(CommandList commands, LayerParent parent);
  base::Result<::gpu::BindGroup, ::gpu::Error> whole_texture_group(const ::gpu::BindGroupLayout& layout,
                                                                   const ::gpu::TextureView& first,
                                                                   const ::gpu::TextureView& second);
  BufferBuilder new_builder() const;

  DrawContext& context_;
  RecorderSettings settings_;
  LayerParent layer_parent_;
  std::vector<Chunk> chunks_;
  std::vector<RecordedCommand> draws_;
  BufferBuilder transforms_;
  std::int32_t mask_count_ = 0;
  bool needs_stencil_ = false;
  // The last mask marker popped the last mask: what follows draws unmasked.
  bool masks_closed_ = false;
};

// Records the list's commands, in order.
void execute_command_list(CommandList commands, CommandRecorder& recorder);
std::vector<Chunk> chunk_blends(CommandList commands, DrawContext& context, RecorderSettings settings,
                                LayerParent layer_parent);

// A DrawRect of one pixel's width along the line (twips), for adapters that
// cannot draw hairlines.
void push_line_as_rect(CommandList& list, swf::Color color, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                       std::int32_t y1);

}  // namespace render::gpu

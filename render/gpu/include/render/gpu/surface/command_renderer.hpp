#pragma once
// CommandRenderer: executes the RecordedCommands of one Draw chunk inside its
// render pass, choosing pipelines by mask state and driving the stencil
// reference from the mask commands.
#include <cstdint>
#include <array>
#include <optional>
#include <span>

#include "gpu/command_encoder.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/dynamic_transforms.hpp"
#include "render/gpu/surface/commands.hpp"

namespace render::gpu {

// The calls the renderer makes on a pass; a GPU render pass, or a recording
// stand-in in tests.
class PassEncoder {
public:
  virtual ~PassEncoder() = default;
  virtual void set_pipeline(const ::gpu::RenderPipeline& pipeline) = 0;
  virtual void set_bind_group(std::uint32_t index, const ::gpu::BindGroup& group,
                              std::span<const std::uint32_t> offsets) = 0;
  virtual void set_vertex_buffer(const ::gpu::Buffer& buffer, std::uint64_t offset, std::uint64_t size) = 0;
  virtual void set_index_buffer(const ::gpu::Buffer& buffer, std::uint64_t offset, std::uint64_t size) = 0;
  virtual void set_stencil_reference(std::uint32_t reference) = 0;
  virtual void draw_indexed(std::uint32_t count) = 0;
};

// Passes calls on to a GPU render pass, leaving out those that would set what
// is already set: consecutive draws mostly share pipelines and bind groups.
class GpuPassEncoder final : public PassEncoder {
public:
  explicit GpuPassEncoder(::gpu::RenderPass& pass) : pass_(pass) {}
  void set_pipeline(const ::gpu::RenderPipeline& pipeline) override;
  void set_bind_group(std::uint32_t index, const ::gpu::BindGroup& group,
                      std::span<const std::uint32_t> offsets) override;
  void set_vertex_buffer(const ::gpu::Buffer& buffer, std::uint64_t offset, std::uint64_t size) override;
  void set_index_buffer(const ::gpu::Buffer& buffer, std::uint64_t offset, std::uint64_t size) override;
  void set_stencil_reference(std::uint32_t reference) override;
  void draw_indexed(std::uint32_t count) override { pass_.draw_indexed(count); }

private:
  struct BufferRange {
    const void* buffer = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool operator==(const BufferRange&) const = default;
  };
  struct GroupBinding {
    const void* group = nullptr;
    std::uint32_t offset = 0;
    bool operator==(const GroupBinding&) const = default;
  };

  ::gpu::RenderPass& pass_;
  const void* pipeline_ = nullptr;
  std::array<GroupBinding, 4> groups_{};
  BufferRange vertices_;
  BufferRange indices_;
  std::optional<std::uint32_t> reference_;
};

// The 8-bit stencil holds at most 255 nested masks; deeper ones share the top value.
inline constexpr std::uint32_t kMaxStencilReference = 255;

class CommandRenderer {
public:
  CommandRenderer(PassEncoder& pass, const Pipelines& pipelines, const Descriptors& descriptors,
                  const DynamicTransforms& transforms, std::uint32_t num_masks, bool needs_stencil,
                  MaskState mask_state)
      : pass_(pass),
        pipelines_(pipelines),
        descriptors_(descriptors),
        transforms_(transforms),
        num_masks_(num_masks),
        needs_stencil_(needs_stencil),
        mask_state_(mask_state) {}

  void execute(const RecordedCommand& command);

  std::uint32_t num_masks() const { return num_masks_; }
  MaskState mask_state() const { return mask_state_; }

private:
  void draw_quad(const ::gpu::RenderPipeline& pipeline, std::uint32_t transform, const ::gpu::BindGroup* group,
                 const ::gpu::Buffer& vertices, const ::gpu::Buffer& indices, std::uint32_t count);
  void render_shape(const recorded::RenderShape& shape);
  // The family's member for the mask state (with a stencil), else its plain one;
  // null when the family cannot be built (logged).
  const ::gpu::RenderPipeline* pipeline(base::Result<const MaskedPipeline*, ::gpu::Error> family) const;
  void set_reference(std::uint32_t reference);
  void bind_transform(std::uint32_t offset);

  PassEncoder& pass_;
  const Pipelines& pipelines_;
  const Descriptors& descriptors_;
  const DynamicTransforms& transforms_;
  std::uint32_t num_masks_;
  bool needs_stencil_;
  MaskState mask_state_;
};

}  // namespace render::gpu

// Render passes on dynamic rendering. Bind groups are bound lazily at the next
// draw, with the layout of the pipeline in use then, so that groups may be set
// before the pipeline as the abstraction allows.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/log.hpp"
#include "command_internal.hpp"
#include "gpu/device.hpp"

namespace gpu {

using detail::validation_error;

// Records a render pass from begin_render_pass() to end(), with this state shared by the methods
// in between. Beginning checks the attachments, moves them from their resting layouts to
// attachment layouts and starts rendering; end() stops rendering and moves them back. Setters
// record their command at once, except set_bind_group(), which stores the group and marks it dirty
// until prepare_draw() binds it. A setter that refuses its input logs an error and leaves the
// earlier state in force. Objects that recorded commands use are added to the encoder's retained
// list.
struct RenderPass::State {
  std::shared_ptr<detail::CommandEncoderImpl> encoder;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  // Size of the attachments, not of the render area; set_scissor_rect() checks against it.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  struct Restore {
    std::shared_ptr<detail::TextureImpl> texture;
    std::uint32_t base_layer;
    std::uint32_t layer_count;
    // The layout the layer has while the pass is open, which end() names as the old layout when it
    // moves the texture back.
    VkImageLayout during;
  };
  std::vector<Restore> restores;
  std::shared_ptr<detail::RenderPipelineImpl> pipeline;
  static constexpr std::size_t kGroups = 8;
  // Slot i here and slot i of the offsets belong together: set_bind_group() writes both and
  // prepare_draw() passes both to one bind call.
  std::array<std::shared_ptr<detail::BindGroupImpl>, kGroups> groups;
  std::array<std::vector<std::uint32_t>, kGroups> offsets;
  // Bit i means that group i must be bound again before the next draw that uses it. The mask 0xFF
  // in set_pipeline() covers exactly kGroups slots, so the two must change together.
  std::uint32_t dirty = 0;
  bool ended = false;
};

namespace {

void warn(std::string_view what) { base::log::error(detail::kLogTarget, "render pass: {}", what); }

VkAttachmentLoadOp load_op(LoadOp op) {
  return op == LoadOp::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
}
// Anything but Store lets the driver drop the contents, so they are undefined after the pass.
VkAttachmentStoreOp store_op(StoreOp op) {
  return op == StoreOp::Store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
}

// Tests one attachment and keeps the pass uniform: the first one fills width, height and samples,
// and later ones must match them. With a first attachment of 800x600 at 4 samples, an 800x600
// depth texture at 1 sample is refused.
base::Result<void, Error> check_attachment(const detail::TextureViewImpl& view, std::uint32_t& width,
                                           std::uint32_t& height, std::uint32_t& samples, bool first) {
  const auto& texture = *view.texture;
  if (!contains(texture.usage, TextureUsage::RenderAttachment)) {
    return std::unexpected(
        validation_error(fmt::format("texture '{}' was not made with the render-attachment usage", texture.label)));
  }
  // One layer matches the layerCount of 1 given to the rendering info and the single layer that is
  // transitioned for each use.
  if (view.layer_count != 1 ||
      (view.dimension != TextureViewDimension::D2 && view.dimension != TextureViewDimension::D2Array)) {
    return std::unexpected(
        validation_error(fmt::format("an attachment view of texture '{}' must be one 2-D layer", texture.label)));
  }
  if (first) {
    width = texture.size.width;
    height = texture.size.height;
    samples = texture.sample_count;
  } else if (width != texture.size.width || height != texture.size.height || samples != texture.sample_count) {
    return std::unexpected(validation_error(
        fmt::format("attachment '{}' differs from the others in size or sample count", texture.label)));
  }
  return {};
}

}  // namespace

// Checks the whole descriptor before recording, so an error return leaves the command buffer and
// the encoder's in_pass flag as they were. After that the order is fixed: barrier, layout
// transitions, begin rendering, then the default dynamic state.
base::Result<RenderPass, Error> CommandEncoder::begin_render_pass(const RenderPassDescriptor& descriptor) {
  if (!impl_ || impl_->pool == VK_NULL_HANDLE) {
    return std::unexpected(validation_error("the command encoder has already finished"));
  }
  if (impl_->in_pass) return std::unexpected(validation_error("a render pass is already open on this encoder"));
  auto state = std::make_unique<RenderPass::State>();
  state->encoder = impl_;
  state->commands = impl_->commands;

  std::uint32_t width = 0, height = 0, samples = 1;
  bool first = true;
  std::vector<VkRenderingAttachmentInfo> colors;
  struct Use {
    std::shared_ptr<detail::TextureViewImpl> view;
    VkImageLayout layout;
  };
  std::vector<Use> uses;
  for (const auto& attachment : descriptor.color_attachments) {
    VkRenderingAttachmentInfo info{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    if (!attachment) {
      // An empty slot still takes its place in the array, with a null image view. Without it the
      // later attachments would move down one index and no longer match the shader's output
      // locations.
      colors.push_back(info);
      continue;
    }
    const auto& view = attachment->view.impl();
    if (is_depth_stencil(view->format)) {
      return std::unexpected(validation_error("a colour attachment has a depth-stencil format"));
    }
    OSTREL_TRY(check_attachment(*view, width, height, samples, first));
    first = false;
    info.imageView = view->view;
    info.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    info.loadOp = load_op(attachment->load);
    info.storeOp = store_op(attachment->store);
    const Color& c = attachment->clear_value;
    info.clearValue.color = {
        {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)}};
    uses.push_back({view, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
    if (attachment->resolve_target) {
      const auto& resolve = attachment->resolve_target->impl();
      const auto& target = *resolve->texture;
      // A resolve needs a multisampled source and a single-sampled target of equal size. Formats
      // are compared without their sRGB part, so a view and a target that differ only in that are
      // accepted.
      if (view->texture->sample_count == 1 || target.sample_count != 1 ||
          target.size.width != view->texture->size.width || target.size.height != view->texture->size.height ||
          remove_srgb(resolve->format) != remove_srgb(view->format) ||
          !contains(target.usage, TextureUsage::RenderAttachment) || resolve->layer_count != 1) {
        return std::unexpected(validation_error(
            fmt::format("texture '{}' cannot be the resolve target of '{}'", target.label, view->texture->label)));
      }
      info.resolveMode = VK_RESOLVE_MODE_AVERAGE_BIT;
      info.resolveImageView = resolve->view;
      info.resolveImageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
      uses.push_back({resolve, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
    }
    colors.push_back(info);
  }

  VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  VkRenderingAttachmentInfo stencil{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  bool has_depth_attachment = false, has_stencil_attachment = false;
  if (descriptor.depth_stencil_attachment) {
    const auto& attachment = *descriptor.depth_stencil_attachment;
    const auto& view = attachment.view.impl();
    if (!is_depth_stencil(view->format)) {
      return std::unexpected(validation_error("the depth-stencil attachment has a colour format"));
    }
    OSTREL_TRY(check_attachment(*view, width, height, samples, first));
    first = false;
    // The aspects come from the texture and can be more than the view's format names. Each aspect
    // present is attached, while the format decides whether its load and store operations count.
    VkImageAspectFlags aspects = view->texture->aspects;
    auto fill = [&](VkRenderingAttachmentInfo& info, bool meaningful, LoadOp load, StoreOp store) {
      info.imageView = view->view;
      info.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
      // An aspect the abstraction's format does not have (the depth of a
      // stencil8 texture on a device without a stencil-only format) is left alone.
      info.loadOp = meaningful ? load_op(load) : VK_ATTACHMENT_LOAD_OP_DONT_CARE;
      info.storeOp = meaningful ? store_op(store) : VK_ATTACHMENT_STORE_OP_DONT_CARE;
    };
    if (aspects & VK_IMAGE_ASPECT_DEPTH_BIT) {
      // When the descriptor gives no operations for an aspect, the defaults of the operations type
      // apply.
      DepthOperations ops = attachment.depth_ops.value_or(DepthOperations{});
      fill(depth, has_depth(view->format), ops.load, ops.store);
      depth.clearValue.depthStencil = {ops.clear_value, 0};
      has_depth_attachment = true;
    }
    if (aspects & VK_IMAGE_ASPECT_STENCIL_BIT) {
      StencilOperations ops = attachment.stencil_ops.value_or(StencilOperations{});
      fill(stencil, has_stencil(view->format), ops.load, ops.store);
      stencil.clearValue.depthStencil = {0.0f, ops.clear_value};
      has_stencil_attachment = true;
    }
    uses.push_back({view, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL});
  }
  // Still true if there was no depth-stencil attachment and the colour list was empty or held only
  // empty slots; there is then no size to render at.
  if (first) return std::unexpected(validation_error("a render pass needs at least one attachment"));
  PixelRect area{0, 0, width, height};
  if (descriptor.area) {
    area.x = std::min(descriptor.area->x, width);
    // The origin is clamped first, so the subtractions below cannot wrap. On a target 800 wide, x
    // 700 with width 200 becomes width 100; x 900 becomes 800 with width 0 and is refused as
    // empty.
    area.y = std::min(descriptor.area->y, height);
    area.width = std::min(descriptor.area->width, width - area.x);
    area.height = std::min(descriptor.area->height, height - area.y);
    if (area.width == 0 || area.height == 0) return std::unexpected(validation_error("the render pass area is empty"));
  }

  VkCommandBuffer commands = impl_->commands;
  // The barrier and the transitions must be recorded before rendering begins, because image
  // layouts cannot be changed inside a dynamic rendering pass.
  detail::full_barrier(commands);
  for (const Use& use : uses) {
    const auto& texture = use.view->texture;
    detail::transition(commands, *texture, use.view->base_layer, 1, texture->aspects, texture->resting, use.layout);
    // Notes the same layer and layout as the transition above, so that end() can reverse it
    // exactly.
    state->restores.push_back({texture, use.view->base_layer, 1, use.layout});
    impl_->retained.push_back(use.view);
  }

  VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
  info.renderArea = {{static_cast<std::int32_t>(area.x), static_cast<std::int32_t>(area.y)}, {area.width, area.height}};
  info.layerCount = 1;
  info.colorAttachmentCount = static_cast<std::uint32_t>(colors.size());
  // Vulkan reads these arrays during vkCmdBeginRendering, so it is enough that the local vector
  // and structs live until that call returns.
  info.pColorAttachments = colors.data();
  info.pDepthAttachment = has_depth_attachment ? &depth : nullptr;
  info.pStencilAttachment = has_stencil_attachment ? &stencil : nullptr;
  vkCmdBeginRendering(commands, &info);
  impl_->in_pass = true;
  // Must be set before set_scissor_rect() runs below: with the initial size of 0 it would refuse
  // any area that is not empty.
  state->width = width;
  state->height = height;

  RenderPass pass(std::move(state));
  // The viewport covers the full attachments even when the area is smaller; only the scissor
  // follows the area. Both can be changed by the caller afterwards.
  pass.set_viewport(0, 0, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f);
  pass.set_scissor_rect(area.x, area.y, area.width, area.height);
  pass.set_stencil_reference(0);
  pass.set_blend_constant(Color::transparent());
  return pass;
}

RenderPass::RenderPass(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The moved-from pass is left with a null state, so its destructor's call to end() does nothing
// and the pass is closed once, by the new owner.
RenderPass::RenderPass(RenderPass&&) noexcept = default;
RenderPass::~RenderPass() { end(); }

// May be called by hand and again by the destructor; the ended flag makes the second call do
// nothing. Clearing in_pass at the end is what lets the encoder open another pass.
void RenderPass::end() {
  if (!state_ || state_->ended) return;
  state_->ended = true;
  // Rendering has to stop before the transitions below, which are not allowed while it is active.
  vkCmdEndRendering(state_->commands);
  for (const State::Restore& restore : state_->restores) {
    detail::transition(state_->commands, *restore.texture, restore.base_layer, restore.layer_count,
                       restore.texture->aspects, restore.during, restore.texture->resting);
  }
  state_->encoder->in_pass = false;
}

// Binds the pipeline at once, but leaves the groups to the next draw. Switching between pipelines
// that share a layout object keeps the bound groups valid; a different layout, or the first
// pipeline of the pass, marks all eight slots for binding.
void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
  if (!state_ || state_->ended) return warn("set_pipeline after the pass ended");
  const auto& impl = pipeline.impl();
  if (state_->pipeline && state_->pipeline->layout != impl->layout) state_->dirty = 0xFFu;
  if (!state_->pipeline) state_->dirty = 0xFFu;
  state_->pipeline = impl;
  vkCmdBindPipeline(state_->commands, VK_PIPELINE_BIND_POINT_GRAPHICS, impl->pipeline);
  state_->encoder->retained.push_back(impl);
}

// Validates the group and stores it without recording a command, as the pipeline layout needed for
// binding may not be known yet. Setting the same index twice before a draw binds only the later
// group.
void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group,
                                std::span<const std::uint32_t> dynamic_offsets) {
  if (!state_ || state_->ended) return warn("set_bind_group after the pass ended");
  if (index >= State::kGroups) return warn(fmt::format("bind group index {} is out of range", index));
  const auto& impl = group.impl();
  if (dynamic_offsets.size() != impl->dynamics.size()) {
    return warn(fmt::format("bind group '{}' needs {} dynamic offsets, got {}", impl->label, impl->dynamics.size(),
                            dynamic_offsets.size()));
  }
  const auto& device = *impl->layout->device;
  for (std::size_t i = 0; i < dynamic_offsets.size(); ++i) {
    const auto& binding = impl->dynamics[i];
    // Widened to 64 bits before the range sum. With an alignment of 256, a binding at 0 of size
    // 256 in a buffer of 768 bytes accepts offset 512, since it ends exactly at 768; 768 runs past
    // the end and 300 is misaligned.
    std::uint64_t offset = dynamic_offsets[i];
    if (offset % device.limits.min_uniform_buffer_offset_alignment != 0 ||
        binding.offset + offset + binding.size > binding.buffer_size) {
      return warn(
          fmt::format("dynamic offset {} of bind group '{}' is misaligned or out of range", offset, impl->label));
    }
  }
  state_->groups[index] = impl;
  state_->offsets[index].assign(dynamic_offsets.begin(), dynamic_offsets.end());
  state_->dirty |= 1u << index;
  state_->encoder->retained.push_back(impl);
}

// A size of 0 means the rest of the buffer from the offset. In a buffer of 256 bytes, offset 192
// leaves 64, so a size of 128 is refused.
void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset, std::uint64_t size) {
  if (!state_ || state_->ended) return warn("set_vertex_buffer after the pass ended");
  const auto& impl = buffer.impl();
  if (!contains(impl->usage, BufferUsage::Vertex) || offset > impl->size || (size && size > impl->size - offset)) {
    return warn(fmt::format("buffer '{}' cannot be bound as a vertex buffer with this range", impl->label));
  }
  VkDeviceSize vk_size = size;
  // A null size array makes Vulkan bind up to the end of the buffer; strides are null too, so they
  // come from the pipeline.
  vkCmdBindVertexBuffers2(state_->commands, slot, 1, &impl->buffer, &offset, size ? &vk_size : nullptr, nullptr);
  state_->encoder->retained.push_back(impl);
}

void RenderPass::set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset, std::uint64_t) {
  if (!state_ || state_->ended) return warn("set_index_buffer after the pass ended");
  const auto& impl = buffer.impl();
  // The offset must be a whole number of indices: 6 is accepted for 16-bit indices and refused for
  // 32-bit ones.
  std::uint64_t unit = format == IndexFormat::Uint16 ? 2 : 4;
  if (!contains(impl->usage, BufferUsage::Index) || offset > impl->size || offset % unit != 0) {
    return warn(fmt::format("buffer '{}' cannot be bound as an index buffer at offset {}", impl->label, offset));
  }
  vkCmdBindIndexBuffer(state_->commands, impl->buffer, offset,
                       format == IndexFormat::Uint16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
  state_->encoder->retained.push_back(impl);
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  if (!state_ || state_->ended) return warn("set_scissor_rect after the pass ended");
  // Compares by subtraction so that large values cannot wrap. At x 700 on a target 800 wide, a
  // width of 100 fits and 101 is refused.
  if (x > state_->width || width > state_->width - x || y > state_->height || height > state_->height - y) {
    return warn(fmt::format("scissor {}x{} at ({}, {}) leaves the {}x{} target", width, height, x, y, state_->width,
                            state_->height));
  }
  VkRect2D rect{{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, {width, height}};
  vkCmdSetScissor(state_->commands, 0, 1, &rect);
}

// The origin moves to the bottom edge and the height is negated: for y 0 and height 600 Vulkan
// gets y 600 and height -600, so clip-space y of +1 lands on row 0 and -1 on row 600.
void RenderPass::set_viewport(float x, float y, float width, float height, float min_depth, float max_depth) {
  if (!state_ || state_->ended) return warn("set_viewport after the pass ended");
  // Flipped: y up in clip space, as the abstraction defines it.
  VkViewport viewport{x, y + height, width, -height, min_depth, max_depth};
  vkCmdSetViewport(state_->commands, 0, 1, &viewport);
}

void RenderPass::set_stencil_reference(std::uint32_t reference) {
  if (!state_ || state_->ended) return warn("set_stencil_reference after the pass ended");
  vkCmdSetStencilReference(state_->commands, VK_STENCIL_FACE_FRONT_AND_BACK, reference);
}

void RenderPass::set_blend_constant(const Color& color) {
  if (!state_ || state_->ended) return warn("set_blend_constant after the pass ended");
  const float constants[4] = {static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
                              static_cast<float>(color.a)};
  vkCmdSetBlendConstants(state_->commands, constants);
}

namespace {

// Declared ahead because both draw methods call it before its definition.
bool prepare_draw(RenderPass::State& state);

}  // namespace

// After the pass has ended a draw is dropped silently, unlike the setters, which log; a missing
// pipeline or group is logged by prepare_draw().
void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
  if (!state_ || state_->ended || !prepare_draw(*state_)) return;
  vkCmdDraw(state_->commands, vertex_count, instance_count, first_vertex, first_instance);
}

void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count, std::uint32_t first_index,
                              std::int32_t base_vertex, std::uint32_t first_instance) {
  if (!state_ || state_->ended || !prepare_draw(*state_)) return;
  vkCmdDrawIndexed(state_->commands, index_count, instance_count, first_index, base_vertex, first_instance);
}

namespace {

// Brings the descriptor sets in line with the current pipeline, and returns false if the draw must
// be skipped. With two groups in the layout and dirty bits 0b101, group 0 is bound, group 1 is
// left as it is, and bit 2 stays set for a later pipeline that uses that slot.
bool prepare_draw(RenderPass::State& state) {
  if (!state.pipeline) {
    warn("draw without a pipeline is skipped");
    return false;
  }
  const auto& layout = *state.pipeline->layout;
  for (std::size_t i = 0; i < layout.groups.size(); ++i) {
    // Tested before the dirty bit, because a layout change also marks slots that were never
    // filled.
    if (!state.groups[i]) {
      warn(fmt::format("draw without bind group {} is skipped", i));
      return false;
    }
    if (!(state.dirty & (1u << i))) continue;
    const auto& offsets = state.offsets[i];
    vkCmdBindDescriptorSets(state.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout.layout,
                            static_cast<std::uint32_t>(i), 1, &state.groups[i]->set,
                            static_cast<std::uint32_t>(offsets.size()), offsets.data());
    // Cleared one by one, so groups bound before a missing one is found need no second binding
    // when the draw is tried again.
    state.dirty &= ~(1u << i);
  }
  return true;
}

}  // namespace

}  // namespace gpu

/*
 * Plays recorded commands into a GPU render pass, keeping track of stencil masks and leaving out
 * state changes that would repeat the current setting. CommandRenderer visits a command, picks a
 * pipeline that suits the pass and the mask state, then binds and draws through GpuPassEncoder,
 * which remembers what it last set. Commands have to arrive in recorded order, because the mask
 * markers change the count and state that later draws depend on. When a pipeline can't be made,
 * the error is logged and that draw is skipped while the pass goes on.
 */
#include "render/gpu/surface/command_renderer.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "render/gpu/log_targets.hpp"

namespace render::gpu {

// Pipelines are compared by the address of their implementation, so two handles to one pipeline
// count as the same. State set on the pass without going through this class would leave the
// remembered values stale.
void GpuPassEncoder::set_pipeline(const ::gpu::RenderPipeline& pipeline) {
  if (pipeline.impl().get() == pipeline_) return;
  pipeline_ = pipeline.impl().get();
  pass_.set_pipeline(pipeline);
}

void GpuPassEncoder::set_bind_group(std::uint32_t index, const ::gpu::BindGroup& group,
                                    std::span<const std::uint32_t> offsets) {
  // Groups with more than one dynamic offset are always passed on.
  if (index < groups_.size() && offsets.size() <= 1) {
    // Having no offset is stored as 0. Two draws that share group 1 but use offsets 0 and 256
    // compare as different, so the second is bound again, while a repeat of offset 256 is dropped.
    const GroupBinding binding{group.impl().get(), offsets.empty() ? 0 : offsets[0]};
    if (groups_[index] == binding) return;
    groups_[index] = binding;
  }
  pass_.set_bind_group(index, group, offsets);
}

void GpuPassEncoder::set_vertex_buffer(const ::gpu::Buffer& buffer, std::uint64_t offset, std::uint64_t size) {
  // The range is part of the key, since draws of one mesh share a buffer and differ only in where
  // they start and how long they run.
  const BufferRange range{buffer.impl().get(), offset, size};
  if (range == vertices_) return;
  vertices_ = range;
  pass_.set_vertex_buffer(0, buffer, offset, size);
}

void GpuPassEncoder::set_index_buffer(const ::gpu::Buffer& buffer, std::uint64_t offset, std::uint64_t size) {
  const BufferRange range{buffer.impl().get(), offset, size};
  if (range == indices_) return;
  indices_ = range;
  // Indices are always read as 32-bit, so every index buffer handed in has to hold 32-bit values.
  pass_.set_index_buffer(buffer, ::gpu::IndexFormat::Uint32, offset, size);
}

void GpuPassEncoder::set_stencil_reference(std::uint32_t reference) {
  if (reference_ == reference) return;
  reference_ = reference;
  pass_.set_stencil_reference(reference);
}

// Returns null when either step fails, after logging it, and callers take null as "skip this
// draw". A pipeline has to match the attachments of its pass, so a pass without a stencil gets the
// stencilless variant whatever the mask state is.
const ::gpu::RenderPipeline* CommandRenderer::pipeline(base::Result<const MaskedPipeline*, ::gpu::Error> family) const {
  if (!family) {
    base::log::error(LOG_TARGET_BACKEND, "Pipeline could not be made: {}", family.error().message);
    return nullptr;
  }
  if (!needs_stencil_) return &(*family)->stencilless();
  auto masked = (*family)->for_mask_state(mask_state_);
  if (!masked) {
    base::log::error(LOG_TARGET_BACKEND, "Pipeline could not be made: {}", masked.error().message);
    return nullptr;
  }
  return *masked;
}

void CommandRenderer::set_reference(std::uint32_t reference) {
  // Mask counts above the limit all use the limit itself as their reference.
  pass_.set_stencil_reference(std::min(reference, kMaxStencilReference));
}

void CommandRenderer::bind_transform(std::uint32_t offset) {
  // Transforms share one bind group, and the dynamic byte offset picks the record. It is the value
  // add_transform returned while recording.
  pass_.set_bind_group(1, transforms_.bind_group, std::span<const std::uint32_t>(&offset, 1));
}

void CommandRenderer::draw_quad(const ::gpu::RenderPipeline& pipeline, std::uint32_t transform,
                                const ::gpu::BindGroup* group, const ::gpu::Buffer& vertices,
                                const ::gpu::Buffer& indices, std::uint32_t count) {
  pass_.set_pipeline(pipeline);
  bind_transform(transform);
  // Color and line draws pass null here, as they bind nothing at group 2.
  if (group) pass_.set_bind_group(2, *group, {});
  pass_.set_vertex_buffer(vertices, 0, 0);
  pass_.set_index_buffer(indices, 0, 0);
  pass_.draw_indexed(count);
}

void CommandRenderer::render_shape(const recorded::RenderShape& shape) {
  const Mesh& mesh = *shape.mesh;
  if (!mesh.vertex_buffer || !mesh.index_buffer) return;
  // While a mask is being written or cleared, only the first num_mask_indices of a draw are used.
  // Both states must draw the same geometry, or clearing would not undo what drawing the mask did.
  const bool mask_geometry = mask_state_ == MaskState::DrawMaskStencil || mask_state_ == MaskState::ClearMaskStencil;
  for (const Draw& draw : mesh.draws) {
    const std::uint32_t count = mask_geometry ? draw.num_mask_indices : draw.num_indices;
    if (count == 0) continue;
    // Set by the visitor below as a side effect of choosing the pipeline; it stays null for plain
    // color.
    const ::gpu::BindGroup* group = nullptr;
    const ::gpu::RenderPipeline* chosen = std::visit(
        base::Overloaded{[&](const draw_type::Color&) { return pipeline(pipelines_.color()); },
                         [&](const draw_type::Gradient& g) {
                           group = &g.bind_group;
                           return pipeline(pipelines_.gradient());
                         },
                         [&](const draw_type::Bitmap& b) {
                           // The unsmoothed binds are used only when the shape turns smoothing off
                           // and such binds exist; otherwise the bitmap's regular ones serve.
                           group = !shape.smooth_bitmaps && b.unsmoothed ? &b.unsmoothed->bind_group
                                                                         : &b.binds.bind_group;
                           return pipeline(pipelines_.bitmap(PipelineBlend::Normal));
                         }},
        draw.draw_type);
    if (!chosen) continue;
    pass_.set_pipeline(*chosen);
    if (group) pass_.set_bind_group(2, *group, {});
    bind_transform(shape.transform);
    pass_.set_vertex_buffer(*mesh.vertex_buffer, draw.vertices.start, draw.vertices.size());
    pass_.set_index_buffer(*mesh.index_buffer, draw.indices.start, draw.indices.size());
    pass_.draw_indexed(count);
  }
}

void CommandRenderer::execute(const RecordedCommand& command) {
  // The reference is set again before every command, from the count and state left by earlier
  // ones. With one mask pushed, its shape is drawn with reference 0, and the masked content and
  // the clearing use 1. With a second mask inside it, those become 1 and 2.
  if (needs_stencil_) {
    switch (mask_state_) {
      case MaskState::NoMask: break;
      case MaskState::DrawMaskStencil: set_reference(num_masks_ == 0 ? 0 : num_masks_ - 1); break;
      case MaskState::DrawMaskedContent:
      case MaskState::ClearMaskStencil: set_reference(num_masks_); break;
    }
  }
  const Quad& quad = descriptors_.quad;
  std::visit(
      base::Overloaded{
          [&](const recorded::RenderBitmap& c) {
            const ::gpu::RenderPipeline* chosen = nullptr;
            if (c.opaque) {
              // Opaque bitmaps choose by the presence of a stencil alone and don't go through
              // pipeline(), so the mask state plays no part.
              auto opaque = needs_stencil_ ? pipelines_.bitmap_opaque_dummy_stencil() : pipelines_.bitmap_opaque();
              if (opaque) chosen = *opaque;
              else base::log::error(LOG_TARGET_BACKEND, "Pipeline could not be made: {}", opaque.error().message);
            } else {
              chosen = pipeline(pipelines_.bitmap(c.blend));
            }
            auto binds = c.texture->bitmap_binds(descriptors_, c.smoothing);
            if (!binds) {
              base::log::error(LOG_TARGET_BACKEND, "Bitmap bind group could not be made: {}", binds.error().message);
              return;
            }
            if (chosen) draw_quad(*chosen, c.transform, &(*binds)->bind_group, quad.vertices_pos, quad.indices, 6);
          },
          [&](const recorded::RenderTexture& c) {
            if (auto* p = pipeline(pipelines_.bitmap(c.blend))) {
              draw_quad(*p, c.transform, &c.bind_group, quad.vertices_pos, quad.indices, 6);
            }
          },
          [&](const recorded::RenderAlphaMask& c) {
            if (auto* p = pipeline(pipelines_.alpha_mask())) {
              draw_quad(*p, c.transform, &c.bind_group, quad.vertices_pos, quad.indices, 6);
            }
          },
          [&](const recorded::RenderShape& c) { render_shape(c); },
          [&](const recorded::DrawRect& c) {
            if (auto* p = pipeline(pipelines_.color())) {
              draw_quad(*p, c.transform, nullptr, quad.vertices_pos_color, quad.indices, 6);
            }
          },
          [&](const recorded::DrawLine& c) {
            if (auto* p = pipeline(pipelines_.lines())) {
              draw_quad(*p, c.transform, nullptr, quad.vertices_pos_color, quad.indices_line, 2);
            }
          },
          [&](const recorded::DrawLineRect& c) {
            if (auto* p = pipeline(pipelines_.lines())) {
              draw_quad(*p, c.transform, nullptr, quad.vertices_pos_color, quad.indices_line_rect, 5);
            }
          },
          [&](const recorded::PushMask&) {
            // The reference is taken before the count goes up, so it equals the num_masks_ - 1
            // that the switch above works out for the mask's own shapes.
            set_reference(num_masks_);
            ++num_masks_;
            mask_state_ = MaskState::DrawMaskStencil;
          },
          [&](const recorded::ActivateMask&) {
            mask_state_ = MaskState::DrawMaskedContent;
            set_reference(num_masks_);
          },
          [&](const recorded::DeactivateMask&) {
            mask_state_ = MaskState::ClearMaskStencil;
            set_reference(num_masks_);
          },
          [&](const recorded::PopMask&) {
            // An unbalanced pop leaves the count at 0 rather than wrapping.
            if (num_masks_ == 0) return;
            // Leaving an inner mask goes back to the content of the outer one: a count of 2
            // becomes 1 with reference 1 and DrawMaskedContent. Going from 1 to 0 ends masking.
            --num_masks_;
            set_reference(num_masks_);
            mask_state_ = num_masks_ > 0 ? MaskState::DrawMaskedContent : MaskState::NoMask;
          },
      },
      command);
}

}  // namespace render::gpu

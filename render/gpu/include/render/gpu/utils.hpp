#pragma once
// Small GPU steps shared by surfaces and the backend: drawing one texture over
// a whole target with the copy pipeline, and reading a copied texture back.
#include <cstdint>
#include <functional>
#include <span>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/descriptors.hpp"

namespace render::gpu::utils {

// The texture's mip 0 at (x, y), all aspects.
inline ::gpu::ImageCopyTexture copy_at(const ::gpu::Texture& texture, std::uint32_t x = 0, std::uint32_t y = 0) {
  return {texture, 0, {x, y, 0}, ::gpu::TextureAspect::All};
}

// Clears the destination to transparent black and draws the source over all of
// it with replace blending. `transforms` scales the unit quad to the target.
base::Result<void, ::gpu::Error> run_copy_pipeline(Descriptors& descriptors, ::gpu::TextureFormat format,
                                                   const ::gpu::TextureView& destination,
                                                   const ::gpu::TextureView& source, const ::gpu::BindGroup& transforms,
                                                   const ::gpu::BindGroup& globals, std::uint32_t sample_count,
                                                   ::gpu::CommandEncoder& encoder);

// Binds globals (0), the transforms at offset 0 (1) and the textures (2), and
// draws the unit quad's two triangles.
void draw_whole_quad(::gpu::RenderPass& pass, const Descriptors& descriptors, const ::gpu::BindGroup& globals,
                     const ::gpu::BindGroup& transforms, const ::gpu::BindGroup& textures);

// The rows (each padded to the dimensions' padded row) and the padded row length.
using ReadCallback = std::function<void(std::span<const std::uint8_t> bytes, std::uint32_t padded_bytes_per_row)>;

// Waits for the submission, maps the buffer and hands its bytes to the consumer
// once. An empty area cannot be mapped: the consumer gets no bytes. Fails when
// the buffer cannot be mapped.
base::Result<void, ::gpu::Error> read_buffer(const ::gpu::Device& device, const ::gpu::Buffer& buffer,
                                             const BufferDimensions& dimensions,
                                             std::optional<::gpu::SubmissionIndex> submission,
                                             const ReadCallback& consumer);

}  // namespace render::gpu::utils

/*
 * Uploads 8-bit RGBA images to GPU textures and wraps textures in bind groups for a fragment
 * shader to sample. An image is written to a new texture and then takes the same binding step that
 * a ready texture can enter directly. The layout descriptor fixes the slots, texture at 0 and
 * sampler at 1, and the bind group must list its resources under the same numbers.
 */
#include <span>

#include "morvath/renderer/gpu_context/texture_binding.hpp"

namespace morvath::renderer::gpu_context {

// The filterable sample type and the filtering sampler belong together: the linear filters set in
// bind_texture need both.
gpu::BindGroupLayoutDescriptor texture_bind_group_layout_descriptor() {
  gpu::BindGroupLayoutDescriptor descriptor;
  descriptor.label = std::string(kTextureBindGroupLayoutLabel);
  descriptor.entries = {
      {0, gpu::ShaderStages::Fragment,
       gpu::TextureBindingLayout{gpu::TextureSampleType::FloatFilterable, gpu::TextureViewDimension::D2, false}},
      {1, gpu::ShaderStages::Fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}},
  };
  return descriptor;
}

RendererResult<TextureBinding> create_texture_bind_group(const gpu::Device& device, const gpu::Queue& queue,
                                                         const morvath::svg::Image& image, std::string_view label) {
  const gpu::Extent3d size{image.width, image.height, 1};
  gpu::TextureDescriptor texture_descriptor;
  texture_descriptor.label = std::string(label);
  texture_descriptor.size = size;
  texture_descriptor.mip_level_count = 1;
  texture_descriptor.sample_count = 1;
  texture_descriptor.dimension = gpu::TextureDimension::D2;
  texture_descriptor.format = gpu::TextureFormat::Rgba8Unorm;
  // CopyDst is what lets write_texture fill the texture, and TextureBinding what lets the bind
  // group hold it.
  texture_descriptor.usage = gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst;
  gpu::Texture texture = OSTREL_TRY(device.create_texture(texture_descriptor));

  gpu::ImageDataLayout layout;
  layout.offset = 0;
  // Rows are packed without padding: an image 100 pixels wide has 400 bytes per row, and at 50
  // rows the upload reads 20000 bytes.
  layout.bytes_per_row = 4 * image.width;
  layout.rows_per_image = image.height;
  OSTREL_TRY(queue.write_texture(gpu::ImageCopyTexture{texture, 0, {0, 0, 0}, gpu::TextureAspect::All},
                                 std::as_bytes(std::span(image.pixels)), layout, size));

  return bind_texture(device, std::move(texture));
}

RendererResult<TextureBinding> bind_texture(const gpu::Device& device, gpu::Texture texture) {
  gpu::TextureView view = OSTREL_TRY(texture.create_view());

  gpu::SamplerDescriptor sampler_descriptor;
  // Clamping keeps the linear filter from blending the opposite edge into the border pixels.
  sampler_descriptor.address_mode_u = gpu::AddressMode::ClampToEdge;
  sampler_descriptor.address_mode_v = gpu::AddressMode::ClampToEdge;
  sampler_descriptor.address_mode_w = gpu::AddressMode::ClampToEdge;
  sampler_descriptor.mag_filter = gpu::FilterMode::Linear;
  sampler_descriptor.min_filter = gpu::FilterMode::Linear;
  sampler_descriptor.mipmap_filter = gpu::FilterMode::Nearest;
  sampler_descriptor.lod_min_clamp = 0.0f;
  sampler_descriptor.lod_max_clamp = 32.0f;
  sampler_descriptor.anisotropy_clamp = 1;
  gpu::Sampler sampler = OSTREL_TRY(device.create_sampler(sampler_descriptor));

  // A layout of its own for each call; the bind group keeps it alive.
  gpu::BindGroupLayout layout_object = OSTREL_TRY(
      device.create_bind_group_layout(texture_bind_group_layout_descriptor()));
  gpu::BindGroupDescriptor group_descriptor{
      std::string(kTextureBindGroupLabel), layout_object, {{0, view}, {1, sampler}}};
  gpu::BindGroup bind_group = OSTREL_TRY(device.create_bind_group(group_descriptor));

  // Read before the return, whose braces are evaluated left to right: the texture is moved from by
  // the time the sizes are stored.
  const std::uint32_t width = texture.width();
  const std::uint32_t height = texture.height();
  return TextureBinding{std::move(bind_group), std::move(texture), std::move(view), std::move(sampler), width, height};
}

}  // namespace morvath::renderer::gpu_context

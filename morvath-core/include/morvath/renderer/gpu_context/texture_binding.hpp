#pragma once
// CPU-rasterised images turned into GPU textures ready to be bound: the texture,
// its view and its sampler in one bind group of the shared texture layout.
#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "morvath/renderer_error.hpp"
#include "gpu/bind_group.hpp"
#include "gpu/device.hpp"
#include "gpu/error.hpp"
#include "morvath/svg/image.hpp"

namespace morvath::renderer::gpu_context {

inline constexpr std::string_view kTextureBindGroupLayoutLabel = "texture_bind_group_layout";
inline constexpr std::string_view kTextureBindGroupLabel = "texture_bind_group";

// Binding 0: a two-dimensional filterable float texture; binding 1: a filtering
// sampler; both for the fragment stage. The SVG face's static and dynamic
// pipelines take it as their group 0.
gpu::BindGroupLayoutDescriptor texture_bind_group_layout_descriptor();

// The bind group keeps the texture, its view and its sampler alive.
struct TextureBinding {
  gpu::BindGroup bind_group;
  gpu::Texture texture;
  gpu::TextureView view;
  gpu::Sampler sampler;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The texture (sampled as 2-D floats) in a bind group of the shared layout, with
// the same sampler as below.
[[nodiscard]] RendererResult<TextureBinding> bind_texture(const gpu::Device& device, gpu::Texture texture);

// An Rgba8Unorm texture holding the image (premultiplied RGBA, rows from the top),
// sampled linearly and clamped to its edges, in a bind group labelled
// "texture_bind_group" of a new "texture_bind_group_layout". The image must have
// sides of at least 1 within the device's limits and exactly 4 x width x height
// bytes; an image that breaks this, or a device that fails, gives the GPU layer's
// error.
[[nodiscard]] RendererResult<TextureBinding> create_texture_bind_group(const gpu::Device& device,
                                                                       const gpu::Queue& queue,
                                                                       const morvath::svg::Image& image,
                                                                       std::string_view label);

}  // namespace morvath::renderer::gpu_context

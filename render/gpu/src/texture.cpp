/*
 * Creates bitmap textures and the bind groups through which shaders sample them. A Texture builds
 * one group for smoothed and one for unsmoothed drawing when each is first asked for, and keeps it
 * for later draws.
 */
#include "render/gpu/texture.hpp"

#include <fmt/format.h>

#include "render/gpu/descriptors.hpp"

namespace render::gpu {

std::string Texture::debug() const {
  return fmt::format("Texture {{ width: {}, height: {} }}", texture.width(), texture.height());
}

// The returned pointer leads into this Texture, so it must not outlive it. If the view or the
// group cannot be made, the slot stays empty and the next call tries again.
base::Result<const BitmapBinds*, ::gpu::Error> Texture::bitmap_binds(const Descriptors& descriptors,
                                                                     bool smoothing) const {
  std::optional<BitmapBinds>& slot = smoothing ? bind_linear_ : bind_nearest_;
  if (!slot) {
    ::gpu::TextureView view = OSTREL_TRY(texture.create_view());
    ::gpu::BindGroup group = OSTREL_TRY(descriptors.device.create_bind_group(
        {smoothing ? "bitmap linear" : "bitmap nearest",
         descriptors.bind_layouts.bitmap,
         {{0, ::gpu::BufferBinding{descriptors.quad.texture_transforms, 0, kTextureTransformsSize}},
          {1, std::move(view)},
          {2, descriptors.bitmap_samplers.samplers[smoothing ? 0 : 1]}}}));
    slot = BitmapBinds{std::move(group)};
  }
  return &*slot;
}

base::Result<::gpu::Texture, ::gpu::Error> create_bitmap_texture(const ::gpu::Device& device, std::uint32_t width,
                                                                 std::uint32_t height) {
  // One mip level and a single sample; the size goes to the device unchanged.
  return device.create_texture({{},
                                {width, height, 1},
                                1,
                                1,
                                ::gpu::TextureDimension::D2,
                                ::gpu::TextureFormat::Rgba8Unorm,
                                kBitmapTextureUsage,
                                {::gpu::TextureFormat::Rgba8Unorm}});
}

}  // namespace render::gpu

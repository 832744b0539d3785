#pragma once
// Texture: the GPU backend's bitmap behind a BitmapHandle, with its two bind
// groups for bitmap draws (smoothed and not), each made on first use.
#include <optional>
#include <string>

#include "base/result.hpp"
#include "gpu/texture.hpp"
#include "render/gpu/mesh.hpp"
#include "render/handles.hpp"

namespace render::gpu {

class Descriptors;

// Copy source and destination, sampled and rendered to.
inline constexpr ::gpu::TextureUsage kBitmapTextureUsage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::CopyDst |
                                                           ::gpu::TextureUsage::TextureBinding |
                                                           ::gpu::TextureUsage::RenderAttachment;

class Texture final : public TypedHandle<Texture, BitmapHandleImpl> {
public:
  explicit Texture(::gpu::Texture texture) : texture(std::move(texture)) {}
  std::string debug() const override;

  // Sampler 0 (repeat, linear) when smoothing, else sampler 1 (repeat, nearest).
  base::Result<const BitmapBinds*, ::gpu::Error> bitmap_binds(const Descriptors& descriptors, bool smoothing) const;
  bool has_bitmap_binds(bool smoothing) const { return (smoothing ? bind_linear_ : bind_nearest_).has_value(); }

  const ::gpu::Texture texture;

private:
  mutable std::optional<BitmapBinds> bind_linear_;
  mutable std::optional<BitmapBinds> bind_nearest_;
};

// A bitmap texture of the size, transparent black.
base::Result<::gpu::Texture, ::gpu::Error> create_bitmap_texture(const ::gpu::Device& device, std::uint32_t width,
                                                                 std::uint32_t height);

}  // namespace render::gpu

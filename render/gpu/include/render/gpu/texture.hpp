#pragma once
// Texture: the GPU backend's bitmap behind a BitmapHandle.
#include <string>

#include "gpu/texture.hpp"
#include "render/handles.hpp"

namespace render::gpu {

class Texture final : public TypedHandle<Texture, BitmapHandleImpl> {
public:
  explicit Texture(::gpu::Texture texture) : texture(std::move(texture)) {}
  std::string debug() const override;

  const ::gpu::Texture texture;
};

}  // namespace render::gpu

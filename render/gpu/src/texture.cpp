#include "render/gpu/texture.hpp"

#include <fmt/format.h>

namespace render::gpu {

std::string Texture::debug() const {
  return fmt::format("Texture {{ width: {}, height: {} }}", texture.width(), texture.height());
}

}  // namespace render::gpu

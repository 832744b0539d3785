/*
 * Describes how a texture is read and wraps the resulting sampler in a shared handle. The defaults
 * give nearest filtering with coordinates clamped to the edge, and copies of a Sampler share one
 * object and compare equal.
 */
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "gpu/types.hpp"

namespace gpu {

namespace detail {
struct SamplerImpl;
}

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  std::optional<CompareFunction> compare;
  std::uint16_t anisotropy_clamp = 1;
  // Matters just where an address mode is ClampToBorder, since other modes never read a border.
  std::optional<SamplerBorderColor> border_color;
};

class Sampler {
public:
  explicit Sampler(std::shared_ptr<detail::SamplerImpl> impl) : impl_(std::move(impl)) {}
  bool operator==(const Sampler& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::SamplerImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::SamplerImpl> impl_;
};

}  // namespace gpu

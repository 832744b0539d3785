/*
 * Turns a sampler descriptor into a Vulkan sampler owned by a shared SamplerImpl.
 * Device::create_sampler refuses bad ranges first, translates the settings through small mapping
 * helpers, and asks the driver last, so a refused descriptor creates nothing. The returned Sampler
 * takes over that SamplerImpl, whose destructor destroys the handle.
 */
#include "gpu/sampler.hpp"

#include <fmt/format.h>

#include "gpu/device.hpp"
#include "vulkan_shared.hpp"

namespace gpu {
namespace detail {

SamplerImpl::~SamplerImpl() {
  // The handle is null when vkCreateSampler failed, because create_sampler resets it then.
  if (sampler != VK_NULL_HANDLE) vkDestroySampler(device->device, sampler, nullptr);
}

namespace {

VkSamplerAddressMode address(AddressMode mode) {
  switch (mode) {
    case AddressMode::ClampToEdge: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case AddressMode::Repeat: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case AddressMode::MirrorRepeat: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case AddressMode::ClampToBorder: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
  }
  return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

VkFilter filter(FilterMode mode) { return mode == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; }

}  // namespace
}  // namespace detail

base::Result<Sampler, Error> Device::create_sampler(const SamplerDescriptor& descriptor) const {
  // Equal bounds pass: 0 and 0 pin sampling to level 0, while 2 and 1 are refused as an empty
  // range.
  if (descriptor.anisotropy_clamp == 0 || descriptor.lod_min_clamp < 0 ||
      descriptor.lod_max_clamp < descriptor.lod_min_clamp) {
    return std::unexpected(detail::validation_error(
        fmt::format("sampler '{}' has an anisotropy clamp of 0 or an empty level-of-detail range", descriptor.label)));
  }
  VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  info.magFilter = detail::filter(descriptor.mag_filter);
  info.minFilter = detail::filter(descriptor.min_filter);
  info.mipmapMode = descriptor.mipmap_filter == FilterMode::Linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                                                                   : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = detail::address(descriptor.address_mode_u);
  info.addressModeV = detail::address(descriptor.address_mode_v);
  info.addressModeW = detail::address(descriptor.address_mode_w);
  info.minLod = descriptor.lod_min_clamp;
  info.maxLod = descriptor.lod_max_clamp;
  // A clamp of 1 leaves anisotropic filtering off, and an adapter without the feature quietly gets
  // none either. Otherwise the request is cut to the device limit: 16 asked with a limit of 8
  // gives 8.
  if (descriptor.anisotropy_clamp > 1 && shared_->adapter->anisotropy) {
    info.anisotropyEnable = VK_TRUE;
    info.maxAnisotropy = std::min<float>(descriptor.anisotropy_clamp,
                                         shared_->adapter->properties.limits.maxSamplerAnisotropy);
  }
  if (descriptor.compare) {
    info.compareEnable = VK_TRUE;
    info.compareOp = detail::vk_compare(*descriptor.compare);
  }
  // The border colour has an effect only on axes that use ClampToBorder, so the default is
  // harmless elsewhere.
  switch (descriptor.border_color.value_or(SamplerBorderColor::TransparentBlack)) {
    case SamplerBorderColor::TransparentBlack: info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK; break;
    case SamplerBorderColor::OpaqueBlack: info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK; break;
    case SamplerBorderColor::OpaqueWhite: info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE; break;
  }
  auto impl = std::make_shared<detail::SamplerImpl>();
  impl->device = shared_;
  VkResult result = vkCreateSampler(shared_->device, &info, nullptr, &impl->sampler);
  if (result != VK_SUCCESS) {
    // Vulkan leaves the output handle undefined on failure, so it is reset before the destructor
    // of impl tests it.
    impl->sampler = VK_NULL_HANDLE;
    return std::unexpected(detail::vk_error(result, "vkCreateSampler"));
  }
  return Sampler(std::move(impl));
}

}  // namespace gpu

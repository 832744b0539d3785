// Adapters: what a physical device offers, in the abstraction's terms.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "gpu/device.hpp"
#include "gpu/surface.hpp"
#include "vulkan_shared.hpp"

namespace gpu {

// Describes a Vulkan physical device in the abstraction's own terms and stores the answer for
// later lookups. describe_adapter queries the device step by step and gives up with a reason in
// why at the first missing requirement. Once the device qualifies, it fills the limits, then a
// table that holds the chosen VkFormat and its abilities for each TextureFormat, and derives
// Float32Filterable from that table, so the table has to come first. The Adapter getters read the
// stored results without asking Vulkan again, and sample_count_supported decodes the multisample
// flags that format_features set.
bool TextureFormatFeatures::sample_count_supported(std::uint32_t count) const {
  switch (count) {
    case 1: return true;
    case 2: return contains(flags, TextureFormatFeatureFlags::MultisampleX2);
    case 4: return contains(flags, TextureFormatFeatureFlags::MultisampleX4);
    case 8: return contains(flags, TextureFormatFeatureFlags::MultisampleX8);
    case 16: return contains(flags, TextureFormatFeatureFlags::MultisampleX16);
    default: return false;
  }
}

namespace detail {
namespace {

// The default branch takes both Vulkan's own "other" type and values added by newer drivers, so
// the mapping has an answer for whatever comes in.
DeviceType device_type(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return DeviceType::IntegratedGpu;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return DeviceType::DiscreteGpu;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return DeviceType::VirtualGpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return DeviceType::Cpu;
    default: return DeviceType::Other;
  }
}

// Only the optimal-tiling features are read, so the result says nothing about linear images. It
// describes vk_format alone; describe_adapter therefore calls it after it has settled on a
// candidate.
TextureFormatFeatures format_features(VkPhysicalDevice physical, TextureFormat format, VkFormat vk_format) {
  TextureFormatFeatures out;
  VkFormatProperties properties{};
  vkGetPhysicalDeviceFormatProperties(physical, vk_format, &properties);
  VkFormatFeatureFlags f = properties.optimalTilingFeatures;
  bool depth_stencil = is_depth_stencil(format);
  if (f & VK_FORMAT_FEATURE_TRANSFER_SRC_BIT) out.allowed_usages = out.allowed_usages | TextureUsage::CopySrc;
  if (f & VK_FORMAT_FEATURE_TRANSFER_DST_BIT) out.allowed_usages = out.allowed_usages | TextureUsage::CopyDst;
  if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) out.allowed_usages = out.allowed_usages | TextureUsage::TextureBinding;
  if (f & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) out.allowed_usages = out.allowed_usages | TextureUsage::StorageBinding;
  // Depth-stencil and colour formats report renderability through different bits. The same mask
  // decides twice: once for the RenderAttachment usage and once for whether sample counts are
  // worth querying.
  VkFormatFeatureFlags attachment = depth_stencil ? VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT
                                                  : VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT;
  if (f & attachment) out.allowed_usages = out.allowed_usages | TextureUsage::RenderAttachment;
  if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) {
    out.flags = out.flags | TextureFormatFeatureFlags::Filterable;
  }
  if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) out.flags = out.flags | TextureFormatFeatureFlags::Blendable;
  if (f & attachment) {
    // The sample counts hold for a 2D, optimally tiled image used as an attachment with no
    // creation flags. If the query fails, no multisample flag is set, and sample_count_supported
    // then accepts only 1.
    VkImageFormatProperties image{};
    VkImageUsageFlags usage = depth_stencil ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT
                                            : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (vkGetPhysicalDeviceImageFormatProperties(physical, vk_format, VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_OPTIMAL, usage,
                                                 0, &image) == VK_SUCCESS) {
      // Vulkan's sample bits have the value of their count. A mask of 5 means 1 and 4 samples: a
      // colour format then gets MultisampleX4, and also MultisampleResolve because 5 without the 1
      // bit is still nonzero.
      VkSampleCountFlags counts = image.sampleCounts;
      if (counts & VK_SAMPLE_COUNT_2_BIT) out.flags = out.flags | TextureFormatFeatureFlags::MultisampleX2;
      if (counts & VK_SAMPLE_COUNT_4_BIT) out.flags = out.flags | TextureFormatFeatureFlags::MultisampleX4;
      if (counts & VK_SAMPLE_COUNT_8_BIT) out.flags = out.flags | TextureFormatFeatureFlags::MultisampleX8;
      if (counts & VK_SAMPLE_COUNT_16_BIT) out.flags = out.flags | TextureFormatFeatureFlags::MultisampleX16;
      // Resolving is reported for colour formats only; a depth-stencil format can have multisample
      // flags and still lack this one.
      if (!depth_stencil && (counts & ~VK_SAMPLE_COUNT_1_BIT)) {
        out.flags = out.flags | TextureFormatFeatureFlags::MultisampleResolve;
      }
    }
  }
  return out;
}

}  // namespace

// Returns the filled adapter, or nullopt with why set to a message that names the device. On
// success why is left as it was.
std::optional<AdapterImpl> describe_adapter(const std::shared_ptr<InstanceShared>& instance, VkPhysicalDevice physical,
                                            std::string& why) {
  AdapterImpl adapter;
  adapter.instance = instance;
  adapter.physical = physical;

  // One call fills all three structures through the pNext chain, so each needs its sType set and
  // must stay in scope until the call returns. The values from maintenance4 and properties12 are
  // used only after the version check below has passed.
  VkPhysicalDeviceMaintenance4Properties maintenance4{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_PROPERTIES};
  VkPhysicalDeviceVulkan12Properties properties12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_PROPERTIES};
  properties12.pNext = &maintenance4;
  VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
  properties.pNext = &properties12;
  vkGetPhysicalDeviceProperties2(physical, &properties);
  adapter.properties = properties.properties;
  const VkPhysicalDeviceProperties& p = properties.properties;
  // A packed version keeps major above minor above patch, so a plain integer comparison orders
  // them: 1.2.200 is below 1.3.0 despite its higher patch number.
  if (p.apiVersion < VK_API_VERSION_1_3) {
    why = fmt::format("{} offers Vulkan {}.{}, not 1.3", p.deviceName, VK_API_VERSION_MAJOR(p.apiVersion),
                      VK_API_VERSION_MINOR(p.apiVersion));
    return std::nullopt;
  }

  // The same chaining as for the properties. The structures start zeroed apart from sType, so a
  // feature reads as absent unless the driver sets it.
  VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  VkPhysicalDeviceVulkan12Features features12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
  features12.pNext = &features13;
  VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
  features.pNext = &features12;
  vkGetPhysicalDeviceFeatures2(physical, &features);
  // All three are mandatory, and the one message covers whichever is missing. Support is only
  // tested here; Vulkan still wants each feature enabled when the logical device is made.
  if (!features13.dynamicRendering || !features13.synchronization2 || !features12.timelineSemaphore) {
    why = fmt::format("{} lacks dynamic rendering, synchronization2 or timeline semaphores", p.deviceName);
    return std::nullopt;
  }
  // These two are optional: their values are recorded and their absence does not reject the
  // device.
  adapter.anisotropy = features.features.samplerAnisotropy;
  adapter.independent_blend = features.features.independentBlend;

  // The usual Vulkan pair of calls: the first, with a null array, yields the count, and the second
  // fills storage of that size.
  std::uint32_t family_count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, nullptr);
  std::vector<VkQueueFamilyProperties> families(family_count);
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, families.data());
  auto graphics = std::find_if(families.begin(), families.end(), [](const VkQueueFamilyProperties& family) {
    return (family.queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0;
  });
  if (graphics == families.end()) {
    why = fmt::format("{} has no graphics queue", p.deviceName);
    return std::nullopt;
  }
  // Vulkan names a queue family by its position in this array, so the distance from the start is
  // the index itself. If family 0 only transfers and family 1 has graphics, the result is 1.
  adapter.queue_family = static_cast<std::uint32_t>(graphics - families.begin());

  std::uint32_t extension_count = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &extension_count, nullptr);
  std::vector<VkExtensionProperties> extensions(extension_count);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &extension_count, extensions.data());
  // Extensions are noted rather than demanded, so a device without a swapchain still yields an
  // adapter.
  for (const auto& extension : extensions) {
    if (std::strcmp(extension.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0) adapter.swapchain_extension = true;
    if (std::strcmp(extension.extensionName, VK_KHR_SWAPCHAIN_MUTABLE_FORMAT_EXTENSION_NAME) == 0) {
      adapter.mutable_format_extension = true;
    }
  }

  vkGetPhysicalDeviceMemoryProperties(physical, &adapter.memory);

  AdapterInfo& info = adapter.info;
  info.name = p.deviceName;
  info.vendor = p.vendorID;
  info.device = p.deviceID;
  info.device_type = device_type(p.deviceType);
  info.driver = properties12.driverName;
  info.driver_info = properties12.driverInfo;
  info.backend = Backend::Vulkan;

  const VkPhysicalDeviceLimits& l = p.limits;
  Limits& limits = adapter.limits;
  limits.max_texture_dimension_1d = l.maxImageDimension1D;
  // One limit has to hold for plain 2D images, cube faces and render targets alike, so the
  // smallest of the four wins: images of 32768 with framebuffers of 16384 give 16384.
  limits.max_texture_dimension_2d = std::min(
      {l.maxImageDimension2D, l.maxImageDimensionCube, l.maxFramebufferWidth, l.maxFramebufferHeight});
  limits.max_texture_dimension_3d = l.maxImageDimension3D;
  limits.max_texture_array_layers = l.maxImageArrayLayers;
  // The cap applies only from above: a device with 32 descriptor sets reports 8, one with 4
  // reports 4. The explicit template argument gives both operands one type, which std::min needs.
  limits.max_bind_groups = std::min<std::uint64_t>(l.maxBoundDescriptorSets, 8);
  limits.max_bindings_per_bind_group = 1000;
  limits.max_dynamic_uniform_buffers_per_pipeline_layout = l.maxDescriptorSetUniformBuffersDynamic;
  limits.max_dynamic_storage_buffers_per_pipeline_layout = l.maxDescriptorSetStorageBuffersDynamic;
  limits.max_sampled_textures_per_shader_stage = l.maxPerStageDescriptorSampledImages;
  limits.max_samplers_per_shader_stage = l.maxPerStageDescriptorSamplers;
  limits.max_storage_buffers_per_shader_stage = l.maxPerStageDescriptorStorageBuffers;
  limits.max_uniform_buffers_per_shader_stage = l.maxPerStageDescriptorUniformBuffers;
  limits.max_uniform_buffer_binding_size = l.maxUniformBufferRange;
  limits.max_storage_buffer_binding_size = l.maxStorageBufferRange;
  limits.max_vertex_buffers = std::min<std::uint64_t>(l.maxVertexInputBindings, 16);
  // The base limits have no field for the largest buffer, so this one comes from the maintenance4
  // structure chained above.
  limits.max_buffer_size = maintenance4.maxBufferSize;
  limits.max_vertex_attributes = std::min<std::uint64_t>(l.maxVertexInputAttributes, 32);
  limits.max_vertex_buffer_array_stride = l.maxVertexInputBindingStride;
  limits.min_uniform_buffer_offset_alignment = l.minUniformBufferOffsetAlignment;
  limits.min_storage_buffer_offset_alignment = l.minStorageBufferOffsetAlignment;
  limits.max_inter_stage_shader_components = l.maxVertexOutputComponents;
  limits.max_color_attachments = std::min<std::uint64_t>(l.maxColorAttachments, 8);
  limits.max_color_attachment_bytes_per_sample = 64;

  // The enum value doubles as the index into formats and format_features, and
  // texture_format_features relies on that. A format with no usable candidate leaves both of its
  // entries at their defaults.
  for (int i = 0; i < kTextureFormatCount; ++i) {
    auto format = static_cast<TextureFormat>(i);
    // The first Vulkan format the device supports wins.
    for (VkFormat candidate : vk_format_candidates(format)) {
      VkFormatProperties format_properties{};
      vkGetPhysicalDeviceFormatProperties(physical, candidate, &format_properties);
      // A colour format qualifies by being sampleable; whether it can also be rendered to shows up
      // later in its allowed usages. A depth-stencil format has to be usable as an attachment.
      VkFormatFeatureFlags needed = is_depth_stencil(format) ? VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT
                                                             : VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
      if (format_properties.optimalTilingFeatures & needed) {
        adapter.formats[i] = candidate;
        adapter.format_features[i] = format_features(physical, format, candidate);
        break;
      }
    }
  }

  Features offered = Features::TextureAdapterSpecificFormatFeatures;
  if (features.features.textureCompressionBC) offered = offered | Features::TextureCompressionBc;
  // Reads the table the loop above has filled, so it gives meaningful answers only from here on.
  auto filterable = [&](TextureFormat format) {
    return contains(adapter.format_features[static_cast<int>(format)].flags, TextureFormatFeatureFlags::Filterable);
  };
  // The single feature speaks for all three formats. A device that filters R32Float and Rg32Float
  // but not Rgba32Float is not offered it.
  if (filterable(TextureFormat::R32Float) && filterable(TextureFormat::Rg32Float) &&
      filterable(TextureFormat::Rgba32Float)) {
    offered = offered | Features::Float32Filterable;
  }
  adapter.features = offered;
  return adapter;
}

}  // namespace detail

const AdapterInfo& Adapter::info() const { return impl_->info; }
Features Adapter::features() const { return impl_->features; }
const Limits& Adapter::limits() const { return impl_->limits; }

// For a format the device could not provide, this returns the entry describe_adapter left
// untouched, not an error.
TextureFormatFeatures Adapter::texture_format_features(TextureFormat format) const {
  return impl_->format_features[static_cast<int>(format)];
}

}  // namespace gpu

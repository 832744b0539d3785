// The driver's pipeline cache of a device, kept in the device's cache folder:
// read when the device is made, written back when it goes if pipelines were
// changed. A file made by another driver or device, or damaged, is not given to
// the driver; the device starts with an empty cache and replaces the file.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "disk_cache.hpp"
#include "vulkan_shared.hpp"

namespace gpu::detail {
namespace {

constexpr std::string_view kPipelineCacheLog = "gpu::cache";
constexpr std::string_view kMagic = "OSTRLPC1";

std::string cache_path(const DeviceShared& device) {
  const VkPhysicalDeviceProperties& p = device.adapter->properties;
  return fmt::format("{}/pipelines-{:04x}-{:04x}.bin", device.cache_folder, p.vendorID, p.deviceID);
}

// The header the driver writes first (the Vulkan pipeline cache header, version one).
bool made_for(const std::vector<std::uint8_t>& data, const VkPhysicalDeviceProperties& properties) {
  constexpr std::size_t kHeader = 16 + VK_UUID_SIZE;
  if (data.size() < kHeader) return false;
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 | std::uint32_t{data[at + 2]} << 16 |
           std::uint32_t{data[at + 3]} << 24;
  };
  return u32(0) >= kHeader && u32(0) <= data.size() && u32(4) == VK_PIPELINE_CACHE_HEADER_VERSION_ONE &&
         u32(8) == properties.vendorID && u32(12) == properties.deviceID &&
         std::memcmp(&data[16], properties.pipelineCacheUUID, VK_UUID_SIZE) == 0;
}

// The devices whose cache is written when they go, for a process that ends
// without destroying them.
struct LiveCaches {
  std::mutex mutex;
  std::vector<DeviceShared*> devices;
};
LiveCaches& live_caches() {
  static LiveCaches caches;
  return caches;
}

}  // namespace

void DeviceShared::forget_pipeline_cache_owner() {
  LiveCaches& caches = live_caches();
  std::lock_guard lock(caches.mutex);
  std::erase(caches.devices, this);
}

void DeviceShared::load_pipeline_cache() {
  if (cache_folder.empty()) return;
  std::optional<std::vector<std::uint8_t>> data = read_cache_file(cache_path(*this), kMagic);
  if (data && !made_for(*data, adapter->properties)) {
    base::log::debug(kPipelineCacheLog, "Pipeline cache {} is for another driver; it is replaced", cache_path(*this));
    data.reset();
  }
  VkPipelineCacheCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
  if (data) {
    info.initialDataSize = data->size();
    info.pInitialData = data->data();
  }
  if (vkCreatePipelineCache(device, &info, nullptr, &pipeline_cache) != VK_SUCCESS) {
    pipeline_cache = VK_NULL_HANDLE;
    return;
  }
  if (data) loaded_cache_hash = cache_hash(*data);
  LiveCaches& caches = live_caches();
  std::lock_guard lock(caches.mutex);
  caches.devices.push_back(this);
}

void DeviceShared::save_pipeline_cache() {
  if (pipeline_cache == VK_NULL_HANDLE) return;
  std::size_t size = 0;
  if (vkGetPipelineCacheData(device, pipeline_cache, &size, nullptr) != VK_SUCCESS) return;
  std::vector<std::uint8_t> data(size);
  if (vkGetPipelineCacheData(device, pipeline_cache, &size, data.data()) != VK_SUCCESS) return;
  data.resize(size);
  // Unchanged since it was read (every pipeline was found in it): nothing to write.
  if (loaded_cache_hash == cache_hash(data)) return;
  write_cache_file(cache_path(*this), kMagic, data);
}

}  // namespace gpu::detail

namespace gpu {

void save_pipeline_caches() {
  detail::LiveCaches& caches = detail::live_caches();
  std::lock_guard lock(caches.mutex);
  for (detail::DeviceShared* device : caches.devices) device->save_pipeline_cache();
}

}  // namespace gpu

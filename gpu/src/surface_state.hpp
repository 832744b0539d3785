#pragma once
// What a window surface and its swap chains share, for the surface's own
// code and for the making of a surface from a window.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "gpu/device.hpp"
#include "gpu/surface.hpp"
#include "vulkan_shared.hpp"

struct SDL_Window;

namespace gpu::detail {

// The Vulkan surface itself, shared by the surface and its swap chains so that it
// is destroyed after the last of them.
struct SurfaceHandle {
  std::shared_ptr<InstanceShared> instance;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  std::shared_ptr<void> keep_alive;
  ~SurfaceHandle() {
    if (surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance->instance, surface, nullptr);
  }
};

struct SwapchainShared {
  std::shared_ptr<DeviceShared> device;
  std::shared_ptr<SurfaceHandle> surface;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<VkImage> images;
  std::vector<VkSemaphore> present_semaphores;  // one per image
  VkFormat vk_format = VK_FORMAT_UNDEFINED;
  Extent3d size;
  SurfaceConfiguration configuration;

  ~SwapchainShared() {
    {
      std::lock_guard lock(device->queue_mutex);
      std::lock_guard queue(device->vk_queue_mutex);
      vkQueueWaitIdle(device->queue);
    }
    for (VkSemaphore semaphore : present_semaphores) vkDestroySemaphore(device->device, semaphore, nullptr);
    if (swapchain != VK_NULL_HANDLE) vkDestroySwapchainKHR(device->device, swapchain, nullptr);
  }
};

struct SurfaceImpl {
  std::shared_ptr<SurfaceHandle> handle;
  SDL_Window* window = nullptr;

  std::mutex mutex;
  std::shared_ptr<DeviceShared> device;
  std::optional<SurfaceConfiguration> configuration;
  std::shared_ptr<SwapchainShared> swapchain;
  bool outdated = false;
  std::vector<VkSemaphore> free_acquire;
  std::deque<std::pair<std::uint64_t, VkSemaphore>> used_acquire;  // (consuming submission, semaphore)
  std::deque<std::uint64_t> presented;                             // submissions of recent presents

  ~SurfaceImpl() {
    swapchain.reset();
    if (device) {
      {
        std::lock_guard lock(device->queue_mutex);
        std::lock_guard queue(device->vk_queue_mutex);
        vkQueueWaitIdle(device->queue);
      }
      for (VkSemaphore semaphore : free_acquire) vkDestroySemaphore(device->device, semaphore, nullptr);
      for (auto& [index, semaphore] : used_acquire) vkDestroySemaphore(device->device, semaphore, nullptr);
    }
  }
};

struct SurfaceFrame {
  std::shared_ptr<SurfaceImpl> surface;
  std::shared_ptr<SwapchainShared> swapchain;
  std::uint32_t image_index = 0;
  Texture texture{nullptr};
  bool suboptimal = false;
  bool presented = false;
};

}  // namespace gpu::detail

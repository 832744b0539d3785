// vulkan_start: opens a full-screen window, makes a Vulkan instance, device,
// surface and swap chain, clears one image and presents it, then prints
// "First frame rendered <ms>ms after the process started" and
// waits for a key, a click or a close. Nothing else: its start-up time is what
// any Vulkan program on this machine pays before its first picture.
//
//   vulkan_start [ignored arguments]
#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>
#include <vulkan/vulkan.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Milliseconds since the process was started, from its start time in /proc.
double since_process_start_ms() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the program's name in parentheses, and the name may itself hold spaces or
  // parentheses. Searching for the last ")" skips it whole, so counting by spaces is reliable from
  // there on.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Steps over the parenthesis and the space after it, to the first character of field 3.
  std::size_t at = close + 2;
  // Field 22 (starttime) is the 20th after the name.
  for (int field = 3; field < 22 && at != std::string::npos; ++field) at = text.find(' ', at) + 1;
  const double start_ticks = std::stod(text.substr(at));
  timespec now{};
  // The start time in /proc counts from boot and includes time spent suspended. CLOCK_BOOTTIME
  // counts the same way, while CLOCK_MONOTONIC would leave the suspended time out.
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  // With 100 ticks a second, a start at tick 12345 is 123.45 s after boot; if the clock now reads
  // 123.70 s the result is 250 ms. The start is only known to a whole tick, 10 ms in that case.
  return (now.tv_sec + now.tv_nsec / 1e9 - start_ticks / ticks) * 1e3;
}

// Returns 1 so that main can report and leave in one statement. SDL failures keep the default
// result and print 0; their reason is in the SDL text at the end.
int fail(const char* what, VkResult result = VK_SUCCESS) {
  std::fprintf(stderr, "vulkan_start: %s failed (%d) %s\n", what, static_cast<int>(result), SDL_GetError());
  return 1;
}

}  // namespace

// The order follows what each Vulkan object needs: the window names the instance extensions, the
// surface needs the instance, the choice of device needs the surface, and the swap chain needs
// both device and surface.
int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init");
  // The desktop full-screen mode takes the desktop's size, so 640 by 480 doesn't decide the size
  // of the picture.
  SDL_Window* window = SDL_CreateWindow("vulkan_start", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                        SDL_WINDOW_VULKAN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (window == nullptr) return fail("SDL_CreateWindow");

  unsigned extension_count = 0;
  // The first call only gives the count, the second fills the array. The names depend on the
  // window system in use, so they are asked for instead of being written here.
  SDL_Vulkan_GetInstanceExtensions(window, &extension_count, nullptr);
  std::vector<const char*> extensions(extension_count);
  SDL_Vulkan_GetInstanceExtensions(window, &extension_count, extensions.data());
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.apiVersion = VK_API_VERSION_1_3;
  VkInstanceCreateInfo instance_info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  instance_info.pApplicationInfo = &app;
  instance_info.enabledExtensionCount = extension_count;
  instance_info.ppEnabledExtensionNames = extensions.data();
  VkInstance instance = VK_NULL_HANDLE;
  if (VkResult r = vkCreateInstance(&instance_info, nullptr, &instance); r != VK_SUCCESS)
    return fail("vkCreateInstance", r);
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  if (!SDL_Vulkan_CreateSurface(window, instance, &surface)) return fail("SDL_Vulkan_CreateSurface");

  // The first device with a queue that draws and presents to the window.
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance, &count, devices.data());
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  std::uint32_t family = 0;
  for (VkPhysicalDevice candidate : devices) {
    std::uint32_t families = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
    std::vector<VkQueueFamilyProperties> properties(families);
    vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, properties.data());
    // The test on physical ends the loop at the first match, so a later family can't replace the
    // one chosen.
    for (std::uint32_t i = 0; i < families && physical == VK_NULL_HANDLE; ++i) {
      VkBool32 presents = VK_FALSE;
      vkGetPhysicalDeviceSurfaceSupportKHR(candidate, i, surface, &presents);
      // One family must both draw and present, because a single queue does all the work below. A
      // device that offers the two only in separate families is passed over.
      if ((properties[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && presents) physical = candidate, family = i;
    }
    if (physical != VK_NULL_HANDLE) break;
  }
  if (physical == VK_NULL_HANDLE) return fail("finding a device that presents");

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue_info{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queue_info.queueFamilyIndex = family;
  queue_info.queueCount = 1;
  queue_info.pQueuePriorities = &priority;
  // Presenting is an extension of the device, apart from the instance's surface extensions. A
  // device without it makes vkCreateDevice fail.
  const char* swapchain_extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
  VkDeviceCreateInfo device_info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  device_info.queueCreateInfoCount = 1;
  device_info.pQueueCreateInfos = &queue_info;
  device_info.enabledExtensionCount = 1;
  device_info.ppEnabledExtensionNames = &swapchain_extension;
  VkDevice device = VK_NULL_HANDLE;
  if (VkResult r = vkCreateDevice(physical, &device_info, nullptr, &device); r != VK_SUCCESS)
    return fail("vkCreateDevice", r);
  VkQueue queue = VK_NULL_HANDLE;
  vkGetDeviceQueue(device, family, 0, &queue);

  VkSurfaceCapabilitiesKHR capabilities{};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, surface, &capabilities);
  std::uint32_t format_count = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &format_count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(format_count);
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &format_count, formats.data());
  // The swap chain takes the first format, so the list must hold at least one.
  if (formats.empty()) return fail("vkGetPhysicalDeviceSurfaceFormatsKHR");
  int width = 0, height = 0;
  SDL_Vulkan_GetDrawableSize(window, &width, &height);
  VkSwapchainCreateInfoKHR swapchain_info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
  swapchain_info.surface = surface;
  // Asks for two images, or more if the surface demands it: a minimum of 1 gives 2, a minimum of 3
  // gives 3.
  swapchain_info.minImageCount = std::max(2u, capabilities.minImageCount);
  swapchain_info.imageFormat = formats[0].format;
  swapchain_info.imageColorSpace = formats[0].colorSpace;
  // A current width of UINT32_MAX means the surface has no size of its own and takes that of the
  // swap chain; the window's size in pixels is used then. Otherwise the surface's own extent is
  // taken.
  swapchain_info.imageExtent = capabilities.currentExtent.width != UINT32_MAX
                                   ? capabilities.currentExtent
                                   : VkExtent2D{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  swapchain_info.imageArrayLayers = 1;
  // The transfer usage is required by vkCmdClearColorImage, which writes to the image directly
  // without a render pass.
  swapchain_info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  swapchain_info.preTransform = capabilities.currentTransform;
  swapchain_info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  // FIFO is the one mode that every surface able to present must support, so the modes needn't be
  // queried.
  swapchain_info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
  swapchain_info.clipped = VK_TRUE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  if (VkResult r = vkCreateSwapchainKHR(device, &swapchain_info, nullptr, &swapchain); r != VK_SUCCESS) {
    return fail("vkCreateSwapchainKHR", r);
  }
  std::uint32_t image_count = 0;
  // The driver may create more images than the minimum asked for, so the real count is read back
  // before the handles.
  vkGetSwapchainImagesKHR(device, swapchain, &image_count, nullptr);
  std::vector<VkImage> images(image_count);
  vkGetSwapchainImagesKHR(device, swapchain, &image_count, images.data());

  // One clear of the acquired image, then present.
  VkSemaphoreCreateInfo semaphore_info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  // The first semaphore is signalled when the image is acquired and awaited by the submit; the
  // second is signalled by the submit and awaited by the present.
  VkSemaphore acquired = VK_NULL_HANDLE, drawn = VK_NULL_HANDLE;
  vkCreateSemaphore(device, &semaphore_info, nullptr, &acquired);
  vkCreateSemaphore(device, &semaphore_info, nullptr, &drawn);
  std::uint32_t index = 0;
  // Waits without a time limit. A suboptimal result still delivers a usable image, so it isn't
  // treated as a failure.
  if (VkResult r = vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &index);
      r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
    return fail("vkAcquireNextImageKHR", r);
  }
  VkCommandPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  // Command buffers may only be submitted to a queue of their pool's family, so this must be the
  // family the queue came from.
  pool_info.queueFamilyIndex = family;
  VkCommandPool pool = VK_NULL_HANDLE;
  vkCreateCommandPool(device, &pool_info, nullptr, &pool);
  VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  allocate.commandPool = pool;
  allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  allocate.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  vkAllocateCommandBuffers(device, &allocate, &commands);
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands, &begin);
  // The colour aspect, one mip level from level 0 and one layer from layer 0, which is all a swap
  // chain image has here. Both barriers and the clear use it.
  const VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkImageMemoryBarrier to_clear{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  to_clear.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  // Starting from the undefined layout lets the old contents be dropped, which is fine because the
  // clear overwrites every pixel.
  to_clear.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  to_clear.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  to_clear.srcQueueFamilyIndex = to_clear.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  to_clear.image = images[index];
  to_clear.subresourceRange = whole;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &to_clear);
  const VkClearColorValue color{{0.125f, 0.125f, 0.125f, 1.0f}};
  vkCmdClearColorImage(commands, images[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &color, 1, &whole);
  // The copy keeps the image, the range and the ignored queue families; only the access masks and
  // layouts change. Its old layout must be the one the clear left the image in.
  VkImageMemoryBarrier to_present = to_clear;
  to_present.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  // No later access on this queue has to see the write; the semaphore given to the present takes
  // care of that.
  to_present.dstAccessMask = 0;
  to_present.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  to_present.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &to_present);
  vkEndCommandBuffer(commands);
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
  VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &acquired;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &drawn;
  if (VkResult r = vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS) return fail("vkQueueSubmit", r);
  VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
  present.waitSemaphoreCount = 1;
  present.pWaitSemaphores = &drawn;
  present.swapchainCount = 1;
  present.pSwapchains = &swapchain;
  present.pImageIndices = &index;
  if (VkResult r = vkQueuePresentKHR(queue, &present); r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
    return fail("vkQueuePresentKHR", r);
  }
  // Waits until the queue has finished the clear, so the printed time covers the GPU's work and
  // not only the calls that queued it.
  vkQueueWaitIdle(queue);
  std::printf("First frame rendered %.1fms after the process started\n", since_process_start_ms());
  // The program now blocks until input arrives. When standard output is a pipe it is buffered, and
  // a reader would not see the line before the exit without this flush.
  std::fflush(stdout);

  // SDL_WaitEvent returns 0 on an error, which ends the wait as well.
  for (SDL_Event event; SDL_WaitEvent(&event);) {
    if (event.type == SDL_QUIT || event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN) break;
  }
  // Nothing may be destroyed while the device still uses it. The objects then go in reverse order
  // of dependence: the device's own before the device, the surface after its swap chain but before
  // the instance, the window last. The command buffer is freed with its pool, and the images
  // belong to the swap chain.
  vkDeviceWaitIdle(device);
  vkDestroyCommandPool(device, pool, nullptr);
  vkDestroySemaphore(device, acquired, nullptr);
  vkDestroySemaphore(device, drawn, nullptr);
  vkDestroySwapchainKHR(device, swapchain, nullptr);
  vkDestroyDevice(device, nullptr);
  vkDestroySurfaceKHR(instance, surface, nullptr);
  vkDestroyInstance(instance, nullptr);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// Window surfaces: capabilities, the swap chain, acquiring images (remaking
// an out-of-date swap chain) and presenting them. Making a surface for a
// window is in window_surface.cpp, so that programs that never open a
// window do not link the windowing library.
#include "gpu/surface.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "surface_state.hpp"

namespace gpu {
namespace detail {
namespace {

// Modes without a counterpart here give nullopt, and capabilities() leaves them out.
std::optional<PresentMode> present_mode(VkPresentModeKHR mode) {
  switch (mode) {
    case VK_PRESENT_MODE_FIFO_KHR: return PresentMode::Fifo;
    case VK_PRESENT_MODE_FIFO_RELAXED_KHR: return PresentMode::FifoRelaxed;
    case VK_PRESENT_MODE_IMMEDIATE_KHR: return PresentMode::Immediate;
    case VK_PRESENT_MODE_MAILBOX_KHR: return PresentMode::Mailbox;
    default: return std::nullopt;
  }
}

VkCompositeAlphaFlagBitsKHR vk_alpha(CompositeAlphaMode mode) {
  switch (mode) {
    case CompositeAlphaMode::Opaque: return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    case CompositeAlphaMode::PreMultiplied: return VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR;
    case CompositeAlphaMode::PostMultiplied: return VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR;
    case CompositeAlphaMode::Inherit: return VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    // Auto has no bit of its own; rebuild_locked searches for a supported mode in that case and
    // does not rely on the opaque value returned below.
    case CompositeAlphaMode::Auto: break;
  }
  return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

// Makes a swap chain from the stored configuration. The caller holds surface.mutex and has set
// both configuration and device. The new chain is built aside and stored only at the end, so after
// a failure surface.swapchain and the outdated flag are as before.
base::Result<void, Error> rebuild_locked(SurfaceImpl& surface) {
  const SurfaceConfiguration& config = *surface.configuration;
  DeviceShared& device = *surface.device;
  VkPhysicalDevice physical = device.adapter->physical;
  VkSurfaceCapabilitiesKHR caps{};
  VkResult result = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, surface.handle->surface, &caps);
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR"));

  VkExtent2D extent{config.width, config.height};
  // std::clamp needs its lower bound not to exceed its upper one, hence the std::max. A width of
  // 5000 with limits 1 and 3840 becomes 3840.
  extent.width = std::clamp(extent.width, caps.minImageExtent.width,
                            std::max(caps.minImageExtent.width, caps.maxImageExtent.width));
  extent.height = std::clamp(extent.height, caps.minImageExtent.height,
                             std::max(caps.minImageExtent.height, caps.maxImageExtent.height));
  // A minimised window can report a largest extent of zero, which brings the clamped size to zero,
  // and Vulkan forbids a swap chain of that size.
  if (extent.width == 0 || extent.height == 0) {
    return std::unexpected(Error(ErrorKind::Surface, "the window has no area to present to"));
  }
  std::uint32_t latency = std::clamp<std::uint32_t>(config.desired_maximum_frame_latency, 1, 2);
  // One image more than the frames in flight, but no fewer than the surface demands: latency 2
  // with a minimum of 2 gives 3 images. A maxImageCount of 0 means no upper limit; a maximum of 2
  // would cut the 3 back to 2.
  std::uint32_t images = std::max(caps.minImageCount, latency + 1);
  if (caps.maxImageCount != 0) images = std::min(images, caps.maxImageCount);

  std::uint32_t mode_count = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface.handle->surface, &mode_count, nullptr);
  std::vector<VkPresentModeKHR> modes(mode_count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface.handle->surface, &mode_count, modes.data());
  auto offered = [&](VkPresentModeKHR mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); };
  VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
  switch (config.present_mode) {
    case PresentMode::AutoVsync:
    case PresentMode::Fifo: mode = VK_PRESENT_MODE_FIFO_KHR; break;
    case PresentMode::FifoRelaxed: mode = VK_PRESENT_MODE_FIFO_RELAXED_KHR; break;
    case PresentMode::Immediate: mode = VK_PRESENT_MODE_IMMEDIATE_KHR; break;
    case PresentMode::Mailbox: mode = VK_PRESENT_MODE_MAILBOX_KHR; break;
    // Prefers mailbox, which does not tear, then immediate, and ends at FIFO, which Vulkan
    // requires surfaces to support. Only the automatic modes choose for the caller; a mode asked
    // for by name is an error when it is not offered.
    case PresentMode::AutoNoVsync:
      mode = offered(VK_PRESENT_MODE_MAILBOX_KHR)     ? VK_PRESENT_MODE_MAILBOX_KHR
             : offered(VK_PRESENT_MODE_IMMEDIATE_KHR) ? VK_PRESENT_MODE_IMMEDIATE_KHR
                                                      : VK_PRESENT_MODE_FIFO_KHR;
      break;
  }
  if (!offered(mode)) return std::unexpected(Error(ErrorKind::Surface, "the surface does not offer that present mode"));

  VkCompositeAlphaFlagBitsKHR alpha = vk_alpha(config.alpha_mode);
  // An unsupported alpha mode is replaced, not refused, by the first supported one in this order,
  // starting with opaque.
  if (config.alpha_mode == CompositeAlphaMode::Auto || !(caps.supportedCompositeAlpha & alpha)) {
    for (VkCompositeAlphaFlagBitsKHR candidate :
         {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
          VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
      if (caps.supportedCompositeAlpha & candidate) {
        alpha = candidate;
        break;
      }
    }
  }

  auto swapchain = std::make_shared<SwapchainShared>();
  swapchain->device = surface.device;
  swapchain->surface = surface.handle;
  swapchain->vk_format = device.adapter->vk_format(config.format);
  swapchain->size = {extent.width, extent.height, 1};
  swapchain->configuration = config;

  // The image's own format must be in the list too, so it goes first. Further formats are added
  // only when they match the configured one after remove_srgb, and repeating the configured format
  // adds nothing.
  std::vector<VkFormat> view_formats{swapchain->vk_format};
  for (TextureFormat format : config.view_formats) {
    if (format != config.format && remove_srgb(format) == remove_srgb(config.format)) {
      view_formats.push_back(device.adapter->vk_format(format));
    }
  }
  bool mutable_format = view_formats.size() > 1 && device.adapter->mutable_format_extension;
  if (view_formats.size() > 1 && !mutable_format) {
    base::log::warn(kLogTarget, "the driver cannot view window images in other formats; view formats ignored");
    // Clears the copy kept by this swap chain, from which get_current_texture fills the texture's
    // view formats. The surface's own configuration keeps the request.
    swapchain->configuration.view_formats.clear();
  }
  VkImageFormatListCreateInfo format_list{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
  format_list.viewFormatCount = static_cast<std::uint32_t>(view_formats.size());
  // The create info only points at this list and its vector, so both must stay alive until
  // vkCreateSwapchainKHR returns.
  format_list.pViewFormats = view_formats.data();

  VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
  if (mutable_format) {
    info.flags = VK_SWAPCHAIN_CREATE_MUTABLE_FORMAT_BIT_KHR;
    info.pNext = &format_list;
  }
  info.surface = surface.handle->surface;
  info.minImageCount = images;
  info.imageFormat = swapchain->vk_format;
  // Matches capabilities(), which lists only formats offered with this colour space.
  info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  info.imageUsage = vk_texture_usage(config.usage, false);
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = alpha;
  info.presentMode = mode;
  info.clipped = VK_TRUE;
  // Passing the old chain lets the driver reuse its resources and retires it. Frames and textures
  // taken from it hold their own reference to it.
  info.oldSwapchain = surface.swapchain ? surface.swapchain->swapchain : VK_NULL_HANDLE;
  result = vkCreateSwapchainKHR(device.device, &info, nullptr, &swapchain->swapchain);
  if (result != VK_SUCCESS) {
    swapchain->swapchain = VK_NULL_HANDLE;
    return std::unexpected(vk_error(result, "vkCreateSwapchainKHR"));
  }
  std::uint32_t count = 0;
  vkGetSwapchainImagesKHR(device.device, swapchain->swapchain, &count, nullptr);
  swapchain->images.resize(count);
  vkGetSwapchainImagesKHR(device.device, swapchain->swapchain, &count, swapchain->images.data());
  // One semaphore per image, not per frame: a present may still be waiting on its semaphore until
  // the same image has been acquired again, so the image index decides which one can be reused.
  for (std::uint32_t i = 0; i < count; ++i) {
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkSemaphore created = VK_NULL_HANDLE;
    result = vkCreateSemaphore(device.device, &semaphore, nullptr, &created);
    if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkCreateSemaphore"));
    swapchain->present_semaphores.push_back(created);
  }
  surface.swapchain = std::move(swapchain);
  surface.outdated = false;
  return {};
}

// Gives a semaphore for the next acquire, reusing one when possible. used_acquire pairs each
// semaphore with the submission that waits on it, in rising order, so the scan can stop at the
// first unfinished one: with 41 and 43 queued and 42 completed, only the first is freed. The
// caller owns the result and must put it in one of the two lists. surface.mutex must be held.
base::Result<VkSemaphore, Error> acquire_semaphore_locked(SurfaceImpl& surface) {
  DeviceShared& device = *surface.device;
  std::uint64_t done = device.completed();
  while (!surface.used_acquire.empty() && surface.used_acquire.front().first <= done) {
    surface.free_acquire.push_back(surface.used_acquire.front().second);
    surface.used_acquire.pop_front();
  }
  if (!surface.free_acquire.empty()) {
    VkSemaphore semaphore = surface.free_acquire.back();
    surface.free_acquire.pop_back();
    return semaphore;
  }
  VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  VkSemaphore semaphore = VK_NULL_HANDLE;
  VkResult result = vkCreateSemaphore(device.device, &info, nullptr, &semaphore);
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkCreateSemaphore"));
  return semaphore;
}

}  // namespace
}  // namespace detail

using detail::SurfaceImpl;

bool Adapter::is_surface_supported(const Surface& surface) const {
  const auto& handle = surface.impl()->handle;
  // A surface handle means something only to the instance that made it, so this is tested before
  // Vulkan is asked about the queue family.
  if (handle->instance != impl_->instance || !impl_->swapchain_extension) return false;
  VkBool32 supported = VK_FALSE;
  if (vkGetPhysicalDeviceSurfaceSupportKHR(impl_->physical, impl_->queue_family, handle->surface, &supported) !=
      VK_SUCCESS) {
    return false;
  }
  return supported == VK_TRUE;
}

// An unsupported surface gives empty lists, which a caller can tell by formats being empty. Each
// Vulkan list is read in two calls, the first for the count and the second for the entries.
SurfaceCapabilities Surface::capabilities(const Adapter& adapter) const {
  SurfaceCapabilities out;
  if (!adapter.is_surface_supported(*this)) return out;
  VkPhysicalDevice physical = adapter.impl()->physical;
  VkSurfaceKHR surface = impl_->handle->surface;
  std::uint32_t count = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(count);
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, formats.data());
  for (const VkSurfaceFormatKHR& format : formats) {
    if (format.colorSpace != VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) continue;
    auto known = detail::surface_format_from_vk(format.format);
    // Keeps the driver's order and lists each known format once.
    if (known && std::find(out.formats.begin(), out.formats.end(), *known) == out.formats.end()) {
      out.formats.push_back(*known);
    }
  }
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, nullptr);
  std::vector<VkPresentModeKHR> modes(count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, modes.data());
  for (VkPresentModeKHR mode : modes) {
    if (auto known = detail::present_mode(mode)) out.present_modes.push_back(*known);
  }
  VkSurfaceCapabilitiesKHR caps{};
  // If this query fails, alpha modes and usages stay empty while formats and present modes are
  // still reported.
  if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, surface, &caps) == VK_SUCCESS) {
    for (auto [bit, mode] : {std::pair{VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, CompositeAlphaMode::Opaque},
                             std::pair{VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, CompositeAlphaMode::PreMultiplied},
                             std::pair{VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, CompositeAlphaMode::PostMultiplied},
                             std::pair{VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, CompositeAlphaMode::Inherit}}) {
      if (caps.supportedCompositeAlpha & bit) out.alpha_modes.push_back(mode);
    }
    if (caps.supportedUsageFlags & VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) {
      out.usages = out.usages | TextureUsage::RenderAttachment;
    }
    if (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) out.usages = out.usages | TextureUsage::CopySrc;
    if (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) out.usages = out.usages | TextureUsage::CopyDst;
    if (caps.supportedUsageFlags & VK_IMAGE_USAGE_SAMPLED_BIT) out.usages = out.usages | TextureUsage::TextureBinding;
  }
  return out;
}

// Checks the request against what the surface offers, then stores it and builds the swap chain.
// Format, usage and size are tested here; the present mode and the final extent are left to
// rebuild_locked, which needs the current limits.
base::Result<void, Error> Surface::configure(const Device& device, const SurfaceConfiguration& configuration) const {
  Adapter adapter = device.adapter();
  if (!adapter.is_surface_supported(*this)) {
    return std::unexpected(Error(ErrorKind::Surface, "the device's adapter cannot present to this surface"));
  }
  SurfaceCapabilities caps = capabilities(adapter);
  if (std::find(caps.formats.begin(), caps.formats.end(), configuration.format) == caps.formats.end()) {
    return std::unexpected(Error(
        ErrorKind::Surface, fmt::format("the surface does not offer format {}", format_name(configuration.format))));
  }
  if (!contains(caps.usages, configuration.usage)) {
    return std::unexpected(Error(ErrorKind::Surface, "the surface does not offer the requested usage"));
  }
  if (configuration.width == 0 || configuration.height == 0) {
    return std::unexpected(Error(ErrorKind::Surface, "a surface cannot be configured with an empty size"));
  }
  std::lock_guard lock(impl_->mutex);
  // The first successful check binds the surface to its device. Configuring again with the same
  // device is allowed, for instance after a resize.
  if (impl_->device && impl_->device != device.shared()) {
    return std::unexpected(Error(ErrorKind::Surface, "the surface is already used by another device"));
  }
  impl_->device = device.shared();
  impl_->configuration = configuration;
  return detail::rebuild_locked(*impl_);
}

base::Result<SurfaceTexture, Error> Surface::get_current_texture() const {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->configuration || !impl_->swapchain) {
    return std::unexpected(Error(ErrorKind::Surface, "the surface has not been configured"));
  }
  detail::DeviceShared& device = *impl_->device;
  std::uint32_t latency = std::clamp<std::uint32_t>(impl_->configuration->desired_maximum_frame_latency, 1, 2);
  // presented holds the submission index of each presented frame, oldest first. With latency 2 and
  // indices 7 and 9 queued, this waits for 7 and leaves one frame in flight, making room for the
  // new one.
  while (impl_->presented.size() >= latency) {
    OSTREL_TRY(device.wait_for(impl_->presented.front()));
    impl_->presented.pop_front();
  }
  if (impl_->outdated) OSTREL_TRY(detail::rebuild_locked(*impl_));

  VkSemaphore semaphore = OSTREL_TRY(detail::acquire_semaphore_locked(*impl_));
  std::uint32_t index = 0;
  VkResult result = VK_ERROR_UNKNOWN;
  // An out-of-date chain is rebuilt once and tried again; a second such result is returned as an
  // error. A suboptimal image is still usable and counts as success.
  for (int attempt = 0; attempt < 2; ++attempt) {
    result = vkAcquireNextImageKHR(device.device, impl_->swapchain->swapchain, UINT64_MAX, semaphore, VK_NULL_HANDLE,
                                   &index);
    if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR) break;
    if (result != VK_ERROR_OUT_OF_DATE_KHR || attempt == 1) break;
    auto rebuilt = detail::rebuild_locked(*impl_);
    if (!rebuilt) {
      // A failed acquire does not signal the semaphore, so it can be handed out again.
      impl_->free_acquire.push_back(semaphore);
      return std::unexpected(rebuilt.error());
    }
  }
  if (result != VK_SUCCESS && result != VK_SUBOPTIMAL_KHR) {
    impl_->free_acquire.push_back(semaphore);
    return std::unexpected(detail::vk_error(result, "vkAcquireNextImageKHR"));
  }

  const auto& swapchain = impl_->swapchain;
  auto texture = std::make_shared<detail::TextureImpl>();
  texture->device = impl_->device;
  texture->label = "surface texture";
  texture->image = swapchain->images[index];
  texture->vk_format = swapchain->vk_format;
  texture->aspects = VK_IMAGE_ASPECT_COLOR_BIT;
  // The same layout as the transition below ends in, so the texture's record agrees with the real
  // image.
  texture->resting = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  texture->size = swapchain->size;
  texture->format = swapchain->configuration.format;
  texture->usage = swapchain->configuration.usage;
  texture->view_formats = swapchain->configuration.view_formats;
  // The image belongs to the swap chain, so the texture keeps the chain alive even after a rebuild
  // replaces it.
  texture->owner = swapchain;
  {
    std::lock_guard queue_lock(device.queue_mutex);
    VkCommandBuffer commands = OSTREL_TRY(device.pending_locked());
    // Starting from the undefined layout drops the image's old contents, so nothing from an
    // earlier frame can be relied on.
    detail::transition(commands, *texture, 0, 1, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_UNDEFINED,
                       VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    device.pending_waits.push_back(semaphore);
    // The next submission will wait on this semaphore. With 41 submitted last it is filed under 42
    // and becomes free once 42 has completed. The queue lock keeps another thread from submitting
    // between adding the wait and reading the index.
    impl_->used_acquire.emplace_back(device.last_submitted + 1, semaphore);
  }
  auto frame = std::make_shared<detail::SurfaceFrame>();
  frame->surface = impl_;
  frame->swapchain = swapchain;
  frame->image_index = index;
  frame->texture = Texture(std::move(texture));
  frame->suboptimal = result == VK_SUBOPTIMAL_KHR;
  return SurfaceTexture(std::move(frame));
}

SurfaceTexture::SurfaceTexture(std::shared_ptr<detail::SurfaceFrame> frame) : frame_(std::move(frame)) {}

// A moved-from object has no frame and does nothing. A failure is dropped because a destructor
// cannot report it.
SurfaceTexture::~SurfaceTexture() {
  // A window system cannot take an acquired image back; an unpresented one is
  // presented as it stands so that the swap chain keeps turning.
  if (frame_ && !frame_->presented) (void)present();
}

const Texture& SurfaceTexture::texture() const { return frame_->texture; }
bool SurfaceTexture::suboptimal() const { return frame_->suboptimal; }

base::Result<void, Error> SurfaceTexture::present() {
  if (!frame_ || frame_->presented)
    return std::unexpected(Error(ErrorKind::Surface, "the frame was presented already"));
  // Set before any step that can fail, so that the destructor does not present the same frame a
  // second time after an error.
  frame_->presented = true;
  SurfaceImpl& surface = *frame_->surface;
  std::lock_guard lock(surface.mutex);
  detail::DeviceShared& device = *surface.device;
  // Signalled by the submission below and waited on by the present, so the image is not shown
  // before its rendering has finished.
  VkSemaphore ready = frame_->swapchain->present_semaphores[frame_->image_index];
  std::uint64_t index = 0;
  VkResult result = VK_SUCCESS;
  {
    std::lock_guard queue_lock(device.queue_mutex);
    // Passes no command buffers of its own. The returned index stands for this frame in presented,
    // where get_current_texture later waits on it.
    index = OSTREL_TRY(device.submit_locked({}, ready));
  }
  {
    // Writes queued meanwhile go into the next submission; the present waits
    // only for this frame's.
    std::lock_guard vk_queue(device.vk_queue_mutex);
    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &ready;
    info.swapchainCount = 1;
    info.pSwapchains = &frame_->swapchain->swapchain;
    info.pImageIndices = &frame_->image_index;
    result = vkQueuePresentKHR(device.queue, &info);
  }
  // Recorded before the result is examined, because the submission went out even when the present
  // failed.
  surface.presented.push_back(index);
  // Neither result is an error for the caller: the flag makes the next get_current_texture rebuild
  // the chain before it acquires.
  if (result == VK_SUBOPTIMAL_KHR || result == VK_ERROR_OUT_OF_DATE_KHR) {
    surface.outdated = true;
    return {};
  }
  if (result != VK_SUCCESS) return std::unexpected(detail::vk_error(result, "vkQueuePresentKHR"));
  return {};
}

}  // namespace gpu

#pragma once
#include <chrono>
// The Vulkan state behind the public handles, shared by every area of the layer.
//
// Lifetime rule: every object that a command buffer uses is retained (as a
// shared_ptr) by that command buffer until its submission has finished on the GPU,
// so dropping a handle never destroys something the GPU still reads. Finished
// submissions are noticed by polling the device's timeline semaphore, on every
// submit and in Device::poll.
//
// Layout rule: a texture rests in one layout chosen from its usage; each copy or
// pass moves the subresources it touches to the layout it needs and back. A full
// memory barrier before every copy and pass orders it after all earlier work.
#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "gpu/buffer.hpp"
#include "gpu/error.hpp"
#include "gpu/format.hpp"
#include "gpu/instance.hpp"
#include "gpu/limits.hpp"
#include "gpu/texture.hpp"
#include "gpu/types.hpp"

namespace gpu::detail {

inline constexpr std::string_view kLogTarget = "ostrel_gpu";
inline constexpr std::string_view kValidationLogTarget = "ostrel_gpu::validation";

std::string_view vk_result_name(VkResult result);
Error vk_error(VkResult result, std::string_view what);
inline Error validation_error(std::string message) { return Error(ErrorKind::Validation, std::move(message)); }

using Retained = std::vector<std::shared_ptr<const void>>;

struct InstanceShared {
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  Backends backends;
  bool validation = false;
  std::string unavailable;  // why there is no Vulkan instance, when there is none
  ~InstanceShared();
};

struct AdapterImpl {
  std::shared_ptr<InstanceShared> instance;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  std::uint32_t queue_family = 0;
  AdapterInfo info;
  Features features = Features::None;
  Limits limits;
  VkPhysicalDeviceProperties properties{};
  VkPhysicalDeviceMemoryProperties memory{};
  bool anisotropy = false;
  bool independent_blend = false;
  bool swapchain_extension = false;
  bool mutable_format_extension = false;
  std::array<VkFormat, kTextureFormatCount> formats{};  // VK_FORMAT_UNDEFINED where unsupported
  std::array<TextureFormatFeatures, kTextureFormatCount> format_features{};

  VkFormat vk_format(TextureFormat format) const { return formats[static_cast<int>(format)]; }
};

// Fills everything but `instance` and `physical`; nullopt for devices that lack
// what the layer needs (Vulkan 1.3 with dynamic rendering, synchronization2,
// timeline semaphores and a graphics queue). `why` says what was missing.
std::optional<AdapterImpl> describe_adapter(const std::shared_ptr<InstanceShared>& instance, VkPhysicalDevice physical,
                                            std::string& why);

struct BufferImpl;

struct PendingMap {
  std::shared_ptr<BufferImpl> buffer;
  std::uint64_t index;  // the submission that must finish first
  MapCallback callback;
  std::optional<Error> error;
};

struct InFlight {
  std::uint64_t index;
  Retained retained;
  std::vector<VkCommandPool> pools;
};

struct DeviceShared {
  std::shared_ptr<AdapterImpl> adapter;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  Limits limits;
  Features features = Features::None;
  VkSemaphore timeline = VK_NULL_HANDLE;

  // Queue state: submission order, the writes queued for the next submission and
  // the semaphores it must wait for. Lock order: queue_mutex, then lifetime_mutex.
  std::mutex queue_mutex;
  std::uint64_t last_submitted = 0;
  std::atomic<std::uint64_t> submitted{0};
  VkCommandPool pending_pool = VK_NULL_HANDLE;
  VkCommandBuffer pending_commands = VK_NULL_HANDLE;
  Retained pending_retained;
  std::vector<VkSemaphore> pending_waits;
  // The queue object itself: every call on it (submit, present, wait) holds this.
  // Lock order: queue_mutex, then vk_queue_mutex. A present holds only this one,
  // so that other threads go on queueing writes while the window system takes a
  // frame (a software driver finishes the frame's rendering inside the present).
  std::mutex vk_queue_mutex;

  std::mutex lifetime_mutex;
  std::deque<InFlight> in_flight;
  std::vector<PendingMap> maps;
  std::vector<VkCommandPool> free_pools;

  std::mutex descriptor_mutex;
  std::vector<VkDescriptorPool> descriptor_pools;

  // What the device compiled, kept under `cache_folder` (empty: nothing kept).
  std::string cache_folder;
  VkPipelineCache pipeline_cache = VK_NULL_HANDLE;
  std::optional<std::uint64_t> loaded_cache_hash;  // of the data read, when a file was read
  void load_pipeline_cache();
  void save_pipeline_cache();
  // Takes the device off the list that save_pipeline_caches() writes.
  void forget_pipeline_cache_owner();

  ~DeviceShared();

  std::uint64_t completed();
  // False when `within` passed first.
  base::Result<bool, Error> wait_for(std::uint64_t index,
                                     std::chrono::nanoseconds within = std::chrono::nanoseconds::max());
  // Releases finished work and runs the map callbacks that are due.
  void maintain();
  base::Result<VkCommandPool, Error> acquire_pool();
  void recycle_pool_now(VkCommandPool pool);  // for pools that never reached the GPU

  // Memory of one of the `required` kinds, preferring `preferred` as well.
  base::Result<VkDeviceMemory, Error> allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                                               VkMemoryPropertyFlags preferred, VkMemoryPropertyFlags* chosen);

  // The command buffer of queued writes; call with queue_mutex held.
  base::Result<VkCommandBuffer, Error> pending_locked();
  // A host-visible buffer with `data`, retained until the next submission finishes.
  base::Result<VkBuffer, Error> staging_locked(std::span<const std::byte> data);
  // Submits queued writes followed by `buffers`; call with queue_mutex held.
  struct Submission {
    VkCommandBuffer commands;
    VkCommandPool pool;
    Retained retained;
  };
  base::Result<std::uint64_t, Error> submit_locked(std::vector<Submission> buffers, VkSemaphore signal);

  base::Result<VkDescriptorSet, Error> allocate_descriptor_set(VkDescriptorSetLayout layout, VkDescriptorPool* pool);
  void free_descriptor_set(VkDescriptorPool pool, VkDescriptorSet set);
};

// Held by Device and Queue handles. When the last of them goes, work still in
// flight is waited for and released, which breaks the cycle between the device and
// the objects its submissions retain.
struct DeviceOwner {
  std::shared_ptr<DeviceShared> shared;
  ~DeviceOwner();
};

struct BufferImpl {
  std::shared_ptr<DeviceShared> device;
  std::string label;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  std::uint64_t size = 0;
  BufferUsage usage = BufferUsage::None;
  std::byte* host = nullptr;  // persistent mapping of host-visible memory

  enum class MapState { Unmapped, Pending, Mapped };
  std::mutex map_mutex;
  MapState map_state = MapState::Unmapped;
  std::uint64_t map_offset = 0;
  std::uint64_t map_size = 0;
  std::vector<std::byte> shadow;  // contents of a mapped-at-creation buffer without host memory

  ~BufferImpl();
};

// Queues a copy of `data` into the buffer ahead of the next submission.
base::Result<void, Error> write_buffer_through_queue(DeviceShared& device, const std::shared_ptr<BufferImpl>& buffer,
                                                     std::uint64_t offset, std::span<const std::byte> data);

struct TextureImpl {
  std::shared_ptr<DeviceShared> device;
  std::string label;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;  // null for window images
  VkFormat vk_format = VK_FORMAT_UNDEFINED;
  VkImageAspectFlags aspects = 0;
  VkImageLayout resting = VK_IMAGE_LAYOUT_GENERAL;
  Extent3d size;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureUsage usage = TextureUsage::None;
  TextureDimension dimension = TextureDimension::D2;
  std::uint32_t sample_count = 1;
  std::vector<TextureFormat> view_formats;
  std::shared_ptr<const void> owner;  // the swap chain of a window image

  ~TextureImpl();
};

struct TextureViewImpl {
  std::shared_ptr<TextureImpl> texture;
  VkImageView view = VK_NULL_HANDLE;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureViewDimension dimension = TextureViewDimension::D2;
  VkImageAspectFlags aspects = 0;
  std::uint32_t base_layer = 0;
  std::uint32_t layer_count = 1;

  ~TextureViewImpl();
};

// The layout a texture rests in between uses.
VkImageLayout resting_layout(TextureUsage usage, bool depth_stencil);
VkImageAspectFlags aspects_of(VkFormat format);
void full_barrier(VkCommandBuffer commands);
void transition(VkCommandBuffer commands, const TextureImpl& texture, std::uint32_t base_layer,
                std::uint32_t layer_count, VkImageAspectFlags aspects, VkImageLayout from, VkImageLayout to);
// Makes host reads of anything the commands wrote valid once the submission has finished.
void host_read_barrier(VkCommandBuffer commands);
base::Result<std::shared_ptr<TextureViewImpl>, Error> make_view(const std::shared_ptr<TextureImpl>& texture,
                                                                const TextureViewDescriptor& descriptor);

// Checks of a buffer-texture copy shared by the encoder and the queue; returns
// the Vulkan region.
base::Result<VkBufferImageCopy, Error> buffer_image_region(const TextureImpl& texture, const ImageCopyTexture& where,
                                                           const ImageDataLayout& layout, const Extent3d& size,
                                                           std::uint64_t buffer_size, bool require_row_alignment);
// Checks of one side of a copy between multisampled textures: a colour
// texture's mip 0 and layer 0, the region inside it.
base::Result<void, Error> multisampled_region(const TextureImpl& texture, const ImageCopyTexture& where,
                                              const Extent3d& size);
// Records a buffer-to-texture copy with its layout changes.
void record_buffer_to_texture(VkCommandBuffer commands, VkBuffer buffer, const TextureImpl& texture,
                              const VkBufferImageCopy& region);

struct SamplerImpl {
  std::shared_ptr<DeviceShared> device;
  VkSampler sampler = VK_NULL_HANDLE;
  ~SamplerImpl();
};

// Enumeration mappings.
VkCompareOp vk_compare(CompareFunction function);
VkStencilOp vk_stencil(StencilOperation operation);
VkBlendFactor vk_blend_factor(BlendFactor factor);
VkBlendOp vk_blend_op(BlendOperation operation);
VkFormat vk_vertex_format(VertexFormat format);
VkImageUsageFlags vk_texture_usage(TextureUsage usage, bool depth_stencil);
VkBufferUsageFlags vk_buffer_usage(BufferUsage usage);
VkShaderStageFlags vk_stages(ShaderStages stages);
// From the format table: the Vulkan format of a format, the Vulkan formats to
// try for it on a device (that one first), and the format a surface's Vulkan
// format stands for, if the format is offered for surfaces.
VkFormat vk_format_of(TextureFormat format);
std::vector<VkFormat> vk_format_candidates(TextureFormat format);
std::optional<TextureFormat> surface_format_from_vk(VkFormat format);

}  // namespace gpu::detail

// Devices: creation with required limits, memory, submissions and their
// completion, the queued-writes command buffer, descriptor pools.
#include "gpu/device.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "vulkan_shared.hpp"

namespace gpu {
namespace detail {

// Everything made from the device has to go before vkDestroyDevice, and the GPU must be idle
// before any of it goes. The retained lists are emptied first because their objects, staging
// buffers among them, still call Vulkan with this device handle. A null device means that
// vkCreateDevice failed, so there is nothing to undo.
DeviceShared::~DeviceShared() {
  if (device == VK_NULL_HANDLE) return;
  vkDeviceWaitIdle(device);
  in_flight.clear();
  maps.clear();
  pending_retained.clear();
  if (pending_pool != VK_NULL_HANDLE) vkDestroyCommandPool(device, pending_pool, nullptr);
  for (VkCommandPool pool : free_pools) vkDestroyCommandPool(device, pool, nullptr);
  for (VkDescriptorPool pool : descriptor_pools) vkDestroyDescriptorPool(device, pool, nullptr);
  if (pipeline_cache != VK_NULL_HANDLE) {
    forget_pipeline_cache_owner();
    // Saving has to come before the destroy call, as the cache contents are read through the live
    // handle.
    save_pipeline_cache();
    vkDestroyPipelineCache(device, pipeline_cache, nullptr);
  }
  if (timeline != VK_NULL_HANDLE) vkDestroySemaphore(device, timeline, nullptr);
  vkDestroyDevice(device, nullptr);
}

// The timeline's value is the index of the latest submission the GPU has finished. A failed query
// reads as 0, which is below the index of any submission, so maintain then retires nothing rather
// than freeing objects still in use.
std::uint64_t DeviceShared::completed() {
  std::uint64_t value = 0;
  if (vkGetSemaphoreCounterValue(device, timeline, &value) != VK_SUCCESS) return 0;
  return value;
}

// Returns true once the timeline has reached the index and false if time ran out, which is not an
// error. Index 0 stands for no submission and returns at once.
base::Result<bool, Error> DeviceShared::wait_for(std::uint64_t index, std::chrono::nanoseconds within) {
  if (index == 0) return true;
  VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
  info.semaphoreCount = 1;
  info.pSemaphores = &timeline;
  info.pValues = &index;
  // A negative duration would turn into a huge unsigned timeout, so it is clamped to 0, which only
  // tests the semaphore. The maximum duration is passed as UINT64_MAX, in effect a wait without
  // limit.
  const std::uint64_t timeout = within.count() < 0 ? 0 : static_cast<std::uint64_t>(within.count());
  VkResult result = vkWaitSemaphores(device, &info, within == std::chrono::nanoseconds::max() ? UINT64_MAX : timeout);
  if (result == VK_TIMEOUT) return false;
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkWaitSemaphores"));
  return true;
}

// Retires finished submissions and completes the map requests that waited for them. Work is first
// moved to local lists under lifetime_mutex and then handled without it.
void DeviceShared::maintain() {
  std::uint64_t done = completed();
  std::vector<InFlight> finished;
  std::vector<PendingMap> due;
  {
    std::lock_guard lock(lifetime_mutex);
    // Entries are appended in order of index, so the scan can stop at the first unfinished one.
    // With 7 completed and 5, 6 and 8 in flight, 5 and 6 are taken and 8 stays at the front.
    while (!in_flight.empty() && in_flight.front().index <= done) {
      finished.push_back(std::move(in_flight.front()));
      in_flight.pop_front();
    }
    for (InFlight& entry : finished) {
      for (VkCommandPool pool : entry.pools) {
        // A pool may be reset only when none of its command buffers is pending on the GPU, which
        // the completed index has just shown.
        vkResetCommandPool(device, pool, 0);
        free_pools.push_back(pool);
      }
      entry.pools.clear();
    }
    // Requests still waiting are moved to the front and the due ones to the back, where they are
    // cut off. The stable partition keeps each group in order, so callbacks run in the order in
    // which the requests were queued.
    auto split = std::stable_partition(maps.begin(), maps.end(),
                                       [&](const PendingMap& map) { return map.index > done; });
    std::move(split, maps.end(), std::back_inserter(due));
    maps.erase(split, maps.end());
  }
  // Retained objects are released and callbacks run outside the lock: both may
  // re-enter the device.
  finished.clear();
  for (PendingMap& map : due) {
    base::Result<void, Error> outcome{};
    {
      // map_mutex covers only the change of state and is released before the callback runs, so the
      // callback may use the buffer. A recorded error wins over the state; otherwise a state other
      // than Pending means that the request was withdrawn in the meantime, and it must not become
      // Mapped.
      std::lock_guard lock(map.buffer->map_mutex);
      if (map.error) {
        outcome = std::unexpected(*map.error);
      } else if (map.buffer->map_state != BufferImpl::MapState::Pending) {
        outcome = std::unexpected(Error(ErrorKind::Map, "the buffer was unmapped before the mapping completed"));
      } else {
        map.buffer->map_state = BufferImpl::MapState::Mapped;
      }
    }
    if (map.callback) map.callback(std::move(outcome));
  }
}

// Hands out a pool for one command buffer, preferring a recycled one. The pool leaves the free
// list, so the caller has it to itself until it comes back through recycle_pool_now or maintain.
// The lock is not held while a new pool is created.
base::Result<VkCommandPool, Error> DeviceShared::acquire_pool() {
  {
    std::lock_guard lock(lifetime_mutex);
    if (!free_pools.empty()) {
      VkCommandPool pool = free_pools.back();
      free_pools.pop_back();
      return pool;
    }
  }
  VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  info.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  info.queueFamilyIndex = adapter->queue_family;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkResult result = vkCreateCommandPool(device, &info, nullptr, &pool);
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkCreateCommandPool"));
  return pool;
}

// For pools whose commands are not pending on the GPU: never submitted, or refused by the queue.
// Pools of accepted submissions come back through maintain instead. This takes lifetime_mutex
// itself, so maintain, which already holds it, repeats the two steps inline.
void DeviceShared::recycle_pool_now(VkCommandPool pool) {
  vkResetCommandPool(device, pool, 0);
  std::lock_guard lock(lifetime_mutex);
  free_pools.push_back(pool);
}

// Makes one dedicated allocation, which the caller owns and must free. On success, chosen, if
// given, receives all the flags of the picked memory type, so the caller can tell whether the
// preferred ones were met.
base::Result<VkDeviceMemory, Error> DeviceShared::allocate(const VkMemoryRequirements& requirements,
                                                           VkMemoryPropertyFlags required,
                                                           VkMemoryPropertyFlags preferred,
                                                           VkMemoryPropertyFlags* chosen) {
  const VkPhysicalDeviceMemoryProperties& memory = adapter->memory;
  std::optional<std::uint32_t> pick;
  // The first pass asks for the preferred flags too and the second settles for the required ones.
  // If host-visible is required and device-local preferred, a type with both wins, and otherwise
  // the first host-visible one. Bit i of memoryTypeBits admits type i, so 0b0110 leaves only types
  // 1 and 2 to choose from.
  for (int pass = 0; pass < 2 && !pick; ++pass) {
    VkMemoryPropertyFlags want = pass == 0 ? (required | preferred) : required;
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
      if ((requirements.memoryTypeBits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & want) == want) {
        pick = i;
        break;
      }
    }
  }
  if (!pick) return std::unexpected(Error(ErrorKind::OutOfMemory, "no memory type fits the resource"));
  VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  info.allocationSize = requirements.size;
  info.memoryTypeIndex = *pick;
  VkDeviceMemory out = VK_NULL_HANDLE;
  VkResult result = vkAllocateMemory(device, &info, nullptr, &out);
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkAllocateMemory"));
  if (chosen) *chosen = memory.memoryTypes[*pick].propertyFlags;
  return out;
}

// Returns the command buffer that collects queued writes, starting one if none is open. It takes
// no lock for the pending fields, so the caller must hold queue_mutex, the lock under which
// ~DeviceOwner changes them. Later calls return the same buffer until submit_locked closes it.
base::Result<VkCommandBuffer, Error> DeviceShared::pending_locked() {
  if (pending_commands != VK_NULL_HANDLE) return pending_commands;
  VkCommandPool pool = OSTREL_TRY(acquire_pool());
  VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  info.commandPool = pool;
  info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  info.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkResult result = vkAllocateCommandBuffers(device, &info, &commands);
  if (result != VK_SUCCESS) {
    recycle_pool_now(pool);
    return std::unexpected(vk_error(result, "vkAllocateCommandBuffers"));
  }
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commands, &begin);
  // The pool and the commands are stored together and only after success, so a failure leaves both
  // null and the next call starts afresh.
  pending_pool = pool;
  pending_commands = commands;
  return commands;
}

namespace {

// A host-visible buffer used once as a copy source.
// It lives only in the device's own retention lists, which the device empties
// before it is destroyed, so the raw device handle stays valid.
struct StagingBuffer {
  VkDevice device = VK_NULL_HANDLE;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  ~StagingBuffer() {
    if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(device, buffer, nullptr);
    if (memory != VK_NULL_HANDLE) vkFreeMemory(device, memory, nullptr);
  }
};

}  // namespace

// Copies the data into a new host-visible buffer and returns a handle that the caller does not
// own. On an early return the local shared pointer frees whatever had been created so far.
base::Result<VkBuffer, Error> DeviceShared::staging_locked(std::span<const std::byte> data) {
  auto staging = std::make_shared<StagingBuffer>();
  staging->device = device;
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  // Vulkan does not allow a buffer of size zero, so empty data still gets 4 bytes; the memcpy
  // below is then skipped.
  info.size = std::max<std::size_t>(data.size(), 4);
  info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkResult result = vkCreateBuffer(device, &info, nullptr, &staging->buffer);
  if (result != VK_SUCCESS) {
    staging->buffer = VK_NULL_HANDLE;
    return std::unexpected(vk_error(result, "vkCreateBuffer"));
  }
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(device, staging->buffer, &requirements);
  // Coherent memory needs no explicit flush, so the bytes are visible to the GPU once the copy
  // that reads them is submitted.
  auto memory = allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0,
                         nullptr);
  if (!memory) return std::unexpected(memory.error());
  staging->memory = *memory;
  vkBindBufferMemory(device, staging->buffer, staging->memory, 0);
  void* host = nullptr;
  result = vkMapMemory(device, staging->memory, 0, VK_WHOLE_SIZE, 0, &host);
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkMapMemory"));
  if (!data.empty()) std::memcpy(host, data.data(), data.size());
  vkUnmapMemory(device, staging->memory);
  VkBuffer buffer = staging->buffer;
  // Retained with the queued writes, so the buffer lives until the submission that carries them
  // has completed.
  pending_retained.push_back(std::move(staging));
  return buffer;
}

// Sends the queued writes and the given command buffers as one submission and returns its index.
// The caller must hold queue_mutex, which keeps the indices and the in-flight list in step.
base::Result<std::uint64_t, Error> DeviceShared::submit_locked(std::vector<Submission> buffers, VkSemaphore signal) {
  InFlight entry;
  std::vector<VkCommandBufferSubmitInfo> commands;
  // Queued writes go first in the batch, so command buffers passed in the same call run after
  // them. Their pool and retained objects join the same entry and are released with the rest.
  if (pending_commands != VK_NULL_HANDLE) {
    host_read_barrier(pending_commands);
    vkEndCommandBuffer(pending_commands);
    commands.push_back({VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO, nullptr, pending_commands, 0});
    entry.pools.push_back(pending_pool);
    entry.retained = std::move(pending_retained);
    pending_retained.clear();
    pending_commands = VK_NULL_HANDLE;
    pending_pool = VK_NULL_HANDLE;
  }
  for (Submission& submission : buffers) {
    commands.push_back({VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO, nullptr, submission.commands, 0});
    entry.pools.push_back(submission.pool);
    std::move(submission.retained.begin(), submission.retained.end(), std::back_inserter(entry.retained));
  }

  // The submission signals the timeline with its own index, which is how completed and wait_for
  // track it. If 4 was the last one, this one gets 5, and the counter reads 5 when its work is
  // done. The index is stored only on success, so a refused submission leaves no gap.
  std::uint64_t index = last_submitted + 1;
  std::vector<VkSemaphoreSubmitInfo> waits;
  for (VkSemaphore semaphore : pending_waits) {
    waits.push_back(
        {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, semaphore, 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0});
  }
  std::vector<VkSemaphoreSubmitInfo> signals;
  signals.push_back(
      {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, timeline, index, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0});
  // The value 0 in these entries is ignored for binary semaphores; only the timeline entry carries
  // a meaningful value.
  if (signal != VK_NULL_HANDLE) {
    signals.push_back(
        {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, signal, 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0});
  }
  VkSubmitInfo2 info{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
  info.waitSemaphoreInfoCount = static_cast<std::uint32_t>(waits.size());
  info.pWaitSemaphoreInfos = waits.data();
  info.commandBufferInfoCount = static_cast<std::uint32_t>(commands.size());
  info.pCommandBufferInfos = commands.data();
  info.signalSemaphoreInfoCount = static_cast<std::uint32_t>(signals.size());
  info.pSignalSemaphoreInfos = signals.data();
  VkResult result = VK_SUCCESS;
  {
    // Vulkan requires that a queue is used by one thread at a time. This lock covers just the
    // queue call, whereas queue_mutex also protects the pending state.
    std::lock_guard vk_queue(vk_queue_mutex);
    result = vkQueueSubmit2(queue, 1, &info, VK_NULL_HANDLE);
  }
  if (result != VK_SUCCESS) {
    // Nothing reached the GPU: the pools can be reused at once.
    for (VkCommandPool pool : entry.pools) recycle_pool_now(pool);
    return std::unexpected(vk_error(result, "vkQueueSubmit2"));
  }
  // The waits are dropped only after the queue has accepted them. After a failure they stay
  // listed, and the next submission waits on them.
  pending_waits.clear();
  last_submitted = index;
  // Pairs with the acquire loads in Device::poll, which reads the latest index without taking
  // queue_mutex.
  submitted.store(index, std::memory_order_release);
  entry.index = index;
  std::lock_guard lock(lifetime_mutex);
  in_flight.push_back(std::move(entry));
  return index;
}

// Tries the existing pools, newest first, and adds a pool when none has room. The caller must keep
// the pool written to pool_out, as free_descriptor_set needs it. The mutex is held throughout,
// because Vulkan wants allocating from a pool and freeing to it synchronised.
base::Result<VkDescriptorSet, Error> DeviceShared::allocate_descriptor_set(VkDescriptorSetLayout layout,
                                                                           VkDescriptorPool* pool_out) {
  std::lock_guard lock(descriptor_mutex);
  VkDescriptorSetAllocateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
  info.descriptorSetCount = 1;
  info.pSetLayouts = &layout;
  for (auto it = descriptor_pools.rbegin(); it != descriptor_pools.rend(); ++it) {
    info.descriptorPool = *it;
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkResult result = vkAllocateDescriptorSets(device, &info, &set);
    if (result == VK_SUCCESS) {
      *pool_out = *it;
      return set;
    }
    // A full or fragmented pool only means trying the next one; another error would not be cured
    // by that and is returned.
    if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL) {
      return std::unexpected(vk_error(result, "vkAllocateDescriptorSets"));
    }
  }
  constexpr std::uint32_t kSets = 256;
  // A pool can run out of one descriptor type before it reaches 256 sets. With 256 / 4 = 64
  // dynamic storage buffers, sets that use one each fill it after 64.
  const VkDescriptorPoolSize sizes[] = {
      {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kSets * 2}, {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, kSets},
      {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kSets},     {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC, kSets / 4},
      {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, kSets * 4},  {VK_DESCRIPTOR_TYPE_SAMPLER, kSets * 4},
  };
  VkDescriptorPoolCreateInfo create{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  // Without this flag vkFreeDescriptorSets would not be allowed on the pool.
  create.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  create.maxSets = kSets;
  create.poolSizeCount = static_cast<std::uint32_t>(std::size(sizes));
  create.pPoolSizes = sizes;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  VkResult result = vkCreateDescriptorPool(device, &create, nullptr, &pool);
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkCreateDescriptorPool"));
  descriptor_pools.push_back(pool);
  info.descriptorPool = pool;
  VkDescriptorSet set = VK_NULL_HANDLE;
  result = vkAllocateDescriptorSets(device, &info, &set);
  if (result != VK_SUCCESS) return std::unexpected(vk_error(result, "vkAllocateDescriptorSets"));
  *pool_out = pool;
  return set;
}

// The set must no longer be in use by submitted work when it is returned to its pool.
void DeviceShared::free_descriptor_set(VkDescriptorPool pool, VkDescriptorSet set) {
  std::lock_guard lock(descriptor_mutex);
  vkFreeDescriptorSets(device, pool, 1, &set);
}

// Runs when the last holder of the owner, such as a Device or Queue, lets go. The DeviceShared can
// live on through encoders and other objects that reference it, so this ends the queue's work and
// the open map requests but leaves the VkDevice alone.
DeviceOwner::~DeviceOwner() {
  {
    std::lock_guard lock(shared->queue_mutex);
    std::lock_guard queue(shared->vk_queue_mutex);
    vkQueueWaitIdle(shared->queue);
  }
  // With the queue idle, submitted work is complete, so this delivers the maps that were waiting
  // for it. It runs after the locks above are released, since callbacks may call back into the
  // device.
  shared->maintain();
  // Whatever is still queued was never submitted; drop it, and end map requests
  // that can no longer complete.
  std::vector<PendingMap> maps;
  {
    std::lock_guard lock(shared->queue_mutex);
    if (shared->pending_commands != VK_NULL_HANDLE) {
      vkEndCommandBuffer(shared->pending_commands);
      // recycle_pool_now takes lifetime_mutex, so it has to run before that lock is taken further
      // down.
      shared->recycle_pool_now(shared->pending_pool);
      shared->pending_commands = VK_NULL_HANDLE;
      shared->pending_pool = VK_NULL_HANDLE;
    }
    shared->pending_retained.clear();
    std::lock_guard lifetime(shared->lifetime_mutex);
    // Moved out under the lock so that the callbacks below run without it. Each request still
    // waiting then gets an error instead of silence.
    maps = std::move(shared->maps);
    shared->maps.clear();
  }
  for (PendingMap& map : maps) {
    if (map.callback) map.callback(std::unexpected(Error(ErrorKind::Map, "the device was dropped")));
  }
}

}  // namespace detail

using detail::DeviceShared;

// Checks the requested limits and features against the adapter before creating anything, so an
// unmet request yields a message that names the problem rather than a bare Vulkan error.
base::Result<std::pair<Device, Queue>, Error> Adapter::request_device(const DeviceDescriptor& descriptor) const {
  if (auto problem = impl_->limits.first_unsatisfied(descriptor.required_limits)) {
    return std::unexpected(Error(ErrorKind::RequestDevice, *problem));
  }
  Features missing = without(descriptor.required_features, impl_->features);
  if (missing != Features::None) {
    return std::unexpected(Error(ErrorKind::RequestDevice,
                                 fmt::format("unsupported features were requested: {}", features_to_string(missing))));
  }

  float priority = 1.0f;
  VkDeviceQueueCreateInfo queue_info{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queue_info.queueFamilyIndex = impl_->queue_family;
  queue_info.queueCount = 1;
  queue_info.pQueuePriorities = &priority;

  VkPhysicalDeviceVulkan13Features features13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  // These three are enabled on each device, whatever the caller asked for: vkQueueSubmit2 needs
  // synchronization2 and the submission indices need timeline semaphores. If the driver lacks one,
  // vkCreateDevice fails.
  features13.dynamicRendering = VK_TRUE;
  features13.synchronization2 = VK_TRUE;
  VkPhysicalDeviceVulkan12Features features12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
  features12.timelineSemaphore = VK_TRUE;
  features12.pNext = &features13;
  VkPhysicalDeviceFeatures2 features{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
  features.pNext = &features12;
  // Anisotropy and independent blending follow what the adapter supports, while BC compression is
  // turned on only when it was requested.
  features.features.samplerAnisotropy = impl_->anisotropy;
  features.features.independentBlend = impl_->independent_blend;
  features.features.textureCompressionBC = contains(descriptor.required_features, Features::TextureCompressionBc);

  std::vector<const char*> extensions;
  if (impl_->swapchain_extension) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  // The mutable-format extension builds on the swapchain extension, so it is enabled only together
  // with it.
  if (impl_->swapchain_extension && impl_->mutable_format_extension) {
    extensions.push_back(VK_KHR_SWAPCHAIN_MUTABLE_FORMAT_EXTENSION_NAME);
  }

  VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  info.pNext = &features;
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue_info;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();

  auto shared = std::make_shared<DeviceShared>();
  shared->adapter = impl_;
  VkResult result = vkCreateDevice(impl_->physical, &info, nullptr, &shared->device);
  if (result != VK_SUCCESS) {
    // The handle is reset because the destructor of shared tests it; with null it returns at once
    // and makes no call on a device that does not exist.
    shared->device = VK_NULL_HANDLE;
    return std::unexpected(Error(ErrorKind::RequestDevice, detail::vk_error(result, "vkCreateDevice").message));
  }
  vkGetDeviceQueue(shared->device, impl_->queue_family, 0, &shared->queue);
  // The device keeps the limits and features that were requested, not the possibly larger ones of
  // the adapter, and reports them through limits() and features().
  shared->limits = descriptor.required_limits;
  shared->features = descriptor.required_features;
  shared->cache_folder = descriptor.cache_folder;
  shared->load_pipeline_cache();

  VkSemaphoreTypeCreateInfo timeline_type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
  timeline_type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
  // Starting at 0 matches the index that wait_for treats as no submission, and leaves room for
  // real indices above it.
  timeline_type.initialValue = 0;
  VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  semaphore.pNext = &timeline_type;
  result = vkCreateSemaphore(shared->device, &semaphore, nullptr, &shared->timeline);
  if (result != VK_SUCCESS) {
    // Returning drops the only reference to shared, whose destructor then destroys the device
    // created above.
    return std::unexpected(Error(ErrorKind::RequestDevice, detail::vk_error(result, "vkCreateSemaphore").message));
  }

  auto owner = std::make_shared<detail::DeviceOwner>();
  owner->shared = shared;
  return std::pair<Device, Queue>{Device(shared, owner), Queue(shared, owner)};
}

Features Device::features() const { return shared_->features; }
const Limits& Device::limits() const { return shared_->limits; }
Adapter Device::adapter() const { return Adapter(shared_->adapter); }

// Waits as asked, then retires finished work and runs due map callbacks on the calling thread. The
// target is read once, so submissions made during the wait do not prolong it. A kind that sets no
// target leaves it at 0, which does not block.
base::Result<bool, Error> Device::poll(Maintain maintain) const {
  std::uint64_t target = 0;
  if (maintain.kind == Maintain::Kind::Wait) target = shared_->submitted.load(std::memory_order_acquire);
  if (maintain.kind == Maintain::Kind::WaitForSubmission) {
    // An index that was never submitted might never be signalled, so it is refused rather than
    // waited for.
    if (maintain.index.value > shared_->submitted.load(std::memory_order_acquire)) {
      return std::unexpected(
          detail::validation_error(fmt::format("submission index {} has not been submitted", maintain.index.value)));
    }
    target = maintain.index.value;
  }
  OSTREL_TRY(shared_->wait_for(target, maintain.within));
  shared_->maintain();
  // The result tells whether all submitted work is done, not whether the wait succeeded. After
  // waiting for 7 while 9 is the latest submission, it is true only if the timeline has reached 9
  // as well. A wait that timed out also ends here, without an error.
  return shared_->completed() >= shared_->submitted.load(std::memory_order_acquire);
}

}  // namespace gpu

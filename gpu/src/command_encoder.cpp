// Command encoders: recording copies, and finishing into command buffers.
#include "gpu/command_encoder.hpp"

#include <fmt/format.h>

#include "command_internal.hpp"
#include "gpu/device.hpp"

namespace gpu {
namespace detail {

// An encoder that still owns its pool was dropped without a finish, so its recording is ended and
// the pool goes straight back for reuse. Nothing was submitted from it, so there is no GPU work to
// wait for. A finished encoder has a null pool, as does one whose creation failed, and neither has
// anything to return.
CommandEncoderImpl::~CommandEncoderImpl() {
  if (pool == VK_NULL_HANDLE) return;
  vkEndCommandBuffer(commands);
  device->recycle_pool_now(pool);
}

// The pool is non-null only while the buffer has not been handed to a submission. From then on the
// in-flight entry returns the pool, once the GPU is done with it; recycling it here as well would
// put the same pool on the free list twice.
CommandBufferImpl::~CommandBufferImpl() {
  if (pool != VK_NULL_HANDLE) device->recycle_pool_now(pool);
}

}  // namespace detail

using detail::validation_error;

CommandBuffer::CommandBuffer(std::shared_ptr<detail::CommandBufferImpl> impl) : impl_(std::move(impl)) {}
CommandBuffer::CommandBuffer(CommandBuffer&&) noexcept = default;
CommandBuffer& CommandBuffer::operator=(CommandBuffer&&) noexcept = default;
CommandBuffer::~CommandBuffer() = default;

CommandEncoder::CommandEncoder(std::shared_ptr<detail::CommandEncoderImpl> impl) : impl_(std::move(impl)) {}
CommandEncoder::CommandEncoder(CommandEncoder&&) noexcept = default;
CommandEncoder& CommandEncoder::operator=(CommandEncoder&&) noexcept = default;
CommandEncoder::~CommandEncoder() = default;

// Each encoder takes a command pool of its own, so two encoders can record on different threads
// without the locking that Vulkan demands for a shared pool.
base::Result<CommandEncoder, Error> Device::create_command_encoder(const std::string& label) const {
  auto impl = std::make_shared<detail::CommandEncoderImpl>();
  impl->device = shared_;
  impl->label = label;
  VkCommandPool pool = OSTREL_TRY(shared_->acquire_pool());
  VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  info.commandPool = pool;
  info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  info.commandBufferCount = 1;
  VkResult result = vkAllocateCommandBuffers(shared_->device, &info, &impl->commands);
  if (result != VK_SUCCESS) {
    // impl->pool is still null at this point, so the destructor of impl will not return the pool
    // and it has to be given back by hand.
    shared_->recycle_pool_now(pool);
    return std::unexpected(detail::vk_error(result, "vkAllocateCommandBuffers"));
  }
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(impl->commands, &begin);
  // Set last, because a non-null pool is what marks the encoder as open: check_open accepts it
  // from here on, and the destructor will end the recording and recycle the pool.
  impl->pool = pool;
  return CommandEncoder(std::move(impl));
}

namespace {

// The copy methods and finish call this before touching the command buffer. A null impl is a
// moved-from encoder and a null pool is one that finish has emptied; both give the same error. An
// open pass is refused too, since Vulkan does not allow these copy commands inside rendering.
base::Result<void, Error> check_open(const detail::CommandEncoderImpl* impl) {
  if (!impl || impl->pool == VK_NULL_HANDLE) {
    return std::unexpected(validation_error("the command encoder has already finished"));
  }
  if (impl->in_pass) return std::unexpected(validation_error("a render pass is still open on the command encoder"));
  return {};
}

}  // namespace

base::Result<void, Error> CommandEncoder::copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset,
                                                                const Buffer& destination,
                                                                std::uint64_t destination_offset, std::uint64_t size) {
  OSTREL_TRY(check_open(impl_.get()));
  const auto& from = source.impl();
  const auto& to = destination.impl();
  // MapWrite alone is enough to make a buffer a source, so an upload buffer need not carry CopySrc
  // as well.
  if (!contains(from->usage, BufferUsage::CopySrc) && !contains(from->usage, BufferUsage::MapWrite)) {
    return std::unexpected(validation_error(fmt::format("buffer '{}' is not a copy source", from->label)));
  }
  if (!contains(to->usage, BufferUsage::CopyDst)) {
    return std::unexpected(validation_error(fmt::format("buffer '{}' is not a copy destination", to->label)));
  }
  if (source_offset % 4 || destination_offset % 4 || size % 4) {
    return std::unexpected(validation_error("buffer copies need offsets and sizes in multiples of 4"));
  }
  // Each offset is checked before it is subtracted, so the unsigned differences cannot wrap, and
  // offset + size, which could overflow, is never formed. With a source of 256 bytes and an offset
  // of 192, 64 bytes remain: a size of 64 passes and 68 fails.
  if (source_offset > from->size || size > from->size - source_offset || destination_offset > to->size ||
      size > to->size - destination_offset) {
    return std::unexpected(validation_error(
        fmt::format("a copy of {} bytes does not fit buffer '{}' or '{}'", size, from->label, to->label)));
  }
  // An empty copy has to pass the checks above but records nothing, as Vulkan does not accept a
  // region of size zero.
  if (size == 0) return {};
  detail::full_barrier(impl_->commands);
  VkBufferCopy region{source_offset, destination_offset, size};
  vkCmdCopyBuffer(impl_->commands, from->buffer, to->buffer, 1, &region);
  // These references keep both buffers alive even if the caller drops theirs. finish moves them to
  // the command buffer, submit_locked moves them on to the in-flight entry, and maintain releases
  // them once the GPU has passed that submission.
  impl_->retained.push_back(from);
  impl_->retained.push_back(to);
  return {};
}

base::Result<void, Error> CommandEncoder::copy_buffer_to_texture(const Buffer& source, const ImageDataLayout& layout,
                                                                 const ImageCopyTexture& destination,
                                                                 const Extent3d& size) {
  OSTREL_TRY(check_open(impl_.get()));
  const auto& buffer = source.impl();
  const auto& texture = destination.texture.impl();
  if (!contains(buffer->usage, BufferUsage::CopySrc) && !contains(buffer->usage, BufferUsage::MapWrite)) {
    return std::unexpected(validation_error(fmt::format("buffer '{}' is not a copy source", buffer->label)));
  }
  if (!contains(texture->usage, TextureUsage::CopyDst)) {
    return std::unexpected(validation_error(fmt::format("texture '{}' is not a copy destination", texture->label)));
  }
  // Builds the Vulkan region from the caller's layout, origin and extent, with the buffer's size
  // as the bound. An error returns before anything is recorded, so the encoder stays open and
  // usable.
  VkBufferImageCopy region = OSTREL_TRY(
      detail::buffer_image_region(*texture, destination, layout, size, buffer->size, true));
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return {};
  detail::record_buffer_to_texture(impl_->commands, buffer->buffer, *texture, region);
  impl_->retained.push_back(buffer);
  impl_->retained.push_back(texture);
  return {};
}

base::Result<void, Error> CommandEncoder::copy_texture_to_buffer(const ImageCopyTexture& source,
                                                                 const Buffer& destination,
                                                                 const ImageDataLayout& layout, const Extent3d& size) {
  OSTREL_TRY(check_open(impl_.get()));
  const auto& buffer = destination.impl();
  const auto& texture = source.texture.impl();
  if (!contains(buffer->usage, BufferUsage::CopyDst)) {
    return std::unexpected(validation_error(fmt::format("buffer '{}' is not a copy destination", buffer->label)));
  }
  if (!contains(texture->usage, TextureUsage::CopySrc)) {
    return std::unexpected(validation_error(fmt::format("texture '{}' is not a copy source", texture->label)));
  }
  VkBufferImageCopy region = OSTREL_TRY(
      detail::buffer_image_region(*texture, source, layout, size, buffer->size, true));
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return {};
  const VkImageSubresourceLayers& layers = region.imageSubresource;
  VkCommandBuffer commands = impl_->commands;
  detail::full_barrier(commands);
  // Between commands a texture is in its resting layout. The copy takes just the layers it reads
  // out of that layout and puts them back afterwards, so a later command can name the resting
  // layout as the old one without tracking state. Without the second transition that assumption
  // would break.
  detail::transition(commands, *texture, layers.baseArrayLayer, layers.layerCount, texture->aspects, texture->resting,
                     VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  vkCmdCopyImageToBuffer(commands, texture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer->buffer, 1, &region);
  detail::transition(commands, *texture, layers.baseArrayLayer, layers.layerCount, texture->aspects,
                     VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, texture->resting);
  impl_->retained.push_back(buffer);
  impl_->retained.push_back(texture);
  return {};
}

base::Result<void, Error> CommandEncoder::copy_texture_to_texture(const ImageCopyTexture& source,
                                                                  const ImageCopyTexture& destination,
                                                                  const Extent3d& size) {
  OSTREL_TRY(check_open(impl_.get()));
  const auto& from = source.texture.impl();
  const auto& to = destination.texture.impl();
  if (!contains(from->usage, TextureUsage::CopySrc) || !contains(to->usage, TextureUsage::CopyDst)) {
    return std::unexpected(validation_error(fmt::format(
        "texture copy from '{}' to '{}' needs copy-source and copy-destination usages", from->label, to->label)));
  }
  // Formats that differ only in being sRGB or not are accepted, because the copy moves raw texels
  // and converts nothing.
  if (remove_srgb(from->format) != remove_srgb(to->format) || from->sample_count != to->sample_count) {
    return std::unexpected(validation_error(
        fmt::format("textures '{}' and '{}' differ in format or sample count", from->label, to->label)));
  }
  // The region checks of buffer copies apply to each side; the buffer is notional.
  ImageDataLayout layout{0, std::nullopt, std::nullopt};
  BlockInfo block = block_info(from->format);
  // One row is the width in whole blocks, rounded up, times the bytes per block, and is then
  // rounded up to a multiple of 256. A width of 10 with 4x4 blocks of 16 bytes gives 3 blocks, 48
  // bytes and a pitch of 256; a width of 100 with single texels of 4 bytes gives 400 and a pitch
  // of 512. The max keeps the row from becoming zero when a format reports no block size in bytes.
  std::uint64_t row = std::uint64_t{(size.width + block.width - 1) / block.width} * std::max(block.bytes, 1u);
  layout.bytes_per_row = static_cast<std::uint32_t>((row + 255) / 256 * 256);
  VkImageCopy region{};
  if (from->sample_count != 1) {
    // Samples go sample for sample between two images of one count; the
    // region is one layer of one level, inside both.
    if (from == to) return std::unexpected(validation_error("a multisampled texture cannot be copied onto itself"));
    OSTREL_TRY(detail::multisampled_region(*from, source, size));
    OSTREL_TRY(detail::multisampled_region(*to, destination, size));
    if (size.width == 0 || size.height == 0) return {};
    region.srcSubresource = {from->aspects, 0, 0, 1};
    region.srcOffset = {static_cast<std::int32_t>(source.origin.x), static_cast<std::int32_t>(source.origin.y), 0};
    region.dstSubresource = {to->aspects, 0, 0, 1};
    region.dstOffset = {static_cast<std::int32_t>(destination.origin.x),
                        static_cast<std::int32_t>(destination.origin.y), 0};
    region.extent = {size.width, size.height, 1};
  } else {
    // Both sides go through the same region code with the notional layout. UINT64_MAX as the
    // buffer size means that the bound on the buffer cannot reject a copy that fits both textures.
    // Only the image half of each result is used below.
    VkBufferImageCopy from_region = OSTREL_TRY(
        detail::buffer_image_region(*from, source, layout, size, UINT64_MAX, false));
    VkBufferImageCopy to_region = OSTREL_TRY(
        detail::buffer_image_region(*to, destination, layout, size, UINT64_MAX, false));
    if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return {};
    region.srcSubresource = from_region.imageSubresource;
    region.srcOffset = from_region.imageOffset;
    region.dstSubresource = to_region.imageSubresource;
    region.dstOffset = to_region.imageOffset;
    region.extent = from_region.imageExtent;
  }
  VkCommandBuffer commands = impl_->commands;
  detail::full_barrier(commands);
  const auto& src_layers = region.srcSubresource;
  const auto& dst_layers = region.dstSubresource;
  // With one texture on both sides, the source and destination layers may coincide, and a
  // subresource cannot be in two layouts at once. GENERAL permits both reading and writing, so it
  // serves both sides, and the transition runs from layer 0 rather than over one side's layers.
  // Two different textures get the dedicated transfer layouts, on the touched layers only.
  bool same = from == to;
  if (same) {
    detail::transition(commands, *from, 0, from->size.depth_or_array_layers, from->aspects, from->resting,
                       VK_IMAGE_LAYOUT_GENERAL);
  } else {
    detail::transition(commands, *from, src_layers.baseArrayLayer, src_layers.layerCount, from->aspects, from->resting,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    detail::transition(commands, *to, dst_layers.baseArrayLayer, dst_layers.layerCount, to->aspects, to->resting,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  }
  vkCmdCopyImage(commands, from->image, same ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 to->image, same ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  if (same) {
    detail::transition(commands, *from, 0, from->size.depth_or_array_layers, from->aspects, VK_IMAGE_LAYOUT_GENERAL,
                       from->resting);
  } else {
    detail::transition(commands, *from, src_layers.baseArrayLayer, src_layers.layerCount, from->aspects,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, from->resting);
    detail::transition(commands, *to, dst_layers.baseArrayLayer, dst_layers.layerCount, to->aspects,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, to->resting);
  }
  impl_->retained.push_back(from);
  impl_->retained.push_back(to);
  return {};
}

// Ends the recording and hands the pool, the commands and the retained objects to a new command
// buffer. An encoder refused by check_open is left as it was; past that check it is finished
// whatever the outcome, and further calls on it return an error.
base::Result<CommandBuffer, Error> CommandEncoder::finish() {
  OSTREL_TRY(check_open(impl_.get()));
  detail::host_read_barrier(impl_->commands);
  VkResult result = vkEndCommandBuffer(impl_->commands);
  auto buffer = std::make_shared<detail::CommandBufferImpl>();
  buffer->device = impl_->device;
  buffer->pool = impl_->pool;
  buffer->commands = impl_->commands;
  buffer->retained = std::move(impl_->retained);
  impl_->retained.clear();
  // Clearing the pool passes on the duty to recycle it. This happens before the result is looked
  // at, so if ending failed, the local command buffer returns the pool as it is destroyed and the
  // encoder's destructor does not end the recording a second time.
  impl_->pool = VK_NULL_HANDLE;
  impl_->commands = VK_NULL_HANDLE;
  if (result != VK_SUCCESS) return std::unexpected(detail::vk_error(result, "vkEndCommandBuffer"));
  return CommandBuffer(std::move(buffer));
}

}  // namespace gpu

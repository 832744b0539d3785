// Textures and views. Every texture starts zeroed (as the abstraction promises)
// and rests in the layout its usage suggests.
#include "gpu/texture.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "gpu/device.hpp"
#include "vulkan_shared.hpp"

namespace gpu {
namespace detail {

// Window images carry no memory of their own, so a null memory stops the destructor before it
// touches an image that the swap chain will destroy. For textures made by create_texture the
// memory is set only after a successful allocation, and from then on this destructor releases
// both, the image before the memory bound to it.
TextureImpl::~TextureImpl() {
  if (memory == VK_NULL_HANDLE) return;  // window images belong to their swap chain
  if (image != VK_NULL_HANDLE) vkDestroyImage(device->device, image, nullptr);
  vkFreeMemory(device->device, memory, nullptr);
}

// The view is destroyed through the device of its texture, so the texture must still be there at
// this point. make_view stores the texture in the view for that reason.
TextureViewImpl::~TextureViewImpl() {
  if (view != VK_NULL_HANDLE) vkDestroyImageView(texture->device->device, view, nullptr);
}

// Settles the format, the layer range, the dimension and the aspects in that order, each falling
// back to what the texture itself has when the descriptor leaves it open, and only then creates
// the Vulkan view. A request that does not fit comes back as a validation error before any Vulkan
// call is made.
base::Result<std::shared_ptr<TextureViewImpl>, Error> make_view(const std::shared_ptr<TextureImpl>& texture,
                                                                const TextureViewDescriptor& descriptor) {
  TextureFormat format = descriptor.format.value_or(texture->format);
  // Besides its own format, a texture can be viewed only in the formats listed when it was made,
  // because create_texture passes just those to Vulkan.
  if (format != texture->format &&
      std::find(texture->view_formats.begin(), texture->view_formats.end(), format) == texture->view_formats.end()) {
    return std::unexpected(
        validation_error(fmt::format("texture '{}' of format {} cannot be viewed as {}", texture->label,
                                     format_name(texture->format), format_name(format))));
  }
  // A volume counts as one layer here: its depth_or_array_layers is depth, not layers.
  std::uint32_t layers = texture->dimension == TextureDimension::D3 ? 1 : texture->size.depth_or_array_layers;
  if (descriptor.base_array_layer >= layers) {
    return std::unexpected(validation_error(fmt::format("view of texture '{}' starts at layer {} of {}", texture->label,
                                                        descriptor.base_array_layer, layers)));
  }
  // Without a count the view takes all the layers that are left: base layer 2 of 6 gives 4. The
  // subtraction cannot wrap, since the check above has made sure that the base is below the layer
  // count.
  std::uint32_t count = descriptor.array_layer_count.value_or(layers - descriptor.base_array_layer);
  if (count == 0 || count > layers - descriptor.base_array_layer) {
    return std::unexpected(validation_error(fmt::format("view of texture '{}' takes {} layers from layer {} of {}",
                                                        texture->label, count, descriptor.base_array_layer, layers)));
  }
  TextureViewDimension dimension;
  if (descriptor.dimension) {
    dimension = *descriptor.dimension;
  } else if (texture->dimension == TextureDimension::D3) {
    dimension = TextureViewDimension::D3;
  } else if (texture->dimension == TextureDimension::D1) {
    dimension = TextureViewDimension::D1;
  } else {
    // A single layer becomes a plain 2D view and several become an array. Cubes are never
    // inferred, even for 6 layers, so the descriptor has to ask for them.
    dimension = count == 1 ? TextureViewDimension::D2 : TextureViewDimension::D2Array;
  }
  VkImageViewType type = VK_IMAGE_VIEW_TYPE_2D;
  switch (dimension) {
    case TextureViewDimension::D1: type = VK_IMAGE_VIEW_TYPE_1D; break;
    case TextureViewDimension::D2: type = VK_IMAGE_VIEW_TYPE_2D; break;
    case TextureViewDimension::D2Array: type = VK_IMAGE_VIEW_TYPE_2D_ARRAY; break;
    case TextureViewDimension::Cube: type = VK_IMAGE_VIEW_TYPE_CUBE; break;
    case TextureViewDimension::CubeArray: type = VK_IMAGE_VIEW_TYPE_CUBE_ARRAY; break;
    case TextureViewDimension::D3: type = VK_IMAGE_VIEW_TYPE_3D; break;
  }
  bool cube = dimension == TextureViewDimension::Cube || dimension == TextureViewDimension::CubeArray;
  // A 2D view takes one layer, a cube six and a cube array a multiple of six, and the faces of
  // cubes must be square. The last test works in both directions: a volume has only D3 views, and
  // nothing else can have one.
  if ((dimension == TextureViewDimension::D2 && count != 1) ||
      (dimension == TextureViewDimension::Cube && count != 6) ||
      (dimension == TextureViewDimension::CubeArray && count % 6 != 0) ||
      (cube && texture->size.width != texture->size.height) ||
      ((dimension == TextureViewDimension::D3) != (texture->dimension == TextureDimension::D3))) {
    return std::unexpected(validation_error(
        fmt::format("texture '{}' ({}x{}, {} layers) cannot have a view of this dimension over {} layers",
                    texture->label, texture->size.width, texture->size.height, layers, count)));
  }

  // The requested aspect is masked out of those the texture has. DepthOnly on a colour texture
  // leaves 0, which is refused below, while DepthOnly on a depth and stencil texture keeps just
  // the depth bit.
  VkImageAspectFlags aspects = texture->aspects;
  if (descriptor.aspect == TextureAspect::DepthOnly) aspects &= VK_IMAGE_ASPECT_DEPTH_BIT;
  if (descriptor.aspect == TextureAspect::StencilOnly) aspects &= VK_IMAGE_ASPECT_STENCIL_BIT;
  if (aspects == 0) {
    return std::unexpected(validation_error(fmt::format("texture '{}' has no such aspect", texture->label)));
  }

  auto view = std::make_shared<TextureViewImpl>();
  view->texture = texture;
  view->format = format;
  view->dimension = dimension;
  view->aspects = aspects;
  view->base_layer = descriptor.base_array_layer;
  view->layer_count = count;
  VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  info.image = texture->image;
  info.viewType = type;
  // The texture's own format is taken from the image as it was made; the adapter is asked only
  // when the view uses another one.
  info.format = format == texture->format ? texture->vk_format : texture->device->adapter->vk_format(format);
  // The view covers mip level 0 alone, the one level that create_texture allows.
  info.subresourceRange = {aspects, 0, 1, descriptor.base_array_layer, count};
  VkResult result = vkCreateImageView(texture->device->device, &info, nullptr, &view->view);
  if (result != VK_SUCCESS) {
    // A null handle tells the destructor of the half-made view that there is nothing to destroy.
    view->view = VK_NULL_HANDLE;
    return std::unexpected(vk_error(result, "vkCreateImageView"));
  }
  return view;
}

// Checks a copy that touches a multisampled texture. Such textures are made with one 2D layer, so
// only layer 0 of mip level 0 can be named, and depth and stencil formats are refused.
base::Result<void, Error> multisampled_region(const TextureImpl& texture, const ImageCopyTexture& where,
                                              const Extent3d& size) {
  if (where.mip_level != 0 || where.origin.z != 0 || size.depth_or_array_layers != 1 ||
      is_depth_stencil(texture.format)) {
    return std::unexpected(validation_error(
        fmt::format("only one layer of the colour of multisampled texture '{}' can be copied", texture.label)));
  }
  // The origin is compared first and the size is then held against the room left, so no sum can
  // wrap around. With a width of 100 and an origin of 60, a copy 50 wide fails because only 40
  // texels remain.
  if (where.origin.x > texture.size.width || size.width > texture.size.width - where.origin.x ||
      where.origin.y > texture.size.height || size.height > texture.size.height - where.origin.y) {
    return std::unexpected(validation_error(fmt::format("copy of {}x{} at ({}, {}) does not fit texture '{}' of {}x{}",
                                                        size.width, size.height, where.origin.x, where.origin.y,
                                                        texture.label, texture.size.width, texture.size.height)));
  }
  return {};
}

// Turns a copy between a buffer and a texture into the region Vulkan expects, after checking it
// against both the texture and buffer_size. The layout counts in bytes and rows of blocks while
// Vulkan counts in texels, so most of the work is conversion between the two. The caller decides
// through require_row_alignment whether a given bytes_per_row must also meet the copy alignment.
base::Result<VkBufferImageCopy, Error> buffer_image_region(const TextureImpl& texture, const ImageCopyTexture& where,
                                                           const ImageDataLayout& layout, const Extent3d& size,
                                                           std::uint64_t buffer_size, bool require_row_alignment) {
  if (texture.sample_count != 1) {
    return std::unexpected(validation_error(fmt::format("multisampled texture '{}' cannot be copied", texture.label)));
  }
  if (where.mip_level != 0) {
    return std::unexpected(validation_error(fmt::format("texture '{}' has only mip level 0", texture.label)));
  }
  bool volume = texture.dimension == TextureDimension::D3;
  std::uint32_t layers = volume ? 1 : texture.size.depth_or_array_layers;
  // The z origin means a slice in a volume and an array layer elsewhere; depth is the limit for it
  // in both cases.
  std::uint32_t depth = volume ? texture.size.depth_or_array_layers : layers;
  if (where.origin.x > texture.size.width || size.width > texture.size.width - where.origin.x ||
      where.origin.y > texture.size.height || size.height > texture.size.height - where.origin.y ||
      where.origin.z > depth || size.depth_or_array_layers > depth - where.origin.z) {
    return std::unexpected(validation_error(
        fmt::format("copy of {}x{}x{} at ({}, {}, {}) does not fit texture '{}' of {}x{}x{}", size.width, size.height,
                    size.depth_or_array_layers, where.origin.x, where.origin.y, where.origin.z, texture.label,
                    texture.size.width, texture.size.height, texture.size.depth_or_array_layers)));
  }

  VkImageAspectFlags aspect = texture.aspects;
  BlockInfo block = block_info(texture.format);
  // Stencil is copied when it is asked for or when it is all the format has. A combined format
  // with no particular aspect requested falls through to the depth branch, and is refused there.
  if (has_stencil(texture.format) && (where.aspect == TextureAspect::StencilOnly || !has_depth(texture.format))) {
    aspect = VK_IMAGE_ASPECT_STENCIL_BIT;
    // Stencil data in a buffer is one byte for each texel, whatever the combined format takes up
    // in the image.
    block = {1, 1, 1};
  } else if (has_depth(texture.format)) {
    // Depth32Float is the one depth format whose depth can be copied here, and asking it for
    // stencil fails as well, since it has none.
    if (texture.format != TextureFormat::Depth32Float || where.aspect == TextureAspect::StencilOnly) {
      return std::unexpected(validation_error(
          fmt::format("the depth of texture '{}' ({}) cannot be copied", texture.label, format_name(texture.format))));
    }
    aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
  }
  // Copies start on a block boundary and cover whole blocks, except that a size may stop short of
  // one where it reaches the edge of the texture. For uncompressed formats, with 1x1 blocks, these
  // tests always pass.
  if (where.origin.x % block.width || where.origin.y % block.height ||
      (size.width % block.width && where.origin.x + size.width != texture.size.width) ||
      (size.height % block.height && where.origin.y + size.height != texture.size.height)) {
    return std::unexpected(
        validation_error(fmt::format("copy into compressed texture '{}' is not aligned to its {}x{} blocks",
                                     texture.label, block.width, block.height)));
  }

  // Rows are rows of blocks, rounded up: 8 texels with blocks 4 high give (8 + 3) / 4 = 2 rows.
  std::uint64_t rows = (size.height + block.height - 1) / block.height;
  std::uint64_t row_bytes = std::uint64_t{(size.width + block.width - 1) / block.width} * block.bytes;
  std::uint64_t images = size.depth_or_array_layers;
  // With a single row in a single image the stride is never used to step, so it may be left out;
  // otherwise there is no telling where the next row starts.
  if ((rows > 1 || images > 1) && !layout.bytes_per_row) {
    return std::unexpected(validation_error("a copy of more than one row needs bytes_per_row"));
  }
  std::uint64_t bytes_per_row = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row_bytes));
  if (layout.bytes_per_row) {
    // The alignment applies only to a stride that was given. A stride left out means a single row,
    // packed tightly.
    if (require_row_alignment && bytes_per_row % kCopyBytesPerRowAlignment != 0) {
      return std::unexpected(validation_error(
          fmt::format("bytes_per_row {} is not a multiple of {}", bytes_per_row, kCopyBytesPerRowAlignment)));
    }
    if (bytes_per_row < row_bytes || bytes_per_row % block.bytes != 0) {
      return std::unexpected(validation_error(fmt::format(
          "bytes_per_row {} does not hold a row of {} bytes in whole texel blocks", bytes_per_row, row_bytes)));
    }
  }
  // This counts rows of blocks, not of texels, and defaults to images that follow each other
  // without a gap.
  std::uint64_t rows_per_image = layout.rows_per_image.value_or(static_cast<std::uint32_t>(rows));
  if (rows_per_image < rows) {
    return std::unexpected(
        validation_error(fmt::format("rows_per_image {} is less than the {} rows copied", rows_per_image, rows)));
  }
  // Vulkan wants the offset to be a multiple of the block size, and of 4 for depth and stencil
  // data. The code asks for both with every format, so offset 2 is refused even where a texel is
  // one byte.
  if (layout.offset % block.bytes != 0 || layout.offset % 4 != 0) {
    return std::unexpected(
        validation_error(fmt::format("data offset {} is not aligned to the texel block", layout.offset)));
  }
  // The last row needs only its own bytes, not a full stride. For 2 images of 10 rows, with
  // bytes_per_row 256, rows_per_image 10 and 40 bytes used in each row, that is 256 * 10 * 1 + 256
  // * 9 + 40 = 4904 and not 5120. An empty copy needs nothing.
  std::uint64_t needed = 0;
  if (rows > 0 && images > 0 && row_bytes > 0) {
    needed = bytes_per_row * rows_per_image * (images - 1) + bytes_per_row * (rows - 1) + row_bytes;
  }
  // Testing the offset first keeps the subtraction from wrapping when the offset lies past the end
  // of the data.
  if (layout.offset > buffer_size || needed > buffer_size - layout.offset) {
    return std::unexpected(validation_error(fmt::format("the copy needs {} bytes from offset {} but the data holds {}",
                                                        needed, layout.offset, buffer_size)));
  }

  VkBufferImageCopy region{};
  region.bufferOffset = layout.offset;
  // Vulkan measures the stride in texels: 256 bytes of 16-byte blocks 4 wide are 256 / 16 * 4 =
  // 64. The division leaves no remainder, because a stride that is not whole blocks was refused
  // above.
  region.bufferRowLength = static_cast<std::uint32_t>(bytes_per_row / block.bytes * block.width);
  region.bufferImageHeight = static_cast<std::uint32_t>(rows_per_image * block.height);
  // The z origin goes into the base layer for layered textures and into the z offset below for
  // volumes; the other of the two stays 0.
  region.imageSubresource = {aspect, 0, volume ? 0 : where.origin.z, volume ? 1 : size.depth_or_array_layers};
  region.imageOffset = {static_cast<std::int32_t>(where.origin.x), static_cast<std::int32_t>(where.origin.y),
                        static_cast<std::int32_t>(volume ? where.origin.z : 0)};
  region.imageExtent = {size.width, size.height, volume ? size.depth_or_array_layers : 1};
  return region;
}

// Expects the texture in its resting layout and leaves it there again, so that recorded copies can
// follow each other without tracking layouts.
void record_buffer_to_texture(VkCommandBuffer commands, VkBuffer buffer, const TextureImpl& texture,
                              const VkBufferImageCopy& region) {
  const VkImageSubresourceLayers& layers = region.imageSubresource;
  // The transition below concerns the image alone and records nothing when the texture already
  // rests as a copy destination. This barrier makes earlier writes to the buffer visible and
  // orders the copy after them in either case.
  full_barrier(commands);
  // The barrier names all the aspects of the texture, even if the region copies only stencil,
  // because depth and stencil share one layout here and move together.
  transition(commands, texture, layers.baseArrayLayer, layers.layerCount, texture.aspects, texture.resting,
             VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  vkCmdCopyBufferToImage(commands, buffer, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  transition(commands, texture, layers.baseArrayLayer, layers.layerCount, texture.aspects,
             VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, texture.resting);
}

}  // namespace detail

using detail::TextureImpl;

// Checks the descriptor against the limits, features and formats of the device, creates the image
// with its own memory, and records its clear into the device's pending commands. Nothing is
// submitted here. All checks come before the first Vulkan object is made, so their failures have
// nothing to undo.
base::Result<Texture, Error> Device::create_texture(const TextureDescriptor& descriptor) const {
  const detail::AdapterImpl& adapter = *shared_->adapter;
  const Extent3d& size = descriptor.size;
  auto fail = [&](std::string why) {
    return std::unexpected(detail::validation_error(fmt::format("texture '{}': {}", descriptor.label, why)));
  };
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return fail("its size is empty");
  std::uint64_t max_dimension = descriptor.dimension == TextureDimension::D3 ? shared_->limits.max_texture_dimension_3d
                                : descriptor.dimension == TextureDimension::D1
                                    ? shared_->limits.max_texture_dimension_1d
                                    : shared_->limits.max_texture_dimension_2d;
  if (size.width > max_dimension || size.height > max_dimension) {
    return fail(fmt::format("{}x{} is larger than the device's maximum of {}", size.width, size.height, max_dimension));
  }
  if (descriptor.dimension != TextureDimension::D3 &&
      size.depth_or_array_layers > shared_->limits.max_texture_array_layers) {
    return fail(fmt::format("{} layers exceed the maximum of {}", size.depth_or_array_layers,
                            shared_->limits.max_texture_array_layers));
  }
  if (descriptor.mip_level_count != 1) return fail("only textures of one mip level are supported");
  VkFormat vk_format = adapter.vk_format(descriptor.format);
  if (vk_format == VK_FORMAT_UNDEFINED) {
    return fail(fmt::format("format {} is not supported by this adapter", format_name(descriptor.format)));
  }
  // The adapter knowing a format is not enough for the compressed ones; the feature must also have
  // been enabled on this device.
  if (is_compressed(descriptor.format) && !contains(shared_->features, Features::TextureCompressionBc)) {
    return fail("block-compressed formats need the TEXTURE_COMPRESSION_BC feature");
  }
  if (is_compressed(descriptor.format) && (size.width % 4 != 0 || size.height % 4 != 0)) {
    return fail(fmt::format("{}x{} is not a whole number of 4x4 blocks", size.width, size.height));
  }
  const TextureFormatFeatures& features = adapter.format_features[static_cast<int>(descriptor.format)];
  if (!contains(features.allowed_usages, descriptor.usage)) {
    return fail(fmt::format("format {} does not allow the requested usage", format_name(descriptor.format)));
  }
  std::uint32_t samples = descriptor.sample_count;
  if (samples != 1) {
    // Multisampling is limited to single-layer 2D render attachments, with a sample count that the
    // format supports.
    if (!features.sample_count_supported(samples) || !contains(descriptor.usage, TextureUsage::RenderAttachment) ||
        descriptor.dimension != TextureDimension::D2 || size.depth_or_array_layers != 1) {
      return fail(fmt::format("{} samples are not possible for format {} with this usage", samples,
                              format_name(descriptor.format)));
    }
  }
  for (TextureFormat view_format : descriptor.view_formats) {
    // A view format may differ from the texture's only in being sRGB or not, so both are compared
    // with that distinction removed.
    if (view_format != descriptor.format && remove_srgb(view_format) != remove_srgb(descriptor.format)) {
      return fail(fmt::format("view format {} is not the sRGB twin of {}", format_name(view_format),
                              format_name(descriptor.format)));
    }
  }

  auto impl = std::make_shared<TextureImpl>();
  impl->device = shared_;
  impl->label = descriptor.label;
  impl->vk_format = vk_format;
  impl->aspects = detail::aspects_of(vk_format);
  impl->size = size;
  impl->format = descriptor.format;
  impl->usage = descriptor.usage;
  impl->dimension = descriptor.dimension;
  impl->sample_count = samples;
  impl->view_formats = descriptor.view_formats;
  bool depth_stencil = is_depth_stencil(descriptor.format);
  impl->resting = detail::resting_layout(descriptor.usage, depth_stencil);

  // The texture's own format comes first and is not added again if view_formats repeats it. A list
  // with that one entry needs no mutable image.
  std::vector<VkFormat> view_vk_formats{vk_format};
  for (TextureFormat view_format : descriptor.view_formats) {
    if (view_format != descriptor.format) view_vk_formats.push_back(adapter.vk_format(view_format));
  }
  VkImageFormatListCreateInfo format_list{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
  format_list.viewFormatCount = static_cast<std::uint32_t>(view_vk_formats.size());
  format_list.pViewFormats = view_vk_formats.data();

  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  // Views in another format require the mutable flag. The list tells the driver which formats to
  // expect, which can spare it from giving up compression for the image.
  if (view_vk_formats.size() > 1) {
    info.pNext = &format_list;
    info.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
  }
  bool volume = descriptor.dimension == TextureDimension::D3;
  info.imageType = volume                                         ? VK_IMAGE_TYPE_3D
                   : descriptor.dimension == TextureDimension::D1 ? VK_IMAGE_TYPE_1D
                                                                  : VK_IMAGE_TYPE_2D;
  // Cube views need this flag from the start, and make_view may be asked for one later, so every
  // image that could serve as a cube gets it: square, single-sampled, 2D, with 6, 12 or more
  // layers in sixes.
  if (descriptor.dimension == TextureDimension::D2 && size.depth_or_array_layers % 6 == 0 &&
      size.width == size.height && samples == 1) {
    info.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
  }
  info.format = vk_format;
  info.extent = {size.width, size.height, volume ? size.depth_or_array_layers : 1};
  info.mipLevels = 1;
  info.arrayLayers = volume ? 1 : size.depth_or_array_layers;
  // The sample count bits of Vulkan have the value of the count itself, so 4 samples are
  // VK_SAMPLE_COUNT_4_BIT.
  info.samples = static_cast<VkSampleCountFlagBits>(samples);
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  // Copy destination always: the texture is cleared when it is made.
  info.usage = detail::vk_texture_usage(descriptor.usage, depth_stencil) | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkResult result = vkCreateImage(shared_->device, &info, nullptr, &impl->image);
  if (result != VK_SUCCESS) {
    impl->image = VK_NULL_HANDLE;
    return std::unexpected(detail::vk_error(result, "vkCreateImage"));
  }
  VkMemoryRequirements requirements;
  vkGetImageMemoryRequirements(shared_->device, impl->image, &requirements);
  auto memory = shared_->allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, nullptr);
  if (!memory) {
    // The image is destroyed by hand because the destructor of TextureImpl returns early while
    // memory is null. Later failures can leave the cleanup to it.
    vkDestroyImage(shared_->device, impl->image, nullptr);
    impl->image = VK_NULL_HANDLE;
    return std::unexpected(memory.error());
  }
  impl->memory = *memory;
  vkBindImageMemory(shared_->device, impl->image, impl->memory, 0);

  {
    // The pending command buffer and the list of retained textures are shared by users of the
    // device, so the lock is held until the clear is recorded and the texture retained.
    std::lock_guard lock(shared_->queue_mutex);
    VkCommandBuffer commands = OSTREL_TRY(shared_->pending_locked());
    std::uint32_t layers = info.arrayLayers;
    // Starting from UNDEFINED is right for a new image: it has no contents to keep, and the clear
    // needs it as a copy destination.
    detail::transition(commands, *impl, 0, layers, impl->aspects, VK_IMAGE_LAYOUT_UNDEFINED,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkImageSubresourceRange range{impl->aspects, 0, 1, 0, layers};
    // Vulkan has separate clear commands for depth and stencil and for colour, and the colour one
    // may not be used on block-compressed images.
    if (depth_stencil) {
      VkClearDepthStencilValue zero{0.0f, 0};
      vkCmdClearDepthStencilImage(commands, impl->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
    } else if (!is_compressed(descriptor.format)) {
      VkClearColorValue zero{};
      vkCmdClearColorImage(commands, impl->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
    }
    detail::transition(commands, *impl, 0, layers, impl->aspects, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, impl->resting);
    // The recorded commands refer to the image, so they hold a reference of their own in case the
    // caller drops the texture before they have run.
    shared_->pending_retained.push_back(impl);
  }
  return Texture(std::move(impl));
}

// Creates the texture and queues a write that fills it whole. The data must be packed tightly,
// with no padding between rows or images.
base::Result<Texture, Error> Device::create_texture_with_data(const Queue& queue, const TextureDescriptor& descriptor,
                                                              std::span<const std::byte> data) const {
  TextureDescriptor with_copy = descriptor;
  // The write needs CopyDst, so it is added even if the caller did not ask. The format must
  // therefore allow it, and usage() of the result reports it.
  with_copy.usage = descriptor.usage | TextureUsage::CopyDst;
  Texture texture = OSTREL_TRY(create_texture(with_copy));
  BlockInfo block = block_info(descriptor.format);
  // Counted in blocks: an 8x8 texture with 4x4 blocks of 16 bytes has rows of 2 * 16 = 32 bytes,
  // and 2 of them.
  std::uint32_t row_bytes = (descriptor.size.width + block.width - 1) / block.width * block.bytes;
  std::uint32_t rows = (descriptor.size.height + block.height - 1) / block.height;
  OSTREL_TRY(queue.write_texture({texture}, data, {0, row_bytes, rows}, descriptor.size));
  return texture;
}

Extent3d Texture::size() const { return impl_->size; }
TextureFormat Texture::format() const { return impl_->format; }
TextureUsage Texture::usage() const { return impl_->usage; }
std::uint32_t Texture::sample_count() const { return impl_->sample_count; }
TextureDimension Texture::dimension() const { return impl_->dimension; }

base::Result<TextureView, Error> Texture::create_view(const TextureViewDescriptor& descriptor) const {
  auto view = OSTREL_TRY(detail::make_view(impl_, descriptor));
  return TextureView(std::move(view));
}

// The view shares ownership of its texture, so this works even after the caller has let go of the
// original handle.
Texture TextureView::texture() const { return Texture(impl_->texture); }
TextureFormat TextureView::format() const { return impl_->format; }
TextureViewDimension TextureView::dimension() const { return impl_->dimension; }

}  // namespace gpu

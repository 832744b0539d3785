// Mappings from the abstraction's vocabulary to Vulkan's, and the barrier helpers.
#include <fmt/format.h>

#include "vulkan_shared.hpp"

namespace gpu::detail {

// Gives the name of a result code for error messages. The views point at string literals and so
// stay valid for good.
std::string_view vk_result_name(VkResult result) {
  switch (result) {
// One entry yields both the case and its text. A Vulkan alias with the same value as a listed code
// cannot be added, as duplicate cases do not compile.
#define OSTREL_VK_RESULT(name) \
  case name: return #name;
    OSTREL_VK_RESULT(VK_SUCCESS)
    OSTREL_VK_RESULT(VK_NOT_READY)
    OSTREL_VK_RESULT(VK_TIMEOUT)
    OSTREL_VK_RESULT(VK_INCOMPLETE)
    OSTREL_VK_RESULT(VK_SUBOPTIMAL_KHR)
    OSTREL_VK_RESULT(VK_ERROR_OUT_OF_HOST_MEMORY)
    OSTREL_VK_RESULT(VK_ERROR_OUT_OF_DEVICE_MEMORY)
    OSTREL_VK_RESULT(VK_ERROR_INITIALIZATION_FAILED)
    OSTREL_VK_RESULT(VK_ERROR_DEVICE_LOST)
    OSTREL_VK_RESULT(VK_ERROR_MEMORY_MAP_FAILED)
    OSTREL_VK_RESULT(VK_ERROR_LAYER_NOT_PRESENT)
    OSTREL_VK_RESULT(VK_ERROR_EXTENSION_NOT_PRESENT)
    OSTREL_VK_RESULT(VK_ERROR_FEATURE_NOT_PRESENT)
    OSTREL_VK_RESULT(VK_ERROR_INCOMPATIBLE_DRIVER)
    OSTREL_VK_RESULT(VK_ERROR_TOO_MANY_OBJECTS)
    OSTREL_VK_RESULT(VK_ERROR_FORMAT_NOT_SUPPORTED)
    OSTREL_VK_RESULT(VK_ERROR_FRAGMENTED_POOL)
    OSTREL_VK_RESULT(VK_ERROR_OUT_OF_POOL_MEMORY)
    OSTREL_VK_RESULT(VK_ERROR_SURFACE_LOST_KHR)
    OSTREL_VK_RESULT(VK_ERROR_NATIVE_WINDOW_IN_USE_KHR)
    OSTREL_VK_RESULT(VK_ERROR_OUT_OF_DATE_KHR)
    OSTREL_VK_RESULT(VK_ERROR_INCOMPATIBLE_DISPLAY_KHR)
    OSTREL_VK_RESULT(VK_ERROR_VALIDATION_FAILED_EXT)
    OSTREL_VK_RESULT(VK_ERROR_UNKNOWN)
#undef OSTREL_VK_RESULT
    default: return "VK_ERROR (unnamed)";
  }
}

// Sorts a failed call into the kinds of error that callers can act on: memory exhausted, a swap
// chain that no longer fits its surface, or a surface that is lost. Other codes, a lost device
// among them, count as Device errors. The text names the call and the code, as in "vkCreateImage
// failed: VK_ERROR_DEVICE_LOST".
Error vk_error(VkResult result, std::string_view what) {
  ErrorKind kind = ErrorKind::Device;
  if (result == VK_ERROR_OUT_OF_HOST_MEMORY || result == VK_ERROR_OUT_OF_DEVICE_MEMORY ||
      result == VK_ERROR_OUT_OF_POOL_MEMORY) {
    kind = ErrorKind::OutOfMemory;
  } else if (result == VK_ERROR_OUT_OF_DATE_KHR) {
    kind = ErrorKind::SurfaceOutdated;
  } else if (result == VK_ERROR_SURFACE_LOST_KHR) {
    kind = ErrorKind::Surface;
  }
  return Error(kind, fmt::format("{} failed: {}", what, vk_result_name(result)));
}

// Formats not listed count as colour, so a new depth or stencil format must be added here or its
// barriers and views will name the wrong aspect.
VkImageAspectFlags aspects_of(VkFormat format) {
  switch (format) {
    case VK_FORMAT_S8_UINT: return VK_IMAGE_ASPECT_STENCIL_BIT;
    case VK_FORMAT_D16_UNORM:
    case VK_FORMAT_X8_D24_UNORM_PACK32:
    case VK_FORMAT_D32_SFLOAT: return VK_IMAGE_ASPECT_DEPTH_BIT;
    case VK_FORMAT_D16_UNORM_S8_UINT:
    case VK_FORMAT_D24_UNORM_S8_UINT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT: return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    default: return VK_IMAGE_ASPECT_COLOR_BIT;
  }
}

// Picks the layout a texture keeps between uses; the first matching usage wins. A colour texture
// that is both rendered to and sampled rests as SHADER_READ_ONLY_OPTIMAL, so it has to be moved
// for rendering and back afterwards. One with both copy usages rests as a copy source. Storage use
// without any of these ends up in GENERAL, the layout that storage access needs.
VkImageLayout resting_layout(TextureUsage usage, bool depth_stencil) {
  if (contains(usage, TextureUsage::TextureBinding)) {
    return depth_stencil ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
  }
  if (contains(usage, TextureUsage::RenderAttachment)) {
    return depth_stencil ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  }
  if (contains(usage, TextureUsage::CopySrc)) return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
  if (contains(usage, TextureUsage::CopyDst)) return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  return VK_IMAGE_LAYOUT_GENERAL;
}

// Makes everything recorded before it finish, and its writes visible, before anything after it
// starts. It is broad on purpose of simplicity in use: callers need not know which stages or
// buffers are involved, at the price of stalling the whole pipeline. It changes no image layout.
void full_barrier(VkCommandBuffer commands) {
  VkMemoryBarrier2 memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  memory.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  memory.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  memory.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dependency.memoryBarrierCount = 1;
  dependency.pMemoryBarriers = &memory;
  vkCmdPipelineBarrier2(commands, &dependency);
}

// Makes writes by the GPU available to reads by the CPU. The CPU must still wait for the
// submission to finish, for instance on a fence, before it reads.
void host_read_barrier(VkCommandBuffer commands) {
  VkMemoryBarrier2 memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
  memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  memory.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  memory.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
  memory.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
  VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dependency.memoryBarrierCount = 1;
  dependency.pMemoryBarriers = &memory;
  vkCmdPipelineBarrier2(commands, &dependency);
}

// Moves layers of a texture from one layout to another. The caller must pass the layout they are
// really in, as nothing here tracks it; UNDEFINED is also accepted as the old layout, but lets the
// driver discard the contents.
void transition(VkCommandBuffer commands, const TextureImpl& texture, std::uint32_t base_layer,
                std::uint32_t layer_count, VkImageAspectFlags aspects, VkImageLayout from, VkImageLayout to) {
  // With equal layouts no barrier is recorded at all, so a caller that also needs ordering between
  // two uses must add full_barrier.
  if (from == to) return;
  VkImageMemoryBarrier2 barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
  barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
  barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
  barrier.oldLayout = from;
  barrier.newLayout = to;
  // Ownership stays with the same queue family; only the layout changes.
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = texture.image;
  barrier.subresourceRange = {aspects, 0, VK_REMAINING_MIP_LEVELS, base_layer, layer_count};
  VkDependencyInfo dependency{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dependency.imageMemoryBarrierCount = 1;
  dependency.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(commands, &dependency);
}

// Because this is a cast, a function inserted or moved in CompareFunction would silently select
// another comparison.
VkCompareOp vk_compare(CompareFunction function) {
  // The two enumerations list the functions in the same order.
  return static_cast<VkCompareOp>(static_cast<int>(function));
}

// The switch has no default, so compilers can warn when an operation is added without a mapping.
// The return after it serves values outside the enumeration; the other switches below are built
// the same way.
VkStencilOp vk_stencil(StencilOperation operation) {
  switch (operation) {
    case StencilOperation::Keep: return VK_STENCIL_OP_KEEP;
    case StencilOperation::Zero: return VK_STENCIL_OP_ZERO;
    case StencilOperation::Replace: return VK_STENCIL_OP_REPLACE;
    case StencilOperation::Invert: return VK_STENCIL_OP_INVERT;
    case StencilOperation::IncrementClamp: return VK_STENCIL_OP_INCREMENT_AND_CLAMP;
    case StencilOperation::DecrementClamp: return VK_STENCIL_OP_DECREMENT_AND_CLAMP;
    case StencilOperation::IncrementWrap: return VK_STENCIL_OP_INCREMENT_AND_WRAP;
    case StencilOperation::DecrementWrap: return VK_STENCIL_OP_DECREMENT_AND_WRAP;
  }
  return VK_STENCIL_OP_KEEP;
}

// Src and Dst become the colour factors, which in the alpha equation read the alpha component. The
// two constant factors take their value from the blend constants set for the draw.
VkBlendFactor vk_blend_factor(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return VK_BLEND_FACTOR_ZERO;
    case BlendFactor::One: return VK_BLEND_FACTOR_ONE;
    case BlendFactor::Src: return VK_BLEND_FACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrc: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::Dst: return VK_BLEND_FACTOR_DST_COLOR;
    case BlendFactor::OneMinusDst: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturated: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case BlendFactor::Constant: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case BlendFactor::OneMinusConstant: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
  }
  return VK_BLEND_FACTOR_ONE;
}

VkBlendOp vk_blend_op(BlendOperation operation) {
  switch (operation) {
    case BlendOperation::Add: return VK_BLEND_OP_ADD;
    case BlendOperation::Subtract: return VK_BLEND_OP_SUBTRACT;
    case BlendOperation::ReverseSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOperation::Min: return VK_BLEND_OP_MIN;
    case BlendOperation::Max: return VK_BLEND_OP_MAX;
  }
  return VK_BLEND_OP_ADD;
}

// A value outside the enumeration gives VK_FORMAT_UNDEFINED, not some plausible format that would
// misread the vertices.
VkFormat vk_vertex_format(VertexFormat format) {
  switch (format) {
    case VertexFormat::Float32: return VK_FORMAT_R32_SFLOAT;
    case VertexFormat::Float32x2: return VK_FORMAT_R32G32_SFLOAT;
    case VertexFormat::Float32x3: return VK_FORMAT_R32G32B32_SFLOAT;
    case VertexFormat::Float32x4: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case VertexFormat::Unorm8x4: return VK_FORMAT_R8G8B8A8_UNORM;
    case VertexFormat::Uint32: return VK_FORMAT_R32_UINT;
  }
  return VK_FORMAT_UNDEFINED;
}

// Translates only what was asked for. create_texture adds the copy destination bit itself, since
// its clear needs it whatever the usage says.
VkImageUsageFlags vk_texture_usage(TextureUsage usage, bool depth_stencil) {
  VkImageUsageFlags out = 0;
  if (contains(usage, TextureUsage::CopySrc)) out |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  if (contains(usage, TextureUsage::CopyDst)) out |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (contains(usage, TextureUsage::TextureBinding)) out |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (contains(usage, TextureUsage::StorageBinding)) out |= VK_IMAGE_USAGE_STORAGE_BIT;
  if (contains(usage, TextureUsage::RenderAttachment)) {
    // An image may not have both attachment bits for its format, so the kind of format decides
    // which one render use means.
    out |= depth_stencil ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  }
  return out;
}

VkBufferUsageFlags vk_buffer_usage(BufferUsage usage) {
  // Every buffer can be the target of queue writes and staging copies.
  VkBufferUsageFlags out = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  // A buffer mapped for writing is also made a copy source, so that what the CPU writes into it
  // can be copied onward without CopySrc being requested.
  if (contains(usage, BufferUsage::CopySrc) || contains(usage, BufferUsage::MapWrite)) {
    out |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  }
  if (contains(usage, BufferUsage::Index)) out |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (contains(usage, BufferUsage::Vertex)) out |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (contains(usage, BufferUsage::Uniform)) out |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (contains(usage, BufferUsage::Storage)) out |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  return out;
}

// The stages add up, so a binding seen by both shaders gets both bits; an empty set gives 0.
VkShaderStageFlags vk_stages(ShaderStages stages) {
  VkShaderStageFlags out = 0;
  if (contains(stages, ShaderStages::Vertex)) out |= VK_SHADER_STAGE_VERTEX_BIT;
  if (contains(stages, ShaderStages::Fragment)) out |= VK_SHADER_STAGE_FRAGMENT_BIT;
  return out;
}

}  // namespace gpu::detail

// Render pipelines for dynamic rendering: the fixed-function states of the
// abstraction, and override constants as specialisation constants.
#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cstring>

#include "binding_internal.hpp"
#include "gpu/device.hpp"

namespace gpu {
namespace detail {

// Uses the device handle, so `device` must still be valid here. The pipeline is null when creation
// failed, as create_render_pipeline resets it.
RenderPipelineImpl::~RenderPipelineImpl() {
  if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(device->device, pipeline, nullptr);
}

namespace {

// Specialisation data of one stage; the vectors must outlive pipeline creation.
struct Specialisation {
  // Each entry describes one four-byte word in `data`. `info` points into both vectors, so it goes
  // stale if either grows after specialise has filled it in.
  std::vector<VkSpecializationMapEntry> entries;
  std::vector<std::uint32_t> data;
  VkSpecializationInfo info{};
};

// Turns override values into the entries and words Vulkan expects. A key is looked up as a name
// first and then, if it is wholly a decimal number, as an id: "7" can find the constant with id 7,
// while an unknown "7a" gives a validation error. A constant the caller does not mention gets no
// entry, so the shader's default holds.
base::Result<void, Error> specialise(const CompiledEntryPoint& entry, const OverrideConstants& constants,
                                     Specialisation& out) {
  for (const auto& [name, value] : constants) {
    const OverrideSlot* constant = nullptr;
    if (auto found = entry.constants.find(name); found != entry.constants.end()) {
      constant = &found->second;
    } else {
      std::uint32_t id = 0;
      auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
      // from_chars accepts a leading number and reports where it stopped, so the end has to be
      // compared too. A number too large for 32 bits comes back as an error and is treated as an
      // unknown constant.
      if (error == std::errc() && end == name.data() + name.size()) {
        if (auto by_id = entry.constants_by_id.find(id); by_id != entry.constants_by_id.end()) {
          constant = &by_id->second;
        }
      }
    }
    if (!constant) {
      return std::unexpected(
          validation_error(fmt::format("entry point '{}' has no override constant '{}'", entry.name, name)));
    }
    std::uint32_t word = 0;
    switch (constant->kind) {
      // Vulkan takes a boolean constant as a 32-bit word, so a non-zero value becomes 1.
      case OverrideSlot::Kind::Bool: word = value != 0.0 ? 1u : 0u; break;
      case OverrideSlot::Kind::Float: {
        float f = static_cast<float>(value);
        // Copies the bits, not the value: 1.0 becomes 0x3f800000.
        std::memcpy(&word, &f, 4);
        break;
      }
      // Going through the signed type gives a negative value its two's complement bits: -1.0
      // becomes 0xffffffff. A fraction is cut off.
      case OverrideSlot::Kind::Int: word = static_cast<std::uint32_t>(static_cast<std::int32_t>(value)); break;
      case OverrideSlot::Kind::Uint: word = static_cast<std::uint32_t>(value); break;
    }
    // The offset is taken before the word is appended, so the third constant lies at 2 * 4 = 8.
    out.entries.push_back({constant->id, static_cast<std::uint32_t>(out.data.size() * 4), 4});
    out.data.push_back(word);
  }
  // The pointers are taken only after the loop, because push_back may move the vectors. Without
  // constants the counts are 0 and the stage runs with its defaults.
  out.info.mapEntryCount = static_cast<std::uint32_t>(out.entries.size());
  out.info.pMapEntries = out.entries.data();
  out.info.dataSize = out.data.size() * 4;
  out.info.pData = out.data.data();
  return {};
}

VkPrimitiveTopology topology(PrimitiveTopology value) {
  switch (value) {
    case PrimitiveTopology::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case PrimitiveTopology::LineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case PrimitiveTopology::LineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case PrimitiveTopology::TriangleList: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    case PrimitiveTopology::TriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
  }
  return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
}

// Each face has its own operations and comparison, but both take the read and write masks of the
// one StencilState.
VkStencilOpState stencil_face(const StencilFaceState& face, const StencilState& stencil) {
  VkStencilOpState out{};
  out.failOp = vk_stencil(face.fail_op);
  out.passOp = vk_stencil(face.pass_op);
  out.depthFailOp = vk_stencil(face.depth_fail_op);
  out.compareOp = vk_compare(face.compare);
  out.compareMask = stencil.read_mask;
  out.writeMask = stencil.write_mask;
  out.reference = 0;  // set per pass
  return out;
}

// Maps bit by bit, so it does not depend on ColorWrites sharing Vulkan's numeric values. An empty
// set gives 0: the target stays attached but is not written.
VkColorComponentFlags write_mask(ColorWrites writes) {
  VkColorComponentFlags out = 0;
  if (contains(writes, ColorWrites::Red)) out |= VK_COLOR_COMPONENT_R_BIT;
  if (contains(writes, ColorWrites::Green)) out |= VK_COLOR_COMPONENT_G_BIT;
  if (contains(writes, ColorWrites::Blue)) out |= VK_COLOR_COMPONENT_B_BIT;
  if (contains(writes, ColorWrites::Alpha)) out |= VK_COLOR_COMPONENT_A_BIT;
  return out;
}

}  // namespace
}  // namespace detail

using detail::validation_error;

// Collects shader stages, vertex input, fixed-function state and attachment formats, then makes
// one Vulkan call. The create-infos hold raw pointers to locals of this function, so those must
// stay in scope and in place until vkCreateGraphicsPipelines returns. The checks come before that
// call, so a failed one has no Vulkan object to undo.
base::Result<RenderPipeline, Error> Device::create_render_pipeline(const RenderPipelineDescriptor& descriptor) const {
  const detail::AdapterImpl& adapter = *shared_->adapter;
  auto fail = [&](std::string why) {
    return std::unexpected(validation_error(fmt::format("render pipeline '{}': {}", descriptor.label, why)));
  };

  std::vector<VkPipelineShaderStageCreateInfo> stages;
  // `stages` keeps the addresses of the `info` members, so these must not move; a fixed array of
  // two, vertex then fragment, ensures that.
  std::array<detail::Specialisation, 2> specialisations;
  const auto* vertex = descriptor.vertex.module.impl()->find(ShaderStage::Vertex, descriptor.vertex.entry_point);
  if (!vertex) return fail(fmt::format("the module has no vertex entry point '{}'", descriptor.vertex.entry_point));
  OSTREL_TRY(detail::specialise(*vertex, descriptor.vertex.constants, specialisations[0]));
  // The name is "main" and not the descriptor's entry point name, because each compiled entry
  // point carries its own shader module, already found by stage and name.
  stages.push_back({VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT,
                    vertex->module, "main", &specialisations[0].info});
  // Without a fragment stage there are no colour targets either, which leaves at most depth and
  // stencil output.
  if (descriptor.fragment) {
    const auto* fragment = descriptor.fragment->module.impl()->find(ShaderStage::Fragment,
                                                                    descriptor.fragment->entry_point);
    if (!fragment) {
      return fail(fmt::format("the module has no fragment entry point '{}'", descriptor.fragment->entry_point));
    }
    OSTREL_TRY(detail::specialise(*fragment, descriptor.fragment->constants, specialisations[1]));
    stages.push_back({VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
                      fragment->module, "main", &specialisations[1].info});
  }

  std::vector<VkVertexInputBindingDescription> bindings;
  std::vector<VkVertexInputAttributeDescription> attributes;
  if (descriptor.vertex.buffers.size() > shared_->limits.max_vertex_buffers) return fail("too many vertex buffers");
  for (std::size_t i = 0; i < descriptor.vertex.buffers.size(); ++i) {
    const VertexBufferLayout& buffer = descriptor.vertex.buffers[i];
    // A stride of 0 passes both tests and means that each vertex reads the same bytes.
    if (buffer.array_stride > shared_->limits.max_vertex_buffer_array_stride || buffer.array_stride % 4 != 0) {
      return fail(
          fmt::format("vertex stride {} is not a multiple of 4 within the device's maximum", buffer.array_stride));
    }
    // The position in `buffers` becomes the binding number, and the attributes below refer to it
    // by the same `i`.
    bindings.push_back(
        {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(buffer.array_stride),
         buffer.step_mode == VertexStepMode::Instance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
    for (const VertexAttribute& attribute : buffer.attributes) {
      // With a stride of 16, a Float32x3 at offset 4 ends at 16 and fits; at offset 8 it ends at
      // 20 and is refused. A stride of 0 sets no such bound.
      if (buffer.array_stride != 0 && attribute.offset + vertex_format_size(attribute.format) > buffer.array_stride) {
        return fail(fmt::format("vertex attribute at location {} reaches past its stride", attribute.shader_location));
      }
      attributes.push_back({attribute.shader_location, static_cast<std::uint32_t>(i),
                            detail::vk_vertex_format(attribute.format), static_cast<std::uint32_t>(attribute.offset)});
    }
  }
  VkPipelineVertexInputStateCreateInfo vertex_input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vertex_input.vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size());
  vertex_input.pVertexBindingDescriptions = bindings.data();
  vertex_input.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
  vertex_input.pVertexAttributeDescriptions = attributes.data();

  const PrimitiveState& primitive = descriptor.primitive;
  bool strip = primitive.topology == PrimitiveTopology::LineStrip ||
               primitive.topology == PrimitiveTopology::TriangleStrip;
  VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  assembly.topology = detail::topology(primitive.topology);
  // Restart is enabled for strips only, since core Vulkan does not allow it for list topologies: a
  // TriangleList stays without it even when an index format is given.
  assembly.primitiveRestartEnable = strip && primitive.strip_index_format ? VK_TRUE : VK_FALSE;

  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  // Only the counts are fixed here. The rectangles are dynamic state, so their pointers stay null.
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;

  // Viewports are flipped (negative height) so that clip space has y up, as the
  // abstraction's shaders expect; front faces stay counter-clockwise in that space.
  VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  raster.cullMode = primitive.cull_mode == CullMode::Front  ? VK_CULL_MODE_FRONT_BIT
                    : primitive.cull_mode == CullMode::Back ? VK_CULL_MODE_BACK_BIT
                                                            : VK_CULL_MODE_NONE;
  raster.frontFace = primitive.front_face == FrontFace::Ccw ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  raster.lineWidth = 1.0f;

  const MultisampleState& multisample = descriptor.multisample;
  // Tested before the cast to VkSampleCountFlagBits below, whose values equal the counts: 4
  // samples is the bit with value 4. Whether a format takes that many samples is checked for each
  // colour target.
  if (multisample.count != 1 && multisample.count != 2 && multisample.count != 4 && multisample.count != 8 &&
      multisample.count != 16) {
    return fail(fmt::format("{} samples per pixel is not a valid count", multisample.count));
  }
  // Vulkan reads one 32-bit mask word per 32 samples, so a single word covers the 16 allowed at
  // most. It is a named local because `sampling` keeps its address.
  std::uint32_t sample_mask = static_cast<std::uint32_t>(multisample.mask);
  VkPipelineMultisampleStateCreateInfo sampling{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  sampling.rasterizationSamples = static_cast<VkSampleCountFlagBits>(multisample.count);
  sampling.pSampleMask = &sample_mask;
  sampling.alphaToCoverageEnable = multisample.alpha_to_coverage_enabled;

  // Dynamic rendering has no render pass object, so the attachment formats are stated here and
  // chained through pNext. They must match the attachments of the pass that uses the pipeline.
  VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  VkPipelineDepthStencilStateCreateInfo depth_stencil{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
  if (descriptor.depth_stencil) {
    const DepthStencilState& state = *descriptor.depth_stencil;
    if (!is_depth_stencil(state.format)) return fail("the depth-stencil format is a colour format");
    VkFormat format = adapter.vk_format(state.format);
    if (format == VK_FORMAT_UNDEFINED) return fail("the depth-stencil format is not supported");
    // The aspects come from the Vulkan format in use, the tests below from the format asked for.
    // If Stencil8 is held in D24_UNORM_S8_UINT, the depth attachment format is set as well, but
    // the depth test stays off.
    VkImageAspectFlags aspects = detail::aspects_of(format);
    if (aspects & VK_IMAGE_ASPECT_DEPTH_BIT) rendering.depthAttachmentFormat = format;
    if (aspects & VK_IMAGE_ASPECT_STENCIL_BIT) rendering.stencilAttachmentFormat = format;
    depth_stencil.depthTestEnable = has_depth(state.format);
    depth_stencil.depthWriteEnable = has_depth(state.format) && state.depth_write_enabled;
    depth_stencil.depthCompareOp = detail::vk_compare(state.depth_compare);
    depth_stencil.stencilTestEnable = has_stencil(state.format);
    depth_stencil.front = detail::stencil_face(state.stencil.front, state.stencil);
    depth_stencil.back = detail::stencil_face(state.stencil.back, state.stencil);
    // A clamp alone does not enable the bias, since it only bounds one that exists.
    raster.depthBiasEnable = state.bias.constant != 0 || state.bias.slope_scale != 0.0f;
    raster.depthBiasConstantFactor = static_cast<float>(state.bias.constant);
    raster.depthBiasSlopeFactor = state.bias.slope_scale;
    raster.depthBiasClamp = state.bias.clamp;
  }

  std::vector<VkFormat> color_formats;
  std::vector<VkPipelineColorBlendAttachmentState> blends;
  if (descriptor.fragment) {
    if (descriptor.fragment->targets.size() > shared_->limits.max_color_attachments) {
      return fail("too many colour targets");
    }
    for (const auto& target : descriptor.fragment->targets) {
      // All zero means that blending is off and no channel is written, which is the state an empty
      // slot keeps.
      VkPipelineColorBlendAttachmentState blend{};
      if (!target) {
        // An empty slot keeps its place, so the targets after it keep their attachment index and
        // still match the shader's output locations.
        color_formats.push_back(VK_FORMAT_UNDEFINED);
        blends.push_back(blend);
        continue;
      }
      if (is_depth_stencil(target->format)) return fail("a colour target has a depth-stencil format");
      VkFormat format = adapter.vk_format(target->format);
      const auto& features = adapter.format_features[static_cast<int>(target->format)];
      // A Vulkan format alone is not enough: a device may be able to sample a format without being
      // able to render to it.
      if (format == VK_FORMAT_UNDEFINED || !contains(features.allowed_usages, TextureUsage::RenderAttachment)) {
        return fail(fmt::format("format {} cannot be rendered to", format_name(target->format)));
      }
      // Blending is an optional capability of a format, often absent for 32-bit floats, so it is
      // required only when the target asks for it.
      if (target->blend && !contains(features.flags, TextureFormatFeatureFlags::Blendable)) {
        return fail(fmt::format("format {} cannot be blended on this device", format_name(target->format)));
      }
      if (multisample.count > 1 && !features.sample_count_supported(multisample.count)) {
        return fail(fmt::format("format {} cannot take {} samples", format_name(target->format), multisample.count));
      }
      color_formats.push_back(format);
      blend.colorWriteMask = detail::write_mask(target->write_mask);
      // Without a blend state the factors stay zero and unused, and the fragment's colour replaces
      // what the target holds.
      if (target->blend) {
        blend.blendEnable = VK_TRUE;
        blend.srcColorBlendFactor = detail::vk_blend_factor(target->blend->color.src_factor);
        blend.dstColorBlendFactor = detail::vk_blend_factor(target->blend->color.dst_factor);
        blend.colorBlendOp = detail::vk_blend_op(target->blend->color.operation);
        blend.srcAlphaBlendFactor = detail::vk_blend_factor(target->blend->alpha.src_factor);
        blend.dstAlphaBlendFactor = detail::vk_blend_factor(target->blend->alpha.dst_factor);
        blend.alphaBlendOp = detail::vk_blend_op(target->blend->alpha.operation);
      }
      blends.push_back(blend);
    }
  }
  if (blends.size() > 1 && !adapter.independent_blend) {
    for (const auto& blend : blends) {
      // Comparing bytes works because the structure is eight 32-bit fields without padding. An
      // empty slot takes part too: beside a target that writes colour, its zero write mask differs
      // and the pipeline is refused.
      if (std::memcmp(&blend, &blends.front(), sizeof blend) != 0) {
        return fail("this device needs the same blend state on every colour target");
      }
    }
  }
  // `color_formats` and `blends` grow together, one element per target with empty slots included,
  // so the two attachment counts agree.
  rendering.colorAttachmentCount = static_cast<std::uint32_t>(color_formats.size());
  rendering.pColorAttachmentFormats = color_formats.data();
  VkPipelineColorBlendStateCreateInfo color_blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  color_blend.attachmentCount = static_cast<std::uint32_t>(blends.size());
  color_blend.pAttachments = blends.data();

  // The values of these states in the create-infos are ignored, and a command buffer must set them
  // before it draws. State outside this list is fixed in the pipeline, so changing it takes
  // another pipeline.
  const VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                           VK_DYNAMIC_STATE_STENCIL_REFERENCE, VK_DYNAMIC_STATE_BLEND_CONSTANTS};
  VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  dynamic.dynamicStateCount = static_cast<std::uint32_t>(std::size(dynamic_states));
  dynamic.pDynamicStates = dynamic_states;

  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  info.pNext = &rendering;
  info.stageCount = static_cast<std::uint32_t>(stages.size());
  info.pStages = stages.data();
  info.pVertexInputState = &vertex_input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &sampling;
  // Null goes with a pass that has no depth-stencil attachment; the two formats in `rendering`
  // then stay zero, which is VK_FORMAT_UNDEFINED.
  info.pDepthStencilState = descriptor.depth_stencil ? &depth_stencil : nullptr;
  info.pColorBlendState = &color_blend;
  info.pDynamicState = &dynamic;
  info.layout = descriptor.layout.impl()->layout;

  auto impl = std::make_shared<detail::RenderPipelineImpl>();
  // The destructor reads `device`, so it is set before the pipeline handle can become non-null.
  impl->device = shared_;
  impl->layout = descriptor.layout.impl();
  impl->label = descriptor.label;
  VkResult result = vkCreateGraphicsPipelines(shared_->device, shared_->pipeline_cache, 1, &info, nullptr,
                                              &impl->pipeline);
  if (result != VK_SUCCESS) {
    // `impl` is destroyed on this return, and the null handle keeps its destructor from calling
    // vkDestroyPipeline.
    impl->pipeline = VK_NULL_HANDLE;
    return std::unexpected(detail::vk_error(result, "vkCreateGraphicsPipelines"));
  }
  return RenderPipeline(std::move(impl));
}

}  // namespace gpu

/*
 * Gathers the state a Context3D draw depends on and turns it into a render pipeline and bind group
 * when something has changed. The setters store a value and raise dirty_, some of them only if the
 * value differs. rebuild_pipeline tests that flag and hands over to build_pipeline, which derives
 * a ShaderCompileKey from attributes and textures, has the program compile for it, then assembles
 * vertex layouts, bindings and fixed-function state. Errors come back as a RebuildError carrying a
 * fault code and text.
 */
#include "render/gpu/context3d/current_pipeline.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/context3d.hpp"
#include "render/gpu/context3d/fault.hpp"
#include "render/gpu/descriptors.hpp"

namespace render::gpu {

namespace {

struct AttributeFormat {
  ::gpu::VertexFormat format;
  // In bytes; build_pipeline adds it to the attribute's offset to find where the attribute ends.
  std::uint32_t size;
};

// Indexed by Context3DVertexBufferFormat.
constexpr AttributeFormat kAttributeFormats[] = {
    {::gpu::VertexFormat::Float32, 4},    {::gpu::VertexFormat::Float32x2, 8}, {::gpu::VertexFormat::Float32x3, 12},
    {::gpu::VertexFormat::Float32x4, 16}, {::gpu::VertexFormat::Unorm8x4, 4},
};

// The shared sampler index for (wrap code, linear).
constexpr std::uint8_t kSamplerIndex[4][2] = {{3, 2}, {1, 0}, {5, 4}, {7, 6}};
// Indexed by filter minus 2, so filter 4 gives a level of 8.
constexpr std::uint16_t kAnisotropy[] = {2, 4, 8, 16};

// Reduces the bound state to each slot's vertex format and texture kind. Swapping one 2-D texture
// for another gives an equal key, so the program's cache can serve the same shaders again.
ShaderCompileKey compile_key(const VertexAttributes& attributes,
                             const std::array<std::optional<BoundTexture>, 8>& textures) {
  ShaderCompileKey key;
  for (std::size_t i = 0; i < 8; ++i) {
    key.vertex_attribute_formats[i] = attributes[i] ? static_cast<std::uint8_t>(attributes[i]->format) : kNoAttribute;
    key.texture_kinds[i] = !textures[i]           ? TextureKind::Nothing
                           : textures[i]->is_cube ? TextureKind::Cube
                                                  : TextureKind::D2;
  }
  return key;
}

}  // namespace

// Filters 2 to 5 select an anisotropic sampler by level and address modes. The rest use the shared
// table, where filter 1 takes the second column and other values the first: wrap 1 with filter 1
// gives sampler 0.
const ::gpu::Sampler& context3d_sampler(const Descriptors& descriptors, SamplerSetting setting) {
  // The mask keeps the row within kSamplerIndex, so a wrap of 5 counts as 1.
  const std::uint8_t wrap = setting.wrap & 3;
  if (setting.filter >= 2 && setting.filter <= 5) {
    // Code 1 repeats on both axes, 2 only on v, 3 only on u, and 0 clamps both.
    const bool repeat_u = wrap == 1 || wrap == 3;
    const bool repeat_v = wrap == 1 || wrap == 2;
    const auto mode = [](bool repeat) { return repeat ? ::gpu::AddressMode::Repeat : ::gpu::AddressMode::ClampToEdge; };
    return descriptors.bitmap_samplers.anisotropic.at(
        {kAnisotropy[setting.filter - 2], mode(repeat_u), mode(repeat_v)});
  }
  return descriptors.bitmap_samplers.samplers[kSamplerIndex[wrap][setting.filter == 1 ? 1 : 0]];
}

// Samplers the program declares overwrite the stored states, while undeclared slots keep what was
// set before. A later set_sampler_state replaces a declared setting, so the order of the two calls
// matters. An empty optional clears the program, and a build then reports MissingShaders; a filled
// one must hold a non-null pointer.
void CurrentPipeline::set_shaders(std::optional<std::shared_ptr<ShaderPairAgal>> program) {
  if (program) {
    const DeclaredSamplers& declared = (*program)->sampler_settings();
    for (std::size_t j = 0; j < declared.size(); ++j) {
      if (declared[j]) sampler_states_[j] = *declared[j];
    }
  }
  program_ = std::move(program);
  dirty_ = true;
}

// An empty optional unbinds the slot, and build_pipeline then leaves out its sampler as well as
// its view.
void CurrentPipeline::set_texture(std::uint32_t sampler, std::optional<BoundTexture> texture) {
  bound_textures_.at(sampler) = std::move(texture);
  dirty_ = true;
}

void CurrentPipeline::set_sampler_state(std::uint32_t sampler, SamplerSetting setting) {
  sampler_states_.at(sampler) = setting;
  dirty_ = true;
}

void CurrentPipeline::set_color_mask(std::uint32_t mask) {
  if (mask == color_write_mask_) return;
  color_write_mask_ = mask;
  dirty_ = true;
}

void CurrentPipeline::set_depth_test(bool write, ::gpu::CompareFunction compare) {
  if (write == depth_write_ && compare == depth_compare_) return;
  depth_write_ = write;
  depth_compare_ = compare;
  dirty_ = true;
}

void CurrentPipeline::set_blend(::gpu::BlendComponent color, ::gpu::BlendComponent alpha) {
  if (color == color_blend_ && alpha == alpha_blend_) return;
  color_blend_ = color;
  alpha_blend_ = alpha;
  dirty_ = true;
}

void CurrentPipeline::set_culling(Context3DTriangleFace face) {
  culling_ = face;
  dirty_ = true;
}

void CurrentPipeline::set_stencil_faces(::gpu::StencilFaceState front, ::gpu::StencilFaceState back) {
  stencil_front_ = front;
  stencil_back_ = back;
  dirty_ = true;
}

void CurrentPipeline::set_stencil_masks(std::uint32_t read, std::uint32_t write) {
  if (read == stencil_read_mask_ && write == stencil_write_mask_) return;
  stencil_read_mask_ = read;
  stencil_write_mask_ = write;
  dirty_ = true;
}

void CurrentPipeline::set_target(bool has_depth, std::uint32_t sample_count, ::gpu::TextureFormat format) {
  // The comparison has to come before the assignments below, or no change would be seen.
  if (has_depth != has_depth_texture_ || sample_count != sample_count_ || format != target_format_) dirty_ = true;
  has_depth_texture_ = has_depth;
  sample_count_ = sample_count;
  target_format_ = format;
}

// Returns an empty optional when nothing is dirty, so the caller can tell "no change" from a new
// pipeline. The attributes are not compared here: new ones take effect only once dirty_ is set.
base::Result<std::optional<RebuiltPipeline>, RebuildError> CurrentPipeline::rebuild_pipeline(
    Descriptors& descriptors, const VertexAttributes& attributes) {
  if (!dirty_) return std::optional<RebuiltPipeline>{};
  dirty_ = false;
  auto built = build_pipeline(descriptors, attributes);
  // A failed build leaves nothing to draw with: the next draw tries again.
  if (!built) dirty_ = true;
  return built;
}

base::Result<std::optional<RebuiltPipeline>, RebuildError> CurrentPipeline::build_pipeline(
    Descriptors& descriptors, const VertexAttributes& attributes) {
  const auto device_error = [](const ::gpu::Error& e) {
    return std::unexpected(
        RebuildError{Context3DFault::Device, fault_text(Context3DFault::Device, "drawTriangles", e.message)});
  };

  std::vector<::gpu::BindGroupEntry> entries;
  entries.push_back({0, ::gpu::BufferBinding{vertex_uniforms_, 0, kVertexUniformsSize}});
  entries.push_back({1, ::gpu::BufferBinding{fragment_uniforms_, 0, kFragmentUniformsSize}});
  // Binding numbers must match create_context3d_layout: samplers start at 2 and textures at 10, so
  // slot 3 uses 5 and 13. Both sides skip empty slots, which keeps the group and its layout in
  // step.
  for (std::uint32_t j = 0; j < 8; ++j) {
    if (!bound_textures_[j]) continue;
    entries.push_back({10 + j, bound_textures_[j]->view});
    entries.push_back({2 + j, context3d_sampler(descriptors, sampler_states_[j])});
  }

  const ShaderCompileKey key = compile_key(attributes, bound_textures_);
  if (!program_) {
    return std::unexpected(RebuildError{Context3DFault::MissingShaders, fault_text(Context3DFault::MissingShaders)});
  }
  auto compiled = (*program_)->compile(key, descriptors.device);
  if (!compiled) {
    return std::unexpected(RebuildError{Context3DFault::ShaderTranslation,
                                        fault_text(Context3DFault::ShaderTranslation, compiled.error())});
  }
  // Refers into the program's cache, where a later compile call may move or drop the entry, so it
  // is used only within this build.
  const CompiledShaderPair& pair = **compiled;

  // One layout per vertex buffer, in the order the attribute slots first meet them.
  std::vector<::gpu::VertexBufferLayout> layouts;
  // Runs parallel to layouts and layout_ends: one index names a buffer, its layout and the
  // furthest byte its attributes reach.
  std::vector<const VertexBufferWrapper*> layout_buffers;
  std::vector<std::uint64_t> layout_ends;
  for (std::uint32_t i = 0; i < 8; ++i) {
    if (!attributes[i]) continue;
    const VertexAttribute& attribute = *attributes[i];
    const AttributeFormat format = kAttributeFormats[static_cast<std::size_t>(attribute.format)];
    // Slots that read the same buffer share one layout. With slots 0 and 2 on buffer A and slot 1
    // on B, the layouts are A, B.
    std::size_t at = 0;
    while (at < layout_buffers.size() && layout_buffers[at] != attribute.buffer.get()) ++at;
    if (at == layout_buffers.size()) {
      layout_buffers.push_back(attribute.buffer.get());
      layouts.push_back({std::uint64_t{attribute.buffer->data32_per_vertex} * 4, ::gpu::VertexStepMode::Vertex, {}});
      layout_ends.push_back(0);
    }
    // Offsets count 32-bit words. A Float32x3 at offset 2 starts at byte 8 and ends at 20, which
    // fits a stride of 5 words but not one of 4.
    const std::uint64_t offset = std::uint64_t{attribute.offset} * 4;
    layouts[at].attributes.push_back({format.format, offset, i});
    layout_ends[at] = std::max(layout_ends[at], offset + format.size);
  }
  for (std::size_t at = 0; at < layouts.size(); ++at) {
    if (layout_ends[at] > layouts[at].array_stride) {
      return std::unexpected(
          RebuildError{Context3DFault::AttributesExceedStride,
                       fault_text(Context3DFault::AttributesExceedStride, layout_ends[at], layouts[at].array_stride)});
    }
  }

  // The pipeline layout and the bind group are both made from pair.layout, which makes the group
  // compatible with the pipeline.
  auto layout = descriptors.device.create_pipeline_layout({{}, {pair.layout}});
  if (!layout) return device_error(layout.error());
  auto group = descriptors.device.create_bind_group({{}, pair.layout, entries});
  if (!group) return device_error(group.error());

  ::gpu::PrimitiveState primitive;
  // Clockwise triangles count as front, which settles what Back and Front remove below and which
  // stencil face applies.
  primitive.front_face = ::gpu::FrontFace::Cw;
  switch (culling_) {
    case Context3DTriangleFace::None: primitive.cull_mode = ::gpu::CullMode::None; break;
    case Context3DTriangleFace::Back: primitive.cull_mode = ::gpu::CullMode::Back; break;
    case Context3DTriangleFace::Front: primitive.cull_mode = ::gpu::CullMode::Front; break;
    case Context3DTriangleFace::FrontAndBack:
      // Falls back to drawing both faces instead of failing the build.
      base::log::error(LOG_TARGET_CONTEXT3D, "FrontAndBack culling not supported!");
      primitive.cull_mode = ::gpu::CullMode::None;
      break;
  }

  std::optional<::gpu::DepthStencilState> depth_stencil;
  // The pipeline has to agree with the attachments of its render pass, so without a depth texture
  // this state is left out. The stored depth and stencil settings stay for a later target.
  if (has_depth_texture_) {
    depth_stencil = ::gpu::DepthStencilState{::gpu::TextureFormat::Depth24PlusStencil8,
                                             depth_write_,
                                             depth_compare_,
                                             {stencil_front_, stencil_back_, stencil_read_mask_, stencil_write_mask_},
                                             {}};
  }

  ::gpu::RenderPipelineDescriptor descriptor{
      {},
      *layout,
      ::gpu::VertexState{pair.vertex, pair.vertex_entry, {}, std::move(layouts)},
      primitive,
      depth_stencil,
      ::gpu::MultisampleState{sample_count_, ~std::uint64_t{0}, false},
      ::gpu::FragmentState{pair.fragment,
                           pair.fragment_entry,
                           {},
                           {::gpu::ColorTargetState{target_format_, ::gpu::BlendState{color_blend_, alpha_blend_},
                                                    static_cast<::gpu::ColorWrites>(color_write_mask_)}}}};
  auto pipeline = descriptors.device.create_render_pipeline(descriptor);
  if (!pipeline) return device_error(pipeline.error());
  // Stored only once the pipeline exists, so a failed build leaves the previous record in place.
  last_descriptor_ = std::move(descriptor);
  last_entries_ = std::move(entries);
  return std::optional<RebuiltPipeline>{RebuiltPipeline{std::move(*pipeline), std::move(*group)}};
}

}  // namespace render::gpu

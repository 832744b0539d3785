#include "render/gpu/pipelines.hpp"

#include "render/gpu/descriptors.hpp"

namespace render::gpu {
namespace {

using ::gpu::BlendComponent;
using ::gpu::BlendFactor;
using ::gpu::BlendOperation;
using ::gpu::BlendState;
using ::gpu::ColorWrites;
using ::gpu::CompareFunction;
using ::gpu::StencilOperation;

struct MaskStateInfo {
  CompareFunction compare;
  StencilOperation pass;
  ColorWrites writes;
};
// By MaskState.
constexpr std::array<MaskStateInfo, kMaskStateCount> kMaskStates = {{
    {CompareFunction::Always, StencilOperation::Keep, ColorWrites::All},
    {CompareFunction::Equal, StencilOperation::IncrementClamp, ColorWrites::None},
    {CompareFunction::Equal, StencilOperation::Keep, ColorWrites::All},
    {CompareFunction::Equal, StencilOperation::DecrementClamp, ColorWrites::None},
}};

::gpu::DepthStencilState stencil_state(::gpu::StencilFaceState face, std::uint32_t masks) {
  ::gpu::DepthStencilState state;
  state.format = ::gpu::TextureFormat::Stencil8;
  state.depth_write_enabled = false;
  state.depth_compare = CompareFunction::Always;
  state.stencil = {face, face, masks, masks};
  return state;
}

::gpu::RenderPipelineDescriptor describe(const ::gpu::ShaderModule& module, const ::gpu::PipelineLayout& layout,
                                         std::vector<::gpu::VertexBufferLayout> buffers, ::gpu::TextureFormat format,
                                         std::uint32_t sample_count, BlendState blend, ColorWrites writes,
                                         ::gpu::PrimitiveTopology topology) {
  ::gpu::RenderPipelineDescriptor d{.layout = layout,
                                    .vertex = {.module = module, .buffers = std::move(buffers)},
                                    .fragment = ::gpu::FragmentState{.module = module}};
  d.primitive.topology = topology;
  d.multisample.count = sample_count;
  d.fragment->targets.push_back(::gpu::ColorTargetState{format, blend, writes});
  return d;
}

}  // namespace

BlendState pipeline_blend_state(PipelineBlend blend) {
  const BlendComponent alpha{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add};
  switch (blend) {
    case PipelineBlend::Normal: return {alpha, alpha};
    case PipelineBlend::Add: return {{BlendFactor::One, BlendFactor::One, BlendOperation::Add}, alpha};
    case PipelineBlend::Subtract:
      return {{BlendFactor::One, BlendFactor::One, BlendOperation::ReverseSubtract}, alpha};
    case PipelineBlend::Screen: return {{BlendFactor::One, BlendFactor::OneMinusSrc, BlendOperation::Add}, alpha};
  }
  OSTREL_UNREACHABLE();
}

::gpu::VertexBufferLayout position_layout() {
  return {8, ::gpu::VertexStepMode::Vertex, {{::gpu::VertexFormat::Float32x2, 0, 0}}};
}

::gpu::VertexBufferLayout position_color_layout() {
  return {24,
          ::gpu::VertexStepMode::Vertex,
          {{::gpu::VertexFormat::Float32x2, 0, 0}, {::gpu::VertexFormat::Float32x4, 8, 1}}};
}

base::Result<MaskedPipeline, ::gpu::Error> MaskedPipeline::build(const ::gpu::Device& device,
                                                                 const MaskedPipelineDescription& m) {
  MaskedPipeline out;
  out.pipelines.reserve(1 + kMaskStateCount);
  out.pipelines.push_back(OSTREL_TRY(device.create_render_pipeline(describe(
      *m.module, *m.layout, m.vertex_buffers, m.format, m.sample_count, m.blend, ColorWrites::All, m.topology))));
  for (const MaskStateInfo& info : kMaskStates) {
    ::gpu::RenderPipelineDescriptor d =
        describe(*m.module, *m.layout, m.vertex_buffers, m.format, m.sample_count, m.blend, info.writes, m.topology);
    d.depth_stencil = stencil_state({info.compare, StencilOperation::Keep, StencilOperation::Keep, info.pass},
                                    0xFFFFFFFFu);
    out.pipelines.push_back(OSTREL_TRY(device.create_render_pipeline(d)));
  }
  return out;
}

base::Result<Pipelines, ::gpu::Error> Pipelines::create(const ::gpu::Device& device, const Shaders& shaders,
                                                        ::gpu::TextureFormat format, std::uint32_t sample_count,
                                                        const BindLayouts& layouts) {
  auto layout_of = [&](const ::gpu::BindGroupLayout& group2) {
    std::vector<::gpu::BindGroupLayout> groups{layouts.globals, layouts.transforms};
    if (group2.impl()) groups.push_back(group2);
    return device.create_pipeline_layout({{}, std::move(groups)});
  };
  const BlendState over = BlendState::premultiplied_alpha_blending();
  auto masked = [&](const ::gpu::ShaderModule& module, const ::gpu::PipelineLayout& layout,
                    ::gpu::VertexBufferLayout vertices, BlendState blend,
                    ::gpu::PrimitiveTopology topology = ::gpu::PrimitiveTopology::TriangleList) {
    return MaskedPipeline::build(device, {format, sample_count, &module, {std::move(vertices)}, &layout, blend, topology});
  };

  const ::gpu::PipelineLayout color_layout = OSTREL_TRY(layout_of(::gpu::BindGroupLayout(nullptr)));
  MaskedPipeline color = OSTREL_TRY(masked(shaders.color, color_layout, position_color_layout(), over));
  MaskedPipeline lines = OSTREL_TRY(
      masked(shaders.color, color_layout, position_color_layout(), over, ::gpu::PrimitiveTopology::LineStrip));

  const ::gpu::PipelineLayout gradient_layout = OSTREL_TRY(layout_of(layouts.gradient));
  MaskedPipeline gradient = OSTREL_TRY(masked(shaders.gradient, gradient_layout, position_layout(), over));

  const ::gpu::PipelineLayout blend_layout = OSTREL_TRY(layout_of(layouts.blend));
  std::vector<MaskedPipeline> complex_blend;
  for (std::size_t i = 0; i < kComplexBlendCount; ++i) {
    complex_blend.push_back(OSTREL_TRY(masked(shaders.blend(i), blend_layout, position_layout(), BlendState::replace())));
  }

  const ::gpu::PipelineLayout bitmap_layout = OSTREL_TRY(layout_of(layouts.bitmap));
  std::vector<MaskedPipeline> bitmap;
  for (std::size_t i = 0; i < kPipelineBlendCount; ++i) {
    bitmap.push_back(OSTREL_TRY(masked(shaders.bitmap, bitmap_layout, position_layout(),
                                       pipeline_blend_state(static_cast<PipelineBlend>(i)))));
  }

  // Opaque bitmaps replace colour and never touch the destination's alpha.
  ::gpu::RenderPipelineDescriptor opaque = describe(shaders.bitmap, bitmap_layout, {position_layout()}, format,
                                                    sample_count, BlendState::replace(), ColorWrites::Color,
                                                    ::gpu::PrimitiveTopology::TriangleList);
  opaque.fragment->constants = {{"late_saturate", 1.0}};
  ::gpu::RenderPipeline bitmap_opaque = OSTREL_TRY(device.create_render_pipeline(opaque));
  opaque.fragment->constants.clear();
  opaque.depth_stencil = stencil_state({}, 0);
  ::gpu::RenderPipeline bitmap_opaque_dummy_stencil = OSTREL_TRY(device.create_render_pipeline(opaque));

  const ::gpu::PipelineLayout alpha_mask_layout = OSTREL_TRY(layout_of(layouts.alpha_mask));
  MaskedPipeline alpha_mask = OSTREL_TRY(masked(shaders.alpha_mask, alpha_mask_layout, position_layout(), over));

  return Pipelines{std::move(color),         std::move(lines),    std::move(bitmap_opaque),
                   std::move(bitmap_opaque_dummy_stencil), std::move(bitmap), std::move(gradient),
                   std::move(complex_blend), std::move(alpha_mask)};
}

base::Result<::gpu::RenderPipeline, ::gpu::Error> create_copy_pipeline(const ::gpu::Device& device,
                                                                      const Shaders& shaders,
                                                                      const BindLayouts& layouts,
                                                                      ::gpu::TextureFormat format,
                                                                      std::uint32_t sample_count) {
  const ::gpu::PipelineLayout layout = OSTREL_TRY(
      device.create_pipeline_layout({{}, {layouts.globals, layouts.transforms, layouts.bitmap}}));
  return device.create_render_pipeline(describe(shaders.copy, layout, {position_layout()}, format, sample_count,
                                                BlendState::replace(), ColorWrites::All,
                                                ::gpu::PrimitiveTopology::TriangleList));
}

}  // namespace render::gpu

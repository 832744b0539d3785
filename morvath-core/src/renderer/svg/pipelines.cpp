/*
 * Builds the GPU state the SVG renderer draws with, and the quads that place images in clip space.
 * SvgPipelines::create makes the static and dynamic pipelines, the shared buffers and then the
 * fade pipeline, so one call yields a complete set or the first error. Device errors pass through
 * one helper that attaches the object's label. The set is shared as const, but the content of its
 * vertex buffer is rewritten later with the result of letterbox_quad.
 */
#include "morvath/renderer/svg/pipelines.hpp"

#include <fmt/format.h>

#include <span>

#include "morvath/renderer/gpu_context/texture_binding.hpp"

namespace morvath::renderer::svg {
namespace {

constexpr const char* kStaticShader =
#include "shaders/static.glsl.inc"
    ;
constexpr const char* kDynamicShader =
#include "shaders/dynamic.glsl.inc"
    ;
constexpr const char* kFadeShader =
#include "shaders/fade.glsl.inc"
    ;

// Turns a GPU error into a RendererError of kind Other with what as its context. A good value is
// moved out, so T may be a move-only handle.
template <class T>
RendererResult<T> named(base::Result<T, gpu::Error> result, std::string_view what) {
  if (!result) return std::unexpected(RendererError::from_gpu(RendererError::Kind::Other, what, result.error()));
  return std::move(*result);
}

// Describes the five floats of a Vertex: position at offset 0 for shader location 0, then texture
// coordinates at offset 12, after three floats of 4 bytes, for location 1. A change to Vertex has
// to be matched here and in the shaders.
gpu::VertexBufferLayout vertex_layout() {
  return {sizeof(Vertex),
          gpu::VertexStepMode::Vertex,
          {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x2, 12, 1}}};
}

// One source holds both stages, so it must define vs_main and fs_main, the names make_pipeline
// asks for.
RendererResult<gpu::ShaderModule> shader(const gpu::Device& device, std::string label, const char* source) {
  gpu::ShaderModuleDescriptor descriptor{
      label, source, {{gpu::ShaderStage::Vertex, "vs_main"}, {gpu::ShaderStage::Fragment, "fs_main"}}};
  return named(device.create_shader_module(descriptor), label);
}

// Premultiplied "over", back faces culled, one sample, no depth: the same state for
// all three pipelines.
RendererResult<gpu::RenderPipeline> make_pipeline(const gpu::Device& device, std::string label,
                                                  const gpu::PipelineLayout& layout, const gpu::ShaderModule& module,
                                                  gpu::TextureFormat format) {
  gpu::RenderPipelineDescriptor descriptor{
      label,
      layout,
      gpu::VertexState{module, "vs_main", {}, {vertex_layout()}},
      gpu::PrimitiveState{gpu::PrimitiveTopology::TriangleList, std::nullopt, gpu::FrontFace::Ccw, gpu::CullMode::Back,
                          false},
      std::nullopt,
      gpu::MultisampleState{1, ~std::uint64_t{0}, false},
      gpu::FragmentState{
          module,
          "fs_main",
          {},
          {gpu::ColorTargetState{format, gpu::BlendState::premultiplied_alpha_blending(), gpu::ColorWrites::All}}}};
  return named(device.create_render_pipeline(descriptor), label);
}

gpu::TextureBindingLayout float_texture() {
  return {gpu::TextureSampleType::FloatFilterable, gpu::TextureViewDimension::D2, false};
}

}  // namespace

// Corners run bottom left, bottom right, top right, top left: counter-clockwise with y up, as
// back-face culling in make_pipeline requires. v is 1 at the bottom, so the first row of an image
// lands at the top.
Quad centred_quad(float sx, float sy) {
  return {Vertex{-sx, -sy, 0, 0, 1}, Vertex{sx, -sy, 0, 1, 1}, Vertex{sx, sy, 0, 1, 0}, Vertex{-sx, sy, 0, 0, 0}};
}

// Shrinks one axis so the image keeps its shape. An image of aspect 2 in a square target gives (1,
// 0.5), with bars above and below; a square image in a target of aspect 2 gives (0.5, 1), with
// bars at the sides. Both aspects must be above zero.
Quad letterbox_quad(float target_aspect, float image_aspect) {
  if (image_aspect > target_aspect) return centred_quad(1.0f, target_aspect / image_aspect);
  return centred_quad(image_aspect / target_aspect, 1.0f);
}

// Maps window pixels, y down, to clip space, y up. In an 800 by 600 window, x 100 and width 200
// give left -0.75 and right -0.25; y 0 and height 150 give top 1 and bottom 0.5. The window size
// is a divisor and must not be zero.
Quad pixel_rect_quad(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                     std::uint32_t window_width, std::uint32_t window_height) {
  const float w = static_cast<float>(window_width);
  const float h = static_cast<float>(window_height);
  const float left = 2.0f * static_cast<float>(x) / w - 1.0f;
  // Both are converted before the addition: as integers, a negative x plus an unsigned width would
  // be computed unsigned and could wrap.
  const float right = 2.0f * (static_cast<float>(x) + static_cast<float>(width)) / w - 1.0f;
  const float top = 1.0f - 2.0f * static_cast<float>(y) / h;
  const float bottom = 1.0f - 2.0f * (static_cast<float>(y) + static_cast<float>(height)) / h;
  return {Vertex{left, bottom, 0, 0, 1}, Vertex{right, bottom, 0, 1, 1}, Vertex{right, top, 0, 1, 0},
          Vertex{left, top, 0, 0, 0}};
}

RendererResult<FadePipeline> FadePipeline::create(const gpu::Device& device, gpu::TextureFormat format) {
  gpu::ShaderModule module = OSTREL_TRY(shader(device, "Fade Shader", kFadeShader));
  gpu::BindGroupLayout digits = OSTREL_TRY(
      named(device.create_bind_group_layout(
                {"Fade Digits Layout",
                 {{0, gpu::ShaderStages::Fragment, float_texture()},
                  {1, gpu::ShaderStages::Fragment, float_texture()},
                  {2, gpu::ShaderStages::Fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}}}}),
            "Fade Digits Layout"));
  // The uniform has a layout of its own and so becomes group 1, after the digits in group 0. The
  // order in the pipeline layout below sets these group numbers.
  gpu::BindGroupLayout uniform = OSTREL_TRY(
      named(device.create_bind_group_layout(
                {"Fade Uniform Layout",
                 {{0, gpu::ShaderStages::Fragment, gpu::BufferBindingLayout{gpu::BufferBindingType::Uniform}}}}),
            "Fade Uniform Layout"));
  gpu::PipelineLayout layout = OSTREL_TRY(
      named(device.create_pipeline_layout({"Fade Pipeline Layout", {digits, uniform}}), "Fade Pipeline Layout"));
  gpu::RenderPipeline fade = OSTREL_TRY(make_pipeline(device, "Fade Pipeline", layout, module, format));
  gpu::SamplerDescriptor sampler_descriptor;
  sampler_descriptor.label = "Fade Sampler";
  sampler_descriptor.mag_filter = gpu::FilterMode::Nearest;
  sampler_descriptor.min_filter = gpu::FilterMode::Nearest;
  sampler_descriptor.mipmap_filter = gpu::FilterMode::Nearest;
  gpu::Sampler sampler = OSTREL_TRY(named(device.create_sampler(sampler_descriptor), "Fade Sampler"));
  // The layouts leave with the pipeline because bind groups made later must match them.
  return FadePipeline{std::move(fade), std::move(digits), std::move(uniform), std::move(sampler)};
}

RendererResult<std::shared_ptr<const SvgPipelines>> SvgPipelines::create(const gpu::Device& device,
                                                                         gpu::TextureFormat format) {
  gpu::ShaderModule static_module = OSTREL_TRY(shader(device, "Static Shader", kStaticShader));
  gpu::ShaderModule dynamic_module = OSTREL_TRY(shader(device, "Dynamic Shader", kDynamicShader));
  gpu::BindGroupLayout texture_layout = OSTREL_TRY(
      named(device.create_bind_group_layout(gpu_context::texture_bind_group_layout_descriptor()),
            "texture_bind_group_layout"));
  gpu::BindGroupLayout transform_layout = OSTREL_TRY(
      named(device.create_bind_group_layout(
                {"transform_bind_group_layout",
                 {{0, gpu::ShaderStages::Vertex, gpu::BufferBindingLayout{gpu::BufferBindingType::Uniform}}}}),
            "transform_bind_group_layout"));
  gpu::PipelineLayout static_layout = OSTREL_TRY(
      named(device.create_pipeline_layout({"Static Pipeline Layout", {texture_layout}}), "Static Pipeline Layout"));
  gpu::PipelineLayout dynamic_layout = OSTREL_TRY(
      named(device.create_pipeline_layout({"Dynamic Pipeline Layout", {texture_layout, transform_layout}}),
            "Dynamic Pipeline Layout"));
  gpu::RenderPipeline static_pipeline = OSTREL_TRY(
      make_pipeline(device, "Static Pipeline", static_layout, static_module, format));
  gpu::RenderPipeline dynamic_pipeline = OSTREL_TRY(
      make_pipeline(device, "Dynamic Pipeline", dynamic_layout, dynamic_module, format));

  const Quad full = centred_quad(1.0f, 1.0f);
  // CopyDst lets the quad be rewritten when the face is fitted to the window. Each call makes a
  // new buffer that covers the whole target, so after a new set is created the fitted quad has to
  // be written again.
  gpu::Buffer vertex_buffer = OSTREL_TRY(
      named(device.create_buffer_init({"Vertex Buffer", std::as_bytes(std::span(full)),
                                       gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst}),
            "Vertex Buffer"));
  gpu::Buffer index_buffer = OSTREL_TRY(named(
      device.create_buffer_init({"Index Buffer", std::as_bytes(std::span(kQuadIndices)), gpu::BufferUsage::Index}),
      "Index Buffer"));
  FadePipeline fade = OSTREL_TRY(FadePipeline::create(device, format));

  return std::make_shared<const SvgPipelines>(SvgPipelines{
      std::move(static_pipeline), std::move(dynamic_pipeline), std::make_shared<const FadePipeline>(std::move(fade)),
      std::move(vertex_buffer), std::move(index_buffer), std::move(texture_layout), std::move(transform_layout)});
}

// A kind that is neither Dynamic nor Fade, including a number outside the enum, gets the static
// pipeline.
const gpu::RenderPipeline& SvgPipelines::pipeline(std::uint8_t kind) const {
  switch (static_cast<PipelineKind>(kind)) {
    case PipelineKind::Dynamic: return dynamic_pipeline;
    case PipelineKind::Fade: return fade->pipeline;
    default: return static_pipeline;
  }
}

}  // namespace morvath::renderer::svg

// Compiling a Pixel Bender shader for the GPU: the layout of its bind group,
// the translation into two modules, the parameter buffers, and its pipelines.
#include "render/gpu/pixel_bender.hpp"

#include <fmt/format.h>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "render/gpu/filters/reports.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/pixel_bender_gpu/translate.hpp"
#include "render/shader_ir/compile.hpp"

namespace render::gpu {
namespace {

using ::gpu::ShaderStages;
namespace pb = render::pixel_bender;

// Gives device, translation and module errors the same prefix, so the caller sees one kind of
// failure whichever step caused it.
Error compile_error(std::string_view cause) { return Error::pixel_bender(fmt::format("Failed to compile shader: {}", cause)); }

// Samplers 0 to 2, the two parameter arrays and the zeroing mode, then one
// texture per texture parameter at 6 + its index, in parameter order. Float
// inputs arrive as 32-bit float textures, which a device filters only with
// the float32-filterable feature; without it the textures are declared
// unfilterable so that those inputs can be bound at all.
std::vector<::gpu::BindGroupLayoutEntry> layout_entries(const ::gpu::Device& device, const PixelBenderShader& shader) {
  std::vector<::gpu::BindGroupLayoutEntry> entries = {
      {pb::kSamplerBinding + 0, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}},
      {pb::kSamplerBinding + 1, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}},
      {pb::kSamplerBinding + 2, ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}},
      {pb::kFloatParametersBinding, ShaderStages::Fragment, ::gpu::BufferBindingLayout{}},
      {pb::kIntParametersBinding, ShaderStages::Fragment, ::gpu::BufferBindingLayout{}},
      {pb::kZeroedOutOfRangeBinding, ShaderStages::Fragment, ::gpu::BufferBindingLayout{}}};
  const bool filterable = ::gpu::contains(device.features(), ::gpu::Features::Float32Filterable);
  const ::gpu::TextureBindingLayout texture{filterable ? ::gpu::TextureSampleType::FloatFilterable
                                                       : ::gpu::TextureSampleType::FloatNonFilterable};
  for (const PixelBenderParam& param : shader.params) {
    // Other parameters get no entry of their own here; the two parameter buffers are bound
    // whatever the shader declares.
    if (const auto* t = std::get_if<PixelBenderTextureParam>(&param)) {
      entries.push_back({pb::kTextureBinding + t->index, ShaderStages::Fragment, texture});
    }
  }
  return entries;
}

// CopyDst allows the contents to be written after creation; the buffer starts unmapped and is not
// filled here.
base::Result<::gpu::Buffer, ::gpu::Error> uniform_buffer(const ::gpu::Device& device, std::string label,
                                                         std::uint64_t size) {
  return device.create_buffer(
      {std::move(label), size, ::gpu::BufferUsage::Uniform | ::gpu::BufferUsage::CopyDst, false});
}

}  // namespace

// Marks the shader's belt as in use. A second borrow while the flag is up is a programming error
// and ends in base::fatal. The flag is a plain check followed by a write, so it catches nested use
// and does not make threads wait for each other.
PixelBenderGpuShader::BeltBorrow::BeltBorrow(PixelBenderGpuShader& shader) : shader_(shader) {
  if (shader_.belt_borrowed_) base::fatal("already borrowed");
  shader_.belt_borrowed_ = true;
}

PixelBenderGpuShader::PixelBenderGpuShader(::gpu::BindGroupLayout group_layout, ::gpu::PipelineLayout layout,
                                           Modules modules, PixelBenderShader shader, ::gpu::Buffer floats,
                                           std::uint64_t floats_size, ::gpu::Buffer ints, std::uint64_t ints_size,
                                           ::gpu::Buffer zeroed)
    : bind_group_layout(std::move(group_layout)),
      pipeline_layout(std::move(layout)),
      float_parameters_buffer(std::move(floats)),
      float_parameters_buffer_size(floats_size),
      int_parameters_buffer(std::move(ints)),
      int_parameters_buffer_size(ints_size),
      zeroed_out_of_range_mode(std::move(zeroed)),
      modules_(std::move(modules)),
      shader_(std::move(shader)) {}

// Runs from layouts through translation and buffers to the compiled modules, and returns at the
// first failure with the cause in the message. Objects made up to then are released by their own
// destructors. No pipeline is created yet, since sample count and format are known only when
// pipeline is called.
base::Result<std::shared_ptr<PixelBenderGpuShader>, Error> PixelBenderGpuShader::create(const ::gpu::Device& device,
                                                                                         PixelBenderShader shader) {
  auto gpu_failed = [](const ::gpu::Error& e) { return std::unexpected(compile_error(e.message)); };
  // The entries come from the shader's parameters and not from the translated code, so this layout
  // and the translator have to agree on the binding numbers. A mismatch would show up only when a
  // pipeline is created.
  auto group_layout = device.create_bind_group_layout({"", layout_entries(device, shader)});
  if (!group_layout) return gpu_failed(group_layout.error());
  auto layout = device.create_pipeline_layout({"", {*group_layout}});
  if (!layout) return gpu_failed(layout.error());

  auto translated = pb::translate_pixel_bender(shader);
  if (!translated) return std::unexpected(compile_error(translated.error().message));

  // The translator decides the sizes, so the buffers can't be created before it has run.
  auto floats = uniform_buffer(device, "PixelBender float parameters", translated->float_parameters_size);
  if (!floats) return gpu_failed(floats.error());
  auto ints = uniform_buffer(device, "PixelBender int parameters", translated->int_parameters_size);
  if (!ints) return gpu_failed(ints.error());
  auto zeroed = uniform_buffer(device, "PixelBender zeroed out-of-range mode", translated->int_parameters_size);
  if (!zeroed) return gpu_failed(zeroed.error());

  auto vertex = shader_ir::compile(device, translated->vertex, "PixelBender vertex shader");
  if (!vertex) return std::unexpected(compile_error(vertex.error().message));
  auto fragment = shader_ir::compile(device, translated->fragment, "PixelBender fragment shader");
  if (!fragment) return std::unexpected(compile_error(fragment.error().message));
  // Each entry point is looked up by name and stage, and the name that comes back is stored for
  // use in the pipeline descriptor.
  Modules modules{vertex->module, vertex->entry_point("filter__vertex_entry_point", ::gpu::ShaderStage::Vertex),
                  fragment->module, fragment->entry_point("main", ::gpu::ShaderStage::Fragment)};
  // An empty name means the lookup found nothing. Caught here, it fails the creation of the shader
  // instead of each later attempt to make a pipeline.
  if (modules.vertex_entry.empty() || modules.fragment_entry.empty()) {
    return std::unexpected(compile_error("a module lacks its entry point"));
  }
  // shader is moved only now, because the layout entries and the translation above still read it.
  return std::make_shared<PixelBenderGpuShader>(std::move(*group_layout), std::move(*layout), std::move(modules),
                                                std::move(shader), std::move(*floats),
                                                translated->float_parameters_size, std::move(*ints),
                                                translated->int_parameters_size, std::move(*zeroed));
}

std::string PixelBenderGpuShader::debug() const {
  return fmt::format("PixelBenderGpuShader {{ name: \"{}\", params: {} }}", shader_.name, shader_.params.size());
}

// Pipelines are kept by sample count and format, so only the first call for a pair creates one.
// The device is not part of the key, so callers should pass the device the shader was created on.
// An error is not cached, and the next call tries again.
base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> PixelBenderGpuShader::pipeline(const ::gpu::Device& device,
                                                                                        std::uint32_t sample_count,
                                                                                        ::gpu::TextureFormat format) {
  const auto key = std::pair(sample_count, format);
  if (auto found = pipelines_.find(key); found != pipelines_.end()) return &found->second;
  ::gpu::RenderPipelineDescriptor d{
      .label = "PixelBender pipeline",
      .layout = pipeline_layout,
      .vertex = {.module = modules_.vertex, .entry_point = modules_.vertex_entry},
      .multisample = {.count = sample_count},
      .fragment = ::gpu::FragmentState{.module = modules_.fragment, .entry_point = modules_.fragment_entry}};
  // Two pairs of floats, at bytes 0 and 8. The stride comes from FilterVertex itself, but the
  // offsets are written out and must be changed along with its fields.
  d.vertex.buffers.push_back({sizeof(FilterVertex),
                              ::gpu::VertexStepMode::Vertex,
                              {{::gpu::VertexFormat::Float32x2, 0, 0}, {::gpu::VertexFormat::Float32x2, 8, 1}}});
  // The blend state expects the fragment shader to output premultiplied colour.
  d.fragment->targets.push_back(
      ::gpu::ColorTargetState{format, ::gpu::BlendState::premultiplied_alpha_blending(), ::gpu::ColorWrites::All});
  ::gpu::RenderPipeline made = OSTREL_TRY(device.create_render_pipeline(d));
  // emplace returns the position of the new entry, so the pointer leads to the cached pipeline and
  // not to the local one.
  return &pipelines_.emplace(key, std::move(made)).first->second;
}

namespace pixel_bender {

// Picks a 32-bit float format wide enough for the channels. Counts such as 0 or 5 give an error
// instead of a nearby format.
base::Result<::gpu::TextureFormat, Error> texture_format_for_channels(std::uint32_t channels) {
  switch (channels) {
    case 1: return ::gpu::TextureFormat::R32Float;
    case 2: return ::gpu::TextureFormat::Rg32Float;
    // There is no three-channel 32-bit float texture format to use, so three channels take the
    // four-channel one and leave a channel spare.
    case 3:
    case 4: return ::gpu::TextureFormat::Rgba32Float;
    default: return std::unexpected(Error::pixel_bender(fmt::format("Unsupported number of channels: {}", channels)));
  }
}

// Logs a failure only when the chosen first-report check says so, which keeps a shader that fails
// on each frame from filling the log.
void report_failure(const PixelBenderShaderHandle& shader, std::string_view what, const Error& error) {
  // The type is compared before the cast, which would be undefined for another kind of shader. A
  // null handle takes the second branch as well, where repeats are told apart by the text of what
  // and not by shader.
  const bool first = shader && shader->type_id() == type_id_of<PixelBenderGpuShader>()
                         ? static_cast<PixelBenderGpuShader&>(*shader).first_failure_report()
                         : first_filter_report(fmt::format("{} (foreign shader)", what));
  if (first) base::log::error(LOG_TARGET_BACKEND, "{}: {}", what, error.message());
}

}  // namespace pixel_bender
}  // namespace render::gpu

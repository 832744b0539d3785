/*
 * Holds what filter programs have in common: the texture coordinates of the quad's corners, and
 * the layouts, buffers and pipelines of one shader. FilterProgram::create makes everything but the
 * pipelines, which are built on first use, one per sample count, and kept behind a mutex. A
 * program has a single vertex buffer and a single uniform buffer, so each pass fills them again
 * before its draw.
 */
#include "render/gpu/filters/program.hpp"

#include <bit>
#include <cstring>
#include <mutex>

#include "base/fatal.hpp"
#include "render/gpu/descriptors.hpp"

namespace render::gpu {

// Corners run from the top left through top right and bottom right to bottom left, as fractions of
// the whole texture. An input at x 64, 128 wide, in a texture 256 wide spans 0.25 to 0.75. The
// offset is in pixels and may push corners outside 0 to 1.
FilterCorners texture_corners(const FilterInput& input, FilterPoint offset) {
  const float tw = static_cast<float>(input.texture.width());
  const float th = static_cast<float>(input.texture.height());
  const float x0 = static_cast<float>(input.x) + offset.x;
  const float y0 = static_cast<float>(input.y) + offset.y;
  // Summed as floats: a corner far out must not wrap round to the texture's start.
  const float x1 = x0 + static_cast<float>(input.width);
  const float y1 = y0 + static_cast<float>(input.height);
  return {{{x0 / tw, y0 / th}, {x1 / tw, y0 / th}, {x1 / tw, y1 / th}, {x0 / tw, y1 / th}}};
}

// For a texture that holds just the input's region, so the input's x and y play no part. With a
// width of 100 and an offset of -4, x runs from -0.04 to 0.96.
FilterCorners region_corners(const FilterInput& input, FilterPoint offset) {
  const float w = static_cast<float>(input.width);
  const float h = static_cast<float>(input.height);
  const float x0 = offset.x / w, y0 = offset.y / h;
  const float x1 = (w + offset.x) / w, y1 = (h + offset.y) / h;
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

std::array<FilterVertex, 4> input_vertices(const FilterInput& input) {
  const FilterCorners uv = texture_corners(input);
  std::array<FilterVertex, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = {kFilterPositions[i], uv[i]};
  return out;
}

// The slot is the base-two logarithm of the count: 1, 2, 4, 8 and 16 give 0 to 4. Any other count
// is fatal, which keeps the index within the five slots.
std::size_t filter_pipeline_slot(std::uint32_t sample_count) {
  if (sample_count == 0 || sample_count > 16 || !std::has_single_bit(sample_count)) {
    base::fatal("internal error: entered unreachable code: Sample counts must be powers of two between 1..=16");
  }
  return static_cast<std::size_t>(std::countr_zero(sample_count));
}

// Members are initialised in the order the class declares them, so the two sizes should stay
// declared ahead of layout_, which moves the layout away. The slots live on the heap because a
// mutex cannot be moved, while the program itself is moved out of create.
FilterProgram::FilterProgram(FilterProgramLayout layout, ::gpu::ShaderModule module,
                             ::gpu::BindGroupLayout group_layout, ::gpu::PipelineLayout pipeline_layout_,
                             ::gpu::Buffer vertices, ::gpu::Buffer uniforms)
    : bind_group_layout(std::move(group_layout)),
      pipeline_layout(std::move(pipeline_layout_)),
      vertex_buffer(std::move(vertices)),
      uniform_buffer(std::move(uniforms)),
      vertex_size(layout.vertex_size()),
      uniform_size(layout.uniform_size),
      layout_(std::move(layout)),
      module_(std::move(module)),
      slots_(std::make_unique<Slots>()) {}

base::Result<FilterProgram, ::gpu::Error> FilterProgram::create(const ::gpu::Device& device, const Shaders& shaders,
                                                                FilterProgramLayout layout) {
  const std::string label(layout.label);
  ::gpu::BindGroupLayout group_layout = OSTREL_TRY(device.create_bind_group_layout({label, layout.entries}));
  ::gpu::PipelineLayout pipeline_layout = OSTREL_TRY(device.create_pipeline_layout({label, {group_layout}}));
  ::gpu::Buffer vertices = OSTREL_TRY(device.create_buffer(
      {label + " vertices", layout.vertex_size(), ::gpu::BufferUsage::Vertex | ::gpu::BufferUsage::CopyDst, false}));
  ::gpu::Buffer uniforms = OSTREL_TRY(device.create_buffer(
      {label + " uniforms", layout.uniform_size, ::gpu::BufferUsage::Uniform | ::gpu::BufferUsage::CopyDst, false}));
  ::gpu::ShaderModule module = shaders.module(layout.shader);
  // The layout is moved only here, after its label, entries, sizes and shader have been read.
  return FilterProgram(std::move(layout), std::move(module), std::move(group_layout), std::move(pipeline_layout),
                       std::move(vertices), std::move(uniforms));
}

// The returned pointer refers to the slot itself. A filled slot is not replaced here, and moving
// the program leaves the slots where they are, so the pointer holds for as long as the program's
// slots do.
base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> FilterProgram::pipeline(const Descriptors& descriptors,
                                                                                 std::uint32_t sample_count) const {
  const std::size_t slot = filter_pipeline_slot(sample_count);
  // Held while the pipeline is built too, so two threads asking for the same count do not both
  // build it.
  std::lock_guard lock(slots_->mutex);
  std::optional<::gpu::RenderPipeline>& cell = slots_->pipelines[slot];
  if (cell) return &*cell;
  ::gpu::VertexBufferLayout vertices{layout_.vertex_stride(), ::gpu::VertexStepMode::Vertex, {}};
  for (std::uint32_t i = 0; i < layout_.vertex_attributes; ++i) {
    // Each attribute is two floats, 8 bytes, packed in order: the third one sits at offset 16 and
    // shader location 2. The vertex structs written to the buffer must have this same shape.
    vertices.attributes.push_back({::gpu::VertexFormat::Float32x2, std::uint64_t{i} * 8, i});
  }
  // No blending: a pass replaces every pixel of its target.
  const ::gpu::ColorTargetState replace{::gpu::TextureFormat::Rgba8Unorm, std::nullopt, ::gpu::ColorWrites::All};
  const ::gpu::RenderPipelineDescriptor d{
      .label = std::string(layout_.label),
      .layout = pipeline_layout,
      .vertex = {.module = module_, .entry_point = "main_vertex", .constants = {}, .buffers = {std::move(vertices)}},
      .primitive = {},
      .depth_stencil = std::nullopt,
      .multisample = {.count = sample_count, .mask = ~std::uint64_t{0}, .alpha_to_coverage_enabled = false},
      .fragment = ::gpu::FragmentState{
          .module = module_, .entry_point = "main_fragment", .constants = {}, .targets = {replace}}};
  // If creation fails, the error returns before the assignment; the slot stays empty and the next
  // call tries again.
  cell = OSTREL_TRY(descriptors.device.create_render_pipeline(d));
  return &*cell;
}

// Only looks: unlike pipeline(), it never builds one, but a bad sample count is just as fatal.
bool FilterProgram::has_pipeline(std::uint32_t sample_count) const {
  const std::size_t slot = filter_pipeline_slot(sample_count);
  std::lock_guard lock(slots_->mutex);
  return slots_->pipelines[slot].has_value();
}

namespace {

base::Result<void, ::gpu::Error> write_whole(FilterContext& context, const ::gpu::Buffer& buffer, std::uint64_t size,
                                             std::span<const std::byte> bytes) {
  // More bytes would run past the room the belt gives, and fewer would leave part of the buffer
  // without new values, so a mismatch counts as a programming error.
  if (bytes.size() != size) base::fatal("A filter upload must fill its whole buffer");
  std::span<std::byte> room = OSTREL_TRY(
      context.belt.write_buffer(context.encoder, buffer, 0, size, context.descriptors.device));
  std::memcpy(room.data(), bytes.data(), bytes.size());
  return {};
}

}  // namespace

base::Result<void, ::gpu::Error> FilterProgram::write_uniform(FilterContext& context,
                                                              std::span<const std::byte> bytes) const {
  return write_whole(context, uniform_buffer, uniform_size, bytes);
}

// Expects the vertices of the whole quad at once, in the corner order of kFilterPositions.
base::Result<void, ::gpu::Error> FilterProgram::write_vertices(FilterContext& context,
                                                               std::span<const std::byte> bytes) const {
  return write_whole(context, vertex_buffer, vertex_size, bytes);
}

}  // namespace render::gpu

/*
 * Builds the GPU objects that are shared across drawing: bind group layouts, samplers, the unit
 * quad's buffers, shaders and filter programs. Descriptors::create makes them one after another,
 * stops at the first error, and only then moves them all into one shared object. Render pipelines
 * also depend on sample count and texture format, so they are built on first request and kept in
 * maps. Mutexes guard those maps, which lets several threads ask the same object for pipelines.
 */
#include "render/gpu/descriptors.hpp"

#include <cstring>
#include <mutex>

namespace render::gpu {
namespace {

using ::gpu::AddressMode;
using ::gpu::BindGroupLayoutEntry;
using ::gpu::BufferBindingLayout;
using ::gpu::FilterMode;
using ::gpu::SamplerBindingLayout;
using ::gpu::ShaderStages;
using ::gpu::TextureBindingLayout;

// Visible to both the vertex and the fragment stage. With dynamic set, the buffer offset is given
// when the group is bound rather than when it is created, so one bind group can serve many records
// in the same buffer.
BindGroupLayoutEntry uniform(std::uint32_t binding, std::uint64_t size, bool dynamic = false) {
  return {binding, ShaderStages::VertexFragment, BufferBindingLayout{::gpu::BufferBindingType::Uniform, dynamic, size}};
}
BindGroupLayoutEntry texture(std::uint32_t binding) {
  return {binding, ShaderStages::Fragment, TextureBindingLayout{}};
}
// WebGPU does not allow a multisampled texture to be bound as filterable float, hence the
// non-filterable sample type beside the multisampled flag.
BindGroupLayoutEntry multisampled_texture(std::uint32_t binding) {
  return {binding, ShaderStages::Fragment,
          TextureBindingLayout{::gpu::TextureSampleType::FloatNonFilterable, ::gpu::TextureViewDimension::D2, true}};
}
BindGroupLayoutEntry sampler(std::uint32_t binding) {
  return {binding, ShaderStages::Fragment, SamplerBindingLayout{}};
}

// Uploads the vector's contents as raw bytes while the buffer is being created, so no separate
// queue write is needed. The size follows from the element type: six 32-bit indices give 24 bytes.
template <class T>
base::Result<::gpu::Buffer, ::gpu::Error> buffer_of(const ::gpu::Device& device, const char* label,
                                                    const std::vector<T>& values, ::gpu::BufferUsage usage) {
  return device.create_buffer_init({label, std::as_bytes(std::span<const T>(values)), usage});
}

}  // namespace

// Each entry list must agree with the binding numbers and resource types its shaders declare, or
// pipeline creation fails validation. Only the transforms layout uses a dynamic offset, so whoever
// binds that group has to supply one.
base::Result<BindLayouts, ::gpu::Error> BindLayouts::create(const ::gpu::Device& device) {
  auto make = [&](const char* label, std::vector<BindGroupLayoutEntry> entries) {
    return device.create_bind_group_layout({label, std::move(entries)});
  };
  // The initialisers are positional, so their order has to follow the order of the fields in
  // BindLayouts. Several layouts have the same C++ type, and the compiler would accept two of them
  // swapped.
  return BindLayouts{
      OSTREL_TRY(make("globals", {uniform(0, kGlobalsSize)})),
      OSTREL_TRY(make("transforms", {uniform(0, kTransformsSize, true)})),
      OSTREL_TRY(make("bitmap", {uniform(0, kTextureTransformsSize), texture(1), sampler(2)})),
      OSTREL_TRY(make("gradient",
                      {uniform(0, kTextureTransformsSize), uniform(1, kGradientRecordSize), texture(2), sampler(3)})),
      OSTREL_TRY(make("blend", {texture(0), texture(1), sampler(2)})),
      OSTREL_TRY(make("alpha mask", {texture(0), texture(1), sampler(2)})),
      OSTREL_TRY(make("resolve", {uniform(0, kTextureTransformsSize), multisampled_texture(1), sampler(2)})),
  };
}

// Fills two collections: a vector looked up by position and a map keyed by anisotropy level and
// the two address modes. Creation stops at the first sampler the device refuses.
base::Result<BitmapSamplers, ::gpu::Error> BitmapSamplers::create(const ::gpu::Device& device) {
  auto make = [&](AddressMode u, AddressMode v, FilterMode filter, std::uint16_t anisotropy = 1) {
    ::gpu::SamplerDescriptor d;
    d.address_mode_u = u;
    d.address_mode_v = v;
    d.address_mode_w = AddressMode::Repeat;
    d.mag_filter = d.min_filter = d.mipmap_filter = filter;
    d.lod_min_clamp = 0.0f;
    d.lod_max_clamp = 100.0f;
    d.anisotropy_clamp = anisotropy;
    return device.create_sampler(d);
  };
  constexpr AddressMode R = AddressMode::Repeat;
  constexpr AddressMode C = AddressMode::ClampToEdge;
  struct Row {
    AddressMode u, v;
    FilterMode filter;
  };
  // The order is a contract, because other code picks samplers by index. Address modes come in
  // pairs, linear at the even index and nearest at the odd one: the blur filter takes index 2 for
  // clamped linear, and the displacement map takes index 0 for repeating linear.
  constexpr std::array<Row, 8> kRows = {{{R, R, FilterMode::Linear},
                                         {R, R, FilterMode::Nearest},
                                         {C, C, FilterMode::Linear},
                                         {C, C, FilterMode::Nearest},
                                         {C, R, FilterMode::Linear},
                                         {C, R, FilterMode::Nearest},
                                         {R, C, FilterMode::Linear},
                                         {R, C, FilterMode::Nearest}}};
  BitmapSamplers out;
  for (const Row& row : kRows) out.samplers.push_back(OSTREL_TRY(make(row.u, row.v, row.filter)));
  // The level only selects the entry: every one clamps anisotropy at 1.
  for (std::uint16_t level : {2, 4, 8, 16}) {
    // Two choices for u and two for v at four levels give 16 entries, all with linear filtering.
    // The tuple must be built in the order level, u, v to match the map's key.
    for (AddressMode u : {C, R}) {
      for (AddressMode v : {C, R})
        out.anisotropic.emplace(std::tuple{level, u, v}, OSTREL_TRY(make(u, v, FilterMode::Linear)));
    }
  }
  return out;
}

base::Result<Quad, ::gpu::Error> Quad::create(const ::gpu::Device& device) {
  using ::gpu::BufferUsage;
  // Corners run (0,0), (1,0), (1,1), (0,1). The index lists below and the other two vertex arrays
  // rely on this same order.
  const std::vector<float> pos = {0, 0, 1, 0, 1, 1, 0, 1};
  // Six floats per vertex: the position, then four colour components that are all 1, so the vertex
  // colour leaves a value multiplied by it unchanged.
  const std::vector<float> pos_color = {0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
  // Four floats per vertex: position, then a texture coordinate equal to it, so the quad shows the
  // whole of a texture. Blur passes after the first draw with this buffer.
  const std::vector<float> filter = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
  // Two triangles that share the diagonal from corner 0 to corner 2.
  const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
  const std::vector<std::uint32_t> line = {0, 1};
  // Corner 0 is repeated at the end so that a line strip closes the outline: five indices for four
  // edges.
  const std::vector<std::uint32_t> line_rect = {0, 1, 2, 3, 0};
  const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return Quad{
      OSTREL_TRY(buffer_of(device, "quad vertices", pos, BufferUsage::Vertex)),
      OSTREL_TRY(buffer_of(device, "quad vertices with colour", pos_color, BufferUsage::Vertex)),
      OSTREL_TRY(buffer_of(device, "filter vertices", filter, BufferUsage::Vertex)),
      OSTREL_TRY(buffer_of(device, "quad indices", indices, BufferUsage::Index)),
      OSTREL_TRY(buffer_of(device, "line indices", line, BufferUsage::Index)),
      OSTREL_TRY(buffer_of(device, "line rect indices", line_rect, BufferUsage::Index)),
      OSTREL_TRY(buffer_of(device, "identity texture transforms", identity, BufferUsage::Uniform)),
  };
}

// Several members are computed from others: limits reads device, while backend and
// resolves_by_draw read adapter. Members are initialised in the order the class declares them, not
// the order written here, so adapter and device must be declared ahead of those three. The
// parameters have been moved from by then, which is why the members are read instead.
Descriptors::Descriptors(::gpu::Adapter adapter_, ::gpu::Device device_, ::gpu::Queue queue_, BindLayouts layouts,
                         BitmapSamplers samplers, Shaders shaders_, Quad quad_, FilterPrograms filters_)
    : adapter(std::move(adapter_)),
      device(std::move(device_)),
      queue(std::move(queue_)),
      limits(device.limits()),
      bind_layouts(std::move(layouts)),
      bitmap_samplers(std::move(samplers)),
      shaders(std::move(shaders_)),
      quad(std::move(quad_)),
      filters(std::move(filters_)),
      backend(adapter.info().backend),
      resolves_by_draw(adapter.info().device_type == ::gpu::DeviceType::Cpu) {}

// The device is lent by reference to each builder and moved into the result only in the last
// statement. An error on the way returns early, and the objects made so far are released by their
// destructors.
base::Result<std::shared_ptr<Descriptors>, ::gpu::Error> Descriptors::create(::gpu::Adapter adapter,
                                                                             ::gpu::Device device, ::gpu::Queue queue) {
  BindLayouts layouts = OSTREL_TRY(BindLayouts::create(device));
  BitmapSamplers samplers = OSTREL_TRY(BitmapSamplers::create(device));
  Shaders shaders = OSTREL_TRY(Shaders::create(device));
  Quad quad = OSTREL_TRY(Quad::create(device));
  // Needs the finished shaders, so it has to come after Shaders::create.
  FilterPrograms filters = OSTREL_TRY(FilterPrograms::create(device, shaders));
  return std::make_shared<Descriptors>(std::move(adapter), std::move(device), std::move(queue), std::move(layouts),
                                       std::move(samplers), std::move(shaders), std::move(quad), std::move(filters));
}

// Returns the cached set for this sample count and format, building it on the first request. The
// result is shared, so a caller can go on using it independently of the map.
base::Result<std::shared_ptr<const Pipelines>, ::gpu::Error> Descriptors::pipelines(std::uint32_t sample_count,
                                                                                    ::gpu::TextureFormat format) {
  // Held while the set is being built too, so two threads asking for the same key cannot both
  // create it. The price is that requests for other keys wait as well.
  std::lock_guard lock(pipelines_mutex_);
  const Key key{sample_count, format};
  if (auto found = pipelines_.find(key); found != pipelines_.end()) return found->second;
  // On failure this returns before the emplace, so nothing is cached and a later call tries again.
  std::shared_ptr<const Pipelines> set = OSTREL_TRY(
      Pipelines::create(device, shaders, format, sample_count, bind_layouts));
  pipelines_.emplace(key, set);
  return set;
}

base::Result<std::shared_ptr<const ::gpu::RenderPipeline>, ::gpu::Error> Descriptors::copy_pipeline(
    ::gpu::TextureFormat format, std::uint32_t sample_count) {
  // This mutex also guards resolve_pipelines_, so copy and resolve lookups exclude each other but
  // do not wait for pipelines().
  std::lock_guard lock(copy_mutex_);
  const Key key{sample_count, format};
  if (auto found = copy_pipelines_.find(key); found != copy_pipelines_.end()) return found->second;
  auto pipeline = std::make_shared<const ::gpu::RenderPipeline>(
      OSTREL_TRY(create_copy_pipeline(device, shaders, bind_layouts, format, sample_count)));
  copy_pipelines_.emplace(key, pipeline);
  return pipeline;
}

base::Result<std::shared_ptr<const ::gpu::RenderPipeline>, ::gpu::Error> Descriptors::resolve_pipeline(
    ::gpu::TextureFormat format) {
  std::lock_guard lock(copy_mutex_);
  // Resolve pipelines vary by format alone. The sample count is fixed at 1 merely to fill the key
  // type shared with the other maps.
  const Key key{1, format};
  if (auto found = resolve_pipelines_.find(key); found != resolve_pipelines_.end()) return found->second;
  auto pipeline = std::make_shared<const ::gpu::RenderPipeline>(
      OSTREL_TRY(create_resolve_pipeline(device, shaders, bind_layouts, format)));
  resolve_pipelines_.emplace(key, pipeline);
  return pipeline;
}

}  // namespace render::gpu

/*
 * Creates what a Stage3D context draws with and swaps its back and front buffers. The creators of
 * index and vertex buffers hand back a wrapper even on failure: the fault is reported and the
 * wrapper stays without a buffer, which later commands must test. The texture creators return an
 * error instead. Draws go to the current_ attachments, which set_render_to_back_buffer copies from
 * back_, so it has to run again whenever back_ changes. Recorded draws collect in encoder_, and
 * present submits them before it swaps.
 */
#include "render/gpu/context3d.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu {

namespace {

// The RenderAttachment bit is what the command that renders to a texture looks for; a texture made
// without it is refused as a target.
constexpr ::gpu::TextureUsage kRenderableTextureUsage = ::gpu::TextureUsage::CopyDst |
                                                        ::gpu::TextureUsage::TextureBinding |
                                                        ::gpu::TextureUsage::RenderAttachment;
// For the single-sampled image that is shown: it is drawn or resolved into, then sampled or copied
// from. Nothing is uploaded to it, so CopyDst is absent.
constexpr ::gpu::TextureUsage kPresentableUsage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::TextureBinding |
                                                  ::gpu::TextureUsage::RenderAttachment;

base::Result<TextureAndView, ::gpu::Error> texture_and_view(const ::gpu::Device& device,
                                                            const ::gpu::TextureDescriptor& descriptor) {
  ::gpu::Texture texture = OSTREL_TRY(device.create_texture(descriptor));
  ::gpu::TextureView view = OSTREL_TRY(texture.create_view());
  return TextureAndView{std::move(texture), std::move(view)};
}

// A texture size the device can make, or the error the script side reports.
base::Result<void, Error> check_texture_size(std::uint32_t width, std::uint32_t height, std::uint64_t maximum) {
  // Zero is tested first, so 0 x 100000 is reported as empty and not as too large.
  if (width == 0 || height == 0) return std::unexpected(Error::empty_size(fmt::format("{} x {}", width, height)));
  if (width > maximum || height > maximum) return std::unexpected(Error::too_large());
  return {};
}

}  // namespace

std::string IndexBufferWrapper::debug() const {
  return fmt::format("IndexBufferWrapper {{ num_indices: {} }}", num_indices);
}
std::string VertexBufferWrapper::debug() const {
  return fmt::format("VertexBufferWrapper {{ num_vertices: {}, data32_per_vertex: {} }}", num_vertices,
                     data32_per_vertex);
}
std::string TextureWrapper::debug() const {
  return fmt::format("TextureWrapper {{ width: {}, height: {}, format: {} }}", texture.width(), texture.height(),
                     ::gpu::format_name(texture.format()));
}

::gpu::TextureFormat context3d_texture_format(Context3DTextureFormat format) {
  // Two formats have a counterpart of their own; the others share Rgba8Unorm.
  switch (format) {
    case Context3DTextureFormat::CompressedAlpha: return ::gpu::TextureFormat::Bc3RgbaUnorm;
    case Context3DTextureFormat::RgbaHalfFloat: return ::gpu::TextureFormat::Rgba16Float;
    default: return ::gpu::TextureFormat::Rgba8Unorm;
  }
}

std::uint32_t context3d_sample_count(std::uint32_t anti_alias, const ::gpu::TextureFormatFeatures& features) {
  // Values of 0 and 1 both mean no multisampling.
  if (anti_alias < 2) return 1;
  // Takes the largest power of two not above the request, at most 16, then halves it until the
  // format supports it. A request for 6 starts at 4 and falls to 2 or 1 if need be; 20 starts at
  // 16.
  std::uint32_t samples = std::min<std::uint32_t>(std::bit_floor(anti_alias), 16);
  while (samples > 1 && !features.sample_count_supported(samples)) samples /= 2;
  return samples;
}

// Receives resources that already exist, so nothing here can fail; create does the work that can.
// No attachment is set, so draws are refused until a target is chosen.
GpuContext3D::GpuContext3D(std::shared_ptr<Descriptors> descriptors, Context3DProfile profile, BitmapHandle back,
                           BitmapHandle front, ::gpu::Buffer vertex_uniforms, ::gpu::Buffer fragment_uniforms,
                           ::gpu::CommandEncoder encoder)
    : descriptors_(std::move(descriptors)),
      profile_(profile),
      encoder_(std::move(encoder)),
      back_handle_(std::move(back)),
      front_handle_(std::move(front)),
      pipeline_(std::move(vertex_uniforms), std::move(fragment_uniforms)) {}

base::Result<std::unique_ptr<GpuContext3D>, ::gpu::Error> GpuContext3D::create(std::shared_ptr<Descriptors> descriptors,
                                                                               Context3DProfile profile) {
  // The reference points into the shared descriptors object and not into the pointer, so moving
  // the pointer at the end does not disturb it.
  const ::gpu::Device& device = descriptors->device;
  // Never drawn: should_render stays false until a render target exists.
  const ::gpu::TextureDescriptor placeholder{
      {}, {1, 1, 1}, 1, 1, ::gpu::TextureDimension::D2, ::gpu::TextureFormat::Rgba8Unorm, ::gpu::TextureUsage::CopySrc,
      {}};
  ::gpu::Texture back = OSTREL_TRY(device.create_texture(placeholder));
  ::gpu::Texture front = OSTREL_TRY(device.create_texture(placeholder));
  // CopyDst is needed because shader constants reach these buffers as copies recorded in the
  // encoder.
  const ::gpu::BufferUsage uniform = ::gpu::BufferUsage::Uniform | ::gpu::BufferUsage::CopyDst;
  ::gpu::Buffer vertex_uniforms = OSTREL_TRY(
      device.create_buffer({"Vertex shader uniforms", kVertexUniformsSize, uniform, false}));
  ::gpu::Buffer fragment_uniforms = OSTREL_TRY(
      device.create_buffer({"Fragment shader uniforms", kFragmentUniformsSize, uniform, false}));
  ::gpu::CommandEncoder encoder = OSTREL_TRY(device.create_command_encoder());
  return std::unique_ptr<GpuContext3D>(
      new GpuContext3D(std::move(descriptors), profile, std::make_shared<Texture>(std::move(back)),
                       std::make_shared<Texture>(std::move(front)), std::move(vertex_uniforms),
                       std::move(fragment_uniforms), std::move(encoder)));
}

IndexBuffer3DHandle GpuContext3D::create_index_buffer(std::uint32_t num_indices) {
  auto wrapper = std::make_shared<IndexBufferWrapper>();
  wrapper->num_indices = num_indices;
  // The 16-bit indices rounded up to whole words.
  const std::uint64_t size = (2 * std::uint64_t{num_indices} + 3) / 4 * 4;
  // Checked here so that an oversized request becomes a fault of its own and is not passed to the
  // device.
  if (size > descriptors_->limits.max_buffer_size) {
    faults_.report(Context3DFault::BufferTooLarge, "createIndexBuffer", size, descriptors_->limits.max_buffer_size);
    return wrapper;
  }
  // A buffer of no bytes is not a buffer the device makes; one word stands for it.
  auto buffer = descriptors_->device.create_buffer(
      {{}, std::max<std::uint64_t>(size, 4), ::gpu::BufferUsage::Index | ::gpu::BufferUsage::CopyDst, false});
  if (!buffer) {
    faults_.report(Context3DFault::Device, "createIndexBuffer", buffer.error().message);
    return wrapper;
  }
  wrapper->buffer = std::move(*buffer);
  // The mirror keeps the indices on the CPU side, zeroed at first and as long as the rounded size:
  // 3 indices take 6 bytes and get 8. Uploads use it to fill out whole words, and draws scan it
  // for the largest vertex index.
  wrapper->mirror.assign(size, 0);
  return wrapper;
}

// Works like create_index_buffer, but keeps no CPU copy: uploads of vertex data must be whole
// words themselves, and draws check against the vertex count alone.
VertexBuffer3DHandle GpuContext3D::create_vertex_buffer(std::uint32_t num_vertices, std::uint8_t data32_per_vertex) {
  auto wrapper = std::make_shared<VertexBufferWrapper>();
  wrapper->num_vertices = num_vertices;
  wrapper->data32_per_vertex = data32_per_vertex;
  // The wrapper works out its size from the two counts just stored, so they have to be set first.
  const std::uint64_t size = wrapper->size();
  if (size > descriptors_->limits.max_buffer_size) {
    faults_.report(Context3DFault::BufferTooLarge, "createVertexBuffer", size, descriptors_->limits.max_buffer_size);
    return wrapper;
  }
  // At least one word is requested, so a buffer with no vertices still gets a device buffer and
  // counts as usable.
  auto buffer = descriptors_->device.create_buffer(
      {{}, std::max<std::uint64_t>(size, 4), ::gpu::BufferUsage::Vertex | ::gpu::BufferUsage::CopyDst, false});
  if (!buffer) {
    faults_.report(Context3DFault::Device, "createVertexBuffer", buffer.error().message);
    return wrapper;
  }
  wrapper->buffer = std::move(*buffer);
  return wrapper;
}

base::Result<Texture3DHandle, Error> GpuContext3D::create_texture(std::uint32_t width, std::uint32_t height,
                                                                  Context3DTextureFormat format, bool,
                                                                  std::uint32_t streaming_levels) {
  // Streaming is refused here, while create_cube_texture only logs a warning and goes on.
  if (streaming_levels != 0)
    return std::unexpected(Error::unimplemented(fmt::format("streamingLevels={}", streaming_levels)));
  OSTREL_TRY(check_texture_size(width, height, max_dimension()));
  const ::gpu::TextureFormat gpu_format = context3d_texture_format(format);
  // A block-compressed texture can be uploaded to and sampled but not rendered to, so it is made
  // without RenderAttachment.
  const ::gpu::TextureUsage usage = gpu_format == ::gpu::TextureFormat::Bc3RgbaUnorm
                                        ? ::gpu::TextureUsage::CopyDst | ::gpu::TextureUsage::TextureBinding
                                        : kRenderableTextureUsage;
  auto texture = descriptors_->device.create_texture(
      {{}, {width, height, 1}, 1, 1, ::gpu::TextureDimension::D2, gpu_format, usage, {gpu_format}});
  // A refusal by the device is passed on as an unimplemented error with the device's message.
  if (!texture) return std::unexpected(Error::unimplemented(fmt::format("createTexture: {}", texture.error().message)));
  return std::make_shared<TextureWrapper>(std::move(*texture));
}

base::Result<Texture3DHandle, Error> GpuContext3D::create_cube_texture(std::uint32_t size,
                                                                       Context3DTextureFormat format, bool,
                                                                       std::uint32_t streaming_levels) {
  if (streaming_levels != 0) {
    base::log::warn(LOG_TARGET_CONTEXT3D, "createCubeTexture: streaming_levels={} is not yet implemented",
                    streaming_levels);
  }
  OSTREL_TRY(check_texture_size(size, size, max_dimension()));
  const ::gpu::TextureFormat gpu_format = context3d_texture_format(format);
  // A cube is a 2D texture with six layers, one for each face; the cube view is made when it is
  // bound to a sampler.
  auto texture = descriptors_->device.create_texture(
      {{}, {size, size, 6}, 1, 1, ::gpu::TextureDimension::D2, gpu_format, kRenderableTextureUsage, {gpu_format}});
  if (!texture) {
    return std::unexpected(Error::unimplemented(fmt::format("createCubeTexture: {}", texture.error().message)));
  }
  return std::make_shared<TextureWrapper>(std::move(*texture));
}

base::Result<void, Program3DError> GpuContext3D::create_program(std::optional<Program3DHandle>& target,
                                                                std::span<const std::uint8_t> vertex_agal,
                                                                std::span<const std::uint8_t> fragment_agal) {
  // The translator is given limits derived from this device, so a program is judged by what the
  // device can take.
  auto program = ShaderPairAgal::create(vertex_agal, fragment_agal,
                                        agal::TranslationLimits::for_device(descriptors_->limits));
  if (!program) {
    const agal::AgalError& e = program.error();
    // Unpacks the translation error into plain fields, with the last one telling whether the
    // fragment half failed.
    return std::unexpected(Program3DError{std::string(agal::agal_error_kind_name(e.kind)), e.message(), e.token,
                                          e.operand, e.value, e.shader_type == agal::ShaderType::Fragment});
  }
  // Assigned only on success, so a program that fails to translate leaves the earlier one in
  // target.
  target = std::move(*program);
  return {};
}

base::Result<BackBufferSet, ::gpu::Error> GpuContext3D::create_back_buffer_set(std::uint32_t width,
                                                                               std::uint32_t height,
                                                                               std::uint32_t samples,
                                                                               bool depth) const {
  const ::gpu::Device& device = descriptors_->device;
  // The image that gets presented has one sample whether or not drawing is multisampled.
  const ::gpu::TextureDescriptor single{
      {}, {width, height, 1}, 1, 1, ::gpu::TextureDimension::D2, ::gpu::TextureFormat::Rgba8Unorm, kPresentableUsage,
      {}};
  BackBufferSet set;
  // With one sample the colour texture is presented itself and resolve stays empty. Otherwise
  // drawing goes to a multisampled texture and is resolved into a single-sampled one, which is
  // then presented.
  if (samples == 1) {
    set.color = OSTREL_TRY(texture_and_view(device, single));
  } else {
    ::gpu::TextureDescriptor multi = single;
    multi.sample_count = samples;
    // The multisampled texture is only drawn into, so it drops the usages for sampling and
    // copying.
    multi.usage = ::gpu::TextureUsage::RenderAttachment;
    set.color = OSTREL_TRY(texture_and_view(device, multi));
    set.resolve = OSTREL_TRY(texture_and_view(device, single));
  }
  if (depth) {
    // Attachments of one pass must agree on their sample count, so the depth texture takes the
    // same number as the colour texture.
    set.depth = OSTREL_TRY(texture_and_view(device, {"Context3D depth texture",
                                                     {width, height, 1},
                                                     1,
                                                     samples,
                                                     ::gpu::TextureDimension::D2,
                                                     ::gpu::TextureFormat::Depth24PlusStencil8,
                                                     ::gpu::TextureUsage::RenderAttachment,
                                                     {}}));
  }
  return set;
}

void GpuContext3D::set_render_to_back_buffer() {
  // After a failed configuration these members are empty, so the copies are too, and draw_is_valid
  // refuses to draw.
  current_size_ = back_buffer_size_;
  current_color_ = back_.color;
  current_resolve_ = back_.resolve;
  current_depth_ = back_.depth;
  // The pipeline depends on the target's depth, sample count and format, so it is told about them
  // together with the attachments.
  pipeline_.set_target(back_.depth.has_value(), back_buffer_sample_count_, ::gpu::TextureFormat::Rgba8Unorm);
}

void GpuContext3D::present() {
  base::log::debug(LOG_TARGET_CONTEXT3D, "present");
  // The presented image is complete on the GPU before the stage draws it.
  if (auto submitted = submit_draws(); !submitted) {
    // A failed submission is reported, but the swap and the resets below still take place.
    faults_.report(Context3DFault::Device, "present", submitted.error().message);
  }
  // The handles and the attachment sets describe the same textures, so both pairs have to be
  // swapped together.
  std::swap(back_handle_, front_handle_);
  std::swap(back_, front_);
  // Must follow the swap: it copies back_, and draws would otherwise go on into the image now
  // being shown.
  set_render_to_back_buffer();
  // The next frame has to issue its own clear, or its first draws log a warning.
  seen_clear_command_ = false;
  // A clear that no draw picked up is dropped here and does not carry over into the next frame.
  pending_clear_.reset();
}

std::uint64_t GpuContext3D::max_dimension() const {
  // The device's limit can lower the Stage3D maximum but not raise it.
  return std::min(descriptors_->limits.max_texture_dimension_2d, kMaxContext3DDimension);
}

::gpu::TextureFormatFeatures GpuContext3D::rgba_features() const {
  // When an override is set, it replaces what the adapter reports, and with it the sample counts
  // chosen for the back buffer.
  if (format_features_override_) return *format_features_override_;
  return descriptors_->adapter.texture_format_features(::gpu::TextureFormat::Rgba8Unorm);
}

}  // namespace render::gpu

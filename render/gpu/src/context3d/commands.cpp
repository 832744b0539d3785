// The twenty commands of a Stage3D context. Each refused command leaves the
// context as it was; nothing the device's validation would reject reaches it.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "render/gpu/context3d.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu {

namespace {

using ::gpu::BlendFactor;
using ::gpu::StencilOperation;

// Indexed by Context3DCompareMode.
constexpr ::gpu::CompareFunction kCompareFunctions[] = {
    ::gpu::CompareFunction::Never,        ::gpu::CompareFunction::Less,    ::gpu::CompareFunction::Equal,
    ::gpu::CompareFunction::LessEqual,    ::gpu::CompareFunction::Greater, ::gpu::CompareFunction::NotEqual,
    ::gpu::CompareFunction::GreaterEqual, ::gpu::CompareFunction::Always,
};

// Indexed by Context3DStencilAction.
constexpr StencilOperation kStencilOperations[] = {
    StencilOperation::DecrementClamp, StencilOperation::DecrementWrap, StencilOperation::IncrementClamp,
    StencilOperation::IncrementWrap,  StencilOperation::Invert,        StencilOperation::Keep,
    StencilOperation::Replace,        StencilOperation::Zero,
};

// Indexed by Context3DBlendFactor: the colour factor and the alpha factor.
constexpr std::pair<BlendFactor, BlendFactor> kBlendFactors[] = {
    {BlendFactor::DstAlpha, BlendFactor::DstAlpha},
    {BlendFactor::Dst, BlendFactor::DstAlpha},
    {BlendFactor::One, BlendFactor::One},
    {BlendFactor::OneMinusDstAlpha, BlendFactor::OneMinusDstAlpha},
    {BlendFactor::OneMinusDst, BlendFactor::OneMinusDstAlpha},
    {BlendFactor::OneMinusSrcAlpha, BlendFactor::OneMinusSrcAlpha},
    {BlendFactor::OneMinusSrc, BlendFactor::OneMinusSrcAlpha},
    {BlendFactor::SrcAlpha, BlendFactor::SrcAlpha},
    {BlendFactor::Src, BlendFactor::SrcAlpha},
    {BlendFactor::Zero, BlendFactor::Zero},
};

// Indexed by Context3DWrapMode and Context3DTextureFilter: the stored codes.
constexpr std::uint8_t kWrapCodes[] = {0, 2, 1, 3};
constexpr std::uint8_t kFilterCodes[] = {5, 2, 3, 4, 1, 0};

// There is no bounds check: the value must be one of the enumerators, and the tables above must
// keep the enumerators' order.
template <class T, class E>
constexpr auto table_at(const T& table, E value) {
  return table[static_cast<std::size_t>(value)];
}

// 5 becomes 8, and 8 stays 8.
constexpr std::uint64_t round_up4(std::uint64_t v) { return (v + 3) / 4 * 4; }

// The handle's own type behind a handle of this context (another type is a
// programming error).
template <class Concrete, class Base>
std::shared_ptr<Concrete> resolve(const std::shared_ptr<Base>& handle) {
  // A null handle stops the program and is not reported as a fault.
  if (!handle) base::fatal("Null Stage3D handle given to the context");
  // Called for its type check, with the result dropped; the cast below then gives a pointer that
  // shares ownership with the handle.
  downcast_handle<Concrete>(*handle);
  return std::static_pointer_cast<Concrete>(handle);
}

::gpu::TextureViewDescriptor layer_view(std::uint32_t layer) {
  ::gpu::TextureViewDescriptor view;
  // Narrows the view to one layer seen as a plain 2D image, which is what an attachment or a 2D
  // sampler needs. For a cube this picks a single face.
  view.dimension = ::gpu::TextureViewDimension::D2;
  view.base_array_layer = layer;
  view.array_layer_count = 1;
  return view;
}

// A scissor rectangle as the pass takes it, or none when it does not fit the target.
std::optional<::gpu::PixelRect> scissor_rect(const TwipsRectangle& r, const Context3DSize& size) {
  // Twenty twips make a pixel, so 200 twips become 10.0 and 30 become 1.5.
  const double x_min = r.x_min.value / 20.0, x_max = r.x_max.value / 20.0;
  const double y_min = r.y_min.value / 20.0, y_max = r.y_max.value / 20.0;
  // Rectangles that reach outside the target or have no width or height are turned down, because
  // the device would reject the first kind. The emptiness test compares the whole twips and so is
  // free of rounding.
  if (x_min < 0 || y_min < 0 || x_max > size.width || y_max > size.height || r.x_min.value == r.x_max.value ||
      r.y_min.value == r.y_max.value) {
    return std::nullopt;
  }
  // Converting a double outside the target range is undefined in C++, so values are clamped first;
  // the negated test also sends NaN to 0.
  const auto to_u32 = [](double v) -> std::uint32_t {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
  };
  // Fractions are cut off: an x_min of 30 twips gives 1. The size is cut separately, after the
  // subtraction, so 1.5 to 4.0 gives a width of 2.
  return ::gpu::PixelRect{to_u32(x_min), to_u32(y_min), to_u32(x_max - x_min), to_u32(y_max - y_min)};
}

}  // namespace

// The command is taken by value, so its payload can be moved into the handler. Overload resolution
// picks the run overload by the type held, and a new kind of command does not compile until it has
// one.
void GpuContext3D::process_command(Context3DCommand command) {
  std::visit([this](auto& c) { run(std::move(c)); }, command);
}

// Nothing is recorded yet. The values wait in pending_clear_ and become the load operations of the
// next draw's pass; a second clear before that draw replaces the first one entirely.
void GpuContext3D::run(context3d_command::Clear c) {
  pending_clear_ = Context3DClear{c.red, c.green, c.blue, c.alpha, static_cast<float>(c.depth), c.stencil, c.mask};
  seen_clear_command_ = true;
}

void GpuContext3D::run(context3d_command::ConfigureBackBuffer c) {
  const std::uint64_t maximum = max_dimension();
  // An unsupported request is lowered to a count the device has, whereas SetRenderToTexture
  // refuses it.
  const std::uint32_t samples = context3d_sample_count(c.anti_alias, rgba_features());
  // Builds both sets before any member is changed. Presenting swaps them, so they have to match in
  // size, samples and depth.
  auto made = [&]() -> base::Result<std::pair<BackBufferSet, BackBufferSet>, ::gpu::Error> {
    BackBufferSet back = OSTREL_TRY(create_back_buffer_set(c.width, c.height, samples, c.depth_and_stencil));
    BackBufferSet front = OSTREL_TRY(create_back_buffer_set(c.width, c.height, samples, c.depth_and_stencil));
    return std::pair{std::move(back), std::move(front)};
  };
  std::optional<std::pair<BackBufferSet, BackBufferSet>> sets;
  // The size is checked first, so made() runs only for sizes within the limits.
  if (c.width == 0 || c.height == 0 || c.width > maximum || c.height > maximum) {
    faults_.report(Context3DFault::BackBufferSize, c.width, c.height);
  } else if (auto built = made(); !built) {
    faults_.report(Context3DFault::Device, "configureBackBuffer", built.error().message);
  } else {
    sets = std::move(*built);
  }
  if (!sets) {
    // The old back buffer is gone for the script: draws fail until a size works.
    back_ = {};
    front_ = {};
    back_buffer_size_.reset();
    // Copies the emptied set into the current attachments; without this, draws would still reach
    // the old textures.
    set_render_to_back_buffer();
    return;
  }
  back_ = std::move(sets->first);
  front_ = std::move(sets->second);
  // With multisampling the resolved image is the one shown, otherwise the colour texture itself.
  const auto presentable = [](const BackBufferSet& set) { return (set.resolve ? set.resolve : set.color)->texture; };
  back_handle_ = std::make_shared<Texture>(presentable(back_));
  front_handle_ = std::make_shared<Texture>(presentable(front_));
  back_buffer_size_ = Context3DSize{c.width, c.height, 1};
  back_buffer_sample_count_ = samples;
  // Comes last because it reads the size, sample count and set stored above. It also takes
  // rendering back to the back buffer if a texture was the target.
  set_render_to_back_buffer();
}

void GpuContext3D::run(context3d_command::SetRenderToTexture c) {
  const auto wrapper = resolve<TextureWrapper>(c.texture);
  const ::gpu::Texture& texture = wrapper->texture;
  const ::gpu::TextureFormat format = texture.format();
  const ::gpu::Extent3d size = texture.size();
  // The usage decides, not the format: create_texture leaves this bit out for compressed textures.
  if (!::gpu::contains(texture.usage(), ::gpu::TextureUsage::RenderAttachment)) {
    faults_.report(Context3DFault::RenderTargetCompressed);
    return;
  }
  // The selector counts layers from zero, so a cube with 6 layers accepts 0 to 5 and a plain
  // texture only 0.
  if (c.surface_selector >= size.depth_or_array_layers) {
    faults_.report(Context3DFault::RenderTargetLayer, c.surface_selector, size.depth_or_array_layers);
    return;
  }
  // 0 stands for one sample. Other values are taken as they are, so a count the format does not
  // support is a fault and is not rounded.
  const std::uint32_t samples = c.anti_alias == 0 ? 1 : c.anti_alias;
  if (samples > 1 && !descriptors_->adapter.texture_format_features(format).sample_count_supported(samples)) {
    faults_.report(Context3DFault::UnsupportedSamples, samples);
    return;
  }
  // The new attachments are first held in locals. Leaving early on an error therefore keeps the
  // earlier target whole.
  auto attachments = [&]() -> base::Result<void, ::gpu::Error> {
    ::gpu::TextureView layer = OSTREL_TRY(texture.create_view(layer_view(c.surface_selector)));
    std::optional<TextureAndView> color, resolve_target, depth;
    if (samples > 1) {
      ::gpu::Texture multi = OSTREL_TRY(descriptors_->device.create_texture(
          {{},
           size,
           1,
           samples,
           texture.dimension(),
           format,
           ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::TextureBinding | ::gpu::TextureUsage::RenderAttachment,
           {}}));
      ::gpu::TextureView multi_layer = OSTREL_TRY(multi.create_view(layer_view(c.surface_selector)));
      color = TextureAndView{std::move(multi), std::move(multi_layer)};
      // Drawing goes to the multisampled copy, and the pass resolves it into the chosen layer of
      // the script's texture.
      resolve_target = TextureAndView{texture, std::move(layer)};
    } else {
      color = TextureAndView{texture, std::move(layer)};
    }
    if (c.enable_depth_and_stencil) {
      ::gpu::Texture depth_texture = OSTREL_TRY(
          descriptors_->device.create_texture({"Context3D depth texture",
                                               {size.width, size.height, 1},
                                               1,
                                               samples,
                                               ::gpu::TextureDimension::D2,
                                               ::gpu::TextureFormat::Depth24PlusStencil8,
                                               ::gpu::TextureUsage::RenderAttachment,
                                               {}}));
      ::gpu::TextureView depth_view = OSTREL_TRY(depth_texture.create_view());
      depth = TextureAndView{std::move(depth_texture), std::move(depth_view)};
    }
    // Reached only when everything was created, so the attachments change together or not at all.
    current_color_ = std::move(color);
    current_resolve_ = std::move(resolve_target);
    current_depth_ = std::move(depth);
    return {};
  }();
  if (!attachments) {
    faults_.report(Context3DFault::Device, "setRenderToTexture", attachments.error().message);
    return;
  }
  // The size goes with the attachments: record_draw measures the scissor rectangle against it.
  current_size_ = Context3DSize{size.width, size.height, size.depth_or_array_layers};
  pipeline_.set_target(c.enable_depth_and_stencil, samples, format);
  // A texture is never sampled while it is being rendered to.
  for (std::uint32_t j = 0; j < 8; ++j) {
    const auto& bound = pipeline_.bound_textures()[j];
    // Slots holding this same wrapper are emptied and stay empty after the target changes back, so
    // the script has to bind the texture again. A binding made later is caught by draw_is_valid.
    if (bound && bound->texture == wrapper) pipeline_.set_texture(j, std::nullopt);
  }
}

void GpuContext3D::run(context3d_command::SetRenderToBackBuffer) { set_render_to_back_buffer(); }

// The bytes go into staging memory at once, while the copy is recorded in encoder_, so it keeps
// its place between the draws before and after it. Offset and length must be multiples of 4, which
// the callers see to.
base::Result<void, ::gpu::Error> GpuContext3D::stage_write(const ::gpu::Buffer& buffer, std::uint64_t offset,
                                                           std::span<const std::uint8_t> bytes) {
  std::span<std::byte> room = OSTREL_TRY(
      staging_.write_buffer(encoder_, buffer, offset, bytes.size(), descriptors_->device));
  std::memcpy(room.data(), bytes.data(), bytes.size());
  return {};
}

void GpuContext3D::run(context3d_command::UploadToIndexBuffer c) {
  // An empty upload does nothing, and returns before the handle is even looked at.
  if (c.data.empty()) return;
  const auto wrapper = resolve<IndexBufferWrapper>(c.buffer);
  // The buffer is missing when its creation failed, which was reported at that time.
  if (!wrapper->buffer) {
    faults_.report(Context3DFault::UnusableBuffer, "uploadToIndexBuffer");
    return;
  }
  std::vector<std::uint8_t>& mirror = wrapper->mirror;
  const std::uint64_t length = c.data.size();
  // start_offset counts indices while the data and the mirror count bytes. The first test keeps
  // the doubling from wrapping. For a mirror of 8 bytes, start 3 with 2 bytes ends at 8 and
  // passes; with 4 bytes it ends at 10 and is refused.
  if (c.start_offset > mirror.size() / 2 || 2 * c.start_offset + length > mirror.size()) {
    // The offset is capped for the message only, so that doubling a huge value cannot wrap.
    faults_.report(Context3DFault::UploadPastEnd, "uploadToIndexBuffer",
                   2 * std::min<std::uint64_t>(c.start_offset, UINT32_MAX),
                   2 * std::min<std::uint64_t>(c.start_offset, UINT32_MAX) + length, mirror.size());
    return;
  }
  const std::uint64_t offset = 2 * c.start_offset;
  // The mirror is updated before the copy is staged, because the staged words are read from it.
  std::memcpy(mirror.data() + offset, c.data.data(), length);
  // Whole words around the new indices, the old ones kept from the mirror.
  const std::uint64_t start = offset / 4 * 4;
  // Offset 2 with 2 bytes gives the range 0 to 4, so the first index is sent again unchanged. The
  // mirror's length is a multiple of 4, so rounding up cannot pass its end.
  const std::uint64_t end = round_up4(offset + length);
  if (auto written = stage_write(*wrapper->buffer, start, std::span(mirror).subspan(start, end - start)); !written) {
    faults_.report(Context3DFault::Device, "uploadToIndexBuffer", written.error().message);
  }
}

void GpuContext3D::run(context3d_command::UploadToVertexBuffer c) {
  if (c.data.empty()) return;
  const auto wrapper = resolve<VertexBufferWrapper>(c.buffer);
  if (!wrapper->buffer) {
    faults_.report(Context3DFault::UnusableBuffer, "uploadToVertexBuffer");
    return;
  }
  // Copies move whole words, and with no mirror of the vertex data there is nothing to fill a
  // partial word from.
  if (c.data.size() % 4 != 0) {
    faults_.report(Context3DFault::UploadMisaligned, "uploadToVertexBuffer", c.data.size());
    return;
  }
  // The stride comes from the command, not from the buffer, and may be zero; the divisions below
  // allow for that.
  const std::uint64_t stride = std::uint64_t{c.data32_per_vertex} * 4;
  const std::uint64_t size = wrapper->size();
  // The division comes first so that the multiplication cannot wrap. With 48 bytes and a stride of
  // 12, start 3 plus 12 bytes ends at 48 and passes, while start 4 plus 12 bytes ends at 60 and is
  // refused.
  if ((stride != 0 && c.start_vertex > size / stride) || c.start_vertex * stride + c.data.size() > size) {
    // For the message, a start far beyond the buffer is capped at one vertex past the end: with 48
    // bytes and a stride of 12, start 1000 is shown as offset 60.
    const std::uint64_t offset = stride == 0 ? 0 : std::min(c.start_vertex, size / stride + 1) * stride;
    faults_.report(Context3DFault::UploadPastEnd, "uploadToVertexBuffer", offset, offset + c.data.size(), size);
    return;
  }
  if (auto written = stage_write(*wrapper->buffer, c.start_vertex * stride, c.data); !written) {
    faults_.report(Context3DFault::Device, "uploadToVertexBuffer", written.error().message);
  }
}

void GpuContext3D::run(context3d_command::SetVertexBufferAt c) {
  if (c.index > 7) {
    faults_.report(Context3DFault::SlotOutOfRange, "setVertexBufferAt", c.index);
    return;
  }
  if (c.binding) {
    // The attribute shares ownership of the buffer, so the buffer lives on while it is bound even
    // if the script lets go of it.
    vertex_attributes_[c.index] = VertexAttribute{resolve<VertexBufferWrapper>(c.binding->buffer),
                                                  c.binding->buffer_offset, c.binding->format};
  } else {
    vertex_attributes_[c.index].reset();
  }
  // The attributes are kept in this class and not in pipeline_, so it has to be told that they
  // changed.
  pipeline_.mark_dirty();
}

void GpuContext3D::run(context3d_command::SetShaders c) {
  // An absent program is passed on as empty, which unsets the current one.
  std::optional<std::shared_ptr<ShaderPairAgal>> program;
  if (c.program) program = resolve<ShaderPairAgal>(*c.program);
  pipeline_.set_shaders(std::move(program));
}

void GpuContext3D::run(context3d_command::SetProgramConstantsFromVector c) {
  if (c.data.empty()) return;
  const bool vertex = c.program_type == Context3DProgramType::Vertex;
  const ::gpu::Buffer& buffer = vertex ? pipeline_.vertex_uniforms() : pipeline_.fragment_uniforms();
  // The number of four-component registers each stage has; a write beyond them would run past the
  // constants.
  const std::uint64_t registers = vertex ? 128 : 28;
  // One past the last register touched, with a partial register counted whole: first register 4
  // with 5 values gives 4 + 2 = 6, so registers 4 and 5 are written. The fault therefore names
  // last - 1.
  const std::uint64_t last = std::uint64_t{c.first_register} + (c.data.size() + 3) / 4;
  if (last > registers) {
    faults_.report(Context3DFault::ConstantsPastEnd, c.first_register, last - 1, registers);
    return;
  }
  std::vector<std::uint8_t> bytes(c.data.size() * 4);
  for (std::size_t i = 0; i < c.data.size(); ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &c.data[i], 4);
    // Written byte by byte with the lowest first, so the buffer's layout does not depend on the
    // host's byte order.
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  }
  // A register takes 16 bytes. Only the given values are copied, so the rest of a partly filled
  // last register keeps what it held.
  if (auto written = stage_write(buffer, std::uint64_t{c.first_register} * 16, bytes); !written) {
    faults_.report(Context3DFault::Device, "setProgramConstants", written.error().message);
  }
}

void GpuContext3D::run(context3d_command::SetCulling c) { pipeline_.set_culling(c.face); }

void GpuContext3D::run(context3d_command::CopyBitmapToTexture c) {
  const auto wrapper = resolve<TextureWrapper>(c.texture);
  const ::gpu::Texture& texture = wrapper->texture;
  const ::gpu::Extent3d size = texture.size();
  if (c.layer >= size.depth_or_array_layers) {
    faults_.report(Context3DFault::CopyLayerOutOfRange, c.layer, size.depth_or_array_layers);
    return;
  }
  const ::gpu::BlockInfo block = ::gpu::block_info(texture.format());
  // The source is taken as tightly packed rows of whole blocks. With 4 x 4 blocks of 16 bytes, a
  // width of 16 gives 4 blocks and 64 bytes a row.
  const std::uint64_t row = std::uint64_t{c.width / block.width} * block.bytes;
  const std::uint64_t rows = c.height / block.height;
  // Checked before any copying, since the loop below reads row * rows bytes from the source.
  if (c.source.size() < row * rows) {
    faults_.report(Context3DFault::CopySourceTooShort, c.source.size(), rows, row);
    return;
  }
  // A source larger than the texture is clipped to it, in whole blocks.
  std::uint32_t width = std::min(c.width, size.width);
  std::uint32_t height = std::min(c.height, size.height);
  // A copy that stops short of the texture's edge must end on a block boundary. One that reaches
  // the edge keeps its exact extent.
  if (width != size.width) width -= width % block.width;
  if (height != size.height) height -= height % block.height;
  // Rounded up here, so a partial block at the texture's edge counts as a whole one.
  const std::uint64_t copy_rows = (height + block.height - 1) / block.height;
  const std::uint64_t copy_row = std::uint64_t{(width + block.width - 1) / block.width} * block.bytes;
  if (copy_rows > rows || copy_row > row) {
    height = static_cast<std::uint32_t>(rows * block.height);
    width = static_cast<std::uint32_t>(row / block.bytes * block.width);
  }
  // A source smaller than one block leaves nothing to copy, which is not a fault.
  if (width == 0 || height == 0 || row == 0 || rows == 0) return;
  constexpr std::uint64_t kAlign = ::gpu::kCopyBytesPerRowAlignment;
  // Rows in the buffer must begin at multiples of this alignment, so the source rows are spread
  // out to fit.
  const std::uint64_t padded = (row + kAlign - 1) / kAlign * kAlign;
  auto copied = [&]() -> base::Result<void, ::gpu::Error> {
    ::gpu::Buffer buffer = OSTREL_TRY(
        descriptors_->device.create_buffer({{}, rows * padded, ::gpu::BufferUsage::CopySrc, true}));
    // The buffer is created already mapped, so the pixels are written straight into it. It is
    // unmapped before the copy is recorded, as the GPU cannot use a buffer that is still mapped.
    std::span<std::byte> bytes = buffer.mapped_range();
    if (padded == row) {
      std::memcpy(bytes.data(), c.source.data(), row * rows);
    } else {
      // Zeroed first, so the gaps between rows hold defined bytes.
      std::memset(bytes.data(), 0, bytes.size());
      for (std::uint64_t y = 0; y < rows; ++y) std::memcpy(bytes.data() + y * padded, c.source.data() + y * row, row);
    }
    buffer.unmap();
    // Recorded in the same encoder as the draws, so a draw issued earlier still sees the old
    // pixels and a later one sees these.
    return encoder_.copy_buffer_to_texture(
        buffer, {0, static_cast<std::uint32_t>(padded), static_cast<std::uint32_t>(rows)},
        {texture, 0, {0, 0, c.layer}, ::gpu::TextureAspect::All}, {width, height, 1});
  }();
  if (!copied) faults_.report(Context3DFault::Device, "uploadToTexture", copied.error().message);
}

void GpuContext3D::run(context3d_command::SetTextureAt c) {
  if (c.sampler > 7) {
    faults_.report(Context3DFault::SlotOutOfRange, "setTextureAt", c.sampler);
    return;
  }
  if (!c.texture) {
    pipeline_.set_texture(c.sampler, std::nullopt);
    return;
  }
  auto wrapper = resolve<TextureWrapper>(*c.texture);
  ::gpu::TextureViewDescriptor descriptor = layer_view(0);
  // A cube view has to span six layers; otherwise layer 0 is viewed as a plain 2D image.
  if (c.is_cube) {
    descriptor.dimension = ::gpu::TextureViewDimension::Cube;
    descriptor.array_layer_count = 6;
  }
  auto view = wrapper->texture.create_view(descriptor);
  if (!view) {
    // The slot keeps its previous texture when the view cannot be made.
    faults_.report(Context3DFault::Device, "setTextureAt", view.error().message);
    return;
  }
  // The binding holds the wrapper beside the view, because draw_is_valid and SetRenderToTexture
  // compare textures to find one that is bound and drawn to at once.
  pipeline_.set_texture(c.sampler, BoundTexture{std::move(wrapper), std::move(*view), c.is_cube});
}

void GpuContext3D::run(context3d_command::SetColorMask c) {
  // One bit for each channel: red and alpha alone give 1 + 8 = 9.
  pipeline_.set_color_mask((c.red ? 1u : 0u) | (c.green ? 2u : 0u) | (c.blue ? 4u : 0u) | (c.alpha ? 8u : 0u));
}

void GpuContext3D::run(context3d_command::SetDepthTest c) {
  pipeline_.set_depth_test(c.depth_mask, table_at(kCompareFunctions, c.pass_compare_mode));
}

void GpuContext3D::run(context3d_command::SetBlendFactors c) {
  // One script factor yields a pair, since alpha blending takes alpha factors: the entry with Dst
  // for colour has DstAlpha for alpha.
  const auto [source_color, source_alpha] = table_at(kBlendFactors, c.source_factor);
  const auto [destination_color, destination_alpha] = table_at(kBlendFactors, c.destination_factor);
  pipeline_.set_blend({source_color, destination_color, ::gpu::BlendOperation::Add},
                      {source_alpha, destination_alpha, ::gpu::BlendOperation::Add});
}

void GpuContext3D::run(context3d_command::SetSamplerStateAt c) {
  if (c.sampler > 7) {
    faults_.report(Context3DFault::SlotOutOfRange, "setSamplerStateAt", c.sampler);
    return;
  }
  pipeline_.set_sampler_state(c.sampler, {0, table_at(kWrapCodes, c.wrap), table_at(kFilterCodes, c.filter)});
}

// Stored without a check. Whether it fits depends on the target in use when a draw is recorded,
// and that can still change.
void GpuContext3D::run(context3d_command::SetScissorRectangle c) { scissor_ = c.rectangle; }

void GpuContext3D::run(context3d_command::SetStencilActions c) {
  const ::gpu::StencilFaceState active{
      table_at(kCompareFunctions, c.compare_mode), table_at(kStencilOperations, c.action_on_depth_pass_stencil_fail),
      table_at(kStencilOperations, c.action_on_depth_fail), table_at(kStencilOperations, c.action_on_both_pass)};
  // A face the command does not name is set to the defaults and loses its earlier actions, so
  // setting the front and then the back leaves the front idle.
  const ::gpu::StencilFaceState idle{};
  const bool front = c.triangle_face == Context3DTriangleFace::Front ||
                     c.triangle_face == Context3DTriangleFace::FrontAndBack;
  const bool back = c.triangle_face == Context3DTriangleFace::Back ||
                    c.triangle_face == Context3DTriangleFace::FrontAndBack;
  pipeline_.set_stencil_faces(front ? active : idle, back ? active : idle);
}

void GpuContext3D::run(context3d_command::SetStencilReferenceValue c) {
  // The reference is set on the pass as each draw is recorded, so it is read back from the
  // pipeline object there.
  pipeline_.set_stencil_reference(c.reference_value);
  pipeline_.set_stencil_masks(c.read_mask, c.write_mask);
}

// Reports the first rule that is broken and refuses the draw. The order matters: the mirror is
// read only after the index range is known to lie inside it, and the textures are compared only
// once a colour target is known to exist.
bool GpuContext3D::draw_is_valid(const IndexBufferWrapper& index_buffer, std::uint64_t first_index,
                                 std::int64_t num_triangles) {
  if (!index_buffer.buffer) {
    faults_.report(Context3DFault::UnusableBuffer, "drawTriangles");
    return false;
  }
  if (!current_color_ || !current_size_) {
    faults_.report(Context3DFault::NoRenderTarget);
    return false;
  }
  if (num_triangles < 0) {
    faults_.report(Context3DFault::NegativeTriangleCount, num_triangles);
    return false;
  }
  const std::uint64_t count = static_cast<std::uint64_t>(num_triangles);
  // Dividing instead of multiplying keeps a huge count from wrapping. With 10 indices and a start
  // of 4, (10 - 4) / 3 allows 2 triangles.
  if (first_index > index_buffer.num_indices || count > (index_buffer.num_indices - first_index) / 3) {
    faults_.report(Context3DFault::DrawPastIndexBuffer, first_index,
                   first_index + std::min<std::uint64_t>(count, UINT32_MAX) * 3, index_buffer.num_indices);
    return false;
  }
  // The device is not asked whether the indices fit the vertices, so the mirror is scanned for the
  // largest one. The cost grows with the number of indices drawn.
  std::uint32_t largest = 0;
  const std::uint8_t* indices = index_buffer.mirror.data() + 2 * first_index;
  for (std::uint64_t i = 0; i < 3 * count; ++i) {
    // Indices are stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
    largest = std::max<std::uint32_t>(largest, indices[2 * i] | (indices[2 * i + 1] << 8));
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    const auto& attribute = vertex_attributes_[i];
    if (!attribute) continue;
    if (!attribute->buffer->buffer) {
      faults_.report(Context3DFault::UnusableBuffer, "drawTriangles");
      return false;
    }
    // Every bound attribute needs more vertices than the largest index. An empty draw skips the
    // test, because largest stays 0 and a buffer without vertices would fail it.
    if (count > 0 && largest >= attribute->buffer->num_vertices) {
      faults_.report(Context3DFault::IndexPastVertices, largest, attribute->buffer->num_vertices, i);
      return false;
    }
  }
  for (std::uint32_t j = 0; j < 8; ++j) {
    const auto& bound = pipeline_.bound_textures()[j];
    if (!bound) continue;
    const ::gpu::Texture& texture = bound->texture->texture;
    // A texture cannot be sampled in the pass that writes it, and the resolve target is written as
    // well, so both are compared.
    if (texture == current_color_->texture || (current_resolve_ && texture == current_resolve_->texture)) {
      faults_.report(Context3DFault::SampledRenderTarget, j);
      return false;
    }
  }
  return true;
}

void GpuContext3D::run(context3d_command::DrawTriangles c) {
  const auto index_buffer = resolve<IndexBufferWrapper>(c.index_buffer);
  if (!draw_is_valid(*index_buffer, c.first_index, c.num_triangles)) return;
  // Success carries a pipeline only when one had to be built; an empty result means that compiled_
  // still fits.
  auto rebuilt = pipeline_.rebuild_pipeline(*descriptors_, vertex_attributes_);
  if (!rebuilt) {
    faults_.report_text(rebuilt.error().fault, rebuilt.error().message);
    // Dropped so that a later draw cannot go out with a pipeline built for an older state.
    compiled_.reset();
    return;
  }
  // Only a warning: the draw goes on and loads what the target already holds.
  if (!seen_clear_command_) {
    base::log::warn(LOG_TARGET_CONTEXT3D, "Context3D::present: drawTriangles called without first calling clear()");
  }
  if (*rebuilt) compiled_ = std::move(**rebuilt);
  if (!compiled_) {
    base::log::error(LOG_TARGET_CONTEXT3D, "Missing compiled pipeline");
    return;
  }
  // The narrowing loses nothing, as draw_is_valid has bounded the range by the 32-bit index count.
  const auto index_count = static_cast<std::uint32_t>(3 * c.num_triangles);
  if (auto drawn = record_draw(*index_buffer, static_cast<std::uint32_t>(c.first_index), index_count); !drawn) {
    faults_.report(Context3DFault::Device, "drawTriangles", drawn.error().message);
  }
}

base::Result<void, ::gpu::Error> GpuContext3D::record_draw(const IndexBufferWrapper& index_buffer,
                                                           std::uint32_t first_index, std::uint32_t index_count) {
  // The pass follows the uploads and copies recorded since the last draw in
  // the open encoder, so it sees them; the encoder is submitted in batches.
  ::gpu::CommandEncoder& encoder = encoder_;

  // Taking the clear out makes it apply once: the first draw after it clears, and the following
  // draws load that result.
  const std::optional<Context3DClear> clear = std::exchange(pending_clear_, std::nullopt);
  const auto load = [&](std::uint32_t bit) {
    // The mask picks the parts to clear. With only the colour bit set, depth and stencil are
    // loaded unchanged.
    return clear && (clear->mask & bit) ? ::gpu::LoadOp::Clear : ::gpu::LoadOp::Load;
  };
  ::gpu::RenderPassDescriptor descriptor;
  descriptor.label = "Context3D render pass";
  ::gpu::RenderPassColorAttachment color{
      current_color_->view, std::nullopt, load(kClearColor), {}, ::gpu::StoreOp::Store};
  if (clear) color.clear_value = {clear->red, clear->green, clear->blue, clear->alpha};
  // With multisampling, the pass also resolves its samples into the image that is presented or
  // sampled.
  if (current_resolve_) color.resolve_target = current_resolve_->view;
  descriptor.color_attachments.push_back(std::move(color));
  if (current_depth_) {
    descriptor.depth_stencil_attachment = ::gpu::RenderPassDepthStencilAttachment{
        current_depth_->view,
        ::gpu::DepthOperations{load(kClearDepth), clear ? clear->depth : 1.0f, ::gpu::StoreOp::Store},
        ::gpu::StencilOperations{load(kClearStencil), clear ? clear->stencil : 0u, ::gpu::StoreOp::Store}};
  }
  {
    ::gpu::RenderPass pass = OSTREL_TRY(encoder.begin_render_pass(descriptor));
    pass.set_bind_group(0, compiled_->bind_group);
    pass.set_pipeline(compiled_->pipeline);
    // Reset for each draw, so last_scissor_ tells what this pass used, or that it used none.
    last_scissor_.reset();
    if (scissor_) {
      last_scissor_ = scissor_rect(*scissor_, *current_size_);
      if (last_scissor_) {
        pass.set_scissor_rect(last_scissor_->x, last_scissor_->y, last_scissor_->width, last_scissor_->height);
      } else {
        base::log::error(
            LOG_TARGET_CONTEXT3D, "Invalid scissor rectangle {} for texture size {}",
            fmt::format("({}, {}, {}, {})", scissor_->x_min.value, scissor_->x_max.value, scissor_->y_min.value,
                        scissor_->y_max.value),
            fmt::format("({}, {}, {})", current_size_->width, current_size_->height, current_size_->layers));
        // A rectangle that does not fit is forgotten, so this draw and the next ones cover the
        // whole target until the script sets another.
        scissor_.reset();
      }
    }
    pass.set_stencil_reference(pipeline_.stencil_reference());
    std::array<const VertexBufferWrapper*, 8> slots{};
    std::uint32_t used = 0;
    // Attributes sharing a buffer share one slot, numbered by first use: with attributes 0 and 2
    // in one buffer and 1 in another, the first buffer gets slot 0 and the second slot 1. The
    // pipeline's vertex layouts must follow the same order.
    for (const auto& attribute : vertex_attributes_) {
      if (!attribute) continue;
      const VertexBufferWrapper* buffer = attribute->buffer.get();
      if (std::find(slots.begin(), slots.begin() + used, buffer) != slots.begin() + used) continue;
      pass.set_vertex_buffer(used, *buffer->buffer);
      slots[used++] = buffer;
    }
    // The indices are 16 bits wide, matching the 2 bytes per index used for the buffer's size and
    // the mirror.
    pass.set_index_buffer(*index_buffer.buffer, ::gpu::IndexFormat::Uint16);
    pass.draw_indexed(index_count, 1, first_index, 0, 0);
    // The pass has to end before the encoder can take further copies or be finished by
    // submit_draws below.
    pass.end();
  }
  ++draw_count_;
  // Caps how much work builds up in one encoder. The remaining draws go out with present.
  if (++pending_draws_ >= kMaxPendingDraws) return submit_draws();
  return {};
}

base::Result<void, ::gpu::Error> GpuContext3D::submit_draws() {
  // Without draws nothing is submitted; uploads recorded so far stay in the open encoder and go
  // out with a later draw.
  if (pending_draws_ == 0) return {};
  pending_draws_ = 0;
  // Staging memory must be closed before the commands that read it are submitted. It is recalled
  // after the submission, which lets later uploads reuse it.
  staging_.finish();
  ::gpu::CommandEncoder recorded = std::exchange(encoder_, OSTREL_TRY(descriptors_->device.create_command_encoder()));
  // The finished commands go out as one submission, and its index is kept as the latest. By then
  // encoder_ already holds a fresh encoder for the commands that follow.
  last_submission_ = OSTREL_TRY(descriptors_->queue.submit(OSTREL_TRY(recorded.finish())));
  staging_.recall();
  return {};
}

}  // namespace render::gpu

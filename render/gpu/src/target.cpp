/*
 * Provides the two places a frame can be drawn to: a window's swap chain, and a texture that can
 * be copied to a buffer for reading back. Both are used the same way: get_next_texture gives a
 * view to draw into, and submit takes the command buffers together with that frame. Submitting to
 * the window also presents the image, while submitting to the texture adds the read-back copy when
 * there is a buffer for it. Errors go back to the caller.
 */
#include "render/gpu/target.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu {
namespace {

// Drawing needs RenderAttachment and the copy in TextureTarget::submit needs CopySrc;
// TextureBinding lets shaders sample the finished target.
constexpr ::gpu::TextureUsage kTextureTargetUsage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::CopyDst |
                                                    ::gpu::TextureUsage::TextureBinding |
                                                    ::gpu::TextureUsage::RenderAttachment;

base::Result<::gpu::Texture, ::gpu::Error> make_target_texture(const ::gpu::Device& device, std::uint32_t width,
                                                               std::uint32_t height, ::gpu::TextureFormat format) {
  return device.create_texture({"texture target",
                                {std::max(width, 1u), std::max(height, 1u), 1},
                                1,
                                1,
                                ::gpu::TextureDimension::D2,
                                format,
                                kTextureTargetUsage,
                                {format}});
}

base::Result<BufferSlot, ::gpu::Error> make_owned_buffer(const ::gpu::Device& device, std::uint32_t width,
                                                         std::uint32_t height, ::gpu::TextureFormat format) {
  // Sized from the padded row length the copy needs, so the dimensions are kept beside the buffer
  // for submit to use.
  const BufferDimensions dimensions = BufferDimensions::create(width, height, format);
  ::gpu::Buffer buffer = OSTREL_TRY(
      device.create_buffer({"texture target read-back", dimensions.size(),
                            ::gpu::BufferUsage::MapRead | ::gpu::BufferUsage::CopyDst, false}));
  return BufferSlot(BufferSlot::Owned{std::move(buffer), dimensions});
}

::gpu::TextureViewDescriptor linear_view(::gpu::TextureFormat format) {
  ::gpu::TextureViewDescriptor descriptor;
  // A view may use another format than its texture only if that format was declared up front,
  // which is why swap_chain_configuration lists the linear twin in view_formats.
  descriptor.format = ::gpu::remove_srgb(format);
  return descriptor;
}

}  // namespace

::gpu::SurfaceConfiguration swap_chain_configuration(const ::gpu::SurfaceCapabilities& capabilities,
                                                     std::uint32_t width, std::uint32_t height) {
  using ::gpu::TextureFormat;
  ::gpu::SurfaceConfiguration config;
  const auto& formats = capabilities.formats;
  // The first plain 8-bit format in the surface's own order wins. With Bgra8UnormSrgb listed
  // before Bgra8Unorm, the second is taken. If only the sRGB one is offered, it is used and its
  // linear twin is added to the view formats. An empty list falls back to Rgba8Unorm.
  auto plain = std::find_if(formats.begin(), formats.end(), [](TextureFormat f) {
    return f == TextureFormat::Rgba8Unorm || f == TextureFormat::Bgra8Unorm;
  });
  config.format = plain != formats.end() ? *plain : formats.empty() ? TextureFormat::Rgba8Unorm : formats.front();
  config.view_formats = {config.format};
  if (::gpu::is_srgb(config.format)) config.view_formats.push_back(::gpu::remove_srgb(config.format));
  // A window that takes copies gets the kept frame by a plain image copy, which
  // costs a software driver far less than drawing it again through a shader.
  config.usage = ::gpu::TextureUsage::RenderAttachment;
  if (::gpu::contains(capabilities.usages, ::gpu::TextureUsage::CopyDst)) {
    config.usage = config.usage | ::gpu::TextureUsage::CopyDst;
  }
  config.width = width;
  config.height = height;
  // Fifo shows frames in order at the display's refresh, so there is no tearing.
  config.present_mode = ::gpu::PresentMode::Fifo;
  config.desired_maximum_frame_latency = 2;
  // A surface that names no alpha mode is shown opaque.
  config.alpha_mode = capabilities.alpha_modes.empty() ? ::gpu::CompositeAlphaMode::Opaque
                                                       : capabilities.alpha_modes.front();
  return config;
}

base::Result<SwapChainTarget, ::gpu::Error> SwapChainTarget::create(::gpu::Surface window,
                                                                    const ::gpu::Adapter& adapter, std::uint32_t width,
                                                                    std::uint32_t height, const ::gpu::Device& device) {
  ::gpu::SurfaceConfiguration config = swap_chain_configuration(window.capabilities(adapter), width, height);
  // The window is configured before the target exists, so get_next_texture can be called on a new
  // target straight away.
  OSTREL_TRY(window.configure(device, config));
  return SwapChainTarget(std::move(window), std::move(config));
}

base::Result<void, ::gpu::Error> SwapChainTarget::resize(const ::gpu::Device& device, std::uint32_t width,
                                                         std::uint32_t height) {
  configuration_.width = width;
  configuration_.height = height;
  // A surface keeps its old size until it is configured again, so changing the stored numbers
  // alone would have no effect.
  return window_.configure(device, configuration_);
}

base::Result<RenderTargetFrame, ::gpu::Error> SwapChainTarget::get_next_texture() {
  ::gpu::SurfaceTexture image = OSTREL_TRY(window_.get_current_texture());
  // Frames are drawn in the linear format; an sRGB window is viewed through its twin.
  ::gpu::TextureView view = OSTREL_TRY(image.texture().create_view(linear_view(configuration_.format)));
  // The image travels with the view because submit needs it for presenting.
  return RenderTargetFrame{std::move(view), std::move(image), std::nullopt, std::nullopt};
}

base::Result<::gpu::SubmissionIndex, ::gpu::Error> SwapChainTarget::submit(const ::gpu::Device&,
                                                                           const ::gpu::Queue& queue,
                                                                           std::vector<::gpu::CommandBuffer> buffers,
                                                                           RenderTargetFrame frame) {
  base::log::debug(LOG_TARGET_TARGET, "submit");
  const ::gpu::SubmissionIndex index = OSTREL_TRY(queue.submit(std::move(buffers)));
  // Presenting comes after the queue has the drawing commands, as the image must not be handed
  // over before its work is submitted. If the submission fails, the function returns without
  // presenting.
  if (frame.window_image) OSTREL_TRY(frame.window_image->present());
  return index;
}

base::Result<TextureTarget, ::gpu::Error> TextureTarget::create(const ::gpu::Device& device, std::uint32_t width,
                                                                std::uint32_t height, ::gpu::TextureFormat format,
                                                                bool read_back) {
  ::gpu::Texture texture = OSTREL_TRY(make_target_texture(device, width, height, format));
  std::optional<BufferSlot> buffer;
  // Buffer and area both take their size from the texture, so they agree with it even when a zero
  // size was raised to 1.
  if (read_back) buffer = OSTREL_TRY(make_owned_buffer(device, texture.width(), texture.height(), format));
  const CopyArea area{0, 0, texture.width(), texture.height()};
  return TextureTarget(std::move(texture), std::move(buffer), area);
}

// The replacements are made before the members they replace are touched, so a failure leaves the
// old texture and area in place. A target created without a read-back buffer stays without one,
// and any narrower copy area is reset to the whole texture.
base::Result<void, ::gpu::Error> TextureTarget::resize(const ::gpu::Device& device, std::uint32_t width,
                                                       std::uint32_t height) {
  ::gpu::Texture texture = OSTREL_TRY(make_target_texture(device, width, height, texture_.format()));
  if (buffer_) buffer_ = OSTREL_TRY(make_owned_buffer(device, texture.width(), texture.height(), texture.format()));
  area_ = {0, 0, texture.width(), texture.height()};
  texture_ = std::move(texture);
  return {};
}

base::Result<RenderTargetFrame, ::gpu::Error> TextureTarget::get_next_texture() {
  return RenderTargetFrame{OSTREL_TRY(texture_.create_view()), std::nullopt, std::nullopt, std::nullopt};
}

base::Result<::gpu::SubmissionIndex, ::gpu::Error> TextureTarget::submit(const ::gpu::Device& device,
                                                                         const ::gpu::Queue& queue,
                                                                         std::vector<::gpu::CommandBuffer> buffers,
                                                                         RenderTargetFrame) {
  base::log::debug(LOG_TARGET_TARGET, "submit");
  // An empty area means there is nothing to read back, and the drawing is submitted alone.
  if (buffer_ && area_.width > 0 && area_.height > 0) {
    const auto [buffer, dimensions] = buffer_->get();
    ::gpu::CommandEncoder encoder = OSTREL_TRY(device.create_command_encoder("texture target read-back"));
    // Only area_ is copied, and it lands at the start of the buffer whatever its x and y are. Rows
    // are padded_bytes_per_row apart, so whoever reads the buffer must step by that and not by the
    // width in bytes.
    OSTREL_TRY(encoder.copy_texture_to_buffer(utils::copy_at(texture_, area_.x, area_.y), buffer,
                                              {0, dimensions.padded_bytes_per_row, std::nullopt},
                                              {area_.width, area_.height, 1}));
    // The copy goes last in the list so that it sees the finished drawing. Being part of the same
    // submission, it is covered by the returned index: once that is reached, the buffer has been
    // filled.
    buffers.push_back(OSTREL_TRY(encoder.finish()));
  }
  return queue.submit(std::move(buffers));
}

}  // namespace render::gpu

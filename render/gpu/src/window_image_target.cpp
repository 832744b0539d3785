/*
 * Keeps the window's image in a texture and brings finished frames back to the CPU, where a
 * presenter shows them. A frame starts with a view of the texture; submit then adds a copy into
 * the read-back buffer, waits for the GPU and passes the rows on. The buffer carries over between
 * frames, so a submit may move just the changed areas. When the host gives a frame up,
 * missed_frame_ makes the next submit copy the whole image.
 */
#include "render/gpu/window_image_target.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu {
namespace {

constexpr ::gpu::TextureUsage kWindowImageUsage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::CopyDst |
                                                  ::gpu::TextureUsage::TextureBinding |
                                                  ::gpu::TextureUsage::RenderAttachment;

// The three belong together: dimensions describes the layout of buffer for this texture's size and
// format.
struct Images {
  ::gpu::Texture texture;
  ::gpu::Buffer buffer;
  BufferDimensions dimensions;
};

base::Result<Images, ::gpu::Error> make_images(const ::gpu::Device& device, std::uint32_t width,
                                               std::uint32_t height, ::gpu::TextureFormat format) {
  // Both formats take four bytes a pixel, which the offset in submit counts on.
  if (format != ::gpu::TextureFormat::Rgba8Unorm && format != ::gpu::TextureFormat::Bgra8Unorm) {
    return std::unexpected(::gpu::Error(::gpu::ErrorKind::Validation,
                                        fmt::format("a window image cannot be {}", ::gpu::format_name(format))));
  }
  // A window may shrink to nothing, but a texture may not: 0 x 600 becomes 1 x 600.
  const ::gpu::Extent3d size{std::max(width, 1u), std::max(height, 1u), 1};
  ::gpu::Texture texture = OSTREL_TRY(device.create_texture(
      {"window image", size, 1, 1, ::gpu::TextureDimension::D2, format, kWindowImageUsage, {format}}));
  const BufferDimensions dimensions = BufferDimensions::create(size.width, size.height, format);
  ::gpu::Buffer buffer = OSTREL_TRY(device.create_buffer(
      {"window image read-back", dimensions.size(), ::gpu::BufferUsage::MapRead | ::gpu::BufferUsage::CopyDst,
       false}));
  return Images{std::move(texture), std::move(buffer), dimensions};
}

}  // namespace

base::Result<WindowImageTarget, ::gpu::Error> WindowImageTarget::create(const ::gpu::Device& device,
                                                                        std::uint32_t width, std::uint32_t height,
                                                                        ::gpu::TextureFormat format,
                                                                        std::unique_ptr<AreaPresenter> presenter) {
  Images images = OSTREL_TRY(make_images(device, width, height, format));
  return WindowImageTarget(std::move(images.texture), std::move(images.buffer), images.dimensions,
                           std::move(presenter));
}

base::Result<void, ::gpu::Error> WindowImageTarget::resize(const ::gpu::Device& device, std::uint32_t width,
                                                           std::uint32_t height) {
  // All new parts exist before an old one is replaced, so a failure leaves the target with its old
  // images and size.
  Images images = OSTREL_TRY(make_images(device, width, height, texture_.format()));
  texture_ = std::move(images.texture);
  buffer_ = std::move(images.buffer);
  dimensions_ = images.dimensions;
  return {};
}

// Gives true once the submission is done and false when the host says stop. interrupt_ must be
// set, which submit checks before calling.
base::Result<bool, ::gpu::Error> WindowImageTarget::wait_or_give_up(const ::gpu::Device& device,
                                                                    ::gpu::SubmissionIndex index) const {
  // A frame of many thousands of draws keeps a software GPU busy for a second
  // and more; the host is asked at this pace meanwhile.
  constexpr std::chrono::milliseconds kWaitSlice{50};
  // The poll gives false when the slice runs out. Work of 120 ms asks the host after about 50 and
  // 100 ms; work shorter than a slice does not ask at all.
  while (!OSTREL_TRY(device.poll(::gpu::Maintain::wait_for_within(index, kWaitSlice)))) {
    if (interrupt_()) return false;
  }
  return true;
}

base::Result<RenderTargetFrame, ::gpu::Error> WindowImageTarget::get_next_texture() {
  return RenderTargetFrame{OSTREL_TRY(texture_.create_view()), std::nullopt, std::nullopt, std::nullopt};
}

base::Result<::gpu::SubmissionIndex, ::gpu::Error> WindowImageTarget::submit(
    const ::gpu::Device& device, const ::gpu::Queue& queue, std::vector<::gpu::CommandBuffer> buffers,
    RenderTargetFrame frame) {
  base::log::debug(LOG_TARGET_TARGET, "submit");
  const ::gpu::PixelRect whole{0, 0, texture_.width(), texture_.height()};
  // A frame given as a texture is read from it; the bytes go to the buffer as
  // they stand, so it must be the image's twin.
  const ::gpu::Texture& from = frame.source ? *frame.source : texture_;
  // The sRGB variant of a format has the same bytes and passes; Rgba against Bgra does not, as the
  // copy would not reorder channels.
  if (from.width() != whole.width || from.height() != whole.height || from.sample_count() != 1 ||
      ::gpu::remove_srgb(from.format()) != ::gpu::remove_srgb(texture_.format())) {
    return std::unexpected(::gpu::Error(
        ::gpu::ErrorKind::Validation, fmt::format("a frame of {}x{} in {} cannot be read back as the window's {}x{}",
                                                  from.width(), from.height(), ::gpu::format_name(from.format()),
                                                  whole.width, whole.height)));
  }
  std::vector<::gpu::PixelRect> areas;
  // Partial copies build on what was shown before. After a missed frame the presenter lacks those
  // pixels, so the whole image goes. A missing or empty list also means the whole image.
  if (frame.changed && !frame.changed->empty() && !missed_frame_) {
    for (const ::gpu::PixelRect& area : *frame.changed) {
      // The backend's areas lie inside the frame; one that does not is cut to it.
      if (area.x >= whole.width || area.y >= whole.height) continue;
      // The test above keeps the subtractions from wrapping. In a 100 wide frame an area at x 90
      // of width 20 is cut to 10.
      const ::gpu::PixelRect cut{area.x, area.y, std::min(area.width, whole.width - area.x),
                                 std::min(area.height, whole.height - area.y)};
      if (cut.width > 0 && cut.height > 0) areas.push_back(cut);
    }
  } else {
    areas.push_back(whole);
  }
  ::gpu::CommandEncoder encoder = OSTREL_TRY(device.create_command_encoder("window image read-back"));
  for (const ::gpu::PixelRect& area : areas) {
    // An area lands where it would lie in a full copy. With rows of 512 bytes, x 10 and y 2 give 2
    // * 512 + 40 = 1064.
    const std::uint64_t offset = std::uint64_t{area.y} * dimensions_.padded_bytes_per_row + std::uint64_t{area.x} * 4;
    OSTREL_TRY(encoder.copy_texture_to_buffer(utils::copy_at(from, area.x, area.y), buffer_,
                                              {offset, dimensions_.padded_bytes_per_row, std::nullopt},
                                              {area.width, area.height, 1}));
  }
  // Placed last, the copy runs after the drawing commands whose result it reads.
  buffers.push_back(OSTREL_TRY(encoder.finish()));
  const ::gpu::SubmissionIndex index = OSTREL_TRY(queue.submit(std::move(buffers)));
  presenter_->prepare();
  if (interrupt_ && !OSTREL_TRY(wait_or_give_up(device, index))) {
    base::log::debug(LOG_TARGET_TARGET, "frame given up before it was shown");
    // Giving up is no error: the GPU work was submitted, and the caller gets its index.
    missed_frame_ = true;
    return index;
  }
  missed_frame_ = false;
  // The read callback returns nothing, so a refusal leaves it through this variable.
  std::optional<std::string> refused;
  OSTREL_TRY(utils::read_buffer(device, buffer_, dimensions_, index,
                                [&](std::span<const std::uint8_t> pixels, std::uint32_t bytes_per_row) {
                                  auto shown = presenter_->present(pixels, bytes_per_row, whole.width, whole.height,
                                                                   areas);
                                  if (!shown) refused = std::move(shown.error());
                                }));
  if (refused) {
    return std::unexpected(
        ::gpu::Error(::gpu::ErrorKind::Surface, fmt::format("the frame could not be shown: {}", *refused)));
  }
  return index;
}

}  // namespace render::gpu

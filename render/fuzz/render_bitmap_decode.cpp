// Arbitrary bytes as the image data of a JPEG bitmap tag (JPEG, PNG or GIF), and
// as the zlib body of every lossless format, with the size read from the first bytes.
#include <cstddef>
#include <cstdint>

#include "base/log.hpp"
#include "render/utils.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::log::set_filter(base::log::Filter::parse("off"));
    return true;
  }();
  (void)quiet;
  const std::span<const std::uint8_t> bytes(data, size);
  (void)render::utils::decode_define_bits_jpeg(bytes, std::nullopt);
  (void)render::utils::decode_define_bits_jpeg_dimensions(bytes);
  if (size >= 6) {
    const std::span<const std::uint8_t> body = bytes.subspan(6);
    (void)render::utils::decode_define_bits_jpeg(body, bytes.subspan(size / 2));
    swf::DefineBitsLossless tag;
    tag.version = (data[0] & 1) ? 2 : 1;
    static constexpr swf::BitmapFormatKind KINDS[3] = {swf::BitmapFormatKind::ColorMap8, swf::BitmapFormatKind::Rgb15,
                                                       swf::BitmapFormatKind::Rgb32};
    tag.format = swf::BitmapFormat{KINDS[(data[0] >> 1) % 3], data[1]};
    // Sizes up to 4095 x 4095 keep each run's memory small; the pixel limit
    // itself is covered by the unit tests.
    tag.width = static_cast<std::uint16_t>((data[2] << 8 | data[3]) & 0x0FFF);
    tag.height = static_cast<std::uint16_t>((data[4] << 8 | data[5]) & 0x0FFF);
    tag.data = body;
    if (auto bitmap = render::utils::decode_define_bits_lossless(tag)) (void)bitmap->to_rgba();
  }
  return 0;
}

/*
 * Splits the bodies of bitmap tags into their header fields and the image bytes, which stay
 * undecoded. The functions in swf::read work on a Reader at the start of a tag body; those in swf
 * wrap a byte span in a Reader and forward to them. The tag version is passed as a separate
 * argument, since the Reader is created with version 0.
 */
#include "swf/definitions/bitmap.hpp"

namespace swf::read {

Result<DefineBits> read_define_bits(Reader& reader) {
  DefineBits bits;
  bits.id = OSTREL_TRY(reader.read_u16());
  bits.data = reader.read_rest();
  return bits;
}

Result<DefineBitsJpeg3> read_define_bits_jpeg_3_or_4(Reader& reader, std::uint8_t version) {
  DefineBitsJpeg3 jpeg;
  jpeg.version = version;
  jpeg.id = OSTREL_TRY(reader.read_u16());
  std::uint32_t data_size = OSTREL_TRY(reader.read_u32());  // where the alpha plane starts
  // The deblocking value sits between the size and the image data and is not counted in data_size,
  // so it must be read before the slice. Version 3 tags lack it and keep the default.
  if (version >= 4) jpeg.deblocking = OSTREL_TRY(reader.read_fixed8());
  jpeg.data = OSTREL_TRY(reader.read_slice(data_size));
  // Whatever follows the first data_size bytes is alpha data: with 100 bytes left and a data_size
  // of 80, it gets the last 20.
  jpeg.alpha_data = reader.read_rest();
  return jpeg;
}

Result<DefineBitsLossless> read_define_bits_lossless(Reader& reader, std::uint8_t version) {
  DefineBitsLossless bitmap;
  bitmap.version = version;
  bitmap.id = OSTREL_TRY(reader.read_u16());
  std::uint8_t format = OSTREL_TRY(reader.read_u8());
  bitmap.width = OSTREL_TRY(reader.read_u16());
  bitmap.height = OSTREL_TRY(reader.read_u16());
  switch (format) {
    // This format has one extra byte ahead of the pixels. It must be taken here, or read_rest
    // would return it as image data.
    case 3: bitmap.format = BitmapFormat{BitmapFormatKind::ColorMap8, OSTREL_TRY(reader.read_u8())}; break;
    case 4:
      // 15-bit pixels have no alpha, so only the first version has them.
      if (version >= 2) return std::unexpected(Error::invalid_data("Invalid bitmap format."));
      bitmap.format = BitmapFormat{BitmapFormatKind::Rgb15, 0};
      break;
    case 5: bitmap.format = BitmapFormat{BitmapFormatKind::Rgb32, 0}; break;
    default: return std::unexpected(Error::invalid_data("Invalid bitmap format."));
  }
  bitmap.data = reader.read_rest();
  return bitmap;
}

}  // namespace swf::read

namespace swf {

base::Result<DefineBits, Error> read_define_bits(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_bits(reader);
}

// There are no fields to parse, so this cannot fail and returns no Result.
JpegTables read_jpeg_tables(std::span<const std::uint8_t> body) { return JpegTables{body}; }

base::Result<DefineBitsJpeg3, Error> read_define_bits_jpeg_3_or_4(std::span<const std::uint8_t> body,
                                                                  std::uint8_t version) {
  read::Reader reader(body, 0);
  return read::read_define_bits_jpeg_3_or_4(reader, version);
}

base::Result<DefineBitsLossless, Error> read_define_bits_lossless(std::span<const std::uint8_t> body,
                                                                  std::uint8_t version) {
  read::Reader reader(body, 0);
  return read::read_define_bits_lossless(reader, version);
}

}  // namespace swf

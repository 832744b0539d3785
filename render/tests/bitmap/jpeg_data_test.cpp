/*
 * Checks the byte-level work done on JPEG and zlib data before decoding: telling formats apart by
 * signature, repairing stray or missing JPEG markers, joining shared tables to an image, and
 * inflating with an output cap. Input is written out by hand or compressed on the spot, so no
 * image files are needed. The JPEG helpers return MaybeOwnedBytes, and several tests check which
 * kind came back: a view into the input when trimming or passing through is enough, so the input
 * has to outlive it.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "encoders.hpp"
#include "render/utils.hpp"

namespace render::utils {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the span because std::span has no equality operator. Where the span comes from a
// temporary, the copy is finished before that temporary dies.
Bytes to_vector(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

TEST(DetermineImageFormat, Signatures) {
  struct Case {
    Bytes data;
    ImageFormat format;
  };
  // A JPEG may also start with EOI + SOI, but seven of the eight PNG signature bytes are not
  // enough, nor is a GIF version other than 87a or 89a.
  const Case cases[] = {
      {{0xFF}, ImageFormat::Unknown},
      {{0xFF, 0xD8}, ImageFormat::Jpeg},
      {{0xFF, 0xD9, 0xFF, 0xD8}, ImageFormat::Jpeg},
      {{0x49, 0x49, 0xBC, 0x01}, ImageFormat::JpegXr},
      {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Png},
      {{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}, ImageFormat::Unknown},
      {{'G', 'I', 'F', '8', '9', 'a'}, ImageFormat::Gif},
      {{'G', 'I', 'F', '8', '7', 'a'}, ImageFormat::Gif},
      {{'G', 'I', 'F', '8', '8', 'a'}, ImageFormat::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(determine_image_format(c.data), c.format);
}

TEST(PrepareJpegData, LeadingMarkerPairIsDropped) {
  const Bytes data = {0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8, 0x01, 0xFF, 0xD9};
  const MaybeOwnedBytes prepared = prepare_jpeg_data(data);
  // Dropping a prefix needs no new buffer, so the result is a view starting at offset 4.
  EXPECT_FALSE(prepared.is_owned());
  EXPECT_EQ(to_vector(prepared.bytes()), Bytes(data.begin() + 4, data.end()));
}

TEST(PrepareJpegData, InnerPairBeforeTheFrameIsCut) {
  // SOI, a table of length 4, the stray EOI + SOI pair, then the frame.
  const Bytes data = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0xAA, 0xBB, 0xFF,
                      0xD9, 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9};
  // The four bytes at offsets 8 to 11 go, turning 18 bytes into 14, while the table before them
  // and the frame after them stay.
  const Bytes expected = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9};
  EXPECT_EQ(to_vector(prepare_jpeg_data(data).bytes()), expected);
}

// Once the frame header FF C0 has been passed, the same four bytes are left alone and the input
// comes back as a view.
TEST(PrepareJpegData, PairAfterTheFrameIsKept) {
  const Bytes data = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD9};
  const MaybeOwnedBytes prepared = prepare_jpeg_data(data);
  EXPECT_FALSE(prepared.is_owned());
  EXPECT_EQ(to_vector(prepared.bytes()), data);
}

TEST(PrepareJpegData, MissingEndMarkerIsAppended) {
  // The capture has to exist before the call, or the warning would be missed.
  base::log::Capture capture("warn");
  const Bytes data = {0xFF, 0xD8, 0x12, 0x34};
  EXPECT_EQ(to_vector(prepare_jpeg_data(data).bytes()), (Bytes{0xFF, 0xD8, 0x12, 0x34, 0xFF, 0xD9}));
  EXPECT_TRUE(capture.contains("kestrune_render::utils", base::log::Level::Warn,
                               "JPEG is missing EOI marker and may not decode properly"));
}

TEST(GlueTablesToJpeg, TablesLoseTheirEndAndDataItsStart) {
  const Bytes tables = {0xFF, 0xD8, 1, 2, 0xFF, 0xD9};
  const Bytes data = {0xFF, 0xD8, 3, 4, 5, 6, 7, 8, 0xFF, 0xD9};
  const MaybeOwnedBytes glued = glue_tables_to_jpeg(data, std::span<const std::uint8_t>(tables));
  // The tables give 6 - 2 bytes and the data 10 - 2, so the result has 12 bytes with one SOI and
  // one EOI.
  EXPECT_EQ(to_vector(glued.bytes()), (Bytes{0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xD9}));
  const Bytes empty;
  const MaybeOwnedBytes unchanged = glue_tables_to_jpeg(data, std::span<const std::uint8_t>(empty));
  EXPECT_FALSE(unchanged.is_owned());
  // With empty tables even the pointer is the same, which shows that nothing was copied.
  EXPECT_EQ(unchanged.bytes().data(), data.data());
}

// Reaching the cap is a success with shortened output, not an error; a stream that ends below the
// cap comes back whole.
TEST(DecompressZlib, StopsAtTheCap) {
  const Bytes zeros(10'000'000, 0);
  const Bytes compressed = testing::zlib_compress(zeros);
  auto out = decompress_zlib(compressed, 16);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->size(), 16u);
  auto whole = decompress_zlib(testing::zlib_compress(Bytes{1, 2, 3}), 1000);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, (Bytes{1, 2, 3}));
}

TEST(DecompressZlib, Failures) {
  Bytes truncated = testing::zlib_compress(Bytes(1000, 7));
  // Half a stream runs out of input long before the cap of 100000, and that is an error rather
  // than a short result.
  truncated.resize(truncated.size() / 2);
  auto cut = decompress_zlib(truncated, 100000);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().kind(), ErrorKind::InvalidZlibCompression);
  auto raw = decompress_zlib(Bytes{1, 2, 3, 4}, 100);
  ASSERT_FALSE(raw.has_value());
  EXPECT_EQ(raw.error().message(), "Invalid ZLIB compression: incorrect header check");
}

}  // namespace
}  // namespace render::utils

// The file container and tag framing: the plain header-only movie, the length
// field under compression, the LZMA layout, the short and long tag headers and
// sink failures.
#include <gtest/gtest.h>

#include <lzma.h>

#include "swf/write/swf_file.hpp"
#include "swf/write/writer.hpp"

namespace swf::write {
namespace {

using ByteVec = std::vector<std::uint8_t>;

Header stage_header(Compression c) {
  Header h;
  h.compression = c;
  h.version = 7;
  h.stage_size = Rectangle{Twips(0), Twips(11000), Twips(0), Twips(8000)};
  h.frame_rate = Fixed8::from_raw(0x3200);
  h.num_frames = 1;
  return h;
}

TEST(SwfFileWriterTest, HeaderOnlyMovieIs23Bytes) {
  auto file = write_swf(stage_header(Compression::None), {});
  ASSERT_TRUE(file);
  // Three signature bytes, the version, the 32-bit length 0x17, nine bytes of stage rectangle, two
  // each for rate and frame count, and the End tag that the writer adds to an empty list: 3 + 1 +
  // 4 + 9 + 2 + 2 + 2 = 23.
  EXPECT_EQ(*file, (ByteVec{0x46, 0x57, 0x53, 0x07, 0x17, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F,
                            0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x32, 0x01, 0x00, 0x00, 0x00}));
}

TEST(SwfFileWriterTest, CompressedFilesKeepTheUncompressedLength) {
  for (Compression c : {Compression::Zlib, Compression::Lzma}) {
    auto file = write_swf(stage_header(c), {});
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[0], c == Compression::Zlib ? 'C' : 'Z');
    // Version 7 and length 23 are the same bytes as in the plain file, whatever the packed size.
    EXPECT_EQ((ByteVec(file->begin() + 3, file->begin() + 8)), (ByteVec{0x07, 0x17, 0x00, 0x00, 0x00}));
    auto back = read::decompress_swf(Bytes(*file));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->header.header, stage_header(c));
    EXPECT_EQ(back->data, (ByteVec{0x00, 0x00}));
  }
}

TEST(SwfFileWriterTest, LzmaLayout) {
  std::vector<Tag> tags(40, Tag(ShowFrame{}));
  auto file = write_swf(stage_header(Compression::Lzma), tags);
  ASSERT_TRUE(file);
  // ZWS, version, length, compressed length, 5 property bytes, data.
  ASSERT_GT(file->size(), 17u);
  const std::uint32_t packed_len = (*file)[8] | (*file)[9] << 8 | (*file)[10] << 16 | (*file)[11] << 24;
  EXPECT_EQ(packed_len, file->size() - 17);
  // The first property byte packs lc 3, lp 0 and pb 2 as (2 * 5 + 0) * 9 + 3 = 0x5D; the other
  // four are the dictionary size, 0x00800000 or 8 MiB.
  EXPECT_EQ((ByteVec(file->begin() + 12, file->begin() + 17)), (ByteVec{0x5D, 0x00, 0x00, 0x80, 0x00}));
  // A stand-alone decoder reads it once the unknown-size field is put back.
  ByteVec alone(file->begin() + 12, file->begin() + 17);
  // Eight 0xFF bytes mean an unknown size, so the decoder can report the stream's end only if the
  // packed data carries an end marker.
  alone.insert(alone.end(), 8, 0xFF);
  alone.insert(alone.end(), file->begin() + 17, file->end());
  lzma_stream stream = LZMA_STREAM_INIT;
  ASSERT_EQ(lzma_alone_decoder(&stream, UINT64_MAX), LZMA_OK);
  ByteVec body(200);
  stream.next_in = alone.data();
  stream.avail_in = alone.size();
  stream.next_out = body.data();
  stream.avail_out = body.size();
  EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
  body.resize(stream.total_out);
  lzma_end(&stream);
  // The eight bytes of signature, version and length stay outside the packed data: 95 + 8 = 23 +
  // 80.
  EXPECT_EQ(body.size() + 8, 0x17u + 80);  // 40 ShowFrame tags of 2 bytes
}

TEST(SwfFileWriterTest, RefusedTagReachesNoSink) {
  PlaceObject bad;
  bad.version = 5;
  // A valid tag goes first, so an empty sink proves that nothing is passed on before every tag has
  // been encoded.
  std::vector<Tag> tags{Tag(ShowFrame{}), Tag(bad)};
  ByteVec out;
  VectorSink sink(out);
  auto result = write_swf_file(stage_header(Compression::None), tags, sink);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Invalid data: Invalid PlaceObject version.");
  EXPECT_TRUE(out.empty());
}

TEST(SwfFileWriterTest, ASinkThatTakesNothingFails) {
  struct Stuck final : Sink {
    // Success with a count of 0 makes no progress; a writer that simply retried would loop for
    // ever, so it has to report an I/O error.
    Result<std::size_t> write(std::span<const std::uint8_t>) override { return 0; }
  } stuck;
  auto result = write_swf_file(stage_header(Compression::None), {}, stuck);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is_io());
}

TEST(TagFramingTest, ShortAndLongHeaders) {
  // 62 is the longest short form. 63 would fit in six bits but is the long-form marker, so it
  // needs the 32-bit length.
  for (std::size_t n : {0u, 62u, 63u, 300u}) {
    ByteVec data(n, 0xAB);
    ByteVec out;
    Writer w(out, 10);
    ASSERT_TRUE(w.write_tag(Tag(Unknown{200, Bytes(data)})));
    if (n <= 62) {
      ASSERT_EQ(out.size(), 2 + n);
      EXPECT_EQ(out[0] | out[1] << 8, (200 << 6) | n) << n;
    } else {
      ASSERT_EQ(out.size(), 6 + n);
      EXPECT_EQ(out[0] | out[1] << 8, (200 << 6) | 0x3F) << n;
      EXPECT_EQ(out[2] | out[3] << 8 | out[4] << 16 | out[5] << 24, static_cast<int>(n));
    }
    // The cast makes n signed before it is negated; negating a std::size_t would wrap round.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.end() - static_cast<long>(n)));
  }
  ByteVec out;
  Writer w(out, 10);
  // 1024 is the first code too large for the ten-bit field.
  EXPECT_FALSE(w.write_tag(Tag(Unknown{1024, {}})));
}

TEST(TagFramingTest, TagListsEndWithAnEndTagAndSpritesNest) {
  DefineSprite inner{2, 1, {}};
  inner.tags.push_back(Tag(ShowFrame{}));
  DefineSprite outer{1, 1, {}};
  outer.tags.push_back(Tag(std::move(inner)));
  std::vector<Tag> tags;
  tags.push_back(Tag(std::move(outer)));
  // An End given in the list is written like any other tag and does not replace the closing one,
  // so two End tags follow the sprite. The nested lists hold none and get theirs from the writer.
  tags.push_back(Tag(End{}));
  ByteVec out;
  Writer w(out, 10);
  ASSERT_TRUE(w.write_tag_list(tags));
  EXPECT_EQ(out, (ByteVec{0xD0, 0x09, 1,    0,   1, 0,                          // DefineSprite 1, 16 bytes
                          0xC8, 0x09, 2,    0,   1, 0, 0x40, 0x00, 0x00, 0x00,  // DefineSprite 2, 8 bytes
                          0x00, 0x00,                                           // End of sprite 1
                          0x00, 0x00, 0x00, 0x00}));                            // End, then the list's End
}

}  // namespace
}  // namespace swf::write

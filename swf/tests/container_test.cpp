/*
 * Checks how decompress_swf turns a whole file into a parsed header and the tag bytes that follow
 * it. The helpers build a file from the inside out: a movie header, tags and an End tag form the
 * body, which is stored plain or compressed behind an 8-byte file header. The declared length is
 * passed separately, so a test can make it disagree with the body. Log captures show which
 * problems are only logged, while the result shows which ones make the call fail.
 */
#include "swf/container.hpp"

#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <cstring>

#include "base/log.hpp"
#include "bytes.hpp"
#include "swf/tag_code.hpp"

namespace swf::read {
namespace {

using testing::append;
using testing::append_u32;
using testing::bytes;
using testing::ByteVec;
using testing::tag;

// The log target under which the captured messages are looked up.
constexpr std::string_view TARGET = "swf::read";

// Stage 0..11000 x 0..8000 twips, 24 fps, 1 frame.
ByteVec movie_header() {
  // 0x78 opens with 01111, so each of the four edges takes 15 bits: 5 + 4 * 15 = 65 bits, padded
  // to 9 bytes. The next line adds the frame rate 0x1800 (24.0 in 8.8 fixed point) and the frame
  // count, 2 bytes each. The total of 13 bytes is the offset the tests use to find where the tags
  // start.
  ByteVec out = bytes({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00});
  append(out, bytes({0x00, 0x18, 0x01, 0x00}));
  return out;
}

// Wraps the given tags between the movie header and an End tag, which is code 0 with no body and
// so two zero bytes. With no tags the body is 13 + 2 = 15 bytes.
ByteVec body_with(const std::vector<ByteVec>& tags) {
  ByteVec body = movie_header();
  for (const auto& t : tags) append(body, t);
  append(body, tag(0, {}));
  return body;
}

// Writes signature, version and declared length as given, without checking them against the stored
// bytes.
ByteVec file_of(std::string_view signature, std::uint8_t version, const ByteVec& stored, std::uint32_t declared) {
  ByteVec out(signature.begin(), signature.end());
  out.push_back(version);
  append_u32(out, declared);
  append(out, stored);
  return out;
}

ByteVec plain(std::uint8_t version, const ByteVec& body) {
  // The declared length covers the uncompressed body plus the 8 bytes of signature, version and
  // length, and compressed files in these tests count it the same way.
  return file_of("FWS", version, body, static_cast<std::uint32_t>(body.size() + 8));
}

ByteVec zlib_compress(const ByteVec& body) {
  uLongf len = compressBound(body.size());
  ByteVec out(len);
  // compress2 takes the capacity in len and replaces it with the real size, which the resize then
  // uses. The check is an EXPECT because ASSERT macros cannot be used in a function that returns a
  // value.
  EXPECT_EQ(compress2(out.data(), &len, body.data(), body.size(), 9), Z_OK);
  out.resize(len);
  return out;
}

// The LZMA body of a ZWS file: compressed length, the 5 property bytes, the data
// (the stand-alone format's 8-byte size field removed).
ByteVec lzma_body(const ByteVec& body) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
  // The spare 1024 bytes leave room for the header and for data that does not shrink, so that a
  // single LZMA_FINISH call can reach the end of the stream.
  ByteVec encoded(body.size() + 1024);
  stream.next_in = body.data();
  stream.avail_in = body.size();
  stream.next_out = encoded.data();
  stream.avail_out = encoded.size();
  EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
  encoded.resize(encoded.size() - stream.avail_out);
  lzma_end(&stream);
  ByteVec out;
  // The stand-alone header is 5 property bytes plus 8 size bytes, 13 in all. The stored length
  // counts just the data after them, not the properties.
  append_u32(out, static_cast<std::uint32_t>(encoded.size() - 13));
  out.insert(out.end(), encoded.begin(), encoded.begin() + 5);
  out.insert(out.end(), encoded.begin() + 13, encoded.end());
  return out;
}

Result<DecompressedSwf> decompress(const ByteVec& file) { return decompress_swf(Bytes(file.data(), file.size())); }

TEST(DecompressSwf, PlainFileGivesHeaderAndTagStream) {
  base::log::Capture capture;
  ByteVec body = body_with({tag(1, {})});
  auto swf = decompress(plain(10, body));
  ASSERT_TRUE(swf) << swf.error().message();
  const Header& h = swf->header.header;
  EXPECT_EQ(h.compression, Compression::None);
  EXPECT_EQ(h.version, 10);
  EXPECT_EQ(h.stage_size, (Rectangle{Twips(0), Twips(11000), Twips(0), Twips(8000)}));
  EXPECT_EQ(h.frame_rate, Fixed8{0x1800});
  EXPECT_EQ(h.num_frames, 1);
  EXPECT_EQ(swf->header.uncompressed_len, body.size() + 8);
  // The returned data starts right after the 13-byte movie header and still includes the closing
  // End tag.
  EXPECT_EQ(swf->data, ByteVec(body.begin() + 13, body.end()));
  EXPECT_TRUE(swf->header.file_attributes.empty());
  EXPECT_FALSE(swf->header.background_color);
  // A well-formed file whose length matches logs nothing.
  EXPECT_TRUE(capture.records().empty());
}

TEST(DecompressSwf, FileHeaderErrors) {
  struct Case {
    ByteVec file;
    std::string message;
  };
  // Version 0 with length 4 is wrong twice and reports the version, so that check comes before the
  // length check. Length 7 is refused because it is smaller than the 8-byte file header itself.
  // Length 11 leaves three body bytes: a rectangle with 0-bit edges fills one and the frame rate
  // two, so the frame count is what runs out.
  const Case cases[] = {
      {bytes({'F', 'W'}), "failed to fill whole buffer"},
      {bytes({'F', 'W', 'X', 10, 100, 0, 0, 0}), "Invalid data: Invalid SWF"},
      {bytes({'F', 'W', 'S', 10, 100, 0, 0}), "failed to fill whole buffer"},
      {bytes({'F', 'W', 'S', 0, 4, 0, 0, 0}), "Invalid data: Invalid SWF version"},
      {bytes({'F', 'W', 'S', 10, 7, 0, 0, 0}), "Invalid data: Malformed SWF length"},
      // Declared length 8: nothing to read the stage size from.
      {bytes({'F', 'W', 'S', 10, 8, 0, 0, 0, 0x78}), "failed to fill whole buffer"},
      // Frame rate and count missing.
      {bytes({'F', 'W', 'S', 10, 11, 0, 0, 0, 0x00, 0x18, 0x01}), "unexpected end of file"},
      {bytes({'Z', 'W', 'S', 13, 100, 0, 0, 0, 1, 2, 3}), "failed to fill whole buffer"},
      {bytes({'Z', 'W', 'S', 13, 100, 0, 0, 0, 1, 2, 3, 4, 0xE1, 0, 0, 1, 0, 0, 0}),
       "Invalid data: Unable to decompress LZMA SWF."},
  };
  for (const auto& c : cases) {
    auto swf = decompress(c.file);
    ASSERT_FALSE(swf) << c.message;
    EXPECT_EQ(swf.error().message(), c.message);
  }
  // The message alone does not show the error's kind, so a cut signature is also checked to count
  // as end of file.
  EXPECT_TRUE(decompress(bytes({'F', 'W'})).error().is_eof());
}

TEST(DecompressSwf, DeclaredLengthEightReadsNothing) {
  base::log::Capture capture("warn");
  // The whole movie header is stored, but a declared length of 8 allows 8 - 8 = 0 bytes of it to
  // be read.
  auto swf = decompress(file_of("FWS", 10, movie_header(), 8));
  ASSERT_FALSE(swf);
  EXPECT_EQ(swf.error().message(), "failed to fill whole buffer");
}

TEST(DecompressSwf, ZlibBelowVersionSixWarnsAndReads) {
  base::log::Capture capture;
  ByteVec body = body_with({tag(9, bytes({1, 2, 3}))});
  // Version 5 is below the minimum for zlib, which earns a warning and not a failure.
  auto swf = decompress(file_of("CWS", 5, zlib_compress(body), static_cast<std::uint32_t>(body.size() + 8)));
  ASSERT_TRUE(swf) << swf.error().message();
  EXPECT_EQ(swf->header.header.compression, Compression::Zlib);
  EXPECT_EQ(swf->data, ByteVec(body.begin() + 13, body.end()));
  // The tag holds three colour bytes; alpha is filled in as 255.
  EXPECT_EQ(swf->header.background_color, (Color{1, 2, 3, 255}));
  EXPECT_TRUE(
      capture.contains(TARGET, base::log::Level::Warn, "zlib compressed SWF is version 5 but minimum version is 6"));
  EXPECT_FALSE(capture.contains(TARGET, base::log::Level::Warn, "SWF length doesn't match"));
}

TEST(DecompressSwf, TruncatedZlibKeepsWhatWasDecoded) {
  base::log::Capture capture;
  ByteVec noise(5000);
  std::uint32_t state = 12345;
  // A fixed seed gives the same bytes on every run. Noise barely compresses, so half of the
  // compressed stream still holds the movie header and part of the tag, while a repetitive body
  // would shrink to a few bytes and make the cut unpredictable. The top byte is taken because the
  // low bits of such a generator repeat quickly.
  for (auto& b : noise) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  ByteVec body = body_with({tag(77, noise)});
  ByteVec compressed = zlib_compress(body);
  compressed.resize(compressed.size() / 2);
  auto swf = decompress(file_of("CWS", 10, compressed, static_cast<std::uint32_t>(body.size() + 8)));
  ASSERT_TRUE(swf) << swf.error().message();
  // Something was decoded, but less than the full tag stream, which is the body without its
  // 13-byte header.
  EXPECT_LT(swf->data.size(), body.size() - 13);
  EXPECT_GT(swf->data.size(), 0u);
  EXPECT_TRUE(capture.contains(TARGET, base::log::Level::Error, "Error decompressing SWF: unexpected end of file"));
  EXPECT_TRUE(capture.contains(TARGET, base::log::Level::Warn, "SWF length doesn't match header, may be corrupt"));
}

TEST(DecompressSwf, CorruptZlibIsLoggedNotFailed) {
  base::log::Capture capture;
  ByteVec body = body_with({});
  ByteVec compressed = zlib_compress(body);
  // Inflating fails at the first byte, so no output exists. The call then fails for want of a
  // movie header, and the log is where the real cause shows.
  compressed[0] = 0x00;  // not a zlib header
  auto swf = decompress(file_of("CWS", 10, compressed, static_cast<std::uint32_t>(body.size() + 8)));
  ASSERT_FALSE(swf);  // no movie header survives
  EXPECT_TRUE(capture.contains(TARGET, base::log::Level::Error, "Error decompressing SWF: corrupt deflate stream"));
}

TEST(DecompressSwf, ReadingStopsAtTheDeclaredLength) {
  base::log::Capture capture;
  ByteVec body = body_with({tag(1, {})});
  std::uint32_t declared = static_cast<std::uint32_t>(body.size() + 8 - 2);  // the End tag left out
  ByteVec stored = body;
  append(stored, ByteVec(100, 0xEE));
  auto swf = decompress(file_of("FWS", 10, stored, declared));
  ASSERT_TRUE(swf);
  // Code 1 with no body is 1 << 6 = 0x40, stored as 40 00. The End tag and the 100 trailing bytes
  // lie past the declared length and are dropped.
  EXPECT_EQ(swf->data, bytes({0x40, 0x00}));
  // The body was cut to exactly the declared length, so extra stored bytes cause no mismatch
  // warning.
  EXPECT_FALSE(capture.contains(TARGET, base::log::Level::Warn, "SWF length doesn't match"));
  // The same cut applies to an inflated body longer than its claim.
  auto zlib = decompress(file_of("CWS", 10, zlib_compress(stored), declared));
  ASSERT_TRUE(zlib);
  EXPECT_EQ(zlib->data, bytes({0x40, 0x00}));
  EXPECT_FALSE(capture.contains(TARGET, base::log::Level::Warn, "SWF length doesn't match"));
}

TEST(DecompressSwf, ShortPlainBodyWarnsAboutLength) {
  base::log::Capture capture;
  ByteVec body = body_with({});
  auto swf = decompress(file_of("FWS", 10, body, static_cast<std::uint32_t>(body.size() + 8 + 50)));
  ASSERT_TRUE(swf);
  // The header keeps the length the file claims, body + 8 + 50, and not the length found.
  EXPECT_EQ(swf->header.uncompressed_len, body.size() + 58);
  EXPECT_TRUE(capture.contains(TARGET, base::log::Level::Warn, "SWF length doesn't match header, may be corrupt"));
}

TEST(DecompressSwf, HugeDeclaredLengthDoesNotReserveIt) {
  base::log::Capture capture;
  ByteVec body = body_with({});
  auto swf = decompress(file_of("CWS", 10, zlib_compress(body), 0xFFFFFFFFu));
  ASSERT_TRUE(swf);
  EXPECT_EQ(swf->header.uncompressed_len, 0xFFFFFFFFu);
  // The body is 15 bytes but the claim is almost 4 GiB. A capacity below 2 MiB shows that the
  // buffer is not sized from the claim.
  EXPECT_LT(swf->data.capacity(), std::size_t{2} << 20);
}

TEST(DecompressSwf, LzmaBodyWithPropertiesHeader) {
  base::log::Capture capture;
  ByteVec body = body_with({tag(69, bytes({0x08, 0, 0, 0})), tag(9, bytes({0, 0, 255}))});
  auto swf = decompress(file_of("ZWS", 10, lzma_body(body), static_cast<std::uint32_t>(body.size() + 8)));
  ASSERT_TRUE(swf) << swf.error().message();
  EXPECT_EQ(swf->header.header.compression, Compression::Lzma);
  EXPECT_EQ(swf->data, ByteVec(body.begin() + 13, body.end()));
  // The flag byte 0x08 in the first tag is the ActionScript 3 flag, and the background colour is
  // found in the tag after it.
  EXPECT_EQ(swf->header.file_attributes, FileAttributes(FileAttributes::IS_ACTION_SCRIPT_3));
  EXPECT_EQ(swf->header.background_color, (Color{0, 0, 255, 255}));
  EXPECT_TRUE(
      capture.contains(TARGET, base::log::Level::Warn, "LZMA compressed SWF is version 10 but minimum version is 13"));
}

TEST(DecompressSwf, TruncatedLzmaFails) {
  base::log::Capture capture;
  ByteVec body = body_with({tag(77, ByteVec(3000, 'q'))});
  ByteVec stored = lzma_body(body);
  // The length stored in front still states the full size, so the data ends 10 bytes early. Unlike
  // a cut zlib stream, this fails the call and no partial output is returned.
  stored.resize(stored.size() - 10);
  auto swf = decompress(file_of("ZWS", 13, stored, static_cast<std::uint32_t>(body.size() + 8)));
  ASSERT_FALSE(swf);
  EXPECT_EQ(swf.error().message(), "Invalid data: Unable to decompress LZMA SWF.");
}

TEST(DecompressSwf, GfxSignaturesAreReadToo) {
  ByteVec body = body_with({});
  // GFX reads as an uncompressed file and CFX as a zlib one, so the compression field does not
  // tell them from FWS and CWS.
  auto gfx = decompress(file_of("GFX", 10, body, static_cast<std::uint32_t>(body.size() + 8)));
  ASSERT_TRUE(gfx);
  EXPECT_EQ(gfx->header.header.compression, Compression::None);
  auto cfx = decompress(file_of("CFX", 10, zlib_compress(body), static_cast<std::uint32_t>(body.size() + 8)));
  ASSERT_TRUE(cfx);
  EXPECT_EQ(cfx->header.header.compression, Compression::Zlib);
}

// Which of the first tags give the file attributes and the background colour.
TEST(DecompressSwf, BackgroundColourComesFromTheFirstTagsOnly) {
  const ByteVec attrs = tag(69, bytes({0x01, 0, 0, 0}));
  const ByteVec show = tag(1, {});
  const ByteVec background = tag(9, bytes({0xFF, 0, 0}));
  // A complete PlaceObject2 whose flags byte is 0: it fails to read.
  const ByteVec bad_place = tag(26, bytes({0x00, 0x01, 0x00}));
  struct Case {
    std::vector<ByteVec> tags;
    bool has_attributes;
    bool has_background;
  };
  // The cases fit one rule: attributes count only in the very first tag, and the colour is sought
  // in the next two tags, or in the first two when there are no attributes. So a colour in third
  // place is found after attributes but missed after two code 1 tags. A tag that fails to read
  // does not end the search.
  const Case cases[] = {
      {{background}, false, true},
      {{attrs, show, background}, true, true},
      {{attrs, show, show, background}, true, false},
      {{show, show, background}, false, false},
      {{bad_place, background}, false, true},
      {{show, attrs}, false, false},
  };
  base::log::Capture capture;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto swf = decompress(plain(10, body_with(cases[i].tags)));
    ASSERT_TRUE(swf) << i;
    EXPECT_EQ(!swf->header.file_attributes.empty(), cases[i].has_attributes) << i;
    EXPECT_EQ(swf->header.background_color.has_value(), cases[i].has_background) << i;
    if (cases[i].has_background) {
      EXPECT_EQ(*swf->header.background_color, (Color{0xFF, 0, 0, 0xFF})) << i;
    }
  }
}

}  // namespace
}  // namespace swf::read

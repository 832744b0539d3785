// Bit counts, the bit packer and the small records, against the byte images
// the format gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "swf/write/writer.hpp"

namespace swf::write {
namespace {

using ByteVec = std::vector<std::uint8_t>;

// Runs f on a writer over a fresh buffer and returns the bytes. A failed write is reported here,
// and the bytes written up to then are still returned, because ASSERT macros cannot be used in a
// function that returns a value.
template <class F>
ByteVec written(F&& f, std::uint8_t version = 10) {
  ByteVec out;
  Writer w(out, version);
  auto result = f(w);
  EXPECT_TRUE(result) << result.error().message();
  return out;
}

// The counterpart for writes that must fail. If f succeeds, the test is already marked as failed
// and a placeholder error is returned, since a successful result has no error to read.
template <class F>
Error failure(F&& f, std::uint8_t version = 10) {
  ByteVec out;
  Writer w(out, version);
  auto result = f(w);
  EXPECT_FALSE(result);
  return result ? Error::eof() : result.error();
}

TEST(BitCountTest, SignedAndUnsigned) {
  // A signed count includes the sign bit, so 1 needs two bits while -1 needs one. 8000 is below
  // 2^13 and takes 13 + 1 = 14; 11000 is below 2^14 and takes 15. Zero takes none. A negative
  // power of two needs one bit less than its positive twin, as 65536 and -65536 show.
  const std::pair<std::int32_t, unsigned> signed_cases[] = {
      {0, 0},      {-1, 1},      {1, 2},        {-2, 2},         {11000, 15},    {8000, 14},
      {65536, 18}, {-65536, 17}, {1 << 30, 32}, {INT32_MIN, 32}, {INT32_MAX, 32}};
  for (auto [v, n] : signed_cases) EXPECT_EQ(signed_bit_count(v), n) << v;
  const std::pair<std::uint32_t, unsigned> unsigned_cases[] = {{0, 0}, {1, 1}, {255, 8}, {256, 9}, {0xFFFFFFFF, 32}};
  for (auto [v, n] : unsigned_cases) EXPECT_EQ(unsigned_bit_count(v), n) << v;
}

TEST(BitPackerTest, PacksAcrossBytesAndChecksRanges) {
  ByteVec out;
  {
    BitPacker bits(out);
    ASSERT_TRUE(bits.write_ubits(3, 0b101));
    // 101 followed by 1111101 gives 10111111 01, and the last byte is filled with zeros on the
    // right. The zero-width write after it adds nothing.
    ASSERT_TRUE(bits.write_sbits(7, -3));  // 1111101
    ASSERT_TRUE(bits.write_ubits(0, 0));
  }  // the drop flushes
  EXPECT_EQ(out, (ByteVec{0b10111111, 0b01000000}));

  // From here the results matter and the bytes are not compared. The width limit of 32 applies
  // even to the value 0.
  BitPacker bits(out);
  EXPECT_EQ(bits.write_ubits(33, 0).error().text(), "excessive bits for type written");
  EXPECT_EQ(bits.write_ubits(3, 8).error().text(), "excessive value for bits written");
  // Four signed bits span -8 to 7, so 8 and -9 fall just outside and -8 just fits.
  EXPECT_EQ(bits.write_sbits(4, 8).error().text(), "excessive value for bits written");
  EXPECT_EQ(bits.write_sbits(4, -9).error().text(), "excessive value for bits written");
  EXPECT_TRUE(bits.write_sbits(4, -8));
  // The full 32-bit width must accept its extreme values, where a range check that shifts by the
  // width would go wrong.
  EXPECT_TRUE(bits.write_ubits(32, 0xFFFFFFFF));
  EXPECT_TRUE(bits.write_sbits(32, INT32_MIN));
}

TEST(RecordWriterTest, ByteImages) {
  struct Case {
    const char* name;
    std::function<Result<void>(Writer&)> write;
    ByteVec bytes;
  };
  Matrix translate;
  // 40 needs seven signed bits, which sets the width for both values: 0, 0, 00111, 0010100,
  // 0101000 packs into 0E 51 40.
  translate.tx = Twips(20);
  translate.ty = Twips(40);
  Matrix scale;
  // 2.0 is 2^17 in 16.16 fixed point and needs 19 signed bits, so the image starts with 1, 10011.
  scale.a = Fixed16::from_raw(2 * 65536);
  scale.d = Fixed16::from_raw(2 * 65536);
  ColorTransform half_alpha;
  // The multiplier 1.0 of the other channels is 256 and needs ten signed bits; 0, 1, 1010 and the
  // first two bits of 256 make 0x69.
  half_alpha.a_multiply = Fixed8::from_raw(128);
  ColorTransform red_add;
  // 1000 needs eleven signed bits. Three channels of eleven bits after six header bits make 39
  // bits, or five bytes.
  red_add.r_add = 1000;
  const Rectangle stage{Twips(0), Twips(11000), Twips(0), Twips(8000)};
  const Case cases[] = {
      {"stage rect",
       [&](Writer& w) { return w.write_rectangle(stage); },
       {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}},
      {"zero rect", [](Writer& w) { return w.write_rectangle({}); }, {0x00}},
      {"identity matrix", [](Writer& w) { return w.write_matrix(Matrix::identity()); }, {0x00}},
      {"translate", [&](Writer& w) { return w.write_matrix(translate); }, {0x0E, 0x51, 0x40}},
      {"scale 2", [&](Writer& w) { return w.write_matrix(scale); }, {0xCD, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00}},
      {"identity cxform", [](Writer& w) { return w.write_color_transform_no_alpha({}); }, {0x00}},
      {"identity cxform alpha", [](Writer& w) { return w.write_color_transform({}); }, {0x00}},
      {"half alpha",
       [&](Writer& w) { return w.write_color_transform(half_alpha); },
       {0x69, 0x00, 0x40, 0x10, 0x02, 0x00}},
      {"red add", [&](Writer& w) { return w.write_color_transform_no_alpha(red_add); }, {0xAD, 0xF4, 0x00, 0x00, 0x00}},
      {"encoded 200",
       [](Writer& w) -> Result<void> {
         // Seven bits go into each byte, lowest first, and the top bit says that more follow: 200
         // is 0x48 with that bit set, then 1.
         w.write_encoded_u32(200);
         return {};
       },
       {0xC8, 0x01}},
      {"encoded max",
       [](Writer& w) -> Result<void> {
         w.write_encoded_u32(0xFFFFFFFF);
         return {};
       },
       {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.write), c.bytes) << c.name;
}

TEST(RecordWriterTest, MatrixScaleFlagFollowsTheValues) {
  Matrix m;
  m.d = Fixed16::from_raw(2 * 65536);
  ByteVec out = written([&](Writer& w) { return w.write_matrix(m); });
  EXPECT_EQ(out[0] >> 7, 1);            // HasScale
  EXPECT_EQ((out[0] >> 2) & 0x1F, 19);  // NScaleBits for 2.0
  // A zero scale still differs from the identity, so the flag must be set although the values take
  // no bits. Without it the matrix would read back with scale 1.
  m.a = Fixed16::zero();
  m.d = Fixed16::zero();
  EXPECT_EQ(written([&](Writer& w) { return w.write_matrix(m); }), (ByteVec{0x80, 0x00}));  // 1, 00000, 0, 00000
}

TEST(RecordWriterTest, ValuesTooWideForTheirCountFieldFail) {
  // 2^30 needs 32 signed bits, and a five-bit count field stops at 31. The translation below goes
  // one past -2^30 to reach the same limit.
  Rectangle huge{Twips(0), Twips(1 << 30), Twips(0), Twips(0)};
  EXPECT_EQ(failure([&](Writer& w) { return w.write_rectangle(huge); }).text(), "excessive value for bits written");
  Matrix m;
  m.tx = Twips(-(1 << 30) - 1);
  EXPECT_EQ(failure([&](Writer& w) { return w.write_matrix(m); }).text(), "excessive value for bits written");
  ColorTransform c;
  // 16384 needs 16 signed bits, one more than the four-bit count field of a colour transform can
  // state.
  c.g_add = 16384;
  EXPECT_EQ(failure([&](Writer& w) { return w.write_color_transform(c); }).text(), "excessive value for bits written");
}

TEST(RecordWriterTest, SoundFormatAndInfo) {
  // Compression 2 in the top four bits, rate index 3 in the next two, then the 16-bit and stereo
  // bits: 0010 11 1 1. Two bits leave no index for 48000.
  SoundFormat format{AudioCompression::Mp3, 44100, true, true};
  EXPECT_EQ(written([&](Writer& w) { return w.write_sound_format(format); }), (ByteVec{0x2F}));
  format.sample_rate = 48000;
  EXPECT_EQ(failure([&](Writer& w) { return w.write_sound_format(format); }).message(),
            "Invalid data: Invalid sample rate.");

  SoundInfo info;
  // One loop is what a reader assumes when the field is absent, so it sets no flag.
  info.num_loops = 1;
  EXPECT_EQ(written([&](Writer& w) { return w.write_sound_info(info); }), (ByteVec{0x00}));
  info.event = SoundEvent::Stop;
  info.in_sample = 1;
  info.num_loops = 3;
  // Volumes are scaled by 32768 and clamped to 16 bits: 0.5 becomes 0x4000 and 2.5 becomes 0xFFFF,
  // while -1.0 and NaN become 0. In 0x2D the high digit is the Stop event and the low one flags
  // envelope, loops and in-sample.
  info.envelope = std::vector<SoundEnvelopePoint>{{7, 0.5f, 2.5f}, {8, -1.0f, std::nanf("")}};
  EXPECT_EQ(written([&](Writer& w) { return w.write_sound_info(info); }),
            (ByteVec{0x2D, 1, 0, 0, 0, 3, 0, 2, 7, 0, 0, 0, 0x00, 0x40, 0xFF, 0xFF, 8, 0, 0, 0, 0, 0, 0, 0}));
  info.envelope = std::vector<SoundEnvelopePoint>(256);
  EXPECT_EQ(failure([&](Writer& w) { return w.write_sound_info(info); }).message(),
            "Invalid data: Sound envelopes can have at most 255 points.");
}

TEST(RecordWriterTest, FiltersKeepTheirStoredFields) {
  BevelFilter bevel;
  bevel.highlight_color = Color{1, 2, 3, 4};
  bevel.shadow_color = Color{5, 6, 7, 8};
  bevel.flags = 0x9A;
  ByteVec out = written([&](Writer& w) { return w.write_filter(bevel); });
  // The filter id, two colours, 16 and 2 bytes of numbers, and the flags byte, which must come
  // back unchanged.
  ASSERT_EQ(out.size(), 1 + 8 + 16 + 2 + 1u);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ((ByteVec(out.begin() + 1, out.begin() + 9)), (ByteVec{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(out.back(), 0x9A);

  GradientGlowFilter glow;
  glow.colors.resize(256);
  EXPECT_EQ(failure([&](Writer& w) { return w.write_filter(glow); }).message(),
            "Invalid data: Gradient filters can have at most 255 colors.");
  // The pairs are split on writing: all colours come first, then all ratios, after the id 4 and
  // the count byte that limits the list to 255.
  glow.colors = {{10, Color{1, 1, 1, 1}}, {20, Color{2, 2, 2, 2}}};
  out = written([&](Writer& w) { return w.write_filter(glow); });
  EXPECT_EQ((ByteVec(out.begin(), out.begin() + 12)), (ByteVec{4, 2, 1, 1, 1, 1, 2, 2, 2, 2, 10, 20}));
}

TEST(RecordWriterTest, StringsRefuseEmbeddedZeros) {
  EXPECT_EQ(written([](Writer& w) { return w.write_string(SwfStr::from_view("ab")); }), (ByteVec{'a', 'b', 0}));
  // The explicit length 3 keeps the zero inside the string. Written as it is, that zero would end
  // the string at "a" and the reader would take the rest for the next field.
  const char text[] = {'a', 0, 'b'};
  EXPECT_EQ(failure([&](Writer& w) {
              return w.write_string(SwfStr::from_view({text, 3}));
            }).message(),
            "Invalid data: String contains a zero byte.");
}

}  // namespace
}  // namespace swf::write

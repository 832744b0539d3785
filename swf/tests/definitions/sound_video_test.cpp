/*
 * Feeds hand-built tag bodies to the sound and video readers and checks the decoded fields or the
 * exact error text. ByteBuilder lays out the bytes little-endian in the order the reader takes
 * them, so each chain doubles as a picture of the body. A successful read is asserted before the
 * result is dereferenced, and failures are compared through error_message. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "bytes.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/definitions/video.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

// The high four bits pick the compression, bits 2-3 the rate, bit 1 the sample size and bit 0
// stereo. For 0x2E that gives 2 (Mp3), 3 (44100), 16-bit and mono; for 0x65 it gives 6
// (Nellymoser), 1 (11025), 8-bit and stereo.
TEST(SoundFormat, DecodesTheFormatByte) {
  struct Case {
    std::uint8_t byte;
    AudioCompression compression;
    std::uint16_t rate;
    bool is_16_bit;
    bool is_stereo;
  };
  for (const Case& c : {Case{0x2E, AudioCompression::Mp3, 44100, true, false},
                        Case{0x3F, AudioCompression::UncompressedLittleEndian, 44100, true, true},
                        Case{0x10, AudioCompression::Adpcm, 5512, false, false},
                        Case{0x65, AudioCompression::Nellymoser, 11025, false, true},
                        Case{0xA8, AudioCompression::Aac, 22050, false, false},
                        Case{0xB0, AudioCompression::Speex, 5512, false, false}}) {
    // After the id, format and sample count, whatever is left becomes the sound data, here two
    // bytes.
    auto sound = swf::read_define_sound(ByteBuilder().u16(1).u8(c.byte).u32(1000).raw({1, 2}).data());
    ASSERT_TRUE(sound) << error_message(sound);
    EXPECT_EQ(sound->format, (SoundFormat{c.compression, c.rate, c.is_16_bit, c.is_stereo})) << int(c.byte);
    EXPECT_EQ(sound->num_samples, 1000u);
    EXPECT_EQ(sound->data.size(), 2u);
  }
  // High nibbles 9, 12 and 15 map to no compression.
  for (std::uint8_t byte : {0x90, 0xC0, 0xF0}) {
    // The format is judged before the sample count is read.
    EXPECT_EQ(error_message(swf::read_define_sound(ByteBuilder().u16(1).u8(byte).data())),
              "Invalid data: Invalid audio format.");
  }
}

TEST(SoundStreamHead, BothFormatsAreValidatedAndMp3LatencyIsOptional) {
  EXPECT_EQ(error_message(swf::read_sound_stream_head(ByteBuilder().u8(0x90).u8(0x2E).u16(576).data())),
            "Invalid data: Invalid audio format.");
  // The first format byte describes playback and the second the stream. Only the second has to be
  // MP3 for a latency to be looked for, and a body that ends before it yields 0.
  auto bare = swf::read_sound_stream_head(ByteBuilder().u8(0x0E).u8(0x2E).u16(576).data());
  ASSERT_TRUE(bare) << error_message(bare);
  EXPECT_EQ(bare->latency_seek, 0);
  EXPECT_EQ(bare->num_samples_per_block, 576);
  // The latency is a signed 16-bit value, so 0xFFFE reads as -2.
  auto with_latency = swf::read_sound_stream_head(ByteBuilder().u8(0x0E).u8(0x2E).u16(576).u16(0xFFFE).data());
  ASSERT_TRUE(with_latency);
  EXPECT_EQ(with_latency->latency_seek, -2);
  // 0x3E has compression 3, not MP3, so the same two trailing bytes are not taken as a latency.
  auto not_mp3 = swf::read_sound_stream_head(ByteBuilder().u8(0x0E).u8(0x3E).u16(576).u16(0xFFFE).data());
  ASSERT_TRUE(not_mp3);
  EXPECT_EQ(not_mp3->latency_seek, 0);
}

// Parses one complete record as SWF version 8. The empty check catches a reader that leaves
// optional bytes behind. EXPECT does not stop the function, so a failed parse falls back to a
// default SoundInfo instead of dereferencing an error.
SoundInfo sound_info(const ByteBuilder& bytes) {
  read::Reader reader(bytes.data(), 8);
  auto info = read::read_sound_info(reader);
  EXPECT_TRUE(info) << error_message(info);
  EXPECT_TRUE(reader.empty());
  return info ? *info : SoundInfo{};
}

TEST(SoundInfo, FieldsInOrder) {
  // Bits 4-5 hold the event, here 3 for Stop. The low four bits are clear, so no optional field
  // follows and the loop count defaults to 1.
  SoundInfo stop = sound_info(ByteBuilder().u8(0x30));
  EXPECT_EQ(stop.event, SoundEvent::Stop);
  EXPECT_FALSE(stop.in_sample || stop.out_sample || stop.envelope);
  EXPECT_EQ(stop.num_loops, 1);

  // An envelope flag with a count of zero gives a present but empty list, which differs from no
  // envelope at all.
  EXPECT_EQ(sound_info(ByteBuilder().u8(0x08).u8(0)).envelope, std::vector<SoundEnvelopePoint>{});

  // 0x1F is event 1 (Start) plus all four optional fields, stored as in, out, loops, envelope.
  // Volumes are scaled by 32768, so 16384 becomes 0.5 and 32768 becomes 1.0.
  SoundInfo full = sound_info(ByteBuilder().u8(0x1F).u32(10).u32(20).u16(3).u8(1).u32(44100).u16(16384).u16(32768));
  EXPECT_EQ(full.event, SoundEvent::Start);
  EXPECT_EQ(full.in_sample, 10u);
  EXPECT_EQ(full.out_sample, 20u);
  EXPECT_EQ(full.num_loops, 3);
  ASSERT_TRUE(full.envelope);
  EXPECT_EQ(*full.envelope, (std::vector<SoundEnvelopePoint>{{44100, 0.5f, 1.0f}}));

  // The count promises two points but only one, of eight bytes, follows.
  ByteBuilder short_envelope = ByteBuilder().u8(0x08).u8(2).u32(1).u16(1).u16(1);
  read::Reader truncated(short_envelope.data(), 8);
  EXPECT_EQ(error_message(read::read_sound_info(truncated)), "unexpected end of file");
}

TEST(StartSound, BothForms) {
  auto start = swf::read_start_sound(ByteBuilder().u16(9).u8(0x04).u16(2).data());
  ASSERT_TRUE(start) << error_message(start);
  EXPECT_EQ(start->id, 9);
  EXPECT_EQ(start->sound_info.num_loops, 2);
  // The second form replaces the numeric id with a zero-terminated class name; the flag byte 0
  // after it is a whole sound info.
  ByteBuilder body2 = ByteBuilder().str("Beep").u8(0);
  auto start2 = swf::read_start_sound_2(body2.data());
  ASSERT_TRUE(start2) << error_message(start2);
  EXPECT_EQ(start2->class_name, std::string_view("Beep"));
  EXPECT_EQ(error_message(swf::read_start_sound_2(ByteBuilder().raw({'B'}).data())), "unexpected end of file");
}

TEST(DefineVideoStream, CodecAndDeblocking) {
  // Builds a ten-byte body in which only the last two bytes vary.
  auto body = [](std::uint8_t flags, std::uint8_t codec) {
    return ByteBuilder().u16(3).u16(100).u16(320).u16(240).u8(flags).u8(codec);
  };
  // 0x05 sets bit 0 for smoothing and leaves 2 in bits 1-3, which is Level1.
  auto stream = swf::read_define_video_stream(body(0x05, 4).data());
  ASSERT_TRUE(stream) << error_message(stream);
  EXPECT_EQ(stream->num_frames, 100);
  EXPECT_EQ(stream->width, 320);
  EXPECT_TRUE(stream->is_smoothed);
  EXPECT_EQ(stream->deblocking, VideoDeblocking::Level1);
  EXPECT_EQ(stream->codec, VideoCodec::Vp6);
  EXPECT_EQ(error_message(swf::read_define_video_stream(body(0, 1).data())), "Invalid data: Invalid video codec.");
  EXPECT_EQ(error_message(swf::read_define_video_stream(body(0, 8).data())), "Invalid data: Invalid video codec.");
  // 0x0C puts 6 in the deblocking bits, which is out of range, while codec 2 is valid.
  EXPECT_EQ(error_message(swf::read_define_video_stream(body(0x0C, 2).data())),
            "Invalid data: Invalid video deblocking value.");
  // With both values bad, the codec error is the one reported.
  EXPECT_EQ(error_message(swf::read_define_video_stream(body(0x0C, 1).data())), "Invalid data: Invalid video codec.");
  // Nine bytes cut off just the codec.
  EXPECT_EQ(error_message(swf::read_define_video_stream(body(0, 2).prefix(9))), "unexpected end of file");
}

TEST(VideoFrame, HeaderAndData) {
  // A frame with nothing after its stream id and frame number is valid and has empty data.
  auto empty = swf::read_video_frame(ByteBuilder().u16(3).u16(7).data());
  ASSERT_TRUE(empty) << error_message(empty);
  EXPECT_EQ(empty->frame_num, 7);
  EXPECT_TRUE(empty->data.empty());
  EXPECT_EQ(error_message(swf::read_video_frame(ByteBuilder().u16(3).u8(7).data())), "unexpected end of file");
}

}  // namespace
}  // namespace swf

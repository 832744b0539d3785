// Audio and video bodies, read directly as the tag reader hands them over.
#include <gtest/gtest.h>

#include "bytes.hpp"
#include "flv/audio.hpp"
#include "flv/video.hpp"

namespace flv {
namespace {

using testing::ByteBuilder;

// Copies the borrowed view into a vector, because gtest can then compare it with an expected list
// and print both sides on a mismatch.
std::vector<std::uint8_t> to_vector(flv::Bytes bytes) { return {bytes.begin(), bytes.end()}; }

TEST(FlvAudio, SplitsTheFirstByteAndKeepsTheRest) {
  // MP3 (2), 44 kHz (3), 16-bit (1), stereo (1).
  ByteBuilder data = {0x2f, 0xaa, 0xbb};
  Reader reader(data.span());
  // The declared size counts the leading byte, so 3 leaves 3 - 1 = 2 bytes of sound data.
  auto audio = AudioData::parse(reader, 3);
  ASSERT_TRUE(audio) << audio.error().message();
  EXPECT_EQ(audio->format, 2);
  EXPECT_EQ(audio->rate, 3);
  EXPECT_EQ(audio->size, 1);
  EXPECT_EQ(audio->type, 1);
  EXPECT_EQ(audio->data.kind, AudioDataType::Kind::Raw);
  EXPECT_EQ(to_vector(audio->data.bytes), (std::vector<std::uint8_t>{0xaa, 0xbb}));
  EXPECT_EQ(audio->data.bytes.data(), data.span().data() + 1);  // borrowed, not copied
  // A successful parse leaves the reader at the end of the declared body, which is where the next
  // tag would begin.
  EXPECT_EQ(reader.position(), 3u);
}

TEST(FlvAudio, AacPacketTypes) {
  // The high half of 0xaf is 10, which marks AAC and adds a packet type byte after the first. Type
  // 0 is a sequence header, and the payload is what remains: 4 - 2 = 2 bytes.
  ByteBuilder header = {0xaf, 0x00, 0x12, 0x10};
  Reader reader(header.span());
  auto sequence = AudioData::parse(reader, 4);
  ASSERT_TRUE(sequence);
  EXPECT_EQ(sequence->data.kind, AudioDataType::Kind::AacSequenceHeader);
  EXPECT_EQ(to_vector(sequence->data.bytes), (std::vector<std::uint8_t>{0x12, 0x10}));

  ByteBuilder raw = {0xaf, 0x01, 0x21};
  Reader raw_reader(raw.span());
  auto frame = AudioData::parse(raw_reader, 3);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->data.kind, AudioDataType::Kind::AacRaw);
  // Two leading bytes are taken off the declared 3, so one byte of the frame is left.
  EXPECT_EQ(frame->data.bytes.size(), 1u);
}

TEST(FlvAudio, Failures) {
  struct Case {
    const char* name;
    ByteBuilder data;
    std::uint32_t data_size;
    Error error;
  };
  // The cases fix the order of the checks. A declared size of 0 is too short even though a byte is
  // present. A reserved format is reported before the body is checked for presence: 0xd0 with size
  // 100 gives format 13, not end of data. Once the format is accepted, missing bytes are counted
  // without the first one, so size 5 asks for 4.
  const Case cases[] = {
      {"reserved format 9", {0x90, 0}, 2, Error::of(ErrorKind::UnknownAudioFormat, 9)},
      {"reserved format 12", {0xc0, 0}, 2, Error::of(ErrorKind::UnknownAudioFormat, 12)},
      {"reserved format 13 before presence", {0xd0}, 100, Error::of(ErrorKind::UnknownAudioFormat, 13)},
      {"empty body", {0x20}, 0, Error::of(ErrorKind::AudioTooShort)},
      {"AAC without packet type", {0xaf}, 1, Error::of(ErrorKind::AudioTooShort)},
      {"AAC packet type 2", {0xaf, 2}, 2, Error::of(ErrorKind::UnknownAacPacketType, 2)},
      {"body not arrived", {0x20, 1}, 5, Error::end_of_data(4)},
      {"nothing arrived", {}, 5, Error::end_of_data(1)},
  };
  for (const Case& c : cases) {
    Reader reader(c.data.span());
    // Errors are compared whole, so the number inside must match as well as the kind.
    EXPECT_EQ(AudioData::parse(reader, c.data_size), std::unexpected(c.error)) << c.name;
  }
  EXPECT_EQ(Error::of(ErrorKind::UnknownAudioFormat, 9).message(),
            "the FLV contains an audio data block with unknown format type 9");
  EXPECT_EQ(Error::of(ErrorKind::UnknownAacPacketType, 2).message(),
            "the FLV contains an audio data block with AAC data that is of unknown type 2");
}

TEST(FlvVideo, Packets) {
  {
    // The first byte splits into frame type 1 and codec 4. VP6 then spends one more byte on two
    // four-bit adjustments, 0x3c giving 3 and 12, so 4 - 2 = 2 bytes remain.
    ByteBuilder data = {0x14, 0x3c, 9, 9};  // key frame, VP6: adjustments 3 and 12
    Reader reader(data.span());
    auto video = VideoData::parse(reader, 4);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->frame_type, 1);
    EXPECT_EQ(video->codec_id, 4);
    const auto& vp6 = std::get<Vp6Packet>(video->packet);
    EXPECT_EQ(vp6.horizontal_adjust, 3);
    EXPECT_EQ(vp6.vertical_adjust, 12);
    EXPECT_EQ(vp6.data.size(), 2u);
    EXPECT_EQ(reader.position(), 4u);
  }
  {
    // AVC puts a packet type and a three-byte signed offset before the payload. 0xfffffe must be
    // sign-extended from 24 bits to give -2; read as unsigned it would be 16777214.
    ByteBuilder data = {0x17, 0x01, 0xff, 0xff, 0xfe, 0x65, 0x88};  // AVC NALU, offset -2
    Reader reader(data.span());
    auto video = VideoData::parse(reader, 7);
    ASSERT_TRUE(video);
    const auto& nalu = std::get<AvcNalu>(video->packet);
    EXPECT_EQ(nalu.composition_time_offset, -2);
    EXPECT_EQ(to_vector(nalu.data), (std::vector<std::uint8_t>{0x65, 0x88}));
  }
  {
    // A sequence header has the same five leading bytes as a NALU, so 7 - 5 = 2 bytes are its
    // data.
    ByteBuilder data = {0x17, 0x00, 0x00, 0x00, 0x00, 0x01, 0x64};
    Reader reader(data.span());
    auto video = VideoData::parse(reader, 7);
    ASSERT_TRUE(video);
    EXPECT_EQ(std::get<AvcSequenceHeader>(video->packet).data.size(), 2u);
  }
  {
    // Five bytes are the smallest AVC body that parses, here with packet type 2 and no payload.
    ByteBuilder data = {0x17, 0x02, 0x00, 0x00, 0x00};
    Reader reader(data.span());
    auto video = VideoData::parse(reader, 5);
    ASSERT_TRUE(video);
    EXPECT_TRUE(std::holds_alternative<AvcEndOfSequence>(video->packet));
  }
  {
    // Frame type 5 wins over the codec: a command frame even for AVC.
    ByteBuilder data = {0x57, 0x01};
    // Were the codec looked at first, these two bytes would fail as AVC, which needs at least
    // five. Instead the second byte is read as the command, and 1 is the end of a seek.
    Reader reader(data.span());
    auto video = VideoData::parse(reader, 2);
    ASSERT_TRUE(video);
    EXPECT_EQ(std::get<CommandFrame>(video->packet), CommandFrame::EndOfClientSideSeek);
  }
  {
    // This codec has no extra leading fields, so everything after the first byte is payload: 4 - 1
    // = 3.
    ByteBuilder data = {0x33, 1, 2, 3};  // disposable inter frame, screen video
    Reader reader(data.span());
    auto video = VideoData::parse(reader, 4);
    ASSERT_TRUE(video);
    EXPECT_EQ(std::get<VideoPayload>(video->packet).data.size(), 3u);
  }
}

TEST(FlvVideo, Failures) {
  struct Case {
    const char* name;
    ByteBuilder data;
    std::uint32_t data_size;
    Error error;
  };
  // Frame type and codec are judged from the first byte alone, so codec 8 is reported although 49
  // of its 50 bytes are absent. The minimum size depends on the kind: two bytes for VP6 and
  // command frames, five for AVC. In the last case the error asks for the whole rest of the body,
  // 10 - 1 = 9, not just the seven bytes still missing.
  const Case cases[] = {
      {"frame type 0", {0x02, 0}, 2, Error::of(ErrorKind::UnknownFrameType, 0)},
      {"frame type 6", {0x62, 0}, 2, Error::of(ErrorKind::UnknownFrameType, 6)},
      {"codec 0", {0x10, 0}, 2, Error::of(ErrorKind::UnknownCodec, 0)},
      {"codec 8 before presence", {0x18}, 50, Error::of(ErrorKind::UnknownCodec, 8)},
      {"empty body", {0x12}, 0, Error::of(ErrorKind::VideoTooShort)},
      {"VP6 of one byte", {0x14}, 1, Error::of(ErrorKind::VideoTooShort)},
      {"VP6 alpha of one byte", {0x15}, 1, Error::of(ErrorKind::VideoTooShort)},
      {"command frame of one byte", {0x52}, 1, Error::of(ErrorKind::VideoTooShort)},
      {"command 2", {0x52, 2}, 2, Error::of(ErrorKind::UnknownCommandFrame, 2)},
      {"AVC of four bytes", {0x17, 1, 0, 0}, 4, Error::of(ErrorKind::VideoTooShort)},
      {"AVC packet type 3", {0x17, 3, 0, 0, 0}, 5, Error::of(ErrorKind::UnknownAvcPacketType, 3)},
      {"body not arrived", {0x12, 1, 2}, 10, Error::end_of_data(9)},
  };
  for (const Case& c : cases) {
    Reader reader(c.data.span());
    EXPECT_EQ(VideoData::parse(reader, c.data_size), std::unexpected(c.error)) << c.name;
  }
  EXPECT_EQ(Error::of(ErrorKind::VideoTooShort).message(), "the FLV contains a video data block that is too short");
  EXPECT_EQ(Error::of(ErrorKind::UnknownFrameType, 6).message(),
            "the FLV contains a video data block with unknown frame type 6");
  EXPECT_EQ(Error::of(ErrorKind::UnknownCommandFrame, 2).message(),
            "the FLV contains a video data block with a command frame of unknown type 2");
  EXPECT_EQ(Error::of(ErrorKind::UnknownAvcPacketType, 3).message(),
            "the FLV contains a video data block with AVC data that is of unknown type 3");
}

}  // namespace
}  // namespace flv

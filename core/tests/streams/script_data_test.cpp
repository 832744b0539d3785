/*
 * Feeds hand-built FLV tags to a stream and checks what script data does during a tick: its
 * delivery to the host, the video registration made from onMetaData, and handlers that call back
 * into the stream. FlvWriter makes the bytes, playing_stream wraps them in a stream, and a tick of
 * 100 ms reads the tags that fall due in that time. The recording backends then show what was
 * delivered, registered and decoded. A video tag that finds no registered video stream registers a
 * fallback of one 8 by 8 frame, so that entry is the sign of metadata that registered nothing.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>

#include "base/log.hpp"
#include "core/streams/net_stream.hpp"
#include "flv_writer.hpp"
#include "stream_fixture.hpp"

namespace kestrune::test {
namespace script_data_tests {

using testing::FlvEntries;
using testing::FlvWriter;
using testing::RecordingVideoBackend;
using testing::StreamFixture;
using testing::flv_ecma_array;
using testing::flv_metadata;
using testing::flv_number;
using testing::flv_object;
using testing::flv_string;
using ::testing::ElementsAre;

constexpr std::string_view kTarget = net_stream::kLogTarget;
using Level = base::log::Level;

// Each call makes a new stream holding the whole file and ticks it once, so tags meant to be read
// need times within dt.
void play_once(StreamFixture& f, const FlvWriter& flv, double dt = 100) {
  f.run([&](StreamContext& ctx) { net_stream::tick(ctx, f.playing_stream(ctx, flv.bytes()), dt); });
}

TEST(FlvScriptData, MetadataRegistersTheVideoStreamBeforeTheFirstFrame) {
  StreamFixture f;
  FlvWriter flv;
  flv.script(0, {{"onMetaData", flv_ecma_array(flv_metadata(10, 25, 320, 240, 4))}}).video(0, 1, 4);
  play_once(f, flv);
  EXPECT_THAT(f.host.script_data, ElementsAre("onMetaData:8"));
  // The frame count is duration times frame rate, 10 × 25 = 250, and codec ID 4 is VP6.
  EXPECT_THAT(f.video.registrations, ElementsAre(RecordingVideoBackend::Registration{250, {320, 240}, VideoCodec::Vp6}));
  EXPECT_THAT(f.video.decoded, ElementsAre(0u));
}

TEST(FlvScriptData, RegistrationNeedsEveryNumberAndAKnownCodec) {
  struct Case {
    std::string name;
    FlvEntries metadata;
    std::optional<RecordingVideoBackend::Registration> registered;
  };
  FlvEntries no_duration = flv_metadata(10, 25, 320, 240, 4);
  // The duration is the first entry, so erasing it removes that one number; the next case
  // overwrites the same entry with a text.
  no_duration.erase(no_duration.begin());
  FlvEntries duration_as_text = flv_metadata(10, 25, 320, 240, 4);
  duration_as_text[0].second = flv_string("10");
  FlvEntries repeated = flv_metadata(10, 25, 320, 240, 4);
  repeated.emplace_back("width", flv_number(640));
  // Numbers are forced into range before use: 1e300 × 1e300 becomes the largest 32-bit count, a
  // width of -5 becomes 0, a height of 70000.9 becomes 65535, and codec 7.9 is cut to 7. NaN
  // counts as 0. Codec 0 is accepted and registers without a codec, with 1 × 2 = 2 frames.
  const std::vector<Case> cases = {
      {"no duration", no_duration, RecordingVideoBackend::Registration{1, {8, 8}, VideoCodec::Vp6}},
      {"a duration that is no number", duration_as_text, RecordingVideoBackend::Registration{1, {8, 8}, VideoCodec::Vp6}},
      {"codec 0", flv_metadata(1, 2, 3, 4, 0), RecordingVideoBackend::Registration{2, {3, 4}, VideoCodec::None}},
      {"the later width", repeated, RecordingVideoBackend::Registration{250, {640, 240}, VideoCodec::Vp6}},
      {"clamped and truncated", flv_metadata(1e300, 1e300, -5, 70000.9, 7.9),
       RecordingVideoBackend::Registration{4294967295u, {0, 65535}, VideoCodec::H264}},
      {"not a number", flv_metadata(std::nan(""), 25, std::nan(""), 240, 2),
       RecordingVideoBackend::Registration{0, {0, 240}, VideoCodec::H263}},
  };
  for (const Case& c : cases) {
    StreamFixture f;
    FlvWriter flv;
    // The video tag follows in every case, so one registration is always expected: the one from
    // the metadata or, if that was turned down, the fallback.
    flv.script(0, {{"onMetaData", flv_ecma_array(c.metadata)}}).video(0, 1, 4);
    play_once(f, flv);
    ASSERT_EQ(f.video.registrations.size(), 1u) << c.name;
    EXPECT_EQ(f.video.registrations[0], *c.registered) << c.name;
  }
}

TEST(FlvScriptData, AnInvalidCodecIsLoggedAndRegistersNothing) {
  StreamFixture f;
  base::log::Capture log;
  FlvWriter flv;
  // No video tag follows here, since it would register the fallback stream and the list could not
  // stay empty.
  flv.script(0, {{"onMetaData", flv_object(flv_metadata(10, 25, 320, 240, 9))}});
  play_once(f, flv);
  EXPECT_TRUE(log.contains(kTarget, Level::Error, "FLV video stream has invalid codec ID 9"));
  EXPECT_TRUE(f.video.registrations.empty());
}

TEST(FlvScriptData, MetadataThatIsNoObjectIsLoggedAndStillDelivered) {
  StreamFixture f;
  base::log::Capture log;
  FlvWriter flv;
  flv.script(0, {{"onMetaData", flv_number(3)}, {"onCuePoint", flv_object({{"name", flv_string("a")}})}});
  play_once(f, flv);
  EXPECT_TRUE(log.contains(kTarget, Level::Error, "Invalid FLV metadata tag!"));
  // The number after the name matches the AMF type marker of the value: 0 for a number, 3 for an
  // object, 8 for an ECMA array. The bad metadata doesn't keep the second entry of the same tag
  // from being delivered.
  EXPECT_THAT(f.host.script_data, ElementsAre("onMetaData:0", "onCuePoint:3"));
}

TEST(FlvScriptData, ASecondMetadataOrOneReadAgainChangesNothing) {
  StreamFixture f;
  FlvWriter flv;
  const FlvEntries metadata = {{"onMetaData", flv_ecma_array(flv_metadata(10, 25, 320, 240, 4))}};
  flv.script(0, metadata).video(0, 2, 4).script(40, {{"onMetaData", flv_ecma_array(flv_metadata(1, 1, 16, 16, 2))}});
  // At 2000 ms this tag lies beyond both 100 ms ticks, so it is left unread.
  flv.video(2000, 2, 4);
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, flv.bytes());
    net_stream::tick(ctx, stream, 100);
    EXPECT_EQ(f.video.registrations.size(), 1u);
    // Back to the start (no keyframe on the way): the first tag is
    // delivered again, but registers nothing.
    stream->playback->container->video_stream.reset();
    net_stream::seek(ctx, stream, 0);
    net_stream::tick(ctx, stream, 100);
  });
  // Both script tags, at 0 and 40 ms, are delivered in each of the two ticks, which makes four.
  EXPECT_THAT(f.host.script_data, ElementsAre("onMetaData:8", "onMetaData:8", "onMetaData:8", "onMetaData:8"));
  // The video tag after the re-read tag registers the fallback stream.
  EXPECT_THAT(f.video.registrations,
              ElementsAre(RecordingVideoBackend::Registration{250, {320, 240}, VideoCodec::Vp6},
                          RecordingVideoBackend::Registration{1, {8, 8}, VideoCodec::Vp6}));
}

TEST(FlvScriptData, AHandlerMayAppendToTheStreamItIsReading) {
  // Script runs with the buffer's read lock let go: an append from a handler
  // would otherwise wait for the tick that called it.
  StreamFixture f;
  FlvWriter flv;
  flv.script(0, {{"onCuePoint", flv_string("go")}}).video(10, 1, 4);
  const std::vector<std::uint8_t>& whole = flv.bytes();
  // A second writer with only the first tag has exactly the length at which the video tag starts
  // in the full file, so the bytes can be split there.
  const std::size_t video_start = FlvWriter().script(0, {{"onCuePoint", flv_string("go")}}).size();
  std::vector<std::uint8_t> tail(whole.begin() + static_cast<std::ptrdiff_t>(video_start), whole.end());
  f.host.on_script_data = [&](StreamContext& ctx, NetStreamHandle stream, std::string_view) {
    net_stream::append_data(ctx, stream, tail);
  };
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream =
        f.playing_stream(ctx, {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(video_start)});
    // Announces the full size, as a download would while its last part is still on the way.
    stream->playback->expected_length = whole.size();
    net_stream::tick(ctx, stream, 100);
    EXPECT_EQ(stream->playback->buffer.len(), whole.size());
  });
  // The appended frame was read in the same tick.
  EXPECT_THAT(f.video.decoded, ElementsAre(0u));
}

TEST(FlvScriptData, AHandlerThatPlaysAgainEndsTheTickOfTheOldRecord) {
  StreamFixture f;
  FlvWriter flv;
  // The audio and video tags at 10 and 20 ms fall within the same tick, so both would be handled
  // if it went on with the old record after the handler.
  flv.script(0, {{"onCuePoint", flv_string("next")}}).audio(10).video(20, 1, 4);
  f.host.on_script_data = [&](StreamContext& ctx, NetStreamHandle stream, std::string_view) {
    net_stream::play(ctx, stream, "next.flv");
  };
  f.run([&](StreamContext& ctx) { net_stream::tick(ctx, f.playing_stream(ctx, flv.bytes()), 100); });
  // No sound was started for the record left behind, and no frame decoded.
  EXPECT_TRUE(f.audio.stream_starts.empty());
  EXPECT_TRUE(f.video.decoded.empty());
  EXPECT_THAT(f.host.codes(), ElementsAre("NetStream.Play.Start"));
}

}  // namespace script_data_tests
}  // namespace kestrune::test

/*
 * Drives a net stream over FLV files built in memory and checks its offsets, status events, log
 * and the calls that reach the recording backends. Each test gets a playing stream from the
 * fixture, moves it on with tick or seek, and then inspects the playback record. A tick consumes
 * the tags up to its end time and may read ahead for audio; read_offset marks what has been
 * consumed. Setting expected_length by hand makes a stream count as still downloading. The groups
 * cover playback, format detection, audio, video and seeking.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <map>

#include "base/log.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/streams/net_stream.hpp"
#include "flv_writer.hpp"
#include "stream_fixture.hpp"

namespace kestrune::test {
namespace playback_tests {

using testing::FlvWriter;
using testing::RecordingVideoBackend;
using testing::StreamFixture;
using ::testing::ElementsAre;

constexpr std::string_view kTarget = net_stream::kLogTarget;
using Level = base::log::Level;

// There is no audio state before the first sound is accepted or after a seek has dropped it, and
// that counts as zero chunks.
std::size_t chunks(NetStreamHandle stream) {
  const auto& audio = stream->playback->audio;
  return audio ? audio->substream.chunk_count() : 0;
}

TEST(FlvPlayback, ATickReadsTheTagsDueAndKeepsLookaheadAudio) {
  StreamFixture f;
  FlvWriter flv;
  std::vector<std::size_t> starts;
  for (std::uint32_t t : {0, 40, 80, 120, 160}) {
    // Taken before the tag is written, so starts[i] is the offset where tag i begins.
    starts.push_back(flv.end());
    flv.audio(t);
  }
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, flv.bytes());
    // The end time is 100, so the tags at 0, 40 and 80 are consumed and both offsets stop at
    // starts[3], the tag at 120.
    net_stream::tick(ctx, stream, 100);
    EXPECT_EQ(stream->playback->read_offset, starts[3]);
    EXPECT_EQ(stream->playback->preload_offset, starts[3]);
    EXPECT_EQ(stream->playback->stream_time, 100);
    // The tags at 120 and 160 were appended as lookahead, once.
    EXPECT_EQ(chunks(stream), 5u);
    ASSERT_EQ(f.audio.stream_starts.size(), 1u);
    EXPECT_EQ(stream->playback->sound_instance, testing::ScriptedAudioBackend::instance(0));

    // The end time is now 200, and the tags at 120 and 160 become due. Their audio was appended by
    // the first tick, so the count stays at 5; appending it again would play it twice.
    net_stream::tick(ctx, stream, 100);
    EXPECT_EQ(chunks(stream), 5u);
    EXPECT_EQ(stream->playback->stream_time, 200);
    EXPECT_EQ(f.audio.stream_starts.size(), 1u);
  });
}

TEST(FlvPlayback, TheSixthLookaheadAudioTagEndsTheWalk) {
  StreamFixture f;
  FlvWriter flv;
  // Six tags, at 200, 300 and so on up to 700, all later than the end time of 100. Five are
  // appended as lookahead and the sixth ends the walk.
  for (std::uint32_t t = 200; t <= 700; t += 100) flv.audio(t);
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, flv.bytes());
    net_stream::tick(ctx, stream, 100);
    EXPECT_EQ(chunks(stream), 5u);
    // Lookahead doesn't consume anything: the offset still stands right after the 9-byte header.
    EXPECT_EQ(stream->playback->read_offset, 9u);
  });
  // Neither the end of the data nor an error.
  EXPECT_TRUE(f.host.statuses.empty());
}

TEST(FlvPlayback, ALookaheadTagFarPastTheEndTimeEndsTheWalk) {
  // A file without audio would otherwise be read to its end on every tick.
  StreamFixture f;
  base::log::Capture log;
  FlvWriter flv;
  // The unknown audio format serves as a probe, because its error shows whether the tag was read.
  // At end time 100 the tag at 1200 is 1100 ms ahead and is left alone; at 200 it is 1000 ms ahead
  // and is read.
  flv.video(0, 1, 4).video(500, 2, 4).tag(8, 1200, {0xf0});  // an audio tag of format 15, past the window
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, flv.bytes());
    net_stream::tick(ctx, stream, 100);
    EXPECT_FALSE(log.contains(kTarget, Level::Error, "Unknown codec"));
    net_stream::tick(ctx, stream, 100);  // end time 200: the tag is in the window
    EXPECT_TRUE(log.contains(kTarget, Level::Error, "Error committing sound stream: Unknown codec"));
  });
}

TEST(FlvPlayback, TheEndOfACompleteDownloadStopsTheStream) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().audio(0).bytes());
    net_stream::tick(ctx, stream, 100);
    EXPECT_FALSE(stream->playing);
    // The first tick stops the stream, and the second takes it off the active list. The second
    // adds no status, so the three codes below appear once.
    net_stream::tick(ctx, stream, 100);
    EXPECT_TRUE(f.streams.active().empty());
  });
  EXPECT_THAT(f.host.codes(), ElementsAre("NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"));
}

TEST(FlvPlayback, TheEndOfTheDataWhileDownloadingFlushesAndEmptiesEveryTick) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().audio(0).bytes());
    // More bytes are expected than have arrived, so reaching the end means waiting for data. The
    // stream keeps playing, and its time still moves on to 200.
    stream->playback->expected_length = 1000;
    net_stream::tick(ctx, stream, 100);
    net_stream::tick(ctx, stream, 100);
    EXPECT_TRUE(stream->playing);
    EXPECT_EQ(stream->playback->stream_time, 200);
  });
  EXPECT_THAT(f.host.codes(), ElementsAre("NetStream.Buffer.Flush", "NetStream.Buffer.Empty",
                                          "NetStream.Buffer.Flush", "NetStream.Buffer.Empty"));
}

TEST(FlvPlayback, AHandlerThatPlaysAgainGetsNoEmptyReportForTheOldRecord) {
  StreamFixture f;
  // The handler runs in the middle of the tick and starts a new playback from there. The tick must
  // notice this when the handler returns: Buffer.Empty would otherwise follow, as it does after a
  // plain Play.Stop, and would be reported for the new file.
  f.host.on_status = [&](StreamContext& ctx, NetStreamHandle stream, const std::string& code) {
    if (code == "NetStream.Play.Stop") net_stream::play(ctx, stream, "next.flv");
  };
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().bytes());
    net_stream::tick(ctx, stream, 100);
    EXPECT_TRUE(stream->playing);
  });
  EXPECT_THAT(f.host.codes(), ElementsAre("NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Play.Start"));
}

TEST(FlvPlayback, ATruncatedTagWaitsForItsBytes) {
  StreamFixture f;
  const std::vector<std::uint8_t> whole = FlvWriter().video(0, 1, 4, std::vector<std::uint8_t>(100, 7)).bytes();
  f.run([&](StreamContext& ctx) {
    // The last 10 bytes are held back, which cuts the tag off inside its body.
    const NetStreamHandle stream = f.playing_stream(ctx, {whole.begin(), whole.end() - 10});
    // With the full length expected, the missing bytes count as not yet loaded. The tag must stay
    // unconsumed so that the later tick can read it whole, as frame 0.
    stream->playback->expected_length = whole.size();
    net_stream::tick(ctx, stream, 100);
    EXPECT_TRUE(f.video.decoded.empty());
    std::vector<std::uint8_t> rest(whole.end() - 10, whole.end());
    net_stream::append_data(ctx, stream, rest);
    net_stream::tick(ctx, stream, 100);
    EXPECT_THAT(f.video.decoded, ElementsAre(0u));
  });
}

TEST(FlvPlayback, HostileTagsAreBoundedAndNeverEndPlaybackSilently) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> huge = FlvWriter().bytes();
  // A tag announcing 16 MiB of body that never comes.
  huge.insert(huge.end(), {0, 0, 0, 0, 9, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0x14});
  // A header whose data offset field holds 0xffffffff, far beyond the 9 bytes that exist.
  std::vector<std::uint8_t> big_offset{'F', 'L', 'V', 1, 5, 0xff, 0xff, 0xff, 0xff};
  // The first case jumps from 5000 back to 100 and then to 0x7fffffff, the largest signed 32-bit
  // value, so time arithmetic meets both a negative step and a huge one.
  const std::vector<Case> cases = {
      {"backwards timestamps", FlvWriter().video(5000, 1, 4).video(100, 2, 4).video(0x7fffffff, 2, 4).bytes()},
      {"huge body", huge},
      {"data offset past the end", big_offset},
      {"unknown tag type", FlvWriter().tag(7, 0, {1, 2, 3}).video(10, 1, 4).bytes()},
  };
  for (const Case& c : cases) {
    StreamFixture f;
    f.run([&](StreamContext& ctx) {
      const NetStreamHandle stream = f.playing_stream(ctx, c.bytes);
      stream->playback->expected_length = 1;  // still downloading: the stream keeps ticking
      for (int i = 0; i < 5; ++i) net_stream::tick(ctx, stream, 1000);
      // The seek time is a double. Casting one that is NaN or out of range to an integer is
      // undefined in C++, so 1e12, -5 and NaN test how it is brought into range.
      net_stream::seek(ctx, stream, 1e12);
      net_stream::seek(ctx, stream, -5);
      net_stream::seek(ctx, stream, std::nan(""));
      net_stream::tick(ctx, stream, 1000);
      // For inputs this small the bound is 0xffffffff, the largest data offset that a header can
      // announce.
      EXPECT_LE(stream->playback->read_offset, std::max<std::size_t>(c.bytes.size(), 0xffffffff)) << c.name;
    });
  }
}

TEST(FlvPlayback, AnInvalidBodyIsLoggedAndSkipped) {
  StreamFixture f;
  base::log::Capture log;
  f.run([&](StreamContext& ctx) {
    // Type 7 is not an FLV tag type, unlike 8 for audio, 9 for video and 18 for script data. The
    // video tag after it must still be reached and decoded as frame 0.
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().tag(7, 0, {1}).video(10, 1, 4).bytes());
    net_stream::tick(ctx, stream, 100);
  });
  EXPECT_TRUE(log.contains(kTarget, Level::Error, "FLV data parsing failed: "));
  EXPECT_THAT(f.video.decoded, ElementsAre(0u));
}

// ----- format detection -----

TEST(FlvDetection, AnUnknownSignatureIsReportedOnce) {
  StreamFixture f;
  base::log::Capture log;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, {'G', 'I', 'F', '8', '9', 'a'});
    *stream->url.borrow_mut(ctx.mc, stream) = "file:///movies/dir/picture.gif";
    // Repeated ticks must not repeat the report, either in the log or in the user interface.
    for (int i = 0; i < 3; ++i) net_stream::tick(ctx, stream, 100);
    // The offset has moved past the three signature bytes, unlike for a signature that is still
    // incomplete, which leaves it at 0. The time stays at 0 because nothing was played.
    EXPECT_EQ(stream->playback->preload_offset, 3u);
    EXPECT_EQ(stream->playback->stream_time, 0);
  });
  std::size_t logged = 0;
  for (const auto& record : log.records())
    if (record.message == "Unrecognized file signature: [71, 73, 70]") ++logged;
  EXPECT_EQ(logged, 1u);
  EXPECT_THAT(f.ui.unsupported, ElementsAre("file:///movies/dir/picture.gif"));
}

TEST(FlvDetection, ThePartOfASignatureWaitsForTheRest) {
  StreamFixture f;
  const std::vector<std::uint8_t> file = FlvWriter().video(0, 1, 4).bytes();
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, {'F', 'L'});
    stream->playback->expected_length = file.size();
    // Two bytes could still become a valid signature, so detection fails without consuming them
    // and can start over from offset 0.
    EXPECT_FALSE(net_stream::detect_format(ctx, stream));
    EXPECT_EQ(stream->playback->preload_offset, 0u);
    // The signature whole, the header not yet.
    std::vector<std::uint8_t> more(file.begin() + 2, file.begin() + 6);
    net_stream::append_data(ctx, stream, more);
    EXPECT_FALSE(net_stream::detect_format(ctx, stream));
    // Brings the header to its full 9 bytes. Only now does detection succeed and move read_offset
    // to the first tag.
    std::vector<std::uint8_t> rest(file.begin() + 6, file.end());
    net_stream::append_data(ctx, stream, rest);
    EXPECT_TRUE(net_stream::detect_format(ctx, stream));
    EXPECT_EQ(stream->playback->read_offset, 9u);
    ASSERT_TRUE(stream->playback->container);
    // 5 is the audio bit (4) plus the video bit (1) of the FLV header.
    EXPECT_EQ(stream->playback->container->header.type_flags, 5);
  });
}

// ----- audio -----

TEST(FlvAudio, TheSoundFormatFollowsTheTagsFormatTable) {
  struct Case {
    std::uint8_t first;
    swf::AudioCompression compression;
    std::uint16_t rate;
    bool is_16_bit;
    bool is_stereo;
  };
  // The first byte holds the format in its high four bits, then two bits of rate, one for 16-bit
  // samples and one for stereo. 0x2b is format 2 (MP3), rate 2 (22000), 16-bit, stereo. Formats 7,
  // 8 and 14 imply 8000 whatever the rate bits say: 0x7c has rate bits 3 and still gives 8000.
  for (const Case& c : {Case{0x00, swf::AudioCompression::UncompressedNativeEndian, 5500, false, false},
                        Case{0x16, swf::AudioCompression::Adpcm, 11000, true, false},
                        Case{0x2b, swf::AudioCompression::Mp3, 22000, true, true},
                        Case{0x3c, swf::AudioCompression::UncompressedLittleEndian, 44000, false, false},
                        Case{0x7c, swf::AudioCompression::G711ALaw, 8000, false, false},
                        Case{0x80, swf::AudioCompression::G711MuLaw, 8000, false, false},
                        Case{0xbf, swf::AudioCompression::Speex, 44000, true, true},
                        Case{0xe3, swf::AudioCompression::Mp3, 8000, true, true}}) {
    StreamFixture f;
    f.run([&](StreamContext& ctx) {
      net_stream::tick(ctx, f.playing_stream(ctx, FlvWriter().audio(0, {1, 2}, c.first).bytes()), 10);
    });
    ASSERT_EQ(f.audio.stream_starts.size(), 1u) << int(c.first);
    const swf::SoundFormat format{c.compression, c.rate, c.is_16_bit, c.is_stereo};
    EXPECT_EQ(f.audio.stream_starts[0].stream_format, format) << int(c.first);
  }
}

TEST(FlvAudio, AacKeepsItsLastSequenceHeaderAsConfiguration) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    // In an AAC tag the byte after the format is the packet type: 0 for a sequence header, 1 for
    // sound data. Two headers arrive, with {1, 1} and then {2, 2}, followed by one data packet.
    // The later header replaces the earlier one, and headers don't count as chunks.
    const NetStreamHandle stream = f.playing_stream(
        ctx, FlvWriter().audio(0, {0, 1, 1}, 0xaf).audio(0, {0, 2, 2}, 0xaf).audio(10, {1, 9, 9}, 0xaf).bytes());
    net_stream::tick(ctx, stream, 100);
    ASSERT_TRUE(stream->playback->audio);
    EXPECT_EQ(stream->playback->audio->aac_config, (std::vector<std::uint8_t>{2, 2}));
    EXPECT_EQ(chunks(stream), 1u);
  });
}

TEST(FlvAudio, AnAttachedClipCarriesTheSoundThroughThePlayersList) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const DisplayObject clip = MovieClip::new_empty(ctx.mc, f.display.avm1_movie).as_display_object();
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().audio(0).bytes());
    // The clip is attached before the tick because the tick starts the sound, and the clip then
    // becomes its owner in the audio manager.
    net_stream::attach_audio(ctx, stream, clip);
    net_stream::tick(ctx, stream, 100);
    ASSERT_EQ(f.audio_manager.size(), 1u);
    EXPECT_EQ(f.audio_manager.sounds()[0].owner, SoundOwner(clip.node));

    // Without a clip the backend plays it alone.
    const NetStreamHandle alone = f.playing_stream(ctx, FlvWriter().audio(0).bytes());
    net_stream::tick(ctx, alone, 100);
    EXPECT_EQ(f.audio_manager.size(), 1u);
    // The backend has started both sounds, while the manager still lists only the one that belongs
    // to the clip.
    EXPECT_EQ(f.audio.stream_starts.size(), 2u);
  });
}

TEST(FlvAudio, ARefusedStartIsLoggedAndRetriedNextTick) {
  StreamFixture f;
  base::log::Capture log;
  f.audio.start_error = "busy";
  f.run([&](StreamContext& ctx) {
    // The tag at 150 keeps data in reserve, so the first tick doesn't reach the end of the file
    // and stop the stream before the retry.
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().audio(0).audio(150).bytes());
    net_stream::tick(ctx, stream, 100);
    EXPECT_FALSE(stream->playback->sound_instance);
    // The refusal is lifted between the ticks. The second tick must try again by itself, with no
    // call to play or seek.
    f.audio.start_error.reset();
    net_stream::tick(ctx, stream, 100);
    EXPECT_TRUE(stream->playback->sound_instance);
  });
  EXPECT_TRUE(log.contains(kTarget, Level::Error,
                           "Error committing sound stream: Decoding failed because Too many sounds are playing"));
}

// ----- video -----

TEST(FlvVideo, VideoBeforeAnyMetadataRegistersAOneFrameStreamOfEightByEight) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const DisplayObject clip = MovieClip::new_empty(ctx.mc, f.display.avm1_movie).as_display_object();
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().video(0, 1, 4).video(40, 2, 4).bytes());
    net_stream::attach_audio(ctx, stream, clip);
    net_stream::tick(ctx, stream, 100);
    EXPECT_THAT(f.video.registrations, ElementsAre(RecordingVideoBackend::Registration{1, {8, 8}, VideoCodec::Vp6}));
    // Both frames are preloaded and decoded under the same numbers, counted from 0. frame_id holds
    // the number for the next frame, which is 2 here.
    EXPECT_THAT(f.video.preloaded, ElementsAre(0u, 1u));
    EXPECT_THAT(f.video.decoded, ElementsAre(0u, 1u));
    EXPECT_EQ(stream->playback->container->frame_id, 2u);
    EXPECT_TRUE(*stream->last_frame.borrow());
    EXPECT_TRUE(f.redraw_needed);
  });
}

TEST(FlvVideo, CodecsByNumber) {
  // 1 is refused; 3 and 6 keep the tag's first byte; 2, 4, 5 and 7 pass their data.
  StreamFixture f;
  base::log::Capture log;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(
        ctx, FlvWriter().video(0, 1, 1, {5}).video(0, 1, 3, {6}).video(0, 1, 2, {7}).video(0, 1, 6, {8}).bytes());
    net_stream::tick(ctx, stream, 10);
    // The refused tag of codec 1 still takes number 0, so the three good frames are decoded as 1,
    // 2 and 3.
    EXPECT_EQ(stream->playback->container->frame_id, 4u);
  });
  EXPECT_TRUE(log.contains(kTarget, Level::Error, "FLV video tag has invalid codec id 1"));
  EXPECT_THAT(f.video.decoded, ElementsAre(1u, 2u, 3u));
  // 0x13 and 0x16 are the tags' first bytes, frame type 1 in the high half and the codec in the
  // low half. Codec 2 passes its data without that byte.
  EXPECT_THAT(f.video.decoded_data, ElementsAre(std::vector<std::uint8_t>{0x13, 6}, std::vector<std::uint8_t>{7},
                                                std::vector<std::uint8_t>{0x16, 8}));
}

TEST(FlvVideo, AFailedRegistrationSkipsTheFrameWithoutCountingIt) {
  StreamFixture f;
  base::log::Capture log;
  f.video.fail_registration = true;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, FlvWriter().video(0, 1, 4).bytes());
    net_stream::tick(ctx, stream, 10);
    // The count stays at 0, unlike for an invalid codec, which uses up a frame number.
    EXPECT_EQ(stream->playback->container->frame_id, 0u);
  });
  EXPECT_TRUE(log.contains(kTarget, Level::Error, "Got error when registering FLV video stream: "));
}

TEST(FlvVideo, H264NeedsAStreamAndStubsItsEndOfSequence) {
  StreamFixture f;
  base::log::Capture log;
  // AVC: packet type, composition time (3 bytes), then the data.
  f.run([&](StreamContext& ctx) {
    // Packet type 0 is the decoder configuration, 1 is picture data and 2 is the end of the
    // sequence. None of them leads to a decode here, yet all three advance frame_id.
    const NetStreamHandle stream = f.playing_stream(
        ctx, FlvWriter().video(0, 1, 7, {0, 0, 0, 0, 1}).video(0, 1, 7, {1, 0, 0, 0, 2}).video(0, 1, 7, {2, 0, 0, 0}).bytes());
    net_stream::tick(ctx, stream, 10);
    EXPECT_EQ(stream->playback->container->frame_id, 3u);
  });
  EXPECT_TRUE(log.contains(kTarget, Level::Error, "No video handle"));
  EXPECT_TRUE(log.contains(kTarget, Level::Warn, "Stub: FLV AVC/H.264 End of Sequence processing"));
  EXPECT_TRUE(f.video.decoded.empty());
}

TEST(FlvVideo, TheNullBackendFailsEveryDecodeWithItsMessage) {
  StreamFixture f;
  base::log::Capture log;
  // Unlike fail_registration, this lets the frame get as far as decoding, so the error can name
  // frame 0.
  f.video.fail_decoding = true;
  f.run([&](StreamContext& ctx) {
    net_stream::tick(ctx, f.playing_stream(ctx, FlvWriter().video(0, 1, 4).bytes()), 10);
  });
  EXPECT_TRUE(log.contains(kTarget, Level::Error, "Decoding video frame 0 failed: Video decoding isn't supported"));
}

// ----- seeking -----

struct KeyframeFile {
  FlvWriter flv;
  // Maps a timestamp to the offset of its video tag, so the tests can state seek targets by time.
  std::map<std::uint32_t, std::size_t> starts;
  // Video every 500 ms for 8 s, keyframes every 2 s, audio beside each.
  KeyframeFile() {
    for (std::uint32_t t = 0; t <= 8000; t += 500) {
      // Recorded before the video tag is written. A line later it would point at the audio tag,
      // and no seek target would match.
      starts[t] = flv.end();
      // Frame type 1 marks the keyframes, at 0, 2000, 4000, 6000 and 8000; the other frames have
      // type 2.
      flv.video(t, t % 2000 == 0 ? 1 : 2, 4).audio(t);
    }
  }
};

TEST(FlvSeek, ForwardAndBackLandOnKeyframes) {
  const KeyframeFile file;
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, file.flv.bytes(), /*avm2=*/true);
    ASSERT_TRUE(net_stream::detect_format(ctx, stream));
    // The stream is at 0, so this is a forward seek. It lands on the first keyframe after the
    // target, 2000, and the stream time follows the keyframe and not the request.
    net_stream::seek(ctx, stream, 1000);
    EXPECT_EQ(stream->playback->read_offset, file.starts.at(2000));
    EXPECT_EQ(stream->playback->stream_time, 2000);

    // Moves the position by hand so that the same target now lies behind it. A backward seek lands
    // on the keyframe before the target, so 1000 leads to 0.
    stream->playback->read_offset = file.starts.at(5000);
    stream->playback->stream_time = 5000;
    net_stream::seek(ctx, stream, 1000);
    EXPECT_EQ(stream->playback->read_offset, file.starts.at(0));
    EXPECT_EQ(stream->playback->stream_time, 0);
    // The next tick decodes the keyframe.
    net_stream::tick(ctx, stream, 10);
    // The number is 0 because neither seek decoded a frame; they moved the position and nothing
    // more.
    EXPECT_THAT(f.video.decoded, ElementsAre(0u));
  });
  // Each of the two seeks reports Notify first and Complete second. The Complete event is specific
  // to AVM2 streams.
  EXPECT_THAT(f.host.statuses,
              ElementsAre("code=NetStream.Seek.Notify,level=status",
                          "description=Seek Complete -1,level=status,code=NetStream.Seek.Complete",
                          "code=NetStream.Seek.Notify,level=status",
                          "description=Seek Complete -1,level=status,code=NetStream.Seek.Complete"));
}

TEST(FlvSeek, ToTheCurrentTimeOnlyNotifies) {
  const KeyframeFile file;
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, file.flv.bytes(), /*avm2=*/true);
    // The stream time is already 0, so there is nothing to move. Notify is still sent, but no
    // Complete follows, even on an AVM2 stream.
    net_stream::seek(ctx, stream, 0);
    EXPECT_EQ(stream->playback->read_offset, 9u);
  });
  EXPECT_THAT(f.host.codes(), ElementsAre("NetStream.Seek.Notify"));
}

TEST(FlvSeek, AQueuedSeekRunsFirstStopsTheSoundAndLeavesTheCountersAlone) {
  const KeyframeFile file;
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.playing_stream(ctx, file.flv.bytes());
    // Plays the tags at 0, 500 and 1000, so that a sound is running and the counters are above
    // their starting values.
    net_stream::tick(ctx, stream, 1100);
    ASSERT_TRUE(stream->playback->sound_instance);
    const std::size_t preload = stream->playback->preload_offset;
    const std::uint32_t frames = stream->playback->container->frame_id;
    // 4100 is ahead of the current time of 1100, so the seek goes forward to the keyframe at 6000,
    // passing over the nearer one at 4000.
    stream->playback->queued_seek = 4100;
    // The stream is paused before the tick, which shows that a queued seek is carried out even
    // when nothing will be played.
    NetStreamHandle::write(ctx.mc, stream).playing = false;
    net_stream::tick(ctx, stream, 0);  // seeks, then leaves the list
    EXPECT_EQ(stream->playback->read_offset, file.starts.at(6000));
    // The seek leaves the preload position and the frame number as they were. Only read_offset
    // moves.
    EXPECT_EQ(stream->playback->preload_offset, preload);
    EXPECT_EQ(stream->playback->container->frame_id, frames);
    // Both the playing instance and the collected audio are dropped, and the backend is told to
    // stop the instance. Sound from the old position would otherwise go on after the jump.
    EXPECT_FALSE(stream->playback->sound_instance);
    EXPECT_FALSE(stream->playback->audio);
    EXPECT_THAT(f.audio.stopped, ElementsAre(testing::ScriptedAudioBackend::instance(0)));
    EXPECT_TRUE(f.streams.active().empty());
  });
  // AVM1 streams hear no completion.
  EXPECT_THAT(f.host.codes(), ElementsAre("NetStream.Seek.Notify"));
}

}  // namespace playback_tests
}  // namespace kestrune::test

/*
 * Drives the net_stream functions through play, download, append, seek, pause, manager ticks and
 * sound attachment, with scripted backends in place of a network and a sound device. A test works
 * inside f.run, which hands its callback a StreamContext. A play there sets up the download and
 * run_downloads carries it out afterwards, so checks on fetched data belong after that second
 * call. Results are read from what the fixture recorded (statuses, requests, stopped sounds) and
 * from the stream's playback record. Some tests also hook the status callback, to look at or
 * change state in the middle of a step.
 */
#include "core/streams/net_stream.hpp"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "base/log.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "flv_writer.hpp"
#include "stream_fixture.hpp"

namespace kestrune::test {
namespace net_stream_tests {

using testing::ScriptedAudioBackend;
using testing::ScriptedResponse;
using testing::StreamFixture;
using ::testing::ElementsAre;

constexpr std::string_view kTarget = net_stream::kLogTarget;

// Builds a response whose body arrives in these pieces. The second-play test sets waits, with
// different values for its two files; the other callers keep 0.
ScriptedResponse chunked(std::vector<Bytes> chunks, int waits = 0) {
  ScriptedResponse response;
  response.chunks = std::move(chunks);
  response.waits = waits;
  return response;
}

TEST(NetStreamPlay, WithoutANameStartsPlayingAndFetchesNothing) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.make_stream(ctx.mc);
    net_stream::play(ctx, stream, std::nullopt);
    EXPECT_TRUE(stream->playing);
    EXPECT_THAT(f.streams.active(), ElementsAre(stream));
  });
  // Drives the executor before the fetch list is checked: a download queued by play would have
  // made its request by then, so an empty list really means that none was started.
  f.run_downloads();
  EXPECT_THAT(f.host.statuses, ElementsAre("code=NetStream.Play.Start,level=status"));
  EXPECT_TRUE(f.navigator.fetched().empty());
}

TEST(NetStreamPlay, JoinsTheNameOntoTheRootMovieUrlOrSendsItAsGiven) {
  struct Case {
    std::string root;
    std::string name;
    std::string fetched;
  };
  // The name replaces the last segment of the root URL: /movies/dir/movie.swf with clip.flv gives
  // /movies/dir/clip.flv. A leading ../ first climbs one folder, so /a/movie.swf with
  // ../b/clip.flv gives /b/clip.flv. A root that is no URL can't serve as a base, and the name is
  // then requested unchanged.
  for (const Case& c : {Case{"file:///movies/dir/movie.swf", "clip.flv", "file:///movies/dir/clip.flv"},
                        Case{"http://example.org/a/movie.swf", "../b/clip.flv", "http://example.org/b/clip.flv"},
                        Case{"not a url", "clip.flv", "clip.flv"}}) {
    StreamFixture f;
    f.root_url = c.root;
    f.run([&](StreamContext& ctx) {
      const NetStreamHandle stream = f.make_stream(ctx.mc);
      net_stream::play(ctx, stream, c.name);
      // The joined address is on the stream as soon as play returns, before run_downloads is
      // called.
      EXPECT_EQ(*stream->url.borrow(), c.fetched);
    });
    f.run_downloads();
    EXPECT_THAT(f.navigator.fetched(), ElementsAre(c.fetched)) << c.root;
    // An ASSERT, because the next two checks index element 0 and would read past the end of an
    // empty list.
    ASSERT_EQ(f.navigator.requests().size(), 1u);
    EXPECT_EQ(f.navigator.requests()[0].method, NavigationMethod::Get);
    EXPECT_FALSE(f.navigator.requests()[0].body);
  }
}

TEST(NetStreamPlay, ChunksAreAppendedEachWithBufferFullAndTheLengthIsDroppedAtTheEnd) {
  StreamFixture f;
  f.navigator.script("file:///movies/dir/clip.flv", chunked({Bytes(100, 1), Bytes(50, 2)}));
  // The handle can only be made inside f.run, where a context exists, but is needed after it as
  // well; the optional carries it out.
  std::optional<NetStreamHandle> stream;
  std::vector<std::optional<std::size_t>> expected_at_chunk;
  // Samples the length at the moment each chunk is reported. Once run_downloads returns, the value
  // is already cleared and could no longer be observed.
  f.host.on_status = [&](StreamContext&, NetStreamHandle s, const std::string& code) {
    if (code == "NetStream.Buffer.Full") expected_at_chunk.push_back(s->playback->expected_length);
  };
  f.run([&](StreamContext& ctx) {
    stream = f.make_stream(ctx.mc);
    net_stream::play(ctx, *stream, "clip.flv");
  });
  f.run_downloads();
  EXPECT_THAT(f.host.codes(),
              ElementsAre("NetStream.Play.Start", "NetStream.Buffer.Full", "NetStream.Buffer.Full"));
  // Both chunks end up in one buffer: 100 + 50 = 150 bytes, which is also the length announced
  // while they arrived.
  EXPECT_EQ((*stream)->playback->buffer.len(), 150u);
  // The announced length holds until the last chunk, then the download is complete.
  EXPECT_THAT(expected_at_chunk, ElementsAre(150u, 150u));
  EXPECT_FALSE((*stream)->playback->expected_length);
}

TEST(NetStreamPlay, AFailedFetchIsLoggedReportedAndStopsTheStream) {
  StreamFixture f;
  // Has to exist before the download runs, since the error is logged from within run_downloads.
  base::log::Capture log;
  std::optional<NetStreamHandle> stream;
  f.run([&](StreamContext& ctx) {
    stream = f.make_stream(ctx.mc);
    // No response is scripted for this URL, which is what makes the fetch fail.
    net_stream::play(ctx, *stream, "missing.flv");
  });
  f.run_downloads();
  // The expected text stops at the colon, so the wording of the underlying cause is left open.
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Error,
                           "Error during netstream load of file:///movies/dir/missing.flv:"));
  EXPECT_THAT(f.host.statuses, ElementsAre("code=NetStream.Play.Start,level=status",
                                           "code=NetStream.Play.StreamNotFound,level=error"));
  // play had set this flag to true, so false here shows that the failure itself stopped the
  // stream.
  EXPECT_FALSE((*stream)->playing);
}

TEST(NetStreamPlay, ASecondPlayLeavesTheFirstDownloadNothingToFill) {
  StreamFixture f;
  f.navigator.script("file:///movies/dir/a.flv", chunked({Bytes(10, 'a'), Bytes(10, 'a')}, 1));
  f.navigator.script("file:///movies/dir/b.flv", chunked({Bytes(7, 'b')}, 3));
  std::optional<NetStreamHandle> stream;
  f.run([&](StreamContext& ctx) {
    stream = f.make_stream(ctx.mc);
    net_stream::play(ctx, *stream, "a.flv");
  });
  // A single pass gives the first download a chance to get under way, so that the second play
  // meets a task already started and not just one still queued.
  f.navigator.executor().run_once();
  f.run([&](StreamContext& ctx) { net_stream::play(ctx, *stream, "b.flv"); });
  f.run_downloads();
  const SliceRef data = (*stream)->playback->buffer.to_full_slice().data();
  // Exactly the seven 'b' bytes. If the first task still wrote to the stream's current record,
  // some of its twenty 'a' bytes would appear here too.
  EXPECT_EQ(std::vector<std::uint8_t>(data.as_bytes().begin(), data.as_bytes().end()), Bytes(7, 'b'));
}

TEST(NetStreamPlay, AResponseThatKeepsFailingIsGivenUp) {
  StreamFixture f;
  ScriptedResponse failing = chunked({Bytes(5, 1)});
  failing.body_failure = loader::Error::io_error("reset");
  f.navigator.script("file:///movies/dir/clip.flv", failing);
  f.run([&](StreamContext& ctx) { net_stream::play(ctx, f.make_stream(ctx.mc), "clip.flv"); });
  // The bound of 1000 turns a task that retries without end into a failed check instead of a test
  // that hangs.
  EXPECT_EQ(f.navigator.executor().run_until_stalled(1000), 0u);
}

TEST(NetStreamPlay, AHugeAnnouncedLengthIsNotReservedWhole) {
  // A length hint of 2^62 bytes: reserving it would exhaust memory.
  class HugeHint final : public FetchResponse {
  public:
    const std::string& url() const override { return url_; }
    void set_url(std::string url) override { url_ = std::move(url); }
    loader::Future<base::Result<Bytes, loader::Error>> body() override { return decltype(body())::ready(Bytes{}); }
    std::optional<std::string> declared_encoding() const override { return std::nullopt; }
    std::uint16_t status() const override { return 200; }
    bool redirected() const override { return false; }
    loader::Future<base::Result<std::optional<Bytes>, loader::Error>> read_chunk() override {
      // The first call hands out the three bytes and leaves nullopt behind, so the second call
      // returns an empty optional, which marks the end of the body.
      return decltype(read_chunk())::ready(std::optional<Bytes>(std::exchange(chunk_, std::nullopt)));
    }
    base::Result<std::optional<std::uint64_t>, loader::Error> length_hint() override {
      return std::optional<std::uint64_t>(std::uint64_t{1} << 62);
    }

  private:
    std::string url_ = "huge.flv";
    std::optional<Bytes> chunk_ = Bytes(3, 'F');
  };
  StreamFixture f;
  std::optional<NetStreamHandle> stream;
  f.run([&](StreamContext& ctx) { stream = f.make_stream(ctx.mc); });
  // The task body alone, fed by the response above.
  class Link final : public DownloadLink {
  public:
    Link(StreamFixture& f, NetStreamHandle s) : f_(f), s_(s) {}
    // Whatever is requested, the answer is the huge-hint response and it is ready at once, so no
    // navigator or executor takes part.
    FetchFuture fetch(Request) override { return FetchFuture::ready(FetchResult(std::make_unique<HugeHint>())); }
    // Each step of the download gets a fresh context from the fixture, together with the stream
    // this link was made for.
    void update(const std::function<void(StreamContext&, NetStreamHandle)>& step) override {
      f_.run([&](StreamContext& ctx) { step(ctx, s_); });
    }
    StreamFixture& f_;
    NetStreamHandle s_;
  };
  class Host final : public StreamHost {
  public:
    explicit Host(StreamFixture& f) : f_(f) {}
    void deliver_status(StreamContext&, NetStreamHandle, std::span<const StatusPair>) override {}
    void deliver_script_data(StreamContext&, NetStreamHandle, std::string_view, const flv::Value&) override {}
    // The way the response gets into the task: the host in the context supplies the link through
    // which the download fetches and updates.
    std::unique_ptr<DownloadLink> download_link(StreamContext&, NetStreamHandle s) override {
      return std::make_unique<Link>(f_, s);
    }
    StreamFixture& f_;
  } host(f);
  std::optional<loader::LoaderTask> task;
  // The context is put together by hand because f.run would supply the fixture's own host; apart
  // from host, its parts are the fixture's.
  f.display.run([&](DisplayContext& dctx) {
    StreamContext ctx{dctx.mc, f.streams, f.audio, f.audio_manager, f.owners, f.video, f.navigator, f.ui,
                      f.root_url, f.redraw_needed, host};
    task = net_stream::start_load(ctx, *stream, Request{"huge.flv", NavigationMethod::Get, std::nullopt, {}});
  });
  std::optional<loader::TaskResult> done;
  // The task isn't handed to an executor, so the test polls it. Ten polls are the limit, and a
  // task that never finishes fails the ASSERT below.
  for (int i = 0; i < 10 && !done; ++i) done = task->poll();
  ASSERT_TRUE(done);
  // Only the bytes that really arrived count, whatever the hint said, and the announced length is
  // dropped at the end as for an ordinary download.
  EXPECT_EQ((*stream)->playback->buffer.len(), 3u);
  EXPECT_FALSE((*stream)->playback->expected_length);
}

TEST(NetStreamAppendData, AppendsActivatesOnceAndReportsBufferFull) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.make_stream(ctx.mc);
    std::vector<std::uint8_t> bytes(4, 9);
    net_stream::append_data(ctx, stream, bytes);
    // append_data empties the vector it is given, so it has to be refilled before the second call.
    // The buffer then holds 4 + 2 = 6 bytes.
    bytes.assign(2, 9);
    net_stream::append_data(ctx, stream, bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(stream->playback->buffer.len(), 6u);
    // Two appends, but one entry: activating a stream that is already listed doesn't list it
    // twice.
    EXPECT_THAT(f.streams.active(), ElementsAre(stream));
  });
  EXPECT_THAT(f.host.codes(), ElementsAre("NetStream.Buffer.Full", "NetStream.Buffer.Full"));
}

TEST(NetStreamStatus, AStreamWithoutAScriptObjectReportsNothing) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    // The same call on a stream that has a script object reports NetStream.Play.Start. With
    // monostate there is no object to report to, so the status list stays empty.
    net_stream::play(ctx, net_stream::make(ctx.mc, std::monostate{}), std::nullopt);
  });
  EXPECT_TRUE(f.host.statuses.empty());
}

// ----- what the script classes ask of a stream -----

TEST(NetStreamCounters, TheTotalIsTheAnnouncedLengthOnlyWhenItIsLarger) {
  struct Case {
    std::optional<std::size_t> announced;
    std::size_t total;
  };
  // Six bytes are loaded each time and the larger number wins: 100 against 6 gives 100, while 2 or
  // 0 against 6 gives 6. Without an announced length the loaded count is the total.
  for (const Case& c : {Case{0, 6}, Case{100, 100}, Case{2, 6}, Case{std::nullopt, 6}}) {
    StreamFixture f;
    f.run([&](StreamContext& ctx) {
      const NetStreamHandle stream = f.make_stream(ctx.mc);
      std::vector<std::uint8_t> bytes(6, 1);
      net_stream::append_data(ctx, stream, bytes);
      // Set after the append and by hand, as no download runs here that would announce a length.
      stream->playback->expected_length = c.announced;
      EXPECT_EQ(net_stream::bytes_loaded(stream), 6u);
      EXPECT_EQ(net_stream::bytes_total(stream), c.total) << c.announced.value_or(0);
    });
  }
}

TEST(NetStreamSeek, AQueuedSeekActivatesTheStreamAndReportsOnlyWhenAsked) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.make_stream(ctx.mc);
    // With false the position is stored and the stream activated, but no status goes out. The
    // single status expected below therefore comes from the second call.
    net_stream::queue_seek(ctx, stream, 2500.9, false);
    EXPECT_EQ(stream->playback->queued_seek, 2500.9);
    EXPECT_THAT(f.streams.active(), ElementsAre(stream));
    net_stream::queue_seek(ctx, stream, 2500.9, true);
  });
  // The stored position keeps its fraction (2500.9), while the text shows it cut to 2500, not
  // rounded to 2501.
  EXPECT_THAT(f.host.statuses,
              ElementsAre("description=Start Seeking 2500,level=status,code=NetStream.SeekStart.Notify"));
}

TEST(NetStreamPause, PauseAlwaysReportsWhileTogglingIsSilent) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.make_stream(ctx.mc);
    net_stream::toggle_pause(ctx, stream);
    EXPECT_TRUE(stream->playing);
    EXPECT_THAT(f.streams.active(), ElementsAre(stream));
    net_stream::toggle_pause(ctx, stream);
    EXPECT_FALSE(stream->playing);
    EXPECT_THAT(f.streams.active(), ElementsAre(stream)) << "a paused stream stays listed";
    // The stream is already paused by the second toggle, and pause still reports. This is the one
    // status expected below; resume and both toggles add none.
    net_stream::pause(ctx, stream);
    net_stream::resume(ctx, stream);
    EXPECT_TRUE(stream->playing);
  });
  EXPECT_THAT(f.host.statuses, ElementsAre("description=Pausing,level=status,code=NetStream.Pause.Notify"));
}

// ----- the stream manager and the attachment of a stream's sound -----

TEST(StreamManager, AStoppedStreamLeavesTheListOnItsTickAndTheOthersKeepTheirOrder) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    StreamManager::tick(ctx, 10);  // nothing listed: nothing happens
    const NetStreamHandle a = f.playing_stream(ctx, {});
    const NetStreamHandle b = f.playing_stream(ctx, {});
    const NetStreamHandle c = f.playing_stream(ctx, {});
    // Written directly instead of through pause or deactivate, so b is still listed when the tick
    // begins and the tick itself has to remove it.
    NetStreamHandle::write(ctx.mc, b).playing = false;
    StreamManager::tick(ctx, 10);
    EXPECT_THAT(f.streams.active(), ElementsAre(a, c));
  });
  EXPECT_TRUE(f.host.statuses.empty());
}

TEST(StreamManager, AStreamJoiningDuringTheTickIsAdvancedByTheNextOne) {
  StreamFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle late = f.playing_stream(ctx, testing::FlvWriter().bytes());
    // playing_stream also lists the stream, so it is taken off again; only the status handler
    // below may bring it back.
    f.streams.deactivate(late);
    const NetStreamHandle first = f.make_stream(ctx.mc);
    std::vector<std::uint8_t> bytes{'F'};
    net_stream::append_data(ctx, first, bytes);
    NetStreamHandle::write(ctx.mc, first).playing = true;
    f.host.on_status = [&](StreamContext& c, NetStreamHandle, const std::string&) { c.streams.activate(late); };
    // The first tick detects nothing (one byte); a queued seek reports, which
    // activates the late stream.
    first->playback->queued_seek = 0;
    StreamManager::tick(ctx, 10);
    // Still 0 although the stream joined during this tick. A tick that also walked the entries
    // added while it runs would give 10 here and 20 after the next one.
    EXPECT_EQ(late->playback->stream_time, 0);
    EXPECT_THAT(f.streams.active(), ElementsAre(first, late));
    StreamManager::tick(ctx, 10);
    EXPECT_EQ(late->playback->stream_time, 10);
  });
}

// Sets up the state that attaching and detaching must undo together: the instance and audio of the
// playback record, and the matching entry in the audio manager's list.
struct AttachFixture : StreamFixture {
  // A stream whose sound plays as the list's entry `instance`.
  NetStreamHandle sounding_stream(StreamContext& ctx, std::uint32_t instance) {
    const NetStreamHandle stream = make_stream(ctx.mc);
    stream->playback->sound_instance = ScriptedAudioBackend::instance(instance);
    stream->playback->audio = StreamAudio{Substream(stream->playback->buffer), {}, std::nullopt};
    // The entry matters: a sound missing from this list isn't stopped on detach, as the last test
    // shows.
    audio_manager.append(SoundInstance{.instance = ScriptedAudioBackend::instance(instance)});
    return stream;
  }
  DisplayObject clip(StreamContext& ctx) {
    return MovieClip::new_empty(ctx.mc, display.avm1_movie).as_display_object();
  }
};

TEST(NetStreamAttachAudio, StopsTheSoundResetsTheAudioAndRecordsTheClip) {
  AttachFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle other = f.sounding_stream(ctx, 0);
    const NetStreamHandle stream = f.sounding_stream(ctx, 1);
    const DisplayObject clip = f.clip(ctx);
    // Only instance 1 belongs to this stream, so it alone is stopped and unlisted; instance 0 of
    // the other stream goes on until its own detach.
    net_stream::attach_audio(ctx, stream, clip);
    EXPECT_THAT(f.audio.stopped, ElementsAre(ScriptedAudioBackend::instance(1)));
    ASSERT_EQ(f.audio_manager.size(), 1u);
    EXPECT_EQ(f.audio_manager.sounds()[0].instance, ScriptedAudioBackend::instance(0));
    EXPECT_FALSE(stream->playback->audio);
    EXPECT_EQ(stream->attached_clip, clip);

    net_stream::detach_audio(ctx, other);
    EXPECT_THAT(f.audio.stopped, ElementsAre(ScriptedAudioBackend::instance(1), ScriptedAudioBackend::instance(0)));
    EXPECT_EQ(f.audio_manager.size(), 0u);
    EXPECT_FALSE(other->attached_clip);
  });
}

TEST(NetStreamAttachAudio, ASoundNoLongerListedIsNotStoppedAgain) {
  AttachFixture f;
  f.run([&](StreamContext& ctx) {
    const NetStreamHandle stream = f.sounding_stream(ctx, 0);
    // Empties the list while the stream still holds its instance. Detaching must then skip the
    // stop but still reset the stream's audio.
    f.audio_manager.clear();
    net_stream::detach_audio(ctx, stream);
    EXPECT_TRUE(f.audio.stopped.empty());
    EXPECT_FALSE(stream->playback->audio);
  });
}

}  // namespace net_stream_tests
}  // namespace kestrune::test

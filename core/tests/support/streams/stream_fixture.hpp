#pragma once
// Net streams under test: the player's side of a stream context built from
// fakes. The host records every status report and script-data value; the
// video backend records registrations and frames; downloads fetch through a
// scripted navigator and run their updates in the fixture's arena.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/audio/audio_manager.hpp"
#include "core/runtime/backend/local_navigator.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_context.hpp"
#include "core/streams/stream_manager.hpp"
#include "display_fixture.hpp"
#include "scripted_audio.hpp"
#include "scripted_navigator.hpp"

namespace kestrune::testing {

class RecordingVideoBackend final : public VideoBackend {
public:
  struct Registration {
    std::uint32_t frames;
    std::pair<std::uint16_t, std::uint16_t> size;
    VideoCodec codec;
    friend bool operator==(const Registration&, const Registration&) = default;
  };
  base::Result<VideoStreamHandle, VideoError> register_video_stream(std::uint32_t frames,
                                                                    std::pair<std::uint16_t, std::uint16_t> size,
                                                                    VideoCodec codec, VideoDeblocking) override;
  base::Result<void, VideoError> configure_video_stream_decoder(VideoStreamHandle,
                                                                std::span<const std::uint8_t> config) override;
  base::Result<FrameDependency, VideoError> preload_video_stream_frame(VideoStreamHandle,
                                                                       const EncodedFrame& frame) override;
  base::Result<DecodedVideoFrame, VideoError> decode_video_stream_frame(VideoStreamHandle,
                                                                        const EncodedFrame& frame) override;

  std::vector<Registration> registrations;
  std::vector<std::uint32_t> preloaded;  // frame ids
  std::vector<std::uint32_t> decoded;
  // The bytes of each decoded frame.
  std::vector<std::vector<std::uint8_t>> decoded_data;
  std::vector<std::vector<std::uint8_t>> configurations;
  bool fail_registration = false;
  // Every decode fails as the null backend's does.
  bool fail_decoding = false;
};

class RecordingUi final : public NullUiBackend {
public:
  void display_unsupported_video(const std::string& url) override { unsupported.push_back(url); }
  std::vector<std::string> unsupported;
};

struct StreamFixture;

class RecordingStreamHost final : public StreamHost {
public:
  explicit RecordingStreamHost(StreamFixture& fixture) : fixture_(fixture) {}

  void deliver_status(StreamContext& context, NetStreamHandle stream, std::span<const StatusPair> pairs) override;
  void deliver_script_data(StreamContext& context, NetStreamHandle stream, std::string_view name,
                           const flv::Value& value) override;
  std::unique_ptr<DownloadLink> download_link(StreamContext& context, NetStreamHandle stream) override;

  // "key=value,key=value" per report.
  std::vector<std::string> statuses;
  // The codes alone, in order.
  std::vector<std::string> codes() const;
  // "name:<type number>" per value.
  std::vector<std::string> script_data;
  // Run after each report or value is recorded (handlers that call back in).
  std::function<void(StreamContext&, NetStreamHandle, const std::string& code)> on_status;
  std::function<void(StreamContext&, NetStreamHandle, std::string_view name)> on_script_data;

private:
  StreamFixture& fixture_;
};

struct StreamFixture {
  test::DisplayArena display;
  StreamManager streams;
  AudioManager audio_manager;
  ScriptedAudioBackend audio;
  DisplayListSoundOwners owners;
  RecordingVideoBackend video;
  ScriptedNavigator navigator;
  RecordingUi ui;
  RecordingStreamHost host{*this};
  // When set, downloads read local files through it instead.
  std::unique_ptr<LocalNavigatorBackend> local;
  std::string root_url = "file:///movies/dir/movie.swf";
  bool redraw_needed = false;

  NavigatorBackend& active_navigator() { return local ? static_cast<NavigatorBackend&>(*local) : navigator; }
  StreamContext context(gc::Mutation& mc);
  // Runs `f(StreamContext&)` in one mutation.
  template <class F>
  void run(F&& f) {
    display.run([&](DisplayContext& ctx) {
      StreamContext context = this->context(ctx.mc);
      f(context);
    });
  }
  // A stream whose script object stands for an AVM1 or an AS3 object.
  NetStreamHandle make_stream(gc::Mutation& mc, bool avm2 = false);
  // A playing stream holding `bytes`, its download complete.
  NetStreamHandle playing_stream(StreamContext& context, const std::vector<std::uint8_t>& bytes, bool avm2 = false);
  // Polls the spawned download tasks until they end (at most `rounds` rounds).
  void run_downloads(int rounds = 100) {
    loader::LocalExecutor& executor = local ? *local->executor() : navigator.executor();
    for (int i = 0; i < rounds && executor.run_once() > 0; ++i) {
    }
  }
};

}  // namespace kestrune::testing

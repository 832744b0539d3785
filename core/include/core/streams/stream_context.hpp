#pragma once
// What net-stream playback borrows from the player for one update, and the
// host through which it reaches what lies above it: the two script machines
// (status reports and script data) and the player itself (a download task's
// fetch and its later updates). The player builds both from its update
// context; tests build them from fakes.
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "core/audio/sound_instance.hpp"
#include "core/audio/sound_owners.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/backend/video.hpp"
#include "core/streams/net_stream.hpp"
#include "flv/script.hpp"
#include "gc/gc.hpp"

namespace kestrune {

class StreamManager;
struct StreamContext;

// A running download's way back into the player. Each call locks the player
// for its own length only.
class DownloadLink {
public:
  virtual ~DownloadLink() = default;
  // The player's fetch of `request` (its URL rules applied).
  virtual FetchFuture fetch(Request request) = 0;
  // Runs `step` in an update, with the stream the task was made for.
  virtual void update(const std::function<void(StreamContext&, NetStreamHandle)>& step) = 0;
};

class StreamHost {
public:
  virtual ~StreamHost() = default;
  // One status report to the stream's script object (AVM1 onStatus on the
  // root clip, or an AS3 NetStatusEvent).
  virtual void deliver_status(StreamContext& context, NetStreamHandle stream, std::span<const StatusPair> pairs) = 0;
  // One named value of a script-data tag, as a call of the method of that
  // name on the AVM1 stream object or the AS3 client.
  virtual void deliver_script_data(StreamContext& context, NetStreamHandle stream, std::string_view name,
                                   const flv::Value& value) = 0;
  // What a download task of the stream holds: the player, and the stream kept
  // alive as a root of the arena while the task lives.
  virtual std::unique_ptr<DownloadLink> download_link(StreamContext& context, NetStreamHandle stream) = 0;
};

// Hears nothing and downloads nothing: for streams fed by hand, with no
// script to tell (benchmarks, fuzzing).
class NullStreamHost final : public StreamHost {
public:
  void deliver_status(StreamContext&, NetStreamHandle, std::span<const StatusPair>) override {}
  void deliver_script_data(StreamContext&, NetStreamHandle, std::string_view, const flv::Value&) override {}
  std::unique_ptr<DownloadLink> download_link(StreamContext&, NetStreamHandle) override { return nullptr; }
};

struct StreamContext {
  gc::Mutation& mc;
  StreamManager& streams;
  AudioBackend& audio;
  AudioManager& audio_manager;
  const SoundOwners& sound_owners;
  VideoBackend& video;
  NavigatorBackend& navigator;
  UiBackend& ui;
  // The URL relative stream names are joined onto; empty before a movie.
  std::string_view root_url;
  bool& redraw_needed;
  StreamHost& host;
};

}  // namespace kestrune

#pragma once
// Net streams inside the player: the stream context of an update, over a host
// that reports to the script machines and runs download steps in the player,
// and the tick hook that advances the active streams.
#include <utility>

#include "core/player/engine_hooks.hpp"
#include "core/player/update_context.hpp"
#include "core/streams/stream_context.hpp"

namespace kestrune::streams_player {

// Status reports and script data to the stream's object of either machine,
// on the root clip for AVM1; download links holding the player and the
// stream as a root of the arena.
class UpdateStreamHost final : public StreamHost {
public:
  explicit UpdateStreamHost(UpdateContext& update) : update_(update) {}

  void deliver_status(StreamContext& context, NetStreamHandle stream, std::span<const StatusPair> pairs) override;
  void deliver_script_data(StreamContext& context, NetStreamHandle stream, std::string_view name,
                           const flv::Value& value) override;
  std::unique_ptr<DownloadLink> download_link(StreamContext& context, NetStreamHandle stream) override;

private:
  UpdateContext& update_;
};

// The stream context lent over `update`; `host` must be built over the same.
StreamContext stream_context(UpdateContext& update, UpdateStreamHost& host);

// Runs `f(StreamContext&)` over the update.
template <class F>
decltype(auto) with_stream_context(UpdateContext& update, F&& f) {
  UpdateStreamHost host(update);
  StreamContext context = stream_context(update, host);
  return std::forward<F>(f)(context);
}

// The player's tick of its active streams.
void install_hooks(EngineHooks& hooks);

}  // namespace kestrune::streams_player

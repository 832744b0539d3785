/*
 * Keeps a list of active streams without duplicates and ticks them from a copy of it, because a
 * stream's tick may activate or deactivate streams while the loop runs.
 */
#include "core/streams/stream_manager.hpp"

#include <algorithm>

#include "core/streams/stream_context.hpp"

namespace kestrune {

void StreamManager::activate(NetStreamHandle stream) {
  if (std::ranges::find(active_, stream) == active_.end()) active_.push_back(stream);
}

void StreamManager::deactivate(NetStreamHandle stream) { std::erase(active_, stream); }

void StreamManager::tick(StreamContext& context, double dt_ms) {
  const std::vector<NetStreamHandle> listed = context.streams.active();
  for (const NetStreamHandle stream : listed) net_stream::tick(context, stream, dt_ms);
}

}  // namespace kestrune

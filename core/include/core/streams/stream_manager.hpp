#pragma once
// The player's active net streams: each is advanced once per player tick by
// the tick's elapsed time, in the order it became active. A stream joins the
// list when it is played, receives data or has a seek queued, and leaves it
// on its first tick after it stopped playing.
#include <vector>

#include "core/streams/net_stream.hpp"
#include "gc/gc.hpp"

namespace kestrune {

struct StreamContext;

class StreamManager {
public:
  const std::vector<NetStreamHandle>& active() const { return active_; }
  // Appends the stream unless it is listed.
  void activate(NetStreamHandle stream);
  // Removes it, keeping the order of the others.
  void deactivate(NetStreamHandle stream);

  // Every stream listed when the tick began, in order: a stream that joins
  // during the tick is first advanced by the next one.
  static void tick(StreamContext& context, double dt_ms);

  void trace(gc::Tracer& tracer) const { tracer.trace(active_); }

private:
  std::vector<NetStreamHandle> active_;
};

}  // namespace kestrune

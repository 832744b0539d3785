#pragma once
// The player's socket pump: once per tick, what the connections reported is
// delivered to the sockets' script objects, in arrival order.
#include <cstddef>

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::socket {

// A socket whose owner lets more than this many received bytes wait unread
// (an XMLSocket peer that never sends a zero byte, an AS3 socket never read)
// is closed, as if its peer had closed it.
inline constexpr std::size_t kMaxBufferedBytes = std::size_t{16} << 20;

// Takes every waiting event at once. An event whose handle is stale is
// dropped. Connect: "onConnect" with the outcome, or "connect" / "ioError"
// (#2031); a failed entry is then removed. Close: the entry is removed and
// its owner's buffers emptied, then "onClose" / "close". Data: an XMLSocket
// gets "onData" once per zero-ended message, the rest kept; an AS3 socket
// buffers the bytes and gets "socketData".
void handle_socket_events(UpdateContext& context);

}  // namespace kestrune::socket

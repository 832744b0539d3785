#pragma once
// The data of an XMLSocket object: its entry in the player's socket table
// (set when it connects, cleared when it closes), the bytes received and not
// yet delivered as messages, and the connection time-out.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/runtime/sockets.hpp"
#include "gc/cell.hpp"

namespace kestrune::avm1 {

struct XmlSocketRecord {
  static constexpr std::uint32_t kDefaultTimeoutMs = 20000;

  std::optional<SocketHandle> handle;
  std::vector<std::uint8_t> read_buffer;
  std::uint32_t timeout_ms = kDefaultTimeoutMs;

  void trace(gc::Tracer&) const {}
};

}  // namespace kestrune::avm1

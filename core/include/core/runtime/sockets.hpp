#pragma once
// The player's socket table and the channel on which the navigator reports
// what happened to a socket. The socket records themselves (their script
// objects, buffers, state machine) belong to the networking code; the player
// only owns the table, the channel, and closing everything when the root movie
// is replaced.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/runtime/slot_map.hpp"

namespace kestrune {

struct SocketHandle {
  SlotKey key;
  friend bool operator==(const SocketHandle&, const SocketHandle&) = default;
};

enum class ConnectionState : std::uint8_t { Connected, Failed, TimedOut };

struct SocketAction {
  enum class Kind : std::uint8_t { Connect, Data, Close };
  Kind kind = Kind::Connect;
  SocketHandle handle;
  ConnectionState state = ConnectionState::Failed;
  std::vector<std::uint8_t> data;
};

// The receiving end lives in the player; senders are handed to the navigator.
// Sending on a channel whose receiver is gone is a broken invariant.
class SocketActionChannel {
public:
  class Sender {
  public:
    void send(SocketAction action) const;

  private:
    friend class SocketActionChannel;
    explicit Sender(std::weak_ptr<std::deque<SocketAction>> queue) : queue_(std::move(queue)) {}
    std::weak_ptr<std::deque<SocketAction>> queue_;
  };

  SocketActionChannel() : queue_(std::make_shared<std::deque<SocketAction>>()) {}
  Sender sender() const { return Sender(queue_); }
  std::optional<SocketAction> try_receive();

private:
  std::shared_ptr<std::deque<SocketAction>> queue_;
};

// One open socket as the player's table keeps it. `release` drops the target's
// read buffer and the connection handle (set by the networking code).
struct SocketEntry {
  std::function<void()> release;
};

class Sockets {
public:
  SocketHandle add(SocketEntry entry) { return SocketHandle{table_.insert(std::move(entry))}; }
  // Empties the table; each socket's read buffer is cleared and its connection
  // released. The channel stays.
  void close_all();

  std::size_t size() const { return table_.size(); }
  SocketActionChannel& channel() { return channel_; }

private:
  SlotMap<SocketEntry> table_;
  SocketActionChannel channel_;
};

}  // namespace kestrune

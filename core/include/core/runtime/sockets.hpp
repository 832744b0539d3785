#pragma once
// The player's socket table and the channel on which the navigator reports
// what happened to a socket. The socket records themselves (their script
// objects, buffers, state machine) belong to the networking code; the player
// only owns the table, the channel, and closing everything when the root movie
// is replaced.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime/slot_map.hpp"
#include "gc/dynamic_root.hpp"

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

class NavigatorBackend;

// One open socket as the player's table keeps it. `release` drops the target's
// read buffer and the connection handle (set by the networking code).
struct SocketEntry {
  std::function<void()> release;
  // The script object that hears the socket's events, kept alive by the entry.
  std::optional<gc::DynamicRoot<gc::Object>> target;
  bool connected = false;
  // Bytes the script sent, in order, not yet written to the connection.
  std::deque<std::vector<std::uint8_t>> outgoing;
};

class Sockets {
public:
  SocketHandle add(SocketEntry entry) { return SocketHandle{table_.insert(std::move(entry))}; }
  // A new entry for an ActionScript 1/2 socket object, which the navigator is
  // asked to connect; the outcome arrives later on the channel.
  SocketHandle connect_avm1(NavigatorBackend& navigator, gc::DynamicRoot<gc::Object> target, const std::string& host,
                            std::uint16_t port, std::chrono::milliseconds timeout);
  SocketEntry* get(SocketHandle handle) { return table_.get(handle.key); }
  // Queues the bytes on a live entry; nothing for a stale handle.
  void send(SocketHandle handle, std::vector<std::uint8_t> bytes);
  // Removes a live entry and releases it; nothing for a stale handle.
  void close(SocketHandle handle);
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

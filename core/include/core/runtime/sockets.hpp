#pragma once
// The player's socket table and the channels between it and the connections
// the navigator runs: one event channel on which every connection reports
// what happened to it, and one outgoing channel per socket carrying the bytes
// the script sent. The script objects and their buffers belong to the
// networking code; the table holds each socket's owner, its outgoing channel
// and its connected flag.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/runtime/slot_map.hpp"
#include "gc/dynamic_root.hpp"

namespace kestrune {

struct SocketHandle {
  SlotKey key;
  friend bool operator==(const SocketHandle&, const SocketHandle&) = default;
};

// What a connection attempt came to. The player treats every value but
// Connected (0) as a failure.
enum class ConnectionState : std::uint8_t { Connected = 0, Failed = 1, TimedOut = 2 };

struct SocketAction {
  enum class Kind : std::uint8_t { Connect, Data, Close };
  Kind kind = Kind::Connect;
  SocketHandle handle;
  ConnectionState state = ConnectionState::Failed;
  std::vector<std::uint8_t> data;
};

// The receiving end lives in the player; senders are handed to the navigator,
// whose connections may run on other threads.
// Sending on a channel whose receiver is gone is a broken invariant.
class SocketActionChannel {
  struct Queue {
    std::mutex mutex;
    std::deque<SocketAction> actions;
  };

public:
  class Sender {
  public:
    void send(SocketAction action) const;

  private:
    friend class SocketActionChannel;
    explicit Sender(std::weak_ptr<Queue> queue) : queue_(std::move(queue)) {}
    std::weak_ptr<Queue> queue_;
  };

  SocketActionChannel() : queue_(std::make_shared<Queue>()) {}
  Sender sender() const { return Sender(queue_); }
  std::optional<SocketAction> try_receive();
  // Everything waiting, in arrival order, taken at once.
  std::vector<SocketAction> take_all();

private:
  std::shared_ptr<Queue> queue_;
};

// The bytes a script sent on one socket, on their way to its connection. The
// player offers without waiting; the connection waits for them. Either end
// may close it: the player when the socket's entry goes, the connection when
// it ends.
class SocketOutgoing {
public:
  // False when the channel is closed: the bytes are dropped.
  bool offer(std::vector<std::uint8_t> bytes);
  // The next chunk, waiting at most `wait`; none on a time-out, or once the
  // channel is closed and empty.
  std::optional<std::vector<std::uint8_t>> wait_next(std::chrono::milliseconds wait);
  void close();
  bool closed() const;

private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::vector<std::uint8_t>> chunks_;
  bool closed_ = false;
};

class NavigatorBackend;

enum class SocketOwnerKind : std::uint8_t { Avm1, Avm2 };

// Empties a socket owner's buffers, inside a mutation.
using SocketRelease = std::function<void(gc::Mutation&)>;

// One socket as the player's table keeps it. `release` empties the owner's
// buffers (set by the networking code); removing the entry also closes its
// outgoing channel, so the connection learns that the socket is gone.
struct SocketEntry {
  SocketOwnerKind kind = SocketOwnerKind::Avm1;
  SocketRelease release;
  // The script object that hears the socket's events, kept alive by the entry.
  std::optional<gc::DynamicRoot<gc::Object>> target;
  std::shared_ptr<SocketOutgoing> outgoing;
  bool connected = false;
};

// What a connect is given: the owner, the host (cut at its first NUL before
// the navigator sees it), the port, the owner's time-out in milliseconds, the
// handle the owner held (its entry is removed) and what empties the owner's
// buffers.
struct SocketConnect {
  gc::DynamicRoot<gc::Object> target;
  std::string_view host;
  std::uint16_t port = 0;
  std::uint32_t timeout_ms = 0;
  std::optional<SocketHandle> previous;
  SocketRelease release;
};

// A time-out in milliseconds as whole seconds plus nanoseconds.
std::chrono::nanoseconds socket_timeout(std::uint32_t timeout_ms);

class Sockets {
public:
  SocketHandle add(SocketEntry entry) { return SocketHandle{table_.insert(std::move(entry))}; }
  // A new entry for an ActionScript 1/2 or 3 socket object, which the
  // navigator is asked to connect; the outcome arrives later on the channel.
  SocketHandle connect_avm1(gc::Mutation& mc, NavigatorBackend& navigator, SocketConnect request);
  SocketHandle connect_avm2(gc::Mutation& mc, NavigatorBackend& navigator, SocketConnect request);
  SocketEntry* get(SocketHandle handle) { return table_.get(handle.key); }
  // Whether the handle names a live entry whose connection succeeded.
  bool is_connected(SocketHandle handle) const;
  // Offers the bytes to a live entry's connection; a refusal is logged, a
  // stale handle drops them silently.
  void send(SocketHandle handle, std::vector<std::uint8_t> bytes);
  // Removes a live entry and releases it; nothing for a stale handle.
  void close(gc::Mutation& mc, SocketHandle handle);
  // Empties the table; each socket's buffers are emptied and its connection
  // released. The channel stays.
  void close_all(gc::Mutation& mc);

  std::size_t size() const { return table_.size(); }
  SocketActionChannel& channel() { return channel_; }

private:
  SocketHandle connect(gc::Mutation& mc, SocketOwnerKind kind, NavigatorBackend& navigator, SocketConnect request);

  SlotMap<SocketEntry> table_;
  SocketActionChannel channel_;
};

}  // namespace kestrune

/*
 * Keeps the table of script sockets and the queues that join them to the navigator backend. Bytes
 * to send go through Sockets::send into the entry's SocketOutgoing, where wait_next hands them
 * out; news of the connection comes back as SocketAction values through the channel. Both queues
 * are guarded by mutexes, so their two ends may run on different threads. Sending to or closing a
 * handle whose entry is gone does nothing.
 */
#include "core/runtime/sockets.hpp"

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {

namespace {
constexpr std::string_view kLogTarget = "kestrune_core::socket";

void release_entry(gc::Mutation& mc, SocketEntry& entry) {
  // Closing comes first so that a thread blocked in wait_next wakes up and no further bytes are
  // accepted.
  if (entry.outgoing) entry.outgoing->close();
  if (entry.release) entry.release(mc);
}
}  // namespace

void SocketActionChannel::Sender::send(SocketAction action) const {
  // The lock fails once the channel's queue has been destroyed, and sending after that is fatal.
  auto queue = queue_.lock();
  if (!queue) [[unlikely]]
    base::fatal("working channel send");
  const std::lock_guard lock(queue->mutex);
  queue->actions.push_back(std::move(action));
}

std::optional<SocketAction> SocketActionChannel::try_receive() {
  const std::lock_guard lock(queue_->mutex);
  if (queue_->actions.empty()) return std::nullopt;
  SocketAction action = std::move(queue_->actions.front());
  queue_->actions.pop_front();
  return action;
}

// Empties the queue under one lock; actions sent while the caller works through the result wait
// for the next call.
std::vector<SocketAction> SocketActionChannel::take_all() {
  const std::lock_guard lock(queue_->mutex);
  std::vector<SocketAction> actions(std::make_move_iterator(queue_->actions.begin()),
                                    std::make_move_iterator(queue_->actions.end()));
  queue_->actions.clear();
  return actions;
}

bool SocketOutgoing::offer(std::vector<std::uint8_t> bytes) {
  {
    const std::lock_guard lock(mutex_);
    // Checked under the mutex that close() also takes, so no chunk gets in once the queue is
    // closed.
    if (closed_) return false;
    chunks_.push_back(std::move(bytes));
  }
  ready_.notify_one();
  return true;
}

std::optional<std::vector<std::uint8_t>> SocketOutgoing::wait_next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, wait, [&] { return closed_ || !chunks_.empty(); });
  // Tests the chunks and not closed_, so data queued before close() is still handed out. An empty
  // result means a timeout or a drained, closed queue; closed() tells them apart.
  if (chunks_.empty()) return std::nullopt;
  std::vector<std::uint8_t> chunk = std::move(chunks_.front());
  chunks_.pop_front();
  return chunk;
}

void SocketOutgoing::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

bool SocketOutgoing::closed() const {
  const std::lock_guard lock(mutex_);
  return closed_;
}

std::chrono::nanoseconds socket_timeout(std::uint32_t timeout_ms) {
  // 2500 ms becomes 2 s plus 500,000,000 ns.
  return std::chrono::seconds(timeout_ms / 1000) +
         std::chrono::nanoseconds(std::uint64_t{timeout_ms % 1000} * 1'000'000);
}

SocketHandle Sockets::connect(gc::Mutation& mc, SocketOwnerKind kind, NavigatorBackend& navigator,
                              SocketConnect request) {
  SocketEntry entry;
  entry.kind = kind;
  entry.target = std::move(request.target);
  entry.release = std::move(request.release);
  entry.outgoing = std::make_shared<SocketOutgoing>();
  std::shared_ptr<SocketOutgoing> outgoing = entry.outgoing;
  // The entry must be in the table before the navigator is called, because the backend is given
  // its handle. The outgoing pointer was copied above since the entry is moved away here.
  const SocketHandle handle = add(std::move(entry));
  const std::string_view host = request.host.substr(0, request.host.find('\0'));
  navigator.connect_socket(std::string(host), request.port, socket_timeout(request.timeout_ms), handle,
                           std::move(outgoing), channel_.sender());
  // The old entry goes after the new one is in: its slot is not the new one's,
  // so whatever its connection still reports names nothing.
  if (request.previous) close(mc, *request.previous);
  return handle;
}

SocketHandle Sockets::connect_avm1(gc::Mutation& mc, NavigatorBackend& navigator, SocketConnect request) {
  return connect(mc, SocketOwnerKind::Avm1, navigator, std::move(request));
}

SocketHandle Sockets::connect_avm2(gc::Mutation& mc, NavigatorBackend& navigator, SocketConnect request) {
  return connect(mc, SocketOwnerKind::Avm2, navigator, std::move(request));
}

bool Sockets::is_connected(SocketHandle handle) const {
  const SocketEntry* entry = table_.get(handle.key);
  return entry && entry->connected;
}

void Sockets::send(SocketHandle handle, std::vector<std::uint8_t> bytes) {
  SocketEntry* entry = get(handle);
  if (!entry) return;
  if (!entry->outgoing || !entry->outgoing->offer(std::move(bytes)))
    base::log::error(kLogTarget, "Failed to send data to socket: {}", "the connection is closed");
}

void Sockets::close(gc::Mutation& mc, SocketHandle handle) {
  // The entry leaves the table before its release callback runs, so a second close of the same
  // handle finds nothing.
  if (auto entry = table_.remove(handle.key)) release_entry(mc, *entry);
}

void Sockets::close_all(gc::Mutation& mc) {
  table_.drain([&mc](SocketEntry entry) { release_entry(mc, entry); });
}

}  // namespace kestrune

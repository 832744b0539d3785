#include "core/runtime/sockets.hpp"

#include "base/fatal.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {

void SocketActionChannel::Sender::send(SocketAction action) const {
  auto queue = queue_.lock();
  if (!queue) [[unlikely]]
    base::fatal("working channel send");
  queue->push_back(std::move(action));
}

std::optional<SocketAction> SocketActionChannel::try_receive() {
  if (queue_->empty()) return std::nullopt;
  SocketAction action = std::move(queue_->front());
  queue_->pop_front();
  return action;
}

SocketHandle Sockets::connect_avm1(NavigatorBackend& navigator, gc::DynamicRoot<gc::Object> target,
                                  const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
  SocketEntry entry;
  entry.target = std::move(target);
  const SocketHandle handle = add(std::move(entry));
  navigator.connect_socket(host, port, timeout, handle, channel_.sender());
  return handle;
}

void Sockets::send(SocketHandle handle, std::vector<std::uint8_t> bytes) {
  if (SocketEntry* entry = get(handle)) entry->outgoing.push_back(std::move(bytes));
}

void Sockets::close(SocketHandle handle) {
  if (auto entry = table_.remove(handle.key); entry && entry->release) entry->release();
}

void Sockets::close_all() {
  table_.drain([](SocketEntry entry) {
    if (entry.release) entry.release();
  });
}

}  // namespace kestrune

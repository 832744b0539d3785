#include "core/runtime/sockets.hpp"

#include "base/fatal.hpp"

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

void Sockets::close_all() {
  table_.drain([](SocketEntry entry) {
    if (entry.release) entry.release();
  });
}

}  // namespace kestrune

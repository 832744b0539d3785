#include "loopback_sockets.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrune::testing {

namespace {

// Bounds each idle wait: a silent connection notices stopping, or newly queued script bytes, only
// when its poll returns, up to 100 ms later.
constexpr int kPollMs = 100;

// Port and address are stored in network byte order. Port 0 leaves the choice of a free port to
// the system at bind.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A connected socket, or -1 when the connection fails or takes longer than
// `timeout`.
int connect_loopback(std::uint16_t port, std::chrono::nanoseconds timeout) {
  // Non-blocking, so that connect returns at once and the poll below can limit the wait.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  pollfd p{fd, POLLOUT, 0};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
  int error = 0;
  socklen_t length = sizeof error;
  // A poll result of 0 is a time-out. A refused connection also wakes the poll, so SO_ERROR has to
  // tell success from failure. The wait is capped at 2000 ms: a timeout of 5 s waits 2 s, one of
  // 300 ms waits 300 ms.
  if (::poll(&p, 1, static_cast<int>(std::min<long long>(ms, 2000))) != 1 ||
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and
    // end the test process instead of returning an error.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, kPollMs);
      continue;
    }
    if (n <= 0) return false;
    // send may take only part of the data, so the loop goes on with the rest.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Until the peer closes, the socket's entry goes, or the navigator stops:
// received bytes become Data, the end a Close, the script's bytes are written.
void run_connection(int fd, SocketHandle handle, const std::shared_ptr<SocketOutgoing>& outgoing,
                    const SocketActionChannel::Sender& sender, const std::atomic<bool>& stopping) {
  std::uint8_t buffer[4096];
  while (!stopping) {
    // The zero wait keeps an empty queue from delaying the receive below. Chunks handed out here
    // are written before closed() is tested.
    while (auto chunk = outgoing->wait_next(std::chrono::milliseconds(0))) {
      if (!write_all(fd, chunk->data(), chunk->size())) break;
    }
    if (outgoing->closed()) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // Tested again because the script may have closed, or stop() begun, during the poll; what was
    // received is then dropped unreported.
    if (stopping || outgoing->closed()) break;
    // Zero is the peer's orderly end and a negative value an error; both are reported as Close.
    // Leaving through the other breaks reports nothing.
    if (n <= 0) {
      sender.send(SocketAction{SocketAction::Kind::Close, handle, ConnectionState::Failed, {}});
      break;
    }
    sender.send(SocketAction{SocketAction::Kind::Data, handle, ConnectionState::Connected,
                             std::vector<std::uint8_t>(buffer, buffer + n)});
  }
  // Bytes the script sends from now on have nowhere to go.
  outgoing->close();
  ::close(fd);
}

}  // namespace

void LoopbackNavigator::connect_socket(const std::string& host, std::uint16_t port, std::chrono::nanoseconds timeout,
                                       SocketHandle handle, std::shared_ptr<SocketOutgoing> outgoing,
                                       const SocketActionChannel::Sender& sender) {
  // The text is compared literally, so "localhost" fails too. The failure is sent from the calling
  // thread and no worker starts.
  if (host != "127.0.0.1") {
    sender.send(SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Failed, {}});
    return;
  }
  const std::lock_guard lock(mutex_);
  // The worker holds its own copy of the sender, as the caller's reference may end before the
  // thread does. It also uses this navigator's flag, so the navigator must outlive it.
  workers_.emplace_back([this, port, timeout, handle, outgoing = std::move(outgoing), sender] {
    const int fd = connect_loopback(port, timeout);
    // A stop during the connect ends the worker without any report; only the descriptor is left to
    // close.
    if (stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    sender.send(SocketAction{
        SocketAction::Kind::Connect, handle, fd >= 0 ? ConnectionState::Connected : ConnectionState::Failed, {}});
    if (fd >= 0) run_connection(fd, handle, outgoing, sender, stopping_);
  });
}

void LoopbackNavigator::stop() {
  stopping_ = true;
  std::vector<std::thread> workers;
  {
    const std::lock_guard lock(mutex_);
    // Swapping under the lock lets the joins run without it, and a second stop(), such as the
    // destructor's, finds an empty list.
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
}

// A chunk of 0 means the whole greeting in one write. The size is read from greeting_, which is
// initialised first, not from the moved parameter.
EchoServer::EchoServer(std::vector<std::uint8_t> greeting, std::size_t chunk)
    : greeting_(std::move(greeting)), chunk_(chunk == 0 ? greeting_.size() : chunk) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(0);
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  // If any step fails, port() stays 0 and no acceptor thread starts. getsockname is needed to
  // learn the port the system chose.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
    return;
  port_ = ntohs(bound.sin_port);
  acceptor_ = std::thread([this] {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) <= 0) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      const std::lock_guard lock(mutex_);
      connections_.emplace_back([this, connection] { serve(connection); });
    }
  });
}

void EchoServer::serve(int connection) {
  // A greeting of 10 bytes with a chunk of 4 goes out as 4, 4 and 2 bytes. An empty greeting skips
  // the loop, so a chunk_ of 0 never has to advance it.
  for (std::size_t at = 0; at < greeting_.size(); at += chunk_) {
    if (!write_all(connection, greeting_.data() + at, std::min(chunk_, greeting_.size() - at))) break;
  }
  std::uint8_t buffer[4096];
  while (!stopping_) {
    pollfd p{connection, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0 || !write_all(connection, buffer, static_cast<std::size_t>(n))) break;
  }
  ::close(connection);
}

void EchoServer::stop() {
  stopping_ = true;
  // The acceptor must end first: after that no connection thread can be added behind the swap, and
  // nothing polls the listener when it is closed.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> connections;
  {
    const std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) connection.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

}  // namespace kestrune::testing

#pragma once
// Real TCP for the socket tests, kept on this machine: a navigator that
// connects to 127.0.0.1 only (any other host fails at once), one worker
// thread per connection polling with 100 ms time-outs, and an echo server
// on an ephemeral loopback port. Call stop() on both before the player that
// uses the navigator is destroyed: a worker must not report to a channel
// that is gone.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/runtime/backend/navigator.hpp"

namespace kestrune::testing {

class LoopbackNavigator final : public NullNavigatorBackend {
public:
  ~LoopbackNavigator() override { stop(); }

  void connect_socket(const std::string& host, std::uint16_t port, std::chrono::nanoseconds timeout,
                      SocketHandle handle, std::shared_ptr<SocketOutgoing> outgoing,
                      const SocketActionChannel::Sender& sender) override;
  // Ends every worker and waits for it.
  void stop();

private:
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

// Answers no connect: the test reports what the connections would, on the
// player's channel, for the handles recorded here.
class HoldingNavigator final : public NullNavigatorBackend {
public:
  struct Connect {
    std::string host;
    std::uint16_t port;
    std::chrono::nanoseconds timeout;
    SocketHandle handle;
    std::shared_ptr<SocketOutgoing> outgoing;
  };
  void connect_socket(const std::string& host, std::uint16_t port, std::chrono::nanoseconds timeout,
                      SocketHandle handle, std::shared_ptr<SocketOutgoing> outgoing,
                      const SocketActionChannel::Sender&) override {
    connects.push_back({host, port, timeout, handle, std::move(outgoing)});
  }
  std::vector<Connect> connects;
};

// Sends back what each connection sends it; with a greeting, first sends
// that, `chunk` bytes per write.
class EchoServer {
public:
  explicit EchoServer(std::vector<std::uint8_t> greeting = {}, std::size_t chunk = 0);
  ~EchoServer() { stop(); }
  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;

  std::uint16_t port() const { return port_; }
  void stop();

private:
  void serve(int connection);

  std::vector<std::uint8_t> greeting_;
  std::size_t chunk_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace kestrune::testing

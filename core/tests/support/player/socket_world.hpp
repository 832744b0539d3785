#pragma once
// A test player over a real AS3 movie with a navigator of the test's choice,
// for the socket classes: scripts run in the movie's domain, the socket pump
// is ticked until a condition holds, and the events a test's listener
// records land in `heard`.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"

namespace kestrune::testing {

template <class Navigator>
class SocketWorld {
public:
  // `listener_target` is where the test's event listener writes: it points at
  // `heard` for the world's life.
  SocketWorld(const char* movie, std::vector<std::string>*& listener_target) : listener_target_(listener_target) {
    movie_ = real_movie(movie);
    player_ = make_test_player([&](PlayerBuilder& b) {
      auto navigator = std::make_unique<Navigator>();
      navigator_ = navigator.get();
      b.with_movie(movie_).with_navigator(std::move(navigator));
    });
    player_.lock()->run_frame();
    listener_target_ = &heard;
  }
  ~SocketWorld() { listener_target_ = nullptr; }
  SocketWorld(const SocketWorld&) = delete;
  SocketWorld& operator=(const SocketWorld&) = delete;

  void in_movie(const std::function<void(avm2::Context&)>& body) {
    player_.lock()->with_context([&](UpdateContext& update) {
      avm2::Context cx = avm2::player_context(update, avm2::movie_domain(update.avm2, movie_));
      body(cx);
    });
  }
  // One tick: the socket pump runs.
  void tick() { player_.lock()->tick(0.0); }
  // Ticks until `done`; whether it came true. The loopback peer's threads
  // answer when the machine lets them: the deadline only ends a hung test.
  bool tick_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      tick();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void report(SocketAction action) {
    player_.lock()->with_context(
        [&](UpdateContext& update) { update.sockets.channel().sender().send(std::move(action)); });
  }
  std::size_t entries() {
    std::size_t n = 0;
    player_.lock()->with_context([&](UpdateContext& update) { n = update.sockets.size(); });
    return n;
  }
  Navigator& navigator() { return *navigator_; }
  std::vector<std::string> heard;

private:
  std::vector<std::string>*& listener_target_;
  std::shared_ptr<const SwfMovie> movie_;
  Navigator* navigator_ = nullptr;
  TestPlayer player_;
};

}  // namespace kestrune::testing

// XMLSocket events through the player's socket pump: messages cut at zero
// bytes with the rest kept, the null navigator's failure, events of a
// replaced or closed socket ignored, the buffer limit, and real bytes over a
// loopback connection.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "movie_clip_scene.hpp"
#include "runtime/loopback_sockets.hpp"

namespace kestrune::avm1::testing {
namespace {

using kestrune::testing::EchoServer;
using kestrune::testing::HoldingNavigator;
using kestrune::testing::LoopbackNavigator;

// `s`, an XMLSocket whose callbacks trace what they hear.
void make_socket(Code& c) {
  set(c, "s", [](Code& k) { k.push_int(0).push_str("XMLSocket").op(ActionCode::NewObject); });
  Code on_data;
  on_data.push_str("data [").push_str("m").op(ActionCode::GetVariable).op(ActionCode::Add2);
  on_data.push_str("]").op(ActionCode::Add2).op(ActionCode::Trace);
  set_member(c, var("s"), "onData", [on_data](Code& k) { k.define_function("", {"m"}, on_data); });
  Code on_connect;
  on_connect.push_str("connect ").push_str("ok").op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
  set_member(c, var("s"), "onConnect", [on_connect](Code& k) { k.define_function("", {"ok"}, on_connect); });
  Code on_close;
  on_close.push_str("close").op(ActionCode::Trace);
  set_member(c, var("s"), "onClose", function(on_close));
}

template <class Navigator>
class SocketScene {
public:
  SocketScene()
      : scene_(8, {}, [this](PlayerBuilder& builder) {
          auto navigator = std::make_unique<Navigator>();
          navigator_ = navigator.get();
          builder.with_navigator(std::move(navigator));
        }) {}

  Traces connect(const std::string& host, double port) {
    return scene_.run([&](Code& c) {
      make_socket(c);
      testing::run(c, call(var("s"), "connect", {s(host), n(port)}));
    });
  }
  Traces run(const std::function<void(Code&)>& code) { return scene_.run(code); }
  // One tick of the player: the socket pump runs; the traces it made.
  Traces tick() {
    const auto& all = scene_.player().player.log->traces;
    const std::size_t before = all.size();
    scene_.player().player.lock()->tick(0.0);
    return Traces(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  void report(SocketAction action) {
    scene_.player().with([&](UpdateContext& context) { context.sockets.channel().sender().send(std::move(action)); });
  }
  std::size_t entries() {
    return scene_.player().with([](UpdateContext& context) { return context.sockets.size(); });
  }
  Navigator& navigator() { return *navigator_; }

private:
  Navigator* navigator_ = nullptr;
  ClipScene scene_;
};

SocketAction data(SocketHandle handle, std::string_view bytes) {
  return SocketAction{SocketAction::Kind::Data, handle, ConnectionState::Connected,
                      std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

TEST(XmlSocketEvents, MessagesAreCutAtZeroBytesAndTheRestKept) {
  using namespace std::string_view_literals;
  SocketScene<HoldingNavigator> scene;
  scene.connect("example.org", 1024);
  ASSERT_EQ(scene.navigator().connects.size(), 1u);
  const SocketHandle handle = scene.navigator().connects[0].handle;
  scene.report(SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Connected, {}});
  EXPECT_EQ(scene.tick(), (Traces{"connect true"}));
  scene.report(data(handle, "a\0b\0c"sv));
  EXPECT_EQ(scene.tick(), (Traces{"data [a]", "data [b]"}));
  scene.report(data(handle, "no zero"sv));
  EXPECT_EQ(scene.tick(), Traces{});
  scene.report(data(handle, "d\0\0e"sv));
  EXPECT_EQ(scene.tick(), (Traces{"data [cno zerod]", "data []"}));
  scene.report(SocketAction{SocketAction::Kind::Close, handle, ConnectionState::Failed, {}});
  EXPECT_EQ(scene.tick(), (Traces{"close"}));
  EXPECT_EQ(scene.entries(), 0u);
  // Events after the close name a stale handle.
  scene.report(data(handle, "late\0"sv));
  EXPECT_EQ(scene.tick(), Traces{});
}

// The null navigator fails at once: one onConnect(false) on the next tick,
// no onClose, and the failed entry is gone.
TEST(XmlSocketEvents, TheNullNavigatorGivesOneFailedConnect) {
  SocketScene<NullNavigatorBackend> scene;
  EXPECT_EQ(scene.connect("example.org", 1024), Traces{});
  EXPECT_EQ(scene.tick(), (Traces{"connect false"}));
  EXPECT_EQ(scene.entries(), 0u);
  EXPECT_EQ(scene.tick(), Traces{});
}

// A movie connecting over and over keeps no entry per failed attempt.
TEST(XmlSocketEvents, FailedConnectsInALoopLeaveNoEntries) {
  SocketScene<NullNavigatorBackend> scene;
  scene.connect("example.org", 1024);
  for (int i = 0; i < 50; ++i) {
    scene.run([](Code& c) {
      make_socket(c);
      run(c, call(var("s"), "connect", {s("example.org"), n(1024)}));
    });
  }
  scene.tick();
  EXPECT_EQ(scene.entries(), 0u);
}

TEST(XmlSocketEvents, AReconnectIgnoresTheOldConnection) {
  using namespace std::string_view_literals;
  SocketScene<HoldingNavigator> scene;
  scene.connect("example.org", 1024);
  scene.run([](Code& c) { run(c, call(var("s"), "connect", {s("example.org"), n(1025)})); });
  ASSERT_EQ(scene.navigator().connects.size(), 2u);
  const SocketHandle old_handle = scene.navigator().connects[0].handle;
  const SocketHandle new_handle = scene.navigator().connects[1].handle;
  EXPECT_TRUE(scene.navigator().connects[0].outgoing->closed());
  scene.report(data(old_handle, "old\0"sv));
  scene.report(SocketAction{SocketAction::Kind::Close, old_handle, ConnectionState::Failed, {}});
  scene.report(data(new_handle, "new\0"sv));
  EXPECT_EQ(scene.tick(), (Traces{"data [new]"}));
  EXPECT_EQ(scene.entries(), 1u);
}

// A peer that never sends a zero byte cannot grow the buffer without bound.
TEST(XmlSocketEvents, ABufferOverTheLimitClosesTheSocket) {
  SocketScene<HoldingNavigator> scene;
  scene.connect("example.org", 1024);
  const SocketHandle handle = scene.navigator().connects[0].handle;
  const std::string chunk(1 << 20, 'x');
  for (int i = 0; i < 16; ++i) scene.report(data(handle, chunk));
  EXPECT_EQ(scene.tick(), Traces{});
  EXPECT_EQ(scene.entries(), 1u);
  scene.report(data(handle, "x"));
  EXPECT_EQ(scene.tick(), (Traces{"close"}));
  EXPECT_EQ(scene.entries(), 0u);
  EXPECT_TRUE(scene.navigator().connects[0].outgoing->closed());
}

// Ticks until the traces hold `count` lines. The loopback peer's threads
// answer when the machine lets them: the deadline only ends a hung test.
template <class Scene>
Traces tick_until(Scene& scene, std::size_t count) {
  Traces heard;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (heard.size() < count && std::chrono::steady_clock::now() < deadline) {
    const Traces more = scene.tick();
    heard.insert(heard.end(), more.begin(), more.end());
    if (heard.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return heard;
}

std::vector<std::uint8_t> read_fixture(const std::string& path) {
  std::ifstream in(std::string(OSTREL_FIXTURES_DIR) + "/real/" + path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The expected messages: each zero-ended run of the bytes, read as lenient
// UTF-8 the way every received text is, as trace writes it.
Traces messages_of(const std::vector<std::uint8_t>& bytes) {
  Traces out;
  auto start = bytes.begin();
  for (auto at = bytes.begin(); at != bytes.end(); ++at) {
    if (*at != 0) continue;
    const wstr::WString text = wstr::WString::from_utf8_bytes_parts(std::span(start, at));
    std::string line = "data [" + std::string(text.as_wstr().to_utf8_lossy().view()) + "]";
    // trace writes a carriage return as a line feed.
    std::replace(line.begin(), line.end(), '\r', '\n');
    out.push_back(std::move(line));
    start = at + 1;
  }
  return out;
}

// A real movie file sent in pieces of 100 bytes: one onData per zero-ended
// run of its bytes, whatever the pieces; what the script sends comes back.
TEST(XmlSocketEvents, ARealFileOverLoopbackGivesOneMessagePerZeroEndedRun) {
  const std::vector<std::uint8_t> file = read_fixture("load_movies/external.swf");
  ASSERT_EQ(file.size(), 596u);
  EchoServer server(file, 100);
  ASSERT_NE(server.port(), 0);
  SocketScene<LoopbackNavigator> scene;
  scene.connect("127.0.0.1", server.port());
  const Traces runs = messages_of(file);
  ASSERT_GT(runs.size(), 1u);
  Traces expected{"connect true"};
  expected.insert(expected.end(), runs.begin(), runs.end());
  const Traces heard = tick_until(scene, expected.size());
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], expected[i]) << "message " << i;
  // The bytes after the file's last zero were kept: the echo of "ping" and
  // its zero completes them into one message.
  ASSERT_NE(file.back(), 0);
  scene.run([](Code& c) { run(c, call(var("s"), "send", {s("ping")})); });
  const Traces echo = tick_until(scene, 1);
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_TRUE(echo[0].ends_with("ping]")) << echo[0];
  EXPECT_GT(echo[0].size(), std::string("data [ping]").size());
  scene.run([](Code& c) { run(c, call(var("s"), "close")); });
  EXPECT_EQ(scene.entries(), 0u);
  scene.navigator().stop();
  server.stop();
}

}  // namespace
}  // namespace kestrune::avm1::testing

// The AVM1 NetConnection's remoting calls in a player: what a script's call
// and addHeader queue, posted as one packet, and the answer routed back to
// the script responder's onResult.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/amf/remoting.hpp"
#include "assembled_player.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune {
namespace {

namespace amf = kestrune::amf;
constexpr const char* kServer = "http://h.example/gateway";

// nc connects to the server; res traces what onResult gets; the script
// calls with a responder and two arguments, then with the command only,
// and adds a header.
constexpr std::string_view kMovie = R"(movie version=8 width=100 height=100
doaction
  Push "nc", 0, "NetConnection"
  NewObject
  SetVariable
  Push "http://h.example/gateway", 1, "nc"
  GetVariable
  Push "connect"
  CallMethod
  Pop
  Push "res", 0, "Object"
  NewObject
  SetVariable
  Push "res"
  GetVariable
  Push "onResult"
  DefineFunction "" ("v")
    Push "result "
    Push "v"
    GetVariable
    Add2
    Trace
  SetMember
  Push "two", 1
  Push "res"
  GetVariable
  Push "svc.echo", 4, "nc"
  GetVariable
  Push "call"
  CallMethod
  Pop
  Push "svc.fire", 1, "nc"
  GetVariable
  Push "call"
  CallMethod
  Pop
  Push "x", true, "Credentials", 3, "nc"
  GetVariable
  Push "addHeader"
  CallMethod
  Pop
  Stop
showframe
)";

TEST(Avm1NetConnectionCall, QueuesItsArgumentsAndTheAnswerReachesOnResult) {
  testing::ScriptedNavigator* navigator = nullptr;
  test::AssembledPlayer player(test::assemble(kMovie), [&](PlayerBuilder& b) {
    auto owned = std::make_unique<testing::ScriptedNavigator>();
    navigator = owned.get();
    b.with_navigator(std::move(owned));
  });
  amf::RemotingPacket reply;
  reply.messages.push_back({"/1/onResult", "", amf::string("answer")});
  navigator->script(kServer, {.chunks = {amf::write_packet(reply).value()}});
  player.step();
  player.player.lock()->tick(0.0);
  navigator->executor().run_until_stalled();

  ASSERT_EQ(navigator->requests().size(), 1u);
  const auto packet = amf::read_packet(navigator->requests()[0].body->first).value();
  ASSERT_EQ(packet.messages.size(), 2u);
  EXPECT_EQ(packet.messages[0].target_uri, "svc.echo");
  EXPECT_TRUE(amf::equal(packet.messages[0].contents,
                         amf::make(amf::StrictArray{0, {amf::number(1), amf::string("two")}})));
  EXPECT_EQ(packet.messages[1].target_uri, "svc.fire");
  EXPECT_TRUE(amf::equal(packet.messages[1].contents, amf::make(amf::StrictArray{0, {}})));
  ASSERT_EQ(packet.headers.size(), 1u);
  EXPECT_EQ(packet.headers[0].name, "Credentials");
  EXPECT_TRUE(packet.headers[0].must_understand);
  EXPECT_EQ(packet.headers[0].value->as<amf::String>()->value, "x");
  EXPECT_EQ(player.player.log->traces, std::vector<std::string>{"result answer"});
}

}  // namespace
}  // namespace kestrune

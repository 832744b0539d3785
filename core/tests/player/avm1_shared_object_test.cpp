// AVM1 shared objects in a player: what a movie leaves in `data` is flushed
// when the player is released, and a later player over the same storage
// reads it back.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "assembled_player.hpp"
#include "shared_storage.hpp"

namespace kestrune {
namespace {

// so = SharedObject.getLocal("n")
constexpr std::string_view kGetLocal = R"(
  Push "n"
  Push 1
  Push "SharedObject"
  GetVariable
  Push "getLocal"
  CallMethod)";

std::string movie(std::string_view script) {
  return fmt::format("movie version=8 width=100 height=100\ndoaction{}\nshowframe\n", script);
}

TEST(Avm1SharedObject, ReleaseFlushesAndTheNextPlayerReadsBack) {
  auto values = std::make_shared<std::map<std::string, std::vector<std::uint8_t>>>();
  const auto with_storage = [&](PlayerBuilder& b) { b.with_storage(std::make_unique<test::SharedStorage>(values)); };
  {
    // getLocal("n").data.x = 5, and no flush.
    test::AssembledPlayer first(test::assemble(movie(fmt::format(R"({}
  Push "data"
  GetMember
  Push "x"
  Push 5
  SetMember)",
                                                                  kGetLocal))),
                                with_storage);
    first.step();
    EXPECT_TRUE(values->empty()) << "nothing is stored before the release";
  }
  EXPECT_EQ(values->count("localhost/assembled.swf/n"), 1u);
  // trace(getLocal("n").data.x)
  test::AssembledPlayer second(test::assemble(movie(fmt::format(R"({}
  Push "data"
  GetMember
  Push "x"
  GetMember
  Trace)",
                                                                 kGetLocal))),
                               with_storage);
  second.step();
  EXPECT_EQ(second.traces(), std::vector<std::string>{"5"});
}

}  // namespace
}  // namespace kestrune

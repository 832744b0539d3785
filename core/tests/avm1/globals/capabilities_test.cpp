/*
 * Reads the members of System.capabilities as script sees them while a fake system host supplies
 * the version, the viewport and the other settings. Each test attaches the host to the harness's
 * player first, and capability then looks a member up in a fresh SWF 8 activation and returns its
 * text. Strings therefore appear in the expected values with single quotes around them.
 */
#include <gtest/gtest.h>

#include "system_fakes.hpp"
#include "calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;
using kestrune::testing::FakeSystemHost;

std::string capability(Harness& h, std::string_view name) {
  return h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    return show(act, get(act, path(act, "System.capabilities"), name));
  });
}

TEST(Capabilities, VersionManufacturerAndLanguageFollowThePlayerVersion) {
  struct Case {
    std::uint32_t version;
    std::string_view expected_version, expected_manufacturer, expected_language;
  };
  // The player version is separate from the SWF version, which stays 8 in capability. Version 32
  // and version 8 give different manufacturer texts, and version 6 gives a language with a region.
  const Case cases[] = {
      {32, "'LNX 32,0,0,0'", "'Kestrune Linux'", "'en'"},
      {8, "'LNX 8,0,0,0'", "'Kestrune Classic Linux'", "'en'"},
      {6, "'LNX 6,0,0,0'", "'Kestrune Classic Linux'", "'en-US'"},
  };
  for (const Case& c : cases) {
    Harness h;
    FakeSystemHost host;
    host.version = c.version;
    // The player is handed a pointer, so the host has to stay alive for the reads that follow.
    h.player.system_host = &host;
    EXPECT_EQ(capability(h, "version"), c.expected_version);
    EXPECT_EQ(capability(h, "manufacturer"), c.expected_manufacturer);
    EXPECT_EQ(capability(h, "language"), c.expected_language);
  }
}

TEST(Capabilities, ScreenResolutionIsLogicalPixelsRoundedAwayFromZero) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  // The viewport is divided by its scale factor: 2560 / 2 = 1280, and 1001 / 2 = 500.5, which
  // rounds up to 501.
  host.viewport_size = {2560, 1001, 2.0};
  EXPECT_EQ(capability(h, "screenResolutionX"), "1280");
  EXPECT_EQ(capability(h, "screenResolutionY"), "501");
}

TEST(Capabilities, DefaultsAndServerString) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  EXPECT_EQ(capability(h, "hasAudio"), "false");
  EXPECT_EQ(capability(h, "avHardwareDisable"), "true");
  EXPECT_EQ(capability(h, "windowlessDisable"), "true");
  EXPECT_EQ(capability(h, "screenDPI"), "72");
  EXPECT_EQ(capability(h, "maxLevelIDC"), "'5.1'");
  const std::string server = capability(h, "serverString");
  EXPECT_TRUE(server.starts_with("'A=f&SA=f&")) << server;
  // Most parts include the & on both sides so that a whole pair is matched, and the DP part ends
  // with the closing quote, which places it last. The space in the manufacturer is escaped twice:
  // it becomes %20, and then its percent sign turns that into %2520.
  for (const char* part : {"&R=1920x1080&", "&COL=color&", "&AR=1&", "&OS=Linux&", "&PT=StandAlone&", "&AVD=t&",
                           "&LFD=t&", "&DP=72'", "&M=Kestrune%2520Linux&"})
    EXPECT_NE(server.find(part), std::string::npos) << part << " in " << server;
  // windowlessDisable reads true above, yet the string carries no WD entry for it.
  EXPECT_EQ(server.find("WD="), std::string::npos);
}

TEST(Capabilities, MembersHaveNoSetterAndAreEnumerable) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value caps = path(act, "System.capabilities");
    // The assignment reports success but has no effect, as the next read shows.
    caps.as_object_unchecked().set(act, interned(cx, "os"), s(act, "Other")).value();
    EXPECT_EQ(show(act, get(act, caps, "os")), "'Linux'");
    // Adding or removing an enumerable member changes this count.
    EXPECT_EQ(caps.as_object_unchecked().get_keys(act, false).size(), 33u);
  });
}

}  // namespace
}  // namespace kestrune::avm1

/*
 * Checks that a StubTracker warns once per distinct stub, and that a stub's display text has the
 * expected form. The tracker tests open a log capture before the first encounter, feed stubs in,
 * and then count the warnings, so equality of stubs is mostly observed through the log. The
 * display test needs no tracker and compares strings from a table.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune {
namespace {

// Filters on target and level together, so records from other code or of other levels can't change
// the count.
int stub_records(const base::log::Capture& capture) {
  int count = 0;
  for (const auto& record : capture.records()) {
    if (record.target == "kestrune_core::stub" && record.level == base::log::Level::Warn) ++count;
  }
  return count;
}

TEST(StubTracker, SameStubIsReportedOnce) {
  base::log::Capture capture("warn");
  StubTracker stubs;
  // The stub is built anew on each pass, so one record for 1000 encounters shows that stubs
  // compare by content and not by object.
  for (int i = 0; i < 1000; ++i) stubs.encounter(Stub::avm2_getter("flash.display::Stage", "quality"));
  EXPECT_EQ(stub_records(capture), 1);
  EXPECT_TRUE(capture.contains("kestrune_core::stub", base::log::Level::Warn,
                               "Encountered stub: AVM2 flash.display::Stage.quality getter"));
}

TEST(StubTracker, DetailMakesADifferentStub) {
  base::log::Capture capture("warn");
  StubTracker stubs;
  stubs.encounter(Stub::avm2_method("flash.media::Sound", "play"));
  // Class and method equal those of the stub before it, so the count of 2 depends on the detail
  // text alone.
  stubs.encounter(Stub::avm2_method("flash.media::Sound", "play", StubText("with loops")));
  EXPECT_EQ(stub_records(capture), 2);
  EXPECT_EQ(stubs.size(), 2u);
}

TEST(StubTracker, OwnedTextEqualToAConstantIsTheSameStub) {
  base::log::Capture capture("warn");
  StubTracker stubs;
  stubs.encounter(Stub::avm2_method("flash.text::TextField", "getLineText"));
  const Stub owned = Stub::avm2_method(StubText::owned("flash.text::TextField"), StubText::owned("getLineText"));
  // Guards the premise of the test: without owned text, the next encounter would not compare the
  // two kinds of storage.
  EXPECT_TRUE(owned.class_name.is_owned());
  stubs.encounter(owned);
  EXPECT_EQ(stub_records(capture), 1);
}

TEST(StubTracker, KeptStubsOutliveTheirRunTimeTexts) {
  base::log::Capture capture("warn");
  StubTracker stubs;
  {
    std::string name = "flash.utils::Proxy";
    stubs.encounter(Stub::avm2_constructor(std::string_view(name)));
    // The new text has the same length, so it fits the existing buffer and overwrites it in place.
    // A tracker that had kept a view would now hold question marks, and the encounter below would
    // log a second record.
    name.assign(name.size(), '?');  // the caller's buffer changes after the call
  }
  stubs.encounter(Stub::avm2_constructor("flash.utils::Proxy"));
  EXPECT_EQ(stub_records(capture), 1);
}

TEST(Stub, DisplayForms) {
  struct Case {
    Stub stub;
    const char* shown;
  };
  // A detail follows after one space. AVM1 constructors show parentheses and AVM2 ones don't, and
  // other() shows its text unchanged.
  const Case cases[] = {
      {Stub::avm1_method("MovieClip", "attachAudio"), "AVM1 MovieClip.attachAudio()"},
      {Stub::avm1_method("MovieClip", "attachAudio", StubText("with a NetStream")),
       "AVM1 MovieClip.attachAudio() with a NetStream"},
      {Stub::avm1_constructor("Camera"), "AVM1 Camera() constructor"},
      {Stub::avm2_method("flash.display::Stage", "invalidate"), "AVM2 flash.display::Stage.invalidate()"},
      {Stub::avm2_method("flash.display::Stage", "invalidate", StubText("twice")),
       "AVM2 flash.display::Stage.invalidate() twice"},
      {Stub::avm2_getter("flash.display::Stage", "quality"), "AVM2 flash.display::Stage.quality getter"},
      {Stub::avm2_setter("flash.display::Stage", "quality"), "AVM2 flash.display::Stage.quality setter"},
      {Stub::avm2_constructor("flash.net::Socket"), "AVM2 flash.net::Socket constructor"},
      {Stub::avm2_constructor("flash.net::Socket", StubText("with host")),
       "AVM2 flash.net::Socket constructor with host"},
      {Stub::other("Stub: FLV command frame processing"), "Stub: FLV command frame processing"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stub.display(), c.shown);
}

}  // namespace
}  // namespace kestrune

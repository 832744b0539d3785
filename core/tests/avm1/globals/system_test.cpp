/*
 * Checks the System objects, Mouse, Camera and a group of classes that mostly give fixed answers.
 * Two kinds of evidence are used: the values scripts get back, and the names collected in the
 * player's stub list when an unimplemented member is used. A fake host is connected only where a
 * call changes outside state, such as settings, the clipboard or the pointer. The stub list grows
 * with every report, so tests either clear it or look at its last entry.
 */
#include <gtest/gtest.h>

#include "system_fakes.hpp"
#include "calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;
using kestrune::testing::FakeSystemHost;

TEST(SystemObject, SecurityAllowDomainAnswersByArgumentCountAndReportsOnce) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value security = path(act, "System.security");
    // Only the number of arguments counts: none gives false, while a single one gives true even
    // though 1 is no domain name.
    EXPECT_EQ(show(act, call_method(act, security, "allowDomain", {})), "false");
    EXPECT_EQ(show(act, call_method(act, security, "allowDomain", {Value(1)})), "true");
    // Both calls appear, so a stub is reported on every call and repeats are not merged.
    EXPECT_EQ(h.player.stubs, (std::vector<std::string>{"System.security.allowDomain", "System.security.allowDomain"}));
    h.player.stubs.clear();
    call_method(act, security, "PolicyFileResolver", {});
    get(act, security, "chooseLocalSwfPath");
    EXPECT_EQ(h.player.stubs,
              (std::vector<std::string>{"System.security.PolicyFileResolver", "System.security.chooseLocalSwfPath"}));
    EXPECT_EQ(show(act, get(act, security, "sandboxType")), "'localTrusted'");
  });
}

TEST(SystemObject, ImeConversionModeIsAlwaysKorean) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value ime = path(act, "System.IME");
    // The requested mode is dropped, and the getter keeps answering KOREAN. The constants still
    // read as their own names, and none of this is reported as a stub.
    call_method(act, ime, "setConversionMode", {s(act, "CHINESE")});
    EXPECT_EQ(show(act, call_method(act, ime, "getConversionMode", {})), "'KOREAN'");
    EXPECT_EQ(show(act, call_method(act, ime, "doConversion", {})), "true");
    EXPECT_EQ(show(act, get(act, ime, "JAPANESE_HIRAGANA")), "'JAPANESE_HIRAGANA'");
    EXPECT_TRUE(h.player.stubs.empty());
  });
}

TEST(SystemObject, FlagsClipboardAndVersionHiding) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act5 = make_activation(cx, h, 5);
    // Hidden members read as undefined and raise no error. The same player shows the property to
    // SWF 8 just below.
    EXPECT_TRUE(path(act5, "System.exactSettings").is_undefined());
    Activation act = make_activation(cx, h, 8);
    const Value system = global(act, "System");
    EXPECT_EQ(show(act, get(act, system, "exactSettings")), "true");
    // The setters convert to a boolean before storing: 0 turns the flag off, and the non-empty
    // string "x" turns the other on. setClipboard converts to text in the same way, so 12.5
    // arrives as "12.5".
    system.as_object_unchecked().set(act, interned(cx, "exactSettings"), Value(0)).value();
    EXPECT_FALSE(host.info.exact_settings);
    system.as_object_unchecked().set(act, interned(cx, "useCodepage"), s(act, "x")).value();
    EXPECT_TRUE(host.info.use_codepage);
    call_method(act, system, "setClipboard", {Value(12.5)});
    EXPECT_EQ(host.ui_backend.clipboard, "12.5");
  });
}

TEST(MouseObject, HideAndShowAnswerThePreviousVisibility) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value mouse = global(act, "Mouse");
    // The answer is 1 when the pointer was already hidden and 0 when it was visible. The first
    // hide therefore gives 0, and both the second hide and the following show give 1.
    EXPECT_EQ(show(act, call_method(act, mouse, "hide", {})), "0");
    EXPECT_EQ(show(act, call_method(act, mouse, "hide", {})), "1");
    EXPECT_FALSE(host.ui_backend.pointer_visible);
    EXPECT_EQ(show(act, call_method(act, mouse, "show", {})), "1");
    EXPECT_TRUE(host.ui_backend.pointer_visible);
  });
}

TEST(UnimplementedClasses, StubsAnswerNeutralValues) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act6 = make_activation(cx, h, 6);
    // start depends on the version of the caller: the same prototype hides it from SWF 6 and
    // offers a function to SWF 8.
    EXPECT_TRUE(get(act6, path(act6, "PrintJob.prototype"), "start").is_undefined());
    Activation act = make_activation(cx, h, 8);
    EXPECT_TRUE(get(act, path(act, "PrintJob.prototype"), "start").is_object());
    EXPECT_EQ(show(act, call_method(act, global(act, "Microphone"), "get", {})), "null");
    const Value names = get(act, global(act, "Microphone"), "names");
    EXPECT_EQ(show(act, names), "[]");
    // Each read builds a new array, so a script that changes one result cannot affect the next
    // read.
    EXPECT_FALSE(same(names, get(act, global(act, "Microphone"), "names")));
    EXPECT_EQ(show(act, call_method(act, global(act, "Accessibility"), "isActive", {})), "false");
    const Value capture = construct(act, path(act, "flash.automation.StageCapture"), {});
    EXPECT_TRUE(capture.is_object());
    EXPECT_EQ(show(act, call_method(act, global(act, "AssetCache"), "getDiskUsage", {})), "0");
    // Earlier calls in this test may have added reports of their own, so only the newest entry is
    // compared.
    EXPECT_EQ(h.player.stubs.back(), "AssetCache.getDiskUsage");
  });
}

TEST(UnimplementedClasses, ProductKeepsItsNameReadOnly) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value product = construct(act, path(act, "System.Product"), {s(act, "viewer")});
    // The write reports success, since value() finds a result, yet the name given to the
    // constructor remains.
    product.as_object_unchecked().set(act, interned(cx, "name"), s(act, "other")).value();
    EXPECT_EQ(show(act, get(act, product, "name")), "'viewer'");
    EXPECT_EQ(show(act, call_method(act, product, "isRunning", {})), "false");
  });
}

TEST(CameraClass, GetIsNullAndNamesIsAFreshArray) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value camera = global(act, "Camera");
    EXPECT_EQ(show(act, call_method(act, camera, "get", {})), "null");
    const Value names = get(act, camera, "names");
    EXPECT_EQ(show(act, names), "[]");
    EXPECT_FALSE(same(names, get(act, camera, "names")));
    // Fetches the native function by its table and entry numbers, not through a Camera object. It
    // is then called with undefined as receiver and must still report itself under its Camera
    // name.
    const Value motion = call_global(act, "ASnative", {Value(2102), Value(3)});
    call(act, motion, Value(), {});
    EXPECT_EQ(h.player.stubs.back(), "Camera.setMotionLevel");
  });
}

}  // namespace
}  // namespace kestrune::avm1

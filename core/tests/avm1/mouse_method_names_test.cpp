// The names that make a clip a button when they are its methods, told apart
// from every other property name.
#include "core/avm1/mouse_method_names.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "wstr/buf.hpp"

namespace kestrune::avm1 {
namespace {

TEST(MouseMethodNames, TheSevenNamesInAnyCaseAndNoOther) {
  const std::pair<std::string_view, bool> cases[] = {
      {"onPress", true},    {"ONPRESS", true},     {"onReleaseOutside", true}, {"onrollover", true},
      {"onDragOut", true},  {"onPres", false},     {"onPressed", false},       {"onLoad", false},
      {"on", false},        {"", false},           {"xnPress", false},         {"onReleaseOutsides", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(is_mouse_method_name(wstr::WStr::from_latin1(name)), expected) << name;
  }
  const wstr::WString wide = wstr::WString::from_utf8_parts("onRollOut\u0101");
  ASSERT_TRUE(wide.as_wstr().is_wide());
  EXPECT_TRUE(is_mouse_method_name(wide.as_wstr().slice_to(9))) << "a wide string's units";
}

}  // namespace
}  // namespace kestrune::avm1

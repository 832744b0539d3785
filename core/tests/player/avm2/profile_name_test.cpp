// A Stage3D profile's name is the player's interned string: the same object
// on every call.
#include <gtest/gtest.h>

#include "as3_tree_player.hpp"
#include "core/runtime/enum_names.hpp"

namespace kestrune {
namespace {

class ProfileNameTest : public testing::As3TreeTest {};

TEST_F(ProfileNameTest, EachProfileNamesItselfWithOneInternedString) {
  in_player([&](avm2::Context& cx, DisplayContext&) {
    for (const auto& entry : enum_names::Context3DProfile::table) {
      const AvmString first = enum_names::Context3DProfile::name(cx.common(), entry.value);
      const AvmString second = enum_names::Context3DProfile::name(cx.common(), entry.value);
      EXPECT_EQ(first.as_wstr(), wstr::WStr::from_latin1(entry.text));
      EXPECT_TRUE(AvmString::ptr_eq(first, second)) << entry.text;
      EXPECT_TRUE(AvmString::ptr_eq(first, cx.intern(entry.text))) << entry.text;
    }
  });
}

}  // namespace
}  // namespace kestrune

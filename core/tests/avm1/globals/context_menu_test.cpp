/*
 * Checks the ContextMenu and ContextMenuItem classes as scripts see them: the defaults of a new
 * object, hiding the built-in items, and what copy shares or duplicates. The classes are looked up
 * on the global object and constructed in SWF 8 activations. Menu switches are compared as one
 * string of digits, and object identity tells a shared value from a duplicated one.
 */
#include <gtest/gtest.h>

#include "calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

constexpr std::string_view kSwitches[] = {"print", "forward_back", "rewind", "loop", "play", "quality", "zoom", "save"};

// One digit per name, in the order of kSwitches. Anything that does not show as "true" gives '0',
// a missing property included.
std::string switches(Activation& act, Value menu) {
  const Value built_ins = get(act, menu, "builtInItems");
  std::string out;
  for (const auto name : kSwitches) out += show(act, get(act, built_ins, name)) == "true" ? '1' : '0';
  return out;
}

TEST(ContextMenuClass, NewMenuHideBuiltInsAndCallback) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value menu = construct(act, global(act, "ContextMenu"), {});
    EXPECT_EQ(switches(act, menu), "11111111");
    // No callback was passed, yet reading onSelect still gives an object.
    EXPECT_TRUE(get(act, menu, "onSelect").is_object());
    EXPECT_EQ(show(act, get(act, menu, "customItems")), "[]");
    // The last digit stays 1 because save is not hidden.
    call_method(act, menu, "hideBuiltInItems", {});
    EXPECT_EQ(switches(act, menu), "00000001");
  });
}

TEST(ContextMenuClass, CopySharesTheItemsAndCopiesTheSwitches) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value menu = construct(act, global(act, "ContextMenu"), {});
    // Hidden before copying, so that the copy's switches differ from the "11111111" of a new menu
    // and cannot pass by default.
    call_method(act, menu, "hideBuiltInItems", {});
    const Value items = get(act, menu, "customItems");
    const Value first = construct(act, global(act, "ContextMenuItem"), {s(act, "One")});
    const Value second = construct(act, global(act, "ContextMenuItem"), {s(act, "Two")});
    call_method(act, items, "push", {first, second});
    const Value copy = call_method(act, menu, "copy", {});
    EXPECT_FALSE(same(copy, menu));
    EXPECT_EQ(switches(act, copy), "00000001");
    const Value copied = get(act, copy, "customItems");
    // The copy has an array of its own, but the same two item objects in it, so a change to an
    // item shows in both menus.
    EXPECT_FALSE(same(copied, items));
    EXPECT_EQ(show(act, get(act, copied, "length")), "2");
    EXPECT_TRUE(same(get(act, copied, "0"), first));
    EXPECT_TRUE(same(get(act, copied, "1"), second));
  });
}

TEST(ContextMenuItemClass, CaptionOnlyItemAndItsCopy) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // A number is accepted as the caption and stored as its text.
    const Value item = construct(act, global(act, "ContextMenuItem"), {Value(42)});
    EXPECT_EQ(show(act, get(act, item, "caption")), "'42'");
    // Without a callback argument the item gets no onSelect property of its own.
    EXPECT_FALSE(item.as_object_unchecked().has_own_property(act, interned(cx, "onSelect")));
    EXPECT_EQ(show(act, get(act, item, "separatorBefore")), "false");
    EXPECT_EQ(show(act, get(act, item, "enabled")), "true");
    EXPECT_EQ(show(act, get(act, item, "visible")), "true");
    const Value copy = call_method(act, item, "copy", {});
    EXPECT_EQ(show(act, get(act, copy, "caption")), "'42'");
    EXPECT_TRUE(get(act, copy, "onSelect").is_object());
  });
}

}  // namespace
}  // namespace kestrune::avm1

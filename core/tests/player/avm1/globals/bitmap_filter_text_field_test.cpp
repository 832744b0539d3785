/*
 * Assigns filter lists to a text field from script and checks what a later read gives back. The
 * first test follows mixed, repeated and non-list values down to the display object's own filter
 * cell; the second makes an element throw while the list is being read.
 */
#include <gtest/gtest.h>

#include "../../../avm1/globals/filter_calls.hpp"
#include "text_field_fixture.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(Avm1TextFieldFilters, ListKeepsFiltersInOrderAndSkipsOtherValues) {
  TextScene scene;
  scene.place();
  scene.run([](Activation& act, Value tf) {
    // The 5 is dropped, so the glow moves from index 2 to index 1 and the length reads 2.
    const Value list = array_of(
        act, {make_filter(act, "BlurFilter", {Value(3)}), Value(5), make_filter(act, "GlowFilter", {Value(0x00FF00)})});
    put(act, tf, "filters", list);
    const Value read = get(act, tf, "filters");
    ASSERT_EQ(show(act, get(act, read, "length")), "2");
    const Value first = get(act, read, "0");
    const Value second = get(act, read, "1");
    EXPECT_EQ(show(act, get(act, first, "blurX")), "3");
    EXPECT_TRUE(same(get(act, first, "__proto__"), Value(act.prototypes().blur_filter)));
    EXPECT_EQ(show(act, get(act, second, "color")), std::to_string(0x00FF00));
    // Every read makes new objects.
    EXPECT_FALSE(same(get(act, get(act, tf, "filters"), "0"), first));
    // A value that is no list clears the filters, which the empty cell below confirms.
    put(act, tf, "filters", Value(5));
    EXPECT_EQ(show(act, get(act, tf, "filters")), "[]");
  });
  scene.with_field([](EditText field, UpdateContext&) {
    EXPECT_TRUE(field.as_display_object().get().base.filter_cell.borrow()->filters.empty());
  });
}

TEST(Avm1TextFieldFilters, AThrowingElementLeavesTheListAsItWas) {
  TextScene scene;
  scene.place();
  scene.run([](Activation& act, Value tf) {
    put(act, tf, "filters", array_of(act, {make_filter(act, "BlurFilter")}));
    const Value bad = object_with(act, {});
    // Element 0 throws before anything is stored, so the length of 1 comes from the blur set
    // above.
    throwing_getter(act, bad, "0");
    assign_read(act, bad, "1", make_filter(act, "GlowFilter"));
    EXPECT_TRUE(assignment_throws(act, tf, "filters", bad));
    EXPECT_EQ(show(act, get(act, get(act, tf, "filters"), "length")), "1");
  });
}

}  // namespace
}  // namespace kestrune::avm1

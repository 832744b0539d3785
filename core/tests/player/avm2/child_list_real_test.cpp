// The child list natives over every container of the real ActionScript 3
// movies after their first frame: they answer what the render lists hold,
// and each named timeline child is the value of its parent's property of
// that name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/display_containers.hpp"
#include "core/display_object/display_object.hpp"
#include "real_as3_movies.hpp"

namespace kestrune {
namespace child_list_real_test {
namespace {

namespace container_natives = avm2::globals::flash::display::display_object_container;

// None when the display object has no script object, which callers use to skip it or to compare
// with a null result.
std::optional<avm2::Object> child_script_object(DisplayObject object) {
  return avm2::Object::from_handle(object.get().avm2_object);
}

// The script object a native returned, or none for null.
std::optional<avm2::Object> native_result(const avm2::Result<avm2::Value>& value) {
  // A native that fails is recorded as a test failure and then treated like null, so the walk over
  // the remaining children goes on.
  EXPECT_TRUE(value.has_value());
  if (!value || !value->is_object()) return std::nullopt;
  return value->as_object();
}

// Lossy, so it serves for messages and for counting names. The lookup of the expected child
// compares the wide strings themselves.
std::string name_text(const wstr::WString& text) { return text.as_wstr().to_utf8_lossy().into_string(); }

TEST(ChildListRealMovies, TheNativesAgreeWithTheRenderListsAndNamedChildrenAreFieldsOfTheirParent) {
  int fields = 0;
  const int movies = testing::for_each_real_as3_movie(
      [&](const std::string& relative, avm2::Context& cx, const std::vector<DisplayObject>& list) {
        for (const DisplayObject container : list) {
          const auto self = child_script_object(container);
          // Without a script object there is no receiver to call the natives on, and without a
          // child list there is nothing to compare.
          if (!self || !container.get().children) continue;
          const avm2::Value receiver(*self);
          const RenderList& children = container.get().children->render_list();
          const auto count = container_natives::get_num_children(cx, receiver, {});
          // A failed ASSERT returns from this lambda only, which ends the checks of the current
          // movie.
          ASSERT_TRUE(count.has_value() && count->is_integer()) << relative;
          EXPECT_EQ(static_cast<std::size_t>(count->as_integer()), children.size()) << relative;
          // Counted in a full pass before the second loop, which must know whether a name is
          // unique: children a, b, a give a the count 2.
          std::map<std::string, int> names;
          for (std::size_t i = 0; i < children.size(); ++i) {
            const avm2::Value index[] = {avm2::Value(static_cast<std::int32_t>(i))};
            EXPECT_EQ(native_result(container_natives::get_child_at(cx, receiver, index)), child_script_object(children[i]))
                << relative << " child " << i;
            if (children[i].get().base.name) ++names[name_text(*children[i].get().base.name)];
          }
          for (std::size_t i = 0; i < children.size(); ++i) {
            const auto& name = children[i].get().base.name;
            if (!name) continue;
            const avm2::Value name_arg[] = {avm2::Value(AvmString::new_wstr(cx.mc, name->as_wstr()))};
            const auto found = native_result(container_natives::get_child_by_name(cx, receiver, name_arg));
            // The first child in drawing order with the name.
            std::optional<DisplayObject> first;
            // There is no break, so the !first test is what keeps the earliest match. The child at
            // i matches its own name, so first is set when it is read below.
            for (const DisplayObject c : children)
              if (c.get().base.name && c.get().base.name->as_wstr() == name->as_wstr() && !first) first = c;
            EXPECT_EQ(found, child_script_object(*first)) << relative << " " << name_text(*name);

            const auto child = children[i];
            const auto child_object = child_script_object(child);
            // The parent's property is checked just for a child with a script object that the
            // timeline placed, and whose name no sibling shares. With a shared name the property
            // could hold another child than this one.
            if (!child_object || names[name_text(*name)] != 1 || !child.get().base.has(display_flags::timeline_placed) ||
                child.get().base.has(display_flags::script_placed) || !display_object::is_avm2_movie(child))
              continue;
            const auto field = receiver.get_public_property(cx.interner.intern_wstr(cx.mc, name->as_wstr()), cx);
            ASSERT_TRUE(field.has_value()) << relative << " " << name_text(*name);
            EXPECT_EQ(native_result(field), child_object) << relative << " " << name_text(*name);
            ++fields;
          }
        }
      });
  EXPECT_GT(movies, 0);
  // Guards against an empty pass: if every child were skipped above, the property checks would not
  // have run at all.
  EXPECT_GT(fields, 0) << "the real movies name some of their timeline children";
}

}  // namespace
}  // namespace child_list_real_test
}  // namespace kestrune

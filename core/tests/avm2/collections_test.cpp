// Dictionary weak keys across collections, points read from arrays and AS3
// values for the external interface, over the built-in library.
#include <cmath>

#include "avm2_fixture.hpp"
#include "core/avm2/array_object.hpp"
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/external_value.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/point_elements.hpp"

namespace kestrune::avm2::testing {
namespace {

// Drives collections, arrays and external values through a real library context that SetUp loads
// before each test. Tests that cross a garbage collection work in phases: one run builds objects
// and pushes the survivors onto root.keep, collect is called between runs, and a later run fetches
// them from root.keep by index. That list is the only state the tests hand from one phase to the
// next, so the push order must match the later indices. The external value test needs no
// collection and stays within a single run.
class CollectionsTest : public Avm2Test {
protected:
  void SetUp() override {
    run([](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
  // Goes through the class object, so the arguments reach the constructor as they would from a
  // script; a failed construction reports the error's own message.
  static Value construct(Context& cx, gc::Gc<Class> cls, std::span<const Value> args = {}) {
    auto made = ClassObject::construct(cx, *ClassObject::of(cls), args);
    EXPECT_TRUE(made) << message_of(made.error());
    return *made;
  }
  static Object plain(Context& cx) { return ScriptObject::new_object(cx); }
};

// Two dictionaries, strong and weak, each with a kept key, a dropped key and
// a string key; after a collection the weak one has lost the dropped key.
TEST_F(CollectionsTest, AWeakKeyIsGoneAfterACollection) {
  run([](Context& cx, TestRoot& root) {
    const gc::Gc<Class> dictionary = cx.avm2.system_classes->dictionary->inner_class();
    const Value strong_args[] = {Value(false)};
    const Value weak_args[] = {Value(true)};
    const Object kept = plain(cx);
    // Rooted first, so the next phase finds the kept key at index 0, then the strong dictionary at
    // 1 and the weak one at 2, in loop order.
    root.keep.push_back(Value(kept));
    for (auto args : {std::span<const Value>(strong_args), std::span<const Value>(weak_args)}) {
      const DictionaryObject d = *DictionaryObject::from(construct(cx, dictionary, args));
      d.set_by_object(cx.mc, kept, Value(1));
      // Key and value are both new objects that nothing else here refers to, so after the
      // collection this entry's survival depends on how the dictionary holds its key.
      d.set_by_object(cx.mc, plain(cx), Value(plain(cx)));
      ScriptObject::set_dynamic_property(cx.mc, d, str(cx, "name"), Value(3));
      // Before any collection both dictionaries hold three entries: the kept key, the dropped key
      // and the string "name".
      EXPECT_EQ(d->dynamic_values().borrow()->size(), 3u);
      root.keep.push_back(Value(Object(d)));
    }
    // A weak dictionary that is itself garbage at the next collection.
    const DictionaryObject lost = *DictionaryObject::from(construct(cx, dictionary, weak_args));
    lost.set_by_object(cx.mc, plain(cx), Value(1));
  });
  collect();
  run([](Context& cx, TestRoot& root) {
    const Object kept = root.keep[0].as_object();
    const DictionaryObject strong = *DictionaryObject::from(root.keep[1]);
    const DictionaryObject weak = *DictionaryObject::from(root.keep[2]);
    EXPECT_EQ(strong->dynamic_values().borrow()->size(), 3u);
    // The rooted key and the string key remain, 3 - 1 = 2; a string key is not subject to weak
    // removal.
    EXPECT_EQ(weak->dynamic_values().borrow()->size(), 2u);
    EXPECT_EQ(weak.get_by_object(kept).expect_i32(), 1);
    EXPECT_TRUE(weak.has_object_key(kept));
    // New keys made after the collection are never taken for old ones.
    const Object fresh = plain(cx);
    EXPECT_FALSE(weak.has_object_key(fresh));
    EXPECT_TRUE(weak.get_by_object(fresh).is_undefined());
    root.keep.pop_back();  // the weak dictionary goes too
  });
  collect();
  collect();
}

TEST_F(CollectionsTest, PointElementsReadSlotsAndGiveZeroForAnythingElse) {
  run([](Context& cx, TestRoot& root) {
    const gc::Gc<Class> point = cx.avm2.system_classes->point->inner_class();
    const Value xy[] = {Value(1.5), Value(std::int32_t{-2})};
    ArrayStorage storage;
    storage.push(construct(cx, point, xy));
    storage.push(Value(plain(cx)));
    storage.push_hole();
    storage.push(Value(str(cx, "3,4")));
    // Four entries were pushed, so length 5 adds a trailing index 4 that was never written, beside
    // the explicit hole at index 2.
    storage.set_length(5);
    root.keep.push_back(Value(Object(ArrayObject::from_storage(cx, std::move(storage)))));
  });
  collect();
  run([](Context& cx, TestRoot& root) {
    const gc::Gc<Class> point = cx.avm2.system_classes->point->inner_class();
    const auto points = read_point_elements(cx, *ArrayObject::from(root.keep[0]), point);
    ASSERT_TRUE(points) << message_of(points.error());
    ASSERT_EQ(points->size(), 5u);
    EXPECT_EQ((*points)[0].x, 1.5);
    EXPECT_EQ((*points)[0].y, -2.0);
    // Index 1 is a plain object, 2 a hole, 3 a string that merely looks like a point, and 4 the
    // unwritten tail; each still takes its place in the result, so indices line up with the array.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE((*points)[i].x == 0.0 && (*points)[i].y == 0.0) << i;
  });
}

TEST_F(CollectionsTest, ArraysAndPlainObjectsBecomeExternalValues) {
  run([](Context& cx, TestRoot&) {
    using external::Value;
    using Kind = external::Value::Kind;
    const Object inner = plain(cx);
    // "b" is set before "a" on purpose: the check at the end expects "a" first, so the external
    // object is ordered by key, not by insertion.
    ScriptObject::set_dynamic_property(cx.mc, inner, str(cx, "b"), avm2::Value(std::int32_t{2}));
    ScriptObject::set_dynamic_property(cx.mc, inner, str(cx, "a"), avm2::Value(str(cx, "x")));
    ArrayStorage storage;
    storage.push(avm2::Value(true));
    storage.push_hole();
    storage.push(avm2::Value(inner));
    storage.push(avm2::Value());
    storage.push(avm2::Value(construct(cx, cx.avm2.system_classes->dictionary->inner_class())));
    const ArrayObject array = ArrayObject::from_storage(cx, std::move(storage));

    const auto converted = Value::from_avm2(avm2::Value(Object(array)), cx);
    ASSERT_TRUE(converted) << message_of(converted.error());
    Value object{.kind = Kind::Object};
    object.object["a"] = Value{.kind = Kind::String, .string = "x"};
    object.object["b"] = Value{.kind = Kind::Number, .number = 2.0};
    // Position by position: true stays a Bool, the hole becomes null, the plain object becomes an
    // Object with its integer 2 as the Number 2.0, the default-constructed value maps to a default
    // external value, and the dictionary becomes null, not an Object.
    const Value expected{
        .kind = Kind::List,
        .list = {Value{.kind = Kind::Bool, .boolean = true}, Value::null(), object, Value{}, Value::null()}};
    EXPECT_EQ(*converted, expected);
    EXPECT_EQ(converted->list[2].object.begin()->first, "a");

    // An array holding itself nests without end: a clean stack overflow.
    ArrayStorage looped;
    const ArrayObject cycle = ArrayObject::from_storage(cx, std::move(looped));
    // The array has to exist before it can contain itself, so it is created empty and the element
    // is added through its mutable storage.
    array_object::storage_mut(cx, cycle)->push(avm2::Value(Object(cycle)));
    const auto refused = Value::from_avm2(avm2::Value(Object(cycle)), cx);
    ASSERT_FALSE(refused);
    EXPECT_EQ(ErrorObject::from(refused.error().value()).value()->id(), 1023);
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

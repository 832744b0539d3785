/*
 * Checks the conversion between AMF trees and AVM1 values in both directions. Reading tests hand a
 * tree to to_avm1, either directly or after encoding and decoding it, which gives the nodes the
 * ids a real reader would assign. Writing tests build script objects, serialize them and inspect
 * the tree, often sending it back through round_trip to see whether shared and cyclic objects keep
 * their identity. That identity rests on object ids, so the reference cache must cover exactly one
 * tree.
 */
#include <gtest/gtest.h>

#include "../globals/xml_calls.hpp"
#include "core/amf/codec.hpp"
#include "core/avm1/amf/conversion.hpp"

namespace kestrune::avm1 {
namespace amf_conversion_test {

using namespace testing;
namespace tree = kestrune::amf;
using amf::ReferenceCache;

// Without an explicit id the object cannot be the target of a reference until the codec has
// numbered it.
tree::ValueRef member_object(std::vector<tree::Element> elements, tree::ObjectId id = tree::kNoId) {
  return tree::make(tree::Object{id, std::move(elements), nullptr});
}

// A new cache for each call keeps references from reaching objects of an earlier tree.
Value read(Activation& act, const tree::ValueRef& node) {
  ReferenceCache cache;
  return amf::to_avm1(act, node, cache);
}

// Through the codec's bytes, so the ids are the reader's.
Value round_trip(Activation& act, const tree::ValueRef& node) {
  auto bytes = tree::encode(*node, tree::Version::Amf0);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message);
  // The expectation above has already failed the test here; returning undefined only avoids
  // reading bytes that do not exist.
  if (!bytes) return Value();
  auto decoded = tree::decode(*bytes, tree::Version::Amf0);
  EXPECT_TRUE(decoded.has_value());
  return decoded ? read(act, *decoded) : Value();
}

std::string names(const std::vector<tree::Element>& members) {
  std::string out;
  for (const auto& m : members) out += (out.empty() ? "" : ",") + m.name;
  return out;
}

// The result points into the given vector, which must stay alive and unchanged while it is used. A
// missing name gives null.
const tree::Element* member(const std::vector<tree::Element>& members, std::string_view name) {
  for (const auto& m : members)
    if (m.name == name) return &m;
  return nullptr;
}

TEST(AmfToAvm1, EcmaArrayNamesThatAreIndicesBecomeElements) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    tree::EcmaArray ecma;
    // The declared length is no upper limit: "007" is read as index 7 and the array grows to 8
    // elements, with holes at 3 to 6. A leading plus sign is accepted as well. A fraction, a lone
    // sign, the empty string and 2147483648, one past the signed 32-bit maximum, stay ordinary
    // names.
    ecma.length = 3;
    for (std::string name : {"0", "1", "name", "+2", "007", "1.5", "2147483648", "+", "-", ""})
      ecma.elements.push_back({name, tree::string("v" + name)});
    const Value array = read(act, tree::make(std::move(ecma)));
    ASSERT_TRUE(array.is_object());
    EXPECT_TRUE(array.as_object_unchecked().native().is(NativeKind::Array));
    EXPECT_EQ(show(act, array), "['v0'|'v1'|'v+2'|_|_|_|_|'v007']");
    EXPECT_EQ(show(act, get(act, array, "name")), "'vname'");
    EXPECT_EQ(show(act, get(act, array, "1.5")), "'v1.5'");
    EXPECT_EQ(show(act, get(act, array, "2147483648")), "'v2147483648'");
    EXPECT_EQ(show(act, get(act, array, "+")), "'v+'");
    EXPECT_EQ(show(act, get(act, array, "-")), "'v-'");
    // The empty name must exist as a property of its own and not be dropped or turned into index
    // 0.
    EXPECT_TRUE(array.as_object_unchecked().has_own_property(act, str(cx, "")));
  });
}

TEST(AmfToAvm1, ObjectsStrictArraysDatesAndXml) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value object = read(act, member_object({{"a", tree::number(1)},
                                                  {"list", tree::make(tree::StrictArray{tree::kNoId,
                                                                                        {tree::number(2), tree::string("x")}})},
                                                  {"when", tree::make(tree::Date{86400000, std::int16_t(-120)})},
                                                  {"doc", tree::make(tree::Xml{"<a b=\"1\"/>", true})},
                                                  {"n", tree::make(tree::Null{})}}));
    EXPECT_EQ(show(act, get(act, object, "a")), "1");
    EXPECT_EQ(show(act, get(act, object, "list")), "[2|'x']");
    // The zone is dropped: the time value stands as written.
    EXPECT_EQ(call_method(act, get(act, object, "when"), "getTime", {}).as_number_unchecked(), 86400000);
    // The space before the slash is absent from the input, so the text was parsed and written
    // anew, not passed through.
    EXPECT_EQ(text_of(act, call_method(act, get(act, object, "doc"), "toString", {})), "<a b=\"1\" />");
    EXPECT_TRUE(get(act, object, "n").is_null());
  });
}

TEST(AmfToAvm1, KindsOfTheOtherMachineAreUndefined) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // The last node wraps a number that would convert on its own, yet the wrapper makes the result
    // undefined.
    for (const tree::ValueRef& node : {tree::integer(5), tree::make(tree::ByteArray{{1, 2}}),
                                       tree::make(tree::VectorInt{{1}, false}), tree::make(tree::Unsupported{}),
                                       tree::make(tree::Amf3{tree::number(1)})})
      EXPECT_TRUE(read(act, node).is_undefined()) << tree::debug_text(*node);
  });
}

TEST(AmfToAvm1, ReferencesFollowTheReadersPositions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // One node in two places is written once, then referred to.
    const tree::ValueRef shared = member_object({{"x", tree::number(1)}});
    const tree::ValueRef twin = member_object({{"x", tree::number(1)}});
    // The trip through bytes is needed here, since the nodes carry no ids and the references arise
    // only when the tree is encoded.
    const Value root = round_trip(act, member_object({{"a", shared}, {"b", shared}, {"c", twin}}));
    const Value a = get(act, root, "a");
    ASSERT_TRUE(a.is_object());
    EXPECT_TRUE(same(a, get(act, root, "b")));
    // An equal but distinct object stays distinct.
    EXPECT_FALSE(same(a, get(act, root, "c")));
    EXPECT_EQ(show(act, get(act, get(act, root, "c"), "x")), "1");
    // A reference nothing was cached under.
    EXPECT_TRUE(read(act, tree::make(tree::Amf3ObjectReference{7})).is_undefined());
  });
}

TEST(Avm1ToAmf, SelfReferenceGetterFunctionAndClip) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // The native function below captures nothing, so the count lives in a static. It is reset
    // because a static keeps its value if the test runs again in the same process.
    static int getter_calls = 0;
    getter_calls = 0;
    const Object getter = native_fn(cx, [](Activation&, Object, std::span<const Value>) -> Result<Value> {
      ++getter_calls;
      return Value(9.0);
    });
    const Value o(Object::make(act.strings(), Value(act.prototypes().object)));
    set(act, o, "first", Value(1.0));
    set(act, o, "self", o);
    set(act, o, "fn", Value(native_fn(cx, throw_boom)));
    set(act, o, "clip", Value(*h.level0()->object));
    o.as_object_unchecked().add_property(cx.mc, interned(cx, "got"), getter, std::nullopt, Attribute::None);
    set(act, o, "last", s(act, "z"));

    const auto members = amf::serialize_members(act, o.as_object_unchecked());
    // Members come in the order they were set. The function is left out altogether, while the clip
    // and the getter keep their names with an undefined value.
    EXPECT_EQ(names(members), "first,self,clip,got,last");
    // Serializing must not run script code, so a property with a getter is not evaluated.
    EXPECT_EQ(getter_calls, 0);
    EXPECT_EQ(member(members, "got")->value->kind(), tree::Kind::Undefined);
    EXPECT_EQ(member(members, "clip")->value->kind(), tree::Kind::Undefined);
    // The inner occurrence of the object is a reference to it.
    const tree::Object* self = member(members, "self")->value->as<tree::Object>();
    ASSERT_NE(self, nullptr);
    const tree::Element* inner = member(self->elements, "self");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->value->kind(), tree::Kind::Amf3ObjectReference);
    EXPECT_EQ(inner->value->as<tree::Amf3ObjectReference>()->id, self->id);

    // Through bytes and back, the cycle comes back as one object.
    const Value back = round_trip(act, tree::make(tree::Object{tree::kNoId, members, nullptr}));
    // The root built above is a separate wrapper object, so the cycle closes one level down, at
    // "self", and is compared there.
    const Value outer = get(act, back, "self");
    ASSERT_TRUE(outer.is_object());
    EXPECT_TRUE(same(outer, get(act, outer, "self")));
  });
}

TEST(Avm1ToAmf, RegisteredClassIsTyped) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value ctor(native_fn(cx, throw_boom));
    call_method(act, global(act, "Object"), "registerClass", {s(act, "Point3"), ctor});
    const Value o(Object::make(act.strings(), Value(act.prototypes().object)));
    // The class name is found through the constructor link, so the object needs both this link and
    // the registration above.
    o.as_object_unchecked().define_constructor_link(act, ctor);
    set(act, o, "x", Value(1.0));
    const Value holder(Object::make(act.strings(), Value(act.prototypes().object)));
    set(act, holder, "p", o);
    const auto members = amf::serialize_members(act, holder.as_object_unchecked());
    const tree::Object* p = member(members, "p")->value->as<tree::Object>();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->class_def, nullptr);
    EXPECT_EQ(p->class_def->name, "Point3");
    // The holder has no link to a registered constructor and so has no class name; the name of its
    // member does not carry over.
    EXPECT_EQ(amf::registered_class_name(act, holder.as_object_unchecked()), std::nullopt);
    const tree::ValueRef value = amf::serialize_value(act, o);
    ASSERT_NE(value->as<tree::Object>()->class_def, nullptr);
    EXPECT_EQ(value->as<tree::Object>()->class_def->name, "Point3");
  });
}

// A single number given to the Array constructor is the length, not an element.
Value new_array(Activation& act, double length) {
  return construct(act, Value(act.prototypes().array_constructor), {Value(length)});
}

TEST(Avm1ToAmf, ArraysAreStrictUntilANameOrASparseIndex) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value a = new_array(act, 5);
    set(act, a, "0", s(act, "a"));
    set(act, a, "1", s(act, "b"));
    const tree::ValueRef strict = amf::serialize_value(act, a);
    ASSERT_EQ(strict->kind(), tree::Kind::StrictArray);
    const auto& values = strict->as<tree::StrictArray>()->values;
    // The three slots without a value are written as undefined, because a strict array has no way
    // to leave an index out.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[1]->as<tree::String>()->value, "b");
    EXPECT_EQ(values[4]->kind(), tree::Kind::Undefined);
    EXPECT_EQ(amf::serialize_value(act, new_array(act, 3))->as<tree::StrictArray>()->values.size(), 3u);

    set(act, a, "name", Value(1.0));
    const tree::ValueRef ecma = amf::serialize_value(act, a);
    ASSERT_EQ(ecma->kind(), tree::Kind::EcmaArray);
    // One named property turns the whole array into an ECMA array. The length stays 5, but the
    // empty slots are no longer listed.
    EXPECT_EQ(ecma->as<tree::EcmaArray>()->length, 5u);
    EXPECT_EQ(names(ecma->as<tree::EcmaArray>()->elements), "0,1,name");

    // One far index must not list every index below it.
    const Value sparse = new_array(act, 0);
    set(act, sparse, "99999999999", Value(1.0));
    const tree::ValueRef far = amf::serialize_value(act, sparse);
    ASSERT_EQ(far->kind(), tree::Kind::EcmaArray);
    EXPECT_EQ(names(far->as<tree::EcmaArray>()->elements), "99999999999");
    const Value huge = new_array(act, 2147483647);
    // This array has no elements either, but as a strict array it would need 2147483647 undefined
    // entries. The array of length 3 above stays strict.
    EXPECT_EQ(amf::serialize_value(act, huge)->kind(), tree::Kind::EcmaArray);
  });
}

TEST(Avm1ToAmf, SelfContainingArrayEnds) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value a = new_array(act, 0);
    set(act, a, "0", a);
    set(act, a, "1", a);
    const tree::ValueRef node = amf::serialize_value(act, a);
    ASSERT_EQ(node->kind(), tree::Kind::StrictArray);
    const auto& values = node->as<tree::StrictArray>()->values;
    ASSERT_EQ(values.size(), 2u);
    // serialize_value gives the array its own node before it visits the elements, so even the
    // first element can refer to it and the recursion ends.
    EXPECT_EQ(values[0]->kind(), tree::Kind::Amf3ObjectReference);
    const Value back = round_trip(act, node);
    // After the trip through bytes the reference must lead to the very array that contains it, not
    // to a copy.
    EXPECT_TRUE(same(back, get(act, back, "1")));
  });
}

TEST(Avm1ToAmf, ArgumentsOfOneMessageShareIds) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value first(Object::make(act.strings(), Value(act.prototypes().object)));
    set(act, first, "me", first);
    const Value second(Object::make(act.strings(), Value(act.prototypes().object)));
    set(act, second, "me", second);
    const Value args[] = {first, second};
    // All arguments are numbered in one sequence. If each started again, the reference inside the
    // second could carry an id of the first and resolve to the wrong object.
    const auto nodes = amf::serialize_values(act, args);
    const auto body = tree::make(tree::StrictArray{tree::kNoId, nodes});
    const Value back = round_trip(act, body);
    const Value a = get(act, back, "0");
    const Value b = get(act, back, "1");
    EXPECT_TRUE(same(get(act, a, "me"), get(act, get(act, a, "me"), "me")));
    // The two cycles must stay apart, each closing on its own object.
    EXPECT_FALSE(same(get(act, a, "me"), get(act, b, "me")));
  });
}

}  // namespace amf_conversion_test
}  // namespace kestrune::avm1

// AMF conversion over the codec with the built-in library: what no script
// can build (references to unseen objects, a switch to AMF3 inside AMF0 with
// object ids of its own, the unsupported kinds), and the refusals of
// readObject and writeObject.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "../builtins_fixture.hpp"
#include "core/amf/codec.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/globals/byte_array.hpp"
#include "core/avm2/tobject.hpp"
#include "fmt/format.h"

namespace kestrune::avm2::testing {
namespace {

namespace tree = kestrune::amf;
namespace natives = globals::flash::utils::byte_array;
using Bytes = std::vector<std::uint8_t>;

class AmfConversionTest : public Avm2BuiltinsTest {
protected:
  static ByteArrayObject make_bytes(Context& cx, Bytes bytes, std::uint8_t encoding = 3) {
    const Value made = Value(Object(cx.avm2.classes().byte_array)).construct({}, cx).value();
    const ByteArrayObject array = ByteArrayObject::from(*made.object()).value();
    auto storage = array->storage().borrow_mut(cx.mc, array.ptr);
    storage->bytes = std::move(bytes);
    storage->object_encoding = encoding;
    return array;
  }
  static Result<Value> read(Context& cx, const tree::Value& node) {
    amf::ReadTable table;
    return amf::deserialize_value(cx, node, table);
  }
  static Value member(Context& cx, Value object, std::string_view name) {
    return object.get_property(cx.public_name(str(cx, name)), cx).value();
  }
};

TEST_F(AmfConversionTest, KindsWithoutAScriptFormReadAsUndefined) {
  run([](Context& cx, TestRoot&) {
    // An object reference to an id no object of this read has.
    EXPECT_TRUE(read(cx, *tree::make(tree::Amf3ObjectReference{5})).value().is_undefined());
    EXPECT_TRUE(read(cx, *tree::make(tree::Reference{0})).value().is_undefined());
    EXPECT_TRUE(read(cx, *tree::make(tree::Custom{0, "C", {}})).value().is_undefined());
    EXPECT_TRUE(read(cx, *tree::make(tree::Unsupported{})).value().is_undefined());
  });
}

TEST_F(AmfConversionTest, AnAmf0ReferenceAfterASwitchNamesTheAmf0Object) {
  run([](Context& cx, TestRoot&) {
    // Strict array #0 of three: object #1 {a: 1}, an AMF3 object {b: 2} whose
    // own id is 0 too, and an AMF0 reference to object 0, the array.
    const Bytes bytes = {0x0A, 0, 0, 0, 3,
                         0x03, 0x00, 0x01, 'a', 0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x09,
                         0x11, 0x0A, 0x0B, 0x01, 0x03, 'b', 0x04, 0x02, 0x01,
                         0x07, 0x00, 0x00};
    auto node = tree::decode(bytes, tree::Version::Amf0);
    ASSERT_TRUE(node) << node.error().message;
    const Value array = read(cx, **node).value();
    const Value third = member(cx, array, "2");
    ASSERT_TRUE(third.is_object());
    EXPECT_EQ(third.as_object(), array.as_object());
    EXPECT_EQ(member(cx, member(cx, array, "0"), "a").as_number(), 1.0);
    EXPECT_EQ(member(cx, member(cx, array, "1"), "b").as_integer(), 2);
  });
}

// Objects in a row mostly repeat their member names: each object still gets
// its own members, in the order read, a name read twice is one member with
// the last value, and names that read as indices are index keys. The names
// are looked up here by strings of the test's own, not the read's.
TEST_F(AmfConversionTest, ObjectsInARowKeepTheirOwnMembersInTheOrderRead) {
  run([](Context& cx, TestRoot&) {
    const Bytes bytes = {
        0x09, 0x09, 0x01,                                                 // a dense array of 4
        0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01, 0x03, 'b', 0x04, 0x02, 0x01,  // {a: 1, b: 2}, traits 0
        0x0A, 0x01, 0x02, 0x04, 0x03, 0x00, 0x04, 0x04, 0x01,             // {b: 3, a: 4}
        0x0A, 0x01, 0x00, 0x04, 0x05, 0x00, 0x04, 0x06, 0x01,             // {a: 5, a: 6}
        0x0A, 0x01, 0x03, '0', 0x04, 0x07, 0x05, '+', '1', 0x04, 0x08, 0x01,  // {"0": 7, "+1": 8}
    };
    auto node = tree::decode(bytes, tree::Version::Amf3);
    ASSERT_TRUE(node) << node.error().message;
    const Value array = read(cx, **node).value();
    struct Expected {
      std::vector<std::string> names;  // in enumeration order
      std::vector<std::int32_t> values;
    };
    const Expected expected[] = {
        {{"a", "b"}, {1, 2}},
        {{"b", "a"}, {3, 4}},
        {{"a"}, {6}},
        {{"0", "1"}, {7, 8}},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      const Value object = member(cx, array, std::to_string(i));
      ASSERT_TRUE(object.is_object()) << i;
      std::vector<std::string> names;
      for (std::uint32_t at = tobject::get_next_enumerant(cx, object.as_object(), 0).value(); at != 0;
           at = tobject::get_next_enumerant(cx, object.as_object(), at).value())
        names.push_back(
            tobject::get_enumerant_name(cx, object.as_object(), at).value().coerce_to_string(cx).value().display());
      EXPECT_EQ(names, expected[i].names) << i;
      for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_EQ(member(cx, object, names[k]).as_integer(), expected[i].values[k]) << i << " " << names[k];
    }
  });
}

TEST_F(AmfConversionTest, WritingCollectsEachObjectOnceAndEndsCycles) {
  run([](Context& cx, TestRoot&) {
    const Object self = ScriptObject::new_object(cx);
    ASSERT_TRUE(Value(self).set_property(cx.public_name(str(cx, "self")), Value(self), cx));
    for (tree::Version version : {tree::Version::Amf0, tree::Version::Amf3}) {
      amf::WriteTable table;
      const tree::ValueRef node = amf::serialize_value(cx, Value(self), version, table).value();
      const auto* written = node->as<tree::Object>();
      ASSERT_NE(written, nullptr);
      ASSERT_EQ(written->elements.size(), 1u);
      // The cycle is an id, not the node itself: the tree holds no loop.
      const auto* back = written->elements[0].value->as<tree::Amf3ObjectReference>();
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->id, written->id);
      EXPECT_EQ(node.use_count(), 2);  // this handle and the table's
    }
  });
}

TEST_F(AmfConversionTest, ReadObjectRefusesBadBytesWithoutMoving) {
  run([](Context& cx, TestRoot&) {
    struct Case {
      const char* name;
      Bytes bytes;
      std::uint8_t encoding;
    };
    const Case cases[] = {
        {"nothing left", {}, 3},
        {"unknown marker", {0x20}, 3},
        {"truncated string", {0x06, 0x09, 'a'}, 3},
        {"externalizable class", {0x0A, 0x07, 0x03, 'C', 0x01, 0x02}, 3},
        {"AMF0 reference to nothing", {0x07, 0x00, 0x00}, 0},
    };
    for (const Case& c : cases) {
      const ByteArrayObject array = make_bytes(cx, c.bytes, c.encoding);
      auto result = natives::read_object(cx, Value(Object(array)), {});
      ASSERT_FALSE(result) << c.name;
      EXPECT_TRUE(result.error().is_internal()) << c.name;
      EXPECT_EQ(message_of(result.error()), "Error: Invalid object") << c.name;
      EXPECT_EQ(array->storage().borrow()->position, 0u) << c.name;
    }
    // Beyond the length: EOFError, catchable.
    const ByteArrayObject array = make_bytes(cx, {0x04, 0x01});
    array->storage().borrow_mut(cx.mc, array.ptr)->position = 3;
    auto beyond = natives::read_object(cx, Value(Object(array)), {});
    ASSERT_FALSE(beyond);
    EXPECT_EQ(id_of(beyond.error()), 2030);
  });
}

TEST_F(AmfConversionTest, WriteObjectEndsTheScriptWhenTheCodecRefuses) {
  run([](Context& cx, TestRoot&) {
    // AMF0 member names have a 16-bit length.
    const Object object = ScriptObject::new_object(cx);
    ASSERT_TRUE(Value(object).set_property(cx.public_name(str(cx, std::string(70'000, 'n'))), Value(1), cx));
    const ByteArrayObject array = make_bytes(cx, {0xAA}, 0);
    const Value args[] = {Value(object)};
    auto written = natives::write_object(cx, Value(Object(array)), args);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is_internal());
    EXPECT_EQ(message_of(written.error()), "Failed to serialize object");
    EXPECT_EQ(array->storage().borrow()->bytes, Bytes{0xAA});
    EXPECT_EQ(array->storage().borrow()->position, 0u);
  });
}

// Values built member by member, for the writing tests.
class AmfWritingTest : public AmfConversionTest {
protected:
  using Members = std::vector<std::pair<std::string, Value>>;
  static Value made(Context& cx, ClassObject cls, std::span<const Value> args = {}) {
    return Value(Object(cls)).construct(args, cx).value();
  }
  static Value with(Context& cx, Value object, const Members& members) {
    for (const auto& [name, value] : members)
      EXPECT_TRUE(object.set_property(cx.public_name(str(cx, name)), value, cx)) << name;
    return object;
  }
  static Value object(Context& cx, const Members& members) {
    return with(cx, Value(ScriptObject::new_object(cx)), members);
  }
  static Value array(Context& cx, const Members& members) { return with(cx, made(cx, cx.avm2.classes().array), members); }
  // writeObject's bytes under an encoding, or its error's message.
  static std::string write_object(Context& cx, Value value, std::uint8_t encoding = 3) {
    const ByteArrayObject bytes = make_bytes(cx, {}, encoding);
    const Value args[] = {value};
    auto written = natives::write_object(cx, Value(Object(bytes)), args);
    if (!written) return message_of(written.error());
    return hex(bytes->storage().borrow()->bytes);
  }
  // The bytes of the value's tree, as the other conversions write it.
  static std::string tree_bytes(Context& cx, Value value) {
    const tree::ValueRef node = amf::serialize_alone(cx, value, tree::Version::Amf3).value();
    auto bytes = tree::encode(*node, tree::Version::Amf3);
    return bytes ? hex(*bytes) : bytes.error().message;
  }
  static std::string hex(const Bytes& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) out += fmt::format("{:02x}", b);
    return out;
  }
};

TEST_F(AmfWritingTest, WriteObjectGivesTheBytesOfTheValuesTree) {
  run([](Context& cx, TestRoot&) {
    const ClassObject& date = cx.avm2.classes().date;
    const Value shared = object(cx, {{"n", Value(1)}});
    const Value self = object(cx, {{"b", shared}, {"c", shared}, {"s", Value(str(cx, "x"))}});
    ASSERT_TRUE(self.set_property(cx.public_name(str(cx, "self")), self, cx));
    const Value when = made(cx, date, std::array{Value(86'400'000.0)});
    const Value byte_array = Value(Object(make_bytes(cx, {1, 2, 3})));
    const Value objects = with(cx, made(cx, cx.avm2.classes().object_vector), {{"0", shared}, {"1", self}});
    const Value dictionary = with(cx, made(cx, cx.avm2.classes().dictionary), {{"k", shared}, {"v", objects}});
    // Records whose member names are the same strings, as parsed ones are
    // (interned), in the same places or moved.
    const AvmString name = str(cx, "name");
    const AvmString id = str(cx, "id");
    const auto record = [&](std::initializer_list<std::pair<AvmString, Value>> members) {
      const Value r(ScriptObject::new_object(cx));
      for (const auto& [key, value] : members) EXPECT_TRUE(r.set_property(cx.public_name(key), value, cx));
      return r;
    };
    const Members records = {
        {"0", record({{name, Value(str(cx, "a"))}, {id, Value(0)}})},
        {"1", record({{name, Value(str(cx, "b"))}, {id, Value(1)}})},
        {"2", record({{id, Value(2)}, {name, Value(str(cx, "c"))}})},
        {"3", record({{name, Value(str(cx, "d"))}, {str(cx, "id"), Value(3)}, {str(cx, "x"), Value(4)}})},
        {"4", record({{name, Value(str(cx, "e"))}, {id, Value(5)}})},
    };
    struct Case {
      const char* name;
      Value value;
    };
    const Case cases[] = {
        {"numbers", array(cx, {{"0", Value(5)}, {"1", Value(5.0)}, {"2", Value(268435456.0)}, {"3", Value(-0.0)},
                               {"4", Value(-268435457)}, {"5", Value(true)}, {"6", Value::null()}})},
        {"shared and self-holding", self},
        // Dense 0 and 1; 3 after the hole and x are named, and written first.
        {"holes and names", array(cx, {{"0", Value(1)}, {"1", shared}, {"3", shared}, {"x", self}})},
        {"leaves met twice", array(cx, {{"0", when}, {"1", when}, {"2", byte_array}, {"3", byte_array}})},
        {"vector and dictionary", array(cx, {{"0", dictionary}, {"1", objects}, {"2", shared}})},
        {"records of one shape", array(cx, records)},
        // A member with an empty name is collected, not written; met again
        // it is written whole, naming the object still being written.
        {"an empty name's value met again", [&] {
           const Value root = object(cx, {});
           const Value child = object(cx, {{"back", root}});
           with(cx, root, {{"", child}, {"other", child}});
           return root;
         }()},
        {"an array holding itself from its named part", [&] {
           const Value a = array(cx, {{"0", shared}});
           EXPECT_TRUE(a.set_property(cx.public_name(str(cx, "me")), a, cx));
           return a;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(write_object(cx, c.value), tree_bytes(cx, c.value)) << c.name;
  });
}

TEST_F(AmfWritingTest, AnArraysNamedPartMayHoldWhatItsDensePartIsStillCollecting) {
  run([](Context& cx, TestRoot&) {
    // [x] with y named, x.p = y and y.q = x: collected dense part first, y
    // names x while x is still open, but the bytes carry y first, before x.
    const Value x = object(cx, {});
    const Value y = object(cx, {{"q", x}});
    ASSERT_TRUE(x.set_property(cx.public_name(str(cx, "p")), y, cx));
    const Value a = array(cx, {{"0", x}, {"y", y}});
    EXPECT_EQ(tree_bytes(cx, a), "reference to object 1, which was not written");
    // The array (index 0, one dense element), its pair y (1) holding x (2),
    // whose p names y while y is still open; the ends of x's, y's and the
    // array's pairs; then the dense x by its index.
    EXPECT_EQ(write_object(cx, a), "0903" "0379" "0a0b01" "0371" "0a01" "0370" "0a02" "01" "01" "01" "0a04");
    const ByteArrayObject bytes = make_bytes(cx, {}, 3);
    const Value args[] = {a};
    ASSERT_TRUE(natives::write_object(cx, Value(Object(bytes)), args));
    bytes->storage().borrow_mut(cx.mc, bytes.ptr)->position = 0;
    const Value back = natives::read_object(cx, Value(Object(bytes)), {}).value();
    const Value x_back = member(cx, back, "0");
    const Value y_back = member(cx, back, "y");
    EXPECT_EQ(member(cx, x_back, "p").as_object(), y_back.as_object());
    EXPECT_EQ(member(cx, y_back, "q").as_object(), x_back.as_object());
  });
}

TEST_F(AmfWritingTest, WriteObjectRefusesNestingPastTheCodecsLimitUnderAmf3) {
  run([](Context& cx, TestRoot&) {
    Value deep = array(cx, {});
    for (std::uint32_t i = 0; i < tree::kMaxDepth; ++i) deep = array(cx, {{"0", deep}});
    const ByteArrayObject bytes = make_bytes(cx, {0xAA}, 3);
    const Value args[] = {deep};
    auto written = natives::write_object(cx, Value(Object(bytes)), args);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is_internal());
    EXPECT_EQ(message_of(written.error()), "Failed to serialize object");
    EXPECT_EQ(bytes->storage().borrow()->bytes, Bytes{0xAA});
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

// AMF conversion over the codec with the built-in library: what no script
// can build (references to unseen objects, a switch to AMF3 inside AMF0 with
// object ids of its own, the unsupported kinds), and the refusals of
// readObject and writeObject.
#include <string>
#include <vector>

#include "../builtins_fixture.hpp"
#include "core/amf/codec.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/globals/byte_array.hpp"
#include "core/avm2/tobject.hpp"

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

}  // namespace
}  // namespace kestrune::avm2::testing

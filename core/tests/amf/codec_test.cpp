/*
 * Checks the AMF0 and AMF3 codec from both sides: values go through encode and decode and are
 * compared with equal, and hand-written bytes pin the wire form, which a matching mistake in both
 * directions would otherwise hide. The later tests cover what a plain round trip does not show:
 * reference tables, shared and cyclic nodes, how long decoded nodes live, and the kind of error
 * that broken input or an unwritable value gives. An object reference reads back as a node
 * carrying an id, not as a second pointer to the object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/amf/codec.hpp"

namespace kestrune::amf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Empty name, dynamic and no sealed names, so the members of such an object travel as name and
// value pairs. Each call allocates a new definition, which makes equal classes distinct pointers.
ClassRef anonymous() { return std::make_shared<const ClassDefinition>(ClassDefinition{"", true, false, {}}); }
// The names give the order in which an AMF3 object's sealed values follow its traits. With dynamic
// set, members outside the list come after them as pairs, as "extra" does beside "x" in the table
// below.
ClassRef sealed(std::string name, std::vector<std::string> names, bool dynamic = false) {
  return std::make_shared<const ClassDefinition>(ClassDefinition{std::move(name), dynamic, false, std::move(names)});
}

// One row of the round-trip table. A null expected means the value must read back equal to itself;
// it is set where the version has no form of its own for the kind.
struct RoundTrip {
  const char* label;
  Version version;
  ValueRef value;
  // What reads back when it differs from the value written.
  ValueRef expected = nullptr;
};

std::vector<RoundTrip> round_trips() {
  const auto v0 = Version::Amf0;
  const auto v3 = Version::Amf3;
  // Several rows sit at the edges of the formats. 70,000 characters pass the 65,535 that a 16-bit
  // AMF0 string length can count, and -268435456 is -2^28, the lowest integer that AMF3's 29 bits
  // hold. Where a version lacks a kind, the row gives the substitute: an AMF0 integer 3 reads as
  // the number 3, an AMF0 byte array comes back wrapped in Amf3, and an AMF3 strict array comes
  // back as an ECMA array of length 1.
  return {
      {"number", v0, number(-2.5)},
      {"NaN", v3, number(std::nan(""))},
      {"bool", v0, make(Bool{true})},
      {"bool", v3, make(Bool{false})},
      {"short string", v0, string("clock")},
      {"long string", v0, string(std::string(70000, 'x'))},
      {"string", v3, string("héllo")},
      {"empty string", v3, string("")},
      {"object", v0, make(Object{0, {{"a", number(1)}, {"b", string("x")}}, nullptr})},
      {"typed object", v0, make(Object{0, {{"a", number(1)}}, sealed("Point", {})})},
      {"dynamic object", v3, make(Object{0, {{"a", integer(1)}}, anonymous()})},
      {"sealed object", v3, make(Object{0, {{"x", integer(1)}, {"y", integer(2)}}, sealed("Point", {"x", "y"})})},
      {"sealed and dynamic", v3,
       make(Object{0, {{"x", integer(1)}, {"extra", string("e")}}, sealed("P", {"x"}, true)})},
      {"null", v0, make(Null{})},
      {"undefined", v3, make(Undefined{})},
      {"ECMA array", v0, make(EcmaArray{0, {}, {{"0", number(1)}, {"k", string("v")}}, 7})},
      {"ECMA array", v3, make(EcmaArray{0, {integer(1), integer(2)}, {{"x", string("y")}}, 2})},
      {"strict array", v0, make(StrictArray{0, {number(1), string("two")}})},
      {"strict array", v3, make(StrictArray{0, {integer(1)}}), make(EcmaArray{0, {integer(1)}, {}, 1})},
      {"date with zone", v0, make(Date{1.5e12, -60})},
      {"date", v3, make(Date{1.5e12, std::nullopt})},
      {"unsupported", v0, make(Unsupported{})},
      {"XML document", v0, make(Xml{"<a/>", true})},
      {"XML", v3, make(Xml{"<a/>", true})},
      {"XMLDocument", v3, make(Xml{"<b/>", false})},
      {"switch to AMF3", v0, make(Amf3{integer(5)})},
      {"integer", v3, integer(-268435456)},
      {"integer", v0, integer(3), number(3)},
      {"byte array", v3, make(ByteArray{{1, 2, 3}})},
      {"byte array", v0, make(ByteArray{{1}}), make(Amf3{make(ByteArray{{1}})})},
      {"vector int", v3, make(VectorInt{{-1, 2}, true})},
      {"vector uint", v3, make(VectorUInt{{0xFFFFFFFF}, false})},
      {"vector double", v3, make(VectorDouble{{0.5, -0.0}, false})},
      {"vector object", v3, make(VectorObject{0, {string("a"), make(Null{})}, "Thing", true})},
      {"dictionary", v3, make(Dictionary{0, {{string("k"), integer(1)}, {integer(2), make(Bool{true})}}, true})},
      {"dictionary", v0, make(Amf3{make(Dictionary{0, {}, false})})},
  };
}

TEST(AmfCodec, EveryKindRoundTrips) {
  for (const RoundTrip& c : round_trips()) {
    SCOPED_TRACE(::testing::Message() << c.label << " in AMF" << static_cast<int>(c.version));
    auto bytes = encode(*c.value, c.version);
    ASSERT_TRUE(bytes) << bytes.error().message;
    auto back = decode(*bytes, c.version);
    ASSERT_TRUE(back) << back.error().message;
    // The NaN row passes only because equal takes two NaNs as the same, which == on doubles would
    // not.
    const ValueRef& expected = c.expected ? c.expected : c.value;
    EXPECT_TRUE(equal(*back, expected)) << debug_text(**back) << " != " << debug_text(*expected);
  }
}

TEST(AmfCodec, WritesTheKnownBytes) {
  struct Case {
    const char* label;
    Version version;
    ValueRef value;
    Bytes bytes;
  };
  // AMF3 lengths carry a low flag bit, 1 for inline, so "a" has 1 * 2 + 1 = 0x03. Integers stop at
  // 2^28 - 1, so 2^28 becomes a double with exponent 28 + 1023 = 0x41B. -1 is 29 one bits, which
  // fill four bytes. A date without a zone still writes two zone bytes of zero, and a vector,
  // which AMF0 lacks, goes out after the switch marker 0x11.
  const std::vector<Case> cases = {
      {"AMF3 integer 1", Version::Amf3, integer(1), {0x04, 0x01}},
      {"AMF3 \"a\"", Version::Amf3, string("a"), {0x06, 0x03, 0x61}},
      {"AMF3 integer 2^28 as a double", Version::Amf3, integer(1 << 28), {0x05, 0x41, 0xB0, 0, 0, 0, 0, 0, 0}},
      {"AMF3 -0 as a double", Version::Amf3, number(-0.0), {0x05, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"AMF3 integer -1 in four bytes", Version::Amf3, integer(-1), {0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"AMF0 number 1", Version::Amf0, number(1), {0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"AMF0 date", Version::Amf0, make(Date{0, std::nullopt}), {0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"AMF0 switch", Version::Amf0, make(VectorInt{{}, false}), {0x11, 0x0D, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto bytes = encode(*c.value, c.version);
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(*bytes, c.bytes);
  }
}

// Strings, traits and objects are counted in separate tables. Here the string table grows to "ab"
// 0, "P" 1, "x" 2, the traits table holds P at 0, and the object table holds the array at 0 and
// the two objects at 1 and 2. The header 0x13 is binary 10011: inline object, inline traits, one
// sealed member. The last 0x02 has its low bit clear, so it refers to object 2 / 2 = 1.
TEST(AmfCodec, ReadsTheThreeAmf3ReferenceKinds) {
  // An array of: "ab", "ab" (string reference), {x: 1} of class P, an object
  // of class P again (trait reference), and the first object (object reference).
  const Bytes bytes = {0x09, 0x0B, 0x01,                                    // array #0, 5 dense, no pairs
                       0x06, 0x05, 'a', 'b', 0x06, 0x00,                    // "ab", string ref 0
                       0x0A, 0x13, 0x03, 'P', 0x03, 'x', 0x04, 0x01,        // object #1: P {x}, x = 1
                       0x0A, 0x01, 0x04, 0x02,                              // object #2: traits ref 0, x = 2
                       0x0A, 0x02};                                         // object ref 1
  auto value = decode(bytes, Version::Amf3);
  ASSERT_TRUE(value) << value.error().message;
  const auto* array = (*value)->as<EcmaArray>();
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->dense.size(), 5u);
  EXPECT_EQ(array->dense[1]->as<String>()->value, "ab");
  const auto* first = array->dense[2]->as<Object>();
  const auto* second = array->dense[3]->as<Object>();
  ASSERT_TRUE(first && second);
  // The array takes id 0 before its entries are numbered, so the first object inside it is 1.
  EXPECT_EQ(first->id, 1u);
  EXPECT_EQ(second->class_def, first->class_def);  // one trait, shared
  EXPECT_EQ(second->elements[0].name, "x");
  EXPECT_EQ(second->elements[0].value->as<Integer>()->value, 2);
  // The repeated object is a separate node that carries only the id, so the array holds no second
  // pointer to the first object.
  ASSERT_EQ(array->dense[4]->kind(), Kind::Amf3ObjectReference);
  EXPECT_EQ(array->dense[4]->as<Amf3ObjectReference>()->id, first->id);
}

// Ids follow the order in which objects begin: the strict array is 0 and the object inside it 1,
// which is what the 16-bit index after marker 0x07 names.
TEST(AmfCodec, AnAmf0ReferenceNamesTheObjectItRefersTo) {
  const Bytes bytes = {0x0A, 0, 0, 0, 2,                                  // strict array #0 of two
                       0x03, 0x00, 0x01, 'a', 0x05, 0x00, 0x00, 0x09,     // object #1 {a: null}
                       0x07, 0x00, 0x01};                                 // reference 1
  auto value = decode(bytes, Version::Amf0);
  ASSERT_TRUE(value) << value.error().message;
  const auto& values = (*value)->as<StrictArray>()->values;
  const auto* object = values[0]->as<Object>();
  ASSERT_NE(object, nullptr);
  // Read as an AMF3 reference is: the id of the object it names.
  ASSERT_EQ(values[1]->kind(), Kind::Amf3ObjectReference);
  EXPECT_EQ(values[1]->as<Amf3ObjectReference>()->id, object->id);
  // Written again, the reference still names the object.
  auto again = encode(**value, Version::Amf0);
  ASSERT_TRUE(again);
  // The bytes match only if the writer numbers objects in the same order as the reader did,
  // turning id 1 back into index 1.
  EXPECT_EQ(*again, bytes);
}

TEST(AmfCodec, NodesTakenFromADecodedTreeOutliveTheTreeAndItsReader) {
  // 20 numbers and integers (more than one block of leaves), then "ab",
  // the same string by reference, true and null.
  Bytes bytes = {0x09, 0x31, 0x01};  // array of 24
  // Each pass adds the double 1.5 (0x3FF8 and zeros) and the integer i, so place 0 holds 1.5 and
  // place 19 holds 9. With four more entries the count is 24, and 24 * 2 + 1 = 0x31 is the array
  // header.
  for (int i = 0; i < 10; ++i) bytes.insert(bytes.end(), {0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0x04, static_cast<std::uint8_t>(i)});
  bytes.insert(bytes.end(), {0x06, 0x05, 'a', 'b', 0x06, 0x00, 0x03, 0x01});
  std::vector<ValueRef> kept;
  {
    // The inner scope destroys the reader, the root and the array before the checks below; only
    // the copies in kept still own nodes.
    Reader reader(bytes);
    auto value = reader.read(Version::Amf3);
    ASSERT_TRUE(value) << value.error().message;
    const auto& dense = (*value)->as<EcmaArray>()->dense;
    ASSERT_EQ(dense.size(), 24u);
    kept = {dense[0], dense[19], dense[20], dense[21], dense[22], dense[23]};
    EXPECT_EQ(dense[20], dense[21]);  // one string-table entry, one node
  }
  EXPECT_EQ(kept[0]->as<Number>()->value, 1.5);
  EXPECT_EQ(kept[1]->as<Integer>()->value, 9);
  EXPECT_EQ(kept[2]->as<String>()->value, "ab");
  EXPECT_TRUE(kept[4]->as<Bool>()->value);
  EXPECT_EQ(kept[5]->kind(), Kind::Null);
}

TEST(AmfCodec, ADecodedTreeIsFreedWholeOnceNoPartIsHeld) {
  // 300 objects (more than one block of nodes at a depth), each holding an
  // object that holds a number: a node held alone keeps what it holds, and
  // once it goes too, nothing of the tree stays.
  StrictArray records;
  // The source tree is separate from the decoded one, so records living to the end of the test
  // keeps no watched node alive.
  for (int i = 0; i < 300; ++i) {
    ValueRef inner = make(Object{kNoId, {{"x", number(i + 0.5)}}, nullptr});
    records.values.push_back(make(Object{kNoId, {{"child", inner}}, nullptr}));
  }
  for (Version version : {Version::Amf0, Version::Amf3}) {
    SCOPED_TRACE(version == Version::Amf0 ? "AMF0" : "AMF3");
    auto bytes = encode(*make(records), version);
    ASSERT_TRUE(bytes) << bytes.error().message;
    auto value = decode(*bytes, version);
    ASSERT_TRUE(value) << value.error().message;
    ValueRef root = std::move(*value);
    // AMF3 has one array kind: a strict array reads back as its dense part.
    const auto& values = version == Version::Amf0 ? root->as<StrictArray>()->values : root->as<EcmaArray>()->dense;
    ASSERT_EQ(values.size(), 300u);
    // Entry 150 lies well inside the array, and its child holds 150 + 0.5 = 150.5, the value
    // checked once the root is gone.
    ValueRef kept = values[150]->as<Object>()->elements[0].value;
    // Weak pointers see a node go without keeping it. In order: the root, the first and last
    // entry, the kept child, the last entry's child, and the number under the kept child, so the
    // index printed on failure tells which one stayed.
    std::vector<std::weak_ptr<Value>> watched = {root, values[0], values[299], kept,
                                                 values[299]->as<Object>()->elements[0].value,
                                                 kept->as<Object>()->elements[0].value};
    // The name values refers into the root's array, so it must not be used past this reset.
    root.reset();
    ASSERT_EQ(kept->as<Object>()->elements[0].value->as<Number>()->value, 150.5);
    kept.reset();
    for (std::size_t i = 0; i < watched.size(); ++i) EXPECT_TRUE(watched[i].expired()) << "node " << i;
  }
}

// Node i holds node i+1 twice: thirty levels of doubling.
ValueRef diamond_chain(int levels, Version version) {
  ValueRef node = string("leaf");
  for (int i = 0; i < levels; ++i) {
    // Both members copy one pointer, so memory grows by one object a level, while a writer that
    // followed each pointer would write 2^30, over a billion, leaves for thirty levels.
    node = version == Version::Amf3 ? make(Object{kNoId, {{"l", node}, {"r", node}}, anonymous()})
                                    : make(Object{kNoId, {{"l", node}, {"r", node}}, nullptr});
  }
  return node;
}

TEST(AmfCodec, SharedNodesAreWrittenAsReferences) {
  for (Version version : {Version::Amf0, Version::Amf3}) {
    const ValueRef dag = diamond_chain(30, version);
    auto bytes = encode(*dag, version);
    ASSERT_TRUE(bytes) << bytes.error().message;
    // An AMF0 level costs about 13 bytes when its second member is a reference: marker 1, two
    // names of 3, reference 3, end 3. Thirty levels come to about 400, so 600 leaves some room,
    // but none for a doubling tree.
    EXPECT_LT(bytes->size(), 600u);
    // What reads back is as small: the second copy is a reference, not a tree.
    auto back = decode(*bytes, version);
    ASSERT_TRUE(back) << back.error().message;
    const auto* top = (*back)->as<Object>();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->elements[0].value->kind(), Kind::Object);
    EXPECT_EQ(top->elements[1].value->kind(), Kind::Amf3ObjectReference);
  }
}

TEST(AmfCodec, PairNamesAreReferencedByTheirTableEntriesWhateverTheirPlace) {
  // {a: 1, b: 2} then {b: 3, a: 4} and {c: 5}: the second object's names
  // are the first's in the other order, the third's is new.
  StrictArray array;
  array.values = {make(Object{kNoId, {{"a", integer(1)}, {"b", integer(2)}}, anonymous()}),
                  make(Object{kNoId, {{"b", integer(3)}, {"a", integer(4)}}, anonymous()}),
                  make(Object{kNoId, {{"c", integer(5)}}, anonymous()})};
  // The string table gets "a" as 0 and "b" as 1, and a reference is the index times 2, so the
  // second object writes 0x02 for "b" and 0x00 for "a". Its traits byte 0x01 refers to traits 0:
  // the three separate anonymous() definitions count as one class by content, not by pointer. The
  // 0x01 after an object's last value is the empty name that ends its pairs.
  const Bytes expected = {0x09, 0x07, 0x01,                                                 // array of 3
                          0x0A, 0x0B, 0x01, 0x03, 'a', 0x04, 0x01, 0x03, 'b', 0x04, 0x02, 0x01,
                          0x0A, 0x01, 0x02, 0x04, 0x03, 0x00, 0x04, 0x04, 0x01,             // "b" is 1, "a" 0
                          0x0A, 0x01, 0x03, 'c', 0x04, 0x05, 0x01};
  auto bytes = encode(*make(std::move(array)), Version::Amf3);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(*bytes, expected);
}

TEST(AmfCodec, ACycleEndsAsAReference) {
  for (Version version : {Version::Amf0, Version::Amf3}) {
    auto self = make(Object{kNoId, {}, version == Version::Amf3 ? anonymous() : nullptr});
    // The node now owns itself through its own member, so its count cannot fall to zero until that
    // member is removed.
    self->as<Object>()->elements.push_back({"self", self});
    auto bytes = encode(*self, version);
    // Done before the first assertion, because a failing ASSERT returns at once and would leave
    // the node owning itself. The bytes are already complete.
    self->as<Object>()->elements.clear();  // break the cycle the test built
    ASSERT_TRUE(bytes) << bytes.error().message;
    auto back = decode(*bytes, version);
    ASSERT_TRUE(back) << back.error().message;
    const auto& member = (*back)->as<Object>()->elements.at(0).value;
    ASSERT_EQ(member->kind(), Kind::Amf3ObjectReference);
    // The object is the first in the stream, so its id is 0. It must have that id before its
    // members are read, or the inner reference would find nothing.
    EXPECT_EQ(member->as<Amf3ObjectReference>()->id, 0u);
  }
}

// Nothing with id 4 comes before the reference, so there is no table index to write for it. The
// writer reports this instead of emitting bytes that decode would refuse.
TEST(AmfCodec, AReferenceToNothingWrittenIsRefused) {
  for (Version version : {Version::Amf0, Version::Amf3}) {
    auto bytes = encode(*make(Amf3ObjectReference{4}), version);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().kind, Error::Kind::BadReference);
  }
}

TEST(AmfCodec, BadInputFailsCleanly) {
  struct Case {
    const char* label;
    Version version;
    Bytes bytes;
    Error::Kind kind;
  };
  Bytes deep3;
  // Three bytes a level: array marker, 0x03 for one dense entry, 0x01 for no pairs. The null at
  // the bottom completes the input, so depth alone makes it fail; 300 has to stay above the limit.
  for (int i = 0; i < 300; ++i) deep3.insert(deep3.end(), {0x09, 0x03, 0x01});  // arrays of one, nested
  deep3.push_back(0x01);
  Bytes deep0;
  // Five bytes a level: the strict array marker and a 32-bit count of one, closed at the bottom by
  // the AMF0 null.
  for (int i = 0; i < 300; ++i) deep0.insert(deep0.end(), {0x0A, 0, 0, 0, 1});
  deep0.push_back(0x05);
  // Element counts are held against the bytes left, and one that cannot fit gives TooLarge;
  // strings and byte arrays whose length runs past the end give Truncated. Four 0xFF bytes decode
  // to 2^29 - 1, which above the flag bit is a count of 268,435,455. The reference rows name index
  // 0 or 1 in tables that are still empty, and the last row shows that decode takes exactly one
  // value.
  const std::vector<Case> cases = {
      {"empty", Version::Amf3, {}, Error::Kind::Truncated},
      {"cut double", Version::Amf0, {0x00, 0x3F, 0xF0}, Error::Kind::Truncated},
      {"cut string", Version::Amf3, {0x06, 0x09, 'a'}, Error::Kind::Truncated},
      {"cut long string", Version::Amf0, {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, Error::Kind::Truncated},
      {"cut U29", Version::Amf3, {0x04, 0xFF, 0xFF}, Error::Kind::Truncated},
      {"unterminated object", Version::Amf0, {0x03, 0x00, 0x01, 'a', 0x05}, Error::Kind::Truncated},
      {"2^28 dense entries in ten bytes", Version::Amf3,
       {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x01, 0x01, 0x01}, Error::Kind::TooLarge},
      {"2^28 vector ints", Version::Amf3, {0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0, 0}, Error::Kind::TooLarge},
      {"strict array over-counted", Version::Amf0, {0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x05}, Error::Kind::TooLarge},
      {"byte array over-long", Version::Amf3, {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, Error::Kind::Truncated},
      {"sealed members over-counted", Version::Amf3, {0x0A, 0xF3, 0xFF, 0xFF, 0xFF, 0x01}, Error::Kind::TooLarge},
      {"nested past the limit", Version::Amf3, deep3, Error::Kind::TooDeep},
      {"AMF0 nested past the limit", Version::Amf0, deep0, Error::Kind::TooDeep},
      {"string reference", Version::Amf3, {0x06, 0x02}, Error::Kind::BadReference},
      {"object reference", Version::Amf3, {0x0A, 0x00}, Error::Kind::BadReference},
      {"trait reference", Version::Amf3, {0x0A, 0x05}, Error::Kind::BadReference},
      {"AMF0 reference", Version::Amf0, {0x07, 0x00, 0x00}, Error::Kind::BadReference},
      {"AMF0 movie clip", Version::Amf0, {0x04}, Error::Kind::BadMarker},
      {"AMF0 stray object end", Version::Amf0, {0x09}, Error::Kind::BadMarker},
      {"AMF3 marker 0x12", Version::Amf3, {0x12}, Error::Kind::BadMarker},
      {"externalizable", Version::Amf3, {0x0A, 0x07, 0x03, 'E'}, Error::Kind::Unsupported},
      {"bytes after the value", Version::Amf3, {0x01, 0x01}, Error::Kind::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto value = decode(c.bytes, c.version);
    // The streamed text is evaluated only when the assertion fails, which is when there is a value
    // to dereference.
    ASSERT_FALSE(value) << debug_text(**value);
    EXPECT_EQ(value.error().kind, c.kind) << value.error().message;
  }
}

// The header 0x0D is 6 * 2 + 1, six bytes. 0xFF can start nothing and becomes U+FFFD, 0xC3 0xA9 is
// a valid character and stays, and the cut sequence 0xE2 0x82 gives two replacements, one for each
// byte. The length counts bytes on the wire, not the longer text that results.
TEST(AmfCodec, MalformedUtf8ReadsWithReplacements) {
  const Bytes bytes = {0x06, 0x0D, 'a', 0xFF, 0xC3, 0xA9, 0xE2, 0x82};
  auto value = decode(bytes, Version::Amf3);
  ASSERT_TRUE(value) << value.error().message;
  EXPECT_EQ((*value)->as<String>()->value, "a\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(AmfCodec, WritingPastTheDepthLimitIsRefused) {
  ValueRef node = make(Null{});
  // The null ends up beneath kMaxDepth arrays, so the chain is kMaxDepth + 1 values deep.
  for (std::uint32_t i = 0; i < kMaxDepth; ++i) node = make(StrictArray{kNoId, {node}});
  Writer writer;
  // A byte written beforehand shows where the failed write rolls back to: its own start, not the
  // start of the buffer.
  writer.write_u8(0xAA);
  auto written = writer.write_amf3(*node);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, Error::Kind::TooDeep);
  EXPECT_EQ(writer.take(), Bytes{0xAA});  // nothing half-written stays
}

}  // namespace
}  // namespace kestrune::amf

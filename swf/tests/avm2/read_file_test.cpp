/*
 * Writes ABC files field by field with AbcBuilder and checks what read_abc makes of them. The
 * fields follow the order in which the reader takes them: version, constant pool, methods,
 * metadata, instances, classes, scripts and bodies. Nothing in the stream is labelled, so one
 * field too many or too few shifts the meaning of the bytes behind it. Accepted input is compared
 * with the resulting AbcFile, while rejected input mostly goes through expect_error, which pins
 * both the error kind and its text. Where two errors are possible, the input is cut so that the
 * reported one reveals the order of the reader's checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "abc_builder.hpp"
#include "swf/avm2/read.hpp"

namespace swf::avm2 {
namespace {

using namespace swf::avm2::types;
using read::ErrorKind;
using testing::AbcBuilder;

read::Result<AbcFile> parse(const AbcBuilder& b) { return read::read_abc(Bytes(b.bytes())); }

// ASSERT_FALSE returns from this helper alone, so the calling test goes on after a failure here.
// Tests that need more details of the error parse the same builder again.
void expect_error(const AbcBuilder& b, ErrorKind kind, std::string_view message) {
  auto file = parse(b);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind(), kind);
  EXPECT_EQ(file.error().message(), message);
}

// Version, empty pool, no methods, metadata, classes or scripts: ready for bodies.
AbcBuilder empty_up_to_bodies(std::uint32_t methods) {
  // The next thing a caller has to write is the body count, followed by that many bodies. They can
  // refer to methods 0 to `methods` - 1.
  AbcBuilder b;
  b.header_and_empty_pool().u30(methods);
  for (std::uint32_t i = 0; i < methods; ++i) b.u30(0).u30(0).u30(0).u8(0);  // no params, void, no name
  b.u30(0).u30(0).u30(0);                                                    // metadata, classes, scripts
  return b;
}

// A method body for `method` with one byte of code and nothing else.
void add_body(AbcBuilder& b, std::uint32_t method) {
  // After the method index come max stack 1, locals 1, initial scope depth 0, maximum scope depth
  // 1 and code length 1. The two closing zeros are the exception and trait counts, which have to
  // be there even when empty.
  b.u30(method).u30(1).u30(1).u30(0).u30(1).u30(1).u8(0x47).u30(0).u30(0);
}

TEST(AbcReadTest, ShortInputFails) {
  expect_error(AbcBuilder{}, ErrorKind::UnexpectedEof, "Unexpected end of bytecode");
  // The minor version is complete here, but the major version has only one of its two bytes.
  expect_error(AbcBuilder{}.raw({0x10, 0x00, 0x2E}), ErrorKind::UnexpectedEof, "Unexpected end of bytecode");
}

// Each byte gives seven bits, lowest group first, and a set high bit announces another byte. So
// 0x80 0x01 is 0 + (1 << 7) = 128. Four bytes cover 28 bits, which leaves room for just four more
// from the fifth.
TEST(AbcReadTest, VariableLengthIntegers) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint32_t value;
  };
  const Case cases[] = {
      {{0x7F}, 127},
      {{0x80, 0x01}, 128},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 4294967295u},
      // The fifth byte ends the number and only its low four bits count.
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 4294967295u},
      {{0x80, 0x80, 0x80, 0x80, 0x01}, 1u << 28},
      // A redundant long form is accepted.
      {{0x81, 0x80, 0x00}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = c.bytes;
    // Shows up a reader that goes too far. The fifth 0xFF still has its high bit set, so a loop
    // that trusted that bit alone would swallow this byte and stop at position 6 instead of 5.
    bytes.push_back(0x55);  // not part of the number
    read::Reader r{Bytes(bytes)};
    auto v = r.read_u30();
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, c.value);
    EXPECT_EQ(r.position(), c.bytes.size());
  }
  // Both bytes announce a successor, so the number is still open when the input ends.
  std::vector<std::uint8_t> cut{0x80, 0x80};
  read::Reader r{Bytes(cut)};
  EXPECT_EQ(r.read_u30().error().kind(), ErrorKind::UnexpectedEof);
}

// The same five bytes go into both pools: all 32 bits set must become -1 as a signed entry and
// 4294967295 as an unsigned one. The count 2 in front of each stands for a single entry.
TEST(AbcReadTest, IntegerPoolTakesThe32BitsAsSigned) {
  AbcBuilder b;
  b.u16(16).u16(46).u30(2).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).u30(2).raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  // Empty doubles, strings, namespaces, namespace sets and multinames. The five zeros after them
  // are the counts of methods, metadata, classes, scripts and bodies.
  for (int i = 0; i < 5; ++i) b.u30(0);
  b.u30(0).u30(0).u30(0).u30(0).u30(0);
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->constant_pool.ints, std::vector<std::int32_t>{-1});
  EXPECT_EQ(file->constant_pool.uints, std::vector<std::uint32_t>{4294967295u});
}

TEST(AbcReadTest, EmptyFile) {
  AbcBuilder b;
  // Five counts are enough for six lists, because instances and classes share one.
  b.header_and_empty_pool().u30(0).u30(0).u30(0).u30(0).u30(0);
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->minor_version, 16);
  EXPECT_EQ(file->major_version, 46);
  EXPECT_TRUE(file->constant_pool.strings.empty());
  EXPECT_TRUE(file->constant_pool.multinames.empty());
  EXPECT_TRUE(file->methods.empty());
  EXPECT_TRUE(file->metadata.empty());
  EXPECT_TRUE(file->instances.empty());
  EXPECT_TRUE(file->classes.empty());
  EXPECT_TRUE(file->scripts.empty());
  EXPECT_TRUE(file->method_bodies.empty());
}

// A stored pool count is one more than the number of entries that follow, since index 0 has no
// entry in the file. Counts 0 and 1 therefore both give an empty pool, and 3 gives two entries.
// Index n is found at element n - 1 of the vector: string 1 is "a" at element 0.
TEST(AbcReadTest, PoolCountsLeaveOutEntryZero) {
  AbcBuilder b;
  b.u16(0).u16(0).u30(1).u30(3).u30(1).u30(2);  // ints: none; uints: 1, 2
  b.u30(0).u30(3).str("a").str("bc");           // doubles: none; strings: "a", "bc"
  b.u30(0).u30(0).u30(0).u30(0).u30(0).u30(0).u30(0).u30(0);
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_TRUE(file->constant_pool.ints.empty());
  EXPECT_EQ(file->constant_pool.uints, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(file->constant_pool.strings, (std::vector<std::string>{"a", "bc"}));
}

TEST(AbcReadTest, StringShorterThanItsLengthFails) {
  AbcBuilder b;
  // The pool count 2 announces one string. It claims five bytes, but the input ends after two.
  b.u16(0).u16(0).u30(0).u30(0).u30(0).u30(2).u30(5).raw({'a', 'b'});
  expect_error(b, ErrorKind::UnexpectedEof, "Unexpected end of bytecode");
}

// The two inputs differ only in the name index after the bad kind 0x06. With it the kind is
// reported, without it the end of input is, which proves that the reader takes both fields before
// it judges the kind.
TEST(AbcReadTest, NamespaceKindIsTestedAfterItsName) {
  AbcBuilder bad;
  bad.u16(0).u16(0).u30(0).u30(0).u30(0).u30(0).u30(2).u8(0x06).u30(1);
  expect_error(bad, ErrorKind::InvalidNamespace, "Invalid namespace kind 0x6");
  EXPECT_EQ(parse(bad).error().byte(), 6);
  // Without its name index the same namespace runs out of bytes first.
  AbcBuilder cut;
  cut.u16(0).u16(0).u30(0).u30(0).u30(0).u30(0).u30(2).u8(0x06);
  expect_error(cut, ErrorKind::UnexpectedEof, "Unexpected end of bytecode");
}

// Input stops right after the kind byte. A reader that fetched operands first, as it does for
// namespaces, would report the end of input here instead of the kind.
TEST(AbcReadTest, MultinameKindIsTestedFirst) {
  AbcBuilder b;
  b.u16(0).u16(0);
  // Empty ints, uints, doubles, strings, namespaces and namespace sets, which come before the
  // multinames.
  for (int i = 0; i < 6; ++i) b.u30(0);
  b.u30(2).u8(0x08);
  expect_error(b, ErrorKind::InvalidMultiname, "Invalid multiname kind 0x8");
}

TEST(AbcReadTest, ConstantPoolOfEveryKind) {
  AbcBuilder b;
  b.u16(16).u16(46);
  b.u30(2).u30(5);                               // int 5
  b.u30(0);                                      // uints
  // 1.5 is 0x3FF8000000000000 as an IEEE 754 double, stored with the lowest byte first.
  b.u30(2).raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});  // double 1.5
  b.u30(3).str("flash.display").str("Sprite");   // strings
  // The second namespace has name index 0, which refers to no string. The reader keeps the 0 as it
  // is.
  b.u30(3).u8(0x16).u30(1).u8(0x05).u30(0);      // namespaces
  b.u30(2).u30(2).u30(1).u30(2);                 // ns set {1, 2}
  b.u30(12);                                     // 11 multinames
  // A qualified name stores its namespace before its name. The kinds below differ in which
  // operands they carry, so one misread kind would throw off the entries after it.
  b.u8(0x07).u30(1).u30(2);                      // QName
  b.u8(0x0D).u30(2).u30(2);                      // QNameA
  b.u8(0x0F).u30(2);                             // RTQName
  b.u8(0x10).u30(1);                             // RTQNameA
  // This kind and the next have no operands, so each takes up a single byte.
  b.u8(0x11);                                    // RTQNameL
  b.u8(0x12);                                    // RTQNameLA
  // Here the order is turned round: the name comes first, then the namespace set. Different
  // values, 2 and 1, make a swap visible.
  b.u8(0x09).u30(2).u30(1);                      // Multiname
  b.u8(0x0E).u30(1).u30(1);                      // MultinameA
  b.u8(0x1B).u30(1);                             // MultinameL
  b.u8(0x1C).u30(1);                             // MultinameLA
  // Base type 1, then a count of two parameters, then the parameters 1 and 7. This count is the
  // real number, not one more as in the pool counts.
  b.u8(0x1D).u30(1).u30(2).u30(1).u30(7);        // TypeName 1.<1, 7>
  b.u30(0).u30(0).u30(0).u30(0).u30(0);
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  const ConstantPool& pool = file->constant_pool;
  EXPECT_EQ(pool.ints, std::vector<std::int32_t>{5});
  EXPECT_EQ(pool.doubles, std::vector<double>{1.5});
  EXPECT_EQ(pool.namespaces, (std::vector<Namespace>{{NamespaceKind::Package, Index<PoolString>(1)},
                                                     {NamespaceKind::Private, Index<PoolString>(0)}}));
  ASSERT_EQ(pool.namespace_sets.size(), 1u);
  EXPECT_EQ(pool.namespace_sets[0].namespaces,
            (std::vector<Index<Namespace>>{Index<Namespace>(1), Index<Namespace>(2)}));
  ASSERT_EQ(pool.multinames.size(), 11u);
  const auto& m = pool.multinames;
  // m[i] is the multiname with index i + 1. The indices stored inside the entries keep the
  // numbering of the file and are not shifted.
  EXPECT_EQ(m[0].kind, MultinameKind::QName);
  EXPECT_EQ(m[0].namespace_index.value, 1u);
  EXPECT_EQ(m[0].name.value, 2u);
  EXPECT_EQ(m[1].kind, MultinameKind::QNameA);
  EXPECT_EQ(m[2].kind, MultinameKind::RTQName);
  EXPECT_EQ(m[2].name.value, 2u);
  EXPECT_EQ(m[3].kind, MultinameKind::RTQNameA);
  EXPECT_EQ(m[4].kind, MultinameKind::RTQNameL);
  EXPECT_EQ(m[5].kind, MultinameKind::RTQNameLA);
  EXPECT_EQ(m[6].kind, MultinameKind::Multiname);
  EXPECT_EQ(m[6].name.value, 2u);
  EXPECT_EQ(m[6].namespace_set.value, 1u);
  EXPECT_EQ(m[7].kind, MultinameKind::MultinameA);
  EXPECT_EQ(m[8].kind, MultinameKind::MultinameL);
  EXPECT_EQ(m[8].namespace_set.value, 1u);
  EXPECT_EQ(m[9].kind, MultinameKind::MultinameLA);
  EXPECT_EQ(m[10].kind, MultinameKind::TypeName);
  EXPECT_EQ(m[10].base_type.value, 1u);
  EXPECT_EQ(m[10].parameters, (std::vector<Index<Multiname>>{Index<Multiname>(1), Index<Multiname>(7)}));
}

// The pool is empty, yet the type and name indices are accepted: reading stores them without
// checking that they refer to an entry. Whoever looks them up later has to deal with that.
TEST(AbcReadTest, MethodSignatures) {
  AbcBuilder b;
  b.header_and_empty_pool().u30(1);
  // 3 params of types 4, 5, 6; returns 7; name 8; optional + names.
  b.u30(3).u30(7).u30(4).u30(5).u30(6).u30(8).u8(HAS_OPTIONAL | HAS_PARAM_NAMES | NEED_REST);
  // Each default is a value index followed by its kind byte. Defaults belong to the last
  // parameters, so with two defaults for three parameters the first parameter gets none and the
  // others get null and int #3.
  b.u30(2).u30(0).u8(0x0C).u30(3).u8(0x03);  // defaults: null (index 0 kept), int #3
  // Parameter names have no count of their own; there is one for each parameter, and they come
  // after the defaults.
  b.u30(9).u30(0).u30(11);                   // names
  b.u30(0).u30(0).u30(0).u30(0);
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_EQ(file->methods.size(), 1u);
  const Method& m = file->methods[0];
  EXPECT_EQ(m.return_type.value, 7u);
  EXPECT_EQ(m.name.value, 8u);
  EXPECT_TRUE(m.has(NEED_REST));
  // Stays empty because no method body in the file refers to this method.
  EXPECT_FALSE(m.body);
  ASSERT_EQ(m.params.size(), 3u);
  EXPECT_EQ(m.params[0], (MethodParam{Index<PoolString>(9), Index<Multiname>(4), std::nullopt}));
  EXPECT_EQ(m.params[1],
            (MethodParam{Index<PoolString>(0), Index<Multiname>(5), DefaultValue{DefaultValueKind::Null, 0}}));
  EXPECT_EQ(m.params[2],
            (MethodParam{Index<PoolString>(11), Index<Multiname>(6), DefaultValue{DefaultValueKind::Int, 3}}));
}

TEST(AbcReadTest, MethodErrors) {
  AbcBuilder optional;
  // Input ends right after the count 3, so the count must be compared with the two parameters
  // before a default is read. Otherwise the end of input would be reported.
  optional.header_and_empty_pool().u30(1).u30(2).u30(0).u30(0).u30(0).u30(0).u8(HAS_OPTIONAL).u30(3);
  expect_error(optional, ErrorKind::TooManyOptionalParams,
               "Method declares 3 optional parameters but only has 2 parameters in total");
  auto e = parse(optional).error();
  EXPECT_EQ(e.num_params(), 2u);
  EXPECT_EQ(e.num_optional_params(), 3u);

  AbcBuilder value;
  // One default for one parameter passes the count check, so the reader gets as far as the kind
  // byte 0x02.
  value.header_and_empty_pool().u30(1).u30(1).u30(0).u30(0).u30(0).u8(HAS_OPTIONAL).u30(1).u30(1).u8(0x02);
  expect_error(value, ErrorKind::InvalidDefaultValue, "Invalid default value kind 0x2");
}

// With two items the stream holds keys 1, 2 and then values 3, 4, which pair up as (1, 3) and (2,
// 4). Reading key and value in turn would give (1, 2) and (3, 4), and with a single item the two
// layouts could not be told apart.
TEST(AbcReadTest, MetadataKeysComeBeforeValues) {
  AbcBuilder b;
  b.header_and_empty_pool().u30(0).u30(1).u30(5).u30(2).u30(1).u30(2).u30(3).u30(4).u30(0).u30(0).u30(0);
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_EQ(file->metadata.size(), 1u);
  EXPECT_EQ(file->metadata[0].name.value, 5u);
  EXPECT_EQ(file->metadata[0].items, (std::vector<MetadataItem>{{Index<PoolString>(1), Index<PoolString>(3)},
                                                                {Index<PoolString>(2), Index<PoolString>(4)}}));
}

TEST(AbcReadTest, InstancesClassesScriptsAndTraits) {
  AbcBuilder b;
  b.header_and_empty_pool().u30(0).u30(0);
  // This count serves twice: it covers the instance part that follows and the class part after it,
  // which has no count of its own.
  b.u30(1);                                               // one class
  // 0x0B is 1 + 2 + 8. The bit 8 announces the protected namespace index 3; without that bit, the
  // next number would be the interface count.
  b.u30(1).u30(2).u8(0x0B).u30(3);                        // name, super, sealed|final|protected ns 3
  b.u30(2).u30(4).u30(5);                                 // interfaces
  b.u30(6);                                               // instance init
  b.u30(3);                                               // traits:
  // The final 0 is the value index. Zero means no value, and then no kind byte follows, so the
  // next trait starts at once.
  b.u30(7).u8(0x00).u30(1).u30(8).u30(0);                 //   slot 1: type 8, no value (no kind byte)
  b.u30(9).u8(0x06).u30(2).u30(0).u30(4).u8(0x01);        // const 2 = string #4
  // The low four bits of the kind byte choose the trait kind and the high four are attributes.
  // 0x31 is kind 1, a method, with final (1) and override (2) set.
  b.u30(10).u8(0x31).u30(3).u30(11);                      //   override final method, dispatch 3, method 11
  b.u30(12).u30(1);                                       // class init 12; one trait:
  // In 0x44 the low 4 is the class kind and the high 4 says that metadata follows. The list, a
  // count and its indices, comes after the trait's own fields.
  b.u30(13).u8(0x44).u30(1).u30(0).u30(2).u30(5).u30(6);  // class trait with metadata 5, 6
  b.u30(1).u30(14).u30(1);                                // one script, init 14, one trait:
  b.u30(15).u8(0x25).u30(2).u30(16);                      //   override function, slot 2, method 16
  b.u30(0);                                               // no bodies
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_EQ(file->instances.size(), 1u);
  ASSERT_EQ(file->classes.size(), 1u);
  const Instance& inst = file->instances[0];
  EXPECT_EQ(inst.name.value, 1u);
  EXPECT_EQ(inst.super_name.value, 2u);
  EXPECT_TRUE(inst.is_sealed);
  EXPECT_TRUE(inst.is_final);
  EXPECT_FALSE(inst.is_interface);
  EXPECT_EQ(inst.protected_namespace, Index<Namespace>(3));
  EXPECT_EQ(inst.interfaces, (std::vector<Index<Multiname>>{Index<Multiname>(4), Index<Multiname>(5)}));
  EXPECT_EQ(inst.init_method.value, 6u);
  ASSERT_EQ(inst.traits.size(), 3u);
  EXPECT_EQ(inst.traits[0].kind, TraitKind::Slot);
  // `id` holds the slot number for slots and constants and the dispatch number for methods, as the
  // 3 of the third trait shows.
  EXPECT_EQ(inst.traits[0].id, 1u);
  EXPECT_EQ(inst.traits[0].type_name.value, 8u);
  EXPECT_FALSE(inst.traits[0].value);
  EXPECT_EQ(inst.traits[1].kind, TraitKind::Const);
  EXPECT_EQ(inst.traits[1].value, (DefaultValue{DefaultValueKind::String, 4}));
  EXPECT_EQ(inst.traits[2].kind, TraitKind::Method);
  EXPECT_TRUE(inst.traits[2].is_final);
  EXPECT_TRUE(inst.traits[2].is_override);
  EXPECT_EQ(inst.traits[2].id, 3u);
  EXPECT_EQ(inst.traits[2].method.value, 11u);
  const Class& cls = file->classes[0];
  EXPECT_EQ(cls.init_method.value, 12u);
  ASSERT_EQ(cls.traits.size(), 1u);
  EXPECT_EQ(cls.traits[0].kind, TraitKind::Class);
  EXPECT_EQ(cls.traits[0].class_index.value, 0u);
  EXPECT_EQ(cls.traits[0].metadata, (std::vector<Index<Metadata>>{Index<Metadata>(5), Index<Metadata>(6)}));
  ASSERT_EQ(file->scripts.size(), 1u);
  EXPECT_EQ(file->scripts[0].init_method.value, 14u);
  ASSERT_EQ(file->scripts[0].traits.size(), 1u);
  EXPECT_EQ(file->scripts[0].traits[0].kind, TraitKind::Function);
  EXPECT_TRUE(file->scripts[0].traits[0].is_override);
  EXPECT_FALSE(file->scripts[0].traits[0].is_final);
  EXPECT_EQ(file->scripts[0].traits[0].method.value, 16u);
}

// 0x17 is the final attribute on top of kind 7. The error carries only the kind, 7, and not the
// raw byte. Nothing follows the kind byte, so it must be rejected before further fields are read.
TEST(AbcReadTest, TraitKindsAboveSixFail) {
  AbcBuilder b;
  b.header_and_empty_pool().u30(0).u30(0).u30(0).u30(1).u30(1).u30(1).u30(1).u8(0x17);
  expect_error(b, ErrorKind::InvalidTraitKind, "Invalid trait kind 0x7");
  EXPECT_EQ(parse(b).error().byte(), 7);
}

// The first body belongs to method 1 and the second to method 0. The crossed order shows that
// links follow the method index in each body, not the order of the bodies.
TEST(AbcReadTest, MethodBodies) {
  AbcBuilder b = empty_up_to_bodies(2);
  b.u30(2);
  // Method 1, max stack 3, locals 4, scope depths 1 and 5, then three bytes of code. The numbers
  // differ so that swapped fields would be noticed.
  b.u30(1).u30(3).u30(4).u30(1).u30(5).u30(3).raw({0xD0, 0x30, 0x47});
  // One handler: from 0, to 2, target 2, type 7 and variable name 8.
  b.u30(1).u30(0).u30(2).u30(2).u30(7).u30(8);    // exception
  b.u30(1).u30(9).u8(0x00).u30(1).u30(0).u30(0);  // a slot trait
  add_body(b, 0);
  b.raw({0xDE, 0xAD});  // trailing bytes are ignored
  auto file = parse(b);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_EQ(file->method_bodies.size(), 2u);
  const MethodBody& body = file->method_bodies[0];
  EXPECT_EQ(body.method.value, 1u);
  EXPECT_EQ(body.max_stack, 3u);
  EXPECT_EQ(body.num_locals, 4u);
  EXPECT_EQ(body.init_scope_depth, 1u);
  EXPECT_EQ(body.max_scope_depth, 5u);
  EXPECT_EQ(body.code, (std::vector<std::uint8_t>{0xD0, 0x30, 0x47}));
  EXPECT_EQ(body.exceptions, (std::vector<Exception>{{0, 2, 2, Index<Multiname>(7), Index<PoolString>(8)}}));
  ASSERT_EQ(body.traits.size(), 1u);
  // Body indices count from zero, unlike pool indices, so 0 is a real body here. A method without
  // a body has an empty optional instead.
  EXPECT_EQ(file->methods[1].body, Index<MethodBody>(0));
  EXPECT_EQ(file->methods[0].body, Index<MethodBody>(1));
}

TEST(AbcReadTest, MethodBodyLinkErrors) {
  AbcBuilder twice = empty_up_to_bodies(1);
  twice.u30(2);
  add_body(twice, 0);
  add_body(twice, 0);
  expect_error(twice, ErrorKind::DuplicateMethodBody, "Duplicate method body for method #0");

  // With five methods the valid indices are 0 to 4, so 5 is the first one outside.
  AbcBuilder outside = empty_up_to_bodies(5);
  outside.u30(1);
  add_body(outside, 5);
  expect_error(outside, ErrorKind::MethodInfoOutOfBounds,
               "Method body refers to index 5 but there are only 5 method infos");
  auto e = parse(outside).error();
  EXPECT_EQ(e.method_count(), 5u);
  EXPECT_EQ(e.method_index(), 5u);

  AbcBuilder short_code = empty_up_to_bodies(1);
  // The code claims ten bytes and has one.
  short_code.u30(1).u30(0).u30(1).u30(1).u30(0).u30(1).u30(10).raw({0x47});
  expect_error(short_code, ErrorKind::UnexpectedEof, "Unexpected end of bytecode");
}

// A reader that reserved space by the claimed count would ask for about 4 GiB for the ints alone
// before noticing that the input is over. Each count must instead end in the ordinary end-of-input
// error.
TEST(AbcReadTest, HugeCountsFailWithoutAllocating) {
  // Each count claims about 2^30 entries; only a few bytes follow.
  const std::vector<AbcBuilder> inputs = [] {
    // emplace_back returns a reference to the new element, so the chained calls fill the builder
    // inside the vector.
    std::vector<AbcBuilder> v;
    v.emplace_back().u16(0).u16(0).u30(1u << 30);                                          // ints
    v.emplace_back().u16(0).u16(0).u30(0).u30(0).u30(1u << 30).raw({1, 2, 3});             // doubles
    v.emplace_back().header_and_empty_pool().u30(1u << 30).u30(0);                         // methods
    v.emplace_back().header_and_empty_pool().u30(1).u30(0xFFFFFFFF).u30(0);                // parameters
    v.emplace_back().header_and_empty_pool().u30(0).u30(1).u30(0).u30(0xFFFFFFFF).u30(1);  // metadata items
    v.emplace_back().header_and_empty_pool().u30(0).u30(0).u30(0xFFFFFFFF);                // classes
    v.emplace_back().header_and_empty_pool().u30(0).u30(0).u30(0).u30(0).u30(1u << 30);    // bodies
    return v;
  }();
  for (const AbcBuilder& b : inputs) {
    auto file = parse(b);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind(), ErrorKind::UnexpectedEof);
  }
}

// The conversion puts a fixed prefix in front of the reader's message. The second check also pins
// the number format: lower-case hex without padding, so 0x0A is printed as 0xa.
TEST(AbcReadTest, ErrorsBecomeSwfErrors) {
  swf::Error eof = read::Error::unexpected_eof().to_swf_error();
  EXPECT_EQ(eof.kind(), swf::ErrorKind::AbcParseError);
  EXPECT_EQ(eof.message(), "Error parsing ABC: Unexpected end of bytecode");
  EXPECT_EQ(read::Error::invalid_trait_kind(0x0A).to_swf_error().message(),
            "Error parsing ABC: Invalid trait kind 0xa");
}

}  // namespace
}  // namespace swf::avm2

// ByteArray storage and natives over the built-in library: index access,
// the position and length rules, numbers in both byte orders, the byte
// ranges, text, character sets, compression and random bytes.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "avm2_fixture.hpp"
#include "base/log.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/charset.hpp"
#include "core/avm2/globals/byte_array.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::testing {
namespace {

namespace natives = globals::flash::utils::byte_array;
using Bytes = std::vector<std::uint8_t>;
using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

// The natives under test are C++ functions that take the receiver and arguments as Values, so the
// tests call them directly. The library still has to be loaded first, because make() builds its
// arrays through the ByteArray class object that the context's class table holds.
class ByteArrayTest : public Avm2Test {
protected:
  void SetUp() override {
    run([](Context& cx, TestRoot& root) {
      // The domain is set before the load, so the library comes up with the built-in domain as the
      // context's current one.
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
  // A new ByteArray made through its class, holding `bytes` at `position`.
  static ByteArrayObject make(Context& cx, Bytes bytes = {}, std::uint32_t position = 0) {
    // Going through the class gives an object with the class's own prototype and slots, as a
    // script's `new ByteArray()` would. A failed construction stops at value() and does not hand
    // back a half-made array.
    const Value made = Value(Object(cx.avm2.classes().byte_array)).construct({}, cx).value();
    const ByteArrayObject array = ByteArrayObject::from(*made.object()).value();
    // The fields are written straight into the storage, past every check of the natives. That is
    // how a row can start with a position far beyond its bytes, such as 4294967295 over an empty
    // array.
    auto storage = array->storage().borrow_mut(cx.mc, array.ptr);
    storage->bytes = std::move(bytes);
    storage->position = position;
    return array;
  }
  // This returns a copy, so a test can hold the bytes from before a call and compare them after
  // it, whatever the call does to the storage.
  static Bytes bytes_of(ByteArrayObject array) { return array->storage().borrow()->bytes; }
  static std::uint32_t position_of(ByteArrayObject array) { return array->storage().borrow()->position; }
  // The arguments reach the native exactly as given, with no coercion to a declared parameter type
  // and no defaults filled in by a script method. Leaving some out tests the native's own handling
  // of a short argument list.
  static Result<Value> call(Context& cx, Native native, ByteArrayObject array, std::vector<Value> args = {}) {
    return native(cx, Value(Object(array)), args);
  }
  // Success maps to 0, which no expected error here uses, so one integer comparison checks both
  // that a call failed and how.
  static std::int32_t error_id(const Result<Value>& result) { return result ? 0 : id_of(result.error()); }
};

// One row: an array's bytes and position, an operation, and what follows:
// the error id (0 for none), then the bytes and the position.
struct Row {
  const char* name;
  Bytes start;
  std::uint32_t position;
  // The operation gets the array that make() has just built. It may change context-wide settings
  // such as the cap, but has to put them back, because all rows share one context.
  std::function<Result<Value>(Context&, ByteArrayObject)> act;
  std::int32_t error;
  // In the rows that expect an error, these bytes and the position below repeat the starting ones.
  // Such a row therefore also checks that the failed operation left the array as it was.
  Bytes bytes;
  std::uint32_t after;
};

// Two helpers are needed because a 32-bit signed integer cannot hold 4294967295. Arguments above
// 2147483647 go in as doubles through num().
Value v(std::int32_t i) { return Value(i); }
Value num(double d) { return Value(d); }

// The rows share one context but each gets its own array. The checks are EXPECTs carrying the
// row's name, so one failing row does not hide the ones after it.
TEST_F(ByteArrayTest, StorageRowsGiveTheirBytesPositionAndError) {
  run([](Context& cx, TestRoot&) {
    // The store goes through a public property name made from the decimal text, so it also covers
    // how a name is told from an index. The value comes from a function because a string Value has
    // to be allocated with the running context.
    const auto index_store = [](std::uint32_t index, std::function<Value(Context&)> value) {
      return [index, value](Context& cx, ByteArrayObject a) -> Result<Value> {
        OSTREL_TRY(Value(Object(a)).set_property(cx.public_name(str(cx, std::to_string(index))), value(cx), cx));
        return Value();
      };
    };
    // Function and arguments are captured by value, as the returned closure is stored in the table
    // and runs long after this helper has returned.
    const auto native = [](Native f, std::vector<Value> args = {}) {
      return [f, args](Context& cx, ByteArrayObject a) { return call(cx, f, a, args); };
    };
    const auto little = [](Native f, std::vector<Value> args) {
      return [f, args](Context& cx, ByteArrayObject a) -> Result<Value> {
        // The mutable borrow is a temporary that ends with this statement. Holding it in a
        // variable would keep the storage borrowed while the native below needs it.
        a->storage().borrow_mut(cx.mc, a.ptr)->endian = Endian::Little;
        return call(cx, f, a, args);
      };
    };
    // The cap stands in for the memory a 4 GiB write would need.
    const auto capped = [](Native f, std::vector<Value> args) {
      return [f, args](Context& cx, ByteArrayObject a) {
        // The cap drops to 1 MiB for the one call and goes back to 1 GiB before the result is
        // returned. Errors come back as values, so the reset also runs when the call fails, and
        // later rows see the usual cap.
        cx.avm2.byte_array_cap = 1 << 20;
        auto result = call(cx, f, a, args);
        cx.avm2.byte_array_cap = std::size_t{1} << 30;
        return result;
      };
    };
    // A stored byte keeps the low eight bits: 300 - 256 = 44, and -1 gives 255. Gaps fill with
    // zeros. The end of a write is checked against 4294967295 before the cap: four bytes at
    // 4294967292 end at 4294967296 and give 2006, while at 4294967291 they end exactly on the
    // limit, pass that check and meet the cap, giving 1000.
    const std::vector<Row> rows = {
        {"index 5 of 3 bytes set to 7", {1, 2, 3}, 1, index_store(5, [](Context&) { return v(7); }), 0,
         {1, 2, 3, 0, 0, 7}, 1},
        {"257 stores 1", {}, 0, index_store(0, [](Context&) { return v(257); }), 0, {1}, 0},
        {"-1 stores 255", {}, 0, index_store(0, [](Context&) { return v(-1); }), 0, {255}, 0},
        {"2.9 stores 2", {}, 0, index_store(0, [](Context&) { return num(2.9); }), 0, {2}, 0},
        {"\"300\" stores 44", {}, 0, index_store(0, [](Context& cx) { return Value(str(cx, "300")); }), 0, {44}, 0},
        // Not an index: the name of a property the sealed class lacks.
        {"\"4294967295\" is a name", {9}, 0, index_store(4294967295u, [](Context&) { return v(1); }), 1056, {9}, 0},
        {"writeInt(1) big-endian", {}, 0, native(&natives::write_int, {v(1)}), 0, {0, 0, 0, 1}, 4},
        {"writeInt(1) little-endian", {}, 0, little(&natives::write_int, {v(1)}), 0, {1, 0, 0, 0}, 4},
        {"writeByte(300) at position 10 of none", {}, 10, native(&natives::write_byte, {v(300)}), 0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 44}, 11},
        {"length = 4 at position 8", Bytes(10, 5), 8, native(&natives::set_length, {v(4)}), 0, {5, 5, 5, 5}, 4},
        {"readInt with 3 left", {0, 1, 2, 3, 4}, 2, native(&natives::read_int), 2030, {0, 1, 2, 3, 4}, 2},
        {"readByte beyond the length", {1, 2, 3, 4}, 10, native(&natives::read_byte), 2030, {1, 2, 3, 4}, 10},
        {"writeByte at 4294967295", {}, 4294967295u, native(&natives::write_byte, {v(1)}), 2006, {}, 4294967295u},
        {"writeInt at 4294967292", {}, 4294967292u, native(&natives::write_int, {v(1)}), 2006, {}, 4294967292u},
        {"writeInt at 4294967291: past the cap", {}, 4294967291u, capped(&natives::write_int, {v(1)}), 1000, {},
         4294967291u},
        {"length = 4294967295: past the cap", {7}, 0, capped(&natives::set_length, {num(4294967295.0)}), 1000, {7},
         0},
        {"index 4294967294: past the cap", {7}, 0, [](Context& cx, ByteArrayObject a) -> Result<Value> {
           // capped() takes a native and this is a property store, so the cap is handled by hand.
           // The outcome is held in `stored` until the cap is restored; returning the error sooner
           // would leave the small cap for later rows. Index 4294967294 is still an index, and
           // would need 4294967295 bytes.
           cx.avm2.byte_array_cap = 1 << 20;
           auto stored = Value(Object(a)).set_property(cx.public_name(str(cx, "4294967294")), v(1), cx);
           cx.avm2.byte_array_cap = std::size_t{1} << 30;
           if (!stored) return std::unexpected(std::move(stored.error()));
           return Value();
         }, 1000, {7}, 0},
        {"writeBytes of itself at offset 1", {1, 2, 3}, 3, [](Context& cx, ByteArrayObject a) {
           // Source and target are one storage. With the length left out, the bytes from offset 1
           // to the end, 2 and 3, are written at position 3, and the position moves on to 5.
           return call(cx, &natives::write_bytes, a, {Value(Object(a)), v(1)});
         }, 0, {1, 2, 3, 2, 3}, 5},
        {"readBytes into itself: the rest to the start", {1, 2, 3, 4}, 2, [](Context& cx, ByteArrayObject a) {
           // The two bytes left after position 2 go to offset 0, over 1 and 2. The position stays
           // at 2 here, whereas reading into another array moves the source's position past what
           // was read.
           return call(cx, &natives::read_bytes, a, {Value(Object(a))});
         }, 0, {3, 4, 3, 4}, 2},
        {"readBytes into itself past the end", {1, 2, 3, 4}, 2, [](Context& cx, ByteArrayObject a) {
           // Three bytes from position 2 would end at 5 in an array of 4, so the read is refused
           // before the overlapping copy starts.
           return call(cx, &natives::read_bytes, a, {Value(Object(a)), v(0), v(3)});
         }, 2030, {1, 2, 3, 4}, 2},
    };
    for (const Row& row : rows) {
      const ByteArrayObject array = make(cx, row.start, row.position);
      const auto result = row.act(cx, array);
      EXPECT_EQ(error_id(result), row.error) << row.name;
      EXPECT_EQ(bytes_of(array), row.bytes) << row.name;
      EXPECT_EQ(position_of(array), row.after) << row.name;
    }
  });
}

// Reading past the end by index is no error and gives undefined, while readByte past the end gives
// error 2030. Index reads are also unsigned: the byte 200 comes back as 200.
TEST_F(ByteArrayTest, IndexReadsGiveBytesAndUndefinedBeyondTheLength) {
  run([](Context& cx, TestRoot&) {
    const ByteArrayObject array = make(cx, {0, 200, 3});
    const Value self = Value(Object(array));
    EXPECT_EQ(self.get_property(cx.public_name(str(cx, "1")), cx).value().as_integer(), 200);
    EXPECT_TRUE(self.get_property(cx.public_name(str(cx, "5")), cx).value().is_undefined());
    // 4294967295 is one above the largest index, so the index path gives no value for it. This is
    // the same boundary that turns the name "4294967295" into a plain property name in the rows
    // above.
    EXPECT_FALSE(tobject::set_index_property(cx, Object(array), 4294967295u, v(1)).has_value());
    EXPECT_EQ(tobject::get_index_property(cx, Object(array), 2).value().as_integer(), 3);
  });
}

// The byte order is matched by exact text, case included. A wrong string and a null give different
// errors, 2008 and 2007.
TEST_F(ByteArrayTest, EndianAndEncodingSettingsRefuseOtherValues) {
  run([](Context& cx, TestRoot&) {
    const ByteArrayObject array = make(cx);
    EXPECT_EQ(error_id(call(cx, &natives::set_endian, array, {Value(str(cx, "BIGENDIAN"))})), 2008);
    EXPECT_EQ(error_id(call(cx, &natives::set_endian, array, {Value::null()})), 2007);
    EXPECT_EQ(error_id(call(cx, &natives::set_endian, array, {Value(str(cx, "littleEndian"))})), 0);
    EXPECT_EQ(text(call(cx, &natives::get_endian, array).value().as_string()), "littleEndian");
    // A refused encoding leaves the old one in place, which the next line reads back as 3.
    EXPECT_EQ(error_id(call(cx, &natives::set_object_encoding, array, {v(1)})), 2008);
    EXPECT_EQ(call(cx, &natives::get_object_encoding, array).value().as_integer(), 3);
    // Unlike the setter on an instance, the default's setter accepts these numbers and settles
    // them on 0 or 3: 1 and 2 become 0, and 5 becomes 3. The pair that sets 3 comes last, so the
    // shared default ends at 3.
    for (const auto& [set, got] : {std::pair{1, 0}, std::pair{5, 3}, std::pair{2, 0}, std::pair{3, 3}}) {
      ASSERT_TRUE(natives::set_default_object_encoding(cx, Value(), std::vector<Value>{v(set)}));
      EXPECT_EQ(natives::get_default_object_encoding(cx, Value(), {}).value().as_integer(), got) << set;
    }
    // clear keeps the byte order and the encoding.
    ASSERT_TRUE(call(cx, &natives::write_double, array, {num(1.5)}));
    // By now the array holds the eight bytes of the double, its position is 8 and its order is
    // little-endian, so a clear that did nothing, or reset too much, would show.
    ASSERT_TRUE(call(cx, &natives::clear, array));
    EXPECT_TRUE(bytes_of(array).empty());
    EXPECT_EQ(position_of(array), 0u);
    EXPECT_EQ(array->storage().borrow()->endian, Endian::Little);
  });
}

// Five values of different widths are written one after another, 4 + 4 + 2 + 8 + 1 = 19 bytes, and
// read back in the same order. A wrong width in one of them would shift the values behind it.
TEST_F(ByteArrayTest, NumbersReadBackInBothOrders) {
  run([](Context& cx, TestRoot&) {
    for (const Endian endian : {Endian::Big, Endian::Little}) {
      const ByteArrayObject array = make(cx);
      array->storage().borrow_mut(cx.mc, array.ptr)->endian = endian;
      ASSERT_TRUE(call(cx, &natives::write_float, array, {num(0.1)}));
      ASSERT_TRUE(call(cx, &natives::write_unsigned_int, array, {num(4294967295.0)}));
      ASSERT_TRUE(call(cx, &natives::write_short, array, {v(-2)}));
      ASSERT_TRUE(call(cx, &natives::write_double, array, {num(-1e300)}));
      ASSERT_TRUE(call(cx, &natives::write_byte, array, {v(255)}));
      // Reads start at the position, which the writes have left at 19, the end. Without this
      // rewind the first read would find nothing.
      ASSERT_TRUE(call(cx, &natives::set_position, array, {v(0)}));
      // 0.1 has no exact single-precision form. The expected number is the nearest float widened
      // back to a double, so the loss happens once, at the write.
      EXPECT_EQ(call(cx, &natives::read_float, array).value().as_number(), 0.10000000149011612);
      // The result has to be a Number, since 4294967295 does not fit a signed 32-bit integer and
      // would otherwise turn into -1.
      const Value big = call(cx, &natives::read_unsigned_int, array).value();
      EXPECT_TRUE(big.is_number());
      EXPECT_EQ(big.as_number(), 4294967295.0);
      EXPECT_EQ(call(cx, &natives::read_short, array).value().as_integer(), -2);
      EXPECT_EQ(call(cx, &natives::read_double, array).value().as_number(), -1e300);
      // readByte is signed, so the byte 255 comes back as -1.
      EXPECT_EQ(call(cx, &natives::read_byte, array).value().as_integer(), -1);
      EXPECT_EQ(call(cx, &natives::get_bytes_available, array).value().as_integer(), 0);
    }
  });
}

// The source's position plays no part in writeBytes, which takes an explicit offset, but it is
// where readBytes starts. Each half of the test checks the positions of the arrays it may move.
TEST_F(ByteArrayTest, ByteRangesBetweenTwoArraysCheckBeforeTheyChangeAnything) {
  run([](Context& cx, TestRoot&) {
    // writeBytes from a 5-byte array at offset 2: its last 3 bytes.
    const ByteArrayObject five = make(cx, {1, 2, 3, 4, 5});
    const ByteArrayObject target = make(cx);
    ASSERT_TRUE(call(cx, &natives::write_bytes, target, {Value(Object(five)), v(2)}));
    EXPECT_EQ(bytes_of(target), (Bytes{3, 4, 5}));
    EXPECT_EQ(position_of(target), 3u);
    // Offset 6 lies beyond the five source bytes, so there is no range to take, even with the
    // length left out.
    EXPECT_EQ(error_id(call(cx, &natives::write_bytes, target, {Value(Object(five)), v(6)})), 2030);
    EXPECT_EQ(error_id(call(cx, &natives::write_bytes, target, {Value::null()})), 2007);
    // readBytes with length 0 copies the rest, the source's position at its end.
    const ByteArrayObject source = make(cx, {9, 8, 7, 6}, 1);
    const ByteArrayObject into = make(cx, {1}, 1);
    // The source has 8, 7 and 6 left after position 1. They land at offset 2 of a one-byte array,
    // so index 1 is filled with a zero. The destination's own position is neither used nor moved.
    ASSERT_TRUE(call(cx, &natives::read_bytes, source, {Value(Object(into)), v(2)}));
    EXPECT_EQ(bytes_of(into), (Bytes{1, 0, 8, 7, 6}));
    EXPECT_EQ(position_of(into), 1u);
    EXPECT_EQ(position_of(source), 4u);
    // A destination end past 2^32 - 1 moves neither array.
    const ByteArrayObject again = make(cx, {9, 8, 7, 6}, 1);
    // Three bytes at 4294967294 would end at 4294967297. The check has to come before the read, or
    // the source's position would already have moved.
    EXPECT_EQ(error_id(call(cx, &natives::read_bytes, again, {Value(Object(into)), num(4294967294.0)})), 2006);
    EXPECT_EQ(position_of(again), 1u);
    EXPECT_EQ(bytes_of(into), (Bytes{1, 0, 8, 7, 6}));
  });
}

// The storage is tested alone here, with no arena or context, and reports outcomes in place of
// script errors.
TEST(ByteArrayStorageTest, WriteUtfChecksTheWholeEndFirst) {
  ByteArrayStorage storage;
  const StorageGrowth growth;
  // 65535 is the largest length the two-byte field in front of the text can hold. The field then
  // reads FF FF and the total is 2 + 65535 = 65537 bytes.
  const Bytes longest(65535, 'a');
  ASSERT_EQ(storage.write_utf(longest, growth), StorageOutcome::Ok);
  EXPECT_EQ(storage.length(), 65537u);
  EXPECT_EQ(storage.bytes[0], 0xFF);
  EXPECT_EQ(storage.bytes[1], 0xFF);
  ByteArrayStorage other;
  EXPECT_EQ(other.write_utf(Bytes(65536, 'a'), growth), StorageOutcome::Range);
  EXPECT_EQ(other.length(), 0u);
  // A body that would end past the limit leaves no length field behind.
  other.position = 4294967290u;
  // The two length bytes alone would fit, ending at 4294967292, but the four of the body would end
  // at 4294967296, one past the limit.
  EXPECT_EQ(other.write_utf(Bytes(4, 'a'), growth), StorageOutcome::Range);
  EXPECT_EQ(other.length(), 0u);
  EXPECT_EQ(other.position, 4294967290u);
}

TEST(ByteArrayStorageTest, CopyWithinMovesOverlappingRanges) {
  ByteArrayStorage storage;
  storage.bytes = {1, 2, 3, 4, 5};
  // Source 0 to 4 overlaps target 1 to 5. A plain forward copy would read bytes it had just
  // overwritten and fill the array with 1s.
  ASSERT_EQ(storage.copy_within(0, 4, 1, StorageGrowth{}), StorageOutcome::Ok);
  EXPECT_EQ(storage.bytes, (Bytes{1, 1, 2, 3, 4}));
  // The target starts one past the end of five bytes, so the array grows to 8 and index 5 becomes
  // a zero. The two calls after it fail on different sides: 7 + 2 exceeds the 8 source bytes, and
  // 4294967294 + 2 exceeds the largest length.
  ASSERT_EQ(storage.copy_within(3, 2, 6, StorageGrowth{}), StorageOutcome::Ok);
  EXPECT_EQ(storage.bytes, (Bytes{1, 1, 2, 3, 4, 0, 3, 4}));
  EXPECT_EQ(storage.copy_within(7, 2, 0, StorageGrowth{}), StorageOutcome::EndOfFile);
  EXPECT_EQ(storage.copy_within(0, 2, 4294967294u, StorageGrowth{}), StorageOutcome::Range);
}

TEST_F(ByteArrayTest, TextRowsReadAndWriteTheirBytes) {
  run([](Context& cx, TestRoot&) {
    const auto s = [&](std::string_view t) { return Value(str(cx, t)); };
    // writeUTF of "hé".
    const ByteArrayObject utf = make(cx);
    // The length field counts bytes, not characters: the second letter takes two bytes in UTF-8,
    // so two characters give a length of 3.
    ASSERT_TRUE(call(cx, &natives::write_utf, utf, {Value(AvmString::new_utf8(cx.mc, "h\xC3\xA9"))}));
    EXPECT_EQ(bytes_of(utf), (Bytes{0x00, 0x03, 0x68, 0xC3, 0xA9}));
    ASSERT_TRUE(call(cx, &natives::set_position, utf, {v(0)}));
    EXPECT_EQ(text(call(cx, &natives::read_utf, utf).value().as_string()), "h\xC3\xA9");
    EXPECT_EQ(error_id(call(cx, &natives::write_utf, utf, {Value::null()})), 2007);
    EXPECT_EQ(error_id(call(cx, &natives::write_utf, utf, {s(std::string(65536, 'x'))})), 2006);
    EXPECT_EQ(bytes_of(utf).size(), 5u);
    // A mark dropped, the text cut at the first zero, the position past all 6.
    const ByteArrayObject marked = make(cx, {0xEF, 0xBB, 0xBF, 0x41, 0x00, 0x42});
    EXPECT_EQ(text(call(cx, &natives::read_utf_bytes, marked, {v(6)}).value().as_string()), "A");
    EXPECT_EQ(position_of(marked), 6u);
    // A short body leaves the position after the length field.
    const ByteArrayObject short_body = make(cx, {0x00, 0x05, 0x41});
    // The field announces five bytes and one follows. The two bytes of the field stay consumed,
    // while a failed readInt leaves the position where it was.
    EXPECT_EQ(error_id(call(cx, &natives::read_utf, short_body)), 2030);
    EXPECT_EQ(position_of(short_body), 2u);

    struct Read {
      Bytes bytes;
      const char* label;
      std::u16string expected;
    };
    // A byte order mark wins over the label, an unknown label falls back to UTF-8, and labels
    // ignore case and outer spaces. Latin1 is read as windows-1252, so 0x80 is the euro sign. In
    // the utf-8 row the broken pair gives one replacement character and the bracket survives, then
    // the zero ends the text.
    for (const Read& r : std::vector<Read>{{{0x41, 0x00, 0x42, 0x00}, "utf-16", u"AB"},
                                           {{0xFE, 0xFF, 0x00, 0x41}, "iso-8859-2", u"A"},
                                           {{0x41, 0x42}, "no such set", u"AB"},
                                           {{0x80, 0x81}, " Latin1 ", u"\u20AC\u0081"},
                                           {{0xC3, 0x28, 0x00, 0x41}, "utf-8", u"\uFFFD("},
                                           {{0xE9}, "iso-8859-2", u"\u00E9"},
                                           {{0xA4, 0xAA}, "iso-8859-16", u"\u20AC\u0218"},
                                           {{0x82, 0xA0}, "shift_jis", u"\u3042"}}) {
      const ByteArrayObject array = make(cx, r.bytes);
      const auto read = call(cx, &natives::read_multi_byte, array, {v(static_cast<std::int32_t>(r.bytes.size())),
                                                                     s(r.label)});
      ASSERT_TRUE(read) << r.label;
      const wstr::WStr got = read->as_string().as_wstr();
      std::u16string units;
      for (std::uint32_t i = 0; i < got.len(); ++i) units += static_cast<char16_t>(got[i]);
      EXPECT_TRUE(units == r.expected) << r.label;
      // The position moves past all the bytes asked for, even where a zero ended the text early.
      EXPECT_EQ(position_of(array), r.bytes.size()) << r.label;
    }
    struct Write {
      const char* text;
      const char* label;
      Bytes expected;
    };
    // Latin-1 and ASCII labels both write E9. A character the set lacks is written as a decimal
    // reference: the euro sign is 8364, so its seven bytes spell "&#8364;". The UTF-16 forms write
    // no mark, and a character above FFFF becomes a surrogate pair, D83D DE00 here, with each unit
    // in the label's order.
    for (const Write& w : std::vector<Write>{{"\xC3\xA9", "iso-8859-1", {0xE9}},
                                             {"\xC3\xA9", "us-ascii", {0xE9}},
                                             {"\xE2\x82\xAC", "iso-8859-2", {0x26, 0x23, 0x38, 0x33, 0x36, 0x34, 0x3B}},
                                             {"A", "utf-16be", {0x00, 0x41}},
                                             {"A\xF0\x9F\x98\x80", "UTF-16LE", {0x41, 0, 0x3D, 0xD8, 0x00, 0xDE}},
                                             {"\xE2\x82\xAC", "windows-1252", {0x80}},
                                             {"\xE3\x81\x82", "shift_jis", {0x82, 0xA0}},
                                             {"\xC3\xA9", "unknown", {0xC3, 0xA9}}}) {
      const ByteArrayObject array = make(cx);
      ASSERT_TRUE(call(cx, &natives::write_multi_byte, array, {Value(AvmString::new_utf8(cx.mc, w.text)), s(w.label)}))
          << w.label;
      EXPECT_EQ(bytes_of(array), w.expected) << w.label;
    }
    const ByteArrayObject array = make(cx);
    EXPECT_EQ(error_id(call(cx, &natives::write_multi_byte, array, {Value::null(), Value::null()})), 2007);
    // With both arguments null the message has to name the first one, which fixes the order of the
    // two null checks.
    const auto both = call(cx, &natives::write_multi_byte, array, {Value::null(), Value::null()});
    EXPECT_NE(message_of(both.error()).find("value"), std::string::npos);
    const auto charset = call(cx, &natives::write_multi_byte, array, {s("a"), Value::null()});
    EXPECT_NE(message_of(charset.error()).find("charSet"), std::string::npos);
  });
}

// Every converter the label table names opens in the ICU of this machine.
TEST(CharsetTest, EveryEncodingOfTheTableRoundTripsAscii) {
  for (const char* label : {"ibm866", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6",
                            "iso-8859-7", "iso-8859-8", "iso-8859-8-i", "iso-8859-10", "iso-8859-13", "iso-8859-14",
                            "iso-8859-15", "iso-8859-16", "koi8-r", "koi8-u", "macintosh", "windows-874",
                            "windows-1250", "windows-1251", "windows-1253", "windows-1254", "windows-1255",
                            "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic", "gbk", "big5", "euc-jp", "iso-2022-jp", "shift_jis", "euc-kr", "x-user-defined"}) {
    const charset::Encoding& encoding = charset::for_label(label);
    // A label missing from the table would fall back to UTF-8 and still round-trip plain ASCII, so
    // the name is checked first.
    EXPECT_NE(encoding.name, "UTF-8") << label;
    // An unmappable character comes back as a reference, so a converter that
    // failed to open (and fell back to UTF-8) shows.
    const std::string bytes = charset::encode(encoding, u"Az\uFFFF");
    // U+FFFF is 65535 in decimal and none of these sets can encode it. UTF-8 would write it as
    // three bytes with no reference.
    EXPECT_EQ(bytes, "Az&#65535;") << label;
    // The span covers just the "Az" in front, since the reference would decode as ordinary text
    // and not as the character it stands for.
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), 2);
    EXPECT_TRUE(charset::decode(encoding, raw) == u"Az") << label;
  }
  // gb18030 holds every character: the euro sign is A2 E3 there.
  EXPECT_EQ(charset::encode(charset::for_label("gb18030"), u"\u20AC"), "\xA2\xE3");
}

TEST_F(ByteArrayTest, ToStringFollowsTheByteOrderMark) {
  run([](Context& cx, TestRoot&) {
    struct Case {
      Bytes bytes;
      // The expected text is held as numbers because one case is a lone surrogate, D800, which has
      // no valid UTF-8 form.
      std::vector<std::uint16_t> units;
    };
    // With a UTF-16 mark, an odd last byte is dropped. With no mark, a zero stays in the text,
    // unlike in readUTFBytes, and a byte that is not valid UTF-8 comes through as a unit of the
    // same value.
    for (const Case& c : std::vector<Case>{{{0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, {0x41, 0x42}},
                                           {{0xFF, 0xFE, 0x41, 0x00, 0x42}, {0x41}},
                                           {{0xFE, 0xFF, 0x00, 0x41}, {0x41}},
                                           {{0xFF, 0xFE, 0x00, 0xD8}, {0xD800}},
                                           {{0xEF, 0xBB, 0xBF, 0x41}, {0x41}},
                                           {{0x41, 0x00, 0x42}, {0x41, 0x00, 0x42}},
                                           {{0xFF}, {0xFF}}}) {
      // Starting at position 2 shows that the conversion covers the whole array and not the part
      // after the position.
      const ByteArrayObject array = make(cx, c.bytes, 2);
      const wstr::WStr got = call(cx, &natives::to_string, array).value().as_string().as_wstr();
      std::vector<std::uint16_t> units;
      for (std::uint32_t i = 0; i < got.len(); ++i) units.push_back(got[i]);
      EXPECT_EQ(units, c.units);
    }
  });
}

TEST_F(ByteArrayTest, CompressionRoundTripsAndFailuresKeepTheBytes) {
  run([](Context& cx, TestRoot&) {
    Bytes original;
    // A pattern that repeats every seven bytes lets all three algorithms shrink it, which the size
    // check below relies on.
    for (int i = 0; i < 5000; ++i) original.push_back(static_cast<std::uint8_t>(i % 7));
    for (const char* algorithm : {"zlib", "deflate", "lzma"}) {
      // The position starts at 3, neither end of the array, so both moves show: to the end after
      // compressing and to 0 after expanding.
      const ByteArrayObject array = make(cx, original, 3);
      ASSERT_TRUE(call(cx, &natives::compress, array, {Value(str(cx, algorithm))})) << algorithm;
      EXPECT_LT(bytes_of(array).size(), original.size()) << algorithm;
      EXPECT_EQ(position_of(array), bytes_of(array).size()) << algorithm;
      ASSERT_TRUE(call(cx, &natives::uncompress, array, {Value(str(cx, algorithm))})) << algorithm;
      EXPECT_EQ(bytes_of(array), original) << algorithm;
      EXPECT_EQ(position_of(array), 0u) << algorithm;
    }
    // The zlib form carries its two-byte header; level 9 marks it 78 DA.
    const ByteArrayObject zlib = make(cx, original);
    ASSERT_TRUE(call(cx, &natives::compress, zlib, {}));
    EXPECT_EQ(bytes_of(zlib)[0], 0x78);
    EXPECT_EQ(bytes_of(zlib)[1], 0xDA);

    // The capture has to exist before the failing calls, as it is what records their warnings.
    base::log::Capture capture("warn");
    const Bytes garbage = {1, 2, 3, 4, 5};
    for (const char* algorithm : {"zlib", "deflate", "lzma"}) {
      const ByteArrayObject array = make(cx, garbage, 1);
      EXPECT_EQ(error_id(call(cx, &natives::uncompress, array, {Value(str(cx, algorithm))})), 2058) << algorithm;
      EXPECT_EQ(bytes_of(array), garbage) << algorithm;
      EXPECT_EQ(position_of(array), 1u) << algorithm;
    }
    EXPECT_TRUE(capture.contains("kestrune_core::avm2::bytearray", base::log::Level::Warn, "ByteArray.decompress: "));
    const ByteArrayObject named = make(cx, garbage);
    // Algorithm names are matched exactly, so the upper-case form is as unknown as "gzip", and
    // both give the same error as bad data.
    EXPECT_EQ(error_id(call(cx, &natives::compress, named, {Value(str(cx, "ZLIB"))})), 2058);
    EXPECT_EQ(error_id(call(cx, &natives::uncompress, named, {Value(str(cx, "gzip"))})), 2058);
    EXPECT_EQ(error_id(call(cx, &natives::compress, named, {Value::null()})), 2007);
    EXPECT_EQ(bytes_of(named), garbage);
    // A truncated stream is no stream.
    const ByteArrayObject cut = make(cx, original);
    // Half a stream may well expand to some valid bytes before it runs out. The call still fails
    // as a whole, and the array keeps its compressed form.
    ASSERT_TRUE(call(cx, &natives::compress, cut, {}));
    auto shortened = bytes_of(cut);
    shortened.resize(shortened.size() / 2);
    const ByteArrayObject half = make(cx, shortened);
    EXPECT_EQ(error_id(call(cx, &natives::uncompress, half, {})), 2058);
    EXPECT_EQ(bytes_of(half), shortened);
  });
}

// About 1 KB of deflate data that inflates a thousandfold fails as soon as
// the result passes the cap, and keeps its bytes.
TEST_F(ByteArrayTest, ADecompressionBombStopsAtTheCap) {
  run([](Context& cx, TestRoot&) {
    const Bytes zeros(1 << 20, 0);
    const Bytes bomb = compress_bytes(zeros, Compression::Zlib).value();
    ASSERT_LT(bomb.size(), 1100u);
    // The cap is 262144 bytes, a quarter of what the data expands to, so the limit is reached with
    // much of the stream unread.
    cx.avm2.byte_array_cap = 256 << 10;
    const ByteArrayObject array = make(cx, bomb);
    EXPECT_EQ(error_id(call(cx, &natives::uncompress, array, {})), 2058);
    EXPECT_EQ(bytes_of(array), bomb);
    cx.avm2.byte_array_cap = std::size_t{1} << 30;
    // The limit is inclusive: a result of exactly 1048576 bytes passes. It also shows that the
    // data is valid and that the cap alone caused the failure above.
    EXPECT_EQ(decompress_bytes(bomb, Compression::Zlib, 1 << 20).value(), zeros);
  });
}

TEST_F(ByteArrayTest, RandomBytesComeInNewArraysOfTheCount) {
  run([](Context& cx, TestRoot&) {
    const auto random = [&](double count) {
      return globals::flash::crypto::generate_random_bytes(cx, Value(), std::vector<Value>{num(count)});
    };
    // These are the nearest counts outside the accepted range of 1 to 1024; both ends of that
    // range are tried below.
    for (const double bad : {0.0, 1025.0}) {
      const auto refused = random(bad);
      ASSERT_FALSE(refused) << bad;
      EXPECT_EQ(id_of(refused.error()), 2004);
      EXPECT_EQ(message_of(refused.error()), "Error #2004: One of the parameters is invalid.");
      EXPECT_TRUE(ErrorObject::from(refused.error().value()).value()->instance_class() ==
                  cx.avm2.classes().error->inner_class());
    }
    const ByteArrayObject one = ByteArrayObject::from(*random(1).value().object()).value();
    EXPECT_EQ(bytes_of(one).size(), 1u);
    const ByteArrayObject first = ByteArrayObject::from(*random(1024).value().object()).value();
    const ByteArrayObject second = ByteArrayObject::from(*random(1024).value().object()).value();
    EXPECT_EQ(bytes_of(first).size(), 1024u);
    EXPECT_EQ(position_of(first), 0u);
    EXPECT_NE(first.ptr, second.ptr);
    // Two independent runs of 1024 random bytes have a chance of 1 in 2^8192 of being equal, so
    // this comparison does not fail by luck.
    EXPECT_NE(bytes_of(first), bytes_of(second));
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

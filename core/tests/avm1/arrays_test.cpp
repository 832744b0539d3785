/*
 * Checks how arrays and objects store, enumerate and give back their members, and how script
 * actions read, build and store them. One group of tests calls the array functions directly on an
 * activation; the other assembles bytecode with Code, runs it through run_and_take and inspects
 * the values left on the operand stack. The script reads reach their target through a global
 * variable "t", set in the environment of the SWF version the code then runs as. The recurring
 * concern is storage order, since a member can be found where arrays normally keep it or by a
 * wider search, and both must agree.
 */
#include <cmath>
#include <variant>

#include <gtest/gtest.h>

#include "core/avm1/array_object.hpp"
#include "core/avm1/value_debug.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace arrays_test {

using testing::Code;
using testing::Harness;
using testing::make_activation;
using testing::run_and_take;
using testing::run_frame;
using testing::str;
using testing::text;
using Op = swf::avm1::ActionCode;

// The whole message must match, so rewording the warning makes this return 0: a test that expects
// no warnings would then pass without checking anything, while one that expects a warning would
// fail.
int underflow_warnings(const base::log::Capture& log) {
  int n = 0;
  for (const auto& r : log.records())
    if (r.message == "Avm1::pop: Stack underflow") ++n;
  return n;
}

// The prototype comes from the SWF 7 environment whatever version a test later runs its code as,
// so members put on that prototype are seen through the arrays made here.
Object array_of(Context& cx, std::vector<Value> values) {
  return array_object::from_values(cx.strings, cx.avm1.environment(7).prototypes.array, values);
}

// Building from values stores the elements in index order with "length" last. Enumeration runs
// from the newest member to the oldest and leaves out "__proto__" and "length", so the stored 0, 1
// comes back as "1", "0".
TEST(Arrays, BuilderOrderAndEnumeration) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object a = array_of(cx, {Value(1), Value(2)});
    std::vector<std::string> stored;
    for (const auto& entry : a.cell().borrow()->properties.entries()) stored.push_back(text(entry.key));
    EXPECT_EQ(stored, (std::vector<std::string>{"__proto__", "0", "1", "length"}));
    std::vector<std::string> keys;
    for (AvmString k : a.get_keys(act, false)) keys.push_back(text(k));
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "0"}));
  });
}

// Shrinking the length deletes the elements past it, except those marked DONT_DELETE. From three
// elements, a length of 0 removes 0 and 2 but leaves 1 in place, so an array can hold an element
// its length does not cover. A negative length is kept as given.
TEST(Arrays, SetLengthKeepsDontDeleteElements) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object a = array_of(cx, {Value(1), Value(2), Value(3)});
    a.set_attributes(cx.mc, str(cx, "1"), Attribute::DONT_DELETE, Attribute::None);
    ASSERT_TRUE(array_object::set_length(act, a, 0));
    EXPECT_EQ(*length(act, a), 0);
    EXPECT_FALSE(has_element(act, a, 0));
    EXPECT_TRUE(has_element(act, a, 1));
    EXPECT_FALSE(has_element(act, a, 2));
    ASSERT_TRUE(array_object::set_length(act, a, -5));
    EXPECT_EQ(*length(act, a), -5);
  });
}

// Storing at index 9 of an empty array makes the length 9 + 1 = 10. Indices 0 to 8 stay absent
// rather than being stored as undefined, which is why the check is has_element and not a read.
TEST(Arrays, SetElementGrowsTheLengthWithoutFillingHoles) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object a = array_object::empty(cx.strings, cx.avm1.environment(7).prototypes.array);
    ASSERT_TRUE(set_element(act, a, 9, Value(str(cx, "x"))));
    EXPECT_EQ(*length(act, a), 10);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(has_element(act, a, i));
    EXPECT_EQ(text(get_element(act, a, 9).as_string_unchecked()), "x");
  });
}

// The length is read from a plain member and converted to a signed 32-bit integer, so it works on
// an object that is no array and has no prototype. The string "3" gives 3, while 2147483648, one
// past the largest such integer, comes out negative.
TEST(Arrays, LengthReadsAsSigned) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, std::nullopt);
    o.define_value(cx.mc, cx.common().str_length(), Value(str(cx, "3")), Attribute::None);
    EXPECT_EQ(*length(act, o), 3);
    o.define_value(cx.mc, cx.common().str_length(), Value(2147483648.0), Attribute::None);
    EXPECT_LT(*length(act, o), 0);
  });
}

TEST(Arrays, HugeLengthShrinksQuickly) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // Through the script store, which upkeeps the length: deleting over the
    // old range one index at a time would take 2^31 steps.
    const Object a = array_of(cx, {Value(1)});
    // Two copies, one for each SetMember in the code below: the action takes a value, a name and
    // an object from the stack, and the code itself pushes just the first two.
    cx.avm1.push(Value(a));
    cx.avm1.push(Value(a));
    Code code;
    code.push_str("length").push_int(2147483647).op(Op::SetMember);
    code.push_str("length").push_int(0).op(Op::SetMember);
    run_frame(cx, h, code, 7);
    Activation act = make_activation(cx, h, 7);
    EXPECT_EQ(*length(act, a), 0);
    EXPECT_FALSE(has_element(act, a, 0));
  });
}

// An undefined source succeeds and leaves the destination as it was. An array fills from the
// front, with its values converted to numbers, and the places past its end become NaN. A value
// that is neither, such as 5, makes every place NaN.
TEST(Arrays, ReadNumberArray) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    std::array<float, 20> dest;
    // A value that none of the sources holds, so an untouched destination can be told from a
    // written one.
    dest.fill(7.0f);
    ASSERT_TRUE(read_number_array(act, Value(), dest));
    EXPECT_EQ(dest[0], 7.0f);
    ASSERT_TRUE(read_number_array(act, Value(array_of(cx, {Value(1), Value(2.5), Value(str(cx, "3"))})), dest));
    EXPECT_EQ(dest[0], 1.0f);
    EXPECT_EQ(dest[1], 2.5f);
    EXPECT_EQ(dest[2], 3.0f);
    for (std::size_t i = 3; i < 20; ++i) EXPECT_TRUE(std::isnan(dest[i]));
    // The destination still holds 1, 2.5 and 3 from the array before, so NaN everywhere shows that
    // the front was overwritten too.
    ASSERT_TRUE(read_number_array(act, Value(5), dest));
    for (float f : dest) EXPECT_TRUE(std::isnan(f));
  });
}

// The operand stack after running the code, bottom first.
TEST(ArrayActions, InitArrayCounts) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // Both counts lie outside 0 to 2147483647. InitArray then takes the count alone and pushes
    // undefined, so the 5 beneath it must still be there: two values are left, not one.
    for (double bad : {-1.0, 2147483648.0}) {
      const auto s = run_and_take(h, cx, Code().push_int(5).push_num(bad).op(Op::InitArray));
      ASSERT_EQ(s.size(), 2u) << bad;
      EXPECT_EQ(s[0].as_number_unchecked(), 5);
      EXPECT_TRUE(s[1].is_undefined());
    }
    // NaN is not refused as the counts above are: it converts to 0 and gives an empty array
    // instead of undefined.
    const auto empty = run_and_take(h, cx, Code().push_num(NAN).op(Op::InitArray));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(*length(act, empty[0].as_object_unchecked()), 0);
    // The first popped is element 0.
    const auto two = run_and_take(h, cx, Code().push_str("b").push_str("a").push_int(2).op(Op::InitArray));
    EXPECT_EQ(text(get_element(act, two.at(0).as_object_unchecked(), 0).as_string_unchecked()), "a");
  });
  // Refused counts must not pop anything further, and the valid ones find all their values on the
  // stack, so nothing here may reach past its bottom.
  EXPECT_EQ(underflow_warnings(log), 0);
}

// 99 is stored in none of the arrays below, so reading it proves that the getter ran and not that
// a stored value was found.
Result<Value> element_getter(Activation&, Object, std::span<const Value>) { return Value(99); }

// A read by number finds an array's element where arrays keep it, by its
// interned name; every other place an element can be found in must give
// what the full read gives.
TEST(ArrayActions, ElementReadsByNumber) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // Reads target[index] as a SWF 7 script would. When the stack does not hold exactly one value
    // it gives null, which is neither a number nor undefined, so it fails the numeric cases and
    // the undefined checks alike.
    auto read = [&](Object target, double index) {
      cx.avm1.environment(7).global().define_value(cx.mc, str(cx, "t"), Value(target), Attribute::None);
      const auto s = run_and_take(h, cx, Code().push_str("t").op(Op::GetVariable).push_num(index).op(Op::GetMember));
      return s.size() == 1 ? s[0] : Value::null();
    };
    auto number = [](Value v) { return v.is_number() ? v.as_number_unchecked() : -1.0; };
    // The same three indices in two storage orders: built has its elements right after "__proto__"
    // with "length" behind them, while grown had its "length" before the first element was stored,
    // which shifts each element by one place.
    const Object built = array_of(cx, {Value(10), Value(11), Value(12)});
    const Object grown = array_of(cx, {});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(set_element(act, grown, i, Value(20 + i)));
    const Object moved = array_of(cx, {Value(30), Value(31)});
    // Deleting and storing again moves element 0 behind the others, so its place no longer follows
    // from its index. The new value 32 differs from the old 30, which would show up if a stale
    // entry were read.
    ASSERT_TRUE(moved.delete_property(act, str(cx, "0")));
    ASSERT_TRUE(set_element(act, moved, 0, Value(32)));  // now after "length"
    const Object plain_object = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    plain_object.set_local_value(act, str(cx, "3"), Value(40));
    const Object accessor = array_of(cx, {Value(50), Value(51)});
    // The getter takes the place of the stored 51, at the very position where an ordinary element
    // 1 would be. A read that takes the entry's value without looking at its kind would miss the
    // 99.
    accessor.add_property(cx.mc, str(cx, "1"), testing::native_fn(cx, element_getter), std::nullopt,
                          Attribute::None);
    const Object big = array_of(cx, {});
    ASSERT_TRUE(set_element(act, big, 5000, Value(60)));
    // The prototype is shared by the arrays above, so index 7 is now found through any of them
    // that has no such element of its own. It holds 70, and built ends at index 2, so reading
    // built[7] must go on to the prototype.
    cx.avm1.environment(7).prototypes.array.define_value(cx.mc, str(cx, "7"), Value(70), Attribute::None);
    struct Case {
      const char* what;
      Object target;
      double index;
      double expected;
    };
    for (const Case& c : {Case{"built at once", built, 2, 12}, Case{"grown one by one", grown, 1, 21},
                          Case{"stored again after a delete", moved, 0, 32},
                          Case{"a plain object's digit name", plain_object, 3, 40},
                          Case{"a getter on the element", accessor, 1, 99},
                          Case{"past the interned names", big, 5000, 60},
                          Case{"a hole read through the prototype", built, 7, 70}})
      EXPECT_EQ(number(read(c.target, c.index)), c.expected) << c.what;
    // Index 3 is just past the last element and is not on the prototype either. The next read,
    // 1.5, must not be cut down to 1, which would give 11.
    EXPECT_TRUE(read(built, 3).is_undefined());
    EXPECT_TRUE(read(built, 1.5).is_undefined());
  });
}

// 77 is neither a length nor an element value in the tests that use it, so it can come from this
// getter alone.
Result<Value> length_getter(Activation&, Object, std::span<const Value>) { return Value(77); }

// A read of "length" by its pooled (interned) name finds an array's length
// where arrays keep it, also in an array large enough to be indexed; wherever
// else it is found, and whatever holds it, the read gives what the full read
// gives.
TEST(ArrayActions, LengthReadsByPooledName) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // The pool holds "t" at index 0 and the name to read at index 1, so both are pushed as pooled
    // names. Anything but a single number is given as -1, which is how the case that must find
    // nothing is expressed.
    auto read = [&](Object target, std::string_view name, std::uint8_t version) {
      cx.avm1.environment(version).global().define_value(cx.mc, str(cx, "t"), Value(target), Attribute::None);
      const auto s = run_and_take(h, cx,
                                  Code()
                                      .constant_pool({"t", std::string(name)})
                                      .push_constant(0)
                                      .op(Op::GetVariable)
                                      .push_constant(1)
                                      .op(Op::GetMember),
                                  version);
      return s.size() == 1 && s[0].is_number() ? s[0].as_number_unchecked() : -1.0;
    };
    // The values run from 100 to 119, so a read that lands on an element instead of "length"
    // cannot give the expected 20 by chance. The grown array below keeps the same property with 0
    // to 19.
    std::vector<Value> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(Value(100 + i));
    const Object built = array_of(cx, twenty);  // "length" after the elements
    const Object grown = array_of(cx, {});      // "length" just past "__proto__"
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(set_element(act, grown, i, Value(i)));
    const Object small = array_of(cx, {Value(1), Value(2)});
    const Object followed = array_of(cx, twenty);  // "length" neither first nor last
    followed.set_local_value(act, str(cx, "extra"), Value(5));
    const Object accessor = array_of(cx, twenty);
    accessor.add_property(cx.mc, str(cx, "length"), testing::native_fn(cx, length_getter), std::nullopt,
                          Attribute::None);
    // A plain object does not keep its length up with its digit names: twenty of them are stored,
    // yet "length" must read as the 3 put there by hand.
    const Object plain_object = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    for (int i = 0; i < 20; ++i) plain_object.set_local_value(act, element_name(cx.strings, i), Value(i));
    plain_object.set_local_value(act, str(cx, "length"), Value(3));
    struct Case {
      const char* what;
      Object target;
      std::string_view name;
      std::uint8_t version;
      double expected;
    };
    // The last two cases read the same array by the same name and differ in the version alone: SWF
    // 6 ignores case and finds "length", so it gives 20, while SWF 7 compares exactly, finds no
    // "LENGTH" and gives undefined, shown as -1.
    for (const Case& c : {Case{"built at once", built, "length", 7, 20},
                          Case{"grown one by one", grown, "length", 7, 20},
                          Case{"a small array", small, "length", 7, 2},
                          Case{"a member stored after it", followed, "length", 7, 20},
                          Case{"a getter from addProperty", accessor, "length", 7, 77},
                          Case{"a plain object's own", plain_object, "length", 7, 3},
                          Case{"another case without case rules", built, "LENGTH", 6, 20},
                          Case{"another case with case rules", built, "LENGTH", 7, -1}})
      EXPECT_EQ(read(c.target, c.name, c.version), c.expected) << c.what;
  });
}

// GetMember reads an own stored member without a search where the object
// keeps its name; whatever the key and wherever the member is found (a hole
// or a key past the length read through the prototype, a getter, a member
// hidden from the version, names without case, keys that are no index),
// the read gives what the full read gives.
TEST(ArrayActions, MemberReadsByKeyGiveWhatTheFullReadGives) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object getter = testing::native_fn(cx, length_getter);
    const Attribute hidden = attribute_bits(0x1000);  // hidden from SWF 6 and 7
    // Serves as the prototype of most targets below. It holds 30 under "3" and 31 under "x", so
    // either number in a result means that the search left the object itself and went on to its
    // prototype.
    const Object below = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.array));
    below.set_local_value(act, element_name(cx.strings, 3), Value(30));
    below.set_local_value(act, str(cx, "x"), Value(31));
    // Element i holds 100 + i, so element 7 of the array of twenty reads as 107.
    const auto array_over = [&](Object prototype, int count) {
      std::vector<Value> values;
      for (int i = 0; i < count; ++i) values.push_back(Value(100 + i));
      return array_object::from_values(cx.strings, prototype, values);
    };
    const Object built = array_over(cx.avm1.environment(7).prototypes.array, 20);
    const Object grown = array_of(cx, {});
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(set_element(act, grown, i, Value(i)));
    const Object short_one = array_over(below, 2);  // 3 past its length, found below
    const Object with_getter = array_over(below, 4);
    with_getter.add_property(cx.mc, element_name(cx.strings, 1), getter, std::nullopt, Attribute::None);
    // Element 3 starts as 103 and is then redefined as 5 and hidden. In SWF 7 the read must skip
    // it and go on to the 30 below; 103 or 5 would mean that the attribute was not checked.
    const Object with_hidden = array_over(below, 4);
    with_hidden.define_value(cx.mc, element_name(cx.strings, 3), Value(5), hidden);
    // Pooled names are interned: members stored under the interned string are
    // the ones found by identity.
    const AvmString x = testing::interned(cx, "x");
    const Object plain = Object::make(cx.strings, Value(below));
    plain.set_local_value(act, x, Value(1));
    // Keys that are no index are looked up by their text: the number 1.5 finds the member "1.5",
    // -1 finds "-1" and NaN finds "NaN". None of them may be cut or wrapped to an element's index.
    plain.set_local_value(act, str(cx, "1.5"), Value(2));
    plain.set_local_value(act, str(cx, "-1"), Value(3));
    plain.set_local_value(act, str(cx, "NaN"), Value(4));
    plain.set_local_value(act, element_name(cx.strings, 2), Value(6));
    const Object plain_getter = Object::make(cx.strings, Value(below));
    plain_getter.add_property(cx.mc, x, getter, std::nullopt, Attribute::None);
    const Object plain_hidden = Object::make(cx.strings, Value(below));
    plain_hidden.define_value(cx.mc, x, Value(8), hidden);
    const Object two_cases = Object::make(cx.strings, Value(below));  // "X" first, then "x"
    // The activation is of SWF 7, so the two names stay separate members. SWF 6 ignores case and
    // takes the first one stored, 9, even when asked for "x"; SWF 7 takes the exact name, 1.
    two_cases.set_local_value(act, testing::interned(cx, "X"), Value(9));
    two_cases.set_local_value(act, x, Value(1));
    struct Case {
      const char* what;
      Object target;
      // The type chooses how the key reaches the stack: a double is pushed as a number, a string
      // goes through the constant pool as an interned name.
      std::variant<double, const char*> key;
      std::uint8_t version;
      double expected;  // -1: undefined
    };
    for (const Case& c : {Case{"an element of an array built at once", built, 7.0, 7, 107},
                          Case{"an element of an array grown one by one", grown, 7.0, 7, 7},
                          Case{"the same without case rules", grown, 7.0, 6, 7},
                          Case{"a key past the length", built, 25.0, 7, -1},
                          Case{"a key past the length found below", short_one, 3.0, 7, 30},
                          Case{"an element behind a getter", with_getter, 1.0, 7, 77},
                          Case{"a hidden element", with_hidden, 3.0, 7, 30},
                          Case{"a plain object's element", plain, 2.0, 7, 6},
                          Case{"a fractional key", plain, 1.5, 7, 2},
                          Case{"a negative key", plain, -1.0, 7, 3},
                          Case{"a NaN key", plain, std::nan(""), 7, 4},
                          Case{"a member by its pooled name", plain, "x", 7, 1},
                          Case{"a member in another case without case rules", plain, "X", 6, 1},
                          Case{"a member in another case with case rules", plain, "X", 7, -1},
                          Case{"the first of two cases without case rules", two_cases, "x", 6, 9},
                          Case{"the same with case rules", two_cases, "x", 7, 1},
                          Case{"a member behind a getter", plain_getter, "x", 7, 77},
                          Case{"a hidden member", plain_hidden, "x", 7, 31}}) {
      // The global is set in the environment of the case's own version, because that is the
      // version the slice runs as when it looks up "t".
      cx.avm1.environment(c.version).global().define_value(cx.mc, str(cx, "t"), Value(c.target), Attribute::None);
      Code code;
      if (const auto* name = std::get_if<const char*>(&c.key)) {
        code.constant_pool({"t", *name}).push_constant(0).op(Op::GetVariable).push_constant(1);
      } else {
        code.constant_pool({"t"}).push_constant(0).op(Op::GetVariable).push_num(std::get<double>(c.key));
      }
      // Twice over one slice: the second run is of kept code, in which the
      // Push hands its key to the GetMember after it.
      const SwfSlice slice = code.op(Op::GetMember).slice(c.version);
      for (int run = 0; run < 2; ++run) {
        const auto s = run_and_take(h, cx, slice, c.version);
        ASSERT_EQ(s.size(), 1u) << c.what;
        // Undefined becomes -1 and any other value that is no number becomes -2. No case expects
        // -2, so a string or an object cannot pass for undefined.
        EXPECT_EQ(s[0].is_undefined() ? -1.0 : s[0].is_number() ? s[0].as_number_unchecked() : -2.0, c.expected)
            << c.what << ", run " << run;
      }
    }
  });
}

TEST(ArrayActions, InitArrayPastTheStackBottomLeavesHoles) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // Values left over from earlier would otherwise be taken as elements. With the stack empty,
    // the pushed 1 is the single value beneath the count.
    cx.avm1.truncate_stack(0);
    const auto s = run_and_take(h, cx, Code().push_int(1).push_int(2147483647).op(Op::InitArray));
    ASSERT_EQ(s.size(), 1u);
    const Object a = s[0].as_object_unchecked();
    // The array gets the full length although one element was there to store. The elements that
    // could not be popped are absent rather than undefined, and the missing two thousand million
    // or so are not walked one by one.
    EXPECT_EQ(*length(act, a), 2147483647);
    EXPECT_EQ(get_element(act, a, 0).as_number_unchecked(), 1);
    EXPECT_FALSE(has_element(act, a, 1));
  });
  // One warning for the whole action, not one for each missing element.
  EXPECT_EQ(underflow_warnings(log), 1);
}

// After the count, each pair is taken with its value first and then its name. The pair nearest the
// top goes first, so b = 2 is stored before a = 1, and the enumeration from newest to oldest gives
// a, b.
TEST(ArrayActions, InitObjectPopsValueThenName) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const auto s = run_and_take(
        h, cx, Code().push_str("a").push_int(1).push_str("b").push_int(2).push_int(2).op(Op::InitObject));
    ASSERT_EQ(s.size(), 1u);
    const Object o = s[0].as_object_unchecked();
    EXPECT_EQ(o.get(act, str(cx, "a"))->as_number_unchecked(), 1);
    EXPECT_EQ(o.get(act, str(cx, "b"))->as_number_unchecked(), 2);
    std::vector<std::string> keys;
    for (AvmString k : o.get_keys(act, false)) keys.push_back(text(k));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));  // newest first: b was stored first
    // A negative count gives undefined, as it does for InitArray.
    const auto bad = run_and_take(h, cx, Code().push_int(-1).op(Op::InitObject));
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_TRUE(bad[0].is_undefined());
  });
}

// A closure reads and stores its function's variable by name, the second
// time from where the first read found it: what it reads and stores is what
// the first read and the full store give (a clip's object as a clip value).
TEST(VariableActions, ClosureVariablesReadAndStoredAgain) {
  // Index 0 is "v" in the constant pool that the outermost code sets further down; the functions
  // built from these pieces set no pool of their own. The first read is popped and just the second
  // stays on the stack.
  const Code read_twice =
      Code().push_constant(0).op(Op::GetVariable).op(Op::Pop).push_constant(0).op(Op::GetVariable);
  const Code read = Code(read_twice).op(Op::Return);
  const Code store = Code(read_twice)
                         .op(Op::Pop)
                         .push_constant(0)
                         .push_int(5)
                         .op(Op::SetVariable)
                         .push_constant(0)
                         .op(Op::GetVariable)
                         .op(Op::Return);
  // Two versions, stored or just read, clip or number make eight runs. Each has its own harness,
  // so no variable or kept code carries over from one run to the next.
  for (const std::uint8_t version : {6, 7}) {
    for (const bool stores : {false, true}) {
      for (const bool clip : {false, true}) {
        Harness h;
        h.mutate([&](Context& cx, testing::TestRoot&) {
          // The clip goes in as a plain object value, yet reading the variable must give a clip
          // value, both on the first read and on the repeated one.
          const Value held = clip ? Value(*h.level0()->object) : Value(3);
          cx.avm1.environment(version).global().define_value(cx.mc, str(cx, "g"), held, Attribute::None);
          // main: var v = g; function inner() {...}; return [v after inner(), inner()]
          const Code main = Code()
                                .push_constant(0)
                                .push_constant(1)
                                .op(Op::GetVariable)
                                .op(Op::DefineLocal)
                                .define_function("inner", {}, stores ? store : read)
                                .push_int(0)
                                .push_constant(2)
                                .op(Op::CallFunction)
                                .push_constant(0)
                                .op(Op::GetVariable)
                                .push_int(2)
                                .op(Op::InitArray)
                                .op(Op::Return);
          // The order of the pool fixes the indices used in main, store and read: 0 is "v", 1 "g",
          // 2 "inner" and 3 "main". In main, inner() is called before v is pushed, and InitArray
          // makes the value nearest the top element 0, so element 0 is v as inner() left it and
          // element 1 is what inner() returned.
          const auto s = run_and_take(h, cx,
                                      Code()
                                          .constant_pool({"v", "g", "inner", "main"})
                                          .define_function("main", {}, main)
                                          .push_int(0)
                                          .push_constant(3)
                                          .op(Op::CallFunction),
                                      version);
          const std::string what = fmt::format("SWF {}, {}, {}", version, stores ? "stored" : "read",
                                               clip ? "a clip" : "a number");
          ASSERT_EQ(s.size(), 1u) << what;
          ASSERT_TRUE(s[0].is_object()) << what;
          Activation act = make_activation(cx, h, version);
          for (const int i : {0, 1}) {
            const Value v = get_element(act, s[0].as_object_unchecked(), i);
            // Both elements must agree. After a store, element 0 being 5 shows that inner()
            // changed main's own local and did not make a new variable elsewhere.
            if (stores) {
              EXPECT_TRUE(v.is_number() && v.as_number_unchecked() == 5) << what << ", element " << i;
            } else if (clip) {
              EXPECT_TRUE(v.is_movie_clip()) << what << ", element " << i;
            } else {
              EXPECT_TRUE(v.is_number() && v.as_number_unchecked() == 3) << what << ", element " << i;
            }
          }
        });
      }
    }
  }
}

TEST(VariableActions, NamesAndVersions) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    // Stored on the clip that the code below runs on, which is why a plain "x" finds it without a
    // path.
    h.level0()->object->set_local_value(act, str(cx, "x"), Value(4));
    // ":x" has an empty target part: undefined without a look-up.
    EXPECT_TRUE(run_and_take(h, cx, Code().push_str(":x").op(Op::GetVariable)).at(0).is_undefined());
    EXPECT_EQ(run_and_take(h, cx, Code().push_str("x").op(Op::GetVariable)).at(0).as_number_unchecked(), 4);
    // "THIS" is this in SWF 5 outside functions, a variable inside one.
    const auto outside = run_and_take(h, cx, Code().push_str("THIS").op(Op::GetVariable), 5);
    EXPECT_TRUE(outside.at(0).is_movie_clip());  // the clip's object, pushed as a clip value
    Code body = Code().push_str("THIS").op(Op::GetVariable).op(Op::Return);
    // A function defined with an empty name is left on the stack instead of being stored in a
    // variable, so it can be taken from the result and called directly.
    const auto inside = run_and_take(h, cx, Code().define_function("", {}, body), 5);
    ASSERT_TRUE(inside.at(0).is_object());
    const Object f = inside.at(0).as_object_unchecked();
    Activation act5 = make_activation(cx, h, 5);
    EXPECT_TRUE(f.call(act5, str(cx, "f"), Value(), {})->is_undefined());
    // A clip held in a variable reads as undefined in SWF 4.
    auto child = h.new_clip(cx, root, "child", h.level0(), 4);
    h.level0()->object->set_local_value(act, str(cx, "clip"), Value(*child->object));
    // The same variable is read twice with just the version changed, so the undefined of SWF 4
    // comes from the version rule and not from a variable that is not there.
    EXPECT_TRUE(run_and_take(h, cx, Code().push_str("clip").op(Op::GetVariable), 4).at(0).is_undefined());
    EXPECT_TRUE(run_and_take(h, cx, Code().push_str("clip").op(Op::GetVariable), 7).at(0).is_movie_clip());
    // SetVariable "this" changes later reads of this.
    const auto changed = run_and_take(
        h, cx, Code().push_str("this").push_int(3).op(Op::SetVariable).push_str("this").op(Op::GetVariable));
    // The store and the read are in one piece of code, hence in the same frame, whose "this" is
    // now the number 3 and no longer the clip.
    EXPECT_EQ(changed.at(0).as_number_unchecked(), 3);
  });
}

}  // namespace
}  // namespace kestrune::avm1

/*
 * Tests the ActionScript 1 Array class and the list conversions used for tab stops, names and text
 * field sizes. The script tests build values inside `mutate`, through an activation whose version
 * number can change the results, then call methods through the prototype or the class and compare
 * what `show` prints. Array methods are checked twice where it matters: for the value they give
 * back and for what they leave in the receiver. Later tests call the methods on plain objects with
 * a `length`, with a native compare function, and with lengths so large that the run has to end in
 * an error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "calls.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/list_conversions.hpp"

namespace kestrune::avm1 {
namespace array_test {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An argument written in a case table: a number, a text, undefined, or an
// array of numbers and texts.
using Arg = std::variant<double, std::string_view, std::monostate, std::vector<std::variant<double, std::string_view>>>;

// Tries the variant's kinds in turn; `std::monostate` matches none of them and falls through to
// the undefined value at the end. A list becomes a new script array on each call, so a method that
// changes its receiver can't affect another case.
Value make_arg(Activation& act, const Arg& a) {
  if (const double* n = std::get_if<double>(&a)) return Value(*n);
  if (const auto* t = std::get_if<std::string_view>(&a)) return s(act, *t);
  if (const auto* list = std::get_if<std::vector<std::variant<double, std::string_view>>>(&a)) {
    std::vector<Value> values;
    // Items are only numbers or texts, so exactly one of the two tests below matches and the array
    // keeps the list's length and order.
    for (const auto& item : *list) {
      if (const double* n = std::get_if<double>(&item)) values.emplace_back(*n);
      if (const auto* t = std::get_if<std::string_view>(&item)) values.push_back(s(act, *t));
    }
    return Value(globals::array::new_array(act, values));
  }
  return Value();
}

std::vector<Value> make_args(Activation& act, const std::vector<Arg>& args) {
  std::vector<Value> values;
  for (const Arg& a : args) values.push_back(make_arg(act, a));
  return values;
}

using List = std::vector<std::variant<double, std::string_view>>;

// One table row: call `method` on a fresh array built from `receiver`, then compare both the
// returned value and the array left behind.
struct Case {
  List receiver;
  std::string_view method;
  std::vector<Arg> args;
  std::string_view result;  // as `show` prints it
  std::string_view after;   // the receiver afterwards
  // Passed to the activation. Rows that leave it out run as 7; the `join` row with 6 shows the
  // difference, as an undefined separator gives '12' there but '1undefined2' in 7.
  std::uint8_t version = 7;
};

// Negative positions count from the end: `slice(1, -1)` on four items stops before index 3 and
// gives [2|3], and `splice(-1, 1)` on three items removes the last. A negative or undefined delete
// count makes `splice` return undefined and change nothing, while a missing count removes
// everything from the start position on.
TEST(ArrayClass, MethodsOnArrays) {
  Harness h;
  // The sort options add up: 1 ignores case, 2 sorts downwards, 4 returns 0 and leaves the array
  // alone if two items are equal, 8 returns the sorted indexes instead of sorting in place, and 16
  // compares as numbers. Without 16 the order is that of text, so 10 comes before 9. With 16 + 8,
  // [2|1|2|1] gives [3|1|0|2]: the ones sit at 3 and 1, the twos at 0 and 2.
  const std::vector<Case> cases = {
      {{1.0, 2.0, 3.0}, "push", {4.0, 5.0}, "5", "[1|2|3|4|5]"},
      {{}, "pop", {}, "undefined", "[]"},
      {{1.0, 2.0}, "pop", {}, "2", "[1]"},
      {{1.0, 2.0, 3.0}, "shift", {}, "1", "[2|3]"},
      {{1.0, 2.0}, "unshift", {0.0}, "3", "[0|1|2]"},
      {{1.0, 2.0, 3.0, 4.0}, "slice", {1.0, -1.0}, "[2|3]", "[1|2|3|4]"},
      {{1.0, 2.0, 3.0}, "slice", {}, "[1|2|3]", "[1|2|3]"},
      {{1.0, 2.0, 3.0}, "slice", {3.0, 1.0}, "[]", "[1|2|3]"},
      {{1.0, 2.0}, "join", {}, "'1,2'", "[1|2]"},
      {{1.0, 2.0}, "join", {std::monostate()}, "'1undefined2'", "[1|2]"},
      {{1.0, 2.0}, "join", {std::monostate()}, "'12'", "[1|2]", 6},
      {{}, "join", {}, "''", "[]"},
      {{1.0, 2.0}, "toString", {}, "'1,2'", "[1|2]"},
      {{1.0, 2.0, 3.0}, "reverse", {}, "[3|2|1]", "[3|2|1]"},
      {{1.0}, "concat", {List{2.0, 3.0}, 4.0}, "[1|2|3|4]", "[1]"},
      {{1.0, 2.0, 3.0, 4.0}, "splice", {1.0, 2.0, std::string_view("a")}, "[2|3]", "[1|'a'|4]"},
      {{1.0, 2.0, 3.0}, "splice", {1.0}, "[2|3]", "[1]"},
      {{1.0, 2.0, 3.0}, "splice", {-1.0, 1.0}, "[3]", "[1|2]"},
      {{1.0, 2.0, 3.0}, "splice", {1.0, -1.0}, "undefined", "[1|2|3]"},
      {{1.0, 2.0, 3.0}, "splice", {1.0, std::monostate()}, "undefined", "[1|2|3]"},
      {{1.0, 2.0, 3.0}, "splice", {}, "undefined", "[1|2|3]"},
      {{1.0, 2.0}, "splice", {1.0, 0.0, 7.0, 8.0}, "[]", "[1|7|8|2]"},
      // Sorting.
      {{3.0, 1.0, 2.0}, "sort", {}, "[1|2|3]", "[1|2|3]"},
      {{10.0, 9.0, 1.0}, "sort", {}, "[1|10|9]", "[1|10|9]"},
      {{10.0, 9.0, 1.0}, "sort", {16.0}, "[1|9|10]", "[1|9|10]"},
      {{"b", "A", "a"}, "sort", {}, "['A'|'a'|'b']", "['A'|'a'|'b']"},
      {{"b", "A", "a"}, "sort", {1.0}, "['a'|'A'|'b']", "['a'|'A'|'b']"},
      {{2.0, 1.0, 2.0, 1.0}, "sort", {16.0 + 8.0}, "[3|1|0|2]", "[2|1|2|1]"},
      {{1.0, 2.0, 3.0}, "sort", {2.0}, "[3|2|1]", "[3|2|1]"},
      {{1.0, 10.0, 9.0}, "sort", {16.0 + 2.0}, "[10|9|1]", "[10|9|1]"},
      {{1.0, 2.0, 1.0}, "sort", {4.0}, "0", "[1|2|1]"},
      {{1.0, 2.0, 3.0}, "sort", {4.0}, "[1|2|3]", "[1|2|3]"},
      {{"x", "y"}, "sort", {std::string_view("z")}, "undefined", "['x'|'y']"},
      {{1.0, 3.0, 2.0}, "sort", {16.0, 2.0}, "[3|2|1]", "[3|2|1]"},
      {{10.0, "9"}, "sort", {16.0}, "[10|'9']", "[10|'9']"},
  };
  h.mutate([&](Context& cx, TestRoot&) {
    for (const Case& c : cases) {
      // Made anew for each row because the version belongs to the activation.
      Activation act = make_activation(cx, h, c.version);
      const Value receiver = make_arg(act, c.receiver);
      // Taken before the call, since methods such as `push` and `sort` change the receiver and a
      // failure message should show the input.
      const std::string before = show(act, receiver);
      EXPECT_EQ(show(act, call_method(act, receiver, c.method, make_args(act, c.args))), c.result)
          << before << "." << c.method << " in SWF " << int(c.version);
      // Relies on the call in the check above having already run; `receiver` still refers to the
      // same array.
      EXPECT_EQ(show(act, receiver), c.after) << before << "." << c.method;
    }
  });
}

TEST(ArrayClass, ConstructorLengthsAndShape) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value array_class = global(act, "Array");
    struct Length {
      Value arg;
      double length;
    };
    // A single number sets the length: 3.7 is cut to 3, -1 is kept as it is, and both NaN and 5e9,
    // which is beyond 32 bits, end as -2147483648.
    for (const Length c : {Length{Value(3), 3}, Length{Value(3.7), 3}, Length{Value(-1), -1},
                           Length{Value(kNaN), -2147483648.0}, Length{Value(5e9), -2147483648.0}}) {
      const Value a = construct(act, array_class, {c.arg});
      EXPECT_EQ(get(act, a, "length").as_number_unchecked(), c.length) << c.length;
      // Setting a length creates no elements, so even a length of 3 leaves index 0 without a
      // property.
      EXPECT_FALSE(a.as_object_unchecked().has_own_property(act, interned(cx, "0")));
    }
    // A lone text is not taken as a length, even when it reads as a number: it becomes the first
    // element.
    EXPECT_EQ(show(act, construct(act, array_class, {s(act, "3")})), "['3']");
    EXPECT_EQ(show(act, construct(act, array_class, {Value(1), Value(2)})), "[1|2]");
    // Calling the class without constructing still makes an array, here with two holes, which
    // `show` prints as `_`, and with the usual prototype.
    const Value called = call(act, array_class, Value(), {Value(2)});
    EXPECT_EQ(show(act, called), "[_|_]");
    EXPECT_TRUE(same(get(act, called, "__proto__"), path(act, "Array.prototype")));
    EXPECT_EQ(path(act, "Array.NUMERIC").as_number_unchecked(), 16);
    // The constant can be deleted from the class like an ordinary property.
    EXPECT_TRUE(array_class.as_object_unchecked().delete_property(act, interned(cx, "NUMERIC")));
    // ASnative 252 reaches the same methods.
    const Value to_string = call_global(act, "ASnative", {Value(252), Value(9)});
    EXPECT_EQ(show(act, call(act, to_string, make_arg(act, List{1.0, 2.0}), {})), "'1,2'");
  });
}

TEST(ArrayClass, GenericMethodsOnArrayLikes) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // Builds a plain object, not an array, so the methods below can rely only on its named
    // properties and its `length`.
    const auto like = [&](std::vector<std::pair<std::string_view, Value>> props) {
      const Object o = construct(act, global(act, "Object"), {}).as_object_unchecked();
      for (const auto& [name, v] : props) EXPECT_TRUE(o.set(act, interned(cx, name), v).has_value());
      return Value(o);
    };
    const auto proto_method = [&](std::string_view name) { return path(act, "Array.prototype." + std::string(name)); };
    // Index 0 is absent but `length` is 1, so `push` goes by the length: "b", the second value,
    // lands at index 2 and the new length is 3.
    const Value one = like({{"length", Value(1)}});
    EXPECT_EQ(show(act, call(act, proto_method("push"), one, {s(act, "a"), s(act, "b")})), "3");
    EXPECT_EQ(text_of(act, get(act, one, "2")), "b");
    const Value popped = like({{"0", s(act, "a")}, {"length", Value(1)}});
    EXPECT_EQ(show(act, call(act, proto_method("pop"), popped, {})), "'a'");
    // On a plain object `pop` removes the element yet leaves `length` at 1.
    EXPECT_FALSE(popped.as_object_unchecked().has_own_property(act, interned(cx, "0")));
    EXPECT_EQ(get(act, popped, "length").as_number_unchecked(), 1);

    // A hole moved by reverse becomes a property holding undefined.
    const Value holey = construct(act, global(act, "Array"), {Value(2)});
    EXPECT_TRUE(holey.as_object_unchecked().set(act, interned(cx, "0"), Value(1)).has_value());
    call_method(act, holey, "reverse", {});
    EXPECT_EQ(show(act, holey), "[undefined|1]");
  });
}

// A compare function that records its calls.
std::vector<std::string> compare_calls;
// Returns b - a, which sorts downwards: for 1 and 2 it gives 1, so 2 goes first. Each call adds a
// line such as "1,2,", and a leading "?" marks a call with an unexpected `self` or argument count,
// which makes the comparison with the expected lines fail.
Result<Value> recording_compare(Activation& act, Object self, std::span<const Value> args) {
  std::string line = self.native().is(NativeKind::None) && args.size() == 2 ? "" : "?";
  for (const Value& v : args) line += show(act, v) + ",";
  compare_calls.push_back(line);
  const double a = args[0].as_number_unchecked();
  const double b = args[1].as_number_unchecked();
  return Value(b - a);
}

TEST(ArraySort, CompareFunctionAndFieldOptions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // The record is shared by the whole program, so it must be emptied before the sort whose calls
    // are counted.
    compare_calls.clear();
    const Value pair = make_arg(act, List{1.0, 2.0});
    EXPECT_EQ(show(act, call_method(act, pair, "sort", {Value(native_fn(cx, recording_compare))})), "[2|1]");
    // Two elements need exactly one comparison, made in array order.
    EXPECT_EQ(compare_calls, (std::vector<std::string>{"1,2,"}));

    const auto record = [&](std::vector<std::pair<std::string_view, Value>> props) {
      const Object o = construct(act, global(act, "Object"), {}).as_object_unchecked();
      for (const auto& [name, v] : props) EXPECT_TRUE(o.set(act, interned(cx, name), v).has_value());
      return Value(o);
    };
    const auto records = [&](std::vector<Value> items) { return Value(globals::array::new_array(act, items)); };
    const auto field = [&](Value a, std::string_view name) { return show(act, get(act, a, name)); };
    // Joins the `n` fields of the first two records, each followed by a space, so one text shows
    // the order.
    const auto ns = [&](Value sorted) {
      std::string out;
      for (int i = 0; i < 2; ++i) out += field(get(act, sorted, std::to_string(i)), "n") + " ";
      return out;
    };
    // Without options the fields compare as text and "10" comes before "2"; the next check passes
    // 16 and gets the order of numbers.
    EXPECT_EQ(
        ns(call_method(act, records({record({{"n", Value(2)}}), record({{"n", Value(10)}})}), "sortOn", {s(act, "n")})),
        "10 2 ");
    EXPECT_EQ(ns(call_method(act, records({record({{"n", Value(10)}}), record({{"n", Value(2)}})}), "sortOn",
                             {s(act, "n"), Value(16)})),
              "2 10 ");

    // By a ascending, then by b descending.
    const Value rows = records({record({{"a", Value(1)}, {"b", Value(1)}}), record({{"a", Value(0)}, {"b", Value(5)}}),
                                record({{"a", Value(1)}, {"b", Value(2)}})});
    // Options pair with fields by position: 0 goes with `a` and 2, downwards, with `b`. The row
    // with a = 0 comes first (b = 5), then the two with a = 1 by falling b (2, 1), which gives
    // "521".
    const Value sorted = call_method(act, rows, "sortOn",
                                     {make_arg(act, List{"a", "b"}), make_arg(act, List{0.0, 2.0})});
    std::string order;
    for (int i = 0; i < 3; ++i) order += field(get(act, sorted, std::to_string(i)), "b");
    EXPECT_EQ(order, "521");
    // With no field to compare, the order stays as it was; with no argument at all, the next check
    // gets undefined.
    EXPECT_EQ(show(act, call_method(act, make_arg(act, List{3.0, 1.0}), "sortOn", {make_arg(act, List{})})), "[3|1]");
    EXPECT_TRUE(call_method(act, make_arg(act, List{3.0, 1.0}), "sortOn", {}).is_undefined());
    EXPECT_EQ(show(act, call_method(act, make_arg(act, List{3.0, 1.0}), "sortOn", {s(act, "n")})), "[1|3]");
  });
}

// What an Array.prototype method gives back, the error kind included.
Result<Value> raw_call(Activation& act, Value receiver, std::string_view method, std::vector<Value> args) {
  // Keeps the `Result` so that a test can look at the error kind. A method that isn't found gives
  // a successful undefined, which fails a test that expects an error.
  const Value f = path(act, "Array.prototype." + std::string(method));
  if (!f.is_object()) return Value();
  return f.as_object_unchecked().call(act, act.common().empty_string(), receiver, args);
}

TEST(ArraySort, HugeLengthsEndWithTheTimeLimit) {
  Harness h;
  // Each reading of the clock passes a second: the 15-second limit comes
  // after some thousands of steps.
  h.clock.step_per_read = std::chrono::seconds(1);
  // Must exist before the sort runs, as the refusal it logs is checked after `mutate` returns.
  base::log::Capture log;
  h.mutate([&](Context& cx, TestRoot&) {
    for (std::string_view method : {"reverse", "sort", "join", "shift"}) {
      // Starts the time count afresh for each method; otherwise the time used up by the one before
      // would count against it.
      cx.timing.begin_update(cx.clock.now());
      Activation act = make_activation(cx, h, 7);
      const Object like = construct(act, global(act, "Object"), {}).as_object_unchecked();
      // Only `length` is set, to the largest 32-bit signed value, so the cost comes from the
      // length alone and not from stored elements.
      EXPECT_TRUE(like.set(act, interned(cx, "length"), Value(2147483647.0)).has_value());
      const Result<Value> r = raw_call(act, Value(like), method, {});
      // Has to stop the test here, because `r.error()` below is valid only when there is no value.
      ASSERT_FALSE(r.has_value()) << method;
      // A sort refuses the length at once, and says it was too long.
      const Error::Kind expected = method == "sort" ? Error::Kind::SortTooLarge : Error::Kind::ExecutionTimeout;
      EXPECT_TRUE(r.error().is(expected)) << method;
    }
    // Math.random as a compare function runs no actions but ends.
    cx.timing.begin_update(cx.clock.now());
    Activation act = make_activation(cx, h, 7);
    std::vector<Value> values;
    for (int i = 0; i < 200; ++i) values.emplace_back(i);
    const Value a(globals::array::new_array(act, values));
    // Random answers contradict each other, so no order can be expected. Finishing and running out
    // of time both pass; what counts is that the sort ends.
    const Result<Value> r = raw_call(act, a, "sort", {path(act, "Math.random")});
    EXPECT_TRUE(r.has_value() || r.error().is(Error::Kind::ExecutionTimeout));
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm1::globals::array", base::log::Level::Warn,
                           "Array sort of 2147483647 elements refused: more than 16777216"));
}

TEST(ListConversions, TabStopsNamesSizesAndHtmlStops) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object list = make_arg(act, List{2.5, 3.5, -2.5, "x", 1e10, 7.0}).as_object_unchecked();
    const auto stops = globals::collect_tab_stops(act, list, 0, 6);
    ASSERT_TRUE(stops.has_value());
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. A text that
    // is no number and a value beyond 32 bits both become the smallest 32-bit integer.
    EXPECT_EQ(*stops, (std::vector<std::int32_t>{2, 4, -2, kMin, kMin, 7}));
    // The end index is excluded: 1 to 4 takes items 1, 2 and 3, the last being "x".
    const auto names = globals::collect_names(act, list, 1, 4);
    ASSERT_TRUE(names.has_value());
    ASSERT_EQ(names->size(), 3u);
    EXPECT_EQ(text((*names)[2]), "x");
  });
  const swf::Rectangle bounds{swf::Twips(0), swf::Twips(2000), swf::Twips(0), swf::Twips(400)};
  // With 20 twips to a pixel the bounds are 100 by 20 pixels; the horizontal scale of 2 makes the
  // width 200, and the shift of 50 twips has no effect on the size.
  const globals::PixelSize size = globals::text_field_size(
      bounds, render::Matrix::create_box(2, 1, swf::Twips(50), swf::Twips(0)));
  EXPECT_EQ(size.width, 200);
  EXPECT_EQ(size.height, 20);
  // Of the five parts between commas, "x" and the empty one are dropped. The parts that stay keep
  // their spaces and tab.
  const auto html = globals::html_tab_stops(wstr::WStr::from_latin1(" 10,x, 20.5\t,,3"));
  ASSERT_EQ(html.size(), 3u);
  EXPECT_EQ(html[1].display(), " 20.5\t");
}

}  // namespace
}  // namespace kestrune::avm1

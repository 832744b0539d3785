/*
 * Checks the script String class: how its methods treat indices, missing arguments and SWF
 * versions, and how codes become characters. The first test is a table, each row run as a script
 * call on a boxed string and compared as displayed text. The second covers the constructor, the
 * plain function form and fromCharCode, where single codes wrap to 16 bits. Results are compared
 * through show, which puts strings in quotes, so '5' and 5 stay distinct.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "calls.hpp"

namespace kestrune::avm1 {
namespace string_test {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StringClass, MethodsIndexClampAndWrapRules) {
  Harness h;
  // One call and its displayed result. Arrays are shown as [a|b]. Rows that name no version run as
  // SWF 7.
  struct Raw {
    std::string_view receiver;
    std::string_view method;
    // The length of the list matters: split(",", undefined) returns every part, while split()
    // without arguments has its own rule per version.
    std::vector<std::variant<double, std::string_view, std::monostate>> args;  // monostate: undefined
    std::string_view expected;
    std::uint8_t version = 7;
  };
  // Out of range is not the same as wrapped: charAt(-1) is empty, but -4294967294 + 2^32 = 2 gives
  // 'c', and NaN and infinity count as 0. Negative slice positions count from the end, 5 - 3 = 2
  // for "hello". substring swaps reversed bounds where slice gives nothing. In substr(1, -3) the
  // end is 1 - 3 = -2, counted from the end as 3, so 'el' remains. charCodeAt(5) answers 0 in SWF
  // 5 alone, and split() cuts at commas in SWF 5 but keeps the whole string in SWF 6.
  const std::vector<Raw> cases = {
      {"abc", "charAt", {-1.0}, "''"},
      {"abc", "charAt", {3.0}, "''"},
      {"abc", "charAt", {kNaN}, "'a'"},
      // Indices wrap modulo 2^32 like the script's integers, from any size.
      {"abc", "charAt", {1.9}, "'b'"},
      {"abc", "charAt", {-4294967294.0}, "'c'"},
      {"abc", "charAt", {4294967298.5}, "'c'"},
      {"abc", "charAt", {9223372036854775808.0}, "'a'"},
      {"abc", "charAt", {9223372041149743104.0}, "'a'"},
      {"abc", "charAt", {-kInf}, "'a'"},
      {"abc", "charCodeAt", {5.0}, "NaN", 4},
      {"abc", "charCodeAt", {5.0}, "0", 5},
      {"abc", "charCodeAt", {5.0}, "NaN", 6},
      {"abc", "charCodeAt", {-1.0}, "NaN", 5},
      {"abc", "charCodeAt", {}, "97"},
      {"abcabc", "indexOf", {std::string_view("c"), 3.0}, "5"},
      {"abc", "indexOf", {std::string_view(""), 3.0}, "3"},
      {"abc", "indexOf", {std::string_view(""), 4.0}, "-1"},
      {"abc", "indexOf", {}, "undefined"},
      {"abcabc", "lastIndexOf", {std::string_view("b")}, "4"},
      {"abcabc", "lastIndexOf", {std::string_view("b"), 3.0}, "1"},
      {"abcabc", "lastIndexOf", {std::string_view("a"), kNaN}, "0"},
      {"abc", "lastIndexOf", {std::string_view("c"), -1.0}, "-1"},
      {"abc", "lastIndexOf", {std::string_view("")}, "3"},
      {"hello", "slice", {-3.0}, "'llo'"},
      {"hello", "slice", {1.0, -1.0}, "'ell'"},
      {"hello", "slice", {3.0, 1.0}, "''"},
      {"hello", "slice", {kInf}, "'hello'"},
      {"hello", "slice", {}, "undefined"},
      {"hello", "substring", {3.0, 1.0}, "'el'"},
      {"hello", "substring", {-2.0, 2.0}, "'he'"},
      {"hello", "substr", {-3.0, 2.0}, "'ll'"},
      {"hello", "substr", {1.0}, "'ello'"},
      {"hello", "substr", {1.0, kNaN}, "''"},
      {"hello", "substr", {1.0, -3.0}, "'el'"},
      {"a,b,,c", "split", {std::string_view(",")}, "['a'|'b'|''|'c']"},
      {"a,b,c", "split", {std::string_view(","), 2.0}, "['a'|'b']"},
      {"a,b,c", "split", {std::string_view(","), 0.0}, "[]"},
      {"a,b,c", "split", {std::string_view(","), -1.0}, "[]"},
      {"a,b,c", "split", {std::string_view(","), std::monostate()}, "['a'|'b'|'c']"},
      {"abc", "split", {std::string_view("")}, "['a'|'b'|'c']"},
      {"abc", "split", {}, "['abc']", 6},
      {"a,b", "split", {}, "['a'|'b']", 5},
      {"abc", "split", {std::string_view("")}, "['abc']", 5},
      {"abc", "split", {std::string_view("bc")}, "['a'|'']"},
      {"aXbXc", "toLowerCase", {}, "'axbxc'"},
      {"straße", "toUpperCase", {}, "'STRAßE'"},
      {"ab", "concat", {1.0, std::string_view("c")}, "'ab1c'"},
  };
  h.mutate([&](Context& cx, TestRoot&) {
    for (const Raw& c : cases) {
      // The version belongs to the activation, so each row needs its own, while the player and its
      // classes are shared.
      Activation act = make_activation(cx, h, c.version);
      std::vector<Value> args;
      for (const auto& a : c.args) {
        if (const double* n = std::get_if<double>(&a)) args.emplace_back(*n);
        if (const auto* t = std::get_if<std::string_view>(&a)) args.push_back(s(act, *t));
        // Adds a real undefined argument. Skipping it would shorten the list and test a different
        // call.
        if (std::holds_alternative<std::monostate>(a)) args.emplace_back();
      }
      const Value receiver = construct(act, global(act, "String"), {s(act, c.receiver)});
      EXPECT_EQ(show(act, call_method(act, receiver, c.method, args)), c.expected)
          << "'" << c.receiver << "'." << c.method << " in SWF " << int(c.version);
    }
  });
}

TEST(StringClass, ConstructorFunctionFormAndFromCharCode) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value string_class = global(act, "String");
    const Value boxed = construct(act, string_class, {s(act, "abc")});
    EXPECT_EQ(get(act, boxed, "length").as_number_unchecked(), 3);
    EXPECT_TRUE(boxed.as_object_unchecked().get_keys(act, false).empty());
    // Called without construct, the class converts and returns a plain string, not an object.
    EXPECT_EQ(show(act, call(act, string_class, Value(), {Value(5)})), "'5'");
    EXPECT_EQ(show(act, call(act, string_class, Value(), {})), "''");
    const Value plain = construct(act, global(act, "Object"), {});
    // toString insists on a String object: a plain object as receiver gives undefined and no
    // error.
    EXPECT_TRUE(call(act, path(act, "String.prototype.toString"), plain, {}).is_undefined());

    struct Codes {
      std::vector<Value> args;
      std::string_view expected;
    };
    // Codes lose whole multiples of 65536: 65601 - 65536 = 65 and -65471 + 65536 = 65, both 'A'.
    // NaN counts as 0, so it cuts 'Hi' to 'H' just as an explicit 0 does.
    for (const Codes& c : {Codes{{Value(72), Value(105)}, "'Hi'"}, Codes{{Value(72), Value(0), Value(105)}, "'H'"},
                           Codes{{Value(65601)}, "'A'"}, Codes{{Value(72), Value(kNaN), Value(105)}, "'H'"},
                           // One code: truncated, reduced to a unit; unit 0 ends the text.
                           Codes{{Value(65.9)}, "'A'"}, Codes{{Value(-65471)}, "'A'"}, Codes{{Value(0.5)}, "''"},
                           Codes{{Value(65536)}, "''"}, Codes{{Value(kInf)}, "''"}, Codes{{s(act, "66")}, "'B'"}})
      EXPECT_EQ(show(act, call_method(act, string_class, "fromCharCode", c.args)), c.expected);
    // Past 2^63 a code is still reduced, not saturated: 2^63 + 2048.
    const Value big = call_method(act, string_class, "fromCharCode", {Value(9223372036854777856.0)});
    ASSERT_TRUE(big.is_string());
    ASSERT_EQ(big.as_string_unchecked().len(), 1u);
    // 2^63 is a multiple of 65536, so only 2048 = 0x800 is left. Doubles just above 2^63 are 2048
    // apart, which makes this the first one with a remainder.
    EXPECT_EQ(big.as_string_unchecked().as_wstr().unit(0), 0x800);
    // 0x263A lies above 0xFF and cannot be held in one byte per character, so the string has to
    // use wide units.
    const Value wide = call_method(act, string_class, "fromCharCode", {Value(0x263A)});
    EXPECT_TRUE(wide.as_string_unchecked().is_wide());
  });
}

}  // namespace
}  // namespace kestrune::avm1

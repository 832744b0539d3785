// JSON.parse and JSON.stringify over the built-in library's classes: the
// values they build and write, the reviver and replacer calls, and the
// refusals of hostile input.
#include <chrono>
#include <functional>

#include "../avm2_fixture.hpp"
#include "core/avm2/array_iter.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::testing {
namespace {

// What the test's script functions do; natives cannot capture, so the one
// running test installs its body here.
std::function<Result<Value>(Context&, std::span<const Value>)> g_body;
// The keys the script functions were called with, in call order. run clears it, so a test reads it
// inside its own run.
std::vector<std::string> g_calls;

// The plain function a Method can point to. It drops the receiver and forwards the arguments, so
// g_body must be set before a script function is called; an empty std::function would throw.
Result<Value> call_body(Context& cx, Value, std::span<const Value> args) { return g_body(cx, args); }

class JsonNatives : public ::testing::Test {
protected:
  // Sets up error recording, the time limit and the library, then hands the context to f, all
  // within one mutation of the arena.
  template <class F>
  void run(F&& f) {
    arena_.mutate([&](gc::Mutation& mc, TestRoot& root) {
      // Installed before the library is loaded, so errors constructed later are on record. Tests
      // read role and message from root.errors, which the error number alone does not give.
      root.avm2.error_hook = [&root](const ConstructedError& e) { root.errors.push_back(e); };
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      // Wall-clock time: it only ends a test that never returns.
      root.avm2.time_limit.max_duration = std::chrono::seconds(60);
      // Starts the clock once the limit is set, so loading the library counts towards the 60
      // seconds.
      root.avm2.time_limit.begin_update();
      globals::load_builtins(cx);
      f(cx, root);
    });
    // A failed ASSERT in a test returns only from its lambda, so this cleanup is still reached and
    // no body or call list is carried into the next run.
    g_body = nullptr;
    g_calls.clear();
  }

  gc::Arena<TestRoot> arena_{[](gc::Mutation& mc) { return make_root(mc); }};
};

// A null reviver means that there is none. A failed parse is recorded with its text and gives
// undefined, so the caller can go on.
Value parse(Context& cx, std::string_view text, Value reviver = Value::null()) {
  const Value args[] = {Value(str(cx, text)), reviver};
  auto r = globals::json::parse(cx, Value(), args);
  EXPECT_TRUE(r) << text << ": " << message_of(r.error());
  return r ? *r : Value();
}

// Takes a Value and not a text, so that null can be passed as the source. 0 stands for success.
std::int32_t parse_error(Context& cx, Value text) {
  const Value args[] = {text, Value::null()};
  auto r = globals::json::parse(cx, Value(), args);
  return r ? 0 : id_of(r.error());
}

// Keeps the raw result, in the native's argument order: value, replacer, space. Null means that
// the replacer or the space was not given.
Result<Value> stringify_value(Context& cx, Value v, Value replacer = Value::null(), Value space = Value::null()) {
  const Value args[] = {v, replacer, space};
  return globals::json::stringify(cx, Value(), args);
}

// An error is turned into "error #" and its number, so success and failure are compared as plain
// text.
std::string stringify(Context& cx, Value v, Value replacer = Value::null(), Value space = Value::null()) {
  auto r = stringify_value(cx, v, replacer, space);
  if (!r) return "error #" + std::to_string(id_of(r.error()));
  return text(r->as_string());
}

Value array_of(Context& cx, std::initializer_list<Value> values) {
  ArrayStorage storage;
  for (const Value& v : values) storage.push(v);
  return Value(Object(ArrayObject::from_storage(cx, std::move(storage))));
}

// Members are added in the order listed, and the tests rely on the writer keeping that order.
Value object_of(Context& cx, std::initializer_list<std::pair<const char*, Value>> members) {
  const Object o = ScriptObject::new_object(cx);
  for (const auto& [k, v] : members) ScriptObject::set_dynamic_property(cx.mc, o, cx.intern(k), v);
  return Value(o);
}

// A function object over the test's body, bound to the global scope as a
// closure of the library's script would be.
Value script_function(Context& cx) {
  auto method = cx.mc.make<Method>("body", &call_body);
  // Dereferences the global object, so the library must be loaded; run does this before it calls
  // the test.
  const ScopeChain scope({Scope{Value(*cx.avm2.toplevel_global_object), false}});
  return Value(Object(function_from_method(cx, BoundMethod{method, std::nullopt, scope, std::nullopt, std::nullopt})));
}

// A failed lookup throws from value() and so ends the test, unlike parse, which records the
// failure and goes on.
Value get(Context& cx, Value o, std::string_view name) { return o.get_public_property(cx.intern(name), cx).value(); }

// Keys reach a script function as strings for members and as integers for reviver calls on array
// elements; coercing them gives one form to compare.
std::string arg_text(Context& cx, const Value& v) { return v.coerce_to_string(cx).value().display(); }

TEST_F(JsonNatives, NumbersBecomeIntsWhenWholeAndInRange) {
  run([](Context& cx, TestRoot&) {
    const Value a = parse(cx, "[1, 2.5, 1e2, -0, 4294967296, 2147483647, 2147483648, -2147483648]");
    // Each pair says whether the value must be stored as an int and what it must equal. 1e2 is
    // whole and becomes the int 100, and -0 becomes the int 0. 2147483647 is the last that fits
    // above, so 2147483648 stays a double, while -2147483648 still fits below.
    const std::pair<bool, double> expected[] = {{true, 1},           {false, 2.5},        {true, 100},
                                                {true, 0},           {false, 4294967296}, {true, 2147483647},
                                                {false, 2147483648}, {true, -2147483648}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      const Value v = get(cx, a, std::to_string(i));
      // The kind needs its own check, since the coerced number below is the same for an int 100
      // and a double 100.
      EXPECT_EQ(v.is_integer(), expected[i].first) << i;
      EXPECT_EQ(v.coerce_to_number(cx).value(), expected[i].second) << i;
    }
    EXPECT_TRUE(parse(cx, "null").is_null());
    EXPECT_EQ(text(parse(cx, R"("a\u00e9")").as_string()), "aé");
  });
}

TEST_F(JsonNatives, ObjectsKeepTheTextsOrderAndTheLastOfARepeatedKey) {
  run([](Context& cx, TestRoot&) {
    const Value o = parse(cx, R"({"a": 1, "b": 2, "a": 3})");
    EXPECT_EQ(get(cx, o, "a").as_integer(), 3);
    EXPECT_EQ(get(cx, o, "b").as_integer(), 2);
    // The repeated "a" keeps its first place but takes its last value, 3.
    EXPECT_EQ(stringify(cx, o), R"({"a":3,"b":2})");
  });
}

TEST_F(JsonNatives, EveryRefusalIsSyntaxError1132) {
  run([](Context& cx, TestRoot& root) {
    EXPECT_EQ(parse_error(cx, Value::null()), 1132);
    // In turn: no value, a second value after the first, a cut-off literal, a trailing comma, a
    // lone surrogate, and a number too large for a double.
    for (const char* bad : {"", "1 2", "tru", "[1,]", "\"\\ud800\"", "1e999"})
      EXPECT_EQ(parse_error(cx, Value(str(cx, bad))), 1132) << bad;
    // The nesting limit lies between these two lines: 128 levels are refused, 127 are parsed.
    EXPECT_EQ(parse_error(cx, Value(str(cx, std::string(128, '[') + std::string(128, ']')))), 1132);
    EXPECT_EQ(parse_error(cx, Value(str(cx, std::string(127, '[') + std::string(127, ']')))), 0);
    // The 127-level text added no error, so the last one on record comes from the refusal of 128
    // levels.
    ASSERT_FALSE(root.errors.empty());
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::SyntaxError);
    EXPECT_EQ(root.errors.back().message, "Error #1132: Invalid JSON parse input.");
  });
}

TEST_F(JsonNatives, TheReviverSeesInnerMembersFirstAndTheRootLast) {
  run([](Context& cx, TestRoot&) {
    g_body = [](Context& cx, std::span<const Value> args) -> Result<Value> {
      const std::string key = arg_text(cx, args[0]);
      // The suffix marks keys that arrived as integers, which shows that array indices are not
      // passed as strings.
      g_calls.push_back(key + (args[0].is_integer() ? "(int)" : ""));
      // Undefined is returned for one object member and one array element, because the two are
      // treated differently.
      if (key == "b" || key == "1") return Value();
      return args[1];
    };
    const Value result = parse(cx, R"({"a": {"x": 1}, "b": 2, "c": [7, 8, 9]})", script_function(cx));
    // The order is depth first: x before the a that holds it, the elements 0 to 2 before c, and
    // the root under the empty key at the end.
    const std::vector<std::string> expected = {"x", "a", "b", "0(int)", "1(int)", "2(int)", "c", ""};
    EXPECT_EQ(g_calls, expected);
    // The member b is left out; the array keeps its length with undefined in place.
    EXPECT_EQ(stringify(cx, result), R"({"a":{"x":1},"c":[7,null,9]})");
    EXPECT_EQ(get(cx, get(cx, result, "c"), "length").as_integer(), 3);
  });
}

// The reviver's own error, 1006, must come out unchanged and not be replaced by the parser's 1132.
TEST_F(JsonNatives, AReviverErrorEndsTheParse) {
  run([](Context& cx, TestRoot&) {
    g_body = [](Context& cx, std::span<const Value>) -> Result<Value> {
      return std::unexpected(error::make_error(cx, ErrorId::CallOfNonFunction));
    };
    const Value args[] = {Value(str(cx, "[1]")), script_function(cx)};
    auto r = globals::json::parse(cx, Value(), args);
    ASSERT_FALSE(r);
    EXPECT_EQ(id_of(r.error()), 1006);
  });
}

TEST_F(JsonNatives, ValuesAndNumbersAreWrittenByTheirKind) {
  run([](Context& cx, TestRoot&) {
    const Value fn = script_function(cx);
    // Whole numbers from -2^28 to 2^28 - 1 are written plainly, even when stored as a double: 5.0
    // gives "5". Beyond that ".0" is added, even to an int, so 268435455 stays as it is and
    // 300000000 becomes "300000000.0". Undefined and functions are null at the top and in arrays,
    // but as object members they are left out.
    const std::pair<Value, const char*> cases[] = {
        {Value(), "null"},
        {Value::null(), "null"},
        {fn, "null"},
        {Value(true), "true"},
        {Value(1.5), "1.5"},
        {Value(std::int32_t{300000000}), "300000000.0"},
        {Value(std::int32_t{268435455}), "268435455"},
        {Value(std::int32_t{-268435456}), "-268435456"},
        {Value(268435456.0), "268435456.0"},
        {Value(5.0), "5"},
        {Value(std::nan("")), "null"},
        {Value(-std::numeric_limits<double>::infinity()), "null"},
        {Value(1e21), "1e+21"},
        {Value(-0.0), "-0.0"},
        {array_of(cx, {Value(), fn}), "[null,null]"},
        {object_of(cx, {{"u", Value()}, {"f", fn}}), "{}"},
        {Value(str(cx, "q\"\n\x01é")), "\"q\\\"\\n\\u0001é\""},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(stringify(cx, value), expected) << expected;
  });
}

TEST_F(JsonNatives, SpaceGivesTheIndent) {
  run([](Context& cx, TestRoot&) {
    const Value doc = object_of(cx, {{"a", array_of(cx, {Value(std::int32_t{1})})}});
    // Builds the expected text for one indent: once before the member and the closing bracket,
    // twice before the element.
    auto with = [&](std::string_view indent) {
      const std::string i(indent);
      return "{\n" + i + "\"a\": [\n" + i + i + "1\n" + i + "]\n}";
    };
    EXPECT_EQ(stringify(cx, doc, Value::null(), Value(std::int32_t{4})), with("    "));
    // A number is cut to a whole count and held to 10, so 20 and infinity both give ten blanks and
    // 2.9 gives two.
    EXPECT_EQ(stringify(cx, doc, Value::null(), Value(std::int32_t{20})), with("          "));
    EXPECT_EQ(stringify(cx, doc, Value::null(), Value(2.9)), with("  "));
    EXPECT_EQ(stringify(cx, doc, Value::null(), Value(std::numeric_limits<double>::infinity())), with("          "));
    EXPECT_EQ(stringify(cx, doc, Value::null(), Value(str(cx, "\t\t"))), with("\t\t"));
    // A string is used as the indent itself, up to its first 10 characters.
    EXPECT_EQ(stringify(cx, doc, Value::null(), Value(str(cx, "abcdefghijklmnop"))), with("abcdefghij"));
    // These mean no indent, which also removes the line breaks and the blank after the colon.
    for (const Value compact : {Value(true), Value(str(cx, "")), Value(std::nan("")), Value(std::int32_t{-3}), Value()})
      EXPECT_EQ(stringify(cx, doc, Value::null(), compact), R"({"a":[1]})");
  });
}

TEST_F(JsonNatives, TheReplacerMustBeAFunctionOrAnArray) {
  run([](Context& cx, TestRoot& root) {
    // An undefined replacer that is passed explicitly is refused too; null is the value that
    // stands for no replacer.
    for (const Value bad : {Value(), Value(true), Value(str(cx, "a")), object_of(cx, {})})
      EXPECT_EQ(stringify(cx, Value(std::int32_t{1}), bad), "error #1131");
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::TypeError);
  });
}

TEST_F(JsonNatives, APropertyListOrdersAndFiltersTheMembers) {
  run([](Context& cx, TestRoot&) {
    const Value o = object_of(cx, {{"a", Value(std::int32_t{1})}, {"b", Value(std::int32_t{2})}, {"c", Value(3.5)}});
    // The list decides both order and choice: b comes before a, the second b adds nothing, zz
    // names no member, and c is left out because it is not listed.
    const Value list = array_of(cx,
                                {Value(str(cx, "b")), Value(str(cx, "a")), Value(str(cx, "b")), Value(str(cx, "zz"))});
    EXPECT_EQ(stringify(cx, o, list), R"({"b":2,"a":1})");
    // The list does not apply to array elements, only to their objects.
    EXPECT_EQ(stringify(cx, array_of(cx, {o, Value(std::int32_t{7})}), list), R"([{"b":2,"a":1},7])");
  });
}

TEST_F(JsonNatives, TheReplacerFunctionSeesEveryKeyAndMayDropMembers) {
  run([](Context& cx, TestRoot&) {
    g_body = [](Context& cx, std::span<const Value> args) -> Result<Value> {
      const std::string key = arg_text(cx, args[0]);
      g_calls.push_back(key);
      // Undefined drops the member, though its key has already been logged.
      if (key == "drop") return Value();
      // Shows that the returned value is what gets written: 1 becomes 10, and the 2 inside the
      // list becomes 20.
      if (args[1].is_integer()) return Value(args[1].as_integer() * 10);
      return args[1];
    };
    const Value doc = object_of(
        cx, {{"a", Value(std::int32_t{1})}, {"drop", Value(true)}, {"list", array_of(cx, {Value(std::int32_t{2})})}});
    EXPECT_EQ(stringify(cx, doc, script_function(cx)), R"({"a":10,"list":[20]})");
    // The replacer goes from the outside in, the reverse of the reviver: the root under the empty
    // key first, and the list before its element 0.
    const std::vector<std::string> expected = {"", "a", "drop", "list", "0"};
    EXPECT_EQ(g_calls, expected);
  });
}

TEST_F(JsonNatives, ToJsonIsCalledWithTheKeyOfItsPlace) {
  run([](Context& cx, TestRoot&) {
    g_body = [](Context& cx, std::span<const Value> args) -> Result<Value> {
      // The brackets keep the empty key of the root visible in the log as "[]".
      g_calls.push_back("[" + arg_text(cx, args[0]) + "]");
      return Value(str(cx, "T"));
    };
    const Value fn = script_function(cx);
    // The returned "T" replaces the whole object, so the toJSON member itself does not appear in
    // the output.
    const Value inner = object_of(cx, {{"toJSON", fn}});
    EXPECT_EQ(stringify(cx, object_of(cx, {{"k", inner}})), R"({"k":"T"})");
    EXPECT_EQ(stringify(cx, array_of(cx, {Value(std::int32_t{0}), inner})), R"([0,"T"])");
    EXPECT_EQ(stringify(cx, inner), R"("T")");
    const std::vector<std::string> expected = {"[k]", "[1]", "[]"};
    EXPECT_EQ(g_calls, expected);
  });
}

TEST_F(JsonNatives, ACycleIs1129AndASharedObjectIsWrittenTwice) {
  run([](Context& cx, TestRoot&) {
    // The same object sits in two branches but is not its own ancestor, so it is written twice and
    // is no cycle.
    const Value shared = object_of(cx, {{"x", Value(std::int32_t{1})}});
    EXPECT_EQ(stringify(cx, array_of(cx, {shared, object_of(cx, {{"s", shared}})})), R"([{"x":1},{"s":{"x":1}}])");
    const Value self = object_of(cx, {});
    // The object must exist before it can hold itself. The loop goes through an array, so both
    // kinds of container have to be followed to find it.
    ScriptObject::set_dynamic_property(cx.mc, self.as_object(), cx.intern("me"), array_of(cx, {self}));
    EXPECT_EQ(stringify(cx, self), "error #1129");
    // The stack is empty again after the failure: the same call works on a sound value.
    EXPECT_EQ(stringify(cx, shared), R"({"x":1})");
  });
}

// A million levels of arrays (and a hundred thousand of objects) end in a
// catchable stack overflow at the call-depth limit, and the depth count is
// given back.
TEST_F(JsonNatives, DeepNestingIsACatchableStackOverflow) {
  run([](Context& cx, TestRoot&) {
    Value deep_array = array_of(cx, {});
    Value deep_object = object_of(cx, {});
    // Built from the inside out in a loop, so making the nested value needs no recursion; only
    // writing it does.
    for (int i = 0; i < 1'000'000; ++i) deep_array = array_of(cx, {deep_array});
    for (int i = 0; i < 100'000; ++i) deep_object = object_of(cx, {{"a", deep_object}});
    // Taken before the failing calls and compared after them: a level not given back on the error
    // path would remain in the count and shrink the room for later calls.
    const std::uint32_t depth = cx.avm2.call_depth;
    EXPECT_EQ(stringify(cx, deep_array), "error #1023");
    EXPECT_EQ(stringify(cx, deep_object), "error #1023");
    EXPECT_EQ(cx.avm2.call_depth, depth);
    // Nesting well below the limit is written. (The native stack budget is in
    // bytes, so how many levels fit depends on the build: a sanitizer build's
    // frames are larger.)
    Value fine = array_of(cx, {});
    // A hundred wraps around an empty array make 101 pairs of brackets.
    for (int i = 0; i < 100; ++i) fine = array_of(cx, {fine});
    EXPECT_EQ(stringify(cx, fine), std::string(101, '[') + std::string(101, ']'));
  });
}

// A text past the length limit is Error #1000; here the limit is small, the
// native's is the longest engine string. Sharing an array at every level
// doubles the text per level, so the limit is what stops it.
TEST_F(JsonNatives, ATextPastTheLimitIsError1000) {
  run([](Context& cx, TestRoot& root) {
    Value doubling = Value(str(cx, "abcdefgh"));
    // Only 60 arrays are made, but the text would hold 2^60 copies of the string. With quotes,
    // brackets and comma the length after n levels is 13 x 2^n - 3, so 17 levels already give
    // 1,703,933 characters, past the limit of 1,048,576.
    for (int i = 0; i < 60; ++i) doubling = array_of(cx, {doubling, doubling});
    const Value args[] = {doubling, Value::null(), Value::null()};
    auto r = globals::json::stringify_within(cx, args, 1 << 20);
    ASSERT_FALSE(r);
    EXPECT_EQ(id_of(r.error()), 1000);
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::Error);
    // The text ["ab"] has six characters, so a limit of 6 accepts it and 5 does not: the limit
    // itself is still allowed.
    const Value fits[] = {array_of(cx, {Value(str(cx, "ab"))}), Value::null(), Value::null()};
    EXPECT_EQ(text(globals::json::stringify_within(cx, fits, 6).value().as_string()), R"(["ab"])");
    EXPECT_FALSE(globals::json::stringify_within(cx, fits, 5));
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

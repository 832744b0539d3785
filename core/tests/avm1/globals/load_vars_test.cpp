/*
 * Exercises the script class LoadVars: turning query text into properties and back, starting loads
 * and navigations, and handling arrived data. No network is involved; the harness player records
 * requests in its loads and navigations lists, which the tests read back. Arrival is simulated by
 * calling onData directly.
 */
#include <gtest/gtest.h>

#include "xml_calls.hpp"

namespace kestrune::avm1 {
namespace load_vars_test {

using namespace testing;

Value new_load_vars(Activation& act) { return construct(act, global(act, "LoadVars"), {}); }

TEST(LoadVarsClass, DecodeSetsEachPairLaterOnesWinning) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value vars = new_load_vars(act);
    // The empty pair between "&&" is skipped, so no property with an empty name appears, and "c"
    // without "=" becomes an empty string. A malformed "%zz" stays as it is, unlike in the global
    // unescape function.
    call_method(act, vars, "decode", {s(act, "a=1&b=x+y&&c&d=%41%zz&a=2&e=%C3%A9")});
    EXPECT_EQ(show(act, get(act, vars, "a")), "'2'");
    EXPECT_EQ(show(act, get(act, vars, "b")), "'x y'");
    EXPECT_EQ(show(act, get(act, vars, "c")), "''");
    EXPECT_EQ(show(act, get(act, vars, "d")), "'A%zz'");
    EXPECT_EQ(show(act, get(act, vars, "e")), "'é'");
    EXPECT_FALSE(vars.as_object_unchecked().has_own_property(act, interned(cx, "")));
    EXPECT_EQ(show(act, call_method(act, vars, "decode", {})), "false");
  });
}

TEST(LoadVarsClass, ToStringEscapesAllButLettersAndDigits) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value vars = new_load_vars(act);
    set(act, vars, "e", s(act, "é"));
    set(act, vars, "name", s(act, "A B"));
    // Properties come out newest first: name was set after e. Spaces become "%20" here, not "+".
    EXPECT_EQ(text_of(act, call_method(act, vars, "toString", {})), "name=A%20B&e=%C3%A9");
    const Value other = new_load_vars(act);
    set(act, other, "a-b_c.d", Value(1));
    EXPECT_EQ(text_of(act, call_method(act, other, "toString", {})), "a%2Db%5Fc%2Ed=1");
  });
}

TEST(LoadVarsClass, LoadsAndSends) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value vars = new_load_vars(act);
    set(act, vars, "v", s(act, "1 2"));
    EXPECT_EQ(show(act, call_method(act, vars, "load", {})), "false");
    // A missing URL is refused, but an explicit undefined is converted to text and requested as
    // "undefined".
    EXPECT_EQ(show(act, call_method(act, vars, "load", {Value()})), "true");
    // A number can't receive the loaded data, so this returns false and starts nothing; the list
    // still holds one load.
    EXPECT_EQ(show(act, call_method(act, vars, "sendAndLoad", {s(act, "u"), Value(5)})), "false");
    EXPECT_EQ(show(act, call_method(act, vars, "send", {})), "false");
    ASSERT_EQ(h.player.loads.size(), 1u);
    EXPECT_EQ(h.player.loads[0].request.url, "undefined");
    // Starting a load sets loaded to false and the byte count to 0 before any data arrives.
    EXPECT_EQ(show(act, get(act, vars, "loaded")), "false");
    EXPECT_EQ(show(act, call_method(act, vars, "getBytesLoaded", {})), "0");

    // Any method but "get" posts the variables; the load's bookkeeping goes
    // on the target.
    const Value sender = new_load_vars(act);
    set(act, sender, "v", s(act, "1 2"));
    const Value target = new_load_vars(act);
    // The method name ignores case, so "GET" puts the variables into the URL. The request format
    // writes the space as "+", where toString writes "%20".
    call_method(act, sender, "sendAndLoad", {s(act, "u"), target, s(act, "GET")});
    call_method(act, sender, "sendAndLoad", {s(act, "u"), target, s(act, "put")});
    ASSERT_EQ(h.player.loads.size(), 3u);
    EXPECT_EQ(h.player.loads[1].request.url, "u?v=1+2");
    // The load belongs to the target object, not to the sender.
    EXPECT_TRUE(h.player.loads[1].target == target.as_object_unchecked());
    EXPECT_EQ(h.player.loads[2].request.method, NavigationMethod::Post);
    ASSERT_TRUE(h.player.loads[2].request.body.has_value());
    const auto& body = h.player.loads[2].request.body->first;
    EXPECT_EQ(std::string(body.begin(), body.end()), "v=1+2");

    // send only navigates: it adds to navigations, and the variables travel beside the URL instead
    // of inside it.
    EXPECT_EQ(show(act, call_method(act, vars, "send", {s(act, "page"), s(act, "_blank"), s(act, "get")})), "true");
    ASSERT_EQ(h.player.navigations.size(), 1u);
    const auto& sent = h.player.navigations[0];
    EXPECT_EQ(sent.url, "page");
    EXPECT_EQ(sent.target, "_blank");
    ASSERT_TRUE(sent.variables.has_value());
    // The values below also run newest first, so v, set before the load, comes last.
    EXPECT_EQ(sent.variables->method, NavigationMethod::Get);
    // The bookkeeping of the load counts among the variables.
    EXPECT_EQ(sent.variables->values,
              (std::vector<std::pair<std::string, std::string>>{
                  {"loaded", "false"}, {"_bytesTotal", "undefined"}, {"_bytesLoaded", "0"}, {"v", "1 2"}}));
  });
}

TEST(LoadVarsClass, DefaultOnDataDecodesThenCallsOnLoad) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value vars = new_load_vars(act);
    set(act, vars, "onLoad", recorder(act));
    // Empties the shared list so that it holds just the calls made below.
    recorded().clear();
    // Null stands for a failed load: onLoad gets false, and loaded is not set at all.
    call_method(act, vars, "onData", {Value::null()});
    EXPECT_TRUE(get(act, vars, "loaded").is_undefined());
    // Real text is decoded into properties, loaded becomes true and onLoad gets true.
    call_method(act, vars, "onData", {s(act, "k=v")});
    EXPECT_EQ(recorded(), (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(show(act, get(act, vars, "k")), "'v'");
    EXPECT_EQ(show(act, get(act, vars, "loaded")), "true");

    // Cleared first, so the comparison proves that this one call reported itself as a stub.
    h.player.stubs.clear();
    call_method(act, vars, "addRequestHeader", {s(act, "X"), s(act, "y")});
    EXPECT_EQ(h.player.stubs, (std::vector<std::string>{"LoadVars.addRequestHeader"}));
  });
}

}  // namespace load_vars_test
}  // namespace kestrune::avm1

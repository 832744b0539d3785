// The String pattern loops over the real built-in library: the time limit
// ends a global replace of a million matches, and a search limit is a
// catchable Error, never "no match".
#include <chrono>
#include <string>
#include <vector>

#include "../avm2_fixture.hpp"
#include "base/clock.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/regexp.hpp"
#include "core/avm2/globals/string.hpp"
#include "wstr/buf.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::message_of;
using testing::str;

// Drives the String and RegExp natives as direct C++ calls over the loaded built-in library. A
// pattern made by make_regexp is wrapped as an Object and passed, with a subject string, to
// replace, split, match or test. One test moves a manual clock so that the time limit expires, one
// makes a search give up with a script error, and one compares split pieces unit by unit. Each
// test loads the built-ins before it makes a pattern.
RegExpObject make_regexp(Context& cx, std::string_view source, std::string_view flags) {
  const Value args[] = {Value(str(cx, source)), Value(str(cx, flags))};
  return RegExpObject::from(RegExpObject::construct(cx, args).value()).value();
}

TEST_F(Avm2Test, AMillionMatchReplaceEndsAtTheTimeLimit) {
  base::ManualClock clock;
  run([&](Context& cx, testing::TestRoot&) {
    globals::load_builtins(cx);
    const RegExpObject re = make_regexp(cx, "a", "g");
    const Value subject(str(cx, std::string(1'000'000, 'a')));
    const Value args[] = {Value(Object(re)), Value(str(cx, "b"))};
    cx.avm2.time_limit.clock = &clock;
    cx.avm2.time_limit.max_duration = std::chrono::seconds(1);
    cx.avm2.time_limit.begin_update();
    // The advance must follow begin_update, which starts the measured period: two seconds have
    // then passed against a limit of one. Advancing first would leave no elapsed time to exceed
    // the limit.
    clock.advance(std::chrono::seconds(2));
    auto replaced = globals::string::replace(cx, subject, args);
    ASSERT_FALSE(replaced);
    // Running out of time is an internal error, unlike the search limit in the next test, which is
    // a script error.
    EXPECT_TRUE(replaced.error().is_internal());
    EXPECT_EQ(message_of(replaced.error()),
              "A script in this movie has taken too long to execute and has been terminated.");
    // The same loops under a fresh limit finish.
    cx.avm2.time_limit.begin_update();
    // The manual clock stands still after the new begin_update, so no time passes however long the
    // split really takes.
    const Value split_args[] = {Value(Object(re)), Value(3)};
    EXPECT_TRUE(globals::string::split(cx, subject, split_args));
    // The limit holds a pointer to the clock local to this test, so it is pointed back at the
    // system clock before that local goes out of scope.
    cx.avm2.time_limit.clock = &base::SystemClock::instance();
  });
}

TEST_F(Avm2Test, ASearchLimitIsACatchableError) {
  run([&](Context& cx, testing::TestRoot& root) {
    globals::load_builtins(cx);
    // Nested repetition makes the failing search explode: the 30 letters can be divided among the
    // groups in 2^29 ways, and the final "b" defeats the "$" after each of them.
    const RegExpObject re = make_regexp(cx, "(a+)+$", "");
    const Value subject(str(cx, std::string(30, 'a') + "b"));
    const Value test_args[] = {subject};
    auto tested = globals::reg_exp::test(cx, Value(Object(re)), test_args);
    ASSERT_FALSE(tested);
    EXPECT_FALSE(tested.error().is_internal());
    EXPECT_EQ(message_of(tested.error()),
              "Error #1099: The regular expression search exceeded its backtracking, depth or memory limit.");
    // ASSERT stops here when nothing was recorded, because back() on an empty vector is undefined.
    ASSERT_FALSE(root.errors.empty());
    EXPECT_EQ(root.errors.back().id, 1099u);
    const Value replace_args[] = {Value(Object(re)), Value(str(cx, "x"))};
    EXPECT_FALSE(globals::string::replace(cx, subject, replace_args));
    const Value match_args[] = {Value(Object(re))};
    EXPECT_FALSE(globals::string::match_internal(cx, subject, match_args));
  });
}

// An empty separator gives one piece per code point; a surrogate without
// its partner is a piece of its own and the pieces joined are the subject.
TEST_F(Avm2Test, SplittingIntoCodePointsKeepsLoneSurrogates) {
  struct Case {
    const char* what;
    std::vector<char16_t> subject;
    std::vector<std::vector<char16_t>> pieces;
  };
  const Case cases[] = {
      {"high at the start", {0xD800, 'a', 'b'}, {{0xD800}, {'a'}, {'b'}}},
      {"high in the middle", {'a', 0xD800, 'b'}, {{'a'}, {0xD800}, {'b'}}},
      {"low at the end", {'a', 'b', 0xDC00}, {{'a'}, {'b'}, {0xDC00}}},
      {"high at the end", {'a', 0xD83D}, {{'a'}, {0xD83D}}},
      {"a pair", {'a', 0xD83D, 0xDE00, 'b'}, {{'a'}, {0xD83D, 0xDE00}, {'b'}}},
      {"reversed pair", {0xDE00, 0xD83D}, {{0xDE00}, {0xD83D}}},
  };
  run([&](Context& cx, testing::TestRoot&) {
    globals::load_builtins(cx);
    for (const Case& c : cases) {
      wstr::WString units;
      // The subject is built from raw UTF-16 units because a lone surrogate has no valid UTF-8
      // form that could be passed as ordinary text.
      for (char16_t u : c.subject) units.push_unit(u);
      const Value subject(AvmString::from_wstring(cx.mc, std::move(units)));
      // By an empty string and by an empty pattern alike.
      const Value by_text[] = {Value(str(cx, ""))};
      const Value by_pattern[] = {Value(Object(make_regexp(cx, "", "")))};
      for (const auto& args : {std::span<const Value>(by_text), std::span<const Value>(by_pattern)}) {
        const Value result = globals::string::split(cx, subject, args).value();
        const ArrayObject array = ArrayObject::from(result.as_object()).value();
        const auto storage = array->storage().borrow();
        // The length has to match before the loop, which reads the storage by the expected index.
        // For 'a', 0xD83D, 0xDE00, 'b' the four units make three pieces, as the pair stays whole.
        ASSERT_EQ(storage->length(), c.pieces.size()) << c.what;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
          const wstr::WStr piece = storage->get(i)->as_string().as_wstr();
          EXPECT_EQ(std::vector<char16_t>(piece.begin(), piece.end()), c.pieces[i]) << c.what << " piece " << i;
        }
      }
    }
  });
}

}  // namespace
}  // namespace kestrune::avm2

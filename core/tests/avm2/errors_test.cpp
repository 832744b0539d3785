// The message table, the formatter, the error constructors and error text.
#include <array>

#include "avm2_fixture.hpp"

namespace kestrune::avm2 {
namespace {

using error_messages::ErrorArg;
using error_messages::format_error;
using testing::Avm2Test;
using testing::message_of;

// Checks how runtime errors get their number, text, class and call stack. A template from the
// message table is filled by format_error, and the make functions turn the result into an error
// object whose class role and id are read back from the end of root.errors. That list grows with
// each error raised, so a check on its last entry must come before the next error is made. The
// stack tests run two nested native methods, with g_inner choosing which one the outer calls.
TEST(Avm2ErrorFormat, Goldens) {
  const ErrorArg one[] = {std::string_view("A")};
  const ErrorArg two[] = {std::string_view("A"), std::int64_t{-3}};
  // A % with no digit after it is ordinary text, here at the very end of the template.
  EXPECT_EQ(format_error(1000, "ends in %", {}), "Error #1000: ends in %");
  // Arguments are numbered from 1, so %0 is not a placeholder and stays even though an argument is
  // present.
  EXPECT_EQ(format_error(1000, "keeps %0 as is", one), "Error #1000: keeps %0 as is");
  // There is no %% escape: the first % is kept as text and the following %1 becomes A.
  EXPECT_EQ(format_error(1000, "%%1", one), "Error #1000: %A");
  // A placeholder beyond the last argument loses its digit but leaves the % behind, so %2 with one
  // argument reads as %.
  EXPECT_EQ(format_error(1000, "%1 and %2", one), "Error #1000: A and %");
  EXPECT_EQ(format_error(1000, "%2/%1", two), "Error #1000: -3/A");
  const ErrorArg numbers[] = {1.5, 1e21, std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity()};
  // Doubles are written out in full, so 1e21 becomes a 1 with 21 zeros, and infinity is the
  // lower-case inf.
  EXPECT_EQ(format_error(1125, "%1 %2 %3 %4", numbers), "Error #1125: 1.5 1000000000000000000000 NaN -inf");
}

TEST(Avm2ErrorTable, CoversTheStandardIds) {
  int with_text = 0;
  for (std::uint32_t id = 0; id < 5000; ++id) {
    auto t = error_messages::message_template(id);
    if (t) ++with_text;
    // The implication runs one way: standard text means there is a template, but a template may
    // exist without standard text, as 3300 shows below.
    if (error_messages::has_standard_text(id)) {
      EXPECT_TRUE(t) << id;
    }
  }
  // This counts every id below 5000 that has a template, including those that read only as their
  // number, so adding or dropping such an id means changing the total.
  EXPECT_EQ(with_text, 705);
  EXPECT_FALSE(error_messages::message_template(1036));
  EXPECT_FALSE(error_messages::message_template(999));
  EXPECT_EQ(*error_messages::message_template(1009), "Cannot access a property or method of a null object reference.");
  // Ids whose text is not known here read as their number.
  EXPECT_FALSE(error_messages::has_standard_text(3300));
  // The stored template is already the whole phrase with its number, unlike 1009 above, whose
  // template has no "Error #" prefix.
  EXPECT_EQ(*error_messages::message_template(3300), "Error #3300");
}

TEST(Avm2ErrorTable, TextsOfIdsNoCodeRaisesTakeTheirArguments) {
  // Goes through the table and the formatter together, so a template whose placeholders do not
  // match its arguments shows up as wrong text.
  const auto formatted = [](std::uint32_t id, std::span<const ErrorArg> args) {
    EXPECT_TRUE(error_messages::has_standard_text(id)) << id;
    return format_error(id, *error_messages::message_template(id), args);
  };
  const ErrorArg unbound[] = {std::string_view("Foo/bar()"), std::string_view("Foo/baz()")};
  EXPECT_EQ(formatted(1109, unbound),
            "Error #1109: Attempt to directly call unbound function Foo/bar() from method Foo/baz().");
  const ErrorArg setter[] = {std::string_view("app:/main.swf"), std::string_view("parameters")};
  EXPECT_EQ(formatted(3206, setter), "Error #3206: Caller app:/main.swf cannot set LoaderInfo property parameters.");
  // The stream number is passed as an integer and the formatter turns it into text, so callers
  // need not convert it first.
  const ErrorArg stream[] = {std::int64_t{3}};
  EXPECT_EQ(formatted(3611, stream),
            "Error #3611: Stream 3 is read by the current vertex program but not set.");
  EXPECT_EQ(formatted(3003, {}), "Error #3003: File or directory does not exist.");
  EXPECT_EQ(formatted(3694, {}), "Error #3694: The object was disposed by an earlier call of dispose() on it.");
}

TEST_F(Avm2Test, NullAndUndefinedReceivers) {
  run([&](Context& cx, testing::TestRoot& root) {
    const Multiname x = cx.public_name(cx.intern("x"));
    // The name is passed by pointer and adds the "accessing field" suffix; the null pointer given
    // to make_error_1010 below leaves the suffix out.
    EXPECT_EQ(message_of(error_messages::make_null_or_undefined_error(cx, Value::null(), &x)),
              "Error #1009: Cannot access a property or method of a null object reference. (accessing field: x)");
    auto undefined_error = error_messages::make_null_or_undefined_error(cx, Value(), &x);
    EXPECT_EQ(message_of(undefined_error),
              "Error #1010: A term is undefined and has no properties. (accessing field: x)");
    EXPECT_EQ(testing::id_of(undefined_error), 1010);
    EXPECT_EQ(message_of(error_messages::make_error_1010(cx, nullptr)),
              "Error #1010: A term is undefined and has no properties.");
    // Stops the lambda here if nothing was recorded, because back() on an empty container is
    // undefined.
    ASSERT_FALSE(root.errors.empty());
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::TypeError);
    EXPECT_EQ(root.errors.back().id, 1010u);
  });
}

TEST_F(Avm2Test, CallingANonFunctionNamesTheValue) {
  run([&](Context& cx, testing::TestRoot&) {
    auto result = Value(5).call(Value(), {}, cx);
    // The text holds the literal word "value", not the number 5 that was called.
    EXPECT_EQ(message_of(result.error()), "Error #1006: value is not a function.");
  });
}

TEST_F(Avm2Test, CoercionMessageShowsTheValue) {
  run([&](Context& cx, testing::TestRoot&) {
    auto sprite = testing::make_class(cx, "flash.display", "Sprite", true, cx.mc.make<VTable>());
    // A string is shown in quotes, and the target class is written with a dot between package and
    // name.
    EXPECT_EQ(message_of(error_messages::make_error_1034(cx, Value(cx.intern("x")), sprite)),
              "Error #1034: Type Coercion failed: cannot convert \"x\" to flash.display.Sprite.");
    const Object instance = ScriptObject::make(cx.mc, sprite, sprite->prototype());
    // An object is shown by its class with :: before the name, then @ and a fixed run of zeros, so
    // the text does not vary between runs.
    EXPECT_EQ(message_of(error_messages::make_error_1034(cx, Value(instance), cx.avm2.class_defs().object)),
              "Error #1034: Type Coercion failed: cannot convert flash.display::Sprite@00000000000 to Object.");
    EXPECT_EQ(message_of(error_messages::make_error_2012(cx, "Sprite")),
              "Error #2012: Sprite class cannot be instantiated.");
  });
}

TEST_F(Avm2Test, ErrorIdMatchesTheMessageNumber) {
  run([&](Context& cx, testing::TestRoot& root) {
    // The limits are passed as strings and appear in the message exactly as given.
    const ErrorArg backbuffer[] = {std::string_view("32"), std::string_view("16384")};
    auto e = error::make_error_with(cx, ErrorId::BackbufferWidthOutOfRange, backbuffer);
    EXPECT_EQ(message_of(e), "Error #3780: Requested width of backbuffer is not in allowed range 32 to 16384.");
    EXPECT_EQ(testing::id_of(e), 3780);
    const ErrorArg param[] = {std::string_view("name")};
    auto e2 = error::make_error_with(cx, ErrorId::EmptyStringParameter, param);
    EXPECT_EQ(testing::id_of(e2), 2085);
    // The entry read here belongs to e2, the last error made; the backbuffer error lies before it.
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::ArgumentError);
    // The provisional classes carry the class name for scripts.
    EXPECT_EQ(e2.value().get_public_property(cx.intern("name"), cx).value().as_string().display(), "ArgumentError");
  });
}

// An error is raised with the class of its row; a raiser that names
// another class, for an id whose class depends on the caller, gets that one
// with the same text.
TEST_F(Avm2Test, AnErrorHasTheClassOfItsRowUnlessTheRaiserNamesOne) {
  run([&](Context& cx, testing::TestRoot& root) {
    EXPECT_EQ(message_of(error::make_error(cx, ErrorId::JsonInvalidInput)), "Error #1132: Invalid JSON parse input.");
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::SyntaxError);
    // With no role given, the row for this id supplies VerifyError; the next call passes Error and
    // changes only the class, not the text or the id.
    EXPECT_EQ(message_of(error::make_error(cx, ErrorId::StackOverflow)), "Error #1023: Stack overflow occurred.");
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::VerifyError);
    EXPECT_EQ(message_of(error::make_error(cx, ErrorId::StackOverflow, ErrorClassRole::Error)),
              "Error #1023: Stack overflow occurred.");
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::Error);
    EXPECT_EQ(root.errors.back().id, 1023u);
    const ErrorArg frame[] = {std::string_view("intro"), std::string_view("Scene 1")};
    EXPECT_EQ(message_of(error::make_error_with(cx, ErrorId::FrameLabelNotFound, frame)),
              "Error #2109: Frame label intro not found in scene Scene 1.");
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::ArgumentError);
  });
}

TEST_F(Avm2Test, AgalFailures) {
  run([&](Context& cx, testing::TestRoot& root) {
    using error_messages::AgalFailure;
    using error_messages::AgalFailureKind;
    auto empty = error_messages::make_agal_validation_error(cx, AgalFailure{AgalFailureKind::EmptyProgram, "vertex"});
    // The two spaces before "program" are expected: this message leaves the program type empty
    // even though "vertex" was passed in.
    EXPECT_EQ(message_of(empty),
              "Error #3615: AGAL validation failed: Program size below minimum length for  program.");
    // An empty program is an ArgumentError, while the invalid opcode below is a plain Error, so
    // the role depends on the kind of failure.
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::ArgumentError);
    auto opcode = error_messages::make_agal_validation_error(
        cx, AgalFailure{AgalFailureKind::InvalidOpcode, "vertex", 0, 4, 99});
    EXPECT_EQ(
        message_of(opcode),
        "Error #3620: AGAL validation failed: Invalid opcode, value out of range: 99 at token 4 of vertex program.");
    EXPECT_EQ(root.errors.back().role, ErrorClassRole::Error);
    auto source = error_messages::make_agal_validation_error(
        cx, AgalFailure{AgalFailureKind::ReadOutputRegister, "fragment", 1, 2, 0});
    // Here operand 1 and token 2 are both printed, and the trailing value 0 is not.
    EXPECT_EQ(message_of(source),
              "Error #3646: AGAL validation failed: Can not read from output register for source "
              "operand 1 at token 2 of fragment program.");
  });
}

// Two nested natives; the inner one throws a number or builds an error.
Result<Value> throws_five(Context& cx, Value, std::span<const Value>) {
  // Any value can be thrown, not only error objects, so a bare number takes the same path as an
  // error.
  return std::unexpected(Error::from_value(cx, Value(5)));
}
// Returns the error object as an ordinary result instead of failing, so the test can throw it
// after both calls have ended.
Result<Value> builds_error(Context& cx, Value, std::span<const Value>) {
  auto object = error::type_error(cx, "Error #1: made here", 1).value();
  return Value(object);
}
// Points at a method handle local to the running test, so it must be set before outer is called
// and must not be used once that test's lambda has returned.
gc::Gc<Method>* g_inner = nullptr;
Result<Value> outer(Context& cx, Value receiver, std::span<const Value> args) {
  // Running the inner method through exec, not as a direct C++ call, gives it a call frame of its
  // own in the stack.
  return function::exec(cx, BoundMethod{*g_inner, std::nullopt, {}, std::nullopt, std::nullopt}, receiver, args);
}

TEST_F(Avm2Test, ThrownValuePrintsTheStackInnermostFirst) {
  run([&](Context& cx, testing::TestRoot&) {
    auto script_init = cx.mc.make<Method>("script", outer);
    // The role makes this frame print as global$init() instead of the name "script" it was made
    // with.
    gc::Gc<Method>::write(cx.mc, script_init).set_role(Method::Role::ScriptInitializer);
    auto inner = cx.mc.make<Method>("Foo/inner()", throws_five);
    g_inner = &inner;
    auto result = function::exec(cx, BoundMethod{script_init, std::nullopt, {}, std::nullopt, std::nullopt}, Value(),
                                 {});
    ASSERT_FALSE(result);
    // The thrown value comes first, then one line per call, starting with the innermost.
    EXPECT_EQ(result.error().fmt(cx), "5\n\tat Foo/inner()\n\tat global$init()");
    EXPECT_EQ(result.error().debug(), "AvmError");
    // A failed call must also take its frame off the chain, otherwise later errors would list
    // calls that have ended.
    EXPECT_EQ(cx.avm2.innermost_call, nullptr);

    // An error object keeps the stack of where it was made.
    auto maker = cx.mc.make<Method>("Foo/make()", builds_error);
    g_inner = &maker;
    Value made =
        function::exec(cx, BoundMethod{script_init, std::nullopt, {}, std::nullopt, std::nullopt}, Value(), {}).value();
    // No call is running by now, so the two frames found below can only come from the error object
    // itself.
    Error thrown = Error::from_value(cx, made);
    EXPECT_EQ(thrown.kind(), Error::Kind::AvmObject);
    ASSERT_EQ(thrown.call_stack().size(), 2u);
    // The stored stack runs from outermost to innermost, the reverse of the printed order, so
    // back() is the method that made the error.
    EXPECT_EQ(thrown.call_stack().back()->display_name(), "Foo/make()");
    g_inner = nullptr;
  });
}

TEST_F(Avm2Test, InternalErrorsAndUndisplayableValues) {
  run([&](Context& cx, testing::TestRoot&) {
    Error timeout = Error::internal_from_str(
        "A script in this movie has taken too long to execute and has been \"terminated\".");
    EXPECT_TRUE(timeout.is_internal());
    // Internal errors print as a quoted string, with the quotes inside the message escaped by a
    // backslash.
    EXPECT_EQ(
        timeout.fmt(cx),
        "InternalError(\"A script in this movie has taken too long to execute and has been \\\"terminated\\\".\")");
    // A plain object without toString cannot be shown.
    const Object plain = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
    // The failed conversion ends in a fixed text, so printing an error does not itself raise
    // another.
    EXPECT_EQ(Error::from_value(cx, Value(plain)).fmt(cx), "<failed to display AVM error>");
  });
}

}  // namespace
}  // namespace kestrune::avm2

namespace kestrune::avm2 {
namespace {
using testing::Avm2Test;

TEST_F(Avm2Test, ErrorObjectsSurviveCollection) {
  run([&](Context& cx, testing::TestRoot& root) {
    // Storing the value in the root keeps it reachable after this run ends; a local handle would
    // not outlive the lambda.
    root.keep.push_back(error::make_error(cx, ErrorId::ConstructOfNonConstructor).value());
  });
  // Collection happens between the two runs, so the second one reads the object through the root
  // alone.
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    Error again = Error::from_value(cx, root.keep[0]);
    EXPECT_EQ(testing::message_of(again), "Error #1007: Instantiation attempted on a non-constructor.");
    // The message property that scripts read must match the text taken from the error, with the
    // number prefix included.
    EXPECT_EQ(root.keep[0].get_public_property(cx.intern("message"), cx).value().as_string().display(),
              "Error #1007: Instantiation attempted on a non-constructor.");
  });
}

}  // namespace
}  // namespace kestrune::avm2

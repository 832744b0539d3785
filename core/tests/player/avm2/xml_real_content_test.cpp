// The XML tests of two real movies, run through the classes they define:
// as3_new's tests.TestXml and as3's classes.Test.textXML end without an
// error, and as3_new's tests.TestXml2 ends with the TypeError of its
// malformed `new XML`.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/reflection.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "real_movie_run.hpp"

namespace kestrune::avm2 {
namespace {

using kestrune::testing::in_real_movie;

// `new C().method()` of a class of the movie, by the class's qualified name.
Result<Value> call_on_new(Context& cx, const std::string& class_name, const std::string& method) {
  const Value name(AvmString::new_utf8(cx.mc, class_name));
  const Value cls = OSTREL_TRY(globals::flash::utils::get_definition_by_name(cx, Value(), std::span(&name, 1)));
  const Value made = OSTREL_TRY(cls.construct({}, cx));
  return made.call_property(cx.public_name(AvmString::new_utf8(cx.mc, method)), {}, cx);
}

std::string describe(Context& cx, const Error& e) {
  if (e.is_internal()) return e.internal_message();
  auto text = e.value().coerce_to_string(cx);
  return text ? text->display() : "(an error that does not convert)";
}

TEST(XmlRealContent, TheXmlTestsOfAs3NewEndWithoutAnErrorAndTestXml2WithItsTypeError) {
  for (const char* path : {"as3_new/bin/as3_new.air.swf", "as3_new/bin/as3_new.flex.swf"}) {
    in_real_movie(path, [&](Context& cx) {
      const Result<Value> xml = call_on_new(cx, "tests.TestXml", "run");
      EXPECT_TRUE(xml) << path << ": " << describe(cx, xml.error());
      const Result<Value> malformed = call_on_new(cx, "tests.TestXml2", "run");
      ASSERT_FALSE(malformed) << path;
      ASSERT_FALSE(malformed.error().is_internal()) << malformed.error().internal_message();
      auto object = ErrorObject::from(malformed.error().value());
      ASSERT_TRUE(object) << path;
      EXPECT_EQ((*object)->id(), 1085) << path;
      EXPECT_TRUE((*object)->instance_class()->has_class_in_chain(
          cx.avm2.classes().error_class(ErrorClassRole::TypeError)->inner_class()))
          << path;
      EXPECT_EQ(describe(cx, malformed.error()),
                "TypeError: Error #1085: The element type \"aaa\" must be terminated by the matching end-tag "
                "\"</aaa>\".")
          << path;
    });
  }
}

TEST(XmlRealContent, TheTextXmlTestOfAs3EndsWithoutAnError) {
  in_real_movie("as3/as3.swf", [&](Context& cx) {
    const Result<Value> result = call_on_new(cx, "classes.Test", "textXML");
    EXPECT_TRUE(result) << describe(cx, result.error());
  });
}

}  // namespace
}  // namespace kestrune::avm2

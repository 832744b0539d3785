/*
 * Builds FLV metadata by hand, converts it with flv::to_avm1 and reads the result as a script
 * would, by property name and method call. One nested value covers the conversion of containers,
 * numbers, text, booleans, dates and clip references.
 */
#include <gtest/gtest.h>

#include "../globals/xml_calls.hpp"
#include "core/avm1/flv/conversion.hpp"

namespace kestrune::avm1 {
namespace flv_conversion_test {

using namespace testing;

::flv::Bytes bytes_of(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

TEST(FlvToAvm1, MetadataBecomesPlainObjects) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    std::vector<::flv::Variable> keyframes;
    // Nested two deep, an array within an object within the outer array, so the conversion has to
    // recurse and keep the element order.
    keyframes.push_back({bytes_of("times"), {::flv::StrictArray{{{::flv::Number{0}}, {::flv::Number{1.5}}}}}});
    std::vector<::flv::Variable> meta;
    meta.push_back({bytes_of("duration"), {::flv::Number{2.5}}});
    meta.push_back({bytes_of("width"), {::flv::Number{600}}});
    // The last two bytes are one character in UTF-8, so the text must be decoded and not taken
    // byte by byte.
    meta.push_back({bytes_of("title"), {::flv::LongString{bytes_of("caf\xc3\xa9")}}});
    meta.push_back({bytes_of("stereo"), {::flv::Boolean{true}}});
    meta.push_back({bytes_of("when"), {::flv::Date{86400000, 60}}});
    meta.push_back({bytes_of("keyframes"), {::flv::Object{std::move(keyframes)}}});
    meta.push_back({bytes_of("clip"), {::flv::MovieClip{bytes_of("/a")}}});
    const Value data = flv::to_avm1(act, ::flv::Value{::flv::EcmaArray{std::move(meta)}});
    ASSERT_TRUE(data.is_object());
    // An associative array arrives as a plain object, not an Array.
    EXPECT_TRUE(data.as_object_unchecked().native().is(NativeKind::None));
    EXPECT_EQ(show(act, get(act, data, "duration")), "2.5");
    EXPECT_EQ(show(act, get(act, data, "width")), "600");
    EXPECT_EQ(text_of(act, get(act, data, "title")), "caf\xc3\xa9");
    EXPECT_TRUE(get(act, data, "stereo").as_bool_unchecked());
    // The date's second field, 60, does not shift the time: getTime gives the first field
    // unchanged.
    EXPECT_EQ(call_method(act, get(act, data, "when"), "getTime", {}).as_number_unchecked(), 86400000);
    EXPECT_EQ(show(act, get(act, get(act, data, "keyframes"), "times")), "[0|1.5]");
    // A clip reference has no converted form here and reads as undefined.
    EXPECT_TRUE(get(act, data, "clip").is_undefined());
  });
}

}  // namespace flv_conversion_test
}  // namespace kestrune::avm1

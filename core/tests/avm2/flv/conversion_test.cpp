// FLV script data as AVM2 values, over the built-in library.
#include <string>
#include <vector>

#include "../builtins_fixture.hpp"
#include "core/avm2/flv/conversion.hpp"
#include "core/avm2/globals/date.hpp"

namespace kestrune::avm2::testing {
namespace {

class FlvConversionTest : public Avm2BuiltinsTest {
protected:
  // Passes on only the address and length of the characters in s, so the tests keep their strings
  // in named locals that live as long as the values built from them.
  static ::flv::Bytes bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }
};

TEST_F(FlvConversionTest, ADateIsItsUtcInstantWhateverItsOffset) {
  run([](Context& cx, TestRoot&) {
    // 86'400'000 ms is exactly one day after the epoch, so the fields must read 2 January 1970,
    // 00:00. Were -300 or 60 applied as minutes, the hour would move off 0.
    for (std::int16_t offset : {0, -300, 60}) {
      const Value v = flv::flv_value_to_avm2(::flv::Value{::flv::Date{86'400'000.0, offset}}, cx);
      const auto date = DateObject::from(v);
      ASSERT_TRUE(date) << offset;
      ASSERT_TRUE(date->date_time()) << offset;
      const date::Fields utc = date->date_time()->fields(0);
      EXPECT_EQ(utc.year, 1970);
      // Months count from 0 and days from 1, so January is 0 while the second day is 2.
      EXPECT_EQ(utc.month, 0);
      EXPECT_EQ(utc.day, 2);
      EXPECT_EQ(utc.hours, 0);
      EXPECT_EQ(utc.minutes, 0);
    }
  });
}

TEST_F(FlvConversionTest, ObjectsAndArraysNestAndClipPathsAreUndefined) {
  run([](Context& cx, TestRoot& root) {
    cx.domain = root.avm2.builtins_domain;
    const std::string duration = "duration", cues = "cues", clip = "clip", name = "name", first = "first";
    std::vector<::flv::Variable> cue_entries;
    cue_entries.push_back({bytes_of(name), ::flv::Value{::flv::String{bytes_of(first)}}});
    ::flv::StrictArray list;
    // The list holds an ECMA array at index 0 and a null at index 1, so one conversion covers
    // nesting and a null element.
    list.values.push_back(::flv::Value{::flv::EcmaArray{std::move(cue_entries)}});
    list.values.push_back(::flv::Value{::flv::Null{}});
    std::vector<::flv::Variable> meta;
    meta.push_back({bytes_of(duration), ::flv::Value{::flv::Number{12.5}}});
    meta.push_back({bytes_of(cues), ::flv::Value{std::move(list)}});
    meta.push_back({bytes_of(clip), ::flv::Value{::flv::MovieClip{bytes_of(first)}}});
    const Value object = Value(flv::flv_object_to_avm2(meta, cx));
    // A fatal assertion cannot leave a lambda that returns a value, so a failed lookup is recorded
    // with ADD_FAILURE and undefined is returned to let the test go on.
    const auto get = [&](Value on, const std::string& key) {
      auto got = on.get_property(cx.public_name(str(cx, key)), cx);
      if (!got) ADD_FAILURE() << key << ": " << message_of(got.error());
      return got ? *got : Value();
    };
    EXPECT_EQ(get(object, "duration").as_number(), 12.5);
    const Value array = get(object, "cues");
    ASSERT_TRUE(array.is_kind(ObjectKind::ArrayObject));
    EXPECT_EQ(get(array, "length").as_integer(), 2);
    EXPECT_EQ(text(get(get(array, "0"), "name").as_string()), "first");
    EXPECT_TRUE(get(array, "1").is_null());
    // get also answers undefined after a failed lookup, but it has then already failed the test,
    // so this passes only for a member that is really there.
    EXPECT_TRUE(get(object, "clip").is_undefined());
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

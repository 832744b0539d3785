// The top-level codings and parsers on megabytes of input, over the real
// built-in library: each walks its text once into a result proportional to
// it, and a digit run of a million parses to Infinity.
#include <cmath>
#include <string>

#include "../avm2_fixture.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/toplevel.hpp"

namespace kestrune::avm2 {
namespace {

using testing::Avm2Test;
using testing::id_of;
using testing::message_of;
using testing::str;

using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

Result<Value> call(Context& cx, Native native, AvmString text) {
  const Value arg(text);
  return native(cx, Value(), std::span<const Value>(&arg, 1));
}

TEST_F(Avm2Test, CodingsOfMegabytesGiveResultsInProportion) {
  run([&](Context& cx, testing::TestRoot&) {
    globals::load_builtins(cx);
    constexpr std::size_t kTimes = 1'000'000;
    // Narrow: one Latin-1 unit becomes two escaped UTF-8 bytes.
    const AvmString narrow = str(cx, repeated("\xC3\xA9", kTimes));
    ASSERT_FALSE(narrow.as_wstr().is_wide());
    const AvmString encoded = call(cx, &globals::toplevel::encode_uri_component, narrow).value().as_string();
    EXPECT_EQ(encoded.len(), 6 * kTimes);
    EXPECT_EQ(encoded.as_wstr().slice(0, 12), wstr::WStr::from_latin1("%C3%A9%C3%A9"));
    const AvmString decoded = call(cx, &globals::toplevel::decode_uri_component, encoded).value().as_string();
    EXPECT_EQ(decoded.as_wstr(), narrow.as_wstr());
    // Wide: "%u" and four digits per unit, then back.
    const AvmString euros = str(cx, repeated("\xE2\x82\xAC", kTimes));
    const AvmString escaped = call(cx, &globals::toplevel::escape, euros).value().as_string();
    EXPECT_EQ(escaped.len(), 6 * kTimes);
    EXPECT_EQ(call(cx, &globals::toplevel::unescape, escaped).value().as_string().as_wstr(), euros.as_wstr());
    // One run of two million escaped bytes decoded at once.
    const AvmString bytes = call(cx, &globals::toplevel::escape_multi_byte, narrow).value().as_string();
    EXPECT_EQ(bytes.len(), 6 * kTimes);
    EXPECT_EQ(call(cx, &globals::toplevel::unescape_multi_byte, bytes).value().as_string().as_wstr(), narrow.as_wstr());
    // A failure at the very end is still found.
    const AvmString cut = str(cx, repeated("%41", kTimes) + "%C3");
    auto refused = call(cx, &globals::toplevel::decode_uri, cut);
    ASSERT_FALSE(refused);
    EXPECT_EQ(id_of(refused.error()), 1052);
  });
}

TEST_F(Avm2Test, AMillionDigitsParseToInfinity) {
  run([&](Context& cx, testing::TestRoot&) {
    globals::load_builtins(cx);
    for (const std::string& digits :
         {std::string(1'000'000, '9'), "0x" + std::string(1'000'000, 'f'), "-" + std::string(1'000'000, '1')}) {
      const Value args[] = {Value(str(cx, digits)), Value(0)};
      const double n = globals::toplevel::parse_int(cx, Value(), args).value().expect_f64();
      EXPECT_TRUE(std::isinf(n)) << digits.substr(0, 3);
      EXPECT_EQ(n > 0, digits[0] != '-');
    }
    const Value float_arg(str(cx, std::string(1'000'000, '7') + "e-999990"));
    EXPECT_DOUBLE_EQ(
        globals::toplevel::parse_float(cx, Value(), std::span<const Value>(&float_arg, 1)).value().expect_f64(),
        7.777777777777777e9);
  });
}

}  // namespace
}  // namespace kestrune::avm2

/*
 * Checks how arrays of colours, alphas and ratios become the records of a gradient. The fixture
 * loads the built-in library before each test, and its helper wraps plain values in the array
 * objects that build_gradient_records takes. One test follows the record count and the defaults
 * through short, absent and partly filled arrays. The other passes an enormous sparse array and
 * captures the log, to see the result cut to a fixed size with a single warning.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../../avm2_fixture.hpp"
#include "base/log.hpp"
#include "core/avm2/globals/graphics.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::testing {
namespace {

using globals::flash::display::graphics::build_gradient_records;
using globals::flash::display::graphics::kLogTarget;

class GradientRecordsTest : public Avm2Test {
protected:
  void SetUp() override {
    run([](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
  static Object array_of(Context& cx, std::vector<Value> values) {
    return Object(ArrayObject::from_storage(cx, ArrayStorage(std::move(values))));
  }
};

TEST_F(GradientRecordsTest, TheShortestArrayWinsAndRatiosSpreadEvenly) {
  run([](Context& cx, TestRoot&) {
    const Object colors = array_of(cx, {Value(0x112233), Value(0x445566), Value(0x778899)});
    const Object one_alpha = array_of(cx, {Value(0.5)});
    // Three colours but one alpha give one record. The alpha 0.5 becomes 0.5 x 255 = 127.5, cut to
    // 127.
    auto records = build_gradient_records(cx, colors, one_alpha, std::nullopt).value();
    ASSERT_EQ(records.size(), 1u);
    // A lone record without ratios sits at 0.
    EXPECT_EQ(records[0], (swf::GradientRecord{0, swf::Color{0x11, 0x22, 0x33, 127}}));
    // An absent array does not shorten the result, unlike a short one. Three records spread over 0
    // to 255, so the middle ratio is 255 / 2 = 127.5, cut to 127.
    records = build_gradient_records(cx, colors, std::nullopt, std::nullopt).value();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].ratio, 127);
    EXPECT_EQ(records[2].ratio, 255);
    // Ratios over 255 and negative ones (huge as unsigned) become 255; holes read as undefined.
    ArrayStorage holes;
    // The length is set to 3 but only indices 0 and 1 are filled, which leaves index 2 as a hole;
    // its ratio comes out as 0.
    holes.set_length(3);
    holes.set(0, Value(300));
    holes.set(1, Value(-1));
    const Object ratios = Object(ArrayObject::from_storage(cx, std::move(holes)));
    records = build_gradient_records(cx, colors, std::nullopt, ratios).value();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].ratio, 255);
    EXPECT_EQ(records[1].ratio, 255);
    EXPECT_EQ(records[2].ratio, 0);
  });
}

TEST_F(GradientRecordsTest, ASparseArraysLengthKeeps256RecordsWithOneWarning) {
  run([](Context& cx, TestRoot&) {
    ArrayStorage sparse;
    // The array claims a billion elements and stores one, so a record for each index would exhaust
    // memory; the cap has to limit the work as well as the result.
    sparse.set_length(1000000000);
    sparse.set(0, Value(0xFF));
    const Object colors = Object(ArrayObject::from_storage(cx, std::move(sparse)));
    // The capture must be in place before the call, or the warning would be lost.
    base::log::Capture capture("warn");
    const auto records = build_gradient_records(cx, colors, std::nullopt, std::nullopt).value();
    ASSERT_EQ(records.size(), 256u);
    EXPECT_EQ(records[0].color, (swf::Color{0, 0, 0xFF, 255}));
    // A hole in the colours reads as black, and without alphas the record is opaque.
    EXPECT_EQ(records[1].color, (swf::Color{0, 0, 0, 255}));
    // The last kept record sits at 255, so the ratios are spread over the 256 records kept and not
    // over the array's claimed length.
    EXPECT_EQ(records[255].ratio, 255);
    std::size_t warnings = 0;
    // The comparison adds 0 or 1, so records logged under other targets do not count.
    for (const auto& record : capture.records()) warnings += record.target == kLogTarget;
    EXPECT_EQ(warnings, 1u);
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

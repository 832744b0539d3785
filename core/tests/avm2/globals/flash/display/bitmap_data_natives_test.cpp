// BitmapData natives where a movie's traces cannot reach: the size limits at
// sizes too large to allocate here, the uncatchable errors, and the store an
// object keeps across collections.
#include <gtest/gtest.h>

#include <cstdint>

#include "../../../builtins_fixture.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/globals/bitmap_data.hpp"
#include "core/avm2/system_classes.hpp"

namespace kestrune::avm2::testing {
namespace {

namespace bitmap_natives = globals::flash::display::bitmap_data;

using Avm2BitmapDataNativesTest = Avm2BuiltinsTest;

// Each row is one size at one movie version. At 9 a side of 2880 passes and 2881 does not. At 10
// the pixel count matters as well as the side: 8191 x 2048 = 16,775,168 passes, 8191 x 2049 =
// 16,783,359 does not.
TEST(BitmapDataSizeLimits, GrowWithTheRootMoviesVersion) {
  struct Case {
    std::uint32_t width, height;
    std::uint8_t version;
    bool allowed;
  };
  // At 13 the product 107374182 x 5 = 536,870,910 passes and 100000 x 5369 = 536,900,000 fails.
  // 107374183 x 1 fails in spite of its small product, so a side has a bound of its own. A zero
  // side is refused too.
  for (const Case& c : {Case{2880, 2880, 9, true}, Case{2881, 1, 9, false}, Case{1, 2881, 8, false},
                        Case{8191, 2048, 10, true}, Case{8191, 2049, 10, false}, Case{8192, 1, 12, false},
                        Case{100000, 5000, 13, true}, Case{100000, 5369, 13, false}, Case{107374182, 5, 13, true},
                        Case{107374183, 1, 13, false}, Case{0, 10, 13, false}, Case{10, 0, 9, false},
                        // -1 read unsigned; 2^16 squared wraps to 0 in 32 bits but not in 64.
                        Case{4294967295u, 10, 13, false}, Case{65536, 65536, 13, false}}) {
    // int{} makes the version print as a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(bitmap_natives::size_within_limits(c.width, c.height, c.version), c.allowed)
        << c.width << " x " << c.height << " at " << int{c.version};
  }
}

// The work is split over two runs because the collection has to happen between them, with the
// object reachable only through the root.
TEST_F(Avm2BitmapDataNativesTest, InitReplacesTheAllocatorsStoreAndKeepsItAcrossACollection) {
  run([](Context& cx, TestRoot& root) {
    const BitmapDataObject object = BitmapDataObject::allocate(cx, cx.avm2.classes().bitmap_data.ptr);
    ASSERT_TRUE(object->bitmap_data());
    // A freshly allocated object already has a store, but a disposed one; the second run finds
    // width 3 and a live store, which shows that init put another state in its place.
    EXPECT_TRUE(object->bitmap_data()->read()->disposed());
    // The arguments are width, height, transparency and fill colour. 0xFF00FF00 is above the
    // largest int32, so it is passed as a double.
    const Value args[] = {Value(3), Value(2), Value(true), Value(static_cast<double>(0xFF00FF00u))};
    ASSERT_TRUE(bitmap_natives::init(cx, Value(object), args));
    // This entry in the root is what carries the object through collect(); the handle above ends
    // with the lambda.
    root.keep.push_back(Value(object));
  });
  collect();
  run([](Context& cx, TestRoot& root) {
    const auto object = BitmapDataObject::from(root.keep.back());
    ASSERT_TRUE(object);
    const auto store = (*object)->bitmap_data();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->read()->width(), 3u);
    EXPECT_FALSE(store->read()->disposed());
    // The store also refers back to its script object, and that link must still name the same
    // object after the collection.
    EXPECT_TRUE(*store->read()->avm2_object() == Avm2ObjectHandle(Object(*object))) << "attached both ways";
    // In a 3 x 2 bitmap (2, 1) is the last pixel, so reading the fill colour there shows that the
    // fill reached the far corner.
    const Value at[] = {Value(2), Value(1)};
    const auto colour = bitmap_natives::get_pixel32(cx, root.keep.back(), at);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->as_number(), static_cast<double>(0xFF00FF00u));
  });
}

// A plain object is no drawable source. The failure must be an internal error, not a thrown script
// value, and its message carries the name of the method that was called.
TEST_F(Avm2BitmapDataNativesTest, AnUnexpectedDrawSourceEndsTheScriptUncatchably) {
  run([](Context& cx, TestRoot&) {
    const Value target(BitmapDataObject::allocate(cx, cx.avm2.classes().bitmap_data.ptr));
    const Value source(ScriptObject::new_object(cx));
    const Value args[] = {source};
    auto drawn = bitmap_natives::draw(cx, target, args);
    ASSERT_FALSE(drawn);
    ASSERT_TRUE(drawn.error().is_internal());
    EXPECT_EQ(drawn.error().internal_message(), "BitmapData.draw: unexpected source [object Object]");
    // The same arguments go through the second entry point, which must report its own name and not
    // that of draw.
    auto with_quality = bitmap_natives::draw_with_quality(cx, target, args);
    ASSERT_FALSE(with_quality);
    ASSERT_TRUE(with_quality.error().is_internal());
    EXPECT_EQ(with_quality.error().internal_message(), "BitmapData.drawWithQuality: unexpected source [object Object]");
  });
}

// A receiver that is not a BitmapData is answered, not refused: the getters give undefined,
// hit_test false and compare -1. The last two are called without arguments, so the receiver has to
// be judged before an argument is needed.
TEST_F(Avm2BitmapDataNativesTest, ForeignReceiversAnswerUndefinedFalseOrMinusOne) {
  run([](Context& cx, TestRoot&) {
    const Value plain(ScriptObject::new_object(cx));
    EXPECT_TRUE(bitmap_natives::get_width(cx, plain, {})->is_undefined());
    EXPECT_TRUE(bitmap_natives::get_rect(cx, plain, {})->is_undefined());
    const auto hit = bitmap_natives::hit_test(cx, plain, {});
    // The kind is checked before the value is read, so an undefined answer fails here and is not
    // taken for false.
    ASSERT_TRUE(hit && hit->is_bool());
    EXPECT_FALSE(hit->as_bool());
    const auto compared = bitmap_natives::compare(cx, plain, {});
    ASSERT_TRUE(compared && compared->is_integer());
    EXPECT_EQ(compared->as_integer(), -1);
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

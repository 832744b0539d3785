/*
 * Checks the link between a bitmap store and its script object in both directions: the object
 * gives back the store, and the store gives back the object.
 */
#include "core/avm2/bitmap_data_object.hpp"

#include "builtins_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using Avm2BitmapDataObjectTest = Avm2BuiltinsTest;

TEST_F(Avm2BitmapDataObjectTest, WrapsAnExistingStoreAndIsRecordedAsItsObject) {
  run([](Context& cx, TestRoot&) {
    const BitmapDataWrapper store = BitmapDataWrapper::make(cx.mc, *BitmapData::new_filled(cx.mc, 2, 3, true, 0));
    const BitmapDataObject object = BitmapDataObject::from_bitmap_data(cx, store);
    ASSERT_TRUE(object->bitmap_data());
    EXPECT_TRUE(*object->bitmap_data() == store);
    EXPECT_EQ(object->instance_class(), cx.avm2.classes().bitmap_data->inner_class());
    // The test itself never sets this back link, so it must have come from from_bitmap_data.
    ASSERT_TRUE(store.read()->avm2_object());
    EXPECT_TRUE(*store.read()->avm2_object() == Avm2ObjectHandle(Object(object)));
    EXPECT_TRUE(BitmapDataObject::from(Value(object))) << "a script value of the kind";
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing

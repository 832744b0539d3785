/*
 * Checks the geometry of one drag step, which takes the parent matrix, the mouse, the object's
 * position and the drag state and returns a new position and remembered point. Without lock-centre
 * the object moves by the mouse's distance from the remembered point; with it, the mouse is mapped
 * into the parent's space. The result is then clamped to the constraint.
 */
#include <gtest/gtest.h>

#include "core/runtime/drag.hpp"

namespace kestrune {
namespace {

// All four edges hold the same value, which stands for no limit. Read as real bounds, it would pin
// the object to a single point.
constexpr swf::Rectangle kNoConstraint{swf::Twips(0x7FFFFFF), swf::Twips(0x7FFFFFF), swf::Twips(0x7FFFFFF),
                                       swf::Twips(0x7FFFFFF)};

// The dragged object itself is not read by the geometry.
struct Dummy final : gc::Object {
  void trace(gc::Tracer&) const override {}
};

DragState drag(TwipsPoint remembered, bool lock_center, swf::Rectangle constraint = kNoConstraint) {
  // The arena is created once and never deleted, so it outlives every state returned from here.
  static gc::Arena<int>* arena = new gc::Arena<int>([](gc::Mutation&) { return 0; });
  return arena->mutate([&](gc::Mutation& mc, int&) {
    return DragState{gc::Gc<gc::Object>(mc.make<Dummy>()), remembered, constraint, lock_center};
  });
}

swf::Rectangle rect(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max) {
  return swf::Rectangle{swf::Twips(x_min), swf::Twips(x_max), swf::Twips(y_min), swf::Twips(y_max)};
}

TEST(Drag, FollowsTheMovementWithoutLockCentre) {
  // The mouse moved by (200, 300) from the remembered point, and 1000 + 200 and 1000 + 300 give
  // the new position.
  const DragStep step = drag_step(std::nullopt, {300, 400}, {1000, 1000}, drag({100, 100}, false));
  EXPECT_EQ(step.position, (TwipsPoint{1200, 1300}));
  EXPECT_EQ(step.remembered_point, (TwipsPoint{300, 400}));
}

TEST(Drag, LockCentreMapsTheMouseIntoTheParent) {
  const DragMatrix parent{2, 0, 0, 2, 100, 0};  // scaled by 2, moved 100 twips right
  // The inverse of the parent is applied: (500 - 100) / 2 = 200 and 300 / 2 = 150.
  const DragStep step = drag_step(parent, {500, 300}, {0, 0}, drag({0, 0}, true));
  EXPECT_EQ(step.position, (TwipsPoint{200, 150}));
  EXPECT_EQ(step.remembered_point, (TwipsPoint{0, 0}));  // unchanged with lock-centre
}

TEST(Drag, ClampingKeepsTheObjectWithTheMouse) {
  // The mouse asks for 500 but the limit is 200, so 200 is applied.
  const DragStep step = drag_step(std::nullopt, {500, 0}, {0, 0}, drag({0, 0}, false, rect(0, 200, 0, 0)));
  EXPECT_EQ(step.position, (TwipsPoint{200, 0}));
  // Only the applied movement moves the remembered point.
  EXPECT_EQ(step.remembered_point, (TwipsPoint{200, 0}));
}

TEST(Drag, ConstraintWithSwappedBoundsClampsBetweenThem) {
  // The minimum and maximum are exchanged on both axes, yet 500 still stops at 200 and -900 at
  // -50.
  const DragStep step = drag_step(std::nullopt, {500, -900}, {0, 0}, drag({0, 0}, false, rect(200, 0, 50, -50)));
  EXPECT_EQ(step.position, (TwipsPoint{200, -50}));
}

TEST(Drag, SingularParentCountsAsIdentity) {
  // The determinant is 0, so there is no inverse. The translation of 40 is ignored too.
  const DragMatrix flat{0, 0, 0, 0, 40, 40};
  const DragStep step = drag_step(flat, {30, 60}, {0, 0}, drag({0, 0}, true));
  EXPECT_EQ(step.position, (TwipsPoint{30, 60}));
}

TEST(Drag, HalfTwipsRoundToEven) {
  const DragMatrix half{2, 0, 0, 2, 0, 0};
  // 5 / 2 = 2.5 goes to 2 and 7 / 2 = 3.5 goes to 4.
  EXPECT_EQ(drag_step(half, {5, 7}, {0, 0}, drag({0, 0}, true)).position, (TwipsPoint{2, 4}));
}

TEST(Drag, HugeMovementsDoNotOverflow) {
  // The distance alone, INT32_MAX - INT32_MIN, does not fit in 32 bits.
  const DragStep step = drag_step(std::nullopt, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN},
                                  drag({INT32_MIN, INT32_MAX}, false));
  // Out of range saturates: far right stays far right, never flips to the left.
  EXPECT_EQ(step.position.x, INT32_MAX);
  EXPECT_EQ(step.position.y, INT32_MIN);
}

}  // namespace
}  // namespace kestrune

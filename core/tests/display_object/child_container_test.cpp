// The render list against a plain vector through enough changes to split
// blocks, empty them and move children between them.
#include "core/display_object/child_container.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using test::named;

// Both the container under test and a plain vector get the same change, and the vector is the
// reference for what order must come out.
struct ChildContainerTest : ::testing::Test {
  test::DisplayArena fx;

  // Names are "c0" upwards in creation order, so children[i] is a distinct object for each i; the
  // comparisons depend on that, because a repeated child would have no single index.
  std::vector<DisplayObject> make(DisplayContext& ctx, int count) {
    std::vector<DisplayObject> out;
    for (int i = 0; i < count; ++i)
      out.push_back(named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "c" + std::to_string(i)));
    return out;
  }
};

// Checks both directions of the list: position to child, and child back to position. The size
// assertion comes first because the loop indexes both sides. A failed ASSERT leaves this helper
// but not the calling test, which goes on to its next step.
void expect_same(const ChildContainer& kids, const std::vector<DisplayObject>& model) {
  ASSERT_EQ(kids.num_children(), model.size());
  EXPECT_EQ(kids.render_list(), model);
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(kids.render_child_at(i), model[i]) << i;
    ASSERT_EQ(kids.render_index_of(model[i]), i) << i;
  }
}

TEST_F(ChildContainerTest, EveryChangeKeepsOrderAndIndicesOfAPlainList) {
  fx.run([&](DisplayContext& ctx) {
    // The first 500 children fill the list; the last 100 are kept outside it for the replacing
    // steps below.
    const auto children = make(ctx, 600);
    ChildContainer kids(true);
    std::vector<DisplayObject> model;
    // A fixed seed makes the sequence of positions the same on each run, so a failure can be
    // repeated.
    std::uint32_t seed = 7;
    const auto next = [&](std::size_t bound) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after short periods, so they are shifted out
      // before the remainder is taken. The bound must not be zero.
      return static_cast<std::size_t>(seed >> 8) % bound;
    };
    // Inserts at spread positions: front, back and middles of blocks.
    for (std::size_t i = 0; i < 500; ++i) {
      // Each third insert appends. The others pass size + 1 as the bound, so that the end is a
      // possible position too and the first insert into an empty list has a valid bound.
      const std::size_t at = i % 3 == 0 ? model.size() : next(model.size() + 1);
      kids.insert_into_render_list(at, children[i]);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), children[i]);
    }
    expect_same(kids, model);
    for (int step = 0; step < 400; ++step) {
      // The list cannot run empty here: one step in four removes a child, so 400 steps bring 500
      // children down to 400.
      const std::size_t a = next(model.size()), b = next(model.size());
      switch (step % 4) {
        case 0: {
          // The target counts in the list after the child has been taken out. Moving 0 to 2 in [x,
          // y, z] leaves [y, z] and then gives [y, z, x], which is why the model erases before it
          // inserts.
          kids.move_render_child(a, b);
          const DisplayObject moved = model[a];
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(a));
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(b), moved);
          break;
        }
        case 1:
          // The two positions may be equal, in which case both sides have to stay as they are.
          kids.swap_render_children(a, b);
          std::swap(model[a], model[b]);
          break;
        case 2:
          // The container goes first, because model[a] names the child to remove and refers to the
          // next one once the model has erased it.
          EXPECT_TRUE(kids.erase_from_render_list(model[a]));
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(a));
          break;
        // These are steps 3, 7 and so on up to 399, so step / 4 runs from 0 to 99 and uses
        // children[500] to children[599] once each.
        default:
          // A child from outside each time: a list never holds one twice.
          kids.set_render_child_at(a, children[500 + step / 4]);
          model[a] = children[500 + step / 4];
          break;
      }
    }
    expect_same(kids, model);
    // Emptied to the last child and filled again.
    while (!model.empty()) {
      const std::size_t a = next(model.size());
      EXPECT_TRUE(kids.erase_from_render_list(model[a]));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(a));
    }
    expect_same(kids, model);
    // These children have been in the list before and were removed, so this also checks that
    // nothing left from their earlier place disturbs the new indices.
    for (std::size_t i = 0; i < 200; ++i) kids.push_to_render_list(children[i]);
    model.assign(children.begin(), children.begin() + 200);
    expect_same(kids, model);
  });
}

TEST_F(ChildContainerTest, AChildOfAnotherListIsNotFoundAndNotRemoved) {
  fx.run([&](DisplayContext& ctx) {
    const auto children = make(ctx, 300);
    ChildContainer first(true), second(true);
    for (std::size_t i = 0; i < 200; ++i) first.push_to_render_list(children[i]);
    for (std::size_t i = 200; i < 300; ++i) second.push_to_render_list(children[i]);
    // The child does have a position, 5 in the other list, and that position must not be reported
    // here.
    EXPECT_EQ(second.render_index_of(children[5]), std::nullopt);
    EXPECT_FALSE(second.erase_from_render_list(children[5]));
    // The refused removal must also have left the list that does hold the child untouched.
    EXPECT_EQ(first.render_index_of(children[5]), 5u);
    // A child held by two lists at once is found in each.
    second.insert_into_render_list(0, children[150]);
    EXPECT_EQ(first.render_index_of(children[150]), 150u);
    EXPECT_EQ(second.render_index_of(children[150]), 0u);
  });
}

TEST_F(ChildContainerTest, ACopyASnapshotAndAMoveKeepTheirOrderWhileTheOriginalChanges) {
  fx.run([&](DisplayContext& ctx) {
    const auto children = make(ctx, 300);
    ChildContainer kids(true);
    for (const auto& child : children) kids.push_to_render_list(child);
    const RenderListSnapshot before = kids.snapshot();
    // The snapshot and the copy are both taken before the first change, so both must go on showing
    // all 300 children in creation order.
    ChildContainer copy(kids);
    kids.move_render_child(0, 299);
    EXPECT_TRUE(kids.erase_from_render_list(children[150]));
    EXPECT_EQ(RenderList(before.begin(), before.end()), children);
    expect_same(copy, children);
    // Moving child 0 to the end puts it at 299 and shifts the rest down by one; removing child 150
    // from below it then brings it to 298.
    EXPECT_EQ(kids.render_index_of(children[0]), 298u);
    EXPECT_TRUE(copy.erase_from_render_list(children[0]));
    EXPECT_EQ(copy.render_index_of(children[1]), 0u);
    // Child 1 is first in both lists for different reasons: the copy removed child 0, while the
    // original moved it to the end.
    EXPECT_EQ(kids.render_index_of(children[1]), 0u);
    // A moved list keeps its order; the one it left is empty.
    ChildContainer moved(std::move(copy));
    EXPECT_EQ(moved.render_index_of(children[299]), 298u);
    expect_same(copy, {});  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  });
}

}  // namespace
}  // namespace kestrune

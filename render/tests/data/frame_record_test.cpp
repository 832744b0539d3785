// Frame records: equal frames, and the changed part between two frames.
#include <gtest/gtest.h>

#include "render/frame_record.hpp"
#include "render/null_backend.hpp"

namespace render {
namespace {

constexpr swf::Color kBackground{1, 2, 3, 255};

Matrix box_at(int x) { return Matrix::create_box(1, 1, swf::Twips(20 * x), swf::Twips(0)); }

// A list of rectangles at the given x positions; a negative one -x is a mask
// push, a masker at x and the mask's activation.
CommandList rects(std::initializer_list<int> xs) {
  CommandList list;
  for (int x : xs) {
    if (x < 0) {
      list.push_mask();
      list.draw_rect(swf::Color{}, box_at(-x));
      list.activate_mask();
      continue;
    }
    list.draw_rect(swf::Color{9, 9, 9, 255}, box_at(x));
  }
  return list;
}

FrameRecord record(const CommandList& list, swf::Color background = kBackground) {
  return *FrameRecord::of(background, list, {});
}

TEST(FrameRecord, ChangedEntriesAreTheDrawsThatDiffer) {
  struct Case {
    std::initializer_list<int> before, after;
    ChangedEntries changed;
  };
  // Entry 0 is the background, so the lists' commands start at 1.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, {}},
      {{1, 2, 3}, {1, 5, 3}, {{2}, {2}}},
      {{1, 2, 3}, {4, 2, 5}, {{1, 3}, {1, 3}}},
      {{1, 2, 3}, {1, 3}, {{2}, {}}},
      {{1, 3}, {1, 2, 3}, {{}, {2}}},
      {{1, 2, 3}, {4, 5}, {{1, 2, 3}, {1, 2}}},
      {{1, 1}, {1, 1, 1}, {{}, {3}}},
      // A mask of the same structure whose masker moved.
      {{-1, 1, 2}, {-2, 1, 2}, {{2}, {2}}},
  };
  for (const Case& c : cases) {
    const auto changed = changed_entries(record(rects(c.before)), record(rects(c.after)));
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->before, c.changed.before);
    EXPECT_EQ(changed->after, c.changed.after);
  }
}

TEST(FrameRecord, AChangedBackgroundOrMarkerCannotBeBounded) {
  EXPECT_FALSE(changed_entries(record(rects({1})), record(rects({1}), swf::Color{0, 0, 0, 255})));
  EXPECT_FALSE(changed_entries(record(rects({1, 2})), record(rects({1, -1, 2}))));
  EXPECT_FALSE(changed_entries(record(rects({-1, 2})), record(rects({3, 1, 2}))));
}

TEST(FrameRecord, FramesWithCachesOrShaderBlendsAreNotRecorded) {
  NullRenderer backend({4, 4, 1.0});
  BitmapHandle cache = *backend.create_empty_texture(2, 2);
  std::vector<BitmapCacheEntry> entries;
  entries.push_back(BitmapCacheEntry{cache, CommandList{}, swf::Color{}, {}});
  EXPECT_FALSE(FrameRecord::of(kBackground, CommandList{}, entries));
  CommandList shader_blend;
  shader_blend.blend(CommandList{}, PixelBenderShaderHandle{});
  EXPECT_FALSE(FrameRecord::of(kBackground, shader_blend, {}));
  EXPECT_TRUE(FrameRecord::of(kBackground, CommandList{}, {}));
}

}  // namespace
}  // namespace render

// The face's backend filter: a frame that shows what is already on the screen
// is not submitted again; any change of commands, background or texture
// contents, and the word that the window's picture was lost, lets the next
// frame through.
#include "morvath/renderer/swf/unchanged_frame_filter.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "render/recording_backend.hpp"

namespace morvath::renderer::swf {
namespace {

// Twips are twentieths of a pixel, so moved(5) sets tx to 100. The cast drops what is left below
// one twip, so steps smaller than 0.05 px can give equal transforms. Only tx is set, and the rest
// of the transform keeps its defaults.
render::Transform moved(float x_px) {
  render::Transform t;
  t.matrix.tx = ::swf::Twips(static_cast<std::int32_t>(x_px * 20));
  return t;
}

// Every call goes through the filter, and the recording backend behind it shows which frames came
// out. The two shapes are registered from the same empty input, so the cases tell frames apart by
// handle, transform and order, not by geometry.
class UnchangedFrameFilterTest : public ::testing::Test {
protected:
  UnchangedFrameFilterTest() {
    auto inner = std::make_unique<render::testing::RecordingRenderBackend>();
    // The pointer is taken before the move, since inner is null afterwards. The filter then owns
    // the backend, so recording_ may be used only while filter_ is alive.
    recording_ = inner.get();
    filter_ = std::make_unique<UnchangedFrameFilter>(std::move(inner));
    render::EmptyBitmapSource source;
    hand_ = filter_->register_shape({}, source);
    dial_ = filter_->register_shape({}, source);
  }
  // A new command list is built for each call and moved away. Two submissions therefore never
  // share a list, and a frame held back was recognised by its contents.
  void submit(const std::function<void(render::CommandList&)>& build, ::swf::Color clear = {255, 255, 255, 255},
              std::vector<render::BitmapCacheEntry> cache = {}) {
    render::CommandList list;
    build(list);
    filter_->submit_frame(clear, std::move(list), std::move(cache));
  }
  std::size_t frames() const { return recording_->frames().size(); }

  render::testing::RecordingRenderBackend* recording_ = nullptr;
  std::unique_ptr<UnchangedFrameFilter> filter_;
  render::ShapeHandle hand_;
  render::ShapeHandle dial_;
};

// Each case submits two frames and counts how many come out. Handles are given to the builders as
// arguments, because the table's lambdas do not capture the fixture.
TEST_F(UnchangedFrameFilterTest, OnlyAChangedFrameReachesTheBackend) {
  using Build = std::function<void(render::CommandList&, const render::ShapeHandle&, const render::ShapeHandle&)>;
  // The moving shape is drawn in a list nested inside the mask command. The outer list has one
  // command either way, so masked(5) and masked(6) can be told apart only by comparing the nested
  // lists too.
  const auto masked = [](float maskee_x) {
    return [maskee_x](render::CommandList& l, const render::ShapeHandle& hand, const render::ShapeHandle& dial) {
      render::CommandList maskee;
      maskee.render_shape(hand, moved(maskee_x));
      render::CommandList masker;
      masker.render_shape(dial, moved(0));
      l.render_alpha_mask(std::move(maskee), std::move(masker));
    };
  };
  struct Case {
    const char* name;
    Build first;
    Build second;
    ::swf::Color second_clear;
    // Whether the second frame is expected to reach the backend. The first one must do so in every
    // case.
    bool submitted;
  };
  const ::swf::Color white{255, 255, 255, 255};
  const auto shapes = [](float hand_x) {
    return [hand_x](render::CommandList& l, const render::ShapeHandle& hand, const render::ShapeHandle& dial) {
      l.render_shape(dial, moved(0));
      l.render_shape(hand, moved(hand_x));
    };
  };
  // The order case puts both shapes at 0, so the two frames hold equal draws and differ in
  // sequence alone. The rectangle case changes one colour channel by one, from 3 to 4.
  const Case cases[] = {
      {"the same frame", shapes(20), shapes(20), white, false},
      {"a hand moved", shapes(20), shapes(40), white, true},
      {"another background", shapes(20), shapes(20), {0, 0, 0, 255}, true},
      {"the same shapes in another order", shapes(0),
       [](render::CommandList& l, const render::ShapeHandle& hand, const render::ShapeHandle& dial) {
         l.render_shape(hand, moved(0));
         l.render_shape(dial, moved(0));
       },
       white, true},
      {"one draw fewer", shapes(20),
       [](render::CommandList& l, const render::ShapeHandle&, const render::ShapeHandle& dial) {
         l.render_shape(dial, moved(0));
       },
       white, true},
      {"the same mask", masked(5), masked(5), white, false},
      {"a change inside a mask", masked(5), masked(6), white, true},
      {"a rectangle's colour",
       [](render::CommandList& l, const render::ShapeHandle&, const render::ShapeHandle&) {
         l.draw_rect({1, 2, 3, 255}, {});
       },
       [](render::CommandList& l, const render::ShapeHandle&, const render::ShapeHandle&) {
         l.draw_rect({1, 2, 4, 255}, {});
       },
       white, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one filter, so the last frame of a case would otherwise still be remembered.
    // The first case ends with shapes(20) on white and the second begins with the same frame;
    // without this call that frame would be held back and the count would be 1, not 2. The value
    // is High each time, so the call itself must clear the memory.
    filter_->set_quality(render::StageQuality::High);  // forget the frame on the screen
    const std::size_t before = frames();
    submit([&](render::CommandList& l) { c.first(l, hand_, dial_); });
    submit([&](render::CommandList& l) { c.second(l, hand_, dial_); }, c.second_clear);
    EXPECT_EQ(frames() - before, c.submitted ? 2u : 1u);
  }
}

// Here the commands stay equal and the change lies outside them. Each round first shows that the
// frame is being held back, so that the later submission can be put down to the change alone.
TEST_F(UnchangedFrameFilterTest, ChangesBehindUnchangedCommandsLetTheNextFrameThrough) {
  const auto frame = [&](render::CommandList& l) { l.render_shape(hand_, moved(0)); };
  const std::function<void()> changes[] = {
      [&] {
        filter_->set_viewport_dimensions({640, 480, 1.0});
      },
      [&] { filter_->set_quality(render::StageQuality::Low); },
      [&] {
        // The frame does not draw this texture, yet it must go through after the update: the
        // filter is not expected to work out which textures a frame uses. A failed ASSERT leaves
        // only this lambda, and the loop carries on.
        auto bitmap = filter_->create_empty_texture(4, 4);
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(
            filter_->update_texture(*bitmap, render::Bitmap::make(4, 4, render::BitmapFormat::Rgba, {}), {0, 0, 4, 4}));
      },
  };
  // Primes the filter. After that, the last submission of each round is the remembered frame for
  // the next one.
  submit(frame);
  for (const auto& change : changes) {
    const std::size_t before = frames();
    submit(frame);
    EXPECT_EQ(frames(), before) << "nothing changed yet";
    change();
    submit(frame);
    EXPECT_EQ(frames(), before + 1);
  }
}

// Both submissions are equal down to the bitmap handle, and both must arrive. An entry in the
// cache list is enough to switch the comparison off for that frame.
TEST_F(UnchangedFrameFilterTest, CachedBitmapsAreAlwaysRedrawn) {
  auto bitmap = filter_->create_empty_texture(4, 4);
  ASSERT_TRUE(bitmap);
  // Submitting moves the entries away, so each frame needs a newly built vector, though the handle
  // in it stays the same.
  const auto cache = [&] {
    std::vector<render::BitmapCacheEntry> entries;
    entries.push_back(render::BitmapCacheEntry{.handle = *bitmap});
    return entries;
  };
  submit([](render::CommandList&) {}, {0, 0, 0, 255}, cache());
  submit([](render::CommandList&) {}, {0, 0, 0, 255}, cache());
  EXPECT_EQ(frames(), 2u);
}

// The counters run over the filter's whole life: one frame passes and three are skipped, then the
// loss lets one more through, which makes two submitted. The loss is used up by that frame, and
// the comparison works again for the next.
TEST_F(UnchangedFrameFilterTest, AnUnchangedFrameIsHeldBackUntilThePictureIsLost) {
  const auto frame = [&](render::CommandList& l) { l.render_shape(dial_, moved(0)); };
  submit(frame);
  for (int i = 0; i < 3; ++i) submit(frame);
  EXPECT_EQ(frames(), 1u);
  EXPECT_EQ(filter_->skipped(), 3u);
  filter_->picture_lost();
  submit(frame);
  EXPECT_EQ(frames(), 2u);
  submit(frame);
  EXPECT_EQ(frames(), 2u) << "only the one frame after the loss goes through";
  EXPECT_EQ(filter_->submitted(), 2u);
}

}  // namespace
}  // namespace morvath::renderer::swf

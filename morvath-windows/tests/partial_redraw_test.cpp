// The built-in face on the software GPU for ten seconds of its clock, across a
// minute: every frame that redraws only what changed since the last one shows
// the picture a whole redraw of the same frame shows. With several samples the
// redrawn areas start from the kept samples of the face below the date and the
// hands, drawn once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "base/clock.hpp"
#include "core/player/player.hpp"
#include "morvath/renderer/swf/gpu_setup.hpp"
#include "morvath/renderer/swf/player.hpp"
#include "morvath_windows/built_in_movie.hpp"
#include "render/gpu/backend.hpp"
#include "support/headless_target.hpp"

namespace morvath::windows {
namespace {

using namespace std::chrono_literals;

// 2024-03-15 10:08:55.600 UTC.
constexpr std::chrono::milliseconds kStart{1710497335600};
constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 400;
// As the golden pictures allow, per channel.
constexpr int kTolerance = 3;

struct Face {
  kestrune::PlayerHandle player;
  render::gpu::GpuRenderBackend* backend = nullptr;
  render::gpu::testing::HeadlessTarget* target = nullptr;
};

class ClockPartialRedrawTest : public render::gpu::testing::DescriptorsTest,
                               public ::testing::WithParamInterface<std::uint32_t> {
protected:
  Face start(bool partial) {
    Face face;
    auto target = std::make_unique<render::gpu::testing::HeadlessTarget>(kWidth, kHeight,
                                                                         ::gpu::TextureFormat::Rgba8Unorm);
    face.target = target.get();
    auto backend = render::gpu::GpuRenderBackend::create(shared_descriptors(), std::move(target));
    if (!backend) {
      ADD_FAILURE() << backend.error();
      return face;
    }
    face.backend = backend->get();
    face.backend->set_high_quality_samples(GetParam());
    face.backend->set_partial_redraw(partial);
    auto movie = renderer::swf::load_embedded(built_in_movie());
    if (!movie) {
      ADD_FAILURE() << movie.error().message;
      return face;
    }
    face.player = renderer::swf::build_player(std::move(*backend), {}, {kWidth, kHeight, 1.0},
                                              std::make_shared<const kestrune::SwfMovie>(std::move(*movie)), clock_);
    return face;
  }

  base::ManualClock clock_{base::Clock::Wall(kStart)};
};

TEST_P(ClockPartialRedrawTest, EveryPartialFrameEqualsAWholeRedraw) {
  Face partial = start(true);
  Face whole = start(false);
  ASSERT_TRUE(partial.player && whole.player);
  int compared = 0, partial_frames = 0;
  std::size_t most_kept = 0;  // draws in the kept samples
  for (int frame = 0; frame < 500; ++frame) {
    clock_.advance(20ms);
    const int submits = partial.target->submits;
    for (Face* face : {&partial, &whole}) {
      auto player = kestrune::lock_player_or_die(*face->player);
      if (frame == 0) player->run_frame();
      player->tick(20.0);
      player->render();
    }
    ASSERT_EQ(partial.target->submits, whole.target->submits) << "frame " << frame;
    if (partial.target->submits == submits) continue;
    const auto& areas = partial.backend->last_redrawn_areas();
    if (areas && !areas->empty()) ++partial_frames;
    most_kept = std::max(most_kept, partial.backend->kept_bottom_commands());
    const std::vector<std::uint8_t> a = partial.target->read_back();
    const std::vector<std::uint8_t> b = whole.target->read_back();
    ASSERT_EQ(a.size(), std::size_t{kWidth} * kHeight * 4);
    ASSERT_EQ(a.size(), b.size());
    std::size_t worst = 0, at = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::size_t d = static_cast<std::size_t>(std::abs(int{a[i]} - int{b[i]}));
      if (d > worst) worst = d, at = i;
    }
    ASSERT_LE(worst, std::size_t{kTolerance})
        << "frame " << frame << ", pixel (" << (at / 4) % kWidth << ", " << (at / 4) / kWidth << ")";
    ++compared;
  }
  // The second hand beats five times a second; a frame between beats is held back.
  EXPECT_GE(compared, 45);
  EXPECT_GE(partial_frames, 40) << "frames drawn in part, of " << compared;
  if (GetParam() > 1) {
    EXPECT_GT(partial.backend->kept_bottom_commands(), 0u) << "the case, the dial and its marks";
    EXPECT_EQ(partial.backend->kept_bottom_builds(), 1u) << "the hour hand moving at the minute is above them";
  } else {
    EXPECT_EQ(most_kept, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, ClockPartialRedrawTest, ::testing::Values(1u, 4u),
                         [](const auto& info) { return std::to_string(info.param) + "_samples"; });

}  // namespace
}  // namespace morvath::windows

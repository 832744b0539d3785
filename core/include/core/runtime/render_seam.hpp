#pragma once
// The seam through which the player reaches its renderer. Player::render
// decides whether and with which background a frame is drawn; the function
// installed here draws the stage into a command list and submits it. Until a
// render backend is wired in, the default seam keeps the viewport and draws
// nothing.
#include <cstdint>
#include <functional>

#include "base/clock.hpp"
#include "core/runtime/lifecycle.hpp"
#include "gc/arena.hpp"
#include "render/backend.hpp"
#include "swf/types.hpp"

namespace kestrune {

struct PlayerRoot;

using render::ViewportDimensions;

// One frame to draw: the arena (opened exclusively for the drawing) and the
// background colour the render backend clears to; the player's clock for
// what blinks by the time of day (a text field's caret).
struct RenderRequest {
  gc::Mutation& mc;
  PlayerRoot& root;
  swf::Color background;
  const base::Clock* clock = nullptr;
  // The host's check, lent to the render backend while this frame is drawn
  // so that its long steps (a huge shape's tessellation) answer the host as
  // scripts do; none: nothing is asked.
  std::function<bool()> work_interrupt{};
};

struct RenderSeam {
  // The backend the seam draws with, which scripts' pixel stores register
  // their textures with and render into. The player gives a seam without one
  // a backend that draws nothing.
  render::RenderBackend* backend = nullptr;
  std::function<void(const RenderRequest&)> submit_frame;
  std::function<void(StageQuality)> set_quality;
  std::function<void(const ViewportDimensions&)> set_viewport_dimensions;
};

}  // namespace kestrune

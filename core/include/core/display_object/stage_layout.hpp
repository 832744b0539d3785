#pragma once
// The stage's window layout: the stage size, the viewport and stage matrices
// and the visible rectangle of the movie for a window size, scale mode,
// alignment and letterbox setting; and the alignment string's parse.
#include <cstdint>
#include <vector>

#include "core/runtime/lifecycle.hpp"
#include "render/backend.hpp"
#include "render/matrix.hpp"
#include "swf/types.hpp"
#include "wstr/common.hpp"

namespace kestrune {

struct StageLayoutInput {
  render::ViewportDimensions viewport;
  double movie_width = 0.0;  // pixels
  double movie_height = 0.0;
  swf::Rectangle header_rect;  // the movie header's stage rectangle
  ScaleMode scale_mode = ScaleMode::ShowAll;
  std::uint8_t align = 0;
  bool letterboxed = false;  // letterbox applies and the window mode is not transparent
  std::uint32_t old_stage_width = 0;
  std::uint32_t old_stage_height = 0;
};

struct StageLayout {
  std::uint32_t stage_width = 0;
  std::uint32_t stage_height = 0;
  double scale_x = 1.0;
  double scale_y = 1.0;
  render::Matrix viewport_matrix;
  render::Matrix stage_matrix;
  swf::Rectangle view_bounds;
  // The stage size changed in NoScale: scripts get "resize" / onResize.
  bool fire_resize = false;
  // Whether letterbox bars are drawn (ShowAll, centred, letterbox applies).
  bool letterbox_bars = false;
};

// A zero or non-finite movie size, window size or scale factor would give
// infinite or NaN scales; those lay out at scale 1 with no offsets.
StageLayout compute_stage_layout(const StageLayoutInput& input);

// The stage's own record beside its child container: sizes, matrices and the
// visible part of stage space.
struct StageRecord {
  std::uint32_t movie_width = 0;  // the root movie's size in whole pixels
  std::uint32_t movie_height = 0;
  std::uint32_t stage_width = 0;  // the size scripts see
  std::uint32_t stage_height = 0;
  render::Matrix stage_matrix;
  render::Matrix viewport_matrix;
  swf::Rectangle view_bounds = render::invalid_rectangle();
  bool letterbox_bars = false;
  double scale_x = 1.0;
  double scale_y = 1.0;
};

// An opaque black bar in window space: width and height in pixels as a and
// d, position in twips. The bars of the last layout, when it letterboxed.
std::vector<render::Matrix> letterbox_bars(const StageRecord& stage, render::ViewportDimensions viewport);
// The bars around the movie area of the stage's current matrices.
std::vector<render::Matrix> letterbox_bar_boxes(const StageRecord& stage, render::ViewportDimensions viewport);

// 'T', 'B', 'L', 'R' in either case; everything else is ignored.
std::uint8_t stage_align_from_wstr(wstr::WStr text);

}  // namespace kestrune

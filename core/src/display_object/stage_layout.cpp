/*
 * Computes how a movie sits in the viewport and which margins the letterbox bars fill.
 * compute_stage_layout keeps no state: it works on its input alone and returns scale, matrices,
 * visible bounds and flags for the caller to store. The bar functions later rebuild the margins
 * from that stored record and the viewport's size.
 */
#include "core/display_object/stage_layout.hpp"

#include <cmath>

#include "core/runtime/numeric.hpp"
#include "render/numeric.hpp"

namespace kestrune {

namespace {
// NaN and infinity fail the first test, zero and negative numbers the second.
bool usable(double v) { return std::isfinite(v) && v > 0.0; }

std::uint32_t round_half_away_u32(double v) { return numeric::saturating_u32(std::round(v)); }
}  // namespace

// First fixes the stage size scripts see, then scale and offset in viewport pixels, and from these
// the matrices and the visible bounds.
StageLayout compute_stage_layout(const StageLayoutInput& in) {
  StageLayout out;
  const double vw = in.viewport.width, vh = in.viewport.height;
  const double sf = in.viewport.scale_factor;
  const double mw = in.movie_width, mh = in.movie_height;

  if (in.scale_mode == ScaleMode::NoScale) {
    // A factor that cannot be divided by counts as 1. A viewport 1600 wide at factor 2 gives a
    // stage 800 wide.
    const double f = usable(sf) ? sf : 1.0;
    out.stage_width = round_half_away_u32(vw / f);
    out.stage_height = round_half_away_u32(vh / f);
  } else {
    out.stage_width = numeric::saturating_u32(mw);
    out.stage_height = numeric::saturating_u32(mh);
  }
  const bool size_changed = out.stage_width != in.old_stage_width || out.stage_height != in.old_stage_height;

  // With any unusable size the scale stays 1 and the offsets 0, which also keeps the divisions by
  // sx and sy further down away from zero.
  const bool degenerate = !usable(mw) || !usable(mh) || !usable(vw) || !usable(vh) || !usable(sf);
  double sx = 1.0, sy = 1.0, ex = 0.0, ey = 0.0, tx = 0.0, ty = 0.0;
  if (!degenerate) {
    switch (in.scale_mode) {
      case ScaleMode::ExactFit:
        sx = vw / mw;
        sy = vh / mh;
        break;
      // Takes the larger of the two ratios, so the movie covers the viewport and may be cut off;
      // ShowAll takes the smaller, so it fits whole. For 550x400 in 1100x1000 the ratios are 2 and
      // 2.5: NoBorder scales by 2.5, ShowAll by 2.
      case ScaleMode::NoBorder: sx = sy = (mw / mh > vw / vh) ? vh / mh : vw / mw; break;
      case ScaleMode::NoScale: sx = sy = sf; break;
      case ScaleMode::ShowAll: sx = sy = (mw / mh < vw / vh) ? vh / mh : vw / mw; break;
    }
    // The space left over, negative where the movie overflows. In that example ShowAll leaves ey
    // at 200 and ty at 100 when centred, while NoBorder has ex at -275.
    ex = vw - mw * sx;
    ey = vh - mh * sy;
    // Left wins when both left and right are set, as top does over bottom; with neither the movie
    // is centred.
    tx = (in.align & kAlignLeft) ? 0.0 : (in.align & kAlignRight) ? ex : ex / 2.0;
    ty = (in.align & kAlignTop) ? 0.0 : (in.align & kAlignBottom) ? ey : ey / 2.0;
  }
  out.scale_x = sx;
  out.scale_y = sy;
  out.viewport_matrix = render::Matrix{
      static_cast<float>(sx),           0.0f, 0.0f, static_cast<float>(sy), render::pixels_to_twips_trunc(tx),
      render::pixels_to_twips_trunc(ty)};
  out.stage_matrix = out.viewport_matrix;
  const float neg_x = -static_cast<float>(in.header_rect.x_min.value);
  const float neg_y = -static_cast<float>(in.header_rect.y_min.value);
  // Moves the header rectangle's corner onto the movie's origin. An x_min of 200 twips at scale 2
  // shifts tx by -400.
  out.stage_matrix.tx = render::wrapping_add(out.viewport_matrix.tx,
                                             render::round_to_twips(static_cast<float>(sx) * neg_x));
  out.stage_matrix.ty = render::wrapping_add(out.viewport_matrix.ty,
                                             render::round_to_twips(static_cast<float>(sy) * neg_y));

  out.letterbox_bars = in.scale_mode == ScaleMode::ShowAll && in.align == 0 && in.letterboxed;
  swf::Rectangle local;
  if (out.letterbox_bars) {
    local = {swf::Twips(0), render::pixels_to_twips_trunc(mw), swf::Twips(0), render::pixels_to_twips_trunc(mh)};
  } else {
    // Maps the viewport's edges back into movie pixels. A 550 wide movie centred in 800 at scale 1
    // has ex 250 and tx 125, so the view runs from -125 to 675.
    local = {render::pixels_to_twips_trunc(-tx / sx), render::pixels_to_twips_trunc((ex - tx) / sx + mw),
             render::pixels_to_twips_trunc(-ty / sy), render::pixels_to_twips_trunc((ey - ty) / sy + mh)};
  }
  out.view_bounds = render::Matrix::translate(in.header_rect.x_min, in.header_rect.y_min).transform_rectangle(local);
  out.fire_resize = in.scale_mode == ScaleMode::NoScale && size_changed;
  return out;
}

// Trusts the flag stored by the last layout, whereas letterbox_bar_boxes leaves the decision to
// its caller.
std::vector<render::Matrix> letterbox_bars(const StageRecord& stage, render::ViewportDimensions viewport) {
  if (!stage.letterbox_bars) return {};
  return letterbox_bar_boxes(stage, viewport);
}

// The axis with more leftover space gets the bars, at most two. They are in viewport pixels and
// leave out the stage transform.
std::vector<render::Matrix> letterbox_bar_boxes(const StageRecord& stage, render::ViewportDimensions viewport) {
  std::vector<render::Matrix> bars;
  const float vw = static_cast<float>(viewport.width), vh = static_cast<float>(viewport.height);
  const float sx = static_cast<float>(stage.scale_x), sy = static_cast<float>(stage.scale_y);
  const float mw = static_cast<float>(stage.movie_width), mh = static_cast<float>(stage.movie_height);
  const float tx = static_cast<float>(stage.viewport_matrix.tx.to_pixels());
  const float ty = static_cast<float>(stage.viewport_matrix.ty.to_pixels());
  // What remains after the scaled movie and the near margin. For 550x400 at scale 2 in 1100x1000
  // with ty 100, bottom is 100 and the second bar starts at y 900.
  const float right = vw - sx * mw - tx, bottom = vh - sy * mh - ty;
  const swf::Twips zero(0);
  if (vh - sy * mh > vw - sx * mw) {
    if (ty > 0) bars.push_back(render::Matrix::create_box(vw, ty, zero, zero));
    if (bottom > 0)
      bars.push_back(render::Matrix::create_box(vw, bottom, zero, render::pixels_to_twips_trunc(vh - bottom)));
  } else {
    if (tx > 0) bars.push_back(render::Matrix::create_box(tx, vh, zero, zero));
    if (right > 0)
      bars.push_back(render::Matrix::create_box(right, vh, render::pixels_to_twips_trunc(vw - right), zero));
  }
  return bars;
}

// Order and repetition do not matter: "tL" and "LTT" both give top and left.
std::uint8_t stage_align_from_wstr(wstr::WStr text) {
  std::uint8_t align = 0;
  for (std::uint32_t i = 0; i < text.len(); ++i) {
    const std::uint16_t unit = text[i];
    if (unit > 255) continue;
    // Folds ASCII lower case by subtracting 32, so 't' (116) becomes 'T' (84).
    switch (unit >= 'a' && unit <= 'z' ? unit - ('a' - 'A') : unit) {
      case 'T': align |= kAlignTop; break;
      case 'B': align |= kAlignBottom; break;
      case 'L': align |= kAlignLeft; break;
      case 'R': align |= kAlignRight; break;
      default: break;
    }
  }
  return align;
}

}  // namespace kestrune

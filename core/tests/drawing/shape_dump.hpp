/*
 * Turns a drawing into plain text that a golden test can compare. recorded_paths draws into a
 * recording backend and passes the last registered shape to describe_paths, which writes a header
 * line for each fill or stroke and an indented line for each command under it. Fixed-point values
 * are printed as raw integers, so no rounding to decimals can hide a small difference.
 */
#pragma once
// A drawing as the recording backend receives it, one line per path and per
// command, for golden comparisons (expect_golden).
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/drawing/drawing.hpp"
#include "golden_text.hpp"
#include "render/recording_backend.hpp"

namespace kestrune::test {

inline std::string describe_color(const swf::Color& c) { return fmt::format("rgba({} {} {} {})", c.r, c.g, c.b, c.a); }

// The four factors print as raw 16.16 values in hex, so 1.0 is 0x10000 and -1.0 is -0x10000; the
// translation prints as decimal twips.
inline std::string describe_matrix(const swf::Matrix& m) {
  return fmt::format("matrix({:#x} {:#x} {:#x} {:#x} {} {})", m.a.raw, m.b.raw, m.c.raw, m.d.raw, m.tx.value,
                     m.ty.value);
}

// The two enums print as their numbers, so renumbering either one changes the golden texts. A stop
// reads as ratio and colour, such as 255:rgba(0 0 10 255).
inline std::string describe_gradient(const swf::Gradient& g) {
  std::string out = fmt::format("{} spread {} interpolation {} records", describe_matrix(g.matrix),
                                static_cast<int>(g.spread), static_cast<int>(g.interpolation));
  for (const swf::GradientRecord& r : g.records) out += fmt::format(" {}:{}", r.ratio, describe_color(r.color));
  return out;
}

// std::visit needs an overload for each kind of fill, so a new kind stops the build here until it
// has its own text.
inline std::string describe_fill(const swf::FillStyle& style) {
  struct Visit {
    std::string operator()(const swf::ColorFill& f) const { return "color " + describe_color(f.color); }
    std::string operator()(const swf::LinearGradientFill& f) const { return "linear " + describe_gradient(f.gradient); }
    std::string operator()(const swf::RadialGradientFill& f) const { return "radial " + describe_gradient(f.gradient); }
    std::string operator()(const swf::FocalGradientFill& f) const {
      return fmt::format("focal {} {}", f.focal_point.raw, describe_gradient(f.gradient));
    }
    std::string operator()(const swf::BitmapFill& f) const {
      return fmt::format("bitmap {} {} smooth {} repeat {}", f.id, describe_matrix(f.matrix), f.is_smoothed,
                         f.is_repeating);
    }
  };
  return std::visit(Visit{}, style);
}

inline std::string describe_command(const render::DrawCommand& command) {
  struct Visit {
    static std::string p(const swf::Point& q) { return fmt::format("{} {}", q.x.value, q.y.value); }
    std::string operator()(const render::MoveTo& c) const { return "move " + p(c.point); }
    std::string operator()(const render::LineTo& c) const { return "line " + p(c.point); }
    std::string operator()(const render::QuadraticCurveTo& c) const {
      return "curve " + p(c.control) + ", " + p(c.anchor);
    }
    std::string operator()(const render::CubicCurveTo& c) const {
      return "cubic " + p(c.control_a) + ", " + p(c.control_b) + ", " + p(c.anchor);
    }
  };
  return std::visit(Visit{}, command);
}

inline std::string describe_paths(const render::ShapePaths& shape) {
  std::string out;
  for (const render::DrawPath& path : shape.paths) {
    if (const auto* fill = std::get_if<render::FillPath>(&path)) {
      out += fmt::format("fill {} {}\n", fill->winding_rule == render::FillRule::NonZero ? "nonZero" : "evenOdd",
                         describe_fill(*fill->style));
      for (const auto& c : fill->commands) out += "  " + describe_command(c) + "\n";
    } else {
      // A path that is not a fill is taken to be a stroke; std::get would throw if a third kind
      // ever turned up.
      const auto& stroke = std::get<render::StrokePath>(path);
      out += fmt::format("stroke width {} flags {:#x} miter {}{} {}\n", stroke.style->width.value, stroke.style->flags,
                         stroke.style->miter_limit.raw, stroke.is_closed ? " closed" : "",
                         describe_fill(stroke.style->fill_style));
      for (const auto& c : stroke.commands) out += "  " + describe_command(c) + "\n";
    }
  }
  return out;
}

// The paths the drawing registers with a recording backend when drawn.
inline std::string recorded_paths(const Drawing& drawing) {
  render::testing::RecordingRenderBackend backend;
  drawing.render_handle(backend);
  // Calling back() on an empty list is undefined, and the marker line also tells a drawing that
  // registered nothing from a shape without paths.
  if (backend.shapes().empty()) return "(nothing registered)\n";
  return describe_paths(backend.shapes().back().paths);
}

}  // namespace kestrune::test

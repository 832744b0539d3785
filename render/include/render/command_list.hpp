#pragma once
// CommandList: one frame's (or one offscreen render's) draw commands in order.
// While two or more mask definitions are open, draws are dropped and what they
// own released at once: only the outermost mask being defined records geometry.
#include <cstdint>
#include <variant>
#include <vector>

#include "render/handles.hpp"
#include "render/matrix.hpp"
#include "render/transform.hpp"
#include "swf/filter.hpp"
#include "swf/types.hpp"

namespace render {

enum class PixelSnapping : std::uint8_t { Always = 0, Auto = 1, Never = 2 };

// A built-in mode by its SWF code, or a Pixel Bender shader.
using RenderBlendMode = std::variant<swf::BlendMode, PixelBenderShaderHandle>;

struct Command;

class CommandList {
public:
  CommandList();
  ~CommandList();
  CommandList(CommandList&&) noexcept;
  CommandList& operator=(CommandList&&) noexcept;
  CommandList(const CommandList&) = delete;
  CommandList& operator=(const CommandList&) = delete;

  void render_bitmap(BitmapHandle bitmap, const Transform& transform, bool smoothing, PixelSnapping pixel_snapping);
  void render_stage3d(BitmapHandle bitmap, const Transform& transform);
  void render_shape(ShapeHandle shape, const Transform& transform);
  void render_alpha_mask(CommandList maskee, CommandList masker);
  void draw_rect(swf::Color color, const Matrix& matrix);
  void draw_line(swf::Color color, const Matrix& matrix);
  void draw_line_rect(swf::Color color, const Matrix& matrix);
  void blend(CommandList commands, RenderBlendMode mode);
  void push_mask();
  void activate_mask();
  void deactivate_mask();
  void pop_mask();

  const std::vector<Command>& commands() const { return commands_; }
  std::vector<Command> take_commands() &&;
  std::uint32_t maskers_in_progress() const { return maskers_in_progress_; }
  bool empty() const { return commands_.empty(); }

private:
  bool recording() const { return maskers_in_progress_ < 2; }
  void leave_mask_definition();
  std::vector<Command> commands_;
  std::uint32_t maskers_in_progress_ = 0;
};

struct RenderBitmap {
  BitmapHandle bitmap;
  Transform transform;
  bool smoothing = false;
  PixelSnapping pixel_snapping = PixelSnapping::Auto;
};
struct RenderStage3D {
  BitmapHandle bitmap;
  Transform transform;
};
struct RenderShape {
  ShapeHandle shape;
  Transform transform;
};
struct RenderAlphaMask {
  CommandList maskee;
  CommandList masker;
};
// The unit square (0,0)-(1,1) mapped by the matrix (a..d in pixels per unit, tx, ty in twips).
struct DrawRect {
  swf::Color color;
  Matrix matrix;
};
// A hairline along (0,0)-(1,0) mapped by the matrix.
struct DrawLine {
  swf::Color color;
  Matrix matrix;
};
// The hairline outline of the unit square mapped by the matrix.
struct DrawLineRect {
  swf::Color color;
  Matrix matrix;
};
struct PushMask {};
struct ActivateMask {};
struct DeactivateMask {};
struct PopMask {};
struct Blend {
  CommandList commands;
  RenderBlendMode mode;
};

// In the order backends dispatch on.
using CommandVariant = std::variant<RenderBitmap, RenderStage3D, RenderShape, RenderAlphaMask, DrawRect, DrawLine,
                                    DrawLineRect, PushMask, ActivateMask, DeactivateMask, PopMask, Blend>;

struct Command : CommandVariant {
  using CommandVariant::CommandVariant;
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
};

}  // namespace render

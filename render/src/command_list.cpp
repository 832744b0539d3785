/*
 * Records drawing operations in order for later playback; take_commands gives them up. Draws pass
 * through the recording() check, while mask operations go by a depth counter. A mask runs through
 * push, activate, deactivate and pop: the counter is raised by the first and third and lowered by
 * the second and fourth. Only operations at the outermost level leave a command, so masks used
 * inside a mask definition vanish from the list.
 */
#include "render/command_list.hpp"

#include "base/fatal.hpp"

namespace render {

CommandList::CommandList() = default;
CommandList::~CommandList() = default;
CommandList::CommandList(CommandList&&) noexcept = default;
CommandList& CommandList::operator=(CommandList&&) noexcept = default;

// Callable only on an expiring list, since it moves the commands out.
std::vector<Command> CommandList::take_commands() && { return std::move(commands_); }

// Each draw takes its arguments by value: when it is dropped, they are released
// as the function returns.
void CommandList::render_bitmap(BitmapHandle bitmap, const Transform& transform, bool smoothing,
                                PixelSnapping pixel_snapping) {
  if (recording()) commands_.emplace_back(RenderBitmap{std::move(bitmap), transform, smoothing, pixel_snapping});
}

void CommandList::render_stage3d(BitmapHandle bitmap, const Transform& transform) {
  if (recording()) commands_.emplace_back(RenderStage3D{std::move(bitmap), transform});
}

void CommandList::render_shape(ShapeHandle shape, const Transform& transform) {
  if (recording()) commands_.emplace_back(RenderShape{std::move(shape), transform});
}

void CommandList::render_alpha_mask(CommandList maskee, CommandList masker) {
  // Both lists are stored inside one command, so their contents stay separate from the commands
  // around them.
  if (recording()) commands_.emplace_back(RenderAlphaMask{std::move(maskee), std::move(masker)});
}

void CommandList::draw_rect(swf::Color color, const Matrix& matrix) {
  if (recording()) commands_.emplace_back(DrawRect{color, matrix});
}

void CommandList::draw_line(swf::Color color, const Matrix& matrix) {
  if (recording()) commands_.emplace_back(DrawLine{color, matrix});
}

void CommandList::draw_line_rect(swf::Color color, const Matrix& matrix) {
  if (recording()) commands_.emplace_back(DrawLineRect{color, matrix});
}

void CommandList::blend(CommandList commands, RenderBlendMode mode) {
  if (recording()) commands_.emplace_back(Blend{std::move(commands), std::move(mode)});
}

// Mask operations come in pairs from the display list; an unpaired one is a
// broken invariant, not movie data.
void CommandList::leave_mask_definition() {
  // Checked before the decrement, so the counter cannot drop below zero.
  if (maskers_in_progress_ == 0) base::fatal("Mask operation without an open mask definition");
  --maskers_in_progress_;
}

void CommandList::push_mask() {
  // Tested before the increment, whereas activate and pop test after the decrement, so both halves
  // of a pair see the same outer depth. A push inside another definition goes from 1 to 2 and its
  // activate back to 1, and neither is recorded.
  if (maskers_in_progress_ == 0) commands_.emplace_back(PushMask{});
  ++maskers_in_progress_;
}

void CommandList::activate_mask() {
  leave_mask_definition();
  if (maskers_in_progress_ == 0) commands_.emplace_back(ActivateMask{});
}

void CommandList::deactivate_mask() {
  // Raises the counter again until pop_mask, so a mask pushed between the two is treated as nested
  // and leaves no command.
  if (maskers_in_progress_ == 0) commands_.emplace_back(DeactivateMask{});
  ++maskers_in_progress_;
}

void CommandList::pop_mask() {
  leave_mask_definition();
  if (maskers_in_progress_ == 0) commands_.emplace_back(PopMask{});
}

}  // namespace render

#pragma once
// The frame phases over the display tree: enter-frame (timelines advance),
// construct-frame and frame scripts, each carried down the tree kind by
// kind, the stage's versions of them, and the same phases over the objects
// that live outside the display list.
//
// Each visit of a container's children goes over a snapshot of its render
// list, so children added or removed while a phase runs do not change the
// visit in progress. The walks go at most max_phase_depth containers deep.
#include <cstdint>

#include "core/display_object/display_object.hpp"

namespace kestrune::display_object {

inline constexpr std::uint32_t max_phase_depth = 256;

// Whether the container is nested so deep that a walk leaves its children out (logged).
bool phase_depth_exceeded(DisplayObject container);

void enter_frame(DisplayContext& ctx, DisplayObject object);
void construct_frame(DisplayContext& ctx, DisplayObject object);
void run_frame_scripts(DisplayContext& ctx, DisplayObject object);
// A new object of an AVM2 movie brought to the frame in progress: its
// enter-frame step, and its construct step unless frames are entered now.
void catchup_display_object_to_frame(DisplayContext& ctx, DisplayObject object);

// The stage's children in render order. The "enterFrame" broadcast that
// follows the stage's enter-frame step is the caller's.
void stage_enter_frame(DisplayContext& ctx);
void stage_construct_frame(DisplayContext& ctx);
void stage_run_frame_scripts(DisplayContext& ctx);

// The phase over each live, parentless entry of the unparented list, as the
// list was when the phase began.
void enter_frame_unparented(DisplayContext& ctx);
void construct_frame_unparented(DisplayContext& ctx);
void run_frame_scripts_unparented(DisplayContext& ctx);
// Keeps the entries that are live, parentless and placed by a script.
void prune_unparented(DisplayContext& ctx);

}  // namespace kestrune::display_object

#pragma once
// The events delivered to interactive objects: one table of the event kinds
// by their fixed code, with the AVM1 method each one calls, the onClipEvent
// handler bit a clip action must carry to run for it, the frame label a
// button-like clip shows, and the sets it belongs to (broadcast to
// children, key event, button event). Every list of events is derived from
// this table.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/display_object/handles.hpp"
#include "swf/display_list.hpp"

namespace kestrune {

namespace clip_event_set {
inline constexpr std::uint8_t broadcast = 1;  // propagates to the children of containers
inline constexpr std::uint8_t key = 2;
inline constexpr std::uint8_t button = 4;
}  // namespace clip_event_set

// code, kind, AVM1 method, ClipEventFlag bit, button frame label, sets.
// Codes 11, 12, 17 and 18 name no event.
#define OSTREL_CLIP_EVENTS(X)                                                                       \
  X(0, Construct, "", CONSTRUCT, "", 0)                                                              \
  X(1, Data, "", DATA, "", 0)                                                                        \
  X(2, DragOut, "onDragOut", DRAG_OUT, "_over", BUTTON)                                              \
  X(3, DragOver, "onDragOver", DRAG_OVER, "_down", BUTTON)                                           \
  X(4, EnterFrame, "onEnterFrame", ENTER_FRAME, "", 0)                                               \
  X(5, Initialize, "", INITIALIZE, "", 0)                                                            \
  X(6, KeyUp, "onKeyUp", KEY_UP, "", BROADCAST | KEY)                                                \
  X(7, KeyDown, "onKeyDown", KEY_DOWN, "", BROADCAST | KEY)                                          \
  X(8, KeyPress, "", KEY_PRESS, "", BROADCAST | KEY | BUTTON)                                        \
  X(9, Load, "onLoad", LOAD, "", 0)                                                                  \
  X(10, MouseUp, "onMouseUp", MOUSE_UP, "", BROADCAST)                                               \
  X(13, MouseUpInside, "", NONE, "", 0)                                                              \
  X(14, RightMouseUpInside, "", NONE, "", 0)                                                         \
  X(15, MiddleMouseUpInside, "", NONE, "", 0)                                                        \
  X(16, MouseDown, "onMouseDown", MOUSE_DOWN, "", BROADCAST)                                         \
  X(19, MouseMove, "onMouseMove", MOUSE_MOVE, "", BROADCAST)                                         \
  X(20, MouseMoveInside, "", NONE, "", 0)                                                            \
  X(21, Press, "onPress", PRESS, "_down", BUTTON)                                                    \
  X(22, RightPress, "", NONE, "", 0)                                                                 \
  X(23, MiddlePress, "", NONE, "", 0)                                                                \
  X(24, RollOut, "onRollOut", ROLL_OUT, "_up", BUTTON)                                               \
  X(25, RollOver, "onRollOver", ROLL_OVER, "_over", BUTTON)                                          \
  X(26, Release, "onRelease", RELEASE, "_over", BUTTON)                                              \
  X(27, RightRelease, "", NONE, "", 0)                                                               \
  X(28, MiddleRelease, "", NONE, "", 0)                                                              \
  X(29, ReleaseOutside, "onReleaseOutside", RELEASE_OUTSIDE, "_up", BUTTON)                          \
  X(30, RightReleaseOutside, "", NONE, "", 0)                                                        \
  X(31, MiddleReleaseOutside, "", NONE, "", 0)                                                       \
  /* Clips call "onUnload"; buttons are never sent it. */                                          \
  X(32, Unload, "onUnload", UNLOAD, "", 0)                                                           \
  X(33, MouseWheel, "", NONE, "", 0)

enum class ClipEventKind : std::uint8_t {
#define OSTREL_CLIP_EVENT_ENUM(code, kind, method, flag, label, sets) kind = code,
  OSTREL_CLIP_EVENTS(OSTREL_CLIP_EVENT_ENUM)
#undef OSTREL_CLIP_EVENT_ENUM
};
inline constexpr std::size_t clip_event_code_count = 34;

struct ClipEventInfo {
  std::string_view name;          // empty for the codes that name no event
  std::string_view method;        // the AVM1 method called; empty for none
  std::uint32_t flag = 0;         // the swf::ClipEventFlag bit of its clip actions; 0 for none
  std::string_view button_label;  // the frame label a button-like clip shows; empty for none
  std::uint8_t sets = 0;          // clip_event_set bits
};

const ClipEventInfo& clip_event_info(ClipEventKind kind);
inline bool in_clip_event_set(ClipEventKind kind, std::uint8_t set) { return (clip_event_info(kind).sets & set) != 0; }

// One event with its data: the object rolled or dragged to (out events) or
// from (over events), the click index of a press or release, the key of a
// key press, the wheel's delta.
struct ClipEvent {
  ClipEventKind kind;
  std::optional<InteractiveObject> related;
  std::uint32_t index = 0;
  std::uint8_t key_code = 0;  // the SWF button key code of a KeyPress
  double wheel_delta = 0.0;
  bool wheel_in_pixels = false;  // the delta counts hundredths of a wheel line

  // Events without data convert from their kind.
  ClipEvent(ClipEventKind kind) : kind(kind) {}  // NOLINT(google-explicit-constructor)
  static ClipEvent with_related(ClipEventKind kind, std::optional<InteractiveObject> related) {
    ClipEvent event(kind);
    event.related = related;
    return event;
  }
  static ClipEvent with_index(ClipEventKind kind, std::uint32_t index) {
    ClipEvent event(kind);
    event.index = index;
    return event;
  }
  static ClipEvent key_press(std::uint8_t key_code) {
    ClipEvent event(ClipEventKind::KeyPress);
    event.key_code = key_code;
    return event;
  }
  static ClipEvent mouse_wheel(double delta, bool in_pixels) {
    ClipEvent event(ClipEventKind::MouseWheel);
    event.wheel_delta = delta;
    event.wheel_in_pixels = in_pixels;
    return event;
  }
};

// The wheel delta of an AS3 "mouseWheel": hundredths to lines when the unit
// flag is set, clamped to the 32-bit range, cut toward zero; NaN gives 0.
std::int32_t avm2_wheel_delta(double delta, bool in_pixels);

}  // namespace kestrune

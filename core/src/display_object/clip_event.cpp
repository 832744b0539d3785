// The clip-event table by code, and the AS3 wheel delta.
#include "core/display_object/clip_event.hpp"

#include <array>
#include <cmath>

namespace kestrune {

namespace {

// The handler bits by name, with NONE for the events no clip action takes.
struct Flags : swf::ClipEventFlag {
  static constexpr std::uint32_t NONE = 0;
};
constexpr std::uint8_t BROADCAST = clip_event_set::broadcast;
constexpr std::uint8_t KEY = clip_event_set::key;
constexpr std::uint8_t BUTTON = clip_event_set::button;

// Each row of the event list fills the entry at its own code. A code without a row keeps an empty
// entry, so the table can be indexed by any code below the count.
constexpr std::array<ClipEventInfo, clip_event_code_count> make_table() {
  std::array<ClipEventInfo, clip_event_code_count> table{};
#define OSTREL_CLIP_EVENT_ROW(code, kind, method, flag, label, sets) \
  table[code] = ClipEventInfo{#kind, method, Flags::flag, label, static_cast<std::uint8_t>(sets)};
  OSTREL_CLIP_EVENTS(OSTREL_CLIP_EVENT_ROW)
#undef OSTREL_CLIP_EVENT_ROW
  return table;
}

constexpr std::array<ClipEventInfo, clip_event_code_count> kClipEvents = make_table();
// These codes have no row; the check fails the build if one of them gains a name.
static_assert(kClipEvents[11].name.empty() && kClipEvents[12].name.empty() && kClipEvents[17].name.empty() &&
              kClipEvents[18].name.empty());
static_assert(kClipEvents[static_cast<std::size_t>(ClipEventKind::MouseWheel)].name == "MouseWheel");

}  // namespace

const ClipEventInfo& clip_event_info(ClipEventKind kind) { return kClipEvents[static_cast<std::size_t>(kind)]; }

// Truncates towards zero: 250 pixels give 2.5 and then 2, and -150 pixels give -1. NaN becomes 0
// and values out of range are clamped, because converting either to an integer is undefined in
// C++.
std::int32_t avm2_wheel_delta(double delta, bool in_pixels) {
  if (std::isnan(delta)) return 0;
  if (in_pixels) delta /= 100.0;
  if (delta <= -2147483648.0) return INT32_MIN;
  if (delta >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(delta);
}

}  // namespace kestrune

#pragma once
// The input data of the interactive kinds (stage, buttons of both machines,
// clips, text fields, text lines, loader displays), and what a button of
// either machine shows and is hit through.
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune {

struct InteractiveData {
  static constexpr std::uint8_t mouse_enabled = 0x1;         // AS3 mouseEnabled
  static constexpr std::uint8_t double_click_enabled = 0x2;  // AS3 doubleClickEnabled
  static constexpr std::uint8_t has_focus = 0x4;             // owned by the focus tracker

  std::uint8_t flags = mouse_enabled;
  // The AS3 tabEnabled and focusRect settings; none until a script sets them.
  std::optional<bool> tab_enabled;
  std::optional<bool> focus_rect;
  // The place in the tab order, when a script gave one.
  std::optional<std::uint32_t> tab_index;

  bool has(std::uint8_t flag) const { return (flags & flag) != 0; }
  void set(std::uint8_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
};

enum class ButtonState : std::uint8_t { Up = 0, Over = 1, Down = 2 };

}  // namespace kestrune

#pragma once
// The keyboard focus of a player: which interactive object has it and
// whether its highlight is shown. Every change goes through
// FocusTracker::set_focus, which tells both sides (the AVM1 on-methods and
// "Selection" listeners, the AS3 focus events, the text field gaining or
// losing focus), keeps the hover state of AVM1 objects in step with the
// focus, recomputes the highlight and asks the UI backend for the virtual
// keyboard. The focus and highlight themselves live in the display state.
#include <optional>

#include "core/display_object/display_object.hpp"

namespace kestrune {

struct UpdateContext;

class FocusTracker {
public:
  // Focus handlers that move the focus again nest at most this deep; a
  // deeper request is dropped.
  static constexpr std::uint32_t max_nesting = 16;

  explicit FocusTracker(UpdateContext& context) : context_(context) {}

  std::optional<DisplayObject> focus() const;
  FocusHighlight highlight() const;

  // Moves the focus; `run_actions` runs the queued AVM1 actions after the
  // hover sync.
  void set_focus(std::optional<InteractiveObject> focus, bool run_actions) const;
  // A left press on `pressed` (none: on nothing that takes the press): the
  // "mouseFocusChange" event, then the focus moved unless it was prevented.
  void set_focus_on_mouse(std::optional<InteractiveObject> pressed) const;
  // Recomputes the highlight from the focus and the stage's setting.
  void update_highlight() const;

private:
  UpdateContext& context_;
};

}  // namespace kestrune

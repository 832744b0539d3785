#pragma once
// Text fields inside a player: their layout context over an update, typing
// that tells both script machines, the clip events and focus changes a field
// answers, and the text fields' share of the display hooks.
#include <optional>
#include <string_view>

#include "core/display_object/edit_text.hpp"
#include "core/display_object/edit_text_mouse.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::edit_text_player {

// The layout context of a player's update (device fonts through its UI
// backend; glyphs need no renderer to be laid out).
html::LayoutContext layout_context(UpdateContext& context);

// Typed text (UTF-8) into the field, its scripts told as EditText::text_input
// describes.
void text_input(UpdateContext& context, EditText field, std::string_view text);
// Losing focus: a composition still showing is typed for real.
void commit_preedit(UpdateContext& context, EditText field);

// A press (selection by clicks, links followed), a move while pressed
// (drag selection) or the wheel (scrolling); whether it was handled.
bool handle_event(UpdateContext& context, EditText field, const TextFieldEvent& event);
// The clip events a field takes, as its text-field events: a press with its
// click index, a move (with the object the left button went down on), the wheel.
bool handle_clip_event(DisplayContext& display, DisplayObject field, const ClipEvent& event);

// From the focus tracker, for the field losing focus and the one gaining
// it: the host is told that text input is wanted or ended; a field losing
// focus commits its composition and, outside AS3 movies, drops its selection.
void on_focus_changed(UpdateContext& context, EditText field, bool gained);
// After every focus change, with what now has focus: an AVM1 field selects
// all its text; AS3 fields keep their selection.
void select_all_on_focus(UpdateContext& context, std::optional<DisplayObject> focused);

// Lays out the fields that deferred changes left stale (end of an update).
void settle_layouts(UpdateContext& context);

// Fills the text fields' display hooks the host left unset: what the player
// lends text, a new AVM1 field's script object, and waiting fields retrying
// their variable when a clip gets its AVM1 object.
void install_hooks(DisplayHooks& hooks);

}  // namespace kestrune::edit_text_player

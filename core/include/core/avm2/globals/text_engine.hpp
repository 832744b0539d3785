/*
 * Declares the natives of flash.text.engine by macro, in one namespace per class, so that a
 * property costs one line and its getter and setter cannot drift apart in signature. A text block
 * takes its content from the content elements, whose looks come from an element format and its
 * font description, and makes the text lines. Namespaces without an allocate of their own declare
 * natives only. Both macros are undefined at the end.
 */
#pragma once
// flash.text.engine: the natives of ElementFormat, FontDescription, the
// content elements, TabStop, TextBlock and TextLine, and their allocators.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

// Carries its own semicolon, so the uses below are written without one.
#define OSTREL_TEXT_ENGINE_NATIVE(name) Result<Value> name(Context& cx, Value receiver, std::span<const Value> args);
// Pastes the prefixes onto the name: alpha becomes the two declarations get_alpha and set_alpha. A
// property that is read-only has to use the single form.
#define OSTREL_TEXT_ENGINE_PROPERTY(name) OSTREL_TEXT_ENGINE_NATIVE(get_##name) OSTREL_TEXT_ENGINE_NATIVE(set_##name)

namespace kestrune::avm2::globals::flash::text::engine {

namespace element_format {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
// The locked property governs the others: in ActionScript a locked format rejects changes and
// cannot be unlocked, only cloned.
OSTREL_TEXT_ENGINE_PROPERTY(alignment_baseline)
OSTREL_TEXT_ENGINE_PROPERTY(alpha)
OSTREL_TEXT_ENGINE_PROPERTY(baseline_shift)
OSTREL_TEXT_ENGINE_PROPERTY(break_opportunity)
OSTREL_TEXT_ENGINE_PROPERTY(color)
OSTREL_TEXT_ENGINE_PROPERTY(digit_case)
OSTREL_TEXT_ENGINE_PROPERTY(digit_width)
OSTREL_TEXT_ENGINE_PROPERTY(dominant_baseline)
OSTREL_TEXT_ENGINE_PROPERTY(font_description)
OSTREL_TEXT_ENGINE_PROPERTY(font_size)
OSTREL_TEXT_ENGINE_PROPERTY(kerning)
OSTREL_TEXT_ENGINE_PROPERTY(ligature_level)
OSTREL_TEXT_ENGINE_PROPERTY(locale)
OSTREL_TEXT_ENGINE_PROPERTY(locked)
OSTREL_TEXT_ENGINE_PROPERTY(text_rotation)
OSTREL_TEXT_ENGINE_PROPERTY(tracking_left)
OSTREL_TEXT_ENGINE_PROPERTY(tracking_right)
OSTREL_TEXT_ENGINE_PROPERTY(typographic_case)
}  // namespace element_format

namespace font_description {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
// Locking works as it does for an element format, so a description shared by several formats can
// be frozen.
OSTREL_TEXT_ENGINE_PROPERTY(cff_hinting)
OSTREL_TEXT_ENGINE_PROPERTY(font_lookup)
OSTREL_TEXT_ENGINE_PROPERTY(font_name)
OSTREL_TEXT_ENGINE_PROPERTY(font_posture)
OSTREL_TEXT_ENGINE_PROPERTY(font_weight)
OSTREL_TEXT_ENGINE_PROPERTY(locked)
OSTREL_TEXT_ENGINE_PROPERTY(rendering_mode)
}  // namespace font_description

namespace content_element {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
// Text, raw text and the places in the block and group have only getters here; the text is set
// through text_element.
OSTREL_TEXT_ENGINE_NATIVE(get_text)
OSTREL_TEXT_ENGINE_NATIVE(get_raw_text)
OSTREL_TEXT_ENGINE_PROPERTY(element_format)
OSTREL_TEXT_ENGINE_PROPERTY(event_mirror)
OSTREL_TEXT_ENGINE_PROPERTY(text_rotation)
OSTREL_TEXT_ENGINE_NATIVE(get_text_block)
OSTREL_TEXT_ENGINE_NATIVE(get_group_element)
OSTREL_TEXT_ENGINE_NATIVE(get_text_block_begin_index)
}  // namespace content_element

namespace text_element {
// Runs on an instance that has been allocated already, and only this kind of element has a
// set_text.
OSTREL_TEXT_ENGINE_NATIVE(init)
OSTREL_TEXT_ENGINE_NATIVE(set_text)
}  // namespace text_element

namespace graphic_element {
OSTREL_TEXT_ENGINE_NATIVE(init)
}  // namespace graphic_element

namespace group_element {
// The elements of a group are indexed from 0, so valid indexes end at the element count less one.
OSTREL_TEXT_ENGINE_NATIVE(init)
OSTREL_TEXT_ENGINE_NATIVE(get_element_count)
OSTREL_TEXT_ENGINE_NATIVE(get_element_at)
OSTREL_TEXT_ENGINE_NATIVE(set_elements)
OSTREL_TEXT_ENGINE_NATIVE(replace_elements)
}  // namespace group_element

namespace tab_stop {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
// The alignment token matters only for decimal tab stops in ActionScript.
OSTREL_TEXT_ENGINE_PROPERTY(alignment)
OSTREL_TEXT_ENGINE_PROPERTY(position)
OSTREL_TEXT_ENGINE_PROPERTY(decimal_alignment_token)
}  // namespace tab_stop

namespace text_block {
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
// The justifier is declared as two single natives, which expand to the same pair as a property
// would. The creation result and the first lines are read-only, as they follow from making lines.
OSTREL_TEXT_ENGINE_PROPERTY(apply_non_linear_font_scaling)
OSTREL_TEXT_ENGINE_PROPERTY(baseline_font_description)
OSTREL_TEXT_ENGINE_PROPERTY(baseline_font_size)
OSTREL_TEXT_ENGINE_PROPERTY(baseline_zero)
OSTREL_TEXT_ENGINE_PROPERTY(bidi_level)
OSTREL_TEXT_ENGINE_PROPERTY(line_rotation)
OSTREL_TEXT_ENGINE_PROPERTY(tab_stops)
OSTREL_TEXT_ENGINE_NATIVE(get_text_justifier)
OSTREL_TEXT_ENGINE_NATIVE(set_text_justifier)
OSTREL_TEXT_ENGINE_PROPERTY(content)
OSTREL_TEXT_ENGINE_NATIVE(get_text_line_creation_result)
OSTREL_TEXT_ENGINE_NATIVE(get_first_invalid_line)
OSTREL_TEXT_ENGINE_NATIVE(get_first_line)
OSTREL_TEXT_ENGINE_NATIVE(do_create_text_line)
}  // namespace text_block

namespace text_line {
// Validity can be set by scripts, but the neighbouring lines cannot, because their order belongs
// to the block.
OSTREL_TEXT_ENGINE_PROPERTY(validity)
OSTREL_TEXT_ENGINE_NATIVE(get_text_block)
OSTREL_TEXT_ENGINE_NATIVE(set_text_block)
OSTREL_TEXT_ENGINE_NATIVE(get_previous_line)
OSTREL_TEXT_ENGINE_NATIVE(get_next_line)
OSTREL_TEXT_ENGINE_NATIVE(get_text_width)
OSTREL_TEXT_ENGINE_NATIVE(get_text_height)
OSTREL_TEXT_ENGINE_NATIVE(get_raw_text_length)
OSTREL_TEXT_ENGINE_NATIVE(get_text_block_begin_index)
OSTREL_TEXT_ENGINE_NATIVE(get_specified_width)
}  // namespace text_line

}  // namespace kestrune::avm2::globals::flash::text::engine

#undef OSTREL_TEXT_ENGINE_PROPERTY
#undef OSTREL_TEXT_ENGINE_NATIVE

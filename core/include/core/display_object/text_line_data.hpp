#pragma once
// The record of a text-engine line: the text field it is drawn, bounded and
// hit through, and what the AS3 TextLine properties show of it.
#include <cstdint>
#include <optional>

#include "core/display_object/base.hpp"
#include "core/display_object/script_handle.hpp"
#include "gc/gc.hpp"
#include "wstr/buf.hpp"

namespace kestrune {

// "other" stands for any text a script assigned; it reads back as that text.
enum class TextLineValidity : std::uint8_t { Valid, Invalid, Static, PossiblyInvalid, Other };

struct TextLineData {
  DisplayObject field;  // an EditText, never placed in the display list
  TextLineValidity validity = TextLineValidity::Valid;
  wstr::WString other_validity{};
  std::optional<Avm2ObjectHandle> text_block{};
  double specified_width = 0;
  std::uint32_t raw_text_length = 0;
  std::uint32_t begin_index = 0;
  std::uint32_t end_index = 0;
  std::uint32_t line_number = 0;
  std::optional<DisplayObject> previous_line{};
  std::optional<DisplayObject> next_line{};

  void trace(gc::Tracer& tracer) const {
    field.trace(tracer);
    if (text_block) text_block->trace(tracer);
    if (previous_line) previous_line->trace(tracer);
    if (next_line) next_line->trace(tracer);
  }
};

}  // namespace kestrune

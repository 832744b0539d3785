// flash.text::StaticText: the text of a static text display object.
#include "core/avm2/globals/text.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/text.hpp"
#include "core/library/movie_library.hpp"
#include "text_support.hpp"

namespace kestrune::avm2::globals::flash::text::static_text {

// The glyphs' characters; null when they give none.
Result<Value> get_text(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object || object->kind != DisplayObjectKind::Text || !cx.player) return Value();
  const auto text = kestrune::text::text(*object, cx.player->library());
  if (!text || text->is_empty()) return Value::null();
  return text_natives::string_value(cx, text->as_wstr());
}

}  // namespace kestrune::avm2::globals::flash::text::static_text

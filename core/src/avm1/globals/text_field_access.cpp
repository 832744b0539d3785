// How the text natives reach text fields: through the player's display list,
// whose handles are display-object nodes.
#include "core/avm1/activation.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/globals/text_field.hpp"
#include "core/avm1/native_object.hpp"

namespace kestrune::avm1::globals::text_field {

namespace {

// Null when the player's display is some other host; the three functions below turn that into an
// empty result instead of failing.
DisplayListHost* display_list(Activation& activation) {
  return dynamic_cast<DisplayListHost*>(&activation.context().display);
}

}  // namespace

// Needs both the display-list host and its player text; if either is absent the caller gets
// nothing and must give up before laying out text.
std::optional<TextAccess> text_access(Activation& activation) {
  DisplayListHost* host = display_list(activation);
  if (!host) return std::nullopt;
  const std::optional<PlayerText> player = player_text(host->display());
  if (!player) return std::nullopt;
  return TextAccess{host->display(), player->layout};
}

std::optional<EditText> field_of(Activation& activation, Object object) {
  const NativeObject& native = object.native();
  const auto* field = native.get<native::TextField>();
  // The host check comes before display_object_of, because the handle stands for a display-object
  // node only under that host.
  if (!field || !display_list(activation)) return std::nullopt;
  return EditText::from(display_object_of(field->object));
}

std::shared_ptr<const SwfMovie> base_movie(Activation& activation) {
  if (!display_list(activation)) return nullptr;
  return display_object_of(activation.base_clip()).get().movie;
}

}  // namespace kestrune::avm1::globals::text_field

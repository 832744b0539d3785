// A text field gaining and losing keyboard focus: the host hears that text
// input is wanted (with where the field is) or ended; a field losing focus
// types its composition for real and, in AVM1 movies, drops its selection,
// which focus gain sets to the whole text again.
#include "core/display_object/render.hpp"
#include "core/player/wiring/edit_text.hpp"

namespace kestrune::edit_text_player {

void on_focus_changed(UpdateContext& context, EditText field, bool gained) {
  if (gained) {
    const swf::Rectangle area = field.local_to_global_matrix().transform_rectangle(field.bounds(context.mc));
    const auto pixels = [](std::int64_t twips) { return static_cast<double>(twips) / 20.0; };
    context.send_player_notification(TextInputWanted{
        .password = field.data().has(EditTextFlag::PASSWORD),
        .x = pixels(area.x_min.value),
        .y = pixels(area.y_min.value),
        .width = pixels(std::int64_t{area.x_max.value} - area.x_min.value),
        .height = pixels(std::int64_t{area.y_max.value} - area.y_min.value),
    });
    return;
  }
  commit_preedit(context, field);
  if (!display_object::is_avm2_movie(field.as_display_object())) field.set_selection(context.mc, std::nullopt);
  context.send_player_notification(TextInputEnded{});
}

void select_all_on_focus(UpdateContext& context, std::optional<DisplayObject> focused) {
  if (!focused) return;
  const auto field = EditText::from(*focused);
  if (!field || display_object::is_avm2_movie(*focused)) return;
  field->set_selection(context.mc, TextSelection{0, field->text().len(), EditText::blink_epoch(&context.clock)});
}

}  // namespace kestrune::edit_text_player

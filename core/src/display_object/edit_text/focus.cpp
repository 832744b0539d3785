// A text field gaining and losing keyboard focus: the host hears that text
// input is wanted (with where the field is) or ended; a field losing focus
// types its composition for real and, in AVM1 movies, drops its selection,
// which focus gain sets to the whole text again.
#include "core/display_object/edit_text.hpp"
#include "core/display_object/render.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

void EditText::on_focus_changed(UpdateContext& context, bool gained) const {
  if (gained) {
    const swf::Rectangle area = local_to_global_matrix().transform_rectangle(bounds(context.mc));
    const auto pixels = [](std::int64_t twips) { return static_cast<double>(twips) / 20.0; };
    context.send_player_notification(TextInputWanted{
        .password = data().has(EditTextFlag::PASSWORD),
        .x = pixels(area.x_min.value),
        .y = pixels(area.y_min.value),
        .width = pixels(std::int64_t{area.x_max.value} - area.x_min.value),
        .height = pixels(std::int64_t{area.y_max.value} - area.y_min.value),
    });
    return;
  }
  commit_preedit(context);
  if (!display_object::is_avm2_movie(object_)) set_selection(context.mc, std::nullopt);
  context.send_player_notification(TextInputEnded{});
}

void EditText::select_all_on_focus(UpdateContext& context, std::optional<DisplayObject> focused) {
  if (!focused) return;
  const auto field = EditText::from(*focused);
  if (!field || display_object::is_avm2_movie(*focused)) return;
  field->set_selection(context.mc, TextSelection{0, field->text().len(), blink_epoch(&context.clock)});
}

}  // namespace kestrune

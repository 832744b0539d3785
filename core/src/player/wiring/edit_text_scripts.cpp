// What typing into a field tells the player's scripts: AVM1 fields write
// their variable and broadcast "onChanged" to their listeners (themselves
// first); AS3 fields raise "textInput" before the text goes in and "change"
// after, through the display list's event dispatch.
#include "core/avm1/activation.hpp"
#include "core/avm1/display/edit_text_binding.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "render/null_backend.hpp"

namespace kestrune::edit_text_player {

namespace {

class PlayerTextScripts final : public EditTextScripts {
public:
  explicit PlayerTextScripts(UpdateContext& context) : context_(context) {}

  bool text_input_event(EditText field, wstr::WStr text) override {
    DisplayContext display = display_object::display_context(context_);
    if (!display.hooks.dispatch_text_event) return true;
    return !display.hooks.dispatch_text_event(display, field.as_display_object(), "textInput", text);
  }

  void text_changed(EditText field) override {
    const DisplayObject object = field.as_display_object();
    if (object.get().has_avm2_object) {
      DisplayContext display = display_object::display_context(context_);
      if (display.hooks.dispatch_event) display.hooks.dispatch_event(display, object, "change");
      // AS3 fields bind no variable: nothing to propagate.
      return;
    }
    avm1::PlayerContext player(context_);
    avm1::Context& cx = player.get();
    const std::uint8_t version = display_object::swf_version(object);
    avm1::Environment& env = cx.avm1.environment(version);
    avm1::Activation activation(cx, avm1::ActivationIdentifier::root("[Propagate Text Binding]"), version,
                                env.global_scope, cx.avm1.constant_pool(), avm1::handle_of(object),
                                avm1::Value(env.global()));
    avm1::propagate_text_binding(activation, field);
    if (const auto script_object = avm1::Object::from_handle(object.get().avm1_object)) {
      const avm1::Value args[] = {avm1::Value(cx.common().str_onChanged()), avm1::Value(*script_object)};
      (void)script_object->call_method(activation, cx.common().str_broadcastMessage(), args,
                                       avm1::ExecutionReason::Special);
    }
  }

private:
  UpdateContext& context_;
};

// A clip that has just got its AVM1 object may be what a waiting field's
// variable names: the field binds now, without writing its text out.
bool retry_waiting_binding(DisplayContext& display, DisplayObject field, DisplayObject clip) {
  if (!display.update) return false;
  avm1::PlayerContext player(*display.update);
  avm1::Context& cx = player.get();
  const std::uint8_t version = display_object::swf_version(clip);
  avm1::Environment& env = cx.avm1.environment(version);
  avm1::Activation activation(cx, avm1::ActivationIdentifier::root("[Display Object]"), version, env.global_scope,
                              cx.avm1.constant_pool(), avm1::handle_of(clip), avm1::Value(env.global()));
  return avm1::try_bind_text_field_variable(activation, EditText::expect(field), false);
}

void construct_avm1_text_field(DisplayContext& display, DisplayObject field) {
  if (!display.update) return;
  avm1::PlayerContext player(*display.update);
  avm1::make_text_field_object(player.get(), EditText::expect(field), display.unbound_text_fields);
}

std::optional<PlayerText> lend_player_text(DisplayContext& display) {
  if (!display.update) return std::nullopt;
  return PlayerText{layout_context(*display.update), display.update->library};
}

// A field whose box a script resized lays its text out with the update's fonts.
void relayout_text(DisplayContext& display, DisplayObject field) {
  if (!display.update) return;
  html::LayoutContext layout = layout_context(*display.update);
  EditText::expect(field).relayout(layout);
}

}  // namespace

void install_hooks(DisplayHooks& hooks) {
  if (!hooks.relayout_text) hooks.relayout_text = relayout_text;
  if (!hooks.try_bind_text_field) hooks.try_bind_text_field = retry_waiting_binding;
  if (!hooks.construct_avm1_text_field) hooks.construct_avm1_text_field = construct_avm1_text_field;
  if (!hooks.player_text) hooks.player_text = lend_player_text;
  if (!hooks.handle_text_field_event) hooks.handle_text_field_event = handle_clip_event;
}

// Called after every update, the first ones before the stage exists.
void settle_layouts(UpdateContext& context) {
  std::vector<DisplayObject>& waiting = context.display.stale_text_layouts;
  if (waiting.empty()) return;
  html::LayoutContext layout = layout_context(context);
  const std::vector<DisplayObject> stale = std::move(waiting);
  waiting.clear();
  for (const DisplayObject field : stale) EditText::expect(field).settle_layout(layout);
}

html::LayoutContext layout_context(UpdateContext& context) {
  // An update lends no render backend. Only device fonts would register
  // glyph shapes with one while laying out, and the user-interface backend
  // of this system offers none.
  static render::NullRenderer no_renderer{render::ViewportDimensions{}};
  return html::LayoutContext{context.mc, context.library, context.ui, no_renderer, &context.clock};
}

void text_input(UpdateContext& context, EditText field, std::string_view text) {
  html::LayoutContext layout = layout_context(context);
  PlayerTextScripts scripts(context);
  field.text_input(layout, scripts, text);
}

void commit_preedit(UpdateContext& context, EditText field) {
  html::LayoutContext layout = layout_context(context);
  PlayerTextScripts scripts(context);
  field.commit_preedit(layout, scripts);
}

}  // namespace kestrune::edit_text_player

// AVM1 text fields: their script object, the variable a field shows, and
// the broadcaster every field is of itself. A field's text and its variable
// follow each other: binding reads the variable into the text (or the text
// into a variable that does not exist yet), typing writes the text out, and
// the object model hands assignments to the variable back to the field.
#include "core/avm1/display/edit_text_binding.hpp"

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/as_broadcaster.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/display_object/edit_text.hpp"

namespace kestrune::avm1 {

namespace {

constexpr std::string_view LOG_TARGET = "kestrune_core::display_object::edit_text";

// Where a field's variable may live: an AVM1 clip, button, text field or
// video that is not the stage and not part of an ActionScript 3 movie.
bool can_hold_variables(std::optional<DisplayObject> object) {
  // An absent parent gives false, so a caller may pass base.parent unchecked and dereference it
  // once this returns true.
  return object && object->kind != DisplayObjectKind::Stage && !display_object::is_avm2_movie(*object);
}

// Kinds on which try_bind_text_field_variable will register a binding. A path that leads to
// another kind of display object leaves the field unbound.
bool carries_bindings(DisplayObjectKind kind) {
  return kind == DisplayObjectKind::MovieClip || kind == DisplayObjectKind::Avm1Button ||
         kind == DisplayObjectKind::EditText || kind == DisplayObjectKind::Video;
}

// The display list a running activation works on; none when the machine
// runs over a host of its own.
DisplayContext* display_of(Activation& activation) {
  // The pointer form of the cast gives null for another type of host, so the result must be tested
  // before use.
  auto* host = dynamic_cast<avm1::DisplayListHost*>(&activation.context().display);
  return host ? &host->display() : nullptr;
}

// What the player lends text behind that display list; none outside a player.
std::optional<PlayerText> player_text_of(Activation& activation) {
  DisplayContext* display = display_of(activation);
  return display ? player_text(*display) : std::nullopt;
}

std::uint8_t version_of(const EditText& field) { return display_object::swf_version(field.as_display_object()); }

// Clears the firing flag however the propagation ends.
class FiringGuard {
public:
  // The guard keeps a reference to the field and not a copy, so the field object passed in must
  // outlive it.
  FiringGuard(gc::Mutation& mc, const EditText& field) : mc_(mc), field_(field) { set(true); }
  ~FiringGuard() { set(false); }
  FiringGuard(const FiringGuard&) = delete;
  FiringGuard& operator=(const FiringGuard&) = delete;

private:
  void set(bool on) {
    auto& flags = field_.data_mut(mc_).flags;
    // The complement is computed as an int, so the result is narrowed back to the 16-bit flag
    // word. The other flags keep their values.
    flags = on ? (flags | EditTextFlag::FIRING_VARIABLE_BINDING)
               : static_cast<std::uint16_t>(flags & ~EditTextFlag::FIRING_VARIABLE_BINDING);
  }
  gc::Mutation& mc_;
  const EditText& field_;
};

// Turns the field's script object into a broadcaster and then makes that object its own first
// listener. The broadcaster set-up has to run before _listeners is read. Failures stay in here, as
// nothing is returned to the caller.
void init_text_field_listeners(Activation& activation, EditText field) {
  const DisplayObject self = field.as_display_object();
  const auto object = Object::from_handle(self.get().avm1_object);
  if (!object) return;
  Context& context = activation.context();
  const Environment& env = context.avm1.environment(version_of(field));
  as_broadcaster::initialize_internal(context.strings, env.broadcasters, *object, env.prototypes.array);
  const CommonStrings& common = context.common();
  const auto listeners_value = object->get(activation, common.str_u_listeners());
  if (!listeners_value || !listeners_value->is_object()) return;
  const Object listeners = listeners_value->as_object_unchecked();
  const auto length = listeners.get(activation, common.str_length());
  const auto count = length ? length->to_number(activation) : Result<double>(std::unexpected(length.error()));
  // A failed read of the length is carried into count, so an error, NaN and a length other than 0
  // take the same way out. Slot 0 is written only when the list is empty, so no listener is
  // overwritten.
  if (!count || *count != 0.0) {
    base::log::warn(LOG_TARGET, "_listeners should be empty");
    return;
  }
  (void)listeners.set(activation, AvmString::new_static(context.mc, "0"), Value(*object));
}

// Tries the new field first and then the fields still waiting, since the display object their
// variable belongs to may exist by now.
void bind_text_field_after_object(Context& context, EditText field, std::vector<DisplayObject>& unbound) {
  const DisplayObject self = field.as_display_object();
  const std::uint8_t version = version_of(field);
  Environment& env = context.avm1.environment(version);
  Activation activation(context, ActivationIdentifier::root("[Display Object]"), version, env.global_scope,
                        context.avm1.constant_pool(), handle_of(self), Value(env.global()));
  // The new field exchanges its text with the variable. Retried fields pass false and are only
  // linked, without that exchange.
  if (!try_bind_text_field_variable(activation, field, true)) unbound.push_back(self);
  // Whoever binds leaves the list; the last entry takes its place and is tried next.
  std::size_t i = 0;
  // With A, B and C waiting and A bound, the list becomes C, B while i stays 0, so C is tried
  // next. The index moves on only past a field that failed.
  while (i < unbound.size()) {
    if (try_bind_text_field_variable(activation, EditText::expect(unbound[i]), false)) {
      unbound[i] = unbound.back();
      unbound.pop_back();
    } else {
      ++i;
    }
  }
  init_text_field_listeners(activation, field);
}

}  // namespace

// Makes the script object if the field has none of either kind, then binds in both cases. The
// object must be stored in the node before binding, because init_text_field_listeners reads it
// there and does nothing without it.
void make_text_field_object(Context& context, EditText field, std::vector<DisplayObject>& unbound) {
  const DisplayObject self = field.as_display_object();
  if (!self.get().avm1_object && !self.get().has_avm2_object) {
    Environment& env = context.avm1.environment(version_of(field));
    const Object made = Object::make(context.strings, Value(env.prototypes.text_field),
                                     NativeObject(native::TextField{handle_of(self)}));
    auto& node = self.write(context.mc);
    node.avm1_object = made;
    node.has_avm1_object = true;
  }
  bind_text_field_after_object(context, field, unbound);
}

// True means there is nothing to wait for: the field is bound or names no variable. False lets the
// caller keep the field in its unbound list and try later. On success the owner's list names the
// field and bound_to names the owner; set_text_field_variable needs both to undo the link.
bool try_bind_text_field_variable(Activation& activation, EditText field, bool set_initial_value) {
  const DisplayObject self = field.as_display_object();
  const auto& variable = self.get().variable_name;
  if (!variable) return true;
  std::optional<DisplayObject> base = self.get().base.parent;
  if (!can_hold_variables(base)) return false;
  // Buttons are passed over, so a field in a button in a clip looks up its variable from the clip.
  // Each step is checked again, as the climb can reach the stage or run out of parents.
  while (base->kind == DisplayObjectKind::Avm1Button) {
    base = base->get().base.parent;
    if (!can_hold_variables(base)) return false;
  }

  Context& context = activation.context();
  gc::Mutation& mc = context.mc;
  const DisplayHandle base_handle = handle_of(*base);
  // With DisplayListHost this call can create the clip's script object, so binding does not depend
  // on a script having used the clip before.
  const auto base_object = context.display.avm1_object(base_handle);
  if (!base_object) return false;
  const std::uint8_t version = version_of(field);
  Environment& env = context.avm1.environment(version);
  const auto scope = mc.make<Scope>(*base_object, env.global_scope, ScopeClass::Target);
  Activation binding(context, activation.id().child("[Text Field Binding]"), version, scope,
                     context.avm1.constant_pool(), base_handle, Value(*base_object));
  const auto resolved = binding.resolve_variable_path(base_handle, AvmString::new_wstr(mc, variable->as_wstr()));
  if (!resolved || !*resolved) return false;
  const auto [target, name] = **resolved;

  // An existing variable wins: if it holds 5, the field shows 5. If it is missing and the field
  // shows abc, it is set to abc, while an empty field creates nothing. A value that cannot be
  // converted shows as empty text.
  if (set_initial_value) {
    if (target.has_property(binding, name)) {
      const auto value = target.get(binding, name);
      const auto text = value ? value->to_string(binding) : Result<AvmString>(std::unexpected(value.error()));
      if (auto player = player_text_of(activation))
        field.set_html_text(player->layout, text ? text->as_wstr() : wstr::WStr());
    } else if (!field.text().is_empty()) {
      (void)target.set(binding, name, Value(AvmString::new_wstr(mc, field.text())));
    }
  }

  // Only a display object can carry the binding. A path that ends in a plain object returns false
  // here, after the exchange of initial values has already taken place.
  const auto holder = target.as_display_object();
  if (!holder) return false;
  const DisplayObject owner = display_object_of(*holder);
  if (!carries_bindings(owner.kind)) return false;
  auto bindings = display_object::text_field_bindings_mut(mc, owner);
  if (!bindings) return false;
  (*bindings)->push_back(TextFieldBinding{self, name.as_wstr().to_owned()});
  self.write(mc).bound_to = owner;
  return true;
}

void propagate_text_binding(Activation& activation, EditText field) {
  const DisplayObject self = field.as_display_object();
  // If setting the variable leads back here for the same field, the nested call stops at this
  // test, which ends the cycle.
  if (field.data().has(EditTextFlag::FIRING_VARIABLE_BINDING)) return;
  gc::Mutation& mc = activation.mc();
  // Made only after the test above: a nested call with its own guard would clear the flag while
  // the outer one still runs. The early returns below clear it through the destructor.
  const FiringGuard firing(mc, field);
  const auto& variable = self.get().variable_name;
  const auto parent = self.get().base.parent;
  if (!variable || !parent || display_object::is_avm2_movie(*parent)) return;
  const DisplayHandle parent_handle = handle_of(*parent);
  const auto resolved = activation.resolve_variable_path(parent_handle, AvmString::new_wstr(mc, variable->as_wstr()));
  if (!resolved || !*resolved) return;
  const auto [target, name] = **resolved;
  // The text is copied into a script string before the child frame starts, so script run by the
  // assignment cannot alter what is written.
  const AvmString text = AvmString::from_wstring(mc, field.html_text());
  activation.run_with_child_frame_for_display_object(
      "[Propagate Text Binding]", parent_handle, version_of(field),
      [&](Activation& child) { (void)target.set(child, name, Value(text)); });
}

// The order matters: undo the old link, restore the initial text, store the new name, then bind.
// An absent name leaves the field without a variable, and the last step then does nothing.
void set_text_field_variable(Activation& activation, EditText field, std::optional<wstr::WStr> name) {
  const DisplayObject self = field.as_display_object();
  gc::Mutation& mc = activation.mc();
  std::optional<PlayerText> player = player_text_of(activation);
  // The owner is copied out of the node, so it stays usable after bound_to is reset on the next
  // line.
  if (const auto owner = self.get().bound_to) {
    self.write(mc).bound_to.reset();
    if (auto bindings = display_object::text_field_bindings_mut(mc, *owner))
      std::erase_if(**bindings, [&](const TextFieldBinding& b) { return b.text_field == self; });
  } else if (player) {
    std::erase(display_of(activation)->unbound_text_fields, self);
  }
  // Binding below may copy the field's text into a new variable. Resetting first makes that the
  // field's initial text and not what the former variable left in it.
  if (player) {
    const auto& initial = field.data().static_data->initial_text;
    field.set_text(player->layout, initial ? initial->as_wstr() : wstr::WStr());
  }
  self.write(mc).variable_name = name ? std::optional(name->to_owned()) : std::nullopt;
  (void)try_bind_text_field_variable(activation, field, true);
}

}  // namespace kestrune::avm1

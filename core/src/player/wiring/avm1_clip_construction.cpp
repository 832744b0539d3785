// A new AVM1 clip's script object, init object and constructor, and the clip
// events' queued work, for the display list's hooks.
#include "core/player/wiring/avm1_clip_construction.hpp"

#include <algorithm>
#include <array>

#include "core/avm1/action_queue.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/mouse_method_names.hpp"
#include "core/avm1/native_object.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/avm1/script_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::avm1 {

namespace {

// Runs work(context, display) with the script machine: the one the display
// list is lent to while a script runs, or one made over the player. A
// display list outside a player has none, and nothing runs.
template <class Work>
void with_script_context(DisplayContext& display, Work&& work) {
  if (display.avm1) {
    work(*display.avm1, display);
    return;
  }
  if (!display.update) return;
  PlayerContext player(*display.update);
  work(player.get(), player.host().display());
}

// Copies the init object's enumerable properties onto the clip's object, in
// the order get_keys lists them or in reverse; failed reads are skipped and
// failed writes dropped.
void copy_init_object(Activation& activation, Object init_object, Object target, bool reversed) {
  std::vector<AvmString> keys = init_object.get_keys(activation, false);
  if (reversed) std::reverse(keys.begin(), keys.end());
  for (const AvmString& key : keys) {
    auto value = init_object.get(activation, key);
    if (value) (void)target.set(activation, key, *value);
  }
}

// A script made an instance of a registered symbol: the clip's object takes
// the class's prototype and the constructor runs at once.
void construct_registered(Context& context, DisplayContext& display, MovieClip clip, Object constructor,
                          const std::optional<Object>& init_object, bool run_frame) {
  const DisplayObject self = clip.as_display_object();
  const DisplayHandle handle = handle_of(self);
  Activation activation = clip_activation(context, "[Construct]", handle, display_object::swf_version(self));
  auto prototype = constructor.get(activation, activation.common().str_prototype());
  if (!prototype) return;
  auto prototype_object = prototype->coerce_to_object(activation);
  if (!prototype_object) return;
  const Object object = Object::make(context.strings, Value(*prototype_object),
                                     NativeObject(native::MovieClip{handle}));
  DisplayObjectNode& node = self.write(context.mc);
  node.avm1_object = object;
  node.has_avm1_object = true;
  if (run_frame) clip.run_frame_avm1(display);
  if (init_object) copy_init_object(activation, *init_object, object, true);
  (void)constructor.construct_on_existing(activation, object, {});
}

// The clip's object with the MovieClip prototype of its environment, as the
// display host makes it (no script runs, so no whole script machine).
std::optional<Object> movie_clip_object(DisplayContext& display, DisplayObject clip) {
  UpdateContext& update = *display.update;
  StringContext strings{update.mc, update.strings};
  DisplayListHost host(display, strings, update.avm1_display, update.stage, update.renderer);
  return host.avm1_object(handle_of(clip));
}

void construct_clip(DisplayContext& display, DisplayObject self, const std::optional<Avm1ObjectHandle>& init_handle,
                    Instantiator instantiated_by, bool run_frame) {
  const auto clip = MovieClip::from(self);
  if (!clip || !display.update) return;
  const std::optional<Object> init_object = Object::from_handle(init_handle);
  UpdateContext& update = *display.update;
  const DisplayHandle handle = handle_of(self);
  const std::uint8_t version = display_object::swf_version(self);
  std::optional<Object> constructor;
  if (const auto& name = clip->shared()->exported_name)
    constructor = update.avm1.registered_constructor(version, name->as_wstr());
  if (instantiated_by != Instantiator::Movie && constructor) {
    with_script_context(display, [&](Context& context, DisplayContext& on) {
      construct_registered(context, on, *clip, *constructor, init_object, run_frame);
    });
    return;
  }
  const auto object = movie_clip_object(display, self);
  if (!object) return;
  if (run_frame) clip->run_frame_avm1(display);
  if (init_object) {
    with_script_context(display, [&](Context& context, DisplayContext&) {
      Activation activation = clip_activation(context, "[Init]", handle, version);
      copy_init_object(activation, *init_object, *object, false);
    });
  }
  std::vector<SwfSlice> construct_events;
  for (const ClipEventHandler& handler : clip->data().clip_event_handlers) {
    if ((handler.events & swf::ClipEventFlag::INITIALIZE) != 0)
      update.action_queue.queue_action(handle, action_type::Initialize{handler.action_data}, false);
    if ((handler.events & swf::ClipEventFlag::CONSTRUCT) != 0) construct_events.push_back(handler.action_data);
  }
  update.action_queue.queue_action(handle, action_type::Construct{constructor, std::move(construct_events)}, false);
}

void queue_clip_action(DisplayContext& display, DisplayObject clip, const SwfSlice& code, bool is_unload) {
  if (!display.update) return;
  display.update->action_queue.queue_action(handle_of(clip), action_type::Normal{code}, is_unload);
}

void queue_clip_method(DisplayContext& display, DisplayObject clip, std::string_view method, bool is_unload) {
  const auto object = Object::from_handle(clip.get().avm1_object);
  if (!display.update || !object) return;
  const AvmString name = AvmString::new_static(display.mc, method);
  display.update->action_queue.queue_action(handle_of(clip), action_type::Method{*object, name, {}}, is_unload);
}

// The methods that make a clip a button, in the order they are looked for;
// common strings, so that the pick, run after every update, allocates none.
constexpr std::array<AvmString (CommonStrings::*)() const, 7> kMouseMethods{
    &CommonStrings::str_onDragOver, &CommonStrings::str_onDragOut,  &CommonStrings::str_onPress,
    &CommonStrings::str_onRelease,  &CommonStrings::str_onReleaseOutside, &CommonStrings::str_onRollOut,
    &CommonStrings::str_onRollOver,
};
static_assert(kMouseMethods.size() == avm1::kMouseMethodNames.size());

// Whether a child of the clip bears a mouse method's name (a child is found
// by name as the clip's property is).
bool has_child_named_like_a_mouse_method(DisplayObject clip) {
  const auto container = DisplayObjectContainer::from(clip);
  if (!container) return false;
  const ChildContainer& children = container->raw_container();
  const auto named = [](DisplayObject child) {
    const auto& name = child.get().base.name;
    return name && avm1::is_mouse_method_name(name->as_wstr());
  };
  for (const DisplayObject& child : children.render_list())
    if (named(child)) return true;
  for (const auto& [depth, child] : children.depth_list)
    if (named(child)) return true;
  return false;
}

bool has_mouse_methods(DisplayContext& display, DisplayObject clip) {
  const auto object = Object::from_handle(clip.get().avm1_object);
  if (!object) return false;
  // No object was ever given such a method and no child bears such a name:
  // no lookup can find one.
  if (!avm1::mouse_method_property_made() && !has_child_named_like_a_mouse_method(clip)) return false;
  bool found = false;
  with_script_context(display, [&](Context& context, DisplayContext&) {
    const DisplayObject root = display_object::avm1_root(clip);
    Activation activation = clip_activation(context, "[Mouse Pick]", handle_of(root),
                                            display_object::swf_version(root));
    for (const auto method : kMouseMethods) {
      if (object->has_property(activation, (activation.common().*method)())) {
        found = true;
        return;
      }
    }
  });
  return found;
}

}  // namespace

void install_clip_hooks(DisplayHooks& hooks) {
  if (!hooks.construct_avm1_clip) hooks.construct_avm1_clip = construct_clip;
  if (!hooks.queue_avm1_clip_action) hooks.queue_avm1_clip_action = queue_clip_action;
  if (!hooks.queue_avm1_method) hooks.queue_avm1_method = queue_clip_method;
  if (!hooks.avm1_has_mouse_methods) hooks.avm1_has_mouse_methods = has_mouse_methods;

  if (!hooks.dispatch_unload) {
    hooks.dispatch_unload = [](DisplayContext& display, DisplayObject object) {
      if (const auto clip = MovieClip::from(object)) clip->dispatch_clip_event(display, ClipEventKind::Unload);
    };
  }
}

}  // namespace kestrune::avm1

/*
 * Answers AVM1 requests about the stage, focus, text selection, sounds and sandbox from the
 * player's update state. Handles are first turned back into display objects, and where an
 * operation needs a certain kind, the object is tested for it: another kind gives an empty result
 * or no effect. Stage changes go through the stage functions together with the viewport or the UI
 * backend, while sound loading is handed to the navigator as a future.
 */
#include "core/player/wiring/avm1_system_host.hpp"

#include "core/avm1/display_list_host.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/handles.hpp"
#include "core/display_object/interactive.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/stage.hpp"
#include "core/player/focus_tracker.hpp"
#include "core/player/sound_loads.hpp"

namespace kestrune::avm1 {

void UpdateSystemHost::set_scale_mode(ScaleMode mode) {
  stage::set_scale_mode(display_, update_.stage, mode, update_.viewport);
}

void UpdateSystemHost::set_align(wstr::WStr letters) {
  stage::set_align(display_, update_.stage, letters, update_.viewport);
}

// A refusal of the UI backend changes nothing and is not logged.
void UpdateSystemHost::set_display_state(wstr::WStr name) {
  stage::set_display_state(display_, update_.stage, name, false, update_.ui);
}

std::pair<std::uint32_t, std::uint32_t> UpdateSystemHost::stage_size() const {
  const auto& record = display_.stage.get().stage;
  // Without a stage record both dimensions read as 0.
  if (!record) return {0, 0};
  return {record->stage_width, record->stage_height};
}

std::optional<DisplayHandle> UpdateSystemHost::focus() const {
  if (!display_.focus) return std::nullopt;
  return handle_of(*display_.focus);
}

void UpdateSystemHost::set_focus(std::optional<DisplayHandle> object) {
  // No handle and a handle to an object that is not interactive end up the same: the tracker gets
  // an empty target.
  const auto target = object ? InteractiveObject::from(display_object_of(*object)) : std::nullopt;
  FocusTracker(update_).set_focus(target, false);
}

bool UpdateSystemHost::focus_enabled(DisplayHandle clip) const {
  const auto object = MovieClip::from(display_object_of(clip));
  return object && object->focus_enabled(display_);
}

std::optional<FieldSelection> UpdateSystemHost::text_selection(DisplayHandle field) const {
  const DisplayObject object = display_object_of(field);
  if (object.kind != DisplayObjectKind::EditText) return std::nullopt;
  const auto& selection = EditText::expect(object).data().selection;
  // A text field with no selection gives the same empty result as an object that is not a text
  // field.
  if (!selection) return std::nullopt;
  return FieldSelection{selection->from, selection->to};
}

void UpdateSystemHost::set_text_selection(DisplayHandle field, std::uint32_t from, std::uint32_t to) {
  const DisplayObject object = display_object_of(field);
  if (object.kind != DisplayObjectKind::EditText) return;
  // The two positions are passed on as given, neither sorted nor clamped here.
  EditText::expect(object).set_selection(display_.mc, TextSelection{from, to, {}});
}

SoundTransform UpdateSystemHost::sound_transform(DisplayHandle object) const {
  return display_object_of(object).get().base.sound_transform;
}

void UpdateSystemHost::set_sound_transform(DisplayHandle object, const SoundTransform& transform) {
  display_object_of(object).write(display_.mc).base.sound_transform = transform;
}

// Movies are read from local files by the screensaver's host.
SandboxType UpdateSystemHost::sandbox_type(DisplayHandle clip) const {
  // Every movie carries the sandbox of its URL; a clip without one is trusted.
  const auto& movie = display_object_of(clip).get().movie;
  return movie ? movie->sandbox_type : SandboxType::LocalTrusted;
}

// The name is looked up in the library of the clip's own movie, so the clip passed in decides
// which exports can be found.
std::optional<SoundHandle> UpdateSystemHost::exported_sound(DisplayHandle clip, wstr::WStr name) const {
  const auto& movie = display_object_of(clip).get().movie;
  if (!movie) return std::nullopt;
  const MovieLibrary* library = update_.library.library_for_movie(movie);
  if (!library) return std::nullopt;
  const auto found = library->character_by_export_name(name);
  // An export of this name that is not a sound counts as not found.
  if (!found || found->second->tag != CharacterTag::Sound) return std::nullopt;
  return found->second->sound_handle;
}

bool UpdateSystemHost::load_sound(Object sound, const std::string& url, bool streaming) {
  Request request;
  request.url = url;
  update_.navigator.spawn_future(sound_loads::spawn_sound_loader(update_, sound, std::move(request), streaming));
  // True says only that the load was handed over; its outcome is not known yet.
  return true;
}

}  // namespace kestrune::avm1

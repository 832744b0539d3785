/*
 * Carries out what the AVM1 machine asks of the display list. Methods that take an opaque handle
 * turn it back into a display object with display_object_of, then read its node or pass it to the
 * display_object and MovieClip functions; objects found go back out through handle_of. Script
 * objects for clips, buttons and videos are made on first request from prototypes that
 * DisplayListState::from_globals collected, so that state has to be filled beforehand for them to
 * get their class. Assignments to variables come in through update_bound_text_fields, which passes
 * the new value to the text fields linked by edit_text_binding.cpp. Focus settings live in the
 * shared state beside the prototypes, and not in the nodes.
 */
#include "core/avm1/display_list_host.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/avm1/activation.hpp"
#include "core/avm1/native_object.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/clone.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::avm1 {

namespace {

// The own value of a property, without getters, watchers or the chain: what
// the built-in set-up stored.
std::optional<Object> own_object(Object object, std::string_view name) {
  // A missing property, a virtual one and a value that is not an object all give the same empty
  // result, so the caller need not tell them apart.
  const auto data = object.cell().borrow();
  const Property* property = data->properties.get(wstr::WStr::from_latin1(name), true);
  if (!property || property->is_virtual() || !property->value.is_object()) return std::nullopt;
  return property->value.as_object_unchecked();
}

// Goes from the global object to the constructor and from there to its prototype. If either step
// finds nothing the result is empty, and avm1_object then falls back to the Object prototype.
std::optional<Object> class_prototype(Object global, std::string_view class_name) {
  const auto constructor = own_object(global, class_name);
  if (!constructor) return std::nullopt;
  return own_object(*constructor, "prototype");
}

// Whether the object's parent makes it a root of its own (a level, or a
// clip placed by ActionScript 3 content).
bool is_root_like(DisplayObject object) {
  // An object with no parent at all counts as a root too, so slash_path gives a detached object
  // the path "/".
  const auto parent = object.get().base.parent;
  return !parent || parent->kind == DisplayObjectKind::Stage || display_object::is_avm2_movie(*parent);
}

}  // namespace

// The handle must refer to a display object node. The kind is read from the node itself, so the
// pair returned here agrees with it.
DisplayObject display_object_of(DisplayHandle handle) {
  const auto node = handle.object.cast<DisplayObjectNode>();
  return DisplayObject{node->kind, node};
}

// Stores the prototypes found at the time of the call. A script that later replaces the global
// MovieClip, for example, does not change what is kept here.
DisplayListState DisplayListState::from_globals(Avm1& avm1) {
  DisplayListState state;
  // Slot 0 is filled from the environment for version 6 and slot 1 from the one for version 7. The
  // choice of slot in avm1_object must match this.
  for (std::size_t i = 0; i < state.prototypes.size(); ++i) {
    const Object global = avm1.environment(i == 0 ? 6 : 7).global();
    Prototypes& p = state.prototypes[i];
    p.movie_clip = class_prototype(global, "MovieClip");
    p.button = class_prototype(global, "Button");
    p.video = class_prototype(global, "Video");
    p.object = class_prototype(global, "Object");
  }
  return state;
}

DisplayObjectKind DisplayListHost::kind(DisplayHandle object) const { return display_object_of(object).kind; }

// Returns the object stored in the node, or makes and stores one. Because it is stored, later
// calls give the same object, and properties that scripts set on it are kept. Though const, the
// method can therefore write to the node.
std::optional<Object> DisplayListHost::avm1_object(DisplayHandle handle) const {
  const DisplayObject object = display_object_of(handle);
  const DisplayObjectNode& node = object.get();
  if (node.avm1_object) return Object::from_handle(*node.avm1_object);
  // Text fields make theirs when they are constructed; the stage and the
  // other kinds have none.
  const DisplayObjectKind k = object.kind;
  if (k != DisplayObjectKind::MovieClip && k != DisplayObjectKind::Avm1Button && k != DisplayObjectKind::Video)
    return std::nullopt;
  if (display_object::is_avm2_movie(object)) return std::nullopt;
  // A movie of version 6 or lower takes slot 0, and version 7 or higher takes slot 1.
  const auto& protos = state_.prototypes[display_object::swf_version(object) > 6 ? 1 : 0];
  std::optional<Object> proto = k == DisplayObjectKind::MovieClip    ? protos.movie_clip
                                : k == DisplayObjectKind::Avm1Button ? protos.button
                                                                     : protos.video;
  // A class that was not found leaves the object with the plain Object prototype. If that is
  // missing as well, the object is made without one.
  if (!proto) proto = protos.object;
  const NativeObject payload = k == DisplayObjectKind::MovieClip    ? NativeObject(native::MovieClip{handle})
                               : k == DisplayObjectKind::Avm1Button ? NativeObject(native::Button{handle})
                                                                    : NativeObject(native::Video{handle});
  const Object made = Object::make(strings_, proto ? std::optional<Value>(Value(*proto)) : std::nullopt, payload);
  DisplayObjectNode& written = object.write(display_.mc);
  written.avm1_object = made;
  written.has_avm1_object = true;
  return made;
}

// Called with a variable's new value to show it in the fields bound to that name on this object.
// It works in two passes, first collecting the matching fields and then setting their text. An
// object without bindings is no error.
Result<void> DisplayListHost::update_bound_text_fields(Activation& activation, DisplayHandle handle, AvmString name,
                                                       Value value) {
  // The matches are copied into a list of their own, and the inner block ends the access to the
  // bindings before to_string runs. That conversion can run script, which may bind or unbind
  // fields.
  std::vector<DisplayObject> fields;
  {
    const auto bindings = display_object::text_field_bindings(display_object_of(handle));
    if (!bindings) return {};
    const bool case_sensitive = activation.is_case_sensitive();
    for (const TextFieldBinding& binding : **bindings) {
      const wstr::WStr bound = binding.variable_name.as_wstr();
      // Without case sensitivity a field bound to Score also follows an assignment to score; with
      // it the two are different variables.
      if (case_sensitive ? bound == name.as_wstr() : bound.eq_ignore_case(name.as_wstr()))
        fields.push_back(binding.text_field);
    }
  }
  // Leaving here avoids converting a value that no field shows, and with it any script the
  // conversion would run.
  if (fields.empty()) return {};
  const auto text = value.to_string(activation);
  if (!text) return std::unexpected(text.error());
  std::optional<PlayerText> player = player_text(display_);
  // Without a player there is no layout to set text with, so the fields stay as they are and the
  // call still succeeds.
  if (!player) return {};
  for (const DisplayObject field : fields) EditText::expect(field).set_html_text(player->layout, text->as_wstr());
  return {};
}

AvmString DisplayListHost::path(gc::Mutation& mc, DisplayHandle object) const {
  return AvmString::from_wstring(mc, display_object::path(display_object_of(object)));
}

// An object waiting for removal already counts as removed here, whereas is_avm1_removed reports
// only the completed state.
bool DisplayListHost::is_removed(DisplayHandle object) const {
  const auto& base = display_object_of(object).get().base;
  return base.has(display_flags::avm1_removed) || base.has(display_flags::avm1_pending_removal);
}

bool DisplayListHost::is_avm1_removed(DisplayHandle object) const {
  return display_object_of(object).get().base.has(display_flags::avm1_removed);
}

std::optional<DisplayHandle> DisplayListHost::avm1_parent(DisplayHandle object) const {
  const auto parent = display_object::avm1_parent(display_object_of(object));
  if (!parent) return std::nullopt;
  return handle_of(*parent);
}

std::optional<DisplayHandle> DisplayListHost::avm1_root(DisplayHandle object) const {
  return handle_of(display_object::avm1_root(display_object_of(object)));
}

// An object that can have no children and a container without a match both give an empty result.
std::optional<DisplayHandle> DisplayListHost::child_by_name(DisplayHandle container, wstr::WStr name,
                                                            bool case_sensitive) const {
  const DisplayObject object = display_object_of(container);
  if (!object.get().children) return std::nullopt;
  const auto child = display_object::child_by_name(object, name, case_sensitive);
  if (!child) return std::nullopt;
  return handle_of(*child);
}

// The render list runs from back to front, so it is walked in reverse. Children without a name are
// left out: for a, an unnamed one and c in drawing order the result is c, a.
std::vector<AvmString> DisplayListHost::child_names_topmost_first(DisplayHandle container) const {
  std::vector<AvmString> names;
  const DisplayObject object = display_object_of(container);
  if (!object.get().children) return names;
  const RenderList& list = object.get().children->render_list();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (const auto& name = it->get().base.name) names.push_back(AvmString::new_wstr(display_.mc, name->as_wstr()));
  }
  return names;
}

// Finds the level as seen from the activation's base clip, or makes an empty clip for it. The new
// clip takes over the base clip's movie.
DisplayHandle DisplayListHost::get_or_create_level(Activation& activation, std::int32_t level) {
  const DisplayObject base = display_object_of(activation.base_clip());
  if (const auto found = display_object::get_level(base, level)) return handle_of(*found);
  // The level goes into the base clip's nearest stage or loader display, or
  // its topmost ancestor when it has neither.
  DisplayObject holder = base;
  // The holder moves up with each step, so it ends as the stage or loader display where the loop
  // breaks, or as the last ancestor when the parents run out. A base clip with no parent remains
  // the holder itself.
  for (auto parent = base.get().base.parent; parent; parent = parent->get().base.parent) {
    holder = *parent;
    if (parent->kind == DisplayObjectKind::Stage || parent->kind == DisplayObjectKind::LoaderDisplay) break;
  }
  gc::Mutation& mc = display_.mc;
  const DisplayObject clip = MovieClip::new_empty(mc, base.get().movie).as_display_object();
  // The depth is stored before the default name is set, because that call receives the clip but
  // not the level.
  clip.write(mc).base.depth = level;
  display_object::set_default_root_name(clip, mc);
  if (holder.get().children) display_object::replace_at_depth(display_, holder, clip, level);
  display_object::post_instantiation(display_, clip);
  return handle_of(clip);
}

std::uint8_t DisplayListHost::swf_version(DisplayHandle object) const {
  return display_object::swf_version(display_object_of(object));
}

bool DisplayListHost::is_action_script_3(DisplayHandle object) const {
  return display_object::is_avm2_movie(display_object_of(object));
}

std::int32_t DisplayListHost::depth(DisplayHandle object) const { return display_object_of(object).get().base.depth; }

// Anything that is not a movie clip reports 0 frames; total_frames and current_frame answer in the
// same way.
std::uint16_t DisplayListHost::frames_loaded(DisplayHandle clip) const {
  const auto movie_clip = MovieClip::from(display_object_of(clip));
  return movie_clip ? movie_clip->frames_loaded() : 0;
}

std::uint16_t DisplayListHost::total_frames(DisplayHandle clip) const {
  const auto movie_clip = MovieClip::from(display_object_of(clip));
  return movie_clip ? movie_clip->total_frames() : 0;
}

// Looks only among the stage's own children and creates nothing, unlike get_or_create_level, which
// starts from a base clip and adds a missing level.
std::optional<DisplayHandle> DisplayListHost::level(std::int32_t level) const {
  const auto& children = display_.stage.get().children;
  if (!children) return std::nullopt;
  const auto found = children->child_at_depth(level);
  if (!found) return std::nullopt;
  return handle_of(*found);
}

// Gives the parent as the node stores it, which can be the stage. The AVM1 view of the parent
// comes from avm1_parent.
std::optional<DisplayHandle> DisplayListHost::parent(DisplayHandle object) const {
  const auto parent = display_object_of(object).get().base.parent;
  if (!parent) return std::nullopt;
  return handle_of(*parent);
}

// The frame's actions come from the data shared by the clip's instances. An object that is not a
// movie clip has none.
std::vector<SwfSlice> DisplayListHost::frame_actions(DisplayHandle clip, std::uint16_t frame) const {
  const auto movie_clip = MovieClip::from(display_object_of(clip));
  if (!movie_clip) return {};
  const auto shared = movie_clip->shared();
  return actions_on_frame(shared->swf, shared->total_frames, frame);
}

// Labels match without regard to case, so Start finds start. If several labels match, the first in
// the list decides, and no match gives an empty result and not frame 0.
std::optional<std::uint16_t> DisplayListHost::frame_label_to_number(DisplayHandle clip, wstr::WStr label) const {
  const auto movie_clip = MovieClip::from(display_object_of(clip));
  if (!movie_clip) return std::nullopt;
  const auto timeline = movie_clip->shared()->timeline.borrow();
  for (const auto& [frame, name] : timeline->frame_labels)
    if (name.as_wstr().eq_ignore_case(label)) return frame;
  return std::nullopt;
}

// ----- timeline and sprite actions -----

void DisplayListHost::play(gc::Mutation& mc, DisplayHandle clip) {
  if (const auto movie_clip = MovieClip::from(display_object_of(clip)))
    movie_clip->set_flag(mc, movie_clip_flags::PLAYING, true);
}

// Clearing the flag halts the timeline, but a streaming sound has to be stopped separately. The
// early return keeps both steps to movie clips.
void DisplayListHost::stop(gc::Mutation& mc, DisplayHandle clip) {
  const auto movie_clip = MovieClip::from(display_object_of(clip));
  if (!movie_clip) return;
  movie_clip->set_flag(mc, movie_clip_flags::PLAYING, false);
  movie_clip->stop_audio_stream(display_);
}

// The script's number is a signed 32-bit value, so it is clamped to a valid frame number before
// the clip sees it. Objects of other kinds ignore the call.
void DisplayListHost::seek_frame(DisplayHandle clip, std::int32_t frame, bool stop) {
  if (const auto movie_clip = MovieClip::from(display_object_of(clip)))
    movie_clip->seek_frame(display_, MovieClip::clamp_frame_number(frame), stop);
}

// An object without a parent is left alone, so removing it a second time after it was detached
// does nothing.
void DisplayListHost::remove_from_parent(DisplayHandle object) {
  const DisplayObject child = display_object_of(object);
  if (const auto parent = child.get().base.parent) display_object::remove_child(display_, *parent, child);
}

// Positions cross this interface as whole twips, 20 to a pixel: 100 stands for 5 pixels. The
// setters take the same unit.
std::int32_t DisplayListHost::x(DisplayHandle object) const {
  return display_object::x(display_object_of(object)).value;
}
std::int32_t DisplayListHost::y(DisplayHandle object) const {
  return display_object::y(display_object_of(object)).value;
}

void DisplayListHost::set_x(gc::Mutation& mc, DisplayHandle object, std::int32_t twips) {
  display_object::set_x(mc, display_object_of(object), swf::Twips(twips));
}
void DisplayListHost::set_y(gc::Mutation& mc, DisplayHandle object, std::int32_t twips) {
  display_object::set_y(mc, display_object_of(object), swf::Twips(twips));
}

// Reading a scale or the rotation takes a mutation, unlike reading x or y, so these three getters
// cannot be const.
double DisplayListHost::scale_x(gc::Mutation& mc, DisplayHandle object) {
  return display_object::scale_x(mc, display_object_of(object));
}
double DisplayListHost::scale_y(gc::Mutation& mc, DisplayHandle object) {
  return display_object::scale_y(mc, display_object_of(object));
}
double DisplayListHost::rotation(gc::Mutation& mc, DisplayHandle object) {
  return display_object::rotation(mc, display_object_of(object));
}
void DisplayListHost::set_scale_x(gc::Mutation& mc, DisplayHandle object, double percent) {
  display_object::set_scale_x(mc, display_object_of(object), percent);
}
void DisplayListHost::set_scale_y(gc::Mutation& mc, DisplayHandle object, double percent) {
  display_object::set_scale_y(mc, display_object_of(object), percent);
}
void DisplayListHost::set_rotation(gc::Mutation& mc, DisplayHandle object, double degrees) {
  display_object::set_rotation(mc, display_object_of(object), degrees);
}

// This is the raw 8.8 fixed-point number, where 256 stands for 1.0 and 128 for one half.
// set_alpha_multiplier takes the same form.
std::int16_t DisplayListHost::alpha_multiplier(DisplayHandle object) const {
  return display_object_of(object).get().base.color_transform.a_multiply.raw;
}

void DisplayListHost::set_alpha_multiplier(gc::Mutation& mc, DisplayHandle handle, std::int16_t multiplier) {
  const DisplayObject object = display_object_of(handle);
  auto& base = object.write(mc).base;
  // Compared before the new value is stored, since afterwards there would be no difference to see.
  // Setting an equal value still marks the object as transformed by script but saves the
  // invalidation.
  const bool changed = base.color_transform.a_multiply.raw != multiplier;
  base.color_transform.a_multiply = swf::Fixed8::from_raw(multiplier);
  base.set(display_flags::transformed_by_script, true);
  if (changed) display_object::invalidate_from_parent(mc, object);
}

render::Matrix DisplayListHost::matrix(DisplayHandle object) const {
  return display_object_of(object).get().base.matrix;
}
swf::ColorTransform DisplayListHost::color_transform(DisplayHandle object) const {
  return display_object_of(object).get().base.color_transform;
}
// For callers that changed the transform by other means: it sets the flag and invalidates from the
// parent without touching the matrix or the colours.
void DisplayListHost::mark_transformed_by_script(gc::Mutation& mc, DisplayHandle handle) {
  const DisplayObject object = display_object_of(handle);
  object.write(mc).base.set(display_flags::transformed_by_script, true);
  display_object::invalidate_from_parent(mc, object);
}
// The matrix is stored first, and the shared marking step then sets the flag and invalidates.
void DisplayListHost::set_matrix_by_script(gc::Mutation& mc, DisplayHandle handle, const render::Matrix& matrix) {
  display_object::set_matrix(mc, display_object_of(handle), matrix);
  mark_transformed_by_script(mc, handle);
}
// Replaces the whole transform without comparing it with the old one, so the cached bitmap is
// invalidated even when the values are equal.
void DisplayListHost::set_color_transform_by_script(gc::Mutation& mc, DisplayHandle handle,
                                                    const swf::ColorTransform& transform) {
  const DisplayObject object = display_object_of(handle);
  auto& base = object.write(mc).base;
  base.color_transform = transform;
  base.set(display_flags::transformed_by_script, true);
  display_object::invalidate_cached_bitmap(mc, object);
}
render::Matrix DisplayListHost::concatenated_matrix(DisplayHandle object) const {
  return display_object::local_to_global_matrix(display_object_of(object));
}
swf::Rectangle DisplayListHost::stage_bounds(DisplayHandle object) const {
  return display_object::world_bounds(display_object_of(object), BoundsMode::Engine);
}

bool DisplayListHost::visible(DisplayHandle object) const {
  return display_object_of(object).get().base.has(display_flags::visible);
}
// The mutation is left unnamed because the work goes through display_, which carries its own. The
// width and height setters do the same.
void DisplayListHost::set_visible(gc::Mutation&, DisplayHandle object, bool visible) {
  display_object::set_visible(display_, display_object_of(object), visible);
}

double DisplayListHost::width(DisplayHandle object) const { return display_object::width(display_object_of(object)); }
double DisplayListHost::height(DisplayHandle object) const { return display_object::height(display_object_of(object)); }
void DisplayListHost::set_width(gc::Mutation&, DisplayHandle object, double pixels) {
  display_object::set_width(display_, display_object_of(object), pixels);
}
void DisplayListHost::set_height(gc::Mutation&, DisplayHandle object, double pixels) {
  display_object::set_height(display_, display_object_of(object), pixels);
}

std::uint16_t DisplayListHost::current_frame(DisplayHandle clip) const {
  const auto movie_clip = MovieClip::from(display_object_of(clip));
  return movie_clip ? movie_clip->current_frame() : 0;
}

// A root has no path of its own to build, so the answer is fixed.
AvmString DisplayListHost::slash_path(gc::Mutation& mc, DisplayHandle handle) const {
  const DisplayObject object = display_object_of(handle);
  if (is_root_like(object)) return AvmString::new_static(mc, "/");
  return AvmString::from_wstring(mc, display_object::slash_path(object));
}

// An object that was never named gives an empty optional, which callers can tell apart from a name
// that is an empty string.
std::optional<AvmString> DisplayListHost::name(gc::Mutation& mc, DisplayHandle object) const {
  const auto& name = display_object_of(object).get().base.name;
  if (!name) return std::nullopt;
  return AvmString::new_wstr(mc, name->as_wstr());
}

// The node keeps its name as an owned string and not as a script string, so the characters are
// copied and the copy is moved in.
void DisplayListHost::set_name(gc::Mutation& mc, DisplayHandle object, AvmString name) {
  wstr::WString copy;
  copy.push_str(name.as_wstr());
  display_object::set_name(mc, display_object_of(object), std::move(copy));
}

std::optional<DisplayHandle> DisplayListHost::drop_target(DisplayHandle) const {
  // Clips record no drop target until dragging onto clips is built.
  return std::nullopt;
}

// An object with no movie gives an empty string, so the caller has no separate case to handle.
AvmString DisplayListHost::url(gc::Mutation& mc, DisplayHandle clip) const {
  const auto& movie = display_object_of(clip).get().movie;
  return AvmString::new_utf8(mc, movie ? std::string_view(movie->url) : std::string_view());
}

// The stage matrix takes part in the conversion from mouse to local position. When the stage node
// carries no stage data the identity stands in, which leaves that part of the conversion without
// effect.
std::pair<std::int32_t, std::int32_t> DisplayListHost::mouse_to_local(DisplayHandle object) const {
  const auto& stage = display_.stage.get().stage;
  const render::Matrix stage_matrix = stage ? stage->stage_matrix : render::Matrix::identity();
  const swf::Point local = display_object::mouse_to_local(display_, display_object_of(object), stage_matrix);
  return {local.x.value, local.y.value};
}

// Has three answers: true or false as last set, or empty when the object has no setting. Entries
// hold weak references, so a setting does not keep its object alive, and those whose object is
// gone are skipped.
std::optional<bool> DisplayListHost::focus_rect(DisplayHandle handle) const {
  const DisplayObject object = display_object_of(handle);
  for (const auto& [weak, on] : state_.focus_rects) {
    const auto node = weak.upgrade(display_.mc);
    if (node && *node == object.node) return on;
  }
  return std::nullopt;
}

// Removes the object's old entry, and dead ones along with it, before adding the new one. That
// keeps at most one entry for each object, which focus_rect relies on as it stops at the first
// match. An empty setting only removes.
void DisplayListHost::set_focus_rect(gc::Mutation& mc, DisplayHandle handle, std::optional<bool> setting) {
  const DisplayObject object = display_object_of(handle);
  std::erase_if(state_.focus_rects, [&](const auto& entry) {
    const auto node = entry.first.upgrade(mc);
    return !node || *node == object.node;
  });
  if (setting) state_.focus_rects.emplace_back(object.node.downgrade(mc), *setting);
}

render::StageQuality DisplayListHost::quality() const { return stage_.quality; }

// Updates the stage's record and then tells the renderer, if it has installed a callback for this.
void DisplayListHost::set_quality(render::StageQuality quality) {
  stage_.quality = quality;
  // The comparison uses the order of the enum's values: High itself leaves downsampling off, and
  // only the qualities declared with larger values turn it on.
  stage_.use_bitmap_downsampling = static_cast<std::uint8_t>(quality) > static_cast<std::uint8_t>(StageQuality::High);
  if (renderer_.set_quality) renderer_.set_quality(quality);
}

// The name is copied into an owned string that the clone takes over. If no copy could be made the
// result is empty, so callers must test it.
std::optional<DisplayHandle> DisplayListHost::clone_display_object(DisplayHandle source, AvmString name,
                                                                   std::int32_t depth,
                                                                   const std::optional<Object>& init_object) {
  wstr::WString copied_name;
  copied_name.push_str(name.as_wstr());
  const auto copy = movie_clip::clone_display_object(display_, display_object_of(source), std::move(copied_name), depth,
                                                     init_object);
  if (!copy) return std::nullopt;
  return handle_of(*copy);
}

}  // namespace kestrune::avm1

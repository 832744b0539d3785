/*
 * Builds display object nodes, reports to the collector what they hold, and carries out property
 * changes, naming and timeline placement. Setters write to the node's base and then mark cached
 * bitmaps stale up the parent chain. The matrix and the cached scale, rotation and skew describe
 * one transform: set_matrix drops the cache flag, while the scale and rotation setters refresh the
 * cache first and then rebuild their part of the matrix from it. Script setters also flag the
 * object, and timeline placement then leaves it alone. Work that needs the player goes through
 * hooks in DisplayContext, which are tested before they are called.
 */
#include "core/display_object/display_object.hpp"

#include <cmath>

#include "base/fatal.hpp"
#include "core/display_object/avm1_button.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/runtime/numeric.hpp"
#include "fmt/format.h"
#include "render/numeric.hpp"
#include "walk.hpp"

namespace kestrune {

DisplayObjectNode::DisplayObjectNode(DisplayObjectKind kind, std::shared_ptr<const SwfMovie> movie)
    : kind(kind), movie(std::move(movie)) {
  // The parameter has been moved from by now, so this->movie must be read; the bare name would be
  // null. Without a movie the container counts as AVM1.
  if (is_container(kind)) children.emplace(this->movie && this->movie->is_action_script_3());
  if (kind == DisplayObjectKind::Stage) stage.emplace();
  if (kind == DisplayObjectKind::Avm1Button || kind == DisplayObjectKind::Avm2Button) button.emplace();
}

void ButtonData::trace(gc::Tracer& tracer) const {
  for (const DisplayObject& object : hit_area) object.trace(tracer);
  if (avm1_static) tracer.trace(*avm1_static);
  if (avm2_static) tracer.trace(*avm2_static);
  for (const auto& state : states)
    if (state) state->trace(tracer);
}

namespace {

// What a script's drawing holds outside the arena: its paths and their
// commands, counted against the memory budget with the object.
std::size_t commands_bytes(const std::vector<DrawCommand>& commands) {
  // Capacity is counted rather than size, since reserved room takes memory too.
  return gc::allocator_size(commands.capacity() * sizeof(DrawCommand));
}

// Adds the storage of the path and pending line lists, then the commands each entry holds. The
// fill and line still being drawn live outside those lists and are added separately.
std::size_t drawing_bytes(const Drawing& drawing) {
  std::size_t bytes = gc::allocator_size(drawing.paths().capacity() * sizeof(DrawingPath)) +
                      gc::allocator_size(drawing.pending_lines().capacity() * sizeof(DrawingLine));
  for (const DrawingPath& path : drawing.paths())
    bytes += std::visit([](const auto& p) { return commands_bytes(p.commands); }, path);
  for (const DrawingLine& line : drawing.pending_lines()) bytes += commands_bytes(line.commands);
  if (drawing.current_fill()) bytes += commands_bytes(drawing.current_fill()->commands);
  if (drawing.current_line()) bytes += commands_bytes(drawing.current_line()->commands);
  return bytes;
}

std::size_t graphic_outside_bytes(const GraphicData& graphic) {
  // A definition of its own (a shape made by script) counts with the
  // object; one shared with the library counts with neither.
  std::size_t bytes = graphic.static_data.use_count() == 1 ? graphic::kOwnDefinitionBytes : 0;
  if (graphic.drawing) bytes += drawing_bytes(*graphic.drawing);
  return bytes;
}

}  // namespace

// The collector learns of a node's references only here, so a new field that holds one must be
// added or its target may be freed while in use. The parent link is traced as well, so a reachable
// child keeps its ancestors alive.
void DisplayObjectNode::trace(gc::Tracer& tracer) const {
  // Measured again at each trace, so a drawing that has grown since the last one counts with its
  // new size.
  if (graphic) tracer.count_external(graphic_outside_bytes(*graphic));
  if (base.parent) base.parent->trace(tracer);
  if (base.masker) base.masker->trace(tracer);
  if (base.maskee) base.maskee->trace(tracer);
  if (children) children->trace(tracer);
  if (avm1_object) avm1_object->trace(tracer);
  if (avm2_object) avm2_object->trace(tracer);
  text_field_bindings.trace(tracer);
  if (bound_to) bound_to->trace(tracer);
  if (bitmap) bitmap->trace(tracer);
  if (clip) tracer.trace(*clip);
  if (edit_text) tracer.trace(*edit_text);
  if (button) button->trace(tracer);
  if (video) video->trace(tracer);
  if (text_line) text_line->trace(tracer);
}

// The unparented list is left out because it holds weak handles, which must not keep their objects
// alive.
void DisplayState::trace(gc::Tracer& tracer) const {
  if (focus) focus->trace(tracer);
  mouse.trace(tracer);
  for (const auto& clip : avm1_execution_list) clip.trace(tracer);
  for (const auto& field : unbound_text_fields) field.trace(tracer);
  for (const auto& field : stale_text_layouts) field.trace(tracer);
}

// For a display list without a player: the context makes its own state and hooks. Members are
// initialised in the order of their declaration, so own_state_ and own_hooks_ must be declared
// before the members that refer to them.
DisplayContext::DisplayContext(gc::Mutation& mc, DisplayObject stage)
    : mc(mc),
      stage(stage),
      own_state_(std::make_unique<DisplayState>()),
      own_hooks_(std::make_unique<DisplayHooks>()),
      hooks(*own_hooks_),
      state(*own_state_),
      instance_counter(own_counter_),
      unparented(state.unparented),
      focus(state.focus),
      avm1_execution_list(state.avm1_execution_list),
      unbound_text_fields(state.unbound_text_fields) {}

// Works on the state, counter and hooks that are passed in. own_hooks_ stays null here, which is
// what own_hooks() tests.
DisplayContext::DisplayContext(gc::Mutation& mc, DisplayObject stage, DisplayState& state,
                               std::int32_t& instance_counter, const DisplayHooks& hooks, swf::Twips mouse_x,
                               swf::Twips mouse_y, UpdateContext* update, std::optional<DisplayServices> services,
                               avm2::PlayerServices* avm2)
    : mc(mc),
      stage(stage),
      hooks(hooks),
      state(state),
      instance_counter(instance_counter),
      unparented(state.unparented),
      focus(state.focus),
      avm1_execution_list(state.avm1_execution_list),
      unbound_text_fields(state.unbound_text_fields),
      mouse_x(mouse_x),
      mouse_y(mouse_y),
      update(update),
      services(services),
      avm2(avm2) {}

DisplayHooks& DisplayContext::own_hooks() {
  if (!own_hooks_) base::fatal("a display context over a player's hooks cannot set them");
  return *own_hooks_;
}

DisplayObjectNode& DisplayObject::write(gc::Mutation& mc) const { return gc::Gc<DisplayObjectNode>::write(mc, node); }
void DisplayObject::trace(gc::Tracer& tracer) const { tracer.trace(node); }

namespace display_object {

namespace {
constexpr double deg_to_rad = 0.017453292519943295;

// Versions 1 to 4 do not get the cache flag. An object without a movie reports version 0 and does
// get it.
bool caches_scale_rotation(DisplayObject object) {
  const auto version = swf_version(object);
  return !(version >= 1 && version <= 4);
}

// After a transform change: the cache is current (except SWF 1-4) and the
// parent's cached bitmaps are stale.
void apply_flag_rule(gc::Mutation& mc, DisplayObject object) {
  if (caches_scale_rotation(object)) object.write(mc).base.set(display_flags::scale_rotation_cached, true);
  invalidate_from_parent(mc, object);
}
}  // namespace

DisplayObject make(gc::Mutation& mc, DisplayObjectKind kind, std::shared_ptr<const SwfMovie> movie) {
  return DisplayObject{kind, mc.make<DisplayObjectNode>(kind, std::move(movie))};
}

// Makes a new node of the same kind and movie and copies the fields by hand, so a new field is
// missing from copies until it is added here. The AVM1 and AVM2 script objects are not carried
// over.
DisplayObject instantiate_copy(gc::Mutation& mc, DisplayObject prototype) {
  const auto& source = prototype.get();
  const DisplayObject copy = make(mc, prototype.kind, source.movie);
  auto& node = copy.write(mc);
  node.base.clone_from(source.base);
  // The copy itself is not in the unparented list. With the mark still set, push_weak_unique would
  // return early and never list it.
  node.base.set(display_flags::listed_unparented, false);
  if (source.children) node.children = source.children;  // the render list stays shared until written
  node.own_bounds = source.own_bounds;
  node.own_edge_bounds = source.own_edge_bounds;
  node.pixel_width = source.pixel_width;
  node.pixel_height = source.pixel_height;
  node.character_id = source.character_id;
  node.interactive = source.interactive;
  if (source.button) {
    // The button part exists already, because make builds it from the same kind.
    node.button->state = source.button->state;
    node.button->enabled = source.button->enabled;
    node.button->use_hand_cursor = source.button->use_hand_cursor;
    node.button->avm1_static = source.button->avm1_static;  // the definition stays shared
    node.button->avm2_static = source.button->avm2_static;
    node.button->states = source.button->states;
    node.button->track_as_menu = source.button->track_as_menu;
    node.button->needs_frame_construction = source.button->needs_frame_construction;
    node.button->states_built = source.button->states_built;
    node.button->own_frame_ran = source.button->own_frame_ran;
  }
  node.has_unload_clip_action = source.has_unload_clip_action;
  node.variable_name = source.variable_name;
  node.pending_bounds = source.pending_bounds;
  node.graphic = source.graphic;
  node.morph_shape = source.morph_shape;
  node.bitmap = source.bitmap;
  if (node.bitmap) bitmap::list_copy(mc, copy);
  node.video = source.video;  // the definition and frame map stay shared
  if (source.clip) node.clip = MovieClipData::copy_of(mc, **source.clip);  // the definition stays shared
  node.text = source.text;  // the records shared, the render settings copied
  if (source.edit_text) node.edit_text = EditTextData::copy_of(mc, **source.edit_text);
  return copy;
}

// Also true for the kinds whose object is made on use, before it exists, as long as the movie is
// not AVM2. A text field counts only once it has its object.
bool has_avm1_script_object(DisplayObject object) {
  if (object.get().avm1_object) return true;
  const DisplayObjectKind k = object.kind;
  const bool made_on_use =
      k == DisplayObjectKind::MovieClip || k == DisplayObjectKind::Avm1Button || k == DisplayObjectKind::Video;
  return made_on_use && !is_avm2_movie(object);
}

bool is_avm2_movie(DisplayObject object) {
  const auto& movie = object.get().movie;
  return movie && movie->is_action_script_3();
}

std::uint8_t swf_version(DisplayObject object) {
  const auto& movie = object.get().movie;
  return movie ? movie->version() : 0;
}

// Acts only when this very object has the focus; a focused descendant is not looked for. With a
// hook set, the whole change is left to the hook.
void detail::lose_focus(DisplayContext& ctx, DisplayObject object) {
  const auto interactive = InteractiveObject::from(object);
  if (!interactive || !interactive->has_focus()) return;
  if (ctx.hooks.set_focus) {
    ctx.hooks.set_focus(ctx, std::nullopt);
    return;
  }
  // A display list outside a player has no one to tell.
  interactive->set_has_focus(ctx.mc, false);
  ctx.focus.reset();
  ctx.state.highlight = FocusHighlight::NoFocus;
}

// Writes the link and leaves both containers' lists to the caller. The further steps run only when
// an object goes from having a parent to having none: it loses the focus, and an AVM2 clip or
// loader display joins the unparented list.
void set_parent(DisplayContext& ctx, DisplayObject object, std::optional<DisplayObject> parent) {
  auto& node = object.write(ctx.mc);
  const bool had_parent = node.base.parent.has_value();
  node.base.parent = parent;
  if (parent || !had_parent) return;
  detail::lose_focus(ctx, object);
  if ((object.kind == DisplayObjectKind::MovieClip || object.kind == DisplayObjectKind::LoaderDisplay) &&
      is_avm2_movie(object))
    push_weak_unique(ctx, object);
}

// Writes one side of the mask pair; the other side needs its own set_maskee call. With unlink set,
// the old masker's link back is cleared first, so it does not go on pointing at an object it no
// longer masks.
void set_masker(gc::Mutation& mc, DisplayObject object, std::optional<DisplayObject> masker, bool unlink) {
  if (unlink) {
    if (const auto old = object.get().base.masker) old->write(mc).base.maskee.reset();
    if (const auto parent = object.get().base.parent) invalidate_cached_bitmap(mc, *parent);
  }
  object.write(mc).base.masker = masker;
}

void set_maskee(gc::Mutation& mc, DisplayObject object, std::optional<DisplayObject> maskee, bool unlink) {
  if (unlink) {
    if (const auto old = object.get().base.maskee) old->write(mc).base.masker.reset();
    // A new maskee stales the object's own cached bitmap, whereas set_masker starts at the parent.
    invalidate_cached_bitmap(mc, object);
  }
  object.write(mc).base.maskee = maskee;
}

// The object's own mark says whether it is listed: scripts that make and
// drop thousands of objects would otherwise search the list each time.
void push_weak_unique(DisplayContext& ctx, DisplayObject object) {
  if (object.get().base.has(display_flags::listed_unparented)) return;
  const auto weak = DisplayObjectWeak::downgrade(ctx.mc, object);
  // Another holder may be walking the list, and push_back could move its storage. The list is then
  // copied, and the other holder keeps its own unchanged.
  if (ctx.unparented.use_count() > 1)
    ctx.unparented = std::make_shared<std::vector<DisplayObjectWeak>>(*ctx.unparented);
  ctx.unparented->push_back(weak);
  // Mark and list must change together: dropping an entry without clearing the mark would keep the
  // object from being listed again.
  object.write(ctx.mc).base.set(display_flags::listed_unparented, true);
}

void set_avm2_object(DisplayContext& ctx, DisplayObject object, Avm2ObjectHandle avm2_object) {
  switch (object.kind) {
    case DisplayObjectKind::Avm1Button: return;
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::Video: {
      // One script-object slot: the AVM2 object takes the place of an AVM1 one.
      auto& node = object.write(ctx.mc);
      node.avm1_object.reset();
      node.has_avm1_object = false;
      node.avm2_object = avm2_object;
      node.has_avm2_object = true;
      return;
    }
    case DisplayObjectKind::MovieClip: {
      auto& node = object.write(ctx.mc);
      node.avm2_object = avm2_object;
      node.has_avm2_object = true;
      // set_parent lists a clip only when it loses a parent, so one that never had a parent is
      // listed here.
      if (!node.base.parent) push_weak_unique(ctx, object);
      return;
    }
    default: {
      auto& node = object.write(ctx.mc);
      node.avm2_object = avm2_object;
      node.has_avm2_object = true;
      return;
    }
  }
}

namespace {
// An AVM1 button has bindings at any time; the other three kinds only once they have an AVM1
// object.
bool has_text_field_bindings(DisplayObject object) {
  switch (object.kind) {
    case DisplayObjectKind::Avm1Button: return true;
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::Video:
    case DisplayObjectKind::MovieClip: return object.get().avm1_object.has_value();
    default: return false;
  }
}
}  // namespace

// A borrow guard can be neither copied nor moved, so the optional is built
// in place; the checked borrow just before it makes a conflict fatal first.
std::optional<BorrowCell<TextFieldBindings>::Ref> text_field_bindings(DisplayObject object) {
  using Ref = BorrowCell<TextFieldBindings>::Ref;
  if (!has_text_field_bindings(object)) return std::nullopt;
  const auto& cell = object.get().text_field_bindings;
  { const auto check = cell.borrow(); }
  return std::optional<Ref>(std::in_place, &cell);
}

std::optional<BorrowCell<TextFieldBindings>::RefMut> text_field_bindings_mut(gc::Mutation& mc, DisplayObject object) {
  using RefMut = BorrowCell<TextFieldBindings>::RefMut;
  if (!has_text_field_bindings(object)) return std::nullopt;
  const auto& cell = object.get().text_field_bindings;
  { const auto check = cell.borrow_mut(mc, object.node); }
  return std::optional<RefMut>(std::in_place, &cell);
}

// Climbs from the object to the first one already marked. Stopping there relies on its ancestors
// having been marked by the climb that marked it.
void invalidate_cached_bitmap(gc::Mutation& mc, DisplayObject object) {
  std::optional<DisplayObject> current = object;
  while (current && !current->get().base.has(display_flags::cache_invalidated)) {
    auto& node = current->write(mc);
    {
      auto cell = node.base.filter_cell.borrow_mut();
      // NaN compares unequal to everything, so the drawn matrix no longer matches any current one.
      if (cell->bitmap_cache) cell->bitmap_cache->drawn_matrix.a = std::nanf("");
    }
    node.base.set(display_flags::cache_invalidated, true);
    current = node.base.parent;
  }
}

void invalidate_from_parent(gc::Mutation& mc, DisplayObject object) {
  if (const auto parent = object.get().base.parent) invalidate_cached_bitmap(mc, *parent);
}

// ----- properties -----

namespace {
// A text field's bounds, its pending bounds counting as taken over.
const swf::Rectangle& text_bounds(const DisplayObjectNode& node) {
  return node.pending_bounds ? *node.pending_bounds : node.own_bounds;
}
// Moves the pending bounds into both bounds fields and clears them. text_bounds gives the same
// answer before and after, so readers notice no difference.
void take_over_pending_bounds(DisplayObjectNode& node) {
  if (!node.pending_bounds) return;
  node.own_bounds = *node.pending_bounds;
  node.own_edge_bounds = *node.pending_bounds;
  node.pending_bounds.reset();
}

// The offset of a text field's bounds edge from its registration point at
// the field's current scale, in twips.
std::int32_t text_edge_offset(const DisplayObjectNode& node, bool horizontal) {
  const auto& bounds = text_bounds(node);
  const std::int32_t edge = horizontal ? bounds.x_min.value : bounds.y_min.value;
  double scale = horizontal ? node.base.scale_x : node.base.scale_y;
  // The cached scale is out of date, so the scale is taken as the length of the matrix column: a =
  // 0 and b = 2 give 200 percent. The node is not written, which lets x() and y() work without a
  // mutation.
  if (!node.base.has(display_flags::scale_rotation_cached)) {
    const double a = node.base.matrix.a, b = node.base.matrix.b, c = node.base.matrix.c, d = node.base.matrix.d;
    scale = horizontal ? std::sqrt(a * a + b * b) * 100.0 : std::sqrt(c * c + d * d) * 100.0;
  }
  // Twips become pixels, are scaled, and become twips again: an edge of -40 at 150 percent is -2
  // pixels, then -3, then -60 twips. Fractions are cut towards zero.
  return render::trunc_saturating_i32(edge / 20.0 * scale / 100.0 * 20.0);
}
}  // namespace

swf::Twips x(DisplayObject object) {
  const auto& node = object.get();
  if (object.kind != DisplayObjectKind::EditText) return node.base.matrix.tx;
  // Reports the edge of the text box rather than the registration point: a translation of 200 with
  // an offset of -60 reads as 140.
  return swf::Twips(render::wrapping_add(node.base.matrix.tx.value, text_edge_offset(node, true)));
}
swf::Twips y(DisplayObject object) {
  const auto& node = object.get();
  if (object.kind != DisplayObjectKind::EditText) return node.base.matrix.ty;
  return swf::Twips(render::wrapping_add(node.base.matrix.ty.value, text_edge_offset(node, false)));
}

namespace {
void set_translation(gc::Mutation& mc, DisplayObject object, swf::Twips value, bool horizontal) {
  auto& node = object.write(mc);
  // Set even when the value stays the same, so any assignment from script ends the timeline's hold
  // on the object.
  node.base.set(display_flags::transformed_by_script, true);
  swf::Twips& slot = horizontal ? node.base.matrix.tx : node.base.matrix.ty;
  if (object.kind == DisplayObjectKind::EditText) {
    // The left (top) edge of the text bounds lands on the value, whatever the scale.
    take_over_pending_bounds(node);
    // The offset below depends on the scale, so the cache has to be current first.
    node.base.cache_scale_rotation();
    const double scale = horizontal ? node.base.scale_x : node.base.scale_y;
    const std::int32_t edge = horizontal ? node.own_bounds.x_min.value : node.own_bounds.y_min.value;
    const auto offset = render::trunc_saturating_i32(edge / 20.0 * scale / 100.0 * 20.0);
    // Undoes what x() and y() add: a value of 140 with an offset of -60 stores 200.
    slot = swf::Twips(render::wrapping_sub(value.value, offset));
    invalidate_cached_bitmap(mc, object);
    return;
  }
  const bool changed = slot != value;
  slot = value;
  if (changed) invalidate_from_parent(mc, object);
}

// Reading a scale or rotation can write to the node, because the cache is filled from the matrix
// on demand; hence the mutation parameter. In SWF 1 to 4 the flag is left unset.
double cached_value(gc::Mutation& mc, DisplayObject object, double DisplayObjectBase::*field) {
  auto& node = object.write(mc);
  node.base.cache_scale_rotation();
  const double value = node.base.*field;
  if (caches_scale_rotation(object)) node.base.set(display_flags::scale_rotation_cached, true);
  return value;
}
}  // namespace

void set_x(gc::Mutation& mc, DisplayObject object, swf::Twips value) { set_translation(mc, object, value, true); }
void set_y(gc::Mutation& mc, DisplayObject object, swf::Twips value) { set_translation(mc, object, value, false); }

double rotation(gc::Mutation& mc, DisplayObject object) {
  return cached_value(mc, object, &DisplayObjectBase::rotation);
}
double scale_x(gc::Mutation& mc, DisplayObject object) { return cached_value(mc, object, &DisplayObjectBase::scale_x); }
double scale_y(gc::Mutation& mc, DisplayObject object) { return cached_value(mc, object, &DisplayObjectBase::scale_y); }

void set_scale_x(gc::Mutation& mc, DisplayObject object, double percent) {
  auto& base = object.write(mc).base;
  base.set(display_flags::transformed_by_script, true);
  // Must run before the new scale is stored, since it takes the rotation and the old scale from
  // the matrix if the cache is out of date.
  base.cache_scale_rotation();
  const double old = base.scale_x;
  base.scale_x = percent;
  double theta = base.rotation * deg_to_rad;
  if (std::isnan(theta)) theta = 0.0;
  // A NaN scale is kept for later reads but counts as zero in the matrix.
  const double s = std::isnan(percent) ? 0.0 : percent / 100.0;
  // Rebuilds the x column from rotation and scale: 200 percent at 90 degrees gives a near 0 and b
  // = 2. The y column is untouched.
  base.matrix.a = static_cast<float>(std::cos(theta) * s);
  base.matrix.b = static_cast<float>(std::sin(theta) * s);
  if (numeric::differs(percent, old)) apply_flag_rule(mc, object);
}

void set_scale_y(gc::Mutation& mc, DisplayObject object, double percent) {
  auto& base = object.write(mc).base;
  base.set(display_flags::transformed_by_script, true);
  base.cache_scale_rotation();
  const double old = base.scale_y;
  base.scale_y = percent;
  double theta = base.rotation * deg_to_rad;
  if (std::isnan(theta)) theta = 0.0;
  // The y axis is turned by the rotation plus the skew, so a skewed object keeps its slant. With
  // both at zero, 50 percent gives c = 0 and d = 0.5.
  const double phi = theta + base.skew;
  const double s = std::isnan(percent) ? 0.0 : percent / 100.0;
  base.matrix.c = static_cast<float>(-std::sin(phi) * s);
  base.matrix.d = static_cast<float>(std::cos(phi) * s);
  // The matrix is written either way; only the cache flag and the stale marks depend on a real
  // change.
  if (numeric::differs(percent, old)) apply_flag_rule(mc, object);
}

void set_rotation(gc::Mutation& mc, DisplayObject object, double degrees) {
  auto& base = object.write(mc).base;
  base.set(display_flags::transformed_by_script, true);
  base.cache_scale_rotation();
  const double old = base.rotation;
  base.rotation = degrees;
  const double r = degrees * deg_to_rad;
  // A NaN rotation is stored and can be read back, but the matrix keeps its last usable values.
  if (!std::isnan(r)) {
    // Both columns are rebuilt from the cached scales, and the y axis keeps its skew. At 100
    // percent without skew, 90 degrees gives a near 0, b = 1, c = -1 and d near 0.
    const double sx = base.scale_x / 100.0, sy = base.scale_y / 100.0, phi = r + base.skew;
    base.matrix.a = static_cast<float>(sx * std::cos(r));
    base.matrix.b = static_cast<float>(sx * std::sin(r));
    base.matrix.c = static_cast<float>(-sy * std::sin(phi));
    base.matrix.d = static_cast<float>(sy * std::cos(phi));
  }
  if (numeric::differs(degrees, old)) apply_flag_rule(mc, object);
}

void set_matrix(gc::Mutation& mc, DisplayObject object, const render::Matrix& matrix) {
  auto& base = object.write(mc).base;
  base.matrix = matrix;
  // The cached scale, rotation and skew describe the old matrix, and the next reader must work
  // them out again. Unlike the script setters, this does not flag the object as changed by script,
  // and for kinds other than text fields it marks no bitmap stale.
  base.set(display_flags::scale_rotation_cached, false);
  if (object.kind == DisplayObjectKind::EditText) invalidate_cached_bitmap(mc, object);
}

namespace {
// Twenty twips make a pixel, so -100 to 300 is 20 pixels. The difference is taken in double
// because it can overflow 32 bits.
double extent(std::int32_t lo, std::int32_t hi) { return (static_cast<double>(hi) - static_cast<double>(lo)) / 20.0; }
using render::is_invalid;

swf::Rectangle own_size_bounds(DisplayObject object) {
  const auto& node = object.get();
  // A text field measures its text box, whatever its scroll rectangle.
  if (object.kind == DisplayObjectKind::EditText) return node.base.matrix.transform_rectangle(text_bounds(node));
  return bounds_with_transform(object, node.base.matrix, BoundsMode::Script);
}

// A video reports at most 32,768 times its declared size.
double capped_extent(DisplayObject object, double extent_pixels, std::uint32_t declared) {
  if (object.kind != DisplayObjectKind::Video) return extent_pixels;
  return std::min(extent_pixels, static_cast<double>(declared) * 32768.0);
}

// A text field's box takes the new size; its text is laid out again.
void resize_text_box(DisplayContext& ctx, DisplayObject field, double pixels, bool height_axis) {
  auto& node = field.write(ctx.mc);
  take_over_pending_bounds(node);
  auto& bounds = node.own_bounds;
  // The minimum edge stays where it is and the maximum moves: a y_min of 40 and a height of 10
  // pixels, or 200 twips, give a y_max of 240.
  const std::int32_t size = render::trunc_saturating_i32(pixels * 20.0);
  if (height_axis) bounds.y_max = swf::Twips(render::wrapping_add(bounds.y_min.value, size));
  else bounds.x_max = swf::Twips(render::wrapping_add(bounds.x_min.value, size));
  node.own_edge_bounds = bounds;
  node.base.set(display_flags::transformed_by_script, true);
  if (ctx.hooks.relayout_text) ctx.hooks.relayout_text(ctx, field);
}

// Solves both scales for a new width or height, keeping the rotation.
void set_size(gc::Mutation& mc, DisplayObject object, double value, bool set_height_axis) {
  // Measured without the object's own matrix, so w and h are the unscaled size that the new scales
  // refer to.
  const auto local = bounds_with_transform(object, render::Matrix::identity(), BoundsMode::Script);
  const double w = is_invalid(local) ? 0.0 : extent(local.x_min.value, local.x_max.value);
  const double h = is_invalid(local) ? 0.0 : extent(local.y_min.value, local.y_max.value);
  const double sx = scale_x(mc, object) / 100.0;
  const double sy = scale_y(mc, object) / 100.0;
  const double theta = rotation(mc, object) * deg_to_rad;
  const double c = std::abs(std::cos(theta)), s = std::abs(std::sin(theta));
  double new_x = 0.0, new_y = 0.0;
  if (set_height_axis) {
    const double p = h == 0.0 ? 0.0 : value / w, q = h == 0.0 ? 0.0 : value / h;
    // Without rotation the other axis is unchanged: a size of 100 by 50 set to height 100 has q =
    // 2 and ratio = 2, so new_y = 2 * 2 / (1 * 2) = 2, and new_x comes out as sx.
    const double ratio = w / h;
    new_x = (ratio * c * sx + s * sy) / (s + ratio * c);
    new_y = (p * s + q * c) * ratio / ((c + ratio * s) * (s + ratio * c));
  } else {
    const double p = w == 0.0 ? 0.0 : value / w, q = w == 0.0 ? 0.0 : value / h;
    // The mirror image for the width: 100 by 50 set to width 200 has p = 2 and ratio = 0.5, so
    // without rotation new_x = 2 * 0.5 / 0.5 = 2, and new_y comes out as sy.
    const double ratio = h / w;
    new_x = (p * c + q * s) * ratio / ((ratio * s + c) * (ratio * c + s));
    new_y = (ratio * c * sy + s * sx) / (ratio * c + s);
  }
  // An object with no size has a ratio of 0 / 0, which makes both results NaN; setting its width
  // or height therefore leaves it with both scales at zero.
  if (!std::isfinite(new_x)) new_x = 0.0;
  if (!std::isfinite(new_y)) new_y = 0.0;
  set_scale_x(mc, object, new_x * 100.0);
  set_scale_y(mc, object, new_y * 100.0);
}
}  // namespace

// Bounds marked invalid count as no size and measure 0.
double width(DisplayObject object) {
  const auto r = own_size_bounds(object);
  return is_invalid(r) ? 0.0 : capped_extent(object, extent(r.x_min.value, r.x_max.value), object.get().pixel_width);
}
double height(DisplayObject object) {
  const auto r = own_size_bounds(object);
  return is_invalid(r) ? 0.0 : capped_extent(object, extent(r.y_min.value, r.y_max.value), object.get().pixel_height);
}

void set_width(DisplayContext& ctx, DisplayObject object, double pixels) {
  if (object.kind == DisplayObjectKind::EditText) resize_text_box(ctx, object, pixels, false);
  else set_size(ctx.mc, object, pixels, false);
}
void set_height(DisplayContext& ctx, DisplayObject object, double pixels) {
  if (object.kind == DisplayObjectKind::EditText) resize_text_box(ctx, object, pixels, true);
  else set_size(ctx.mc, object, pixels, true);
}

void set_visible(DisplayContext& ctx, DisplayObject object, bool visible) {
  auto& node = object.write(ctx.mc);
  const bool changed = node.base.has(display_flags::visible) != visible;
  node.base.set(display_flags::visible, visible);
  // The object is drawn into its ancestors' bitmaps, so the marking starts at the parent and skips
  // the object's own bitmap.
  if (changed) invalidate_from_parent(ctx.mc, object);
  // Outside the change test, so hiding an object that is hidden already still takes the focus away
  // from it.
  if (!visible) detail::lose_focus(ctx, object);
}

void set_opaque_background(gc::Mutation& mc, DisplayObject object, std::optional<swf::Color> color) {
  // The background is always opaque. Two colours that differ only in alpha are therefore equal
  // below and cause no redraw.
  if (color) color->a = 255;
  auto& base = object.write(mc).base;
  if (base.opaque_background == color) return;
  base.opaque_background = color;
  invalidate_cached_bitmap(mc, object);
}

void set_filters(gc::Mutation& mc, DisplayObject object, std::vector<render::Filter> filters) {
  if (object.write(mc).base.set_filters(std::move(filters))) invalidate_cached_bitmap(mc, object);
}

void set_cache_as_bitmap(gc::Mutation& mc, DisplayObject object, bool cached) {
  auto& base = object.write(mc).base;
  base.set(display_flags::cache_as_bitmap, cached);
  base.recheck_bitmap_cache();
}

// Puts a line back at the origin and resets its record, keeping only the field it belongs to. Each
// axis stales the parent's bitmaps only if it moved.
void reset_text_line(gc::Mutation& mc, DisplayObject line) {
  auto& base = line.write(mc).base;
  base.set(display_flags::transformed_by_script, true);
  const bool moved_x = base.matrix.tx.value != 0;
  base.matrix.tx = swf::Twips(0);
  if (moved_x) invalidate_from_parent(mc, line);
  const bool moved_y = line.get().base.matrix.ty.value != 0;
  line.write(mc).base.matrix.ty = swf::Twips(0);
  if (moved_y) invalidate_from_parent(mc, line);
  if (auto& record = line.write(mc).text_line) {
    // The field lives inside the record, so it is copied out before the record is overwritten.
    const DisplayObject field = record->field;
    *record = TextLineData{field};
  }
}

DisplayObject new_text_line(gc::Mutation& mc, std::shared_ptr<const SwfMovie> movie, DisplayObject field) {
  const DisplayObject line = make(mc, DisplayObjectKind::TextLine, std::move(movie));
  line.write(mc).text_line = TextLineData{field};
  return line;
}

std::optional<DisplayObject> text_line_field(DisplayObject object) {
  if (object.kind != DisplayObjectKind::TextLine || !object.get().text_line) return std::nullopt;
  return object.get().text_line->field;
}

// Builds a path such as _level2/car/ball; on level 0 the prefix is left out, giving /car/ball, and
// the root itself gives an empty string. A stage or an AVM2 parent ends the climb, and a clip
// without a name leaves an empty part.
wstr::WString slash_path(DisplayObject object) {
  // Walked as a loop: a chain of clips can be far deeper than the stack.
  std::vector<DisplayObject> chain;
  DisplayObject top = object;
  while (true) {
    const auto parent = top.get().base.parent;
    if (!parent || parent->kind == DisplayObjectKind::Stage || is_avm2_movie(*parent)) break;
    chain.push_back(top);
    top = *parent;
  }
  wstr::WString out;
  if (const std::int32_t depth = top.get().base.depth; depth != 0)
    out.push_str(wstr::WString::from_utf8_parts(fmt::format("_level{}", depth)).as_wstr());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    out.push_str(wstr::WStr::from_latin1("/"));
    if (const auto& name = it->get().base.name) out.push_str(name->as_wstr());
  }
  return out;
}

// Names must be changed through here: the parent indexes children by name, and a direct write
// would leave the child filed under its old one. The new name is in place before renamed() runs,
// because that call reads it from the node.
void set_name(gc::Mutation& mc, DisplayObject object, std::optional<wstr::WString> name) {
  const auto old_name = std::exchange(object.write(mc).base.name, std::move(name));
  const auto parent = object.get().base.parent;
  if (parent && parent->get().children) parent->write(mc).children->renamed(object, old_name);
}

// Depth 0 gives root1. The sum is done in 64 bits so that the largest depth does not overflow. An
// AVM1 root gets a name that is set but empty, which is not the same as having none.
void set_default_root_name(DisplayObject object, gc::Mutation& mc) {
  if (is_avm2_movie(object))
    set_name(mc, object,
             wstr::WString::from_utf8_parts(fmt::format("root{}", static_cast<std::int64_t>(object.get().base.depth) + 1)));
  else set_name(mc, object, wstr::WString());
}

void set_default_instance_name(DisplayContext& ctx, DisplayObject object) {
  // An object that has a name uses up no number, so the counter advances only when a name is
  // given.
  if (object.get().base.name) return;
  set_name(ctx.mc, object, wstr::WString::from_utf8_parts(fmt::format("instance{}", ctx.instance_counter)));
  ++ctx.instance_counter;
}

void set_perspective_projection(gc::Mutation& mc, DisplayObject object, std::optional<PerspectiveProjection> value) {
  auto& node = object.write(mc);
  // Clearing the projection of a movie's root clip puts a default back, centred on the stage:
  // 11000 by 8000 twips is 550 by 400 pixels, so the centre is 275, 200.
  if (!value && object.kind == DisplayObjectKind::MovieClip && node.base.has(display_flags::movie_root) && node.movie) {
    const auto& stage = node.movie->header.header.stage_size;
    value = PerspectiveProjection{55.0, extent(stage.x_min.value, stage.x_max.value) * 0.5,
                                  extent(stage.y_min.value, stage.y_max.value) * 0.5};
  }
  const bool changed = node.base.perspective_projection != value;
  node.base.perspective_projection = value;
  if (changed) invalidate_from_parent(mc, object);
}

// Unlike slash_path, this names the level even when it is 0, as in _level0.car.ball.
wstr::WString path(DisplayObject object) {
  // Names from the object up to the first ancestor whose path is a level.
  std::vector<const wstr::WString*> names;
  // Stands for clips without a name, which leave an empty part: an unnamed clip in car gives
  // _level0.car with a dot at the end. The list holds pointers into the nodes, so no name may
  // change before the path is built.
  static const wstr::WString no_name;
  DisplayObject current = object;
  while (true) {
    const auto parent = current.get().base.parent;
    if (!parent || parent->kind == DisplayObjectKind::Stage || is_avm2_movie(*parent)) break;
    names.push_back(current.get().base.name ? &*current.get().base.name : &no_name);
    current = *parent;
  }
  std::string text = fmt::format("_level{}", current.get().base.depth);
  wstr::WString result = wstr::WString::from_utf8_parts(text);
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    result.push_str(wstr::WStr::from_latin1("."));
    result.push_str((*it)->as_wstr());
  }
  return result;
}

// ----- placement -----

void post_instantiation(DisplayContext& ctx, DisplayObject object, const std::optional<Avm1ObjectHandle>& init_object,
                        Instantiator instantiated_by, bool run_frame) {
  // Clips and AVM1 buttons have routines of their own, which take over the whole step, naming
  // included.
  if (const auto clip = MovieClip::from(object)) {
    clip->post_instantiation(ctx, init_object, instantiated_by, run_frame);
    return;
  }
  if (const auto button = Avm1Button::from(object)) {
    button->post_instantiation(ctx);
    return;
  }
  switch (object.kind) {
    case DisplayObjectKind::MovieClip:
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::Avm2Button:
    case DisplayObjectKind::TextLine:
    case DisplayObjectKind::LoaderDisplay: set_default_instance_name(ctx, object); break;
    case DisplayObjectKind::Graphic:
    case DisplayObjectKind::MorphShape:
    case DisplayObjectKind::Text:
    case DisplayObjectKind::Bitmap:
      // Shapes, static text and bitmaps of an AVM1 movie get no default name here, so they do not
      // advance the instance counter either.
      if (is_avm2_movie(object)) set_default_instance_name(ctx, object);
      break;
    case DisplayObjectKind::Video:
      if (is_avm2_movie(object)) set_default_instance_name(ctx, object);
      if (ctx.hooks.post_instantiate_video) ctx.hooks.post_instantiate_video(ctx, object);
      break;
    case DisplayObjectKind::EditText: EditText::expect(object).construct_avm1_object(ctx); break;
    case DisplayObjectKind::Stage: break;
  }
}

namespace {
// Without a context (`ctx` null) hiding keeps focus and a video does not seek.
void place_with(gc::Mutation& mc, DisplayContext* ctx, DisplayObject object, const swf::PlaceObject& place) {
  // Once a script has moved or scaled the object, the whole record is ignored, colour, filters and
  // visibility included.
  if (object.get().base.has(display_flags::transformed_by_script)) return;
  if (place.matrix) {
    auto& base = object.write(mc).base;
    base.matrix = render::Matrix::from_swf(*place.matrix);
    base.set(display_flags::transformed_by_script, false);
    // The cached scale and rotation belong to the old matrix and have to be worked out again from
    // the new one.
    base.set(display_flags::scale_rotation_cached, false);
    if (object.kind == DisplayObjectKind::EditText) invalidate_cached_bitmap(mc, object);
    invalidate_from_parent(mc, object);
  }
  if (place.color_transform) {
    object.write(mc).base.color_transform = *place.color_transform;
    invalidate_from_parent(mc, object);
  }
  if (place.ratio) {
    object.write(mc).base.ratio = *place.ratio;
    // The ratio changes the object's own picture, so its own bitmap goes stale too; a new matrix
    // or colour stales from the parent up.
    invalidate_cached_bitmap(mc, object);
    if (ctx && object.kind == DisplayObjectKind::Video && ctx->hooks.seek_video)
      ctx->hooks.seek_video(*ctx, object, *place.ratio);
  }
  if (place.is_bitmap_cached) {
    auto& base = object.write(mc).base;
    base.set(display_flags::cache_as_bitmap, *place.is_bitmap_cached);
    base.recheck_bitmap_cache();
  }
  if (place.blend_mode) {
    auto& base = object.write(mc).base;
    const auto mode = blend_mode_from_swf(static_cast<std::uint8_t>(*place.blend_mode));
    // A repeated blend mode, as in a timeline that restates it, causes no redraw.
    if (mode != base.blend_mode) {
      base.blend_mode = mode;
      invalidate_from_parent(mc, object);
    }
  }
  // Visibility and background colour in the record count from SWF 11 on; older movies have them
  // ignored.
  if (swf_version(object) >= 11) {
    if (place.is_visible && ctx) {
      set_visible(*ctx, object, *place.is_visible);
    } else if (place.is_visible) {
      auto& base = object.write(mc).base;
      if (base.has(display_flags::visible) != *place.is_visible) {
        base.set(display_flags::visible, *place.is_visible);
        invalidate_from_parent(mc, object);
      }
    }
    if (place.background_color) {
      const auto color = *place.background_color;
      // An alpha of 0 means no background. This is decided here because set_opaque_background
      // makes any colour it gets opaque.
      set_opaque_background(mc, object, color.a != 0 ? std::optional(color) : std::nullopt);
    }
  }
  if (place.filters) {
    std::vector<render::Filter> filters;
    filters.reserve(place.filters->size());
    for (const auto& filter : *place.filters) filters.push_back(render::Filter::from_swf_filter(filter));
    set_filters(mc, object, std::move(filters));
  }
}
}  // namespace

void apply_place_object(gc::Mutation& mc, DisplayObject object, const swf::PlaceObject& place) {
  place_with(mc, nullptr, object, place);
}

void apply_place_object(DisplayContext& ctx, DisplayObject object, const swf::PlaceObject& place) {
  place_with(ctx.mc, &ctx, object, place);
}

void on_construction_complete(DisplayContext& ctx, DisplayObject object) {
  if (const auto clip = MovieClip::from(object)) clip->finish_avm2_construction(ctx);
  // Objects placed by script skip both the events and the parent field; insert_at_index sends the
  // added event for children that it brings in.
  if (!object.get().base.has(display_flags::script_placed)) {
    const auto parent = object.get().base.parent;
    // A child that is a button's state gets no added events but goes on to the parent field step.
    const bool button_state = parent && parent->kind == DisplayObjectKind::Avm2Button;
    if (!button_state && object.get().has_avm2_object && ctx.hooks.dispatch_event) {
      ctx.hooks.dispatch_event(ctx, object, "added");
      // Asked after the added handlers have run, so a handler that takes the object off the stage
      // also stops this second event.
      if (is_on_stage(ctx, object)) ctx.hooks.dispatch_event(ctx, object, "addedToStage");
    }
    set_on_parent_field(ctx, object);
  }
}

// Gives the AS3 parent a field named after a timeline child. Both need their AVM2 objects and the
// child needs a name; otherwise nothing happens. remove_child_from_render_list clears the field
// again.
void set_on_parent_field(DisplayContext& ctx, DisplayObject object) {
  const auto& node = object.get();
  const auto parent = node.base.parent;
  // A loaded movie's root sits in a Loader, which has no field of its name.
  if (!node.base.has(display_flags::timeline_placed) || !parent || parent->kind == DisplayObjectKind::Avm1Button ||
      parent->kind == DisplayObjectKind::LoaderDisplay)
    return;
  if (!node.base.name || !node.has_avm2_object || !parent->get().has_avm2_object) return;
  if (ctx.hooks.set_parent_field) ctx.hooks.set_parent_field(ctx, *parent, object);
}

void bind_text_field_variables(DisplayContext& ctx, DisplayObject clip) {
  if (!clip.get().has_avm1_object) base::fatal("No script object for display object");
  if (!ctx.hooks.try_bind_text_field) return;
  auto& waiting = ctx.unbound_text_fields;
  // A field that binds leaves the list; the last one takes its place and is tried next.
  std::size_t i = 0;
  // With A, B and C waiting, binding A leaves C and B, and C is tried next at the same index. Each
  // pass that binds takes one entry out and any other advances i. The order of the waiting fields
  // is not kept.
  while (i < waiting.size()) {
    if (ctx.hooks.try_bind_text_field(ctx, waiting[i], clip)) {
      waiting[i] = waiting.back();
      waiting.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace display_object
}  // namespace kestrune

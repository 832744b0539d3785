// flash.display::DisplayObjectContainer natives: the child list of a
// container seen by index, its checks and their error numbers, and the
// walks over a subtree (stopping clips, the objects under a point).
#include <algorithm>
#include <vector>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/display_containers.hpp"
#include "core/display_object/handles.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/runtime/geometry_numbers.hpp"
#include "display_object_support.hpp"

namespace kestrune::avm2::globals::flash::display::display_object_container {

using namespace display_natives;

namespace {

constexpr std::string_view kClass = "flash.display.DisplayObjectContainer";
// The declared default of removeChildren's end: "up to the last child".
constexpr std::int64_t kDefaultEnd = 2147483647;
// Hit tests of getObjectsUnderPoint: invisible objects do not hit, and a
// container's test leaves its children to the walk.
constexpr std::uint8_t kUnderPointOptions = 7;

// The three error helpers of this group are kept out of the checks that use them, so the path
// without a failure stays short; index_out_of_bounds serves insertion, lookup and range removal
// alike.
[[gnu::cold]] Error index_out_of_bounds(Context& cx) { return error::make_error(cx, ErrorId::IndexOutOfBounds); }
[[gnu::cold]] Error not_a_child(Context& cx) { return error::make_error(cx, ErrorId::NotAChild); }

// An argument that already holds an integer is returned as it is. Other values go through the
// ActionScript conversion, which can fail, so callers must pass the error on before they change
// the list.
Result<std::int32_t> int_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  const Value given = arg(args, i);
  if (given.is_integer()) return given.as_integer();
  return given.coerce_to_i32(cx);
}

// These accessors dereference the child list without a check, so the object must be a container.
// with_container and read_container establish that before their actions run, and child_at also
// relies on an index that was checked beforehand.
std::size_t num_children(DisplayObject container) { return container.get().children->num_children(); }
DisplayObject child_at(DisplayObject container, std::size_t index) {
  return container.get().children->render_child_at(index);
}

// Empty when the child is not in this container's own render list; an object nested deeper inside
// one of its children is not found either.
std::optional<std::size_t> index_of(DisplayObject container, DisplayObject child) {
  return container.get().children->render_index_of(child);
}

// The display object of a DisplayObject argument; #2007 naming it for null.
Result<DisplayObject> child_arg(Context& cx, std::span<const Value> args, std::size_t i, std::string_view name) {
  // The error is raised for whatever value yields no display object, so callers can use the result
  // without another null test.
  const auto object = StageObject::display_object_of(arg(args, i));
  if (!object) return std::unexpected(null_parameter(cx, name));
  return *object;
}

void mark_placed_by_script(gc::Mutation& mc, DisplayObject child) {
  child.write(mc).base.set(display_flags::script_placed, true);
}

// The receiver as a container and the display list to change it in; the
// action runs only inside a player on a container's receiver.
template <class Action>
Result<Value> with_container(Context& cx, const Value& receiver, Action action) {
  const auto object = StageObject::display_object_of(receiver);
  // A receiver that is no container, or a context without a player, ends quietly with an empty
  // Value and no error. Errors in arguments converted before this call are still thrown, while
  // checks written inside the action are skipped in that case.
  if (!object || !object->get().children || !cx.player) return Value();
  // The context is a local handed on by reference, so an action must not keep it beyond its own
  // run.
  DisplayContext ctx = cx.player->display_context();
  return action(ctx, *object);
}

// Counterpart of with_container for plain reads: it needs neither a player nor a display context,
// so the child list can be read where it could not be changed.
template <class Read>
Result<Value> read_container(const Value& receiver, Read read_value) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object || !object->get().children) return Value();
  return read_value(*object);
}

// The checks of every insertion, in their order; the first failure is thrown.
Result<void> validate_add_child(Context& cx, DisplayObject parent, DisplayObject child, std::int32_t index) {
  if (child.kind == DisplayObjectKind::Stage) return std::unexpected(error::make_error(cx, ErrorId::StageAsChild));
  const auto& root = cx.player->root_movie();
  const auto& movie = child.get().movie;
  // The check is skipped when either the child's movie or the root movie is absent. A root of
  // version 10 refuses a child whose movie is not ActionScript 3, while a root of version 9 lets
  // it through.
  if (movie && !movie->is_action_script_3() && root && root->version() > 9)
    return std::unexpected(error::make_error(cx, ErrorId::MoveAvm1Content, ErrorClassRole::ArgumentError));
  // The loop below starts at the parent's own parent and so would not notice this case.
  if (child == parent) return std::unexpected(error::make_error(cx, ErrorId::ChildOfItself));
  // Climbs from the parent to the top. Finding the child among the ancestors means the insertion
  // would close a loop, and walks that follow parent links until none is left, such as this one
  // and contains, would not end.
  for (auto above = parent.get().base.parent; above; above = above->get().base.parent)
    if (*above == child) return std::unexpected(error::make_error(cx, ErrorId::ChildOfDescendant));
  // The unsigned cast lets one comparison cover both ends: -1 becomes 4294967295 and fails. An
  // index equal to the count is accepted, since that is the position after the last child; with
  // three children, 0 to 3 pass.
  if (static_cast<std::uint32_t>(index) > num_children(parent)) return std::unexpected(index_out_of_bounds(cx));
  return {};
}

// Shared by add_child and add_child_at. An empty position means the end of the list, and it is
// worked out inside the action because the count is only known once the receiver has proved to be
// a container. The child is resolved first, so a null child throws whatever the receiver is.
Result<Value> add_at(Context& cx, const Value& receiver, std::span<const Value> args, std::optional<std::int32_t> at) {
  const DisplayObject child = OSTREL_TRY(child_arg(cx, args, 0, "child"));
  return with_container(cx, receiver, [&](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    const std::int32_t index = at ? *at : static_cast<std::int32_t>(num_children(parent));
    // Has to come before the flag and the insertion, so that a refused child is left untouched.
    OSTREL_TRY(validate_add_child(cx, parent, child, index));
    mark_placed_by_script(ctx.mc, child);
    kestrune::display_object::insert_at_index(ctx, parent, child, static_cast<std::uint32_t>(index));
    return script_object(child);
  });
}

// Stricter than the check for insertion: the index must name an existing child, so with three
// children 0 to 2 pass and 3 throws. In an empty container no index passes. The parameters match
// those of child_index_arg, which lets swap_picked take either one.
Result<std::size_t> index_arg(Context& cx, std::span<const Value> args, std::size_t i, DisplayObject container) {
  const std::int32_t index = OSTREL_TRY(int_arg(cx, args, i));
  // The negative test comes first because the cast to an unsigned type would turn -1 into a huge
  // number.
  if (index < 0 || static_cast<std::size_t>(index) >= num_children(container))
    return std::unexpected(index_out_of_bounds(cx));
  return static_cast<std::size_t>(index);
}

// A child argument found in the container's render list.
Result<std::size_t> child_index_arg(Context& cx, std::span<const Value> args, std::size_t i, DisplayObject container) {
  const DisplayObject child = OSTREL_TRY(child_arg(cx, args, i, "child"));
  const auto index = index_of(container, child);
  if (!index) return std::unexpected(not_a_child(cx));
  return *index;
}

// Both indices must have been checked by the caller. The children are marked while the indices
// still refer to their old places; equal indices just mark the same child twice.
void swap(DisplayContext& ctx, DisplayObject container, std::size_t first, std::size_t second) {
  mark_placed_by_script(ctx.mc, child_at(container, first));
  mark_placed_by_script(ctx.mc, child_at(container, second));
  kestrune::display_object::swap_at_index(ctx, container, first, second);
}

// Swaps the two children the arguments pick, each checked before the next.
template <class Pick>
Result<Value> swap_picked(Context& cx, const Value& receiver, std::span<const Value> args, Pick pick) {
  return with_container(cx, receiver, [&](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    // Both picks finish before swap runs, so an error in the second argument leaves the order of
    // the children and their flags unchanged.
    const std::size_t first = OSTREL_TRY(pick(cx, args, 0, parent));
    const std::size_t second = OSTREL_TRY(pick(cx, args, 1, parent));
    swap(ctx, parent, first, second);
    return Value();
  });
}

// Pushes the children so that they pop in drawing order.
void push_children(std::vector<DisplayObject>& pending, DisplayObject container) {
  // The loop works on a snapshot rather than on the list itself. Children A, B, C are pushed as C,
  // B, A, so A is the next to be popped and its own children, pushed later, come out before B.
  const RenderListSnapshot children = container.get().children->snapshot();
  // The index is tested before it is lowered, which keeps the unsigned counter from wrapping into
  // the body when there are no children.
  for (std::size_t i = children.size(); i-- > 0;) pending.push_back(children[i]);
}

}  // namespace

Result<Value> add_child(Context& cx, Value receiver, std::span<const Value> args) {
  return add_at(cx, receiver, args, std::nullopt);
}

Result<Value> add_child_at(Context& cx, Value receiver, std::span<const Value> args) {
  // The index is converted before add_at looks at the child, so a failing conversion is reported
  // ahead of a null child.
  const std::int32_t index = OSTREL_TRY(int_arg(cx, args, 1));
  return add_at(cx, receiver, args, index);
}

Result<Value> remove_child(Context& cx, Value receiver, std::span<const Value> args) {
  const DisplayObject child = OSTREL_TRY(child_arg(cx, args, 0, "child"));
  return with_container(cx, receiver, [&](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    // Only direct children can be removed here; a deeper descendant, for which contains returns
    // true, gets the error for a non-child.
    if (!index_of(parent, child)) return std::unexpected(not_a_child(cx));
    mark_placed_by_script(ctx.mc, child);
    kestrune::display_object::remove_child(ctx, parent, child);
    return script_object(child);
  });
}

Result<Value> remove_child_at(Context& cx, Value receiver, std::span<const Value> args) {
  return with_container(cx, receiver, [&](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    // The child is fetched before the removal because its script object is the return value and
    // the index no longer names it afterwards. The index is converted inside the action, so a
    // receiver without a child list returns before any conversion.
    const DisplayObject child = child_at(parent, OSTREL_TRY(index_arg(cx, args, 0, parent)));
    mark_placed_by_script(ctx.mc, child);
    kestrune::display_object::remove_child(ctx, parent, child);
    return script_object(child);
  });
}

// In 64 bits, since end + 1 passes the 32-bit range at the default end; a
// negative begin with the default end removes from the first child.
Result<Value> remove_children(Context& cx, Value receiver, std::span<const Value> args) {
  // Presence is judged by the number of arguments, so an omitted begin is 0 and an omitted end is
  // the default. Passing 2147483647 explicitly is the same as omitting the end.
  const std::int64_t begin = args.size() > 0 ? OSTREL_TRY(int_arg(cx, args, 0)) : 0;
  const std::int64_t end = args.size() > 1 ? OSTREL_TRY(int_arg(cx, args, 1)) : kDefaultEnd;
  return with_container(cx, receiver, [&](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    const auto n = static_cast<std::int64_t>(num_children(parent));
    const bool explicit_end = end != kDefaultEnd;
    // With three children, (0, 2) passes, (0, 3) fails as its end is past the last child, (-1, 1)
    // fails on the negative begin, and (2, 1) fails because the end precedes the begin. With the
    // default end, a begin of 5 passes and removes nothing. An empty container accepts the
    // defaults but refuses (0, 0).
    if ((begin >= n && explicit_end) || (begin < n && begin < 0 && explicit_end) ||
        (begin < n && end >= n && explicit_end) || (end < n && (end < 0 || end < begin)))
      return std::unexpected(index_out_of_bounds(cx));
    const std::int64_t first = std::max<std::int64_t>(begin, 0);
    // The script's end is inclusive and stop is exclusive. For (1, 2) among four children, first
    // is 1 and stop is 3, so two children go; the default end is cut down to n.
    const std::int64_t stop = std::min(end + 1, n);
    // Skips the empty range left by an empty container or by a begin past the last child: begin 5
    // with three children gives first 5 and stop 3.
    if (first < stop)
      kestrune::display_object::remove_range(ctx, parent, static_cast<std::size_t>(first),
                                             static_cast<std::size_t>(stop));
    return Value();
  });
}

Result<Value> get_child_at(Context& cx, Value receiver, std::span<const Value> args) {
  return read_container(receiver, [&](DisplayObject parent) -> Result<Value> {
    return script_object(child_at(parent, OSTREL_TRY(index_arg(cx, args, 0, parent))));
  });
}

Result<Value> get_child_by_name(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  // A null name is replaced by the context's shared null string instead of being converted. Other
  // values are converted before the receiver is examined, so a failing conversion throws even if
  // there is no container.
  const AvmString name = given.is_null() ? cx.common().str_null() : OSTREL_TRY(given.coerce_to_string(cx));
  return read_container(receiver, [&](DisplayObject parent) -> Result<Value> {
    return script_object(kestrune::display_object::child_by_name(parent, name.as_wstr(), true));
  });
}

Result<Value> get_child_index(Context& cx, Value receiver, std::span<const Value> args) {
  return read_container(receiver, [&](DisplayObject parent) -> Result<Value> {
    return Value(static_cast<std::int32_t>(OSTREL_TRY(child_index_arg(cx, args, 0, parent))));
  });
}

Result<Value> set_child_index(Context& cx, Value receiver, std::span<const Value> args) {
  const DisplayObject child = OSTREL_TRY(child_arg(cx, args, 0, "child"));
  const std::int32_t index = OSTREL_TRY(int_arg(cx, args, 1));
  return with_container(cx, receiver, [&](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    // Requires this container to be the direct parent. A child without a parent compares unequal
    // and is refused as well.
    if (child.get().base.parent != parent) return std::unexpected(not_a_child(cx));
    // Moving a child uses the same checks and the same insertion call as adding one, so a change
    // to validate_add_child affects both.
    OSTREL_TRY(validate_add_child(cx, parent, child, index));
    mark_placed_by_script(ctx.mc, child);
    kestrune::display_object::insert_at_index(ctx, parent, child, static_cast<std::uint32_t>(index));
    return Value();
  });
}

Result<Value> swap_children(Context& cx, Value receiver, std::span<const Value> args) {
  // Picks by child: each argument must be a display object and must be in this container, with a
  // separate error for either failure.
  return swap_picked(cx, receiver, args, child_index_arg);
}

Result<Value> swap_children_at(Context& cx, Value receiver, std::span<const Value> args) {
  // Picks by position, so the errors are those of a failed conversion or of an index outside the
  // list.
  return swap_picked(cx, receiver, args, index_arg);
}

Result<Value> contains(Context& cx, Value receiver, std::span<const Value> args) {
  const DisplayObject child = OSTREL_TRY(child_arg(cx, args, 0, "child"));
  return read_container(receiver, [&](DisplayObject parent) -> Result<Value> {
    // The climb starts at the child itself, so a container contains itself. Going upwards costs
    // one step per level instead of a search through the whole subtree.
    for (std::optional<DisplayObject> at = child; at; at = at->get().base.parent)
      if (*at == parent) return Value(true);
    return Value(false);
  });
}

Result<Value> get_num_children(Context&, Value receiver, std::span<const Value>) {
  return read_container(receiver, [](DisplayObject parent) -> Result<Value> {
    return Value(static_cast<std::int32_t>(num_children(parent)));
  });
}

Result<Value> get_mouse_children(Context&, Value receiver, std::span<const Value>) {
  return read_container(receiver, [](DisplayObject parent) -> Result<Value> {
    return Value(parent.get().children->mouse_children);
  });
}

Result<Value> set_mouse_children(Context& cx, Value receiver, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  const auto object = StageObject::display_object_of(receiver);
  // The test in front guards expect, which is only reached for an object with a child list. No
  // player is needed, since just the garbage collector's mutation handle is used for the write.
  if (object && object->get().children) DisplayObjectContainer::expect(*object).raw_container_mut(cx.mc).mouse_children = on;
  return Value();
}

Result<Value> get_tab_children(Context& cx, Value receiver, std::span<const Value>) {
  // Unlike the mouse flag, this value is obtained through the display context, so without a player
  // the read gives an empty Value.
  return with_container(cx, receiver, [](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    return Value(kestrune::display_object::tab_children(ctx, parent));
  });
}

Result<Value> set_tab_children(Context& cx, Value receiver, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  return with_container(cx, receiver, [&](DisplayContext& ctx, DisplayObject parent) -> Result<Value> {
    kestrune::display_object::set_tab_children(ctx, parent, on);
    return Value();
  });
}

// Depth first with a stack of its own: AVM1 buttons and what they hold are
// left as they are.
Result<Value> stop_all_movie_clips(Context& cx, Value receiver, std::span<const Value>) {
  return with_container(cx, receiver, [](DisplayContext& ctx, DisplayObject root) -> Result<Value> {
    // The receiver is the first entry, so it is stopped too when it is a movie clip itself.
    std::vector<DisplayObject> pending{root};
    while (!pending.empty()) {
      const DisplayObject object = pending.back();
      pending.pop_back();
      if (const auto clip = MovieClip::from(object)) {
        clip->set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
        clip->stop_audio_stream(ctx);
      }
      // Only these three kinds are descended into, and this holds for the receiver as well: if it
      // is of another kind, its children are not visited.
      const bool walked = object.kind == DisplayObjectKind::Stage || object.kind == DisplayObjectKind::MovieClip ||
                          object.kind == DisplayObjectKind::LoaderDisplay;
      if (walked && object.get().children) push_children(pending, object);
    }
    return Value();
  });
}

// Every object of the subtree under the stage point that has a script
// object, the receiver left out: each before its children, siblings in
// drawing order.
Result<Value> get_objects_under_point(Context& cx, Value receiver, std::span<const Value> args) {
  if (cx.player)
    cx.player->stub_tracker().encounter(
        Stub::avm2_method(kClass, "getObjectsUnderPoint", StubText("proper hit-test behavior")));
  const Value point = arg(args, 0);
  // Checked before the receiver, so a missing point throws even where the result would have been
  // an empty array.
  if (point.is_null_or_undefined()) return std::unexpected(null_parameter(cx, "point"));
  const swf::Point at{geometry::pixels_to_twips(OSTREL_TRY(number_property(cx, point, "x"))),
                      geometry::pixels_to_twips(OSTREL_TRY(number_property(cx, point, "y")))};
  std::vector<Value> hits;
  // A receiver that is no container skips the walk and still yields an array, an empty one, unlike
  // the natives built on read_container.
  if (const auto root = StageObject::display_object_of(receiver); root && root->get().children) {
    std::vector<DisplayObject> pending{*root};
    while (!pending.empty()) {
      const DisplayObject object = pending.back();
      pending.pop_back();
      // The two cheap conditions come before the shape test, so the receiver and objects without a
      // script object are never tested against the point.
      if (object != *root && object.get().has_avm2_object &&
          kestrune::display_object::hit_test_shape(object, at, kUnderPointOptions))
        hits.push_back(script_object(object));
      // Children are pushed whether or not their container was hit or has a script object, because
      // the test of a container says nothing about what it holds.
      if (object.get().children) push_children(pending, object);
    }
  }
  return Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(hits))));
}

Result<Value> are_inaccessible_objects_under_point(Context& cx, Value, std::span<const Value>) {
  stub_method(cx, kClass, "areInaccessibleObjectsUnderPoint");
  return Value(false);
}

}  // namespace kestrune::avm2::globals::flash::display::display_object_container

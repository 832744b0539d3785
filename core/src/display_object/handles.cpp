/*
 * Converts between the general display object handle and narrower ones: containers, interactive
 * objects and weak references. A conversion checks the kind and keeps pointing at the same node,
 * so a change made through one handle is seen through the others.
 */
#include "core/display_object/handles.hpp"

#include "base/fatal.hpp"
#include "core/display_object/display_object.hpp"
#include "fmt/format.h"

namespace kestrune {

std::optional<DisplayObjectContainer> DisplayObjectContainer::from(DisplayObject object) {
  const auto kind = as_container_kind(object.kind);
  if (!kind) return std::nullopt;
  return DisplayObjectContainer(*kind, object.node);
}

// For callers that already know the kind: a mismatch ends in a fatal error instead of an empty
// result.
DisplayObjectContainer DisplayObjectContainer::expect(DisplayObject object) {
  const auto container = from(object);
  if (!container) base::fatal(fmt::format("{} is not a container", kind_name(object.kind)));
  return *container;
}

// Dereferences the child list without a check, so the node must have one.
const ChildContainer& DisplayObjectContainer::raw_container() const { return *node_->children; }

ChildContainer& DisplayObjectContainer::raw_container_mut(gc::Mutation& mc) const {
  return *gc::Gc<DisplayObjectNode>::write(mc, node_).children;
}

std::optional<InteractiveObject> InteractiveObject::from(DisplayObject object) {
  const auto kind = as_interactive_kind(object.kind);
  if (!kind) return std::nullopt;
  return InteractiveObject(*kind, object.node);
}

bool InteractiveObject::has_focus() const { return node_->interactive.has(InteractiveData::has_focus); }

// Changes only the node's flag; the record of which object holds focus is kept by
// `interactive::set_focus`, which calls this.
void InteractiveObject::set_has_focus(gc::Mutation& mc, bool focused) const {
  gc::Gc<DisplayObjectNode>::write(mc, node_).interactive.set(InteractiveData::has_focus, focused);
}

// Kinds without a weak counterpart are a fatal error, so check the kind before listing an object
// weakly.
DisplayObjectWeak DisplayObjectWeak::downgrade(gc::Mutation& mc, DisplayObject object) {
  const auto kind = as_weak_kind(object.kind);
  if (!kind) base::fatal(fmt::format("Downgrade not yet implemented for {}", kind_name(object.kind)));
  return DisplayObjectWeak(*kind, object.node.downgrade(mc));
}

std::optional<DisplayObject> DisplayObjectWeak::upgrade(const gc::Mutation& mc) const {
  const auto node = node_.upgrade(mc);
  if (!node) return std::nullopt;
  return DisplayObject{from_weak_kind(kind_), *node};
}

// A reference whose node has been collected matches nothing.
bool DisplayObjectWeak::refers_to(const gc::Mutation& mc, DisplayObject object) const {
  const auto held = upgrade(mc);
  return held && *held == object;
}

}  // namespace kestrune

#pragma once
// The narrowed display-object handles, each with its own kind tags: a
// container (holds a ChildContainer), an interactive object (mouse, focus,
// clip events) and the weak handle (only clips, loader displays and bitmaps
// are ever held weakly). Converting a DisplayObject succeeds exactly for the
// kinds of the set; converting back gives the full kind tag again.
#include <optional>

#include "core/display_object/base.hpp"
#include "core/display_object/child_container.hpp"
#include "core/display_object/kind.hpp"
#include "gc/gc.hpp"

namespace kestrune {

// A strong handle narrowed to a set of kinds with tags of its own.
template <class Kind, DisplayObjectKind (*widen)(Kind)>
class NarrowedHandle {
public:
  Kind kind() const { return kind_; }
  DisplayObject as_display_object() const { return {widen(kind_), node_}; }

  friend bool operator==(const NarrowedHandle& a, const NarrowedHandle& b) {
    return a.kind_ == b.kind_ && a.node_ == b.node_;
  }
  void trace(gc::Tracer& tracer) const { tracer.trace(node_); }

protected:
  NarrowedHandle(Kind kind, gc::Gc<DisplayObjectNode> node) : kind_(kind), node_(node) {}
  Kind kind_;
  gc::Gc<DisplayObjectNode> node_;
};

class DisplayObjectContainer : public NarrowedHandle<ContainerKind, from_container_kind> {
public:
  static std::optional<DisplayObjectContainer> from(DisplayObject object);
  // For callers that know the kind: anything else is a broken invariant.
  static DisplayObjectContainer expect(DisplayObject object);

  const ChildContainer& raw_container() const;
  // Passes the write barrier of the container first.
  ChildContainer& raw_container_mut(gc::Mutation& mc) const;

private:
  using NarrowedHandle::NarrowedHandle;
};

class InteractiveObject : public NarrowedHandle<InteractiveKind, from_interactive_kind> {
public:
  static std::optional<InteractiveObject> from(DisplayObject object);

  bool has_focus() const;
  void set_has_focus(gc::Mutation& mc, bool focused) const;

private:
  using NarrowedHandle::NarrowedHandle;
};

class DisplayObjectWeak {
public:
  // Kinds without a weak tag end the process: "Downgrade not yet implemented for {}".
  static DisplayObjectWeak downgrade(gc::Mutation& mc, DisplayObject object);

  WeakKind kind() const { return kind_; }
  // None once the object has been collected.
  std::optional<DisplayObject> upgrade(const gc::Mutation& mc) const;
  // Identity with a live handle, without upgrading.
  bool refers_to(const gc::Mutation& mc, DisplayObject object) const;
  void trace(gc::Tracer&) const {}

private:
  DisplayObjectWeak(WeakKind kind, gc::GcWeak<DisplayObjectNode> node) : kind_(kind), node_(node) {}
  WeakKind kind_;
  gc::GcWeak<DisplayObjectNode> node_;
};

}  // namespace kestrune

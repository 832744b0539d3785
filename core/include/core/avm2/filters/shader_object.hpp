#pragma once
// The script Shader behind a shader filter record: a root of the player's
// set keeps it alive for as long as the record (or a copy of it) exists, and
// brings it back when the record is turned into a ShaderFilter again.
#include "core/avm2/object.hpp"
#include "gc/dynamic_root.hpp"
#include "render/filters.hpp"

namespace kestrune::avm2::filters {

class ShaderObjectWrapper final : public render::ShaderObject {
public:
  ShaderObjectWrapper(gc::DynamicRoot<ObjectBase> root, ObjectKind kind) : root_(std::move(root)), kind_(kind) {}
  // The same Shader object.
  bool equals(const render::ShaderObject& other) const override {
    const auto* wrapper = dynamic_cast<const ShaderObjectWrapper*>(&other);
    return wrapper && gc::DynamicRoot<ObjectBase>::ptr_eq(root_, wrapper->root_);
  }
  // Through the set that made the root; any other set is the fatal
  // "mismatched root set".
  Object fetch(const gc::Mutation& mc, const gc::DynamicRootSet& set) const {
    return Object(kind_, set.fetch(mc, root_));
  }

private:
  gc::DynamicRoot<ObjectBase> root_;
  ObjectKind kind_;
};

}  // namespace kestrune::avm2::filters

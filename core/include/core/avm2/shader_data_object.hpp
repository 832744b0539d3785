#pragma once
// ShaderDataObject: the AS3 flash.display::ShaderData. Besides the dynamic
// properties that describe its kernel to scripts, it holds the kernel as the
// render backend compiled it, with the parsed kernel that jobs and filters
// read the parameters from; nothing while the backend could not compile it.
#include <memory>
#include <optional>

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "render/handles.hpp"
#include "render/pixel_bender.hpp"

namespace kestrune::avm2 {

struct CompiledShader {
  render::PixelBenderShaderHandle handle;
  std::shared_ptr<const render::PixelBenderShader> parsed;
};

class ShaderDataObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  const BorrowCell<std::optional<CompiledShader>>& compiled() const { return compiled_; }

private:
  BorrowCell<std::optional<CompiledShader>> compiled_;
};

class ShaderDataObject : public TypedObject<ObjectKind::ShaderDataObject, ShaderDataObjectData, ShaderDataObject> {
public:
  using TypedObject::TypedObject;
  static ShaderDataObject make(Context& cx, gc::Gc<ClassObjectData> class_object) {
    return ShaderDataObject(ScriptObject::instance_record<ShaderDataObjectData>(cx.mc, class_object));
  }

  std::optional<CompiledShader> compiled_shader() const { return *(*this)->compiled().borrow(); }
  // Replaces (and so releases) an earlier compiled kernel.
  void set_compiled_shader(gc::Mutation& mc, std::optional<CompiledShader> shader) const {
    *(*this)->compiled().borrow_mut(mc, ptr) = std::move(shader);
  }
};

}  // namespace kestrune::avm2

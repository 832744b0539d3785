#pragma once
// The AS3 objects of the Stage3D API: the stage's Stage3D layers, the
// Context3D that owns a render backend's Stage3D context, and the buffers,
// programs and textures that context makes. Each resource keeps the Context3D
// that made it; every call into the rendering context goes through
// Context3DObject, which lends the context for the length of the call.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "render/context3d.hpp"

namespace kestrune::avm2 {

// ----- Stage3D -----

enum class Stage3DState : std::uint8_t { None, Requested, Created };

class Stage3DObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    if (context3d) context3d->trace(tracer);
  }

  Stage3DState state = Stage3DState::None;
  render::Context3DProfile requested_profile = render::Context3DProfile::Baseline;
  // The Context3D while the state is Created.
  std::optional<avm2::Object> context3d;
  bool visible = true;
  double x = 0.0;
  double y = 0.0;
};

class Stage3DObject : public TypedObject<ObjectKind::Stage3DObject, Stage3DObjectData, Stage3DObject> {
public:
  using TypedObject::TypedObject;
  static Stage3DObject make(Context& cx);
  Stage3DObjectData& write(gc::Mutation& mc) const { return gc::Gc<Stage3DObjectData>::write(mc, ptr); }
};

// ----- Context3D -----

class Context3DObjectData final : public ObjectBase {
public:
  Context3DObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, avm2::Object stage3d,
                      std::unique_ptr<render::RenderContext3D> render_context)
      : ObjectBase(cls, vtable, proto), stage3d(stage3d), render_context(std::move(render_context)) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    stage3d.trace(tracer);
  }

  avm2::Object stage3d;
  // Out of the object while a call into it runs.
  std::unique_ptr<render::RenderContext3D> render_context;
};

class IndexBuffer3DObject;
class TextureObject;

class Context3DObject : public TypedObject<ObjectKind::Context3DObject, Context3DObjectData, Context3DObject> {
public:
  using TypedObject::TypedObject;
  static Context3DObject make(Context& cx, Stage3DObject stage3d, std::unique_ptr<render::RenderContext3D> context);

  // Runs `f` with the rendering context taken out of the object, then puts it
  // back. An object without its context is a broken invariant: only a call
  // nested inside a call into the context could see that.
  template <class F>
  decltype(auto) with_render_context(gc::Mutation& mc, F&& f) const {
    std::unique_ptr<render::RenderContext3D> context = take(mc);
    struct PutBack {
      const Context3DObject& self;
      gc::Mutation& mc;
      std::unique_ptr<render::RenderContext3D>& context;
      ~PutBack() { self.put_back(mc, std::move(context)); }
    } put_back{*this, mc, context};
    return f(*context);
  }

  void process(gc::Mutation& mc, render::Context3DCommand command) const {
    with_render_context(mc, [&](render::RenderContext3D& c) { c.process_command(std::move(command)); });
  }

  // A texture object of `class_object` (Texture or RectangleTexture) over a
  // new backend texture; the backend's refusal is an internal error scripts
  // cannot catch. The two formats without an upload path are reported as
  // stubs first and made all the same.
  Result<Object> create_texture(Context& cx, std::uint32_t width, std::uint32_t height,
                                render::Context3DTextureFormat format, bool optimize_for_render_to_texture,
                                std::uint32_t streaming_levels, ClassObject class_object) const;
  Result<Object> create_cube_texture(Context& cx, std::uint32_t size, render::Context3DTextureFormat format,
                                     bool optimize_for_render_to_texture, std::uint32_t streaming_levels) const;
  // A count of -1 draws the buffer's recorded indices, whole triangles only.
  void draw_triangles(gc::Mutation& mc, IndexBuffer3DObject buffer, std::uint32_t first_index,
                      std::int32_t num_triangles) const;
  void upload_index_buffer(gc::Mutation& mc, IndexBuffer3DObject buffer, std::vector<std::uint8_t> data,
                           std::uint32_t start_offset) const;
  // The bitmap's pixels (synchronised by the caller) into a layer of the
  // texture. A bitmap wider or taller than the texture is cut to it: a
  // script reaches that with any larger bitmap, so it is not a fault.
  void upload_texture_from_bitmap_data(gc::Mutation& mc, const BitmapData& bitmap, TextureObject texture,
                                       std::uint32_t layer) const;

private:
  std::unique_ptr<render::RenderContext3D> take(gc::Mutation& mc) const;
  void put_back(gc::Mutation& mc, std::unique_ptr<render::RenderContext3D> context) const;
};

// ----- the resources -----

class IndexBuffer3DObjectData final : public ObjectBase {
public:
  IndexBuffer3DObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                          Context3DObject context3d, render::IndexBuffer3DHandle buffer)
      : ObjectBase(cls, vtable, proto), context3d(context3d), buffer(std::move(buffer)) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    tracer.trace(context3d.ptr);
  }
  Context3DObject context3d;
  render::IndexBuffer3DHandle buffer;
  // What the last vector upload said it held; draws of -1 triangles use it.
  std::uint32_t count = 0;
};

class IndexBuffer3DObject
    : public TypedObject<ObjectKind::IndexBuffer3DObject, IndexBuffer3DObjectData, IndexBuffer3DObject> {
public:
  using TypedObject::TypedObject;
  IndexBuffer3DObjectData& write(gc::Mutation& mc) const { return gc::Gc<IndexBuffer3DObjectData>::write(mc, ptr); }
};

class VertexBuffer3DObjectData final : public ObjectBase {
public:
  VertexBuffer3DObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                           Context3DObject context3d, render::VertexBuffer3DHandle buffer,
                           std::uint8_t data32_per_vertex)
      : ObjectBase(cls, vtable, proto),
        context3d(context3d),
        buffer(std::move(buffer)),
        data32_per_vertex(data32_per_vertex) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    tracer.trace(context3d.ptr);
  }
  Context3DObject context3d;
  render::VertexBuffer3DHandle buffer;
  std::uint8_t data32_per_vertex;  // 1 to 64
};

class VertexBuffer3DObject
    : public TypedObject<ObjectKind::VertexBuffer3DObject, VertexBuffer3DObjectData, VertexBuffer3DObject> {
public:
  using TypedObject::TypedObject;
};

class Program3DObjectData final : public ObjectBase {
public:
  Program3DObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                      Context3DObject context3d)
      : ObjectBase(cls, vtable, proto), context3d(context3d) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    tracer.trace(context3d.ptr);
  }
  Context3DObject context3d;
  // Empty until the first upload the backend accepts.
  std::optional<render::Program3DHandle> program;
};

class Program3DObject : public TypedObject<ObjectKind::Program3DObject, Program3DObjectData, Program3DObject> {
public:
  using TypedObject::TypedObject;
  Program3DObjectData& write(gc::Mutation& mc) const { return gc::Gc<Program3DObjectData>::write(mc, ptr); }
};

class TextureObjectData final : public ObjectBase {
public:
  TextureObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                    Context3DObject context3d, render::Context3DTextureFormat format, render::Texture3DHandle texture)
      : ObjectBase(cls, vtable, proto), context3d(context3d), format(format), texture(std::move(texture)) {}
  void trace(gc::Tracer& tracer) const override {
    ObjectBase::trace(tracer);
    tracer.trace(context3d.ptr);
  }
  Context3DObject context3d;
  render::Context3DTextureFormat format;
  render::Texture3DHandle texture;
};

class TextureObject : public TypedObject<ObjectKind::TextureObject, TextureObjectData, TextureObject> {
public:
  using TypedObject::TypedObject;
};

}  // namespace kestrune::avm2

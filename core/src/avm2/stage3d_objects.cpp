/*
 * Makes the script objects for Stage3D, Context3D and textures, and passes texture creation,
 * drawing and uploads on to the renderer. The render context is owned by the data record of the
 * Context3D object; take moves it out and put_back returns it, and a second take in between is
 * fatal. Texture creation runs inside with_render_context and wraps the resulting handle in a
 * script object. Draws and uploads are packed into command values and handed to process.
 */
#include "core/avm2/stage3d_objects.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/runtime/enum_names.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2 {

namespace cmd = render::context3d_command;

Stage3DObject Stage3DObject::make(Context& cx) {
  return Stage3DObject(ScriptObject::instance_record<Stage3DObjectData>(cx.mc, cx.avm2.classes().stage3d.ptr));
}

// Ownership of the render context moves into the new record, which also keeps the Stage3D object
// it was made for.
Context3DObject Context3DObject::make(Context& cx, Stage3DObject stage3d,
                                      std::unique_ptr<render::RenderContext3D> context) {
  return Context3DObject(ScriptObject::instance_record<Context3DObjectData>(cx.mc, cx.avm2.classes().context3d.ptr,
                                                                            Object(stage3d), std::move(context)));
}

// Moving the pointer out leaves null in the record, so a nested take stops at the fatal error
// instead of sharing the context. The caller owns the context until it hands it to put_back.
std::unique_ptr<render::RenderContext3D> Context3DObject::take(gc::Mutation& mc) const {
  auto context = std::move(gc::Gc<Context3DObjectData>::write(mc, ptr).render_context);
  if (!context) base::fatal("Context3D is missing or already in use");
  return context;
}

// A context put in meanwhile is released for the one that comes back.
void Context3DObject::put_back(gc::Mutation& mc, std::unique_ptr<render::RenderContext3D> context) const {
  gc::Gc<Context3DObjectData>::write(mc, ptr).render_context = std::move(context);
}

namespace {

// Reports two formats to the stub tracker and changes nothing else: creation goes on afterwards
// with the same format. Without a player there is no tracker to report to.
void stub_create_texture(Context& cx, render::Context3DTextureFormat format) {
  if (!cx.player) return;
  using F = render::Context3DTextureFormat;
  if (format == F::BgrPacked565)
    cx.player->stub_tracker().encounter(
        Stub::avm2_method("flash.display3D.Context3D", "createTexture", std::string_view("with BgrPacked")));
  if (format == F::Compressed)
    cx.player->stub_tracker().encounter(
        Stub::avm2_method("flash.display3D.Context3D", "createTexture", std::string_view("with Compressed")));
}

// Common end of both creation methods. A renderer error becomes an internal script error with the
// same message; on success the handle is moved into a new object that also remembers its context
// and format.
Result<Object> texture_object(Context& cx, Context3DObject context3d, render::Context3DTextureFormat format,
                              base::Result<render::Texture3DHandle, render::Error> made, ClassObject class_object) {
  if (!made) return std::unexpected(Error::internal_from_str(made.error().message()));
  return Object(TextureObject(
      ScriptObject::instance_record<TextureObjectData>(cx.mc, class_object.ptr, context3d, format, std::move(*made))));
}

}  // namespace

// The caller picks the script class of the result, whereas create_cube_texture fixes it to the
// cube texture class.
Result<Object> Context3DObject::create_texture(Context& cx, std::uint32_t width, std::uint32_t height,
                                               render::Context3DTextureFormat format,
                                               bool optimize_for_render_to_texture, std::uint32_t streaming_levels,
                                               ClassObject class_object) const {
  stub_create_texture(cx, format);
  // The lambda returns just the renderer's result; the script object is allocated after it,
  // outside the call on the render context.
  auto made = with_render_context(cx.mc, [&](render::RenderContext3D& c) {
    return c.create_texture(width, height, format, optimize_for_render_to_texture, streaming_levels);
  });
  return texture_object(cx, *this, format, std::move(made), class_object);
}

Result<Object> Context3DObject::create_cube_texture(Context& cx, std::uint32_t size,
                                                    render::Context3DTextureFormat format,
                                                    bool optimize_for_render_to_texture,
                                                    std::uint32_t streaming_levels) const {
  stub_create_texture(cx, format);
  auto made = with_render_context(cx.mc, [&](render::RenderContext3D& c) {
    return c.create_cube_texture(size, format, optimize_for_render_to_texture, streaming_levels);
  });
  return texture_object(cx, *this, format, std::move(made), cx.avm2.classes().cube_texture);
}

void Context3DObject::draw_triangles(gc::Mutation& mc, IndexBuffer3DObject buffer, std::uint32_t first_index,
                                     std::int32_t num_triangles) const {
  // A count of -1 asks for the triangles of the whole buffer. The division drops an incomplete
  // last triangle: 10 indices give 3.
  const std::int64_t count = num_triangles == -1 ? std::int64_t{buffer->count / 3} : std::int64_t{num_triangles};
  process(mc, cmd::DrawTriangles{buffer->buffer, first_index, count});
}

void Context3DObject::upload_index_buffer(gc::Mutation& mc, IndexBuffer3DObject buffer, std::vector<std::uint8_t> data,
                                          std::uint32_t start_offset) const {
  // The bytes are moved into the command and the command into process, so a large upload is not
  // copied here.
  cmd::UploadToIndexBuffer upload{buffer->buffer, start_offset, std::move(data)};
  process(mc, std::move(upload));
}

void Context3DObject::upload_texture_from_bitmap_data(gc::Mutation& mc, const BitmapData& bitmap, TextureObject texture,
                                                      std::uint32_t layer) const {
  const render::Texture3DHandle& handle = texture->texture;
  // Clipping to the smaller of the two sizes keeps the reads inside the bitmap and the copied area
  // inside the texture.
  const std::uint32_t width = std::min(bitmap.width(), handle->width());
  const std::uint32_t height = std::min(bitmap.height(), handle->height());
  const std::span<const std::uint32_t> pixels = bitmap.pixels();
  // The pixel words with red in the low byte are the texture's RGBA bytes.
  std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Source rows are as long as the bitmap, target rows as long as the clipped width. With a
      // bitmap 10 wide and a texture 8 wide, pixel x=1, y=2 is read from word 21 and written at
      // byte 68.
      const std::uint32_t word = pixels[std::size_t{y} * bitmap.width() + x];
      std::uint8_t* to = bytes.data() + (std::size_t{y} * width + x) * 4;
      // Shifting fixes the byte order whatever the host's is: 0x44332211 is stored as 11 22 33 44.
      for (int i = 0; i < 4; ++i) to[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
  }
  process(mc, cmd::CopyBitmapToTexture{handle, std::move(bytes), width, height, layer});
}

}  // namespace kestrune::avm2

// Natives of flash.display3D::Context3D: each checks and converts its
// arguments, left to right, and then hands the rendering context one command
// (or makes a resource through it). Nothing is sent when a check throws.
#include <bit>
#include <cstring>

#include "as3_builtins/slots.hpp"
#include "core/avm2/globals/display3d.hpp"
#include "core/avm2/vector_object.hpp"
#include "render/numeric.hpp"
#include "display3d_support.hpp"

namespace kestrune::avm2::globals::flash::display3d::context3d {

namespace {

namespace cmd = render::context3d_command;
namespace names = ::kestrune::enum_names;
constexpr std::string_view kClass = "flash.display3D.Context3D";

std::optional<Context3DObject> self(const Value& receiver) { return Context3DObject::from(receiver); }

// int and uint arguments are used as unsigned 32-bit numbers.
Result<std::uint32_t> u32_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  // A script's -1 becomes 4294967295, so negative sizes run into the upper limits below instead of
  // needing a sign test.
  return arg(args, i).coerce_to_u32(cx);
}

// Runs `f` with the receiver when it is a Context3D; otherwise nothing happens.
template <class F>
Result<Value> on_context(const Value& receiver, F&& f) {
  // The receiver is tested before `f` runs. The natives convert their arguments inside `f`, so on
  // a foreign receiver no conversion happens and no argument error is raised.
  const auto context = self(receiver);
  if (!context) return Value();
  return f(*context);
}

// The way out for most of the state-setting natives: it passes on one finished command, and the
// script gets undefined. Callers finish their checks first, since nothing here can take a command
// back.
Result<Value> send(Context& cx, Context3DObject context, render::Context3DCommand command) {
  context.process(cx.mc, std::move(command));
  return Value();
}

Error bad_input_size(Context& cx) { return error::make_error(cx, ErrorId::BadInputSize); }

// The backend texture behind a texture argument; a TextureBase made by a
// script has none, which is a value outside the accepted ones.
Result<TextureObject> texture_arg(Context& cx, const Value& value) {
  // Callers deal with null before they come here, as it means different things to them:
  // set_texture_at sends an empty texture, and set_render_to_texture throws error 2007.
  const auto texture = TextureObject::from(value);
  if (!texture) return std::unexpected(error_messages::make_error_2008(cx, "texture"));
  return *texture;
}

// Compares the classes themselves, so an instance of a script's subclass does not count as exactly
// `cls`.
bool is_exactly(Context& cx, TextureObject texture, ClassObject cls) {
  return texture->instance_class() == cls->inner_class();
}

// The matrix, vector and byte array natives all end here with plain floats, so the rendering
// context gets the same command whichever source the script used.
Result<Value> send_constants(Context& cx, Context3DObject context, render::Context3DProgramType type,
                             std::uint32_t first_register, std::vector<float> data) {
  return send(cx, context, cmd::SetProgramConstantsFromVector{type, first_register, std::move(data)});
}

Result<Value> texture_creation(Context& cx, const Value& receiver, std::span<const Value> args, bool rectangle) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const std::uint32_t width = OSTREL_TRY(u32_arg(cx, args, 0));
    const std::uint32_t height = OSTREL_TRY(u32_arg(cx, args, 1));
    const auto format = OSTREL_TRY(enum_arg<names::Context3DTextureFormat>(cx, arg(args, 2), "textureFormat"));
    const bool render_target = arg(args, 3).coerce_to_boolean();
    // The rectangle form takes no streaming levels: its fifth argument is not even looked at, so
    // it cannot throw, and 0 is used.
    const std::uint32_t streaming_levels = rectangle ? 0 : OSTREL_TRY(u32_arg(cx, args, 4));
    // The class passed along is that of the object the script gets; width, height, format and
    // target flag are handled alike for both kinds.
    const ClassObject cls = rectangle ? cx.avm2.classes().rectangle_texture : cx.avm2.classes().texture;
    return Value(OSTREL_TRY(context.create_texture(cx, width, height, format, render_target, streaming_levels, cls)));
  });
}

}  // namespace

Result<Value> clear(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    // The command is filled in on the stack. Each conversion can fail, and the first that does
    // returns its error while the context has been told nothing, so there is never a partial
    // clear.
    cmd::Clear c;
    c.red = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
    c.green = OSTREL_TRY(arg(args, 1).coerce_to_number(cx));
    c.blue = OSTREL_TRY(arg(args, 2).coerce_to_number(cx));
    c.alpha = OSTREL_TRY(arg(args, 3).coerce_to_number(cx));
    c.depth = OSTREL_TRY(arg(args, 4).coerce_to_number(cx));
    c.stencil = OSTREL_TRY(u32_arg(cx, args, 5));
    c.mask = OSTREL_TRY(u32_arg(cx, args, 6));
    return send(cx, context, c);
  });
}

Result<Value> configure_back_buffer(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    cmd::ConfigureBackBuffer c;
    // All six arguments are converted before any size is checked, so a conversion error in a later
    // argument comes ahead of a size error in the first.
    c.width = OSTREL_TRY(u32_arg(cx, args, 0));
    c.height = OSTREL_TRY(u32_arg(cx, args, 1));
    c.anti_alias = OSTREL_TRY(u32_arg(cx, args, 2));
    c.depth_and_stencil = arg(args, 3).coerce_to_boolean();
    c.wants_best_resolution = arg(args, 4).coerce_to_boolean();
    c.wants_best_resolution_on_browser_zoom = arg(args, 5).coerce_to_boolean();
    constexpr std::uint32_t kMin = 32, kMax = 16384;
    const auto outside = [](std::uint32_t side) { return side < kMin || side > kMax; };
    // The root movie's SWF version picks the rules. From 30 on, each side has its own error that
    // names the limits, and a size of 0 by 0 is refused like any other below 32.
    if (cx.avm2.root_swf_version >= 30) {
      const error_messages::ErrorArg range[] = {std::string_view("32"), std::string_view("16384")};
      // The width goes first, so when both sides are out of range the script sees the width error.
      if (outside(c.width))
        return std::unexpected(error::make_error_with(cx, ErrorId::BackbufferWidthOutOfRange, range));
      if (outside(c.height))
        return std::unexpected(error::make_error_with(cx, ErrorId::BackbufferHeightOutOfRange, range));
    } else {
      // Older movies may pass 0, 0, 0 and false, which does nothing and raises no error. With
      // anti-aliasing or the depth and stencil flag set, 0 by 0 goes on to the range check and
      // throws.
      if (c.width == 0 && c.height == 0 && c.anti_alias == 0 && !c.depth_and_stencil) return Value();
      if (outside(c.width) || outside(c.height)) return std::unexpected(bad_input_size(cx));
    }
    // The two flags are reported as stubs but still travel in the command, and the call goes on.
    if (c.wants_best_resolution) stub(cx, kClass, "configureBackBuffer", "wantsBestResolution");
    if (c.wants_best_resolution_on_browser_zoom)
      stub(cx, kClass, "configureBackBuffer", "wantsBestResolutionOnBrowserZoom");
    return send(cx, context, c);
  });
}

// The usage text is not read; the context is told usage code 1.
Result<Value> create_index_buffer(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const std::uint32_t num_indices = OSTREL_TRY(u32_arg(cx, args, 0));
    // An empty buffer is refused here, before the rendering context is asked for anything.
    if (num_indices == 0) return std::unexpected(error::make_error(cx, ErrorId::BufferHasZeroSize));
    // The backend buffer is made first and its handle then moved into the script object, which
    // also records the context that it belongs to.
    render::IndexBuffer3DHandle buffer = context.with_render_context(
        cx.mc, [&](render::RenderContext3D& c) { return c.create_index_buffer(num_indices); });
    return Value(Object(IndexBuffer3DObject(ScriptObject::instance_record<IndexBuffer3DObjectData>(
        cx.mc, cx.avm2.classes().index_buffer3d.ptr, context, std::move(buffer)))));
  });
}

// numVertices is not checked; the context refuses a buffer it cannot hold.
Result<Value> create_vertex_buffer(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const std::uint32_t num_vertices = OSTREL_TRY(u32_arg(cx, args, 0));
    const std::uint32_t data32 = OSTREL_TRY(u32_arg(cx, args, 1));
    // A vertex may have 1 to 64 values: 64 passes, 65 throws, and so does -1, which arrives as
    // 4294967295. The limit is also what lets the number be narrowed to 8 bits below without
    // losing anything.
    if (data32 > 64) return std::unexpected(error::make_error(cx, ErrorId::BufferTooBig));
    if (data32 == 0) return std::unexpected(error::make_error(cx, ErrorId::BufferHasZeroSize));
    const auto per_vertex = static_cast<std::uint8_t>(data32);
    render::VertexBuffer3DHandle buffer = context.with_render_context(
        cx.mc, [&](render::RenderContext3D& c) { return c.create_vertex_buffer(num_vertices, per_vertex); });
    // The object keeps the number of values per vertex next to the handle and its context.
    return Value(Object(VertexBuffer3DObject(ScriptObject::instance_record<VertexBuffer3DObjectData>(
        cx.mc, cx.avm2.classes().vertex_buffer3d.ptr, context, std::move(buffer), per_vertex))));
  });
}

Result<Value> set_vertex_buffer_at(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    cmd::SetVertexBufferAt c;
    c.index = OSTREL_TRY(u32_arg(cx, args, 0));
    // An argument that is no vertex buffer, such as null, leaves the binding empty, and the
    // command then goes out without one. In that case the format argument is not read; the offset
    // is still converted and may throw.
    const auto buffer = VertexBuffer3DObject::from(arg(args, 1));
    const std::uint32_t offset = OSTREL_TRY(u32_arg(cx, args, 2));
    if (buffer) {
      // A null format reads as the text "null", which no format is.
      const Value format = arg(args, 3);
      const auto found = format.is_null() ? std::nullopt
                                          : names::Context3DVertexBufferFormat::from_name(
                                                OSTREL_TRY(format.coerce_to_string(cx)).as_wstr());
      // An unknown format name ends the call here, so the previous binding at this index stays in
      // force.
      if (!found) return std::unexpected(error_messages::make_error_2008(cx, "vertexStreamFormat"));
      c.binding = cmd::VertexBufferBinding{(*buffer)->buffer, offset, *found};
    }
    return send(cx, context, std::move(c));
  });
}

Result<Value> create_program(Context& cx, Value receiver, std::span<const Value>) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    // No backend call is made here and the record is given just the context; set_program copes
    // with a program object that has no handle yet.
    return Value(Object(Program3DObject(
        ScriptObject::instance_record<Program3DObjectData>(cx.mc, cx.avm2.classes().program3d.ptr, context))));
  });
}

Result<Value> set_program(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const auto program = Program3DObject::from(arg(args, 0));
    // Null, and a program object without a handle, both send a command with empty shaders; neither
    // is an error.
    return send(cx, context, cmd::SetShaders{program ? (*program)->program : std::nullopt});
  });
}

Result<Value> draw_triangles(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const auto buffer = IndexBuffer3DObject::from(arg(args, 0));
    // Tested before the two numbers are converted, so a missing buffer is reported ahead of a
    // number that cannot be converted.
    if (!buffer) return std::unexpected(error_messages::make_error_2007(cx, "indexBuffer"));
    const std::uint32_t first_index = OSTREL_TRY(u32_arg(cx, args, 1));
    // Read as signed, unlike the other counts, so -1 reaches draw_triangles as -1 instead of
    // 4294967295; it is not judged here.
    const std::int32_t num_triangles = OSTREL_TRY(arg(args, 2).coerce_to_i32(cx));
    context.draw_triangles(cx.mc, *buffer, first_index, num_triangles);
    return Value();
  });
}

Result<Value> present(Context& cx, Value receiver, std::span<const Value>) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    context.with_render_context(cx.mc, [](render::RenderContext3D& c) { c.present(); });
    // Presenting concerns only the rendering context. The player draws the layers into its own
    // frame, so it is asked for a new one here.
    if (cx.player) cx.player->request_render();
    return Value();
  });
}

Result<Value> set_culling(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const auto face = OSTREL_TRY(enum_arg<names::Context3DTriangleFace>(cx, arg(args, 0), "triangleFaceToCull"));
    return send(cx, context, cmd::SetCulling{face});
  });
}

Result<Value> create_texture(Context& cx, Value receiver, std::span<const Value> args) {
  return texture_creation(cx, receiver, args, false);
}

Result<Value> create_rectangle_texture(Context& cx, Value receiver, std::span<const Value> args) {
  return texture_creation(cx, receiver, args, true);
}

Result<Value> create_cube_texture(Context& cx, Value receiver, std::span<const Value> args) {
  // A cube has one edge length in place of width and height, so the other arguments sit one place
  // earlier than in texture_creation: format at 1, target flag at 2 and streaming levels at 3.
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const std::uint32_t size = OSTREL_TRY(u32_arg(cx, args, 0));
    const auto format = OSTREL_TRY(enum_arg<names::Context3DTextureFormat>(cx, arg(args, 1), "textureFormat"));
    const bool render_target = arg(args, 2).coerce_to_boolean();
    const std::uint32_t streaming_levels = OSTREL_TRY(u32_arg(cx, args, 3));
    return Value(OSTREL_TRY(context.create_cube_texture(cx, size, format, render_target, streaming_levels)));
  });
}

// With transposedMatrix the matrix's own clone and transpose run (a script
// subclass may override them); the matrix passed in is never changed.
Result<Value> set_program_constants_from_matrix(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const auto type = OSTREL_TRY(enum_arg<names::Context3DProgramType>(cx, arg(args, 0), "programType"));
    const std::uint32_t first_register = OSTREL_TRY(u32_arg(cx, args, 1));
    Value matrix = arg(args, 2);
    // Null has to be ruled out here, because the class test and the slot read below use the
    // argument as an object.
    if (matrix.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "matrix"));
    const bool transposed = arg(args, 3).coerce_to_boolean();
    const gc::Gc<Class> matrix3d = cx.avm2.classes().matrix3d->inner_class();
    namespace m3_slots = as3_builtins::slots::flash::geom::matrix3d;
    // Reads the values from the matrix's slot, not through a property, so no script getter runs.
    // The result is empty when the slot holds no vector.
    const auto raw_data = [&](const Value& m) {
      return VectorObject::from(m.as_object()->get_slot(m3_slots::_raw_data));
    };
    // A Matrix3D itself has the library's clone and transpose, which only
    // copy its 16 values and transpose the copy: that is done here without
    // the copy. A subclass's own methods run.
    const auto own = matrix.as_object()->instance_class() == matrix3d ? raw_data(matrix) : std::nullopt;
    // The shortcut needs a transposed request, an object whose class is Matrix3D itself, and
    // exactly 16 values. In all other cases of a transposed request the script-visible methods
    // run.
    const bool in_place = transposed && own && own->length() == 16;
    if (transposed && !in_place) {
      // From here on `matrix` is the clone, so the transpose call below changes the copy and
      // leaves the script's own matrix as it was.
      matrix = OSTREL_TRY(matrix.call_property(cx.public_name(cx.intern("clone")), {}, cx));
      // An overridden clone can return anything. The type is checked before the slot is read, as
      // the slot number only has its meaning on a Matrix3D.
      if (!matrix.is_of_type(matrix3d)) return std::unexpected(error_messages::make_error_1034(cx, matrix, matrix3d));
      OSTREL_TRY(matrix.call_property(cx.public_name(cx.intern("transpose")), {}, cx));
    }
    // Looked up again instead of reusing `own`, because `matrix` may be the clone by now, with a
    // vector of its own.
    const auto raw = raw_data(matrix);
    if (!raw) return std::unexpected(error_messages::make_null_or_undefined_error(cx, Value::null(), nullptr));
    std::vector<float> data;
    {
      // The values are copied out as floats inside this block, so the swaps below work on the
      // copy.
      const auto storage = raw->storage_ref();
      data = collect_f32_values(storage->elements(), storage->elements().size());
    }
    if (in_place) {
      // Each pair is swapped once: 1 with 4, 2 with 8, 3 with 12, 6 with 9, 7 with 13 and 11 with
      // 14. The inner loop starts after the diagonal, since going over the whole square would swap
      // each pair twice and undo the work.
      for (std::size_t row = 0; row < 4; ++row)
        for (std::size_t column = row + 1; column < 4; ++column)
          std::swap(data[row * 4 + column], data[column * 4 + row]);
    }
    return send_constants(cx, context, type, first_register, std::move(data));
  });
}

Result<Value> set_program_constants_from_vector(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const auto type = OSTREL_TRY(enum_arg<names::Context3DProgramType>(cx, arg(args, 0), "programType"));
    const std::uint32_t first_register = OSTREL_TRY(u32_arg(cx, args, 1));
    const auto vector = VectorObject::from(arg(args, 2));
    if (!vector) return std::unexpected(error_messages::make_error_2007(cx, "vector"));
    const std::int32_t num_registers = OSTREL_TRY(arg(args, 3).coerce_to_i32(cx));
    std::vector<float> data;
    {
      const auto storage = vector->storage_ref();
      const std::span<const Value> elements = storage->elements();
      std::uint64_t count = elements.size();
      // The value -1 means the whole vector, whatever its length, and no multiple of four is asked
      // for.
      if (num_registers != -1) {
        // A register holds four floats, so 3 registers need 12 elements; a longer vector is cut
        // and a shorter one throws. The 64-bit product cannot wrap: -2 is taken as 4294967294
        // registers, needs 17179869176 elements and fails the size test.
        count = std::uint64_t{static_cast<std::uint32_t>(num_registers)} * 4;
        if (count > elements.size()) return std::unexpected(bad_input_size(cx));
      }
      data = collect_f32_values(elements, static_cast<std::size_t>(count));
    }
    return send_constants(cx, context, type, first_register, std::move(data));
  });
}

// Little-endian floats whatever the array's endian setting; the array is
// not changed.
Result<Value> set_program_constants_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const auto type = OSTREL_TRY(enum_arg<names::Context3DProgramType>(cx, arg(args, 0), "programType"));
    const std::uint32_t first_register = OSTREL_TRY(u32_arg(cx, args, 1));
    const std::int32_t num_registers = OSTREL_TRY(arg(args, 2).coerce_to_i32(cx));
    const auto array = byte_array_arg(arg(args, 3));
    // The register count comes before the array in the argument list, so a failing count
    // conversion is reported ahead of a missing array.
    if (!array) return std::unexpected(error_messages::make_error_2007(cx, "data"));
    const std::uint32_t offset = OSTREL_TRY(u32_arg(cx, args, 4));
    // There is no -1 for "everything" here, unlike in the vector form: a negative count is an
    // error. The test waits until the offset has been converted.
    if (num_registers < 0) return std::unexpected(bad_input_size(cx));
    // Four floats to a register and four bytes to a float: 2 registers are 8 floats, or 32 bytes
    // starting at `offset`.
    const std::uint64_t floats = std::uint64_t{static_cast<std::uint32_t>(num_registers)} * 4;
    const auto bytes = bytes_from(*array, offset, floats * 4);
    // The float vector is allocated only once the bytes are in hand, so its size always matches
    // what was read.
    if (!bytes) return std::unexpected(bad_input_size(cx));
    std::vector<float> data(floats);
    for (std::size_t i = 0; i < data.size(); ++i) {
      std::uint32_t bits = 0;
      // The first byte is the lowest one: 00 00 80 3F gives 0x3F800000, which is 1.0. Putting the
      // number together by shifts gives the same result on hosts of either byte order.
      for (int b = 0; b < 4; ++b) bits |= std::uint32_t{(*bytes)[4 * i + b]} << (8 * b);
      data[i] = std::bit_cast<float>(bits);
    }
    return send_constants(cx, context, type, first_register, std::move(data));
  });
}

Result<Value> set_color_mask(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    // Boolean coercion has no failure path, so the four flags can be converted right in the
    // command; a braced list is evaluated from left to right.
    return send(cx, context,
                cmd::SetColorMask{arg(args, 0).coerce_to_boolean(), arg(args, 1).coerce_to_boolean(),
                                  arg(args, 2).coerce_to_boolean(), arg(args, 3).coerce_to_boolean()});
  });
}

Result<Value> set_depth_test(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const bool depth_mask = arg(args, 0).coerce_to_boolean();
    // An unknown compare mode throws here, so the depth mask in the first argument is not applied
    // by itself either.
    const auto mode = OSTREL_TRY(enum_arg<names::Context3DCompareMode>(cx, arg(args, 1), "passCompareMode"));
    return send(cx, context, cmd::SetDepthTest{depth_mask, mode});
  });
}

// Stage pixels to twips, truncated and saturated, NaN as 0; a negative
// size is sent as it is.
Result<Value> set_scissor_rectangle(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const auto rectangle = arg(args, 0).object();
    // Without a rectangle the command is still sent, with nothing in it, so that the context hears
    // of the change.
    if (!rectangle) return send(cx, context, cmd::SetScissorRectangle{});
    namespace r = as3_builtins::slots::flash::geom::rectangle;
    // The numbers come from the rectangle's slots, not its properties, so getters that a script
    // subclass overrides are not run.
    const double x = OSTREL_TRY((*rectangle)->get_slot(r::x).coerce_to_number(cx));
    const double y = OSTREL_TRY((*rectangle)->get_slot(r::y).coerce_to_number(cx));
    const double width = OSTREL_TRY((*rectangle)->get_slot(r::width).coerce_to_number(cx));
    const double height = OSTREL_TRY((*rectangle)->get_slot(r::height).coerce_to_number(cx));
    // The edges go in the order left, right, top, bottom. The sum is taken in pixels before the
    // conversion: x = 10 and width = 5.5 give 200 and 310 twips.
    return send(cx, context,
                cmd::SetScissorRectangle{render::TwipsRectangle{
                    render::pixels_to_twips_trunc(x), render::pixels_to_twips_trunc(x + width),
                    render::pixels_to_twips_trunc(y), render::pixels_to_twips_trunc(y + height)}});
  });
}

Result<Value> set_render_to_back_buffer(Context& cx, Value receiver, std::span<const Value>) {
  return on_context(receiver, [&](Context3DObject context) { return send(cx, context, cmd::SetRenderToBackBuffer{}); });
}

Result<Value> set_blend_factors(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    // The two factors go out in a single command, so a bad destination name leaves the source
    // factor unchanged as well.
    const auto source = OSTREL_TRY(enum_arg<names::Context3DBlendFactor>(cx, arg(args, 0), "sourceFactor"));
    const auto destination = OSTREL_TRY(enum_arg<names::Context3DBlendFactor>(cx, arg(args, 1), "destinationFactor"));
    return send(cx, context, cmd::SetBlendFactors{source, destination});
  });
}

Result<Value> set_texture_at(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    cmd::SetTextureAt c;
    c.sampler = OSTREL_TRY(u32_arg(cx, args, 0));
    const Value value = arg(args, 1);
    // With null or undefined the command goes out with no texture for this sampler, while a value
    // that is no backend texture throws.
    if (!value.is_null_or_undefined()) {
      const TextureObject texture = OSTREL_TRY(texture_arg(cx, value));
      c.texture = texture->texture;
      // Inheritance counts here, so an instance of a subclass of the cube texture is bound as a
      // cube; set_render_to_texture compares the exact class instead.
      c.is_cube = value.is_of_type(cx.avm2.classes().cube_texture->inner_class());
    }
    return send(cx, context, std::move(c));
  });
}

Result<Value> get_profile(Context& cx, Value receiver, std::span<const Value>) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    // The profile is asked of the rendering context on each read, so this is the one in use there,
    // which is then turned into the name that scripts know.
    const render::Context3DProfile profile = context.with_render_context(
        cx.mc, [](render::RenderContext3D& c) { return c.profile(); });
    return Value(names::Context3DProfile::name(cx.common(), profile));
  });
}

// The values go out unchanged, not cut to 8 bits.
Result<Value> set_stencil_reference_value(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const std::uint32_t reference = OSTREL_TRY(u32_arg(cx, args, 0));
    const std::uint32_t read_mask = OSTREL_TRY(u32_arg(cx, args, 1));
    const std::uint32_t write_mask = OSTREL_TRY(u32_arg(cx, args, 2));
    return send(cx, context, cmd::SetStencilReferenceValue{reference, read_mask, write_mask});
  });
}

// The mip filter is not sent: it is only compared with "mipnone".
Result<Value> set_sampler_state_at(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const std::uint32_t sampler = OSTREL_TRY(u32_arg(cx, args, 0));
    const auto wrap = OSTREL_TRY(enum_arg<names::Context3DWrapMode>(cx, arg(args, 1), "wrap"));
    const auto filter = OSTREL_TRY(enum_arg<names::Context3DTextureFilter>(cx, arg(args, 2), "filter"));
    const Value mip = arg(args, 3);
    // Null needs its own test because this argument does not go through enum_arg. For the same
    // reason any other text is accepted, even one that names no filter.
    if (mip.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "mipfilter"));
    const AvmString mip_text = OSTREL_TRY(mip.coerce_to_string(cx));
    // Relies on the order of the enum: the values up to Anisotropic8x have to be the anisotropic
    // filters. A new value placed among them would be reported as one too.
    if (filter <= render::Context3DTextureFilter::Anisotropic8x)
      stub(cx, kClass, "setSamplerStateAt", "filter == 'anisotropic'");
    // The comparison is exact, case included, and a different text leads only to a stub report;
    // the command goes out either way.
    if (!(mip_text.as_wstr() == wstr::WStr::from_latin1("mipnone")))
      stub(cx, kClass, "setSamplerStateAt", "mipFilter != 'none'");
    return send(cx, context, cmd::SetSamplerStateAt{sampler, wrap, filter});
  });
}

Result<Value> set_render_to_texture(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    const Value value = arg(args, 0);
    if (value.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "texture"));
    const bool depth_and_stencil = arg(args, 1).coerce_to_boolean();
    const std::uint32_t anti_alias = OSTREL_TRY(u32_arg(cx, args, 2));
    const std::uint32_t surface = OSTREL_TRY(u32_arg(cx, args, 3));
    const std::uint32_t color_output = OSTREL_TRY(u32_arg(cx, args, 4));
    // Resolved after the numbers, so a number that cannot be converted is reported ahead of a
    // texture that has no backend object. Null was turned away at the start with a different
    // error.
    const TextureObject texture = OSTREL_TRY(texture_arg(cx, value));
    // By the texture's own class, not by inheritance.
    if (is_exactly(cx, texture, cx.avm2.classes().cube_texture)) {
      // For a cube the surface picks one of the six faces, 0 to 5.
      if (surface > 5) return std::unexpected(error::make_error(cx, ErrorId::TextureSurfaceSelectorCube));
    } else if (is_exactly(cx, texture, cx.avm2.classes().rectangle_texture)) {
      // Rectangle and plain textures both accept only surface 0 and differ in the error they
      // raise. A texture whose class is exactly neither cube nor rectangle, a subclass instance
      // included, falls to the last branch.
      if (surface != 0) return std::unexpected(error::make_error(cx, ErrorId::TextureSurfaceSelectorRectangle));
    } else if (surface != 0) {
      return std::unexpected(error::make_error(cx, ErrorId::TextureSurfaceSelector2D));
    }
    // The anti-alias number is still part of the command, while the colour output index is
    // reported and goes no further.
    if (anti_alias != 0) stub(cx, kClass, "setRenderToTexture", "antiAlias != 0");
    if (color_output != 0) stub(cx, kClass, "setRenderToTexture", "colorOutputIndex != 0");
    return send(cx, context, cmd::SetRenderToTexture{texture->texture, depth_and_stencil, anti_alias, surface});
  });
}

Result<Value> set_stencil_actions(Context& cx, Value receiver, std::span<const Value> args) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    // The five names are checked in argument order and collected first, so one unknown name leaves
    // all of the earlier stencil settings in force.
    cmd::SetStencilActions c;
    c.triangle_face = OSTREL_TRY(enum_arg<names::Context3DTriangleFace>(cx, arg(args, 0), "triangleFace"));
    c.compare_mode = OSTREL_TRY(enum_arg<names::Context3DCompareMode>(cx, arg(args, 1), "compareMode"));
    c.action_on_both_pass = OSTREL_TRY(enum_arg<names::Context3DStencilAction>(cx, arg(args, 2), "actionOnBothPass"));
    c.action_on_depth_fail = OSTREL_TRY(enum_arg<names::Context3DStencilAction>(cx, arg(args, 3), "actionOnDepthFail"));
    c.action_on_depth_pass_stencil_fail = OSTREL_TRY(
        enum_arg<names::Context3DStencilAction>(cx, arg(args, 4), "actionOnDepthPassStencilFail"));
    return send(cx, context, c);
  });
}

// Only detaches the context from its Stage3D, which may ask for another;
// this object and its rendering context go on working.
Result<Value> dispose(Context& cx, Value receiver, std::span<const Value>) {
  return on_context(receiver, [&](Context3DObject context) -> Result<Value> {
    stub(cx, kClass, "dispose");
    if (const auto stage3d = Stage3DObject::from(context->stage3d)) {
      Stage3DObjectData& data = stage3d->write(cx.mc);
      // With the state at None and no context, get_context3d gives null, `layers` skips the layer,
      // and serve_requests passes it by until a script makes a new request.
      data.state = Stage3DState::None;
      data.context3d.reset();
    }
    return Value();
  });
}

}  // namespace kestrune::avm2::globals::flash::display3d::context3d

/*
 * Turns a command list into chunks that can be drawn one after another: runs of plain draws with
 * their packed transforms, and blends that need a step of their own. CommandRecorder takes
 * commands in order, adds a transform record for a draw and appends the draw to the open chunk,
 * closing that chunk when the transforms are full, a blend interrupts or the need for a stencil
 * changes. Nested lists, for blends and alpha masks, are drawn to textures of their own during
 * recording. Failures there are logged and the command is dropped.
 */
#include "render/gpu/surface/commands.hpp"

#include <cmath>
#include <limits>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/dynamic_transforms.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/surface.hpp"

namespace render::gpu {
namespace {

// Rounds half to even, as the line corners and offsets are specified.
std::int32_t round_even(double value) {
  // nearbyint follows the current rounding mode, which by default takes ties to even: 2.5 gives 2
  // and 3.5 gives 4.
  const double r = std::nearbyint(value);
  // Converting an out-of-range double to an integer is undefined, so the value is limited first.
  return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

void log_failure(std::string_view what, const ::gpu::Error& error) {
  base::log::error(LOG_TARGET_BACKEND, "{} could not be drawn: {}", what, error.message);
}

}  // namespace

std::array<float, 16> world_matrix(const Matrix& m) {
  // The sixteen floats go in groups of four: the images of the x, y and z axes, then the
  // translation. Translation is held in twips, twenty to a pixel, so a tx of 30 becomes 1.5.
  return {m.a,
          m.b,
          0,
          0,
          m.c,
          m.d,
          0,
          0,
          0,
          0,
          1,
          0,
          static_cast<float>(m.tx.value) / 20.0f,
          static_cast<float>(m.ty.value) / 20.0f,
          0,
          1};
}

TransformsRecord transforms_record(const Matrix& matrix, const swf::ColorTransform& c) {
  TransformsRecord record;
  record.world_matrix = world_matrix(matrix);
  record.mult_color = {c.r_multiply.to_f32(), c.g_multiply.to_f32(), c.b_multiply.to_f32(), c.a_multiply.to_f32()};
  record.add_color = {c.r_add / 255.0f, c.g_add / 255.0f, c.b_add / 255.0f, c.a_add / 255.0f};
  return record;
}

std::array<float, 4> color_multiplier(swf::Color color) {
  // The integer division comes first, so results are whole 256ths: 255 gives 256 / 256 = 1.0, and
  // 128 gives 32768 / 255 = 128, hence 0.5. Dividing by 255.0 instead would give slightly
  // different colors.
  auto channel = [](std::uint8_t byte) { return static_cast<float>(byte * 256 / 255) / 256.0f; };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

std::int32_t snap_to_pixel(std::int32_t twips) {
  // std::round takes ties away from zero, unlike round_even: 30 twips is 1.5 pixels and becomes
  // 40, -30 becomes -40, and 29 becomes 20.
  const double snapped = std::round(static_cast<double>(twips) / 20.0) * 20.0;
  return static_cast<std::int32_t>(std::clamp(snapped, -2147483648.0, 2147483647.0));
}

Matrix snap_bitmap_matrix(Matrix m, PixelSnapping snapping) {
  auto near_one = [](float v) { return v >= 0.999f && v <= 1.001f; };
  switch (snapping) {
    case PixelSnapping::Auto:
      // Auto snaps only an unrotated, unskewed bitmap at nearly its natural size. A scale of
      // 1.0005 becomes exactly 1 and the position is rounded, while a scale of 1.5 returns the
      // matrix untouched. Always rounds the position but leaves the scale alone.
      if (!(near_one(m.a) && near_one(m.d) && m.b == 0.0f && m.c == 0.0f)) return m;
      m.a = 1.0f;
      m.d = 1.0f;
      [[fallthrough]];
    case PixelSnapping::Always:
      m.tx = swf::Twips(snap_to_pixel(m.tx.value));
      m.ty = swf::Twips(snap_to_pixel(m.ty.value));
      return m;
    case PixelSnapping::Never: return m;
  }
  return m;
}

// The kind of result decides how blend() composites: a PipelineBlend is an ordinary draw inside
// the open chunk, while a ComplexBlend ends that chunk and gets one of its own. Modes not listed,
// Layer among them, composite as Normal.
BlendClass classify_blend(swf::BlendMode mode) {
  using swf::BlendMode;
  switch (mode) {
    case BlendMode::Screen: return PipelineBlend::Screen;
    case BlendMode::Add: return PipelineBlend::Add;
    case BlendMode::Subtract: return PipelineBlend::Subtract;
    case BlendMode::Multiply: return ComplexBlend::Multiply;
    case BlendMode::Lighten: return ComplexBlend::Lighten;
    case BlendMode::Darken: return ComplexBlend::Darken;
    case BlendMode::Difference: return ComplexBlend::Difference;
    case BlendMode::Invert: return ComplexBlend::Invert;
    case BlendMode::Alpha: return ComplexBlend::Alpha;
    case BlendMode::Erase: return ComplexBlend::Erase;
    case BlendMode::Overlay: return ComplexBlend::Overlay;
    case BlendMode::HardLight: return ComplexBlend::HardLight;
    default: return PipelineBlend::Normal;
  }
}

// Builds a rectangle one pixel thick along the line, by mapping the unit quad's x axis to the line
// and its y axis to the normal. For (0, 0) to (200, 0) in twips, the length is 10, ox is 0 and oy
// is -10, so the matrix is scaled 10 by 1 with its origin at (10, 0). That is centered half a
// pixel right of and below the line. A line of zero length gives a rectangle with no width.
void push_line_as_rect(CommandList& list, swf::Color color, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                       std::int32_t y1) {
  // Widening to double before subtracting keeps distant endpoints from overflowing 32 bits.
  const double dx = (static_cast<double>(x1) - x0) / 20.0;
  const double dy = (static_cast<double>(y1) - y0) / 20.0;
  const double theta = std::atan2(dy, dx);
  const double length = std::sqrt(dx * dx + dy * dy);
  const double s = std::sin(theta);
  const double c = std::cos(theta);
  const std::int32_t ox = round_even(10.0 * s);
  const std::int32_t oy = round_even(-10.0 * c);
  Matrix m{static_cast<float>(c * length),
           static_cast<float>(s * length),
           static_cast<float>(-s),
           static_cast<float>(c),
           swf::Twips(round_even(static_cast<double>(x0) + ox + 10)),
           swf::Twips(round_even(static_cast<double>(y0) + oy + 10))};
  list.draw_rect(color, m);
}

// new_builder() reads context_, so context_ has to be declared before transforms_ in the class for
// it to be initialized first.
CommandRecorder::CommandRecorder(DrawContext& context, RecorderSettings settings, LayerParent layer_parent)
    : context_(context), settings_(settings), layer_parent_(layer_parent), transforms_(new_builder()) {}

BufferBuilder CommandRecorder::new_builder() const {
  // Dynamic uniform offsets must be multiples of the device's alignment, and one chunk's records
  // have to fit the shared transforms buffer; the builder is given both figures.
  return BufferBuilder(context_.descriptors.limits.min_uniform_buffer_offset_alignment,
                       context_.transforms.buffer.size());
}

void CommandRecorder::close_draw_chunk() {
  // The chunk records needs_stencil_ as it is now, so callers that change the flag close the chunk
  // first. The builder is replaced at the same time, which makes offsets start over for the next
  // chunk.
  chunks_.emplace_back(DrawChunk{std::move(draws_), std::exchange(transforms_, new_builder()), needs_stencil_});
  draws_.clear();
}

std::uint32_t CommandRecorder::add_transform(const TransformsRecord& record) {
  const auto bytes = std::as_bytes(std::span<const TransformsRecord>(&record, 1));
  auto added = transforms_.add_bytes(bytes);
  // A full builder ends the chunk and the record is tried again in an empty one. As this can move
  // draws_ away, the transform has to be added before its draw is appended; the other way round,
  // the draw would sit in one chunk and its offset refer to another.
  if (!added) {
    close_draw_chunk();
    added = transforms_.add_bytes(bytes);
    if (!added) base::fatal("Buffer must be able to fit a new thing, it was just emptied");
  }
  return static_cast<std::uint32_t>(added->start);
}

base::Result<TextureSlot, ::gpu::Error> CommandRecorder::draw_nested(CommandList commands, LayerParent parent) {
  // The nested surface has the full size of this one and starts transparent, so its result can
  // later be laid over the whole target without any placement.
  Surface surface = OSTREL_TRY(Surface::create(context_.descriptors, settings_.quality, settings_.width,
                                               settings_.height, ::gpu::TextureFormat::Rgba8Unorm));
  CommandTarget target = OSTREL_TRY(
      surface.draw_commands(FreshWithColor{::gpu::Color::transparent()}, context_, std::move(commands), parent));
  return std::move(target).take_color();
}

base::Result<::gpu::BindGroup, ::gpu::Error> CommandRecorder::whole_texture_group(const ::gpu::BindGroupLayout& layout,
                                                                                  const ::gpu::TextureView& first,
                                                                                  const ::gpu::TextureView& second) {
  const Descriptors& d = context_.descriptors;
  std::vector<::gpu::BindGroupEntry> entries;
  // The bitmap layout samples a single texture and ignores second, which is why blend() can pass
  // the same view twice.
  if (layout == d.bind_layouts.bitmap) {
    entries = {{0, ::gpu::BufferBinding{d.quad.texture_transforms, 0, kTextureTransformsSize}},
               {1, first},
               {2, d.bitmap_samplers.clamp_nearest()}};
  } else {
    entries = {{0, first}, {1, second}, {2, d.bitmap_samplers.clamp_nearest()}};
  }
  return d.device.create_bind_group({"nested texture", layout, std::move(entries)});
}

void CommandRecorder::push_bitmap(const BitmapHandle& handle, Matrix m, const swf::ColorTransform& color,
                                  bool smoothing, bool opaque) {
  // static_pointer_cast checks nothing at run time, so the handle has to be a Texture already; the
  // result of this call is not used.
  downcast_handle<Texture>(*handle);
  auto texture = std::static_pointer_cast<const Texture>(handle);
  // The unit quad scaled to the bitmap's pixels.
  const float w = static_cast<float>(texture->texture.width());
  const float h = static_cast<float>(texture->texture.height());
  // The x axis grows by the width and the y axis by the height: a 100 by 50 bitmap at scale 1 gets
  // a = 100 and d = 50. Snapping has to come before this, as its test for a scale near 1 would
  // fail on the enlarged matrix.
  m.a *= w;
  m.b *= w;
  m.c *= h;
  m.d *= h;
  const std::uint32_t offset = add_transform(transforms_record(m, color));
  draws_.emplace_back(recorded::RenderBitmap{std::move(texture), offset, PipelineBlend::Normal, smoothing, opaque});
}

void CommandRecorder::render_bitmap(RenderBitmap command) {
  push_bitmap(command.bitmap, snap_bitmap_matrix(command.transform.matrix, command.pixel_snapping),
              command.transform.color_transform, command.smoothing, false);
}

void CommandRecorder::render_stage3d(RenderStage3D command) {
  push_bitmap(command.bitmap, command.transform.matrix, command.transform.color_transform, false, true);
}

void CommandRecorder::render_shape(RenderShape command) {
  downcast_handle<Mesh>(*command.shape);
  auto mesh = std::static_pointer_cast<const Mesh>(command.shape);
  const std::uint32_t offset = add_transform(
      transforms_record(command.transform.matrix, command.transform.color_transform));
  // At low quality no bitmap fill is smoothed, whatever its flag asks.
  draws_.emplace_back(recorded::RenderShape{std::move(mesh), offset, settings_.quality != StageQuality::Low});
}

void CommandRecorder::draw_rect(const DrawRect& command) {
  TransformsRecord record;
  record.world_matrix = world_matrix(command.matrix);
  record.mult_color = color_multiplier(command.color);
  // The argument is evaluated before emplace_back runs, so if add_transform closes the chunk, the
  // draw still lands in the new one with its record.
  draws_.emplace_back(recorded::DrawRect{add_transform(record)});
}

void CommandRecorder::lines_as_rects(const swf::Color& color, const std::vector<std::array<swf::Point, 2>>& lines) {
  CommandList list;
  for (const auto& [from, to] : lines)
    push_line_as_rect(list, color, from.x.value, from.y.value, to.x.value, to.y.value);
  // Goes back through execute() on this same recorder, so the rectangles join the open chunk in
  // order, under the same masks.
  execute_command_list(std::move(list), *this);
}

void CommandRecorder::draw_line(const DrawLine& command) {
  const Matrix& m = command.matrix;
  if (settings_.lines_as_rects) {
    const swf::Point start{m.tx, m.ty};
    // The line runs from the origin of the matrix to the image of (1, 0). The scale is in pixels
    // and the points in twips, so a = 10 puts the end 200 twips to the right.
    const swf::Point end{swf::Twips(m.tx.value + round_even(20.0 * m.a)),
                         swf::Twips(m.ty.value + round_even(20.0 * m.b))};
    lines_as_rects(command.color, {{start, end}});
    return;
  }
  TransformsRecord record;
  record.world_matrix = world_matrix(
      Matrix{m.a, m.b, m.c, m.d, swf::Twips(m.tx.value + 10), swf::Twips(m.ty.value + 10)});
  record.mult_color = color_multiplier(command.color);
  draws_.emplace_back(recorded::DrawLine{add_transform(record)});
}

void CommandRecorder::draw_line_rect(const DrawLineRect& command) {
  const Matrix& m = command.matrix;
  if (settings_.lines_as_rects) {
    auto corner = [&](double x, double y) {
      return swf::Point{swf::Twips(m.tx.value + round_even(x)), swf::Twips(m.ty.value + round_even(y))};
    };
    // The corners go round the unit square's image, so joining neighbors and then the last to the
    // first closes the outline. With a = 10 and d = 5 they are offset by (0, 0), (200, 0), (200,
    // 100) and (0, 100).
    const std::array<swf::Point, 4> c = {corner(0, 0), corner(20.0 * m.a, 20.0 * m.b),
                                         corner(20.0 * m.a + 20.0 * m.c, 20.0 * m.b + 20.0 * m.d),
                                         corner(20.0 * m.c, 20.0 * m.d)};
    lines_as_rects(command.color, {{c[0], c[1]}, {c[1], c[2]}, {c[2], c[3]}, {c[3], c[0]}});
    return;
  }
  TransformsRecord record;
  record.world_matrix = world_matrix(
      Matrix{m.a, m.b, m.c, m.d, swf::Twips(m.tx.value + 10), swf::Twips(m.ty.value + 10)});
  record.mult_color = color_multiplier(command.color);
  draws_.emplace_back(recorded::DrawLineRect{add_transform(record)});
}

void CommandRecorder::blend(Blend command) {
  const swf::BlendMode* mode = std::get_if<swf::BlendMode>(&command.mode);
  // A shader blend inside a mask composites as Normal.
  const BlendClass kind = mode ? classify_blend(*mode) : BlendClass(PipelineBlend::Normal);
  // Only Layer makes its own texture the parent for blends inside it; under other modes the list
  // inherits the current parent.
  const LayerParent parent = mode && *mode == swf::BlendMode::Layer ? LayerParent(LayerParentOwn{}) : layer_parent_;
  auto nested = draw_nested(std::move(command.commands), parent);
  if (!nested) {
    log_failure("Blend", nested.error());
    return;
  }
  if (const auto* shader = std::get_if<PixelBenderShaderHandle>(&command.mode); shader && mask_count_ == 0) {
    // Earlier draws must reach the target before the blend, so they are closed off as a chunk
    // first. The flag changes only afterwards, since closing copies it.
    if (!draws_.empty()) close_draw_chunk();
    chunks_.emplace_back(ShaderBlendChunk{std::move(*nested), *shader});
    needs_stencil_ = false;
    return;
  }
  if (const auto* complex = std::get_if<ComplexBlend>(&kind)) {
    if (!draws_.empty()) close_draw_chunk();
    chunks_.emplace_back(BlendChunk{std::move(*nested), *complex, mask_count_ > 0});
    // Draws that follow inside an open mask still need the stencil; outside every mask they start
    // again without one.
    needs_stencil_ = mask_count_ > 0;
    return;
  }
  auto group = whole_texture_group(context_.descriptors.bind_layouts.bitmap, nested->view(), nested->view());
  if (!group) {
    log_failure("Blend", group.error());
    return;
  }
  const std::uint32_t offset = add_transform(whole_target_record(settings_.width, settings_.height));
  // The draw takes over the nested texture and its bind group, which keeps them alive until it is
  // played back. Complex modes returned above, so kind surely holds a PipelineBlend.
  draws_.emplace_back(
      recorded::RenderTexture{std::move(*nested), std::move(*group), offset, std::get<PipelineBlend>(kind)});
}

void CommandRecorder::render_alpha_mask(RenderAlphaMask command) {
  // Both halves are drawn with no layer parent, so blends within them can't reach a layer outside.
  // If either half fails, nothing is recorded.
  auto maskee = draw_nested(std::move(command.maskee), LayerParentNone{});
  if (!maskee) return log_failure("Alpha mask", maskee.error());
  auto mask = draw_nested(std::move(command.masker), LayerParentNone{});
  if (!mask) return log_failure("Alpha mask", mask.error());
  auto group = whole_texture_group(context_.descriptors.bind_layouts.alpha_mask, maskee->view(), mask->view());
  if (!group) return log_failure("Alpha mask", group.error());
  const std::uint32_t offset = add_transform(whole_target_record(settings_.width, settings_.height));
  draws_.emplace_back(recorded::RenderAlphaMask{std::move(*maskee), std::move(*mask), std::move(*group), offset});
}

void CommandRecorder::execute(Command command) {
  // Draws outside every mask go in passes without the stencil: a pass that has
  // one tests it at every sample of every draw, which costs a software device
  // dearly over a whole frame's shapes for a few small masks.
  const CommandVariant& kind = command;
  const bool marker = std::holds_alternative<PushMask>(kind) || std::holds_alternative<ActivateMask>(kind) ||
                      std::holds_alternative<DeactivateMask>(kind) || std::holds_alternative<PopMask>(kind);
  // The stencil chunk ends at the first ordinary command after the outermost pop, not at the pop
  // itself, so masks that follow directly on each other share a pass. A shape, a complete mask and
  // another shape give three chunks, and only the middle one has a stencil.
  if (!marker && masks_closed_) {
    if (!draws_.empty()) close_draw_chunk();
    needs_stencil_ = false;
  }
  // Closes the unmasked draws while needs_stencil_ is still false; the push below sets it and
  // would otherwise give them a stencil too.
  if (std::holds_alternative<PushMask>(kind) && mask_count_ == 0 && !needs_stencil_ && !draws_.empty()) {
    close_draw_chunk();
  }
  // Cleared before the visit because a pop inside it may set the flag again.
  masks_closed_ = false;
  std::visit(base::Overloaded{
                 [&](RenderBitmap& c) { render_bitmap(std::move(c)); },
                 [&](RenderStage3D& c) { render_stage3d(std::move(c)); },
                 [&](RenderShape& c) { render_shape(std::move(c)); },
                 [&](RenderAlphaMask& c) { render_alpha_mask(std::move(c)); },
                 [&](DrawRect& c) { draw_rect(c); },
                 [&](DrawLine& c) { draw_line(c); },
                 [&](DrawLineRect& c) { draw_line_rect(c); },
                 [&](PushMask&) {
                   needs_stencil_ = true;
                   ++mask_count_;
                   draws_.emplace_back(recorded::PushMask{});
                 },
                 [&](ActivateMask&) {
                   needs_stencil_ = true;
                   draws_.emplace_back(recorded::ActivateMask{});
                 },
                 [&](DeactivateMask&) {
                   needs_stencil_ = true;
                   draws_.emplace_back(recorded::DeactivateMask{});
                 },
                 [&](PopMask&) {
                   // A pop without a push has nothing to undo.
                   if (mask_count_ <= 0) return;
                   needs_stencil_ = true;
                   --mask_count_;
                   masks_closed_ = mask_count_ == 0;
                   draws_.emplace_back(recorded::PopMask{});
                 },
                 [&](Blend& c) { blend(std::move(c)); },
             },
             static_cast<CommandVariant&>(command));
}

std::vector<Chunk> CommandRecorder::finish() && {
  // Only a chunk with draws is kept, so an empty list gives no chunks.
  if (!draws_.empty()) close_draw_chunk();
  return std::move(chunks_);
}

void execute_command_list(CommandList commands, CommandRecorder& recorder) {
  for (Command& command : std::move(commands).take_commands()) {
    // Asked before every command; once it says yes, the rest of the list is dropped.
    if (recorder.stop_after_draw()) return;
    recorder.execute(std::move(command));
  }
}

std::vector<Chunk> chunk_blends(CommandList commands, DrawContext& context, RecorderSettings settings,
                                LayerParent layer_parent) {
  CommandRecorder recorder(context, settings, layer_parent);
  execute_command_list(std::move(commands), recorder);
  return std::move(recorder).finish();
}

}  // namespace render::gpu

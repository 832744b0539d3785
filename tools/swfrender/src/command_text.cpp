/*
 * Turns a frame's drawing commands into text that can be compared between runs. The cache entries
 * are written first, then the frame's own list, and both go through one recursive walk that
 * appends to a shared string. Handles get their names from a map kept in the object, so numbering
 * depends on the order of the walk and carries on from one frame call to the next. Changing the
 * order in which lists or handles are visited therefore changes the text.
 */
#include "command_text.hpp"

#include <fmt/format.h>

#include "swf/filter.hpp"

namespace swfrender {

namespace {

// The translation is printed as its stored value, without conversion to another unit.
std::string matrix_text(const render::Matrix& m) {
  return fmt::format("matrix({} {} {} {} {} {})", m.a, m.b, m.c, m.d, m.tx.value, m.ty.value);
}

// The four multipliers are printed in their raw stored form, followed by the four added terms,
// both in red, green, blue, alpha order.
std::string transform_text(const render::Transform& t) {
  const swf::ColorTransform& c = t.color_transform;
  return fmt::format("{} cxform({} {} {} {} {} {} {} {})", matrix_text(t.matrix), c.r_multiply.raw, c.g_multiply.raw,
                     c.b_multiply.raw, c.a_multiply.raw, c.r_add, c.g_add, c.b_add, c.a_add);
}

std::string color_text(swf::Color c) { return fmt::format("rgba({} {} {} {})", c.r, c.g, c.b, c.a); }

}  // namespace

// A null handle is "none" and uses up no number. The size is read after the insertion, so the
// first handle gets 1, and one count serves all kinds: a shape and then a bitmap give Shape#1 and
// Bitmap#2. The key is an address that the map does not keep alive, so a name identifies a handle
// only while that object exists.
std::string CommandText::name(const render::HandleObject* handle, const char* kind) {
  if (!handle) return "none";
  auto [it, added] = names_.try_emplace(handle);
  if (added) it->second = fmt::format("{}#{}", kind, names_.size());
  return it->second;
}

std::string CommandText::frame(const render::CommandList& commands,
                               const std::vector<render::BitmapCacheEntry>& cache_entries) {
  std::string out;
  for (const auto& entry : cache_entries) {
    out += fmt::format("CacheEntry {} clear={} filters={}\n", name(entry.handle.get(), "Bitmap"),
                       color_text(entry.clear), entry.filters.size());
    // Depth 1 puts the entry's commands two spaces in, under their heading, as with the frame's
    // list below.
    list(entry.commands, 1, out);
  }
  out += "Frame\n";
  list(commands, 1, out);
  return out;
}

// Appends to out instead of returning text, so nested lists land in place between the lines of
// their parent. Depth 2 indents by four spaces.
void CommandText::list(const render::CommandList& commands, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (const render::Command& command : commands.commands()) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          // The branches are chosen at compile time, since each command type has different
          // members. A type not named here reaches the last branch, which compiles only if it has
          // a mode and a nested command list.
          if constexpr (std::is_same_v<T, render::RenderBitmap>) {
            out += fmt::format("{}RenderBitmap {} {} smoothing={} snapping={}\n", indent,
                               name(c.bitmap.get(), "Bitmap"), transform_text(c.transform), c.smoothing,
                               static_cast<int>(c.pixel_snapping));
          } else if constexpr (std::is_same_v<T, render::RenderStage3D>) {
            out += fmt::format("{}RenderStage3D {} {}\n", indent, name(c.bitmap.get(), "Bitmap"),
                               transform_text(c.transform));
          } else if constexpr (std::is_same_v<T, render::RenderShape>) {
            out += fmt::format("{}RenderShape {} {}\n", indent, name(c.shape.get(), "Shape"),
                               transform_text(c.transform));
          } else if constexpr (std::is_same_v<T, render::RenderAlphaMask>) {
            // This command holds two lists, so each gets its own heading at the parent's depth,
            // maskee first; that order also decides which handles are numbered first.
            out += indent + "RenderAlphaMask maskee\n";
            list(c.maskee, depth + 1, out);
            out += indent + "RenderAlphaMask masker\n";
            list(c.masker, depth + 1, out);
          } else if constexpr (std::is_same_v<T, render::DrawRect>) {
            out += fmt::format("{}DrawRect {} {}\n", indent, color_text(c.color), matrix_text(c.matrix));
          } else if constexpr (std::is_same_v<T, render::DrawLine>) {
            out += fmt::format("{}DrawLine {} {}\n", indent, color_text(c.color), matrix_text(c.matrix));
          } else if constexpr (std::is_same_v<T, render::DrawLineRect>) {
            out += fmt::format("{}DrawLineRect {} {}\n", indent, color_text(c.color), matrix_text(c.matrix));
          } else if constexpr (std::is_same_v<T, render::PushMask>) {
            // The mask commands are flat markers in the list, so what is drawn between them keeps
            // the same indent.
            out += indent + "PushMask\n";
          } else if constexpr (std::is_same_v<T, render::ActivateMask>) {
            out += indent + "ActivateMask\n";
          } else if constexpr (std::is_same_v<T, render::DeactivateMask>) {
            out += indent + "DeactivateMask\n";
          } else if constexpr (std::is_same_v<T, render::PopMask>) {
            out += indent + "PopMask\n";
          } else {
            // The mode is either a built-in blend mode, printed by name, or something else,
            // printed only as "shader" without telling one shader from another.
            const std::string mode = std::holds_alternative<swf::BlendMode>(c.mode)
                                         ? std::string(swf::blend_mode_name(std::get<swf::BlendMode>(c.mode)))
                                         : "shader";
            out += fmt::format("{}Blend {}\n", indent, mode);
            list(c.commands, depth + 1, out);
          }
        },
        static_cast<const render::CommandVariant&>(command));
  }
}

}  // namespace swfrender

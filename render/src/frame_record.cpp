/*
 * Flattens a frame's nested command list into one linear run of comparable entries, then compares
 * two runs to find the draws that differ. Building starts with the clear colour and recurses into
 * blends and masks, with end markers so that nesting still shows in the flat order. Comparing
 * reports indexes into both runs. An empty result in either step means the frames cannot be
 * compared draw by draw, which differs from a result holding no changes.
 */
#include "render/frame_record.hpp"

#include <algorithm>
#include <type_traits>

namespace render {

std::optional<FrameRecord> FrameRecord::of(swf::Color clear, const CommandList& commands,
                                           const std::vector<BitmapCacheEntry>& cache_entries) {
  // Entries have no place for cache updates, so a frame that carries them gets no record.
  if (!cache_entries.empty()) return std::nullopt;
  FrameRecord record;
  // The background borrows the kListEnd kind and sits at index 0, which is why changed_entries
  // starts its scans at 1.
  record.entries_.push_back(Entry{.kind = kListEnd, .color = clear});
  if (!record.add(commands)) return std::nullopt;
  return record;
}

bool FrameRecord::add(const CommandList& commands) {
  for (const Command& command : commands.commands()) {
    Entry entry{.kind = static_cast<std::uint8_t>(command.index())};
    const bool comparable = std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, RenderBitmap>) {
            entry.handle = c.bitmap.get();
            // entry.handle is a bare address. Holding the handle as well keeps that address from
            // being reused by another bitmap while this record exists.
            held_.push_back(c.bitmap);
            entry.transform = c.transform;
            entry.flags = static_cast<std::uint8_t>((c.smoothing ? 0x10 : 0) |
                                                    static_cast<std::uint8_t>(c.pixel_snapping));
          } else if constexpr (std::is_same_v<T, RenderShape>) {
            entry.handle = c.shape.get();
            held_.push_back(c.shape);
            entry.transform = c.transform;
          } else if constexpr (std::is_same_v<T, DrawRect> || std::is_same_v<T, DrawLine> ||
                               std::is_same_v<T, DrawLineRect>) {
            entry.color = c.color;
            entry.matrix = c.matrix;
          } else if constexpr (std::is_same_v<T, RenderAlphaMask>) {
            // A mask flattens to: mask entry, maskee, end, masker, end. The first marker keeps a
            // draw that moves from maskee to masker from comparing equal.
            entries_.push_back(entry);
            if (!add(c.maskee)) return false;
            entry = Entry{.kind = kListEnd};
            entries_.push_back(entry);
            if (!add(c.masker)) return false;
            // This last marker is appended by the push_back after the visit.
            entry = Entry{.kind = kListEnd};
          } else if constexpr (std::is_same_v<T, Blend>) {
            // A shader blend's output depends on the shader's inputs, which the
            // list does not show.
            const auto* mode = std::get_if<swf::BlendMode>(&c.mode);
            if (mode == nullptr) return false;
            entry.flags = static_cast<std::uint8_t>(*mode);
            entries_.push_back(entry);
            if (!add(c.commands)) return false;
            entry = Entry{.kind = kListEnd};
          } else if constexpr (std::is_same_v<T, RenderStage3D>) {
            // A Stage3D layer changes with its context's draws, not with the list.
            return false;
          }
          return true;
        },
        static_cast<const CommandVariant&>(command));
    if (!comparable) return false;
    entries_.push_back(entry);
  }
  return true;
}

bool is_draw_entry(std::uint8_t kind) {
  return kind == command_kind<RenderBitmap>() || kind == command_kind<RenderShape>() ||
         kind == command_kind<DrawRect>() || kind == command_kind<DrawLine>() || kind == command_kind<DrawLineRect>();
}

std::optional<ChangedEntries> changed_entries(const FrameRecord& before, const FrameRecord& after) {
  const auto& a = before.entries();
  const auto& b = after.entries();
  // The first entry is the background, which no draw's bounds hold.
  if (a.empty() || b.empty() || !(a.front() == b.front())) return std::nullopt;
  ChangedEntries changed;
  // With equal lengths, entries are paired by index, so scattered changes stay separate:
  // differences at 2 and 7 report just those two.
  if (a.size() == b.size()) {
    for (std::size_t i = 1; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      if (!is_draw_entry(a[i].kind) || !is_draw_entry(b[i].kind)) return std::nullopt;
      changed.before.push_back(i);
      changed.after.push_back(i);
    }
    return changed;
  }
  // With different lengths, what lies between the equal start and the equal end counts as changed.
  // From [bg, A, B, C] to [bg, A, X, B, C], start is 2 and common_end is 2, so before stays empty
  // and after holds index 2.
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t start = 1;
  while (start < shorter && a[start] == b[start]) ++start;
  // Stopping at shorter - start keeps the two equal runs from overlapping when draws repeat.
  std::size_t common_end = 0;
  while (common_end < shorter - start && a[a.size() - 1 - common_end] == b[b.size() - 1 - common_end]) ++common_end;
  auto take = [&](const std::vector<FrameRecord::Entry>& entries, std::vector<std::size_t>& into) {
    for (std::size_t i = start; i < entries.size() - common_end; ++i) {
      if (!is_draw_entry(entries[i].kind)) return false;
      into.push_back(i);
    }
    return true;
  };
  if (!take(a, changed.before) || !take(b, changed.after)) return std::nullopt;
  return changed;
}

}  // namespace render

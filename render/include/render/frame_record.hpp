#pragma once
// What a frame draws, flattened: each command with its handle identity,
// transform, colour and flags, nested lists closed by an end marker. Two records
// tell whether two frames draw the same thing, and where they differ: the
// entries between their longest common start and their longest common end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "render/backend.hpp"
#include "render/command_list.hpp"

namespace render {

// A command type's index in the command variant: the kind its entries carry.
template <class T>
constexpr std::uint8_t command_kind() {
  return []<class... Ts>(std::variant<Ts...>*) {
    std::uint8_t index = 0;
    static_cast<void>(((std::is_same_v<T, Ts> ? false : (++index, true)) && ...));
    return index;
  }(static_cast<CommandVariant*>(nullptr));
}

class FrameRecord {
public:
  // Nothing when the frame cannot be compared (it redraws cached bitmaps, or
  // uses a Stage3D layer or a shader blend whose contents the list does not show).
  static std::optional<FrameRecord> of(swf::Color clear, const CommandList& commands,
                                       const std::vector<BitmapCacheEntry>& cache_entries);
  bool operator==(const FrameRecord& other) const { return entries_ == other.entries_; }

  // The kinds are the command's index in the command variant; these two mark
  // the background (the first entry) and the end of a nested list.
  static constexpr std::uint8_t kListEnd = 0xff;

  struct Entry {
    std::uint8_t kind = 0;
    const HandleObject* handle = nullptr;
    Transform transform = {};
    Matrix matrix = {};
    swf::Color color = {};
    std::uint8_t flags = 0;
    bool operator==(const Entry&) const = default;
  };
  const std::vector<Entry>& entries() const { return entries_; }

private:
  bool add(const CommandList& commands);
  std::vector<Entry> entries_;
  // The handles the entries name, so an identity cannot be reused by a new
  // shape while the record lives.
  std::vector<std::shared_ptr<const HandleObject>> held_;
};

// The entries of each record that differ, by their indices.
struct ChangedEntries {
  std::vector<std::size_t> before;
  std::vector<std::size_t> after;
  bool operator==(const ChangedEntries&) const = default;
};

// Where two records differ, when only draws differ. Records of one length are
// compared entry by entry (the same structure, some draws moved or changed);
// others by the part between their common start and common end. None when the
// backgrounds differ or a nesting or mask marker is among the changes: such a
// change reaches draws whose own entries are equal.
std::optional<ChangedEntries> changed_entries(const FrameRecord& before, const FrameRecord& after);

// True for the kinds that draw pixels themselves (not markers).
bool is_draw_entry(std::uint8_t kind);

}  // namespace render

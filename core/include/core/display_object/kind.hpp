#pragma once
// The twelve kinds of display object, the narrowed kind sets (containers,
// interactive objects, weakly held objects) with their own tags, and the bits
// of the base data's flag word. Operations of the family switch on these tags.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune {

enum class DisplayObjectKind : std::uint8_t {
  Stage = 0,
  Bitmap = 1,
  Avm1Button = 2,
  Avm2Button = 3,
  EditText = 4,
  TextLine = 5,
  Graphic = 6,
  MorphShape = 7,
  MovieClip = 8,
  Text = 9,
  Video = 10,
  LoaderDisplay = 11,
};

std::string_view kind_name(DisplayObjectKind kind);

enum class ContainerKind : std::uint8_t { Stage = 0, Avm1Button = 1, MovieClip = 2, LoaderDisplay = 3 };
enum class InteractiveKind : std::uint8_t {
  Stage = 0,
  Avm1Button = 1,
  Avm2Button = 2,
  MovieClip = 3,
  EditText = 4,
  TextLine = 5,
  LoaderDisplay = 6,
};
enum class WeakKind : std::uint8_t { MovieClip = 0, LoaderDisplay = 1, Bitmap = 2 };

std::optional<ContainerKind> as_container_kind(DisplayObjectKind kind);
std::optional<InteractiveKind> as_interactive_kind(DisplayObjectKind kind);
std::optional<WeakKind> as_weak_kind(DisplayObjectKind kind);
DisplayObjectKind from_container_kind(ContainerKind kind);
DisplayObjectKind from_interactive_kind(InteractiveKind kind);
DisplayObjectKind from_weak_kind(WeakKind kind);

inline bool is_container(DisplayObjectKind kind) { return as_container_kind(kind).has_value(); }
inline bool is_interactive(DisplayObjectKind kind) { return as_interactive_kind(kind).has_value(); }

namespace display_flags {
inline constexpr std::uint32_t avm1_removed = 0x1;
inline constexpr std::uint32_t visible = 0x2;
inline constexpr std::uint32_t scale_rotation_cached = 0x4;
inline constexpr std::uint32_t transformed_by_script = 0x8;
inline constexpr std::uint32_t script_placed = 0x10;
inline constexpr std::uint32_t instantiated_by_timeline = 0x20;
inline constexpr std::uint32_t movie_root = 0x40;
inline constexpr std::uint32_t lock_root = 0x80;
inline constexpr std::uint32_t cache_as_bitmap = 0x100;
inline constexpr std::uint32_t has_scroll_rect = 0x200;
inline constexpr std::uint32_t timeline_placed = 0x400;
inline constexpr std::uint32_t skip_next_enter_frame = 0x800;
inline constexpr std::uint32_t cache_invalidated = 0x1000;
inline constexpr std::uint32_t avm1_pending_removal = 0x2000;
inline constexpr std::uint32_t has_matrix3d = 0x4000;
inline constexpr std::uint32_t created_by_avm1_script = 0x8000;
inline constexpr std::uint32_t placed_without_parent_object = 0x10000;
// The object is on the display state's list of objects outside the display list.
inline constexpr std::uint32_t listed_unparented = 0x20000;
}  // namespace display_flags

}  // namespace kestrune

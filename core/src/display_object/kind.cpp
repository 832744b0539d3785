/*
 * Converts the full display object kind to and from the narrowed container, interactive and weak
 * kinds, and gives each kind its text name. Each narrowed set has one table that serves both
 * directions: a linear search turns a kind into its position, and indexing with the position gives
 * the kind back. The order of entries in a table must therefore match the values of its narrowed
 * enum.
 */
#include "core/display_object/kind.hpp"

#include <array>

namespace kestrune {

namespace {
// Index: the narrowed tag; value: the full kind. One table per narrowed set.
constexpr std::array container_kinds{DisplayObjectKind::Stage, DisplayObjectKind::Avm1Button,
                                     DisplayObjectKind::MovieClip, DisplayObjectKind::LoaderDisplay};
constexpr std::array interactive_kinds{DisplayObjectKind::Stage,        DisplayObjectKind::Avm1Button,
                                       DisplayObjectKind::Avm2Button,   DisplayObjectKind::MovieClip,
                                       DisplayObjectKind::EditText,     DisplayObjectKind::TextLine,
                                       DisplayObjectKind::LoaderDisplay};
constexpr std::array weak_kinds{DisplayObjectKind::MovieClip, DisplayObjectKind::LoaderDisplay,
                                DisplayObjectKind::Bitmap};

template <class Narrow, std::size_t N>
std::optional<Narrow> narrow(const std::array<DisplayObjectKind, N>& table, DisplayObjectKind kind) {
  // For example, MovieClip is at index 2 of container_kinds, so it becomes the ContainerKind with
  // value 2; Graphic is in none of the three tables and ends in nullopt.
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == kind) return static_cast<Narrow>(i);
  return std::nullopt;
}
}  // namespace

std::string_view kind_name(DisplayObjectKind kind) {
  // Indexed by the enum value, so the names must follow the order of DisplayObjectKind; there is
  // no range check.
  static constexpr std::array<std::string_view, 12> names{"Stage",     "Bitmap",   "Avm1Button", "Avm2Button",
                                                          "EditText",  "TextLine", "Graphic",    "MorphShape",
                                                          "MovieClip", "Text",     "Video",      "LoaderDisplay"};
  return names[static_cast<std::size_t>(kind)];
}

std::optional<ContainerKind> as_container_kind(DisplayObjectKind kind) {
  return narrow<ContainerKind>(container_kinds, kind);
}
std::optional<InteractiveKind> as_interactive_kind(DisplayObjectKind kind) {
  return narrow<InteractiveKind>(interactive_kinds, kind);
}
std::optional<WeakKind> as_weak_kind(DisplayObjectKind kind) { return narrow<WeakKind>(weak_kinds, kind); }
DisplayObjectKind from_container_kind(ContainerKind kind) { return container_kinds[static_cast<std::size_t>(kind)]; }
DisplayObjectKind from_interactive_kind(InteractiveKind kind) {
  return interactive_kinds[static_cast<std::size_t>(kind)];
}
DisplayObjectKind from_weak_kind(WeakKind kind) { return weak_kinds[static_cast<std::size_t>(kind)]; }

}  // namespace kestrune

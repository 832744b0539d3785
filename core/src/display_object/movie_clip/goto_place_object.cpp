/*
 * Reduces placement records to the one a goto has to apply. merge folds a later record into the
 * kept one, so after a run of merges the kept fields hold the last values that were set.
 * give_rewind_defaults turns absent fields into neutral values, and describe gives a record as
 * text.
 */
#include "core/display_object/movie_clip/goto_place_object.hpp"

#include <fmt/format.h>

namespace kestrune {

namespace {

template <class T>
void take_if_present(std::optional<T>& kept, std::optional<T>&& later) {
  if (later) kept = std::move(later);
}

}  // namespace

// Fields absent from the later record keep their earlier value. Place(5) from frame 2 merged with
// a Modify from frame 4 that sets ratio 100 stays Place(5) with frame 2 and gains the ratio.
void GotoPlaceObject::merge(GotoPlaceObject later) {
  auto& place = place_object;
  auto& next = later.place_object;
  // A Modify names no character, so taking over its action would lose which character to place or
  // replace with.
  if (next.action.kind != swf::PlaceObjectAction::Kind::Modify) {
    place.action = next.action;
    frame = later.frame;
  }
  take_if_present(place.matrix, std::move(next.matrix));
  take_if_present(place.color_transform, std::move(next.color_transform));
  take_if_present(place.ratio, std::move(next.ratio));
  take_if_present(place.blend_mode, std::move(next.blend_mode));
  take_if_present(place.is_bitmap_cached, std::move(next.is_bitmap_cached));
  take_if_present(place.is_visible, std::move(next.is_visible));
  take_if_present(place.background_color, std::move(next.background_color));
  take_if_present(place.filters, std::move(next.filters));
}

// An absent field means that no tag set it; values already present are left alone.
void GotoPlaceObject::give_rewind_defaults(swf::PlaceObject& place) {
  if (!place.matrix) place.matrix = swf::Matrix::identity();
  if (!place.color_transform) place.color_transform = swf::ColorTransform::identity();
  if (!place.ratio) place.ratio = 0;
  if (!place.blend_mode) place.blend_mode = swf::BlendMode::Normal;
  if (!place.is_bitmap_cached) place.is_bitmap_cached = false;
  if (!place.background_color) place.background_color = swf::Color{0, 0, 0, 0};
  // A list that is present but empty differs from an absent one: merging it overwrites earlier
  // filters.
  if (!place.filters) place.filters.emplace();
}

std::string describe(const swf::PlaceObject& place) {
  std::string action;
  switch (place.action.kind) {
    case swf::PlaceObjectAction::Kind::Place: action = fmt::format("Place({})", place.action.character_id); break;
    case swf::PlaceObjectAction::Kind::Modify: action = "Modify"; break;
    case swf::PlaceObjectAction::Kind::Replace: action = fmt::format("Replace({})", place.action.character_id); break;
  }
  std::string text = fmt::format("PlaceObject {{ version: {}, action: {}, depth: {}", place.version, action,
                                 place.depth);
  if (place.matrix) {
    // The first four numbers print as converted decimals, the translation as its raw stored value.
    text += fmt::format(", matrix: [{} {} {} {} {} {}]", place.matrix->a.to_f64(), place.matrix->b.to_f64(),
                        place.matrix->c.to_f64(), place.matrix->d.to_f64(), place.matrix->tx.value,
                        place.matrix->ty.value);
  }
  if (place.ratio) text += fmt::format(", ratio: {}", *place.ratio);
  if (place.clip_depth) text += fmt::format(", clip_depth: {}", *place.clip_depth);
  if (place.name) text += fmt::format(", name: \"{}\"", place.name->view());
  return text + " }";
}

}  // namespace kestrune

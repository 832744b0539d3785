// Frame labels and scenes as scripts name them. AVM1 labels were lowered at
// preload, so lowering the asked label makes them compare without ASCII case.
#include <algorithm>

#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

std::optional<std::uint16_t> MovieClip::frame_label_to_number(wstr::WStr label) const {
  const auto timeline = shared()->timeline.borrow();
  const wstr::WString key = is_avm2_movie(movie()) ? label.to_owned() : label.to_ascii_lowercase();
  const auto found = timeline->frame_label_index.find(key);
  if (found == timeline->frame_label_index.end()) return std::nullopt;
  return found->second;
}

std::optional<std::uint16_t> MovieClip::scene_label_to_number(wstr::WStr scene) const {
  const auto timeline = shared()->timeline.borrow();
  const auto found = timeline->scene_index.find(scene.to_owned());
  if (found == timeline->scene_index.end()) return std::nullopt;
  return found->second.start;
}

bool MovieClip::label_in_scene(wstr::WStr label, wstr::WStr scene) const {
  const auto start = scene_label_to_number(scene);
  const auto frame = frame_label_to_number(label);
  if (!start || !frame || *frame < *start) return false;
  // The scene ends where the next later scene starts, or after the last frame.
  std::uint32_t end = static_cast<std::uint32_t>(total_frames()) + 1;
  for (const auto& other : shared()->timeline.borrow()->scenes) {
    if (other.start > *start) end = std::min<std::uint32_t>(end, other.start);
  }
  return *frame < end;
}

std::vector<std::pair<wstr::WString, std::uint16_t>> MovieClip::labels_in_range(std::uint32_t start,
                                                                                std::uint32_t end) const {
  std::vector<std::pair<wstr::WString, std::uint16_t>> labels;
  {
    const auto timeline = shared()->timeline.borrow();
    for (const auto& [frame, label] : timeline->frame_labels)
      if (start <= frame && frame < end) labels.emplace_back(label, frame);
  }
  std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return labels;
}

}  // namespace kestrune

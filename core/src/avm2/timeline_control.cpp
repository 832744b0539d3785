/*
 * Finds the scenes around a clip's current frame and carries out script gotos. The scene searches
 * scan the whole list borrowed from the shared timeline and do not rely on its order. A goto turns
 * a number or label into a frame of the whole clip and seeks there: numbers count from the start
 * of a scene, while a label's position is used as it is. Frames count from 1.
 */
#include "core/avm2/timeline_control.hpp"

#include <cmath>
#include <limits>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2 {

namespace {

constexpr std::int64_t kFrameNumberLow = -268435456;
constexpr std::int64_t kFrameNumberHigh = 268435455;

// Accepts whole numbers inside the limits: 3.0 gives 3, while 3.5, NaN and larger values give
// nothing and take the text route in goto_frame_avm2.
std::optional<std::int64_t> exact_frame_number(const Value& frame) {
  if (frame.is_integer()) {
    const std::int64_t n = frame.as_integer();
    if (n >= kFrameNumberLow && n <= kFrameNumberHigh) return n;
  } else if (frame.is_number()) {
    const double n = frame.as_number();
    if (n >= kFrameNumberLow && n <= kFrameNumberHigh && std::trunc(n) == n) return static_cast<std::int64_t>(n);
  }
  return std::nullopt;
}

Error label_not_found(Context& cx, AvmString label, AvmString scene) {
  const error_messages::ErrorArg args[] = {label, scene};
  return error::make_error_with(cx, ErrorId::FrameLabelNotFound, args);
}

}  // namespace

// Picks the latest start that is not after the current frame: with starts 1, 10 and 20, frame 12
// gives the scene at 10. The pointer leads into the timeline's list; null means no scene has
// begun.
const Scene* current_scene(const MovieClip& clip) {
  const auto timeline = clip.shared()->timeline.borrow();
  const Scene* best = nullptr;
  for (const Scene& scene : timeline->scenes)
    if (scene.start <= clip.current_frame() && (!best || scene.start >= best->start)) best = &scene;
  return best;
}

// Takes the nearest later start and falls back to the current scene when there is none. The result
// is a copy, independent of the borrow.
std::optional<Scene> next_scene(const MovieClip& clip) {
  const Scene* current = current_scene(clip);
  const auto timeline = clip.shared()->timeline.borrow();
  const Scene* best = nullptr;
  for (const Scene& scene : timeline->scenes)
    if (scene.start > clip.current_frame() && (!best || scene.start <= best->start)) best = &scene;
  if (!best) best = current;
  return best ? std::optional<Scene>(*best) : std::nullopt;
}

std::optional<Scene> previous_scene(const MovieClip& clip) {
  const Scene* current = current_scene(clip);
  // Searching before the current scene's start and not before the current frame keeps the scene
  // itself out: at frame 12 of the scene starting at 10, the result must start before 10.
  const std::uint16_t before = current ? current->start : clip.current_frame();
  const auto timeline = clip.shared()->timeline.borrow();
  const Scene* best = nullptr;
  for (const Scene& scene : timeline->scenes)
    if (scene.start < before && (!best || scene.start >= best->start)) best = &scene;
  if (!best) best = current;
  return best ? std::optional<Scene>(*best) : std::nullopt;
}

Scene default_scene(const MovieClip& clip) { return Scene{wstr::WString(), 1, clip.total_frames()}; }

Result<void> goto_frame_avm2(Context& cx, DisplayContext& ctx, MovieClip clip, const Value& frame,
                             std::optional<AvmString> scene, bool stop) {
  // Number of frames ahead of the scene. A scene starting at 10 gives 9, so its frame 3 is frame
  // 12 of the clip; an unknown scene leaves 0.
  std::int64_t offset = 0;
  AvmString scene_name = cx.common().empty_string();
  if (scene) {
    scene_name = *scene;
    if (const auto start = clip.scene_label_to_number(scene->as_wstr())) offset = *start - 1;
  } else if (const Scene* current = current_scene(clip)) {
    scene_name = AvmString::new_wstr(cx.mc, current->name.as_wstr());
    if (const auto start = clip.scene_label_to_number(current->name.as_wstr())) offset = *start - 1;
  }

  std::int64_t target = 0;
  if (const auto number = exact_frame_number(frame)) {
    target = offset + *number;
  } else {
    const AvmString text = OSTREL_TRY(frame.coerce_to_string(cx));
    const double parsed = value::string_to_int(text.as_wstr(), 10, true);
    if (!std::isnan(parsed)) {
      // Clamped before the cast, because converting a double outside the integer range is
      // undefined. The sum with the offset is then capped again.
      const double clamped = std::clamp(parsed, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                        static_cast<double>(std::numeric_limits<std::int32_t>::max()));
      target = std::min<std::int64_t>(offset + static_cast<std::int64_t>(clamped),
                                      std::numeric_limits<std::int32_t>::max());
    } else {
      // With a scene given, the label must lie in it; otherwise the whole clip is searched.
      if (scene && !clip.label_in_scene(text.as_wstr(), scene->as_wstr())) {
        return std::unexpected(label_not_found(cx, text, *scene));
      }
      if (const auto labelled = clip.frame_label_to_number(text.as_wstr())) {
        target = *labelled;
      } else if (calling_swf_version(cx.avm2) <= 10) {
        target = 0;
      } else {
        return std::unexpected(label_not_found(cx, text, scene_name));
      }
    }
  }
  // Beyond the 16-bit frame range the last frame is meant, not a wrapped one.
  clip.seek_frame(ctx, MovieClip::clamp_frame_number(std::max<std::int64_t>(target, 1)), stop);
  return {};
}

}  // namespace kestrune::avm2

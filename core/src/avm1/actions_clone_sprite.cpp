// CloneSprite: a copy of a clip at a depth of its parent, as
// duplicateMovieClip makes it, but with the depth taken as it is given.
#include "action_handlers.hpp"
#include "core/avm1/coercion.hpp"

namespace kestrune::avm1::actions {

template <>
Result<FrameControl> handle<ActionKind::CloneSprite>(Activation& activation, const Action&, CodeCursor&) {
  // -1 wraps to 4,294,967,295, beyond every depth a copy may take.
  const std::uint32_t depth = f64_to_wrapping_u32(OSTREL_TRY(activation.pop().to_number(activation)));
  const AvmString name = OSTREL_TRY(activation.pop().to_string(activation));
  const Value source = activation.pop();
  const auto found = OSTREL_TRY(
      activation.resolve_target_display_object(activation.target_clip_or_root(), source, true));
  if (found) {
    (void)activation.context().display.clone_display_object(*found, name, static_cast<std::int32_t>(depth),
                                                            std::nullopt);
  }
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions

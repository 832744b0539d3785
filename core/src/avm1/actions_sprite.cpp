// Actions on display objects named by a stack value: RemoveSprite,
// StartDrag, and GetProperty and SetProperty over the display-property
// table. A wrong target or index is reported and the action list goes on.
#include <array>
#include <cmath>

#include "action_handlers.hpp"
#include "base/log.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/display_properties.hpp"
#include "core/avm1/number.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/value_debug.hpp"

namespace kestrune::avm1::actions {

namespace {

constexpr std::string_view kSpriteLog = "kestrune_core::avm1::activation";

// The depths of clips that scripts made: script depth plus 16,384.
constexpr std::int32_t kFirstScriptDepth = 16384;
constexpr std::int32_t kLastScriptDepth = 2130706415;

// The rectangle that stands for no constraint.
constexpr std::int32_t kNoConstraint = 0x7FFFFFF;

// StartDrag's flags: only a value that converts to exactly 1 is on.
Result<bool> pop_flag(Activation& activation) {
  const double n = OSTREL_TRY(activation.pop().to_number(activation));
  return f64_to_wrapping_u32(n) == 1;
}

Result<std::int32_t> pop_twips(Activation& activation) {
  const double n = OSTREL_TRY(activation.pop().to_number(activation));
  if (!std::isfinite(n)) return 0;
  return f64_to_saturating_i32(n * 20.0);
}

// What GetProperty and SetProperty resolve: from the target clip, where the
// empty text names it; from the base clip otherwise, where it names nothing.
Result<std::optional<DisplayHandle>> resolve_property_target(Activation& activation, Value target) {
  if (const auto clip = activation.target_clip()) return activation.resolve_target_display_object(*clip, target, true);
  return activation.resolve_target_display_object(activation.base_clip(), target, false);
}

// A valid index is above -1, finite, and truncates to an entry of the table.
const DisplayProperty* property_at(double index) {
  if (!(index > -1.0) || !std::isfinite(index)) return nullptr;
  const double truncated = std::trunc(index);
  if (truncated >= static_cast<double>(display_properties().size())) return nullptr;
  return display_property_by_index(static_cast<std::size_t>(truncated));
}

// How a SetProperty value that reaches no setter is still converted, by index
// (a getter or valueOf may run; the result and its errors are dropped).
enum class Discarded : std::uint8_t { NumberUnlessNullish, Number, String, None };
constexpr std::array<Discarded, 22> kDiscardedConversion = {
    Discarded::NumberUnlessNullish,
    Discarded::NumberUnlessNullish,
    Discarded::NumberUnlessNullish,  // _x _y _xscale
    Discarded::NumberUnlessNullish,
    Discarded::NumberUnlessNullish,
    Discarded::NumberUnlessNullish,  // _yscale _currentframe _totalframes
    Discarded::NumberUnlessNullish,
    Discarded::NumberUnlessNullish,
    Discarded::NumberUnlessNullish,  // _alpha _visible _width
    Discarded::NumberUnlessNullish,
    Discarded::NumberUnlessNullish,
    Discarded::None,  // _height _rotation _target
    Discarded::NumberUnlessNullish,
    Discarded::String,
    Discarded::None,  // _framesloaded _name _droptarget
    Discarded::None,
    Discarded::Number,
    Discarded::None,  // _url _highquality _focusrect
    Discarded::Number,
    Discarded::String,
    Discarded::Number,  // _soundbuftime _quality _xmouse
    Discarded::Number,  // _ymouse
};

void convert_and_drop(Activation& activation, std::size_t index, Value value) {
  switch (kDiscardedConversion[index]) {
    case Discarded::NumberUnlessNullish:
      if (!value.is_nullish()) (void)value.to_number(activation);
      break;
    case Discarded::Number: (void)value.to_number(activation); break;
    case Discarded::String: (void)value.to_string(activation); break;
    case Discarded::None: break;
  }
}

std::size_t index_of(const DisplayProperty* property) {
  return static_cast<std::size_t>(property - display_properties().data());
}

}  // namespace

template <>
Result<FrameControl> handle<ActionKind::RemoveSprite>(Activation& activation, const Action&, CodeCursor&) {
  DisplayHost& host = activation.context().display;
  const Value target = activation.pop();
  const auto object = OSTREL_TRY(
      activation.resolve_target_display_object(activation.target_clip_or_root(), target, true));
  if (!object) {
    base::log::warn(kSpriteLog, "RemoveSprite: Source is not a display object");
    return FrameControl::next();
  }
  // Only clips that scripts made are removed, never the timeline's own.
  const std::int32_t depth = host.depth(*object);
  if (depth >= kFirstScriptDepth && depth <= kLastScriptDepth && !host.is_avm1_removed(*object)) {
    const auto parent = host.avm1_parent(*object);
    if (parent && host.kind(*parent) == DisplayObjectKind::MovieClip) host.remove_from_parent(*object);
  }
  // A script that removed its own target goes on with the base clip.
  if (const auto current = activation.target_clip(); current && host.is_avm1_removed(*current)) {
    const DisplayHandle base = activation.base_clip();
    if (!host.is_avm1_removed(base)) {
      activation.retarget(base, avm1_object_or_new(activation.context(), base));
    } else {
      activation.retarget(std::nullopt, avm1_object_or_new(activation.context(), host.avm1_root(base).value_or(base)));
    }
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StartDrag>(Activation& activation, const Action&, CodeCursor&) {
  const Value target = activation.pop();
  const auto object = OSTREL_TRY(
      activation.resolve_target_display_object(activation.target_clip_or_root(), target, true));
  const bool lock_center = OSTREL_TRY(pop_flag(activation));
  const bool constrain = OSTREL_TRY(pop_flag(activation));
  swf::Rectangle rect{swf::Twips(kNoConstraint), swf::Twips(kNoConstraint), swf::Twips(kNoConstraint),
                      swf::Twips(kNoConstraint)};
  if (constrain) {
    const std::int32_t y2 = OSTREL_TRY(pop_twips(activation));
    const std::int32_t x2 = OSTREL_TRY(pop_twips(activation));
    const std::int32_t y1 = OSTREL_TRY(pop_twips(activation));
    const std::int32_t x1 = OSTREL_TRY(pop_twips(activation));
    rect = swf::Rectangle{swf::Twips(std::min(x1, x2)), swf::Twips(std::max(x1, x2)), swf::Twips(std::min(y1, y2)),
                          swf::Twips(std::max(y1, y2))};
  }
  if (object) {
    activation.context().player.start_drag(*object, lock_center, rect);
  } else {
    base::log::warn(kSpriteLog, "StartDrag: Invalid target");
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::GetProperty>(Activation& activation, const Action&, CodeCursor&) {
  const double index = OSTREL_TRY(activation.pop().to_number(activation));
  const Value target = activation.pop();
  const auto object = OSTREL_TRY(resolve_property_target(activation, target));
  const DisplayProperty* property = property_at(index);
  if (property && object) {
    activation.push(activation.clip_value(property->get(activation, *object)));
    return FrameControl::next();
  }
  activation.push(Value());
  if (!property && object) {
    base::log::warn(kSpriteLog, "GetProperty: Invalid property {}", number_text(index));
  } else {
    base::log::warn(kSpriteLog, "GetProperty: Invalid target {}", value_debug(target));
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::SetProperty>(Activation& activation, const Action&, CodeCursor&) {
  const Value value = activation.pop();
  const double index = OSTREL_TRY(activation.pop().to_number(activation));
  const Value target = activation.pop();
  const auto object = OSTREL_TRY(resolve_property_target(activation, target));
  const DisplayProperty* property = property_at(index);
  if (!property) {
    if (object) {
      base::log::warn(kSpriteLog, "SetProperty: Invalid property {}", number_text(index));
    } else {
      base::log::warn(kSpriteLog, "SetProperty: Invalid target {}", value_debug(target));
    }
    return FrameControl::next();
  }
  if (object && property->set) {
    OSTREL_TRY(property->set(activation, *object, value));
    return FrameControl::next();
  }
  convert_and_drop(activation, index_of(property), value);
  if (!object) base::log::warn(kSpriteLog, "SetProperty: Invalid target {}", value_debug(target));
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions

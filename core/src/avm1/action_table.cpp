#include <array>
#include <bitset>

#include "action_handlers.hpp"
#include "base/log.hpp"

namespace kestrune::avm1::actions {

constexpr std::array<Handler, swf::avm1::KNOWN_ACTION_COUNT + 1> kHandlers = {
#define OSTREL_AVM1_HANDLER_ENTRY(name, code) &handle<ActionKind::name>,
    OSTREL_AVM1_ACTIONS(OSTREL_AVM1_HANDLER_ENTRY)
#undef OSTREL_AVM1_HANDLER_ENTRY
        &handle<ActionKind::Unknown>,
};

Result<FrameControl> not_built(Activation&, const Action& action) {
  // Logged once per kind, so a looping script does not flood the log.
  static std::bitset<swf::avm1::KNOWN_ACTION_COUNT + 1> logged;
  const auto kind = static_cast<std::size_t>(action.kind);
  if (!logged.test(kind)) {
    logged.set(kind);
    base::log::warn("kestrune_core::avm1::activation", "AVM1 action {} is not supported yet; it does nothing",
                    swf::avm1::action_kind_name(action.kind));
  }
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions

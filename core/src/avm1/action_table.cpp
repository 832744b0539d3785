/*
 * Builds the handler array in the opcode table's row order with Unknown last, since handler_of
 * indexes it by the kind's number.
 */
#include <array>

#include "action_handlers.hpp"

namespace kestrune::avm1::actions {

constexpr std::array<Handler, swf::avm1::KNOWN_ACTION_COUNT + 1> kHandlers = {
#define OSTREL_AVM1_HANDLER_ENTRY(name, code) &handle<ActionKind::name>,
    OSTREL_AVM1_ACTIONS(OSTREL_AVM1_HANDLER_ENTRY)
#undef OSTREL_AVM1_HANDLER_ENTRY
        & handle<ActionKind::Unknown>,
};

}  // namespace kestrune::avm1::actions

#pragma once
// ContextMenu and ContextMenuItem: the script-side data of the context menu,
// plain stored properties that the menu code reads.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::context_menu {

// One native each for call and `new`.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> construct_item(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> item_prototype_declarations();

}  // namespace kestrune::avm1::globals::context_menu

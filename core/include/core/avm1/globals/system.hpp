#pragma once
// System and its namespaces IME, security and Product: the player's two
// script flags, the clipboard, and stubs that keep probing movies running.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::system {

std::span<const Declaration> system_declarations();
std::span<const Declaration> ime_declarations();
std::span<const Declaration> security_declarations();
// System.Product: one native for call and `new`, keeping its name.
Result<Value> product_construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> product_prototype_declarations();

}  // namespace kestrune::avm1::globals::system

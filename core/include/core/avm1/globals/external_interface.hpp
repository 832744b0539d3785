#pragma once
// ExternalInterface: calls between a movie and its host. `call` runs a host
// function and `addCallback` offers a script method to the host; both need a
// host (`available`). The private members quote texts and write values in
// the host's XML form; those the host bridge of a browser needs and this
// system has no use for are reported as stubs.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::external_interface {

std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::external_interface

#pragma once
// The built-in library's native tables as start-up installs them: the
// function of every native method by ABC method number, the hooks of every
// class by ABC class number, and the fast-call list, from the lists the
// packer generated.
#include "core/avm2/native_tables.hpp"

namespace kestrune::avm2::globals {

NativeTables builtin_native_tables();

}  // namespace kestrune::avm2::globals

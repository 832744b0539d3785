#pragma once
// How AS3 values become the external interface's value tree and back.
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "core/runtime/external_value.hpp"

#pragma once
// The classes of the primitive values and of their patterns: String, Number,
// int, uint, Math and RegExp.
#include "core/avm2/globals/math.hpp"
#include "core/avm2/globals/number.hpp"
#include "core/avm2/globals/regexp.hpp"
#include "core/avm2/globals/string.hpp"

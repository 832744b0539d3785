#pragma once
// The engine's strings: WStr (a borrowed view of narrow Latin-1 or wide UTF-16
// units), WString (the owned, growable buffer) and every operation on them.
#include "wstr/buf.hpp"      // IWYU pragma: export
#include "wstr/common.hpp"   // IWYU pragma: export
#include "wstr/format.hpp"   // IWYU pragma: export
#include "wstr/hash.hpp"     // IWYU pragma: export
#include "wstr/ops.hpp"      // IWYU pragma: export
#include "wstr/parse.hpp"    // IWYU pragma: export
#include "wstr/pattern.hpp"  // IWYU pragma: export
#include "wstr/utils.hpp"    // IWYU pragma: export

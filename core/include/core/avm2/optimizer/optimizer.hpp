#pragma once
// The two small passes over a verified op list that run after the type
// analysis whether or not its rewrites are on: fusing or removing adjacent
// ops, and blanking code that forward jumps skip. Both write Nop for what
// they remove; the verifier drops the Nops afterwards.
#include <vector>

#include "core/avm2/op.hpp"

namespace kestrune::avm2::optimizer {

// `is_target`: the ops that are branch or handler targets after the
// type analysis's rewrites.
void peephole(std::vector<Op>& ops, const std::vector<bool>& is_target);
void eliminate_dead_code(std::vector<Op>& ops, const std::vector<bool>& is_target);

}  // namespace kestrune::avm2::optimizer

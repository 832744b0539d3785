#pragma once
// The small passes over a verified op list that run after the type
// analysis: fusing or removing adjacent ops and blanking code that forward
// jumps skip (whether or not its rewrites are on), and making the ops that
// stand for a run of ops (with them on). All write Nop for what they
// remove; the verifier drops the Nops afterwards.
#include <vector>

#include "core/avm2/op.hpp"

namespace kestrune::avm2::optimizer {

// Ops with no effect of their own, which the passes look past.
inline bool is_transparent(OpCode code) {
  return code == OpCode::Nop || code == OpCode::CoerceA || code == OpCode::Debug || code == OpCode::DebugFile ||
         code == OpCode::DebugLine;
}

// `is_target`: the ops that are branch or handler targets after the
// type analysis's rewrites.
void peephole(std::vector<Op>& ops, const std::vector<bool>& is_target);
void eliminate_dead_code(std::vector<Op>& ops, const std::vector<bool>& is_target);
// Runs of ops the interpreter takes as one op (fused_ops.cpp); made only
// when the rewrites are on, so that a run without them checks these too.
void fuse_ops(std::vector<Op>& ops, const std::vector<bool>& is_target);

}  // namespace kestrune::avm2::optimizer

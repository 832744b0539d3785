// Runs of ops the interpreter takes as one: two register reads, a constant
// int as the right operand of arithmetic (its result stored in a register
// by the SetLocal after it), and a register compared with a constant int
// and branched on. Each fused op takes the place of the run's
// one op that can throw, so an error it raises is caught by the handlers
// that covered that op; the others become Nops, which the verifier drops.
#include <array>
#include <optional>

#include "core/avm2/optimizer/optimizer.hpp"

namespace kestrune::avm2::optimizer {

namespace {

// The ops of a run starting at `first`, skipping ops without effect; a run
// that would step onto a branch or handler target ends before it.
template <std::size_t N>
std::optional<std::array<std::size_t, N>> run_at(const std::vector<Op>& ops, const std::vector<bool>& is_target,
                                                  std::size_t first) {
  std::array<std::size_t, N> at{};
  std::size_t i = first;
  for (std::size_t n = 0; n < N; ++n) {
    if (n > 0) {
      ++i;
      while (i < ops.size() && !is_target[i] && is_transparent(ops[i].code)) ++i;
      if (i >= ops.size() || is_target[i]) return std::nullopt;
    }
    at[n] = i;
  }
  return at;
}

std::optional<OpCode> with_int_operand(OpCode code) {
  switch (code) {
    case OpCode::Add: return OpCode::AddInt;
    case OpCode::Subtract: return OpCode::SubtractInt;
    case OpCode::Multiply: return OpCode::MultiplyInt;
    case OpCode::Modulo: return OpCode::ModuloInt;
    default: return std::nullopt;
  }
}

std::optional<OpCode> local_compare_branch(OpCode compare) {
  switch (compare) {
    case OpCode::LessThan: return OpCode::IfLocalLessThanInt;
    case OpCode::LessEquals: return OpCode::IfLocalLessEqualsInt;
    case OpCode::GreaterThan: return OpCode::IfLocalGreaterThanInt;
    case OpCode::GreaterEquals: return OpCode::IfLocalGreaterEqualsInt;
    default: return std::nullopt;
  }
}

// GetLocal r; PushInt k; a comparison; IfTrue or IfFalse.
bool fuse_compare_branch(std::vector<Op>& ops, const std::vector<bool>& is_target, std::size_t i) {
  if (ops[i].code != OpCode::GetLocal || ops[i].a > 0xFFFF) return false;
  const auto run = run_at<4>(ops, is_target, i);
  if (!run) return false;
  const Op& push = ops[(*run)[1]];
  const Op& branch = ops[(*run)[3]];
  const auto fused = local_compare_branch(ops[(*run)[2]].code);
  if (push.code != OpCode::PushInt || !fused || (branch.code != OpCode::IfTrue && branch.code != OpCode::IfFalse))
    return false;
  Op op = Op::make(*fused);
  op.b = static_cast<std::uint16_t>(ops[i].a);
  op.a = push.a;
  op.index = branch.index;
  op.flag = branch.code == OpCode::IfTrue;
  ops[(*run)[0]] = Op::make(OpCode::Nop);
  ops[(*run)[1]] = Op::make(OpCode::Nop);
  ops[(*run)[3]] = Op::make(OpCode::Nop);
  ops[(*run)[2]] = op;
  return true;
}

// PushInt k; Add, Subtract, Multiply or Modulo; and a SetLocal of the
// result after them.
bool fuse_int_operand(std::vector<Op>& ops, const std::vector<bool>& is_target, std::size_t i) {
  if (ops[i].code != OpCode::PushInt) return false;
  const auto run = run_at<2>(ops, is_target, i);
  if (!run) return false;
  const auto fused = with_int_operand(ops[(*run)[1]].code);
  if (!fused) return false;
  Op op = Op::make(*fused);
  op.a = ops[i].a;
  op.flag = true;
  ops[(*run)[0]] = Op::make(OpCode::Nop);
  if (const auto store = run_at<2>(ops, is_target, (*run)[1]);
      store && ops[(*store)[1]].code == OpCode::SetLocal && ops[(*store)[1]].a <= 0xFFFF) {
    op.flag = false;
    op.b = static_cast<std::uint16_t>(ops[(*store)[1]].a);
    ops[(*store)[1]] = Op::make(OpCode::Nop);
  }
  ops[(*run)[1]] = op;
  return true;
}

// GetLocal a; GetLocal b.
bool fuse_two_reads(std::vector<Op>& ops, const std::vector<bool>& is_target, std::size_t i) {
  if (ops[i].code != OpCode::GetLocal) return false;
  const auto run = run_at<2>(ops, is_target, i);
  if (!run || ops[(*run)[1]].code != OpCode::GetLocal) return false;
  // The second read may begin a compare and branch, which saves more.
  if (fuse_compare_branch(ops, is_target, (*run)[1])) return true;
  Op op = Op::make(OpCode::GetLocal2);
  op.a = ops[i].a;
  op.index = ops[(*run)[1]].a;
  ops[(*run)[1]] = Op::make(OpCode::Nop);
  ops[(*run)[0]] = op;
  return true;
}

}  // namespace

void fuse_ops(std::vector<Op>& ops, const std::vector<bool>& is_target) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (fuse_compare_branch(ops, is_target, i)) continue;
    if (fuse_int_operand(ops, is_target, i)) continue;
    fuse_two_reads(ops, is_target, i);
  }
}

}  // namespace kestrune::avm2::optimizer

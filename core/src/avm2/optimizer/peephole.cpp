// The peephole pass: flagged scope pushes that nothing reads become pops,
// then each op meets the op before it (no pair across a branch target).
#include <optional>

#include "core/avm2/optimizer/optimizer.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2::optimizer {

namespace {

// Ops that read the scope stack of the running method. CallStatic counts:
// the function it makes closes over the current scopes.
bool reads_scopes(OpCode code) {
  switch (code) {
    case OpCode::GetScopeObject:
    case OpCode::FindProperty:
    case OpCode::FindPropStrict:
    case OpCode::NewClass:
    case OpCode::NewFunction:
    case OpCode::PopScope:
    case OpCode::SetGlobalSlot:
    case OpCode::CallStatic: return true;
    default: return false;
  }
}

// A push of a value whose only cost is the push itself.
bool plain_push(OpCode code) {
  switch (code) {
    case OpCode::Dup:
    case OpCode::GetLocal:
    case OpCode::PushDouble:
    case OpCode::PushFalse:
    case OpCode::PushInt:
    case OpCode::PushNull:
    case OpCode::PushTrue:
    case OpCode::PushUint:
    case OpCode::PushUndefined: return true;
    default: return false;
  }
}

bool int_add(const Op& op) { return (op.code == OpCode::Add || op.code == OpCode::Subtract) && op.flag; }

Op int_form(const Op& add) { return Op::make(add.code == OpCode::Add ? OpCode::AddI : OpCode::SubtractI); }

// What a pair becomes; `keep_previous` when the current op turned Nop and
// the previous op stays the previous one.
struct Fused {
  bool matched = false;
  bool keep_previous = false;
};

Fused fuse(Op& prev, Op& cur) {
  if (plain_push(prev.code) && cur.code == OpCode::Pop) {
    prev = Op::make(OpCode::Nop);
    cur = Op::make(OpCode::Nop);
    return {true, false};
  }
  if (plain_push(prev.code) && cur.code == OpCode::PopJump) {
    prev = Op::make(OpCode::Nop);
    cur.code = OpCode::Jump;
    return {true, false};
  }
  if (prev.code == OpCode::CoerceB &&
      (cur.code == OpCode::IfFalse || cur.code == OpCode::IfTrue || cur.code == OpCode::Not)) {
    prev = Op::make(OpCode::Nop);
    return {true, false};
  }
  if (int_add(prev)) {
    switch (cur.code) {
      case OpCode::CoerceI:
        prev = int_form(prev);
        cur = Op::make(OpCode::Nop);
        return {true, true};
      case OpCode::Li8:
      case OpCode::Li16:
      case OpCode::Li32:
      case OpCode::Si8:
      case OpCode::Si16:
      case OpCode::Si32: prev = int_form(prev); return {true, false};
      case OpCode::SetSlotI:
        prev = int_form(prev);
        cur.code = OpCode::SetSlotNoCoerce;
        return {true, false};
      default: break;
    }
  }
  if (prev.code == OpCode::Dup && cur.code == OpCode::SetLocal) {
    prev = Op::make(OpCode::Nop);
    cur.code = OpCode::StoreLocal;
    return {true, false};
  }
  if (prev.code == OpCode::SetLocal && cur.code == OpCode::GetLocal && prev.a == cur.a) {
    prev = Op::make(OpCode::Nop);
    cur.code = OpCode::StoreLocal;
    return {true, false};
  }
  return {};
}

}  // namespace

void peephole(std::vector<Op>& ops, const std::vector<bool>& is_target) {
  bool scopes_read = false;
  for (const Op& op : ops) scopes_read |= reads_scopes(op.code);
  if (!scopes_read)
    for (Op& op : ops)
      if (op.code == OpCode::PushScope && op.flag) op = Op::make(OpCode::Pop);

  std::optional<std::size_t> previous;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (is_target[i]) previous.reset();
    Op& cur = ops[i];
    if (is_transparent(cur.code)) continue;  // never "previous" for a pair
    if (previous) {
      const Fused f = fuse(ops[*previous], cur);
      if (f.matched && f.keep_previous) continue;
      if (f.matched && cur.code == OpCode::Nop) {
        previous.reset();
        continue;
      }
    }
    previous = i;
  }
}

void eliminate_dead_code(std::vector<Op>& ops, const std::vector<bool>& is_target) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    if (op.code != OpCode::Jump && op.code != OpCode::PopJump) continue;
    const std::uint64_t t = op.index;
    if (t <= i || t > ops.size()) continue;
    bool skipped_target = false;
    for (std::uint64_t j = i; j < t && !skipped_target; ++j) skipped_target = is_target[j];
    if (skipped_target) continue;
    const bool pops = op.code == OpCode::PopJump;
    for (std::uint64_t j = i; j < t; ++j) ops[j] = Op::make(OpCode::Nop);
    if (pops) ops[i] = Op::make(OpCode::Pop);
    i = t - 1;
  }
}

}  // namespace kestrune::avm2::optimizer

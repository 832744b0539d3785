// The driver of the type analysis: the entry state, the blocks, the
// worklist that runs blocks until every entry state is stable, the states
// handed to branch and handler targets, and the rewrite run.
#include <algorithm>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/vtable.hpp"
#include "analysis_limits.hpp"
#include "pass.hpp"
#include "verify_error.hpp"

namespace kestrune::avm2::optimizer {

namespace {

// PopJump does not fall through either, but it is left out here; type_aware_pass tests for it
// separately.
bool ends_block(OpCode code) {
  return code == OpCode::Jump || code == OpCode::LookupSwitch || code == OpCode::ReturnValue ||
         code == OpCode::ReturnVoid || code == OpCode::Throw;
}

// The ops the analysis treats as never throwing: no handler edge before them.
bool cannot_throw(OpCode code) {
  switch (code) {
    case OpCode::AsType:
    case OpCode::Bkpt:
    case OpCode::BkptLine:
    case OpCode::CoerceO:
    case OpCode::Dup:
    case OpCode::GetLocal:
    case OpCode::GetOuterScope:
    case OpCode::GetScopeObject:
    case OpCode::IfFalse:
    case OpCode::IfTrue:
    case OpCode::IsType:
    case OpCode::Jump:
    case OpCode::Kill:
    case OpCode::LookupSwitch:
    case OpCode::Nop:
    case OpCode::Not:
    case OpCode::Pop:
    case OpCode::PopJump:
    case OpCode::PopScope:
    case OpCode::PushDouble:
    case OpCode::PushFalse:
    case OpCode::PushInt:
    case OpCode::PushNamespace:
    case OpCode::PushNull:
    case OpCode::PushString:
    case OpCode::PushTrue:
    case OpCode::PushUint:
    case OpCode::PushUndefined:
    case OpCode::ReturnVoid:
    case OpCode::SetLocal:
    case OpCode::StrictEquals:
    case OpCode::StoreLocal:
    case OpCode::Swap:
    case OpCode::TypeOf:
    case OpCode::Timestamp: return true;
    default: return false;
  }
}

// What a copy of `state` holds outside the block that keeps it.
std::size_t state_bytes(const AbstractState& state) {
  return (state.registers.size() + state.stack.values().size()) * sizeof(OptValue) +
         state.scopes.size() * sizeof(ScopeEntry);
}

}  // namespace

// `info_`, `is_target_` and `outer_` are references to what the input refers to, so rewrites and
// new target flags land in the caller's data, which must outlive the pass.
Pass::Pass(Context& cx, gc::Gc<Method> method, OptimizerInput input)
    : cx_(cx),
      method_(method),
      info_(input.info),
      is_target_(input.is_target),
      writes_receiver_(input.writes_receiver),
      outer_(input.outer),
      known_(KnownClasses::of(cx)),
      rewrites_(cx.avm2.optimizer_enabled),
      counts_steps_(counts_analysis_steps(*method)) {}

AbstractState Pass::entry_state() const {
  const auto& body = *method_->body();
  AbstractState s;
  s.registers.assign(body.num_locals, OptValue());
  s.stack = AbstractStack(body.max_stack);
  // Clamped because the depths are subtracted as counts: a maximum of 5 with 3 initial scopes
  // leaves 2, while a maximum below the initial depth gives 0 instead of wrapping.
  s.scope_limit = body.max_scope_depth > body.init_scope_depth ? body.max_scope_depth - body.init_scope_depth : 0;
  const auto bound = method_->bound_class();
  // Without a bound class the receiver is known only as a non-null Object. The This mark later
  // lets scope reads become reads of register 0.
  OptValue receiver = OptValue::of(bound ? bound->get() : known_.object, true);
  receiver.known = KnownValue::This;
  if (!s.registers.empty()) s.registers[0] = receiver;
  const auto& signature = method_->signature();
  const std::size_t params = method_->params().size();
  for (std::size_t i = 0; i < params && i + 1 < s.registers.size(); ++i)
    if (signature && i < signature->params.size() && signature->params[i])
      s.registers[i + 1] = OptValue::of(signature->params[i]->get());
  // The arguments or rest array follows the parameters: with two parameters they fill registers 1
  // and 2, and the array goes to register 3.
  if ((method_->flags() & (swf::avm2::types::NEED_ARGUMENTS | swf::avm2::types::NEED_REST)) &&
      params + 1 < s.registers.size())
    s.registers[params + 1] = OptValue::of(known_.array, true);
  return s;
}

Result<void> Pass::cut_blocks() {
  const std::vector<Op>& ops = info_.ops;
  // Charged before the vectors grow: a four-byte block index for each op, plus one byte that more
  // than covers its bit in `starts`.
  OSTREL_TRY(take_analysis_memory(cx_, memory_, ops.size(), sizeof(std::uint32_t) + 1));
  // All bits set marks an op that starts no block; resolve_jump_target treats a jump to such an op
  // as fatal.
  block_at_.assign(ops.size(), ~std::uint32_t{0});
  std::vector<bool> starts(ops.size(), false);
  if (!ops.empty()) starts[0] = true;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (is_target_[i]) starts[i] = true;
    // The op after a block end starts a block even when nothing jumps to it. Such a block may
    // never get an entry state and is then not run.
    if (ends_block(ops[i].code) && i + 1 < ops.size()) starts[i + 1] = true;
  }
  const auto block_count = static_cast<std::size_t>(std::count(starts.begin(), starts.end(), true));
  OSTREL_TRY(take_analysis_memory(cx_, memory_, block_count, sizeof(Block)));
  blocks_.reserve(block_count);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (!starts[i]) continue;
    // A block ends where the next one starts, and the last keeps ops.size(). With ten ops and
    // starts at 0, 4 and 7, the blocks are [0, 4), [4, 7) and [7, 10).
    if (!blocks_.empty()) blocks_.back().end = i;
    block_at_[i] = static_cast<std::uint32_t>(blocks_.size());
    blocks_.push_back(Block{i, ops.size(), std::nullopt, false});
  }
  return {};
}

// The first state to arrive becomes the block's entry; later ones are merged into it. The block is
// queued again only when its entry is new or the merge reports a change, which lets the worklist
// run dry.
Result<void> Pass::resolve_jump_target(std::uint64_t target, const AbstractState& state) {
  if (target >= block_at_.size() || block_at_[target] == ~std::uint32_t{0}) base::fatal("unexpected jump target");
  Block& block = blocks_[block_at_[target]];
  bool queue;
  if (!block.entry) {
    // Each block keeps a state as deep as the method's stacks.
    OSTREL_TRY(take_analysis_memory(cx_, memory_, 1, state_bytes(state)));
    block.entry = state;
    queue = true;
  } else {
    queue = OSTREL_TRY(block.entry->merge(cx_, state, known_));
  }
  // The flag keeps a block from being in the worklist twice; analyse clears it before running the
  // block, so a loop back to its own start can queue it again.
  if (queue && !block.queued) {
    block.queued = true;
    worklist_.push_back(block_at_[target]);
  }
  return {};
}

Result<void> Pass::handler_edges(std::size_t at, const AbstractState& state) {
  for (const ExceptionHandler& h : info_.handlers) {
    // The range is half open, and an empty range covers no op.
    if (h.from >= h.to || at < h.from || at >= h.to) continue;
    AbstractState entry;
    // A handler keeps the registers but starts with no scopes and an operand stack holding just
    // the thrown value, of which nothing is known.
    entry.registers = state.registers;
    entry.stack = AbstractStack(state.stack.limit());
    entry.scope_limit = state.scope_limit;
    OSTREL_TRY(entry.stack.push(cx_, OptValue()));
    OSTREL_TRY(resolve_jump_target(h.target, entry));
  }
  return {};
}

Result<void> Pass::type_aware_pass(std::size_t index, PassMode mode) {
  const Block& block = blocks_[index];
  if (!block.entry) base::fatal("Entry state not found");
  // Runs on a copy: the stored entry must stay as merged, for later merges and for the rewrite
  // run.
  AbstractState s = *block.entry;
  std::vector<Op>& ops = info_.ops;
  for (std::size_t at = block.begin; at < block.end; ++at) {
    OSTREL_TRY(count_analysis_step(cx_, counts_steps_));
    // Sent before transfer, because an op that throws has not yet had its effect; the handler must
    // see the registers as they were before it.
    if (mode == PassMode::Analyse && !cannot_throw(ops[at].code)) OSTREL_TRY(handler_edges(at, s));
    OSTREL_TRY(transfer(at, s, mode));
    // The rewrite run hands no states on. The entries are final by then, and the op at `at` may
    // already be a different one.
    if (mode == PassMode::Rewrite) continue;
    const Op& op = ops[at];
    switch (op.code) {
      case OpCode::IfTrue:
      case OpCode::IfFalse:
      case OpCode::Jump:
      case OpCode::PopJump: OSTREL_TRY(resolve_jump_target(op.index, s)); break;
      case OpCode::LookupSwitch: {
        const LookupTable& table = info_.tables[op.index];
        OSTREL_TRY(resolve_jump_target(table.default_target, s));
        for (std::uint64_t c : table.cases) OSTREL_TRY(resolve_jump_target(c, s));
        break;
      }
      default: break;
    }
  }
  if (mode == PassMode::Analyse && block.end > block.begin) {
    const OpCode last = ops[block.end - 1].code;
    // A conditional branch is no block end, so its state goes both to its target and, when it
    // closes a block, to the op after it.
    const bool falls_through = !ends_block(last) && last != OpCode::PopJump;
    if (falls_through) {
      // The translation never lets a path run past the last op.
      if (block.end >= ops.size()) return std::unexpected(verify_error(cx_, ErrorId::CodeFallsOffEnd));
      OSTREL_TRY(resolve_jump_target(block.end, s));
    }
  }
  return {};
}

// Runs blocks until no entry changes, then seeds handlers still without a state and starts over.
// Each extra round gives at least one handler its first entry, so the rounds end.
Result<void> Pass::analyse() {
  OSTREL_TRY(resolve_jump_target(0, entry_state()));
  for (;;) {
    while (!worklist_.empty()) {
      const std::size_t b = worklist_.back();
      worklist_.pop_back();
      blocks_[b].queued = false;
      OSTREL_TRY(type_aware_pass(b, PassMode::Analyse));
    }
    // A handler reached by no edge (it covers only ops the analysis counts
    // as not throwing) is analysed from a state that knows nothing of the
    // registers, so that every op the loop may run has been checked.
    bool seeded = false;
    for (const ExceptionHandler& h : info_.handlers) {
      if (h.from >= h.to || blocks_[block_at_[h.target]].entry) continue;
      AbstractState entry = entry_state();
      // entry_state serves here for its register count and limits; the facts it gives the receiver
      // and parameters need not hold inside a handler.
      for (OptValue& r : entry.registers) r = OptValue();
      OSTREL_TRY(entry.stack.push(cx_, OptValue()));
      OSTREL_TRY(resolve_jump_target(h.target, entry));
      seeded = true;
    }
    if (!seeded) return {};
  }
}

Result<void> Pass::run() {
  if (info_.ops.empty()) return {};
  OSTREL_TRY(cut_blocks());
  OSTREL_TRY(analyse());
  // With rewriting off the analysis has still run, so its VerifyErrors are raised either way.
  if (!rewrites_) return {};
  // Each block is rewritten once, from its settled entry. A block without an entry keeps its ops
  // as they are.
  for (std::size_t b = 0; b < blocks_.size(); ++b)
    if (blocks_[b].entry) OSTREL_TRY(type_aware_pass(b, PassMode::Rewrite));
  // The targets after the rewrites: branches turned into pops are gone and
  // PopJump targets count.
  std::fill(is_target_.begin(), is_target_.end(), false);
  for (const ExceptionHandler& h : info_.handlers)
    if (h.from < h.to) is_target_[h.target] = true;
  for (const Op& op : info_.ops)
    if (is_jump(op.code)) is_target_[op.index] = true;
  for (const Op& op : info_.ops) {
    // A LookupSwitch index names a table rather than an op, so its targets are read from that
    // table.
    if (op.code != OpCode::LookupSwitch) continue;
    const LookupTable& table = info_.tables[op.index];
    is_target_[table.default_target] = true;
    for (std::uint64_t c : table.cases) is_target_[c] = true;
  }
  return {};
}

Result<void> optimize(Context& cx, gc::Gc<Method> method, OptimizerInput input) {
  return Pass(cx, method, input).run();
}

}  // namespace kestrune::avm2::optimizer

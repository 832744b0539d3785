// The verifier: walks a method's ABC code along every reachable path,
// checks operands against the body, the pools and the method's flags, and
// translates each instruction into one or two operations. Then it builds the
// exception table, resolves jumps to op indices and drops the no-ops.
#include "core/avm2/verify.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/optimizer/optimizer.hpp"
#include "optimizer/analysis_limits.hpp"
#include "optimizer/pass.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/trait.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"
#include "swf/avm2/read.hpp"
#include "coerce_fast.hpp"

namespace kestrune::avm2 {

namespace abc = swf::avm2::types;
using swf::avm2::OpKind;

namespace {

// check_branch_target looks for this byte at the destination of a backward branch that is not yet
// a known target.
constexpr std::uint8_t kLabelOpcode = 0x09;

using Args = std::span<const error_messages::ErrorArg>;

[[gnu::cold]] Error verify_error(Context& cx, ErrorId id, Args args = {}) {
  return error::make_error_with(cx, id, args);
}
// Lets callers write the arguments in braces. The span points into the list's temporary array,
// which lives until the call has returned.
[[gnu::cold]] Error verify_error(Context& cx, ErrorId id, std::initializer_list<error_messages::ErrorArg> args) {
  return verify_error(cx, id, Args(args.begin(), args.size()));
}

// Instructions that never throw: their offsets add no exception edges.
bool cannot_throw(OpKind kind) {
  // Leaving a kind out is the cautious choice: walk() then merely adds handler edges for it.
  // Listing a kind that can throw would leave its handlers unmarked. The strict comparisons are
  // listed but the loose ones are not, because those may convert objects and so run script code.
  switch (kind) {
    case OpKind::Bkpt:
    case OpKind::BkptLine:
    case OpKind::Dup:
    case OpKind::GetGlobalScope:
    case OpKind::GetGlobalSlot:
    case OpKind::GetLocal:
    case OpKind::GetOuterScope:
    case OpKind::GetScopeObject:
    case OpKind::IfFalse:
    case OpKind::IfStrictEq:
    case OpKind::IfStrictNe:
    case OpKind::IfTrue:
    case OpKind::Jump:
    case OpKind::Kill:
    case OpKind::Label:
    case OpKind::LookupSwitch:
    case OpKind::Nop:
    case OpKind::Not:
    case OpKind::Pop:
    case OpKind::PopScope:
    case OpKind::PushByte:
    case OpKind::PushDouble:
    case OpKind::PushFalse:
    case OpKind::PushInt:
    case OpKind::PushNamespace:
    case OpKind::PushNaN:
    case OpKind::PushNull:
    case OpKind::PushShort:
    case OpKind::PushString:
    case OpKind::PushTrue:
    case OpKind::PushUint:
    case OpKind::PushUndefined:
    case OpKind::ReturnVoid:
    case OpKind::SetLocal:
    case OpKind::Swap:
    case OpKind::TypeOf:
    case OpKind::UnnamedF3: return true;
    default: return false;
  }
}

// After these kinds walk() does not go on to the following instruction. Conditional branches are
// absent because they can fall through.
bool ends_path(OpKind kind) {
  return kind == OpKind::Jump || kind == OpKind::LookupSwitch || kind == OpKind::ReturnValue ||
         kind == OpKind::ReturnVoid || kind == OpKind::Throw;
}

// The comparison of a conditional branch, and whether it jumps on true.
struct Comparison {
  // Empty when the branch tests the value already on the stack, as IfTrue and IfFalse do;
  // translate() then emits a single op.
  std::optional<OpCode> compare;
  bool on_true;
};
std::optional<Comparison> conditional(OpKind kind) {
  // The negated forms keep the comparison and jump on false instead of using the opposite
  // comparison. With NaN the two differ: NaN < 1 is false, so IfNlt jumps, while a test for NaN >=
  // 1 would not.
  switch (kind) {
    case OpKind::IfEq: return Comparison{OpCode::Equals, true};
    case OpKind::IfNe: return Comparison{OpCode::Equals, false};
    case OpKind::IfLt: return Comparison{OpCode::LessThan, true};
    case OpKind::IfNlt: return Comparison{OpCode::LessThan, false};
    case OpKind::IfLe: return Comparison{OpCode::LessEquals, true};
    case OpKind::IfNle: return Comparison{OpCode::LessEquals, false};
    case OpKind::IfGt: return Comparison{OpCode::GreaterThan, true};
    case OpKind::IfNgt: return Comparison{OpCode::GreaterThan, false};
    case OpKind::IfGe: return Comparison{OpCode::GreaterEquals, true};
    case OpKind::IfNge: return Comparison{OpCode::GreaterEquals, false};
    case OpKind::IfStrictEq: return Comparison{OpCode::StrictEquals, true};
    case OpKind::IfStrictNe: return Comparison{OpCode::StrictEquals, false};
    case OpKind::IfTrue: return Comparison{std::nullopt, true};
    case OpKind::IfFalse: return Comparison{std::nullopt, false};
    default: return std::nullopt;
  }
}

// The ops one ABC instruction becomes and their simple operand copies.
struct Translated {
  Op first;
  // Runs directly after first. walk() stores it at the byte following the instruction's start, so
  // the instruction must be at least two bytes long.
  std::optional<Op> second;
};

// What is known of one code byte. OpStart is the first byte of a decoded instruction, SecondOp the
// byte after it when the translation has two ops, and Inside the remaining operand bytes. A jump
// may not land on the last two.
enum class ByteState : std::uint8_t { Unvisited, OpStart, SecondOp, Inside };

// Holds the state of verifying one method once. walk() works in byte offsets, run() then lays the
// ops out in a list, and the later steps work in op indices. run() moves info_ away at its end, so
// an object cannot be run twice.
class Verifier {
public:
  // Reads the translation unit and the body without a test, so the method must have both. outer is
  // kept by reference and must outlive the object. code_ and size_ are taken from body_, which
  // relies on body_ being declared before them.
  Verifier(Context& cx, gc::Gc<Method> method, const ScopeChain& outer, bool rewrites)
      : cx_(cx),
        method_(method),
        outer_(outer),
        rewrites_(rewrites),
        tu_(*method->translation_unit()),
        body_(*method->body()),
        code_(body_.code),
        size_(static_cast<std::uint32_t>(body_.code.size())),
        counts_steps_(optimizer::counts_analysis_steps(*method)) {}

  Result<gc::Gc<VerifiedInfo>> run();

private:
  Result<void> method_checks();
  Result<void> walk();
  Result<Translated> translate(const abc::Op& op, std::uint32_t offset, std::uint32_t next);
  Result<void> check_branch_target(std::int64_t target, bool backward);
  void add_target(std::uint32_t target) {
    // The set remembers an offset after it has left the worklist. This queues each target once,
    // and check_branch_target can still recognise it later.
    if (known_targets_.insert(target).second) worklist_.push_back(target);
  }
  Result<void> build_handlers();
  Result<void> resolve_branches();
  void remove_nops();
  void assign_lookup_caches();

  // Operand helpers.
  Result<std::uint32_t> reg(std::uint32_t r) {
    // Register numbers run from 0 to num_locals - 1. Operands that name a local register pass
    // through here before they reach an op.
    if (r >= body_.num_locals) return std::unexpected(verify_error(cx_, ErrorId::InvalidRegister, {std::int64_t{r}}));
    return r;
  }
  Result<gc::Gc<MultinameRecord>> multiname(std::uint32_t index) { return multiname_from_abc_index(cx_, tu_, index); }
  Result<std::optional<gc::Gc<Class>>> type_operand(const Multiname& name);
  Result<gc::Gc<Class>> type_class(std::uint32_t index) {
    auto record = OSTREL_TRY(multiname(index));
    auto cls = OSTREL_TRY(type_operand(record->name));
    // Needs no test: type_operand returns either an error or a filled optional.
    return *cls;
  }
  Result<std::uint64_t> string_index(std::uint32_t pool_index) {
    // Entry 0 of the pool names no string and is refused here; pool_string receives the other
    // indices.
    if (pool_index == 0)
      return std::unexpected(
          verify_error(cx_, ErrorId::CpoolIndexOutOfRange,
                       {std::int64_t{0}, static_cast<std::int64_t>(tu_->abc().constant_pool.strings.size())}));
    // Each use appends an entry, even for a string that is already in the list. The op then
    // carries the position in info_.strings, not the pool index.
    info_.strings.push_back(OSTREL_TRY(TranslationUnit::pool_string(cx_, tu_, pool_index)));
    return info_.strings.size() - 1;
  }
  template <class T>
  Result<T> pool_value(const std::vector<T>& pool, std::uint32_t index) {
    // Pool indices start at 1 while the vector starts at 0: in a pool of 3 values, index 1 reads
    // pool[0], index 3 reads pool[2], and 0 and 4 fail.
    if (index == 0 || index > pool.size())
      return std::unexpected(verify_error(cx_, ErrorId::CpoolIndexOutOfRange,
                                          {std::int64_t{index}, static_cast<std::int64_t>(pool.size())}));
    return pool[index - 1];
  }

  Context& cx_;
  gc::Gc<Method> method_;
  const ScopeChain& outer_;
  // False asks for a body that does not rest on the classes of one scope chain: the optimizer is
  // switched off around its pass and fuse_ops is skipped.
  bool rewrites_;
  gc::Gc<TranslationUnit> tu_;
  const abc::MethodBody& body_;
  const std::vector<std::uint8_t>& code_;
  std::uint32_t size_;
  bool counts_steps_;

  // The result under construction. Ops refer to its strings, tables, namespaces and handlers by
  // position, so entries must not be reordered or dropped once an op names them.
  VerifiedContent info_;
  // What the tables of one method take while it is verified, on the
  // memory budget: they grow with its code, which a movie chooses.
  optimizer::AnalysisMemory memory_{cx_.mc};
  // One entry per code byte, written by walk() and read by run() to collect the ops in byte order.
  std::vector<ByteState> state_;
  // The op each byte starts: an instruction's first op at its offset, the
  // second op of a two-op translation at the byte after it (always inside
  // the instruction, so the two never meet).
  std::vector<Op> ops_at_byte_;
  // Byte offsets where a path still has to be walked, taken from the back.
  std::vector<std::uint32_t> worklist_;
  // Targets of the branches and handler edges met so far. The entry offset 0 is queued directly
  // and is not recorded here.
  std::unordered_set<std::uint32_t> known_targets_;
  // The subset of targets that came from exception entries, kept apart so that landing inside an
  // instruction is reported as a bad handler instead of a bad branch.
  std::unordered_set<std::uint32_t> handler_targets_;
  // Indexed like body_.exceptions. An entry is set once a reachable instruction that may throw
  // lies in its range; build_handlers resolves the range and target of those entries alone.
  std::vector<bool> handler_in_use_;
  // After the walk: byte offset of each op, op index of each byte offset.
  std::vector<std::uint32_t> op_offsets_;
  // Holds -1 for a byte at which no op starts. Since both ops of a pair have a byte, both have an
  // entry.
  std::vector<std::int64_t> op_at_;
  // Indexed by op and set for the destinations of branches, switches and handlers. It matches
  // info_.ops only until remove_nops shifts the indices, so passes that read it must run before
  // that.
  std::vector<bool> is_target_;
};

Result<std::optional<gc::Gc<Class>>> Verifier::type_operand(const Multiname& name) {
  // A name with a part taken from the stack at run time has no fixed class, so it cannot serve as
  // a type operand.
  if (name.has_lazy_component())
    return std::unexpected(error_messages::make_error_1014(cx_, ErrorClassRole::VerifyError, cx_.intern("[]")));
  if (auto domain = tu_->domain())
    if (auto cls = (*domain)->get_class(cx_, name)) return std::optional<gc::Gc<Class>>(*cls);
  return std::unexpected(error_messages::class_not_found_for_multiname(cx_, name));
}

Result<void> Verifier::method_checks() {
  const abc::Method& record = *method_->abc_method();
  const std::size_t params = record.params.size();
  // Register 0 is the receiver and the parameters follow it, so at least params + 1 registers are
  // needed.
  if (params >= body_.num_locals) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
  // The arguments or rest array takes one more register, and both flags together still add just
  // one. Two parameters with NEED_REST need 4 registers; with 3 the error names register 3, the
  // one that does not exist.
  const std::size_t needed =
      params + 1 + ((record.flags & (swf::avm2::types::NEED_ARGUMENTS | swf::avm2::types::NEED_REST)) ? 1 : 0);
  if (needed > body_.num_locals)
    return std::unexpected(verify_error(cx_, ErrorId::InvalidRegister, {static_cast<std::int64_t>(params + 1)}));
  if (code_.empty()) return std::unexpected(verify_error(cx_, ErrorId::InvalidCodeLength, {std::int64_t{0}}));
  // Must be set before walk(), because translating NewActivation reads it and treats an empty
  // value as a missing flag.
  if (record.flags & swf::avm2::types::NEED_ACTIVATION)
    info_.activation_class = OSTREL_TRY(verify::activation_class(cx_, method_));
  return {};
}

// Judges a target by what has been decoded so far. An unvisited byte passes; should it later turn
// out to lie within an instruction, the overlap tests in walk() reject it when that path is taken
// or that instruction decoded.
Result<void> Verifier::check_branch_target(std::int64_t target, bool backward) {
  const auto fail = [&] { return std::unexpected(verify_error(cx_, ErrorId::InvalidBranchTarget)); };
  // A target equal to the code size fails as well, since no instruction can start there.
  if (target < 0 || target >= size_) return fail();
  const auto t = static_cast<std::uint32_t>(target);
  if (state_[t] == ByteState::Inside || state_[t] == ByteState::SecondOp) return fail();
  // Going backward, the destination must already be a known target or hold a label. Having been
  // decoded is not enough.
  if (backward && !known_targets_.contains(t) && code_[t] != kLabelOpcode) return fail();
  return {};
}

Result<void> Verifier::walk() {
  // Charged before the tables are allocated, so that a large body meets the memory limit first.
  OSTREL_TRY(optimizer::take_analysis_memory(cx_, memory_, size_, sizeof(ByteState) + sizeof(Op)));
  state_.assign(size_, ByteState::Unvisited);
  ops_at_byte_.resize(size_);
  handler_in_use_.assign(body_.exceptions.size(), false);
  swf::avm2::read::Reader reader(swf::Bytes(code_.data(), code_.size()));
  worklist_.push_back(0);
  while (!worklist_.empty()) {
    // Handler targets come straight from the exception table without a range check. The cap keeps
    // the seek below from going past the end of the code.
    std::uint32_t offset = std::min(worklist_.back(), size_);
    worklist_.pop_back();
    // A handler must start on an instruction, never inside a decoded one.
    if (offset < size_ && handler_targets_.contains(offset) &&
        (state_[offset] == ByteState::Inside || state_[offset] == ByteState::SecondOp))
      return std::unexpected(verify_error(cx_, ErrorId::IllegalExceptionHandler));
    for (;;) {
      // This path has joined one that is already decoded. Stopping here is what ends the walk of a
      // loop, and it means each instruction is translated once.
      if (offset < size_ && state_[offset] == ByteState::OpStart) break;
      OSTREL_TRY(optimizer::count_analysis_step(cx_, counts_steps_));
      reader.seek(offset);
      auto decoded = reader.read_op();
      if (!decoded) {
        // Other read errors are treated as the code ending in the middle of an instruction or
        // without a return, throw or jump.
        if (decoded.error().kind() == swf::avm2::read::ErrorKind::IllegalOpcode)
          return std::unexpected(
              verify_error(cx_, ErrorId::IllegalOpcode,
                           {method_->display_name(), std::int64_t{decoded.error().byte()}, std::int64_t{offset}}));
        return std::unexpected(verify_error(cx_, ErrorId::CodeFallsOffEnd));
      }
      const abc::Op& op = *decoded;
      const auto next = static_cast<std::uint32_t>(reader.position());
      // Without progress the inner loop would not end, and the byte ranges marked below would be
      // empty.
      if (next <= offset) base::fatal("A decoded instruction has no bytes");
      // Two paths that decode the same bytes differently would overwrite
      // each other's operations.
      for (std::uint32_t b = offset + 1; b < next; ++b)
        if (state_[b] == ByteState::OpStart || state_[b] == ByteState::SecondOp)
          return std::unexpected(verify_error(cx_, ErrorId::InvalidBranchTarget));
      if (state_[offset] != ByteState::Unvisited)
        return std::unexpected(verify_error(cx_, ErrorId::InvalidBranchTarget));

      if (!cannot_throw(op.kind)) {
        for (std::size_t i = 0; i < body_.exceptions.size(); ++i) {
          const abc::Exception& e = body_.exceptions[i];
          // The range is half open: an instruction at to_offset is no longer covered. Being
          // covered by an entry from a reachable instruction is what makes its handler code
          // reachable too.
          if (e.from_offset <= offset && offset < e.to_offset) {
            handler_in_use_[i] = true;
            handler_targets_.insert(e.target_offset);
            // This also makes the handler a known target, so a later backward branch may go there
            // without a label.
            add_target(e.target_offset);
          }
        }
      }
      if (conditional(op.kind) || op.kind == OpKind::Jump) {
        // Branch offsets count from the end of the instruction: a four-byte jump at 10 with offset
        // 6 goes to 20.
        const std::int64_t target = std::int64_t{next} + op.offset();
        OSTREL_TRY(check_branch_target(target, op.offset() < 0));
        add_target(static_cast<std::uint32_t>(target));
      } else if (op.kind == OpKind::LookupSwitch) {
        const auto& table = *op.lookup_switch;
        const auto check = [&](std::int32_t rel) -> Result<void> {
          // Switch offsets count from the start of the switch instruction, unlike those of
          // branches. translate() computes its table the same way, and the two must agree.
          const std::int64_t target = std::int64_t{offset} + rel;
          OSTREL_TRY(check_branch_target(target, rel < 0));
          add_target(static_cast<std::uint32_t>(target));
          return {};
        };
        OSTREL_TRY(check(table.default_offset));
        for (std::int32_t rel : table.case_offsets) OSTREL_TRY(check(rel));
      }

      Translated t = OSTREL_TRY(translate(op, offset, next));
      // The order of the marks matters: the loop sets all bytes after the first to Inside, and a
      // second op then claims the byte at offset + 1.
      for (std::uint32_t b = offset + 1; b < next; ++b) state_[b] = ByteState::Inside;
      state_[offset] = ByteState::OpStart;
      ops_at_byte_[offset] = t.first;
      if (t.second) {
        // With one byte the second op would take the slot of the next instruction. The kinds that
        // translate to two ops all carry operands.
        if (next - offset < 2) base::fatal("A two-op translation of a one-byte instruction");
        state_[offset + 1] = ByteState::SecondOp;
        ops_at_byte_[offset + 1] = *t.second;
      }
      if (ends_path(op.kind)) break;
      offset = next;
    }
  }
  return {};
}

// Turns one decoded instruction into ops and appends what they refer to, such as strings and
// switch tables, to info_. Jump destinations are left as byte offsets, because op indices do not
// exist until the walk is over; resolve_branches replaces them.
Result<Translated> Verifier::translate(const abc::Op& op, std::uint32_t offset, std::uint32_t next) {
  const auto simple = [](OpCode code) { return Translated{Op::make(code), std::nullopt}; };
  const auto with_a = [](OpCode code, std::uint32_t a) {
    Op o = Op::make(code);
    o.a = a;
    return Translated{o, std::nullopt};
  };
  const auto with_object = [](OpCode code, const gc::Object* object, std::uint32_t a = 0) {
    Op o = Op::make(code);
    o.ref.object = object;
    o.a = a;
    return Translated{o, std::nullopt};
  };
  const auto with_index = [](OpCode code, std::uint64_t index) {
    Op o = Op::make(code);
    o.index = index;
    return Translated{o, std::nullopt};
  };
  const auto slot_index = [&](std::uint32_t n) -> Result<std::uint64_t> {
    // Slot numbers start at 1 in the code and at 0 in the op, so slot 1 becomes index 0. Zero is
    // refused before the subtraction could wrap around.
    if (n == 0)
      return std::unexpected(
          verify_error(cx_, ErrorId::SlotExceedsCount, {std::int64_t{0}, std::string_view(), std::string_view()}));
    return std::uint64_t{n} - 1;
  };
  // getglobalscope: the global object is the saved chain's entry 0, or the
  // bottom local scope when the method closes over none.
  const auto global_scope_op = [&] {
    Op o = Op::make(outer_.scopes().empty() ? OpCode::GetScopeObject : OpCode::GetOuterScope);
    o.index = 0;
    return o;
  };
  const abc::ConstantPool& pool = tu_->abc().constant_pool;
  const std::uint8_t flags = method_->flags();

  // Handled before the switch, which has no cases for the conditional kinds and would reject them
  // as illegal.
  if (auto c = conditional(op.kind)) {
    Op branch = Op::make(c->on_true ? OpCode::IfTrue : OpCode::IfFalse);
    branch.index = static_cast<std::uint64_t>(std::int64_t{next} + op.offset());
    if (!c->compare) return Translated{branch, std::nullopt};
    // The comparison leaves its result on the stack and the branch consumes it. IfNlt becomes
    // LessThan followed by IfFalse.
    return Translated{Op::make(*c->compare), branch};
  }

  switch (op.kind) {
// Covers the instructions whose op has the same name and takes no operand.
#define OSTREL_SAME(name) \
  case OpKind::name: return simple(OpCode::name);
    OSTREL_SAME(AddI)
    OSTREL_SAME(AsTypeLate) OSTREL_SAME(BitAnd) OSTREL_SAME(BitNot) OSTREL_SAME(BitOr) OSTREL_SAME(BitXor) OSTREL_SAME(
        Bkpt) OSTREL_SAME(CheckFilter) OSTREL_SAME(Decrement) OSTREL_SAME(DecrementI) OSTREL_SAME(Divide)
        OSTREL_SAME(Dup) OSTREL_SAME(Equals) OSTREL_SAME(EscXAttr) OSTREL_SAME(EscXElem) OSTREL_SAME(
            GreaterEquals) OSTREL_SAME(GreaterThan) OSTREL_SAME(HasNext) OSTREL_SAME(In) OSTREL_SAME(Increment)
            OSTREL_SAME(IncrementI) OSTREL_SAME(InstanceOf) OSTREL_SAME(IsTypeLate) OSTREL_SAME(LessEquals) OSTREL_SAME(
                LessThan) OSTREL_SAME(Lf32) OSTREL_SAME(Lf64) OSTREL_SAME(Li16) OSTREL_SAME(Li32) OSTREL_SAME(Li8)
                OSTREL_SAME(LShift) OSTREL_SAME(Modulo) OSTREL_SAME(Multiply) OSTREL_SAME(MultiplyI) OSTREL_SAME(Negate)
                    OSTREL_SAME(NegateI) OSTREL_SAME(NextName) OSTREL_SAME(NextValue) OSTREL_SAME(Not) OSTREL_SAME(Pop)
                        OSTREL_SAME(PopScope) OSTREL_SAME(PushFalse) OSTREL_SAME(PushNull) OSTREL_SAME(PushTrue)
                            OSTREL_SAME(PushUndefined) OSTREL_SAME(PushWith) OSTREL_SAME(RShift) OSTREL_SAME(Sf32)
                                OSTREL_SAME(Sf64) OSTREL_SAME(Si16) OSTREL_SAME(Si32) OSTREL_SAME(Si8)
                                    OSTREL_SAME(StrictEquals) OSTREL_SAME(SubtractI) OSTREL_SAME(Swap) OSTREL_SAME(Sxi1)
                                        OSTREL_SAME(Sxi16) OSTREL_SAME(Sxi8) OSTREL_SAME(Throw) OSTREL_SAME(TypeOf)
                                            OSTREL_SAME(URShift) OSTREL_SAME(Add) OSTREL_SAME(Subtract)
                                                OSTREL_SAME(PushScope) OSTREL_SAME(CoerceA) OSTREL_SAME(CoerceO)
                                                    OSTREL_SAME(CoerceS) OSTREL_SAME(ConvertO) OSTREL_SAME(ConvertS)
                                                        OSTREL_SAME(CoerceB) OSTREL_SAME(CoerceD) OSTREL_SAME(CoerceI)
                                                            OSTREL_SAME(CoerceU)
#undef OSTREL_SAME
                                                                case OpKind::ConvertB : return simple(OpCode::CoerceB);
    case OpKind::ConvertD: return simple(OpCode::CoerceD);
    case OpKind::ConvertI: return simple(OpCode::CoerceI);
    case OpKind::ConvertU: return simple(OpCode::CoerceU);
    case OpKind::UnnamedF3: return simple(OpCode::Timestamp);
    case OpKind::Label:
    // An op is still emitted so that a branch to this offset finds an op index. remove_nops drops
    // it later and moves such branches on to the next op.
    case OpKind::Nop: return simple(OpCode::Nop);
    case OpKind::ApplyType: return with_a(OpCode::ApplyType, op.first);
    case OpKind::BkptLine: return with_a(OpCode::BkptLine, op.first);
    case OpKind::DebugLine: return with_a(OpCode::DebugLine, op.first);
    case OpKind::Call: return with_a(OpCode::Call, op.first);
    case OpKind::Construct: return with_a(OpCode::Construct, op.first);
    case OpKind::ConstructSuper: return with_a(OpCode::ConstructSuper, op.first);
    case OpKind::NewArray: return with_a(OpCode::NewArray, op.first);
    case OpKind::NewObject: return with_a(OpCode::NewObject, op.first);
    // The class is resolved now, so an unknown type name fails verification even if the
    // instruction would never run.
    case OpKind::AsType: return with_object(OpCode::AsType, OSTREL_TRY(type_class(op.first)).get());
    case OpKind::Coerce: return with_object(OpCode::Coerce, OSTREL_TRY(type_class(op.first)).get());
    case OpKind::IsType: return with_object(OpCode::IsType, OSTREL_TRY(type_class(op.first)).get());
    case OpKind::CallProperty:
    case OpKind::CallPropLex:
    case OpKind::CallPropVoid:
    case OpKind::CallSuper:
    case OpKind::ConstructProp: {
      const OpCode code = op.kind == OpKind::CallProperty   ? OpCode::CallProperty
                          : op.kind == OpKind::CallPropLex  ? OpCode::CallPropLex
                          : op.kind == OpKind::CallPropVoid ? OpCode::CallPropVoid
                          : op.kind == OpKind::CallSuper    ? OpCode::CallSuper
                                                            : OpCode::ConstructProp;
      // The name goes into the object operand and the argument count into a.
      return with_object(code, OSTREL_TRY(multiname(op.first)).get(), op.second);
    }
    case OpKind::CallSuperVoid: {
      Translated t = with_object(OpCode::CallSuper, OSTREL_TRY(multiname(op.first)).get(), op.second);
      // There is no void form of the super call among the ops used here, so the result is popped
      // by a second op.
      t.second = Op::make(OpCode::Pop);
      return t;
    }
    case OpKind::CallStatic: {
      auto m = OSTREL_TRY(TranslationUnit::load_method(cx_, tu_, op.first, false));
      return with_object(OpCode::CallStatic, m.get(), op.second);
    }
    case OpKind::CallMethod:
      // Both outcomes are errors: this verifier does not accept the instruction, and the operand
      // merely selects which error is raised.
      if (op.first != 0) return std::unexpected(verify_error(cx_, ErrorId::IllegalEarlyBinding, {std::string_view()}));
      return std::unexpected(verify_error(cx_, ErrorId::ZeroDispId));
    case OpKind::Debug: {
      Translated t = with_index(OpCode::Debug, OSTREL_TRY(string_index(op.first)));
      t.first.a = op.byte;
      t.first.flag = op.flag;
      return t;
    }
    case OpKind::DebugFile: return with_index(OpCode::DebugFile, OSTREL_TRY(string_index(op.first)));
    case OpKind::DecLocal: return with_a(OpCode::DecLocal, OSTREL_TRY(reg(op.first)));
    case OpKind::DecLocalI: return with_a(OpCode::DecLocalI, OSTREL_TRY(reg(op.first)));
    case OpKind::IncLocal: return with_a(OpCode::IncLocal, OSTREL_TRY(reg(op.first)));
    case OpKind::IncLocalI: return with_a(OpCode::IncLocalI, OSTREL_TRY(reg(op.first)));
    case OpKind::Kill: return with_a(OpCode::Kill, OSTREL_TRY(reg(op.first)));
    case OpKind::GetLocal: return with_a(OpCode::GetLocal, OSTREL_TRY(reg(op.first)));
    case OpKind::SetLocal: return with_a(OpCode::SetLocal, OSTREL_TRY(reg(op.first)));
    case OpKind::DeleteProperty:
    case OpKind::FindProperty:
    case OpKind::FindPropStrict:
    case OpKind::GetDescendants:
    case OpKind::GetSuper:
    case OpKind::InitProperty:
    case OpKind::SetSuper: {
      const OpCode code = op.kind == OpKind::DeleteProperty   ? OpCode::DeleteProperty
                          : op.kind == OpKind::FindProperty   ? OpCode::FindProperty
                          : op.kind == OpKind::FindPropStrict ? OpCode::FindPropStrict
                          : op.kind == OpKind::GetDescendants ? OpCode::GetDescendants
                          : op.kind == OpKind::GetSuper       ? OpCode::GetSuper
                          : op.kind == OpKind::InitProperty   ? OpCode::InitProperty
                                                              : OpCode::SetSuper;
      return with_object(code, OSTREL_TRY(multiname(op.first)).get());
    }
    case OpKind::Dxns:
    case OpKind::DxnsLate: {
      // Setting the default XML namespace is allowed only in a method whose flags declare it.
      if ((flags & swf::avm2::types::SET_DXNS) == 0)
        return std::unexpected(verify_error(cx_, ErrorId::IllegalSetDxns, {method_->display_name()}));
      if (op.kind == OpKind::DxnsLate) return simple(OpCode::DxnsLate);
      return with_index(OpCode::Dxns, OSTREL_TRY(string_index(op.first)));
    }
    case OpKind::FindDef:
    case OpKind::GetLex: {
      auto record = OSTREL_TRY(multiname(op.first));
      // Both instructions look the name up without taking parts of it from the stack, so it must
      // be complete.
      if (record->name.has_lazy_component())
        return std::unexpected(
            verify_error(cx_, ErrorId::IllegalOpcodeMultiname, {std::string_view(), std::string_view()}));
      if (op.kind == OpKind::FindDef) return with_object(OpCode::FindDef, record.get());
      // GetLex becomes a search for the object that has the property and a read from that object.
      // Both ops share one name record.
      Translated t = with_object(OpCode::FindPropStrict, record.get());
      Op get = Op::make(OpCode::GetPropertyStatic);
      get.ref.object = record.get();
      t.second = get;
      return t;
    }
    case OpKind::GetGlobalScope: return Translated{global_scope_op(), std::nullopt};
    case OpKind::GetGlobalSlot: {
      Op get = Op::make(OpCode::GetSlot);
      get.index = OSTREL_TRY(slot_index(op.first));
      // The first op pushes the global object and the second reads the slot from it.
      return Translated{global_scope_op(), get};
    }
    case OpKind::GetSlot: return with_index(OpCode::GetSlot, OSTREL_TRY(slot_index(op.first)));
    case OpKind::SetSlot: return with_index(OpCode::SetSlot, OSTREL_TRY(slot_index(op.first)));
    case OpKind::SetGlobalSlot: return with_index(OpCode::SetGlobalSlot, OSTREL_TRY(slot_index(op.first)));
    case OpKind::GetOuterScope:
      // The saved scope chain is known during verification, so the index is tested here against
      // its real depth.
      if (op.first >= outer_.scopes().size())
        return std::unexpected(verify_error(cx_, ErrorId::GetScopeObjectOutOfBounds, {std::string_view()}));
      return with_index(OpCode::GetOuterScope, op.first);
    case OpKind::GetScopeObject: return with_index(OpCode::GetScopeObject, op.byte);
    case OpKind::GetProperty:
    case OpKind::SetProperty: {
      const bool get = op.kind == OpKind::GetProperty;
      auto record = OSTREL_TRY(multiname(op.first));
      const Multiname& name = record->name;
      OpCode code;
      if (!name.has_lazy_component()) {
        // A complete name takes the static form. Of the names with a run-time part, those with a
        // run-time namespace always take the general form.
        code = get ? OpCode::GetPropertyStatic : OpCode::SetPropertyStatic;
      } else if ((name.flags() & HAS_LAZY_NS) == 0 &&
                 ((name.ns().contains_public_namespace() && !name.is_attribute()) || method_->is_bound_initializer())) {
        // The fast form is for names whose local part alone comes from the stack, with a public
        // namespace and no attribute flag. In a bound initializer the last two conditions are
        // waived.
        code = get ? OpCode::GetPropertyFast : OpCode::SetPropertyFast;
      } else {
        code = get ? OpCode::GetProperty : OpCode::SetProperty;
      }
      return with_object(code, record.get());
    }
    case OpKind::HasNext2: {
      Op o = Op::make(OpCode::HasNext2);
      o.a = OSTREL_TRY(reg(op.first));
      o.index = OSTREL_TRY(reg(op.second));
      // The instruction updates both registers, so they must differ. The range checks come first,
      // and an invalid register is therefore reported before equal ones.
      if (op.first == op.second) return std::unexpected(verify_error(cx_, ErrorId::HasNext2SameRegisters));
      return Translated{o, std::nullopt};
    }
    case OpKind::Jump: {
      Op o = Op::make(OpCode::Jump);
      o.index = static_cast<std::uint64_t>(std::int64_t{next} + op.offset());
      return Translated{o, std::nullopt};
    }
    case OpKind::LookupSwitch: {
      const auto& table = *op.lookup_switch;
      LookupTable t;
      t.default_target = static_cast<std::uint64_t>(std::int64_t{offset} + table.default_offset);
      for (std::int32_t rel : table.case_offsets)
        t.cases.push_back(static_cast<std::uint64_t>(std::int64_t{offset} + rel));
      // The op carries the position of its table. The entries stay byte offsets until
      // resolve_branches.
      info_.tables.push_back(std::move(t));
      return with_index(OpCode::LookupSwitch, info_.tables.size() - 1);
    }
    case OpKind::NewActivation:
      if (!info_.activation_class) return std::unexpected(verify_error(cx_, ErrorId::NewActivationWithoutFlag));
      return with_object(OpCode::NewActivation, info_.activation_class->get());
    case OpKind::NewCatch:
      // The index must name a handler of the table (checked here, not at run time).
      if (op.first >= body_.exceptions.size()) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      // The index remains valid as a position in info_.handlers because build_handlers adds one
      // entry per exception, in the same order, including unused ones.
      return with_index(OpCode::NewCatch, op.first);
    case OpKind::NewClass: {
      auto cls = OSTREL_TRY(TranslationUnit::load_class(cx_, tu_, op.first));
      return with_object(OpCode::NewClass, cls.get());
    }
    case OpKind::NewFunction: {
      auto m = OSTREL_TRY(TranslationUnit::load_method(cx_, tu_, op.first, true));
      // The closure's method belongs to no class (its stack line names it so).
      OSTREL_TRY(Method::associate_with_no_class(cx_, m));
      return with_object(OpCode::NewFunction, m.get());
    }
    case OpKind::PushByte:
      // The cast through a signed byte extends the sign: 0xFF becomes -1, stored in a as
      // 0xFFFFFFFF.
      return with_a(OpCode::PushInt, static_cast<std::uint32_t>(static_cast<std::int8_t>(op.byte)));
    case OpKind::PushShort:
      // Keeps the low 16 bits and extends their sign, so 0x8000 becomes -32768.
      return with_a(OpCode::PushInt, static_cast<std::uint32_t>(static_cast<std::int16_t>(op.first & 0xFFFF)));
    case OpKind::PushInt:
      return with_a(OpCode::PushInt, static_cast<std::uint32_t>(OSTREL_TRY(pool_value(pool.ints, op.first))));
    case OpKind::PushUint: return with_a(OpCode::PushUint, OSTREL_TRY(pool_value(pool.uints, op.first)));
    case OpKind::PushDouble: {
      Op o = Op::make(OpCode::PushDouble);
      o.set_number(OSTREL_TRY(pool_value(pool.doubles, op.first)));
      return Translated{o, std::nullopt};
    }
    case OpKind::PushNaN: {
      Op o = Op::make(OpCode::PushDouble);
      o.set_number(std::numeric_limits<double>::quiet_NaN());
      return Translated{o, std::nullopt};
    }
    case OpKind::PushNamespace: {
      auto ns = OSTREL_TRY(namespace_from_abc_index(cx_, tu_, op.first));
      if (!ns) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      info_.namespaces.push_back(*ns);
      return with_index(OpCode::PushNamespace, info_.namespaces.size() - 1);
    }
    case OpKind::PushString: return with_index(OpCode::PushString, OSTREL_TRY(string_index(op.first)));
    case OpKind::ReturnValue:
    case OpKind::ReturnVoid: {
      const auto& signature = method_->signature();
      // Null when the method has no resolved signature or no return class. ReturnVoid receives the
      // class as well, while the unchanged tag is computed for ReturnValue alone.
      const gc::Object* ret = signature && signature->return_class ? signature->return_class->get() : nullptr;
      if (op.kind == OpKind::ReturnVoid) return with_object(OpCode::ReturnVoid, ret);
      return with_object(OpCode::ReturnValue, ret, ret ? unchanged_tag(*signature->return_class) : kNoUnchangedTag);
    }
    default:
      // Reached by instructions that the reader can decode but that have no translation here.
      return std::unexpected(verify_error(
          cx_, ErrorId::IllegalOpcode,
          {method_->display_name(), std::int64_t{swf::avm2::op_info(op.kind).opcode}, std::int64_t{offset}}));
  }
}

// Needs op_at_ and a sized is_target_, so it runs after the ops are laid out. Type and variable
// names are resolved for unused entries too, and a bad name there still fails the method.
Result<void> Verifier::build_handlers() {
  // The op index of the first op at or after a byte offset.
  const auto first_op_from = [&](std::uint32_t byte) -> std::optional<std::uint32_t> {
    // Range bounds need not fall on an op: they may point at operand bytes or at code that was not
    // reached. The scan moves them forward to the next op, and no result means that none follows.
    for (std::uint32_t b = byte; b < size_; ++b)
      if (op_at_[b] >= 0) return static_cast<std::uint32_t>(op_at_[b]);
    return std::nullopt;
  };
  const abc::ConstantPool& pool = tu_->abc().constant_pool;
  for (std::size_t i = 0; i < body_.exceptions.size(); ++i) {
    const abc::Exception& e = body_.exceptions[i];
    ExceptionHandler h;
    // Name index 0 means that the handler has no type, and catch_type stays empty.
    if (e.type_name.value != 0) h.catch_type = OSTREL_TRY(type_class(e.type_name.value));
    if (e.variable_name.value != 0) {
      auto record = OSTREL_TRY(multiname(e.variable_name.value));
      const Multiname& name = record->name;
      if (name.has_lazy_component() || name.is_attribute() || !name.name())
        return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      std::optional<Namespace> ns = name.ns().is_single() ? name.ns().single_ns() : std::nullopt;
      // A name with a set of namespaces takes the first one of the set. An empty set leaves ns
      // empty and fails below.
      if (!name.ns().is_single() && !name.ns().list().empty()) ns = name.ns().list().front();
      if (!ns) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      h.catch_scope_class = OSTREL_TRY(verify::catch_class(cx_, QName(*ns, *name.name()), h.catch_type));
    }
    (void)pool;
    if (handler_in_use_[i]) {
      const auto from = first_op_from(e.from_offset);
      const auto to = first_op_from(e.to_offset);
      // The tests run left to right: both bounds must exist before op_offsets_ is read, and the
      // target must be within the code before op_at_ is. The handler must also start at or after
      // the end of the range it protects.
      const bool bad = !from || !to || op_offsets_[*from] == size_ - 1 || op_offsets_[*to] == size_ - 1 ||
                       *to < *from || e.target_offset < e.to_offset || e.target_offset >= size_ ||
                       op_at_[e.target_offset] < 0;
      if (bad) return std::unexpected(verify_error(cx_, ErrorId::IllegalExceptionHandler));
      h.from = *from;
      h.to = *to;
      h.target = static_cast<std::uint64_t>(op_at_[e.target_offset]);
      is_target_[h.target] = true;
    }
    info_.handlers.push_back(h);
  }
  return {};
}

// Replaces byte offsets by op indices, in jumps and in switch tables. It must run exactly once,
// since a second pass would read the indices as offsets again.
Result<void> Verifier::resolve_branches() {
  const auto resolve = [&](std::uint64_t byte) -> Result<std::uint64_t> {
    if (byte >= size_ || op_at_[byte] < 0) return std::unexpected(verify_error(cx_, ErrorId::InvalidBranchTarget));
    const auto index = static_cast<std::uint64_t>(op_at_[byte]);
    // Recorded here so that the later passes know which ops can be entered from elsewhere.
    is_target_[index] = true;
    return index;
  };
  for (Op& op : info_.ops) {
    if (is_jump(op.code)) op.index = OSTREL_TRY(resolve(op.index));
  }
  for (LookupTable& t : info_.tables) {
    t.default_target = OSTREL_TRY(resolve(t.default_target));
    for (auto& c : t.cases) c = OSTREL_TRY(resolve(c));
  }
  return {};
}

void Verifier::remove_nops() {
  std::vector<Op>& ops = info_.ops;
  // new_index[i]: the index of op i, or of the next surviving op.
  std::vector<std::uint64_t> new_index(ops.size() + 1);
  std::uint64_t kept = 0;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    new_index[i] = kept;
    if (!optimizer::is_transparent(ops[i].code)) ++kept;
  }
  new_index[ops.size()] = kept;
  if (kept == ops.size()) return;
  std::vector<Op> out;
  out.reserve(kept);
  for (const Op& op : ops)
    if (!optimizer::is_transparent(op.code)) out.push_back(op);
  // Rewritten in the copy after filtering, through a map indexed by the old positions. Jumps,
  // tables and handlers must all be moved together, or some would still point at old indices.
  for (Op& op : out)
    if (is_jump(op.code)) op.index = new_index[op.index];
  for (LookupTable& t : info_.tables) {
    t.default_target = new_index[t.default_target];
    for (auto& c : t.cases) c = new_index[c];
  }
  for (ExceptionHandler& h : info_.handlers) {
    h.from = new_index[h.from];
    h.to = new_index[h.to];
    h.target = new_index[h.target];
  }
  ops = std::move(out);
}

// Every op that names a fixed multiname gets a lookup memo of its own; its
// index field, unused by these operand layouts, addresses it. The others
// get an index past every memo. The name search ops among them also get a
// miss memo, addressed by their `a` field (unused by them too).
void Verifier::assign_lookup_caches() {
  // Runs after remove_nops, so that memos are handed out to surviving ops and no later step
  // overwrites the fields used here.
  for (Op& op : info_.ops) {
    const OpOperands operands = describe(op.code).operands;
    if (operands != OpOperands::Mn && operands != OpOperands::MnArgc) continue;
    const bool search = op.code == OpCode::FindProperty || op.code == OpCode::FindPropStrict;
    // A name completed at run time can differ from one execution to the next, so a memo tied to
    // the op would not fit it.
    if (op.object_as<MultinameRecord>()->name.has_lazy_component()) {
      op.index = kNoLookupCache;
      if (search) op.a = kNoScopeMissMemo;
      continue;
    }
    op.index = info_.lookup_caches.size();
    info_.lookup_caches.emplace_back();
    if (search) {
      op.a = static_cast<std::uint32_t>(info_.scope_miss_memos.size());
      info_.scope_miss_memos.emplace_back();
    }
  }
}

Result<gc::Gc<VerifiedInfo>> Verifier::run() {
  OSTREL_TRY(method_checks());
  OSTREL_TRY(walk());
  // The number of ops is needed in advance, both to charge the memory budget and to reserve the
  // lists.
  const auto op_count = static_cast<std::size_t>(std::count_if(state_.begin(), state_.end(), [](ByteState b) {
    return b == ByteState::OpStart || b == ByteState::SecondOp;
  }));
  OSTREL_TRY(optimizer::take_analysis_memory(cx_, memory_, size_, sizeof(std::int64_t)));
  // Two Ops per entry cover info_.ops and the copy that remove_nops builds; the rest matches its
  // index map, op_offsets_ and is_target_.
  OSTREL_TRY(optimizer::take_analysis_memory(cx_, memory_, op_count, 2 * sizeof(Op) + sizeof(std::uint64_t) + sizeof(std::uint32_t) + 1));
  op_at_.assign(size_, -1);
  op_offsets_.reserve(op_count);
  info_.ops.reserve(op_count);
  // Collecting in byte order keeps fall-through intact and puts a second op right behind its
  // first. Bytes that no path reached contribute nothing, which drops unreachable code.
  for (std::uint32_t b = 0; b < size_; ++b) {
    if (state_[b] == ByteState::OpStart || state_[b] == ByteState::SecondOp) {
      op_at_[b] = static_cast<std::int64_t>(info_.ops.size());
      op_offsets_.push_back(b);
      info_.ops.push_back(ops_at_byte_[b]);
    }
  }
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<Op>().swap(ops_at_byte_);
  // Sized before the next two calls, which set entries by op index.
  is_target_.assign(info_.ops.size(), false);
  OSTREL_TRY(build_handlers());
  OSTREL_TRY(resolve_branches());

  bool writes_receiver = false;
  for (const Op& op : info_.ops) {
    switch (op.code) {
      case OpCode::DecLocal:
      case OpCode::DecLocalI:
      case OpCode::IncLocal:
      case OpCode::IncLocalI:
      case OpCode::Kill:
      // Register 0 holds the receiver at entry. Once some op may write it, the optimizer cannot
      // take its value for granted, so this is passed on.
      case OpCode::SetLocal: writes_receiver |= op.a == 0; break;
      // For this op index is a register number as well, and both registers are written.
      case OpCode::HasNext2: writes_receiver |= op.a == 0 || op.index == 0; break;
      default: break;
    }
  }
  for (std::size_t i = 0; i < info_.ops.size(); ++i) {
    Op& op = info_.ops[i];
    // Finds branches to the very next op. For other ops index means something else, so a match
    // counts only together with the op codes tested below.
    if (op.index != i + 1) continue;
    // The condition is already on the stack and must still be consumed, hence Pop rather than Nop.
    // An IfFalse at 4 that goes to 5 becomes a Pop.
    if (op.code == OpCode::IfTrue || op.code == OpCode::IfFalse) op = Op::make(OpCode::Pop);
    else if (op.code == OpCode::Jump) op = Op::make(OpCode::Nop);
  }
  {
    const bool enabled = cx_.avm2.optimizer_enabled;
    // The pass reads the switch from the context, so it is lowered for the duration of a run
    // without rewrites.
    cx_.avm2.optimizer_enabled = enabled && rewrites_;
    optimizer::Pass pass(cx_, method_, OptimizerInput{info_, is_target_, writes_receiver, outer_});
    auto optimized = pass.run();
    // Restored before the result is examined; otherwise an error return would leave the setting
    // changed for other methods.
    cx_.avm2.optimizer_enabled = enabled;
    OSTREL_TRY(std::move(optimized));
    // The result now relies on the classes found in this scope chain. They are recorded so that
    // holds_for can refuse the body for a different chain.
    if (enabled && rewrites_ && pass.uses_outer()) {
      std::vector<VerifiedContent::OuterEntry> entries;
      for (const Scope& scope : outer_.scopes()) entries.push_back({scope.value.instance_class(cx_), scope.with});
      info_.outer_classes = std::move(entries);
    }
  }
  optimizer::peephole(info_.ops, is_target_);
  optimizer::eliminate_dead_code(info_.ops, is_target_);
  // The context setting has been restored by now, so rewrites_ has to be tested again here.
  if (cx_.avm2.optimizer_enabled && rewrites_) optimizer::fuse_ops(info_.ops, is_target_);
  remove_nops();
  assign_lookup_caches();
  // Comes after the last change to the op list, because the proof is about the ops that will be
  // executed.
  info_.proven_height = prove_stack_height(info_);
  return cx_.mc.make<VerifiedInfo>(std::move(info_));
}

}  // namespace

namespace verify {

// Verifies the method for the given chain and returns a new body without storing it in the method.
// A native method or one without a body is a caller error and ends the program.
Result<gc::Gc<VerifiedInfo>> verify_method(Context& cx, gc::Gc<Method> method, const ScopeChain& outer, bool rewrites) {
  if (method->native() || !method->body()) base::fatal("Cannot verify non-native method without body!");
  return Verifier(cx, method, outer, rewrites).run();
}

namespace {

// Bounds how many further specialised bodies a method collects beside its first one.
constexpr std::size_t kChainVariants = 4;

// Compares the chain with the one recorded in the body: same depth and, level by level, the same
// class and the same with flag. A body without a record relied on no chain and fits any.
bool holds_for(Context& cx, const VerifiedInfo& info, const ScopeChain& outer) {
  if (!info.outer_classes) return true;
  const auto& entries = *info.outer_classes;
  const auto& scopes = outer.scopes();
  if (entries.size() != scopes.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].with != scopes[i].with || entries[i].cls != scopes[i].value.instance_class(cx)) return false;
  return true;
}

}  // namespace

// Finds a body that is valid for this chain, trying the first one, the variants and the general
// one in turn, and verifies again if none fits. The method must already have its first body.
Result<const VerifiedInfo*> body_for_chain(Context& cx, gc::Gc<Method> method, const ScopeChain& outer) {
  const gc::Gc<VerifiedInfo> first = *method->verified_info();
  if (holds_for(cx, *first, outer)) [[likely]]
    return first.get();
  for (const gc::Gc<VerifiedInfo>& v : first->chain_variants)
    if (holds_for(cx, *v, outer)) return v.get();
  // This body was verified without rewrites, so run() recorded no classes for it and it needs no
  // holds_for test.
  if (first->chain_free) return first->chain_free->get();
  // With four variants stored, the next chain that fits none of them gets the general body, which
  // then serves later mismatches too. That stops repeated verification for a method used with many
  // chains.
  const bool room = first->chain_variants.size() < kChainVariants;
  const gc::Gc<VerifiedInfo> info = OSTREL_TRY(verify_method(cx, method, outer, room));
  // Storing the body in first keeps it reachable for the collector, which the raw pointer returned
  // below depends on. A failed verification stores nothing.
  if (room) gc::Gc<VerifiedInfo>::write(cx.mc, first).chain_variants.push_back(info);
  else gc::Gc<VerifiedInfo>::write(cx.mc, first).chain_free = info;
  return info.get();
}

// Builds the class of the object that holds the method's activation variables. Its traits are
// those of the method body and its name is the method's own, placed in the public namespace.
Result<gc::Gc<Class>> activation_class(Context& cx, gc::Gc<Method> method) {
  const gc::Gc<TranslationUnit> tu = *method->translation_unit();
  std::vector<Trait> traits = OSTREL_TRY(load_traits(cx, tu, method->body()->traits, true));
  const AvmString name = OSTREL_TRY(TranslationUnit::pool_string(cx, tu, method->abc_method()->name.value));
  auto cls = Class::custom_new(cx, QName(cx.public_namespace(), name), cx.avm2.class_defs().object, std::nullopt,
                               std::move(traits), CLASS_FINAL | CLASS_SEALED);
  if (!Class::init_vtable(cx, cls, {})) return std::unexpected(verify_error(cx, ErrorId::CorruptAbc));
  return cls;
}

// Builds a class with a single slot for the caught value, named after the catch variable and typed
// by the handler's type if there is one.
Result<gc::Gc<Class>> catch_class(Context& cx, QName variable, std::optional<gc::Gc<Class>> type) {
  Value initial;
  if (type) {
    // A class that is not a builtin falls to the default case and starts as null. Number starts as
    // NaN here, not as zero.
    switch ((*type)->builtin_type().value_or(BuiltinType::ScriptGlobal)) {
      case BuiltinType::Int:
      case BuiltinType::Uint: initial = Value(std::int32_t{0}); break;
      case BuiltinType::Number: initial = Value(std::numeric_limits<double>::quiet_NaN()); break;
      case BuiltinType::Boolean: initial = Value(false); break;
      default: initial = Value::null(); break;
    }
  }
  Trait slot{
      TraitKind::Slot, variable, 1, type ? PropertyClass::of_class(*type) : PropertyClass::any(), initial, std::nullopt,
      std::nullopt,    {},       0};
  std::vector<Trait> traits;
  traits.push_back(std::move(slot));
  auto cls = Class::custom_new(cx, variable, cx.avm2.class_defs().object, std::nullopt, std::move(traits),
                               CLASS_FINAL | CLASS_SEALED);
  if (!Class::init_vtable(cx, cls, {})) return std::unexpected(verify_error(cx, ErrorId::CorruptAbc));
  return cls;
}

}  // namespace verify

}  // namespace kestrune::avm2

#pragma once
// The run loop's own forms of the hottest actions, for operands that need no
// conversion: numbers for arithmetic and comparison, any value for truth
// tests, and the actions that cannot fail. Each gives exactly what its
// handler gives for those operands; for any other operand (one whose
// conversion could run a script, warn or build a string) it answers false
// and the handler runs. They pop nothing before they know they apply.
#include <cmath>
#include <span>
#include <type_traits>
#include <variant>

#include "action_handlers.hpp"
#include "name_lookup_cache_find.hpp"
#include "own_member.hpp"

namespace kestrune::avm1::actions::fast {

namespace types = swf::avm1::types;

// Both top values numbers: replaces them by op(left, right).
template <class Op>
inline bool numbers(Avm1& avm1, Op op) {
  if (avm1.stack_len() < 2) return false;
  Value* top = avm1.top(2);
  if (!top[0].is_number() || !top[1].is_number()) return false;
  top[0] = op(top[0].as_number_unchecked(), top[1].as_number_unchecked());
  avm1.drop(1);
  return true;
}

// The top value a number: replaces it by op(n).
template <class Op>
inline bool number(Avm1& avm1, Op op) {
  if (avm1.stack_len() < 1) return false;
  Value* top = avm1.top(1);
  if (!top[0].is_number()) return false;
  top[0] = Value(op(top[0].as_number_unchecked()));
  return true;
}

// abstract_lt of two numbers: Undefined when either is NaN.
inline Value less_than(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return Value();
  return Value(a < b);
}

// The truth of a value as as_bool gives it, without the call for a boolean.
inline bool truth(const Value& v, std::uint8_t swf_version) {
  return v.is_bool() ? v.as_bool_unchecked() : v.as_bool(swf_version);
}

// One value of a Push: numbers, local registers and pool entries that are no
// object (most of what compiled code pushes) are pushed here, the rest by the
// full rule. A pool entry that is an object leaves the pool's borrow before
// its clip value is made.
[[gnu::always_inline]] inline void push_value(Activation& activation, Avm1& avm1, const types::PushValue& value) {
  static_assert(std::is_same_v<std::variant_alternative_t<3, types::PushValue>, std::int32_t>);
  static_assert(std::is_same_v<std::variant_alternative_t<5, types::PushValue>, double>);
  static_assert(std::is_same_v<std::variant_alternative_t<7, types::PushValue>, types::PushRegister>);
  static_assert(std::is_same_v<std::variant_alternative_t<8, types::PushValue>, types::PushConstant>);
  switch (value.index()) {
    case 3: avm1.push(Value(static_cast<double>(*std::get_if<std::int32_t>(&value)))); return;
    case 5: avm1.push(Value(*std::get_if<double>(&value))); return;
    case 7: {
      const std::span<Value> registers = activation.local_registers();
      if (const auto number = std::get_if<types::PushRegister>(&value)->number; number < registers.size()) {
        avm1.push(activation.clip_value(registers[number]));
        return;
      }
      break;
    }
    case 8: {
      const std::uint32_t index = std::get_if<types::PushConstant>(&value)->index;
      const auto pool = activation.constant_pool().borrow();
      if (index < pool->size()) {
        if (const Value entry = (*pool)[index]; !entry.is_object()) {
          avm1.push(entry);
          return;
        }
      }
      break;
    }
    default: break;
  }
  actions::push_value(activation, value);
}

// The values of a decoded Push from the `first`th to before the `last`th,
// sorted when it was decoded: the same values push_value gives, without testing each value's
// type. They are written into room made for them all and committed at once;
// before anything else runs (an object's clip value, the full rule) those
// written so far are committed, and the rest follow the new top. Registers
// and pool entries are read word by word: a register just stored by
// StoreRegister is two pending word stores, which one wide load would wait
// for.
[[gnu::noinline]] inline void push_ready_between(Activation& activation, Avm1& avm1, const DecodedAction& decoded,
                                                 std::size_t first, std::size_t last) {
  using Kind = ReadyPushValue::Kind;
  const ReadyPushValue* value = decoded.ready_push.data() + first;
  const ReadyPushValue* const end = decoded.ready_push.data() + last;
  Value* out = avm1.stack_room_for(last - first);
  std::span<Value> registers = activation.local_registers();
  for (; value != end; ++value) {
    switch (value->kind) {
      case Kind::Constant: *out++ = value->constant; continue;
      case Kind::Register:
        if (value->number < registers.size()) {
          const Value held = Value::copied_by_words(registers[value->number]);
          if (!held.is_object()) [[likely]] {
            *out++ = held;
            continue;
          }
          avm1.commit_stack_to(out);
          avm1.push(activation.clip_value(held));
          out = avm1.top(0);
          continue;
        }
        break;
      case Kind::Pool: {
        const auto pool = activation.constant_pool().borrow();
        if (value->number < pool->size()) {
          if (const Value entry = Value::copied_by_words((*pool)[value->number]); !entry.is_object()) {
            *out++ = entry;
            continue;
          }
        }
        break;
      }
      case Kind::Other: break;
    }
    avm1.commit_stack_to(out);
    const auto index = static_cast<std::size_t>(value - decoded.ready_push.data());
    actions::push_value(activation, std::get_if<types::Push>(&decoded.action.payload)->values[index]);
    out = avm1.top(0);
    registers = activation.local_registers();
  }
  avm1.commit_stack_to(out);
}

// The values of a decoded Push from the `first`th on.
inline void push_ready_from(Activation& activation, Avm1& avm1, const DecodedAction& decoded, std::size_t first) {
  push_ready_between(activation, avm1, decoded, first, decoded.ready_count);
}

// push_ready_from the first value, in the run loop: the values that need no
// call are pushed here, and at the first other one the rest is left to
// push_ready_from. With no call in it, the loop keeps its state in the
// registers a call would clobber, instead of spilling the run loop's own.
// One ready value written at `out` when it needs no call (what push_ready's
// loop does for it); false when it takes the full rule (`out` then holds
// nothing of use).
[[gnu::always_inline]] inline bool ready_value_to(Activation& activation, const ReadyPushValue& value,
                                                  std::span<Value> registers, Value* out) {
  using Kind = ReadyPushValue::Kind;
  if (value.kind == Kind::Constant) {
    *out = value.constant;
    return true;
  }
  if (value.kind == Kind::Register && value.number < registers.size()) {
    Value::copy_by_words(registers[value.number], out);
    return !out->is_object() || !holds_display_payload(out->as_object_unchecked());
  }
  if (value.kind == Kind::Pool) {
    const auto pool = activation.constant_pool().borrow();
    if (value.number < pool->size()) {
      Value::copy_by_words((*pool)[value.number], out);
      return !out->is_object();
    }
  }
  return false;
}

// Pushes of up to three values, the most common, take no loop: the loop's
// set-up (its end, the room for its values, the registers it keeps) costs
// more than the values.
[[gnu::always_inline]] inline void push_ready(Activation& activation, Avm1& avm1, const DecodedAction& decoded) {
  using Kind = ReadyPushValue::Kind;
  const ReadyPushValue* const first = decoded.ready_push.data();
  if (decoded.ready_count <= 3) {
    if (decoded.ready_count == 0) return;
    Value* out = avm1.stack_room_for(3);
    const std::span<Value> registers = activation.local_registers();
    if (!ready_value_to(activation, first[0], registers, out)) {
      push_ready_from(activation, avm1, decoded, 0);
      return;
    }
    if (decoded.ready_count >= 2 && !ready_value_to(activation, first[1], registers, out + 1)) {
      avm1.commit_stack_to(out + 1);
      push_ready_from(activation, avm1, decoded, 1);
      return;
    }
    if (decoded.ready_count == 3 && !ready_value_to(activation, first[2], registers, out + 2)) {
      avm1.commit_stack_to(out + 2);
      push_ready_from(activation, avm1, decoded, 2);
      return;
    }
    avm1.commit_stack_to(out + decoded.ready_count);
    return;
  }
  const ReadyPushValue* const end = first + decoded.ready_count;
  Value* out = avm1.stack_room_for(decoded.ready_count);
  const std::span<Value> registers = activation.local_registers();
  for (const ReadyPushValue* value = first; value != end; ++value) {
    if (value->kind == Kind::Constant) {
      *out++ = value->constant;
      continue;
    }
    // Each is stored first and tested where it stands: a value that takes
    // the full rule is written again there.
    if (value->kind == Kind::Register && value->number < registers.size()) {
      // (An object is pushed as it is unless it is a clip's: clip_value's test.)
      Value::copy_by_words(registers[value->number], out);
      if (!out->is_object() || !holds_display_payload(out->as_object_unchecked())) [[likely]] {
        ++out;
        continue;
      }
    } else if (value->kind == Kind::Pool) {
      const auto pool = activation.constant_pool().borrow();
      if (value->number < pool->size()) {
        Value::copy_by_words((*pool)[value->number], out);
        if (!out->is_object()) {
          ++out;
          continue;
        }
      }
    }
    avm1.commit_stack_to(out);
    push_ready_from(activation, avm1, decoded, static_cast<std::size_t>(value - first));
    return;
  }
  avm1.commit_stack_to(out);
}

// GetMember's value of an object's own stored element or member found where
// the object keeps its name (own_member.hpp), as the handler would read it,
// into `out`; false when the read needs the full rule. `positions` are the
// site's remembered positions of the name; `as_pushed` refuses a display
// object, for a target read where a Push would read it.
[[gnu::always_inline]] inline bool own_member_of(Activation& activation, Value target, Value name,
                                                 KeyPositions& positions, Value& out, bool as_pushed = false) {
  if (!target.is_object()) return false;
  const Object object = target.as_object_unchecked();
  Value found;
  if (std::uint32_t index; small_index(name, index)) {
    if (!own_stored_element(activation, object, index, found, as_pushed)) return false;
  } else if (!name.is_string() ||
             !own_stored_identical(activation, object, name.as_string_unchecked(), positions, found, as_pushed)) {
    return false;
  }
  // (clip_value, with its test inline: an object read is most often no clip.)
  if (found.is_object() && holds_display_payload(found.as_object_unchecked())) [[unlikely]]
    found = activation.clip_value(found);
  out = found;
  return true;
}

// own_member_of the two top values: both replaced by the value read. Kept
// out of the run loop, like remembered_variable: inline, its body took
// registers from every other block and the loop ran slower for all its
// fewer instructions.
[[gnu::noinline]] inline bool own_member(Activation& activation, Avm1& avm1, const DecodedAction& decoded) {
  if (avm1.stack_len() < 2) return false;
  Value* top = avm1.top(2);
  if (!own_member_of(activation, top[0], top[1], decoded.member_positions, top[0])) return false;
  avm1.drop(1);
  return true;
}

// SetMember of a string name into an object's own plain member held by that
// string (own_member.hpp): the three operands dropped. Out of the run loop,
// like own_member.
[[gnu::noinline]] inline bool own_store(Activation& activation, Avm1& avm1, const DecodedAction& decoded) {
  if (avm1.stack_len() < 3) return false;
  const Value* top = avm1.top(3);
  if (!top[0].is_object() || !top[1].is_string() ||
      !store_own_identical(activation, top[0].as_object_unchecked(), top[1].as_string_unchecked(),
                           decoded.member_positions, top[2]))
    return false;
  avm1.drop(3);
  return true;
}

// GetVariable of a name the look-up cache answers for from this chain: the
// whole read, as get_variable gives it (SWF 4's rule on clips left to the
// handler).
[[gnu::noinline]] inline bool remembered_variable(Activation& activation, Avm1& avm1) {
  if (avm1.stack_len() < 1 || activation.swf_version() <= 4) return false;
  Value* top = avm1.top(1);
  if (!top->is_string()) return false;
  bool refused = false;
  CallableValue found;
  if (!avm1.name_lookup_cache().find_inline(activation, activation.scope_for_reads(), top->as_string_unchecked(),
                                            refused, found))
    return false;
  *top = activation.clip_value(found.value);
  return true;
}

// SetVariable of a name the look-up cache stores for from this chain
// (NameLookupCache::store): the whole store.
[[gnu::always_inline]] inline bool remembered_store(Activation& activation, Avm1& avm1) {
  if (avm1.stack_len() < 2) return false;
  const Value* top = avm1.top(2);
  // The value is most often an arithmetic result just stored word by word.
  if (!top[0].is_string() ||
      !avm1.name_lookup_cache().store(activation, activation.scope_for_reads(), top[0].as_string_unchecked(),
                                      Value::copied_by_words(top[1])))
    return false;
  avm1.drop(2);
  return true;
}

// What run did: ran the action (the next one follows), ran a branch (the
// reader is at its target), ran a branch to the target `last` links to
// (which then follows, the reader left where it was), met a Return (the run
// loop returns the top value as its handler would), or left the action to
// its handler; or the step is a call to be made by call_pushed (whose
// result the run loop tests as a handler's).
enum class Step : std::uint8_t { Ran, Branched, Linked, Returned, Declined, Called };

// The reader is moved only by a branch taken: the run loop follows the link
// to the next action without it.
inline Step branch_from(CodeCursor& cursor, std::uint32_t next, std::int16_t offset) {
  cursor.reader.seek(next);
  branch(cursor, offset);
  return Step::Branched;
}

// A Jump's or If's branch taken. A Jump or If reaches one position besides
// the next action's, its target, which is fixed by the code; so once the
// target's action is linked as its branch, the branch is that link and
// neither the reader nor the look-up is needed.
[[gnu::always_inline]] inline Step branch_taken(CodeCursor& cursor, const DecodedAction& from, std::int16_t offset) {
  if (from.branch != nullptr) [[likely]]
    return Step::Linked;
  return branch_from(cursor, from.next, offset);
}

using Form = JoinedStep::Form;

// The run loop's blocks of joined steps, past those of the kinds (and of
// Unknown), by name and the kind of the step's first action, whose own
// block runs the action alone when the step does not apply.
#define OSTREL_AVM1_JOINED_BLOCKS(X) \
  X(StepRegister, Push)              \
  X(ComparePushed, Push)             \
  X(CompareLess2, Less2)             \
  X(CompareGreater, Greater)         \
  X(PopAfterStore, StoreRegister)    \
  X(StoredAdd, Add)                  \
  X(StoredAdd2, Add2)                \
  X(StoredSubtract, Subtract)        \
  X(StoredMultiply, Multiply)        \
  X(StoredModulo, Modulo)            \
  X(StoredIncrement, Increment)      \
  X(StoredDecrement, Decrement)      \
  X(PushAdd, Push)                   \
  X(PushAdd2, Push)                  \
  X(PushSubtract, Push)              \
  X(PushMultiply, Push)              \
  X(PushModulo, Push)                \
  X(PushCarried, Push)               \
  X(PushGetMember, Push)             \
  X(PushMemberSum, Push)

enum class JoinedBlock : std::uint8_t {
  kFirst = swf::avm1::KNOWN_ACTION_COUNT,  // Unknown's block; the first joined block follows
#define OSTREL_AVM1_JOINED_NAME(name, kind) name,
  OSTREL_AVM1_JOINED_BLOCKS(OSTREL_AVM1_JOINED_NAME)
#undef OSTREL_AVM1_JOINED_NAME
  kEnd
};
static_assert(static_cast<std::size_t>(JoinedBlock::kEnd) <= 256);

// The block of a joined step of `form` from an action of `kind`.
// `carried`: a PushOperate step that push_and_carry runs.
constexpr JoinedBlock joined_block_of(Form form, ActionKind kind, bool carried) {
  switch (form) {
    case Form::StepRegister: return JoinedBlock::StepRegister;
    case Form::ComparePushed: return JoinedBlock::ComparePushed;
    case Form::CompareBranch:
      return kind == ActionKind::Greater ? JoinedBlock::CompareGreater : JoinedBlock::CompareLess2;
    case Form::PopAfter: return JoinedBlock::PopAfterStore;
    case Form::MemberSum: return JoinedBlock::PushMemberSum;
    case Form::PushOperate:
      if (carried) return JoinedBlock::PushCarried;
      switch (kind) {
        case ActionKind::Add: return JoinedBlock::PushAdd;
        case ActionKind::Add2: return JoinedBlock::PushAdd2;
        case ActionKind::Subtract: return JoinedBlock::PushSubtract;
        case ActionKind::Multiply: return JoinedBlock::PushMultiply;
        case ActionKind::Modulo: return JoinedBlock::PushModulo;
        default: return JoinedBlock::PushGetMember;
      }
    case Form::StoreResult:
      switch (kind) {
        case ActionKind::Add: return JoinedBlock::StoredAdd;
        case ActionKind::Add2: return JoinedBlock::StoredAdd2;
        case ActionKind::Subtract: return JoinedBlock::StoredSubtract;
        case ActionKind::Multiply: return JoinedBlock::StoredMultiply;
        case ActionKind::Modulo: return JoinedBlock::StoredModulo;
        case ActionKind::Increment: return JoinedBlock::StoredIncrement;
        default: return JoinedBlock::StoredDecrement;
      }
    default: return JoinedBlock::kFirst;
  }
}

// Whether an action of `kind` may start a joined step (its block then reads
// the step once its links are known).
constexpr bool may_join(ActionKind kind) {
  switch (kind) {
    case ActionKind::Push:
    case ActionKind::Less2:
    case ActionKind::Greater:
    case ActionKind::StoreRegister:
    case ActionKind::Add:
    case ActionKind::Add2:
    case ActionKind::Subtract:
    case ActionKind::Multiply:
    case ActionKind::Modulo:
    case ActionKind::Increment:
    case ActionKind::Decrement: return true;
    default: return false;
  }
}

// The action after `a` when it is of kind `kind`; `known` is cleared when
// the link is not known yet (the form is then read again later).
inline const DecodedAction* linked_of(const DecodedAction* a, ActionKind kind, bool& known) {
  if (a == nullptr) return nullptr;
  const DecodedAction* next = a->after;
  if (next == nullptr) {
    known = false;
    return nullptr;
  }
  return next->action.kind == kind ? next : nullptr;
}

inline bool is_arithmetic(ActionKind kind) {
  switch (kind) {
    case ActionKind::Add:
    case ActionKind::Add2:
    case ActionKind::Subtract:
    case ActionKind::Multiply:
    case ActionKind::Modulo:
    case ActionKind::Increment:
    case ActionKind::Decrement: return true;
    default: return false;
  }
}

// A pushed value that may be a number: a register, or a number written in
// the code.
inline bool number_like(const ReadyPushValue& v) {
  using Kind = ReadyPushValue::Kind;
  return v.kind == Kind::Register || (v.kind == Kind::Constant && v.constant.is_number());
}

// The arithmetic actions of two operands.
inline bool is_binary_arithmetic(ActionKind kind) {
  return is_arithmetic(kind) && kind != ActionKind::Increment && kind != ActionKind::Decrement;
}

// The result of the arithmetic action `kind` (is_binary_arithmetic) for two
// numbers, as its handler gives it.
[[gnu::always_inline]] inline double arithmetic(ActionKind kind, double l, double r) {
  if (kind == ActionKind::Multiply) return l * r;
  if (kind == ActionKind::Modulo) return modulo(l, r);
  if (kind == ActionKind::Subtract) return l - r;
  return l + r;
}

// Whether a Push's top values may be handed to the action of `kind` after
// it without the stack: for arithmetic, a Push of one or two values that
// may be numbers (registers, numbers written in the code; before them, the
// values the Push also pushes would take the run loop's registers for a
// loop of their own); for GetMember, a name push_and_read_member reads, on
// a target in a register or on the stack.
inline bool pushed_operands(const DecodedAction& push, ActionKind kind) {
  using Kind = ReadyPushValue::Kind;
  const std::uint32_t n = push.ready_count;
  switch (kind) {
    case ActionKind::Add:
    case ActionKind::Add2:
    case ActionKind::Subtract:
    case ActionKind::Multiply:
    case ActionKind::Modulo:
      return n <= 2 && number_like(push.ready_push[n - 1]) && (n == 1 || number_like(push.ready_push[0]));
    case ActionKind::GetMember:
      return push.ready_push[n - 1].kind != Kind::Other && (n == 1 || push.ready_push[n - 2].kind == Kind::Register);
    default: return false;
  }
}

// A Push of three values that may be numbers and two arithmetic actions
// after it that take them all, as `a + b * 3` is written, into `step`.
// False when there are none.
inline bool read_two_operations(const DecodedAction& push, const DecodedAction& op, JoinedStep& step, bool& known) {
  if (push.ready_count != 3 || !is_binary_arithmetic(op.action.kind)) return false;
  for (const ReadyPushValue& value : push.ready_push)
    if (!number_like(value)) return false;
  const DecodedAction* second = op.after;
  if (second == nullptr) {
    known = false;
    return false;
  }
  if (!is_binary_arithmetic(second->action.kind)) return false;
  step.form = Form::PushOperate;
  step.operation = op.action.kind;
  step.second = second->action.kind;
  step.steps = 2;
  step.last = second;
  return true;
}

// A StoreRegister after `from`, with the Pop after it if any, into `step`
// (counted from `from`'s own steps). False when there is none.
inline bool read_store(const DecodedAction* from, JoinedStep& step, bool& known) {
  const DecodedAction* store = linked_of(from, ActionKind::StoreRegister, known);
  if (store == nullptr) return false;
  const DecodedAction* pop = linked_of(store, ActionKind::Pop, known);
  step.into = std::get_if<types::StoreRegister>(&store->action.payload)->register_number;
  step.popped = pop != nullptr;
  step.steps = static_cast<std::uint8_t>(step.steps + (pop != nullptr ? 2 : 1));
  step.last = pop != nullptr ? pop : store;
  return true;
}

// (Not and) If after a comparison, into `step`. False when there is none.
inline bool read_test(const DecodedAction* comparison, JoinedStep& step, bool& known) {
  const DecodedAction* test = comparison->after;
  if (test == nullptr) {
    known = false;
    return false;
  }
  step.negated = test->action.kind == ActionKind::Not;
  if (step.negated) {
    test = test->after;
    if (test == nullptr) {
      known = false;
      return false;
    }
  }
  if (test->action.kind != ActionKind::If) return false;
  step.steps = static_cast<std::uint8_t>(step.steps + (step.negated ? 2 : 1));
  step.greater = comparison->action.kind == ActionKind::Greater;
  step.last = test;
  return true;
}

// The Push of a number, Add2 and SetMember after the GetMember `read` of a
// Push whose last four values are a register, a pool entry and the same
// two again, into `step`: the member read, the number added and the sum
// stored into the member read (the object and name the Push's first two
// of those four name). False when they are not there.
inline bool read_member_update(const DecodedAction& push, const DecodedAction* read, JoinedStep& step, bool& known) {
  using Kind = ReadyPushValue::Kind;
  const std::uint32_t n = push.ready_count;
  if (n < 4) return false;
  const ReadyPushValue* v = push.ready_push.data() + n - 4;
  if (v[0].kind != Kind::Register || v[1].kind != Kind::Pool || v[2].kind != Kind::Register ||
      v[3].kind != Kind::Pool || v[0].number != v[2].number || v[1].number != v[3].number)
    return false;
  const DecodedAction* number = linked_of(read, ActionKind::Push, known);
  if (number == nullptr || number->ready_count != 1 || number->ready_push[0].kind != Kind::Constant ||
      !number->ready_push[0].constant.is_number())
    return false;
  const DecodedAction* add = linked_of(number, ActionKind::Add2, known);
  const DecodedAction* store = linked_of(add, ActionKind::SetMember, known);
  if (store == nullptr) return false;
  step.member_update = true;
  step.member_update_by = number->ready_push[0].constant.as_number_unchecked();
  step.steps = 4;
  step.last = store;
  return true;
}

// The reads of two members added (and added to a number pushed before
// them), with a StoreRegister (and Pop) of the sum if one follows, after a
// Push whose last two values are a register and a pool entry and the
// GetMember `read` after it, into `step`, as `s += p.x + p.y` is written:
// Push s, p, "x"; GetMember; Push p, "y"; GetMember; Add2; Add2;
// StoreRegister s; Pop. With two values, the one Add2 of the two members.
// False when they are not there.
inline bool read_member_sum(const DecodedAction& push, const DecodedAction* read, JoinedStep& step, bool& known) {
  using Kind = ReadyPushValue::Kind;
  const std::uint32_t n = push.ready_count;
  if (n < 2 || n > 3) return false;
  const ReadyPushValue* v = push.ready_push.data();
  if (v[n - 2].kind != Kind::Register || v[n - 1].kind != Kind::Pool || (n == 3 && !number_like(v[0])))
    return false;
  const DecodedAction* second = linked_of(read, ActionKind::Push, known);
  if (second == nullptr || second->ready_count != 2 || second->ready_push[0].kind != Kind::Register ||
      second->ready_push[1].kind != Kind::Pool)
    return false;
  const DecodedAction* second_read = linked_of(second, ActionKind::GetMember, known);
  const DecodedAction* add = linked_of(second_read, ActionKind::Add2, known);
  if (add == nullptr) return false;
  if (n == 3) {
    add = linked_of(add, ActionKind::Add2, known);
    if (add == nullptr) return false;
  }
  step.form = Form::MemberSum;
  step.member_added = second;
  step.steps = static_cast<std::uint8_t>(n == 3 ? 5 : 4);
  step.last = add;
  step.stores = read_store(add, step, known);
  return true;
}

// The step that runs from `decoded`, read from its links: left Unknown
// while a link it needs is not known, so that a later run reads it again.
[[gnu::noinline]] inline bool read_joined_step(const DecodedAction& decoded) {
  JoinedStep step;
  bool known = true;
  const ActionKind kind = decoded.action.kind;
  if (kind == ActionKind::Push && decoded.ready_count == 1 &&
      decoded.ready_push[0].kind == ReadyPushValue::Kind::Register) {
    const DecodedAction* op = decoded.after;
    if (op == nullptr) {
      known = false;
    } else if (op->action.kind == ActionKind::Increment || op->action.kind == ActionKind::Decrement) {
      step.steps = 1;
      step.down = op->action.kind == ActionKind::Decrement;
      if (read_store(op, step, known)) step.form = Form::StepRegister;
    }
  } else if (kind == ActionKind::Push && decoded.ready_count == 2 &&
             decoded.ready_push[0].kind == ReadyPushValue::Kind::Register &&
             decoded.ready_push[1].kind == ReadyPushValue::Kind::Constant &&
             decoded.ready_push[1].constant.is_number()) {
    const DecodedAction* comparison = decoded.after;
    if (comparison == nullptr) {
      known = false;
    } else if (comparison->action.kind == ActionKind::Less2 || comparison->action.kind == ActionKind::Greater) {
      step.steps = 1;
      if (read_test(comparison, step, known)) step.form = Form::ComparePushed;
    }
  }
  if (kind == ActionKind::Push && step.form == Form::Unknown && known && decoded.ready_count >= 1) {
    if (const DecodedAction* op = decoded.after; op == nullptr) {
      known = false;
    } else if (op->action.kind == ActionKind::GetMember && read_member_sum(decoded, op, step, known)) {
      // (read there)
    } else if (pushed_operands(decoded, op->action.kind)) {
      step.form = Form::PushOperate;
      step.operation = op->action.kind;
      step.steps = 1;
      step.last = op;
      if (op->action.kind == ActionKind::GetMember) {
        step.member_name = decoded.ready_push[decoded.ready_count - 1].kind;
        step.member_target_pushed = decoded.ready_count >= 2;
        // A member read into a register (`r = p.x`) stores it in the same
        // step, and one added to and stored back (`p.x += n`) too.
        if (!read_store(op, step, known)) read_member_update(decoded, op, step, known);
      }
    } else {
      read_two_operations(decoded, *op, step, known);
    }
  } else if (kind == ActionKind::Less2 || kind == ActionKind::Greater) {
    if (read_test(&decoded, step, known)) step.form = Form::CompareBranch;
  } else if (is_arithmetic(kind)) {
    if (read_store(&decoded, step, known)) step.form = Form::StoreResult;
  } else if (kind == ActionKind::StoreRegister) {
    if (const DecodedAction* pop = linked_of(&decoded, ActionKind::Pop, known)) {
      step.steps = 1;
      step.into = std::get_if<types::StoreRegister>(&decoded.action.payload)->register_number;
      step.popped = true;
      step.last = pop;
      step.form = Form::PopAfter;
    }
  }
  // A Push of three runs in a block of its own, which also carries its
  // result on: that of a Push of one or two, taken on by the Push after
  // without the stack, costs as many instructions as it saves. (A member
  // read's Push of three is no arithmetic's.)
  const bool carried =
      step.form == Form::PushOperate && decoded.ready_count == 3 && step.operation != ActionKind::GetMember;
  if (!known) return false;
  if (step.form == Form::Unknown) step = JoinedStep{.form = Form::None};
  decoded.joined = step;
  if (step.form == Form::None) return false;
  decoded.block = static_cast<std::uint8_t>(
      joined_block_of(step.form, step.form == Form::PushOperate ? step.operation : kind, carried));
  return true;
}

// The joined step of `decoded` (whose joined block runs) when it fits
// before the next clock check (it then counts every action as each would
// count and the check comes at the same action); null otherwise.
[[gnu::always_inline]] inline const JoinedStep* joined_step(std::uint32_t count, const DecodedAction& decoded) {
  const JoinedStep& step = decoded.joined;
  if (count + step.steps >= ScriptTiming::kActionsPerClockCheck) return nullptr;
  return &step;
}

// StoreRegister followed by Pop, as compilers write an assignment to a
// register whose value is not used: both done as one step into a local
// register. `last` is then the Pop.
[[gnu::always_inline]] inline bool store_and_pop(Activation& activation, Avm1& avm1, std::uint32_t& count,
                                                 const DecodedAction& store, const DecodedAction*& last) {
  const JoinedStep* step = joined_step(count, store);
  const std::span<Value> registers = activation.local_registers();
  if (step == nullptr || avm1.stack_len() == 0 || step->into >= registers.size()) return false;
  Value::copy_by_words(*avm1.top(1), &registers[step->into]);
  avm1.drop(1);
  count += 1;
  last = step->last;
  return true;
}

// An arithmetic result stored in a local register by the StoreRegister
// that follows (and dropped by a Pop after that), as compilers write
// `r = a op b` and `r++`: done in the same step; `last` is then the
// StoreRegister or the Pop.
[[gnu::always_inline]] inline bool store_after(Activation& activation, Avm1& avm1, std::uint32_t& count,
                                               const DecodedAction& op, const DecodedAction*& last) {
  const JoinedStep* step = joined_step(count, op);
  if (step == nullptr) return true;
  const std::span<Value> registers = activation.local_registers();
  if (step->into >= registers.size()) return true;
  Value::copy_by_words(*avm1.top(1), &registers[step->into]);
  if (step->popped) avm1.drop(1);
  count += step->steps;
  last = step->last;
  return true;
}

// A local register's number pushed, stepped by one (Increment or Decrement)
// and stored by the StoreRegister after it into a local register, with or
// without the Pop after that, as compilers write `r++` and `r--`: the
// register is read and written in place, the value never passing through
// the stack; `last` is then the StoreRegister or the Pop. Nothing is done
// when the form does not apply.
[[gnu::always_inline]] inline bool step_register(Activation& activation, Avm1& avm1, std::uint32_t& count,
                                                 const DecodedAction& push, const DecodedAction*& last) {
  const JoinedStep* step = joined_step(count, push);
  if (step == nullptr) return false;
  const std::uint16_t from = push.ready_push.front().number;
  const std::span<Value> registers = activation.local_registers();
  if (from >= registers.size() || step->into >= registers.size() || !registers[from].is_number()) return false;
  const double n = registers[from].as_number_unchecked();
  const Value result(step->down ? n - 1 : n + 1);
  registers[step->into] = result;
  if (!step->popped) avm1.push(result);
  count += step->steps;
  last = step->last;
  return true;
}

// After a step that ended at `last`: a Jump after it whose target is
// linked (the Jump back that ends a loop's round after its counter's step)
// is taken in the same step where it passes no clock check; `last` is then
// the Jump.
[[gnu::always_inline]] inline Step jump_after(std::uint32_t& count, const DecodedAction*& last) {
  const DecodedAction* jump = last->after;
  if (jump == nullptr || jump->action.kind != ActionKind::Jump || jump->branch == nullptr ||
      count + 1 >= ScriptTiming::kActionsPerClockCheck)
    return Step::Ran;
  count += 1;
  last = jump;
  return Step::Linked;
}

// The branch of a joined comparison's If on the comparison's truth, the
// step's count taken.
[[gnu::always_inline]] inline void branch_on(std::uint32_t& count, CodeCursor& cursor, const JoinedStep& step,
                                             bool truth_of_result, const DecodedAction*& last, bool& branched,
                                             bool& linked) {
  count += step.steps;
  last = step.last;
  branched = step.negated ? !truth_of_result : truth_of_result;
  if (branched)
    linked = branch_taken(cursor, *step.last, std::get_if<types::If>(&step.last->action.payload)->offset) ==
             Step::Linked;
}

// A comparison of two numbers followed by the test that branches on it, as
// compilers write a loop's or an if's condition: Less2 or Greater, then
// (Not and) If, run as one step; `last` is then the If, and `linked` tells
// a branch taken to the If's linked target. Nothing is done when the form
// does not apply.
[[gnu::always_inline]] inline bool compare_and_branch(Avm1& avm1, std::uint32_t& count, const DecodedAction& decoded,
                                                      CodeCursor& cursor, const DecodedAction*& last, bool& branched,
                                                      bool& linked) {
  const JoinedStep* step = joined_step(count, decoded);
  if (step == nullptr || avm1.stack_len() < 2) return false;
  const Value* top = avm1.top(2);
  if (!top[0].is_number() || !top[1].is_number()) return false;
  // The truth of the comparison's value: a NaN operand gives Undefined,
  // which is false, as the comparison of doubles itself is.
  const double l = top[0].as_number_unchecked();
  const double r = top[1].as_number_unchecked();
  avm1.drop(2);
  branch_on(count, cursor, *step, step->greater ? r < l : l < r, last, branched, linked);
  return true;
}

// A local register compared with a number written in the code, as compilers
// write a loop's condition: Push of the register and the number, then Less2
// or Greater and the test that branches on it (compare_and_branch's), as one
// step in which the operands never pass through the stack. Nothing is done
// when the form does not apply.
[[gnu::always_inline]] inline bool compare_pushed(Activation& activation, std::uint32_t& count,
                                                  const DecodedAction& push, CodeCursor& cursor,
                                                  const DecodedAction*& last, bool& branched, bool& linked) {
  const JoinedStep* step = joined_step(count, push);
  if (step == nullptr) return false;
  const ReadyPushValue* pushed = push.ready_push.data();
  const std::span<Value> registers = activation.local_registers();
  if (pushed[0].number >= registers.size() || !registers[pushed[0].number].is_number()) return false;
  const double l = registers[pushed[0].number].as_number_unchecked();
  const double r = pushed[1].constant.as_number_unchecked();
  branch_on(count, cursor, *step, step->greater ? r < l : l < r, last, branched, linked);
  return true;
}

// The first `k` values of a decoded Push (below its count), as push_ready
// pushes them; a register's object is tested for a clip's in place (the
// read before them borrowed a cell too, and the call would spill its
// state).
[[gnu::always_inline]] inline void push_first(Activation& activation, Avm1& avm1, const DecodedAction& decoded,
                                              std::uint32_t k) {
  using Kind = ReadyPushValue::Kind;
  if (k == 0) return;
  Value* out = avm1.stack_room_for(k);
  const std::span<Value> registers = activation.local_registers();
  for (std::uint32_t i = 0; i < k; ++i) {
    const ReadyPushValue& value = decoded.ready_push[i];
    if (value.kind == Kind::Register && value.number < registers.size()) {
      Value::copy_by_words(registers[value.number], out + i);
      if (!out[i].is_object() || !is_display_kind(out[i].as_object_unchecked().cell().borrow()->native.kind()))
        continue;
    } else if (ready_value_to(activation, value, registers, out + i)) {
      continue;
    }
    avm1.commit_stack_to(out + i);
    push_ready_between(activation, avm1, decoded, i, k);
    return;
  }
  avm1.commit_stack_to(out + k);
}

// A pushed value that is a number, read where the Push would read it.
[[gnu::always_inline]] inline bool pushed_number(const ReadyPushValue& value, std::span<Value> registers,
                                                 double& out) {
  if (value.kind == ReadyPushValue::Kind::Constant) {
    out = value.constant.as_number_unchecked();
    return true;
  }
  if (value.number >= registers.size() || !registers[value.number].is_number()) return false;
  out = registers[value.number].as_number_unchecked();
  return true;
}

// An arithmetic result `result` of the step that ended at `last`, carried
// on without the stack: while the action after is a Push of one number
// joined to the arithmetic action after it (as `(a + b) % n` is written),
// that step takes the result as its left operand; then the result is
// stored by a StoreRegister after as store_after stores it, and pushed
// unless a Pop drops it. Each step is taken only where it passes no clock
// check.
[[gnu::always_inline]] inline void carry_result(Activation& activation, Avm1& avm1, std::uint32_t& count,
                                                double result, const DecodedAction*& last) {
  const std::span<Value> registers = activation.local_registers();
  for (;;) {
    const DecodedAction& operation = *last;
    if (operation.joined.form == Form::Unknown) [[unlikely]]
      read_joined_step(operation);
    if (operation.joined.form == Form::StoreResult) {
      const JoinedStep* store = joined_step(count, operation);
      if (store == nullptr || store->into >= registers.size()) break;
      registers[store->into] = Value(result);
      if (!store->popped) avm1.push(Value(result));
      count += store->steps;
      last = store->last;
      return;
    }
    const DecodedAction* push = operation.after;
    if (push == nullptr || push->action.kind != ActionKind::Push || push->ready_count != 1) break;
    if (push->joined.form == Form::Unknown) [[unlikely]]
      read_joined_step(*push);
    const JoinedStep& step = push->joined;
    double r;
    // (A Push of one value joined to an action other than GetMember is
    // joined to arithmetic of two operands.)
    if (step.form != Form::PushOperate || step.operation == ActionKind::GetMember ||
        count + 1 + step.steps >= ScriptTiming::kActionsPerClockCheck ||
        !pushed_number(push->ready_push.front(), registers, r))
      break;
    result = arithmetic(step.operation, result, r);
    count += 1 + step.steps;
    last = step.last;
  }
  avm1.push(Value(result));
}

// A Push of one or two values and the arithmetic action after it that
// takes its top value or two (as `a * 3` and `r1 * r2` are written), as one
// step when both operands are numbers: the operands are read where the Push
// would read them and never pass through the stack; the result is stored
// by a StoreRegister after as store_after stores it. Nothing is done when
// the step does not apply.
template <class Op>
[[gnu::always_inline]] inline bool push_and_compute(Activation& activation, Avm1& avm1, std::uint32_t& count,
                                                    const DecodedAction& push, const DecodedAction*& last, Op op) {
  const JoinedStep* step = joined_step(count, push);
  if (step == nullptr) return false;
  const ReadyPushValue* values = push.ready_push.data();
  const std::span<Value> registers = activation.local_registers();
  double l;
  double r;
  if (push.ready_count == 2) {
    if (!pushed_number(values[0], registers, l) || !pushed_number(values[1], registers, r)) return false;
    avm1.push(Value(op(l, r)));
  } else {
    if (avm1.stack_len() < 1 || !avm1.top(1)->is_number() || !pushed_number(values[0], registers, r)) return false;
    Value* top = avm1.top(1);
    *top = Value(op(top->as_number_unchecked(), r));
  }
  count += 1;
  const DecodedAction& operation = *step->last;
  last = &operation;
  if (operation.joined.form == Form::Unknown) [[unlikely]]
    read_joined_step(operation);
  if (operation.joined.form == Form::StoreResult) store_after(activation, avm1, count, operation, last);
  return true;
}

// A Push of three values and the two arithmetic actions after it that take
// them all (as `a + b * 3` is written), as one step when the operands are
// numbers; the result is carried on by carry_result. The actions are told
// apart as the step runs: a block of its own keeps this out of the blocks
// of the one-action forms. Nothing is done when the step does not apply.
[[gnu::always_inline]] inline bool push_and_carry(Activation& activation, Avm1& avm1, std::uint32_t& count,
                                                  const DecodedAction& push, const DecodedAction*& last) {
  const JoinedStep* step = joined_step(count, push);
  if (step == nullptr) return false;
  const ReadyPushValue* values = push.ready_push.data();
  const std::span<Value> registers = activation.local_registers();
  double first;
  double l;
  double r;
  if (!pushed_number(values[0], registers, first) || !pushed_number(values[1], registers, l) ||
      !pushed_number(values[2], registers, r))
    return false;
  const double result = arithmetic(step->second, first, arithmetic(step->operation, l, r));
  count += step->steps;
  last = step->last;
  carry_result(activation, avm1, count, result, last);
  return true;
}

// The value a member read finds, as push_and_read_member leaves it: the
// values before the read's operands pushed as the Push pushes them, then
// the value; or, when the step ends in a StoreRegister (and Pop), the value
// stored in that register (and pushed only without the Pop). Without
// `target_pushed` the Push pushed the name alone, onto the target, which the
// value replaces.
[[gnu::always_inline]] inline void member_read_done(Activation& activation, Avm1& avm1, const DecodedAction& push,
                                                    const JoinedStep& step, Value found, bool target_pushed) {
  if (target_pushed) push_first(activation, avm1, push, push.ready_count - 2);
  else avm1.drop(1);
  if (step.steps > 1) {  // (a member update never comes here)
    activation.local_registers()[step.into] = found;
    if (step.popped) return;
  }
  avm1.push(found);
}

// A Push and the GetMember after it, which reads the member its top value
// or two name (as `p.x` and `a[i]` are written), as one step when
// own_member_of reads it, with the operands read where the Push would
// read them: the target from a register (or the stack, when the Push
// pushes the name alone), the name by kNameKind from the pool, a register
// or a number in the code. Then as member_read_done leaves it. Nothing is
// done otherwise. One function for each form, so that each keeps only its
// own form's state.
template <ReadyPushValue::Kind kNameKind, bool kTargetPushed>
[[gnu::noinline]] bool push_and_read_member(Activation& activation, Avm1& avm1, const DecodedAction& push,
                                            const JoinedStep& step) {
  using Kind = ReadyPushValue::Kind;
  const ReadyPushValue* values = push.ready_push.data() + push.ready_count - 1;
  const std::span<Value> registers = activation.local_registers();
  if (step.steps > 1 && !step.member_update && step.into >= registers.size()) return false;
  Value target;
  if constexpr (kTargetPushed) {
    // (A register's object is pushed as it is unless it is a clip's: the
    // read refuses those.)
    if (values[-1].kind != Kind::Register || values[-1].number >= registers.size()) return false;
    target = Value::copied_by_words(registers[values[-1].number]);
  } else {
    if (avm1.stack_len() < 1) return false;
    target = *avm1.top(1);
  }
  if (!target.is_object()) return false;
  Value found;
  if constexpr (kNameKind == Kind::Pool) {
    Value name;
    {
      const auto pool = activation.constant_pool().borrow();
      if (values->number >= pool->size()) return false;
      name = (*pool)[values->number];
    }
    if (!name.is_string()) return false;
    if constexpr (kTargetPushed) {
      if (step.member_update) {
        // The sum of two numbers, stored as SetMember stores it into the
        // member just read (Add2 of anything else, or a store by rules of
        // the object's or member's own, is left to the actions).
        if (!add_to_own_identical(activation, target.as_object_unchecked(), name.as_string_unchecked(),
                                  push.member_positions, step.member_update_by))
          return false;
        push_first(activation, avm1, push, push.ready_count - 4);
        return true;
      }
    }
    if (!own_stored_identical(activation, target.as_object_unchecked(), name.as_string_unchecked(),
                              push.member_positions, found, kTargetPushed))
      return false;
    // (clip_value, inline: most values read are no objects.)
    if (found.is_object()) [[unlikely]]
      found = activation.clip_value(found);
  } else {
    Value name;
    if constexpr (kNameKind == Kind::Register) {
      if (values->number >= registers.size()) return false;
      name = Value::copied_by_words(registers[values->number]);
    } else {
      static_assert(kNameKind == Kind::Constant);
      name = values->constant;
    }
    if (!own_member_of(activation, target, name, push.member_positions, found, kTargetPushed)) return false;
  }
  member_read_done(activation, avm1, push, step, found, kTargetPushed);
  return true;
}

// The MemberSum step from `push` (read_member_sum): both members read as
// own_member_of reads them where the Pushes would push their targets, both
// numbers, as is the value pushed before them when there is one; the sum
// then stored as store_after stores it, or pushed. Nothing is done
// otherwise (the reads have no effect of their own).
[[gnu::noinline]] inline bool push_and_add_members(Activation& activation, Avm1& avm1, const DecodedAction& push,
                                                   const JoinedStep& step) {
  const std::uint32_t n = push.ready_count;
  const ReadyPushValue* first = push.ready_push.data() + n - 2;
  const DecodedAction& second = *step.member_added;
  const ReadyPushValue* other = second.ready_push.data();
  const std::span<Value> registers = activation.local_registers();
  if ((step.stores && step.into >= registers.size()) || first[0].number >= registers.size() ||
      other[0].number >= registers.size())
    return false;
  const Value target = Value::copied_by_words(registers[first[0].number]);
  const Value other_target = Value::copied_by_words(registers[other[0].number]);
  if (!target.is_object() || !other_target.is_object()) return false;
  Value name;
  Value other_name;
  {
    const auto pool = activation.constant_pool().borrow();
    if (first[1].number >= pool->size() || other[1].number >= pool->size()) return false;
    name = (*pool)[first[1].number];
    other_name = (*pool)[other[1].number];
  }
  Value l;
  Value r;
  if (!name.is_string() || !other_name.is_string() ||
      !own_stored_identical(activation, target.as_object_unchecked(), name.as_string_unchecked(),
                            push.member_positions, l, true) ||
      !l.is_number() ||
      !own_stored_identical(activation, other_target.as_object_unchecked(), other_name.as_string_unchecked(),
                            second.member_positions, r, true) ||
      !r.is_number())
    return false;
  double sum = l.as_number_unchecked() + r.as_number_unchecked();
  if (n == 3) {
    double before;
    if (!pushed_number(push.ready_push[0], registers, before)) return false;
    sum = before + sum;
  }
  if (step.stores) {
    registers[step.into] = Value(sum);
    if (step.popped) return true;
  }
  avm1.push(Value(sum));
  return true;
}

// push_and_read_member of the step's form.
[[gnu::always_inline]] inline bool push_and_read_member_of(Activation& activation, Avm1& avm1,
                                                           const DecodedAction& push, const JoinedStep& step) {
  using Kind = ReadyPushValue::Kind;
  switch (step.member_name) {
    case Kind::Pool:
      return step.member_target_pushed ? push_and_read_member<Kind::Pool, true>(activation, avm1, push, step)
                                       : push_and_read_member<Kind::Pool, false>(activation, avm1, push, step);
    case Kind::Register:
      return step.member_target_pushed ? push_and_read_member<Kind::Register, true>(activation, avm1, push, step)
                                       : push_and_read_member<Kind::Register, false>(activation, avm1, push, step);
    case Kind::Constant:
      return step.member_target_pushed ? push_and_read_member<Kind::Constant, true>(activation, avm1, push, step)
                                       : push_and_read_member<Kind::Constant, false>(activation, avm1, push, step);
    case Kind::Other: break;
  }
  return false;
}

// Runs the joined step of block B from `decoded` when it applies (its
// operands and the clock's count allow); Declined leaves the action to its
// kind's own block.
template <JoinedBlock B>
[[gnu::always_inline]] inline Step run_joined(Activation& activation, Avm1& avm1, std::uint32_t& count,
                                              const DecodedAction& decoded, CodeCursor& cursor,
                                              const DecodedAction*& last) {
  const auto branch_step = [](bool branched, bool linked) {
    return !branched ? Step::Ran : linked ? Step::Linked : Step::Branched;
  };
  // The arithmetic, then its store when that fits (the arithmetic alone
  // otherwise, as its own block would run it).
  const auto stored = [&] [[gnu::always_inline]] (bool computed) {
    if (!computed) return Step::Declined;
    store_after(activation, avm1, count, decoded, last);
    return Step::Ran;
  };
  const auto ran = [](bool applied) { return applied ? Step::Ran : Step::Declined; };
  bool branched = false;
  bool linked = false;
  if constexpr (B == JoinedBlock::StepRegister) {
    if (!step_register(activation, avm1, count, decoded, last)) return Step::Declined;
    return jump_after(count, last);
  } else if constexpr (B == JoinedBlock::ComparePushed) {
    if (!compare_pushed(activation, count, decoded, cursor, last, branched, linked)) return Step::Declined;
    return branch_step(branched, linked);
  } else if constexpr (B == JoinedBlock::CompareLess2 || B == JoinedBlock::CompareGreater) {
    if (!compare_and_branch(avm1, count, decoded, cursor, last, branched, linked)) return Step::Declined;
    return branch_step(branched, linked);
  } else if constexpr (B == JoinedBlock::PopAfterStore) {
    return store_and_pop(activation, avm1, count, decoded, last) ? Step::Ran : Step::Declined;
  } else if constexpr (B == JoinedBlock::StoredAdd || B == JoinedBlock::StoredAdd2) {
    return stored(numbers(avm1, [](double l, double r) { return Value(l + r); }));
  } else if constexpr (B == JoinedBlock::StoredSubtract) {
    return stored(numbers(avm1, [](double l, double r) { return Value(l - r); }));
  } else if constexpr (B == JoinedBlock::StoredMultiply) {
    return stored(numbers(avm1, [](double l, double r) { return Value(l * r); }));
  } else if constexpr (B == JoinedBlock::StoredModulo) {
    return stored(numbers(avm1, [](double l, double r) { return Value(modulo(l, r)); }));
  } else if constexpr (B == JoinedBlock::PushAdd || B == JoinedBlock::PushAdd2) {
    return ran(push_and_compute(activation, avm1, count, decoded, last, [](double l, double r) { return l + r; }));
  } else if constexpr (B == JoinedBlock::PushSubtract) {
    return ran(push_and_compute(activation, avm1, count, decoded, last, [](double l, double r) { return l - r; }));
  } else if constexpr (B == JoinedBlock::PushMultiply) {
    return ran(push_and_compute(activation, avm1, count, decoded, last, [](double l, double r) { return l * r; }));
  } else if constexpr (B == JoinedBlock::PushModulo) {
    return ran(
        push_and_compute(activation, avm1, count, decoded, last, [](double l, double r) { return modulo(l, r); }));
  } else if constexpr (B == JoinedBlock::PushCarried) {
    return ran(push_and_carry(activation, avm1, count, decoded, last));
  } else if constexpr (B == JoinedBlock::PushGetMember) {
    const JoinedStep* step = joined_step(count, decoded);
    if (step == nullptr || !push_and_read_member_of(activation, avm1, decoded, *step)) return Step::Declined;
    count += step->steps;
    last = step->last;
    return Step::Ran;
  } else if constexpr (B == JoinedBlock::PushMemberSum) {
    const JoinedStep* step = joined_step(count, decoded);
    if (step == nullptr) return Step::Declined;
    if (!push_and_add_members(activation, avm1, decoded, *step)) {
      // The first read alone, as its own step would run it.
      const JoinedStep read{.form = Form::PushOperate,
                            .steps = 1,
                            .operation = ActionKind::GetMember,
                            .member_name = ReadyPushValue::Kind::Pool,
                            .member_target_pushed = true,
                            .last = decoded.after};
      if (!push_and_read_member<ReadyPushValue::Kind::Pool, true>(activation, avm1, decoded, read))
        return Step::Declined;
      count += read.steps;
      last = read.last;
      return Step::Ran;
    }
    count += step->steps;
    last = step->last;
    return Step::Ran;
  } else if constexpr (B == JoinedBlock::StoredIncrement) {
    return stored(number(avm1, [](double n) { return n + 1; }));
  } else {
    static_assert(B == JoinedBlock::StoredDecrement);
    return stored(number(avm1, [](double n) { return n - 1; }));
  }
}

// Runs the decoded action when a form here applies to it; `kind` is its
// kind (a constant where the run loop has one block per kind, so only that
// kind's form is left), `avm1` the activation's machine and `count` the
// clock's action counter, which the run loop keeps for the time it runs
// no handler. `last` is left as the action run last
// (the decoded one, or the last of a step that ran several).
[[gnu::always_inline]] inline Step run(Activation& activation, Avm1& avm1, std::uint32_t& count, ActionKind kind,
                                       const DecodedAction& decoded, CodeCursor& cursor, const DecodedAction*& last) {
  const auto ran = [](bool applied) { return applied ? Step::Ran : Step::Declined; };
  const types::Action& action = decoded.action;
  switch (kind) {
    case ActionKind::Push:
      if (pushes_call(decoded)) return Step::Called;
      push_ready(activation, avm1, decoded);
      return Step::Ran;
    case ActionKind::Pop:
      if (avm1.stack_len() == 0) return Step::Declined;
      avm1.drop(1);
      return Step::Ran;
    case ActionKind::Return: return Step::Returned;
    case ActionKind::Jump: return branch_taken(cursor, decoded, std::get_if<types::Jump>(&action.payload)->offset);
    case ActionKind::If: {
      if (avm1.stack_len() == 0) return Step::Declined;
      const bool taken = truth(*avm1.top(1), activation.swf_version());
      avm1.drop(1);
      if (taken) return branch_taken(cursor, decoded, std::get_if<types::If>(&action.payload)->offset);
      return Step::Ran;
    }
    case ActionKind::Not: {
      if (avm1.stack_len() == 0) return Step::Declined;
      Value* top = avm1.top(1);
      *top = Value(!truth(*top, activation.swf_version()));
      return Step::Ran;
    }
    case ActionKind::StoreRegister: {
      if (avm1.stack_len() == 0) return Step::Declined;
      const std::uint8_t number = std::get_if<types::StoreRegister>(&action.payload)->register_number;
      if (const std::span<Value> registers = activation.local_registers(); number < registers.size()) [[likely]]
        Value::copy_by_words(*avm1.top(1), &registers[number]);
      else
        activation.set_register(number, Value::copied_by_words(*avm1.top(1)));
      return Step::Ran;
    }
    case ActionKind::PushDuplicate: {
      if (avm1.stack_len() == 0) return Step::Declined;
      const Value top = *avm1.top(1);
      avm1.push(top);
      return Step::Ran;
    }
    case ActionKind::Add:
    case ActionKind::Add2: return ran(numbers(avm1, [](double l, double r) { return Value(l + r); }));
    case ActionKind::Subtract:
      return ran(numbers(avm1, [](double l, double r) { return Value(l - r); }));
    case ActionKind::Multiply:
      return ran(numbers(avm1, [](double l, double r) { return Value(l * r); }));
    case ActionKind::Modulo:
      return ran(numbers(avm1, [](double l, double r) { return Value(modulo(l, r)); }));
    case ActionKind::Divide:
      if (activation.swf_version() <= 4) return Step::Declined;
      return ran(numbers(avm1, [](double l, double r) { return Value(l / r); }));
    case ActionKind::Less2: return ran(numbers(avm1, [](double l, double r) { return less_than(l, r); }));
    case ActionKind::Greater: return ran(numbers(avm1, [](double l, double r) { return less_than(r, l); }));
    case ActionKind::Less: return ran(numbers(avm1, [](double l, double r) { return Value(l < r); }));
    case ActionKind::GetMember: return ran(own_member(activation, avm1, decoded));
    case ActionKind::SetMember: return ran(own_store(activation, avm1, decoded));
    case ActionKind::GetVariable: return ran(remembered_variable(activation, avm1));
    case ActionKind::SetVariable: return ran(remembered_store(activation, avm1));
    case ActionKind::Increment: return ran(number(avm1, [](double n) { return n + 1; }));
    case ActionKind::Decrement: return ran(number(avm1, [](double n) { return n - 1; }));
    default: return Step::Declined;
  }
}

}  // namespace kestrune::avm1::actions::fast

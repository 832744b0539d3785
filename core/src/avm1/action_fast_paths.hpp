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

// The values of a decoded Push from the `first`th on, sorted when it was
// decoded: the same values push_value gives, without testing each value's
// type. They are written into room made for them all and committed at once;
// before anything else runs (an object's clip value, the full rule) those
// written so far are committed, and the rest follow the new top. Registers
// and pool entries are read word by word: a register just stored by
// StoreRegister is two pending word stores, which one wide load would wait
// for.
[[gnu::noinline]] inline void push_ready_from(Activation& activation, Avm1& avm1, const DecodedAction& decoded,
                                              std::size_t first) {
  using Kind = ReadyPushValue::Kind;
  const ReadyPushValue* value = decoded.ready_push.data() + first;
  const ReadyPushValue* const end = decoded.ready_push.data() + decoded.ready_count;
  Value* out = avm1.stack_room_for(decoded.ready_count - first);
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

// GetMember of an object's own stored element or member found where the
// object keeps its name (own_member.hpp), as the handler would read it: the
// two operands replaced by the value pushed. Kept out of the run loop, like
// remembered_variable: inline, its body took registers from every other
// block and the loop ran slower for all its fewer instructions.
[[gnu::noinline]] inline bool own_member(Activation& activation, Avm1& avm1) {
  if (avm1.stack_len() < 2) return false;
  Value* top = avm1.top(2);
  if (!top[0].is_object()) return false;
  const Object object = top[0].as_object_unchecked();
  Value found;
  if (std::uint32_t index; small_index(top[1], index)) {
    if (!own_stored_element(activation, object, index, found)) return false;
  } else if (!top[1].is_string() || !own_stored_identical(activation, object, top[1].as_string_unchecked(), found)) {
    return false;
  }
  top[0] = activation.clip_value(found);
  avm1.drop(1);
  return true;
}

// SetMember of a string name into an object's own plain member held by that
// string (own_member.hpp): the three operands dropped. Out of the run loop,
// like own_member.
[[gnu::noinline]] inline bool own_store(Activation& activation, Avm1& avm1) {
  if (avm1.stack_len() < 3) return false;
  const Value* top = avm1.top(3);
  if (!top[0].is_object() || !top[1].is_string() ||
      !store_own_identical(activation, top[0].as_object_unchecked(), top[1].as_string_unchecked(), top[2]))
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

// StoreRegister followed by Pop, as compilers write an assignment to a
// register whose value is not used: both done as one step when the counter
// passes no check within it. `last` is then the Pop.
[[gnu::always_inline]] inline void pop_after_store(Avm1& avm1, ScriptTiming& timing, const DecodedAction& store,
                                                   const DecodedAction*& last) {
  const DecodedAction* pop = store.after;
  if (pop == nullptr || pop->action.kind != ActionKind::Pop ||
      timing.action_count + 1 >= ScriptTiming::kActionsPerClockCheck)
    return;
  avm1.drop(1);
  timing.action_count += 1;
  last = pop;
}

// An arithmetic result stored in a local register by the StoreRegister
// that follows (and dropped by a Pop after that), as compilers write
// `r = a op b` and `r++`: done in the same step when the counter passes no
// check within it; `last` is then the StoreRegister or the Pop.
[[gnu::always_inline]] inline bool store_after(Activation& activation, Avm1& avm1, ScriptTiming& timing,
                                               const DecodedAction& op, const DecodedAction*& last) {
  const DecodedAction* store = op.after;
  if (store == nullptr || store->action.kind != ActionKind::StoreRegister ||
      timing.action_count + 1 >= ScriptTiming::kActionsPerClockCheck)
    return true;
  const std::uint8_t number = std::get_if<types::StoreRegister>(&store->action.payload)->register_number;
  const std::span<Value> registers = activation.local_registers();
  if (number >= registers.size()) return true;
  Value::copy_by_words(*avm1.top(1), &registers[number]);
  timing.action_count += 1;
  last = store;
  pop_after_store(avm1, timing, *store, last);
  return true;
}

// A local register's number pushed, stepped by one (Increment or Decrement)
// and stored by the StoreRegister after it into a local register, with or
// without the Pop after that, as compilers write `r++` and `r--`: the
// register is read and written in place, the value never passing through
// the stack. Run as one step when the counter passes no check within it;
// `last` is then the StoreRegister or the Pop. Nothing is done when the form
// does not apply.
[[gnu::always_inline]] inline bool step_register(Activation& activation, Avm1& avm1, ScriptTiming& timing,
                                                 const DecodedAction& push, const DecodedAction*& last) {
  const ReadyPushValue& pushed = push.ready_push.front();
  const DecodedAction* op = push.after;
  if (pushed.kind != ReadyPushValue::Kind::Register || op == nullptr ||
      (op->action.kind != ActionKind::Increment && op->action.kind != ActionKind::Decrement))
    return false;
  const DecodedAction* store = op->after;
  if (store == nullptr || store->action.kind != ActionKind::StoreRegister) return false;
  const DecodedAction* pop = store->after;
  const bool popped = pop != nullptr && pop->action.kind == ActionKind::Pop;
  const std::uint32_t steps = popped ? 3 : 2;
  const std::span<Value> registers = activation.local_registers();
  const std::uint8_t into = std::get_if<types::StoreRegister>(&store->action.payload)->register_number;
  if (timing.action_count + steps >= ScriptTiming::kActionsPerClockCheck || pushed.number >= registers.size() ||
      into >= registers.size() || !registers[pushed.number].is_number())
    return false;
  const double n = registers[pushed.number].as_number_unchecked();
  const Value result(op->action.kind == ActionKind::Increment ? n + 1 : n - 1);
  registers[into] = result;
  if (!popped) avm1.push(result);
  timing.action_count += steps;
  last = popped ? pop : store;
  return true;
}

// A comparison of two numbers followed by the test that branches on it, as
// compilers write a loop's or an if's condition: Less2 or Greater (`holds`
// tells whether it is true of two numbers), then
// (Not and) If, all linked. Run as one step when the counter passes no
// check within it (the check then comes at the same action as one by one);
// `last` is then the If, and `linked` tells a branch taken to the If's
// linked target. Nothing is done when the form does not apply.
// The test after a comparison: (Not and) If, all linked, as compare_and_branch
// and compare_pushed take it; `steps` counts the comparison's actions before
// it. Null when the form does not apply or the counter would pass a check
// within the step.
[[gnu::always_inline]] inline const DecodedAction* branch_test(ScriptTiming& timing, const DecodedAction& comparison,
                                                               std::uint32_t& steps, bool& negated) {
  const DecodedAction* test = comparison.after;
  if (test == nullptr) return nullptr;
  negated = false;
  if (test->action.kind == ActionKind::Not) {
    test = test->after;
    if (test == nullptr) return nullptr;
    negated = true;
    ++steps;
  }
  if (test->action.kind != ActionKind::If || timing.action_count + steps >= ScriptTiming::kActionsPerClockCheck)
    return nullptr;
  return test;
}

// The branch of `test` (branch_test's) on the comparison's truth, the step's
// count taken.
[[gnu::always_inline]] inline void branch_on(ScriptTiming& timing, CodeCursor& cursor, const DecodedAction* test,
                                             std::uint32_t steps, bool negated, bool truth_of_result,
                                             const DecodedAction*& last, bool& branched, bool& linked) {
  timing.action_count += steps;
  last = test;
  branched = negated ? !truth_of_result : truth_of_result;
  if (branched)
    linked = branch_taken(cursor, *test, std::get_if<types::If>(&test->action.payload)->offset) == Step::Linked;
}

template <class Holds>
[[gnu::always_inline]] inline bool compare_and_branch(Activation& activation, Avm1& avm1, ScriptTiming& timing,
                                                      const DecodedAction& decoded, CodeCursor& cursor,
                                                      const DecodedAction*& last, bool& branched, bool& linked,
                                                      Holds holds) {
  std::uint32_t steps = 1;
  bool negated = false;
  const DecodedAction* test = branch_test(timing, decoded, steps, negated);
  if (test == nullptr || avm1.stack_len() < 2) return false;
  const Value* top = avm1.top(2);
  if (!top[0].is_number() || !top[1].is_number()) return false;
  // The truth of the comparison's value: a NaN operand gives Undefined,
  // which is false, as the comparison of doubles itself is.
  const bool truth_of_result = holds(top[0].as_number_unchecked(), top[1].as_number_unchecked());
  avm1.drop(2);
  branch_on(timing, cursor, test, steps, negated, truth_of_result, last, branched, linked);
  return true;
}

// A local register compared with a number written in the code, as compilers
// write a loop's condition: Push of the register and the number, then Less2
// or Greater and the test that branches on it (compare_and_branch's), as one
// step in which the operands never pass through the stack. Nothing is done
// when the form does not apply.
[[gnu::always_inline]] inline bool compare_pushed(Activation& activation, ScriptTiming& timing,
                                                  const DecodedAction& push, CodeCursor& cursor,
                                                  const DecodedAction*& last, bool& branched, bool& linked) {
  const ReadyPushValue* pushed = push.ready_push.data();
  const DecodedAction* comparison = push.after;
  if (pushed[0].kind != ReadyPushValue::Kind::Register || pushed[1].kind != ReadyPushValue::Kind::Constant ||
      !pushed[1].constant.is_number() || comparison == nullptr ||
      (comparison->action.kind != ActionKind::Less2 && comparison->action.kind != ActionKind::Greater))
    return false;
  std::uint32_t steps = 2;
  bool negated = false;
  const DecodedAction* test = branch_test(timing, *comparison, steps, negated);
  const std::span<Value> registers = activation.local_registers();
  if (test == nullptr || pushed[0].number >= registers.size() || !registers[pushed[0].number].is_number())
    return false;
  const double l = registers[pushed[0].number].as_number_unchecked();
  const double r = pushed[1].constant.as_number_unchecked();
  branch_on(timing, cursor, test, steps, negated, comparison->action.kind == ActionKind::Less2 ? l < r : r < l, last,
            branched, linked);
  return true;
}

// Runs the decoded action when a form here applies to it; `kind` is its
// kind (a constant where the run loop has one block per kind, so only that
// kind's form is left), `avm1` the activation's machine and `timing` its
// clock (read once by the run loop). `last` is left as the action run last
// (the decoded one, or the last of a step that ran several).
[[gnu::always_inline]] inline Step run(Activation& activation, Avm1& avm1, ScriptTiming& timing, ActionKind kind,
                                       const DecodedAction& decoded, CodeCursor& cursor, const DecodedAction*& last) {
  const auto ran = [](bool applied) { return applied ? Step::Ran : Step::Declined; };
  const auto stored = [&] [[gnu::always_inline]] { return store_after(activation, avm1, timing, decoded, last); };
  const types::Action& action = decoded.action;
  switch (kind) {
    case ActionKind::Push:
      if (decoded.ready_count == 1 && step_register(activation, avm1, timing, decoded, last)) return Step::Ran;
      if (bool branched = false, linked = false;
          decoded.ready_count == 2 && compare_pushed(activation, timing, decoded, cursor, last, branched, linked))
        return !branched ? Step::Ran : linked ? Step::Linked : Step::Branched;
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
      pop_after_store(avm1, timing, decoded, last);
      return Step::Ran;
    }
    case ActionKind::PushDuplicate: {
      if (avm1.stack_len() == 0) return Step::Declined;
      const Value top = *avm1.top(1);
      avm1.push(top);
      return Step::Ran;
    }
    case ActionKind::Add:
    case ActionKind::Add2: return ran(numbers(avm1, [](double l, double r) { return Value(l + r); }) && stored());
    case ActionKind::Subtract:
      return ran(numbers(avm1, [](double l, double r) { return Value(l - r); }) && stored());
    case ActionKind::Multiply:
      return ran(numbers(avm1, [](double l, double r) { return Value(l * r); }) && stored());
    case ActionKind::Modulo:
      return ran(numbers(avm1, [](double l, double r) { return Value(modulo(l, r)); }) && stored());
    case ActionKind::Divide:
      if (activation.swf_version() <= 4) return Step::Declined;
      return ran(numbers(avm1, [](double l, double r) { return Value(l / r); }));
    case ActionKind::Less2: {
      const auto holds = [](double l, double r) { return l < r; };
      if (bool branched = false, linked = false;
          compare_and_branch(activation, avm1, timing, decoded, cursor, last, branched, linked, holds))
        return !branched ? Step::Ran : linked ? Step::Linked : Step::Branched;
      return ran(numbers(avm1, [](double l, double r) { return less_than(l, r); }));
    }
    case ActionKind::Greater: {
      const auto holds = [](double l, double r) { return r < l; };
      if (bool branched = false, linked = false;
          compare_and_branch(activation, avm1, timing, decoded, cursor, last, branched, linked, holds))
        return !branched ? Step::Ran : linked ? Step::Linked : Step::Branched;
      return ran(numbers(avm1, [](double l, double r) { return less_than(r, l); }));
    }
    case ActionKind::Less: return ran(numbers(avm1, [](double l, double r) { return Value(l < r); }));
    case ActionKind::GetMember: return ran(own_member(activation, avm1));
    case ActionKind::SetMember: return ran(own_store(activation, avm1));
    case ActionKind::GetVariable: return ran(remembered_variable(activation, avm1));
    case ActionKind::SetVariable: return ran(remembered_store(activation, avm1));
    case ActionKind::Increment: return ran(number(avm1, [](double n) { return n + 1; }) && stored());
    case ActionKind::Decrement: return ran(number(avm1, [](double n) { return n - 1; }) && stored());
    default: return Step::Declined;
  }
}

}  // namespace kestrune::avm1::actions::fast

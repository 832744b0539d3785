// The interpreter loop: one handler per operation, each jumping straight to
// the next, over the op list whose stack heights, registers and scope
// indices the verifier's analysis has proven; the script time limit,
// exception dispatch and the operations of control flow, registers,
// constants and returns.
#include <cmath>
#include <cstring>
#include <utility>

#include "core/avm2/activation.hpp"
#include "core/avm2/error_messages.hpp"
#include "coerce_fast.hpp"
#include "copy_slot.hpp"
#include "known_call.hpp"
#include "ops.hpp"

namespace kestrune::avm2 {

namespace {

// A value known to be numeric, as a double.
inline double num(const Value& v) { return v.is_integer() ? static_cast<double>(v.as_integer()) : v.as_number(); }

// Truthiness with the Boolean and int cases inline.
inline bool truthy(const Value& v) {
  if (v.is_bool()) return v.as_bool();
  if (v.is_integer()) return v.as_integer() != 0;
  return v.coerce_to_boolean();
}

[[gnu::cold]] Error stack_error(Context& cx, ErrorId id) { return error::make_error(cx, id); }

// The end of a script whose time or memory ran out, kept out of the loop so
// that its message's temporaries take no room in every interpreter frame.
[[gnu::cold, gnu::noinline]] Result<Value> time_stop(Context& cx) {
  // The error is an internal one, and `run_ops` passes those up without asking its handlers, so no
  // catch block in a script can keep it running past the limit.
  return std::unexpected(Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc)));
}

// What ReturnVoid gives for a declared return type.
Value default_return(const Op& op) {
  // An op without a class belongs to a method with no declared return type, which gives undefined.
  if (!op.ref.object) return Value();
  // A class that is not a builtin is given ScriptGlobal only to reach the default case, null. For
  // Number the int 0 will do, since numeric values may carry either tag here.
  switch (op.object_as<Class>()->builtin_type().value_or(BuiltinType::ScriptGlobal)) {
    case BuiltinType::Void: return Value();
    case BuiltinType::Int:
    case BuiltinType::Uint:
    case BuiltinType::Number: return Value(std::int32_t{0});
    case BuiltinType::Boolean: return Value(false);
    default: return Value::null();
  }
}

}  // namespace

// The pointer leads either into the op's own record or into `storage`, so the caller must keep
// `storage` alive and unchanged for as long as it uses the name. Only a name with a lazy part
// takes operands from the stack.
Result<const Multiname*> Activation::operand_name(const Op& op, std::optional<Multiname>& storage) {
  const Multiname& name = op.object_as<MultinameRecord>()->name;
  if (!name.has_lazy_component()) [[likely]]
    return &name;
  std::optional<Value> name_operand;
  std::optional<Value> ns_operand;
  // The name lies above the namespace on the stack, so it has to be popped first. Swapping these
  // two lines would exchange them when both parts are lazy.
  if (name.flags() & HAS_LAZY_NAME) name_operand = pop();
  if (name.flags() & HAS_LAZY_NS) ns_operand = pop();
  storage = OSTREL_TRY(name.fill_with_runtime_params(cx, ns_operand, name_operand));
  return &*storage;
}

// `at` is the index of the op that failed. Handlers are tried in table order and the first match
// wins, so an inner one must stand before the one around it. No match gives nullopt, and the error
// then leaves the method.
std::optional<std::uint64_t> Activation::find_handler(const Error& error, std::uint64_t at) {
  const Value thrown = error.value();
  for (const ExceptionHandler& h : info_->handlers) {
    // The range includes `from` and excludes `to`: a handler for 4 to 9 covers an error at op 8
    // but not one at op 9.
    if (at < h.from || at >= h.to) continue;
    // A handler without a type catches each value thrown in its range.
    if (!h.catch_type || thrown.is_of_type(*h.catch_type)) return h.target;
  }
  return std::nullopt;
}

// The stack top lives in a local between operations; the out-of-line
// operations see it through `top_`, written before and read after each call.
// (Only the unchecked form is made: the analysis proves what checks did.)
template <bool kChecked>
Result<Value> Activation::run_ops() {
  ScriptTimeLimit& time_limit = cx.avm2.time_limit;
  const Op* const ops = info_->ops.data();
  Value* const regs = regs_;
  // Registers and operands share one array, and `sp` points just past the top operand. The height
  // kept in `top_` therefore counts the registers too, and converting between the two is one
  // addition or subtraction.
  Value* sp = regs + top_;
  // Each jump to `failed` must fill this first, since the code there reads it without a test.
  std::optional<Error> pending;

#define OSTREL_POP() (*--sp)
#define OSTREL_PUSH(v) (*sp++ = (v))
#define OSTREL_TOP(n) (sp[-1 - (n)])
#define OSTREL_OP_TRY(expr)                       \
  do {                                            \
    top_ = static_cast<std::uint32_t>(sp - regs); \
    auto r_ = (expr);                             \
    sp = regs + top_;                             \
    if (!r_) [[unlikely]] {                       \
      pending.emplace(std::move(r_).error());     \
      goto failed;                                \
    }                                             \
  } while (0)
  // ScriptTimeLimit::expired, with the arena loaded only when the clock is
  // read.
#define OSTREL_TIME_CHECK()                                  \
  do {                                                       \
    if (time_limit.count_check()) [[unlikely]]               \
      if (time_limit.read_clock(cx.mc)) return time_stop(cx); \
  } while (0)

  // Each operation ends by jumping straight to the next one's code through
  // this table: one indirect jump per operation, which the branch predictor
  // tells apart by operation, where the switch had one shared jump and a
  // range check.
  static const void* const kTargets[kOpCount] = {
#define OSTREL_AVM2_OP_TARGET(name, operands, pops, pushes, throws) &&L_##name,
      OSTREL_AVM2_OPERATIONS(OSTREL_AVM2_OP_TARGET)
#undef OSTREL_AVM2_OP_TARGET
  };
  // `op` is the operation being run and `next` the one to run after it. `next` is already moved on
  // when a handler starts, so a branch only has to overwrite it, and `op` still names the failing
  // operation if the handler gives up.
  const Op* op = ops;
  const Op* next = ops;
#define OSTREL_CASE(name) L_##name:
#define OSTREL_NEXT()                                   \
  do {                                                  \
    op = next++;                                        \
    goto* kTargets[static_cast<std::size_t>(op->code)]; \
  } while (0)

  OSTREL_NEXT();

  // clang-format off
  // ----- no effect -----
  OSTREL_CASE(Bkpt)
  OSTREL_CASE(BkptLine)
  OSTREL_CASE(CoerceA)
  OSTREL_CASE(Debug)
  OSTREL_CASE(DebugFile)
  OSTREL_CASE(DebugLine)
  OSTREL_CASE(Nop)
  OSTREL_CASE(Timestamp) OSTREL_NEXT();

  // ----- control flow -----
  OSTREL_CASE(Jump)
    OSTREL_TIME_CHECK();
    // The target is an index into `ops`, not a distance from this op. The clock is checked before
    // branching, taken or not, so that a loop closed by a branch can be stopped.
    next = ops + op->index;
    OSTREL_NEXT();
  OSTREL_CASE(PopJump)
    OSTREL_TIME_CHECK();
    // The operand is dropped unread: this is a Pop and a Jump in one op.
    --sp;
    next = ops + op->index;
    OSTREL_NEXT();
  OSTREL_CASE(IfTrue)
    OSTREL_TIME_CHECK();
    // The condition leaves the stack whether or not the branch is taken, so both paths go on with
    // the same height.
    if (truthy(OSTREL_POP())) next = ops + op->index;
    OSTREL_NEXT();
  OSTREL_CASE(IfFalse)
    OSTREL_TIME_CHECK();
    if (!truthy(OSTREL_POP())) next = ops + op->index;
    OSTREL_NEXT();
  OSTREL_CASE(LookupSwitch) {
    OSTREL_TIME_CHECK();
    const LookupTable& table = info_->tables[op->index];
    // A non-numeric index (the verifier cannot promise an int) takes the default.
    const std::optional<std::int32_t> index = arith::switch_index(OSTREL_POP());
    // An index below zero or past the table also takes the default. With three cases, 2 picks the
    // last one, while 3 and -1 go to the default. The sign is tested before the cast, which would
    // turn -1 into a huge index.
    next = ops + (index && *index >= 0 && static_cast<std::size_t>(*index) < table.cases.size()
             ? table.cases[static_cast<std::size_t>(*index)]
             : table.default_target);
    OSTREL_NEXT();
  }
  OSTREL_CASE(ReturnValue) {
    Value v = OSTREL_POP();
    // The tests run from cheap to costly. A value whose tag equals the one stored in the op needs
    // no work, nor does one that already fits the class. Only the rest is converted, which can
    // fail. Without a class in the op the value is returned as it is.
    if (op->ref.object && static_cast<std::uint8_t>(v.tag()) != op->a &&
        !coerces_to_itself(v, op->object_as<Class>())) {
      auto coerced = v.coerce_to_type(cx, op->object_as<Class>());
      if (!coerced) [[unlikely]] {
        // `op` still stands at the return, so a handler of this same method that covers it can
        // catch the failed conversion.
        pending.emplace(std::move(coerced).error());
        goto failed;
      }
      v = *coerced;
    }
    return v;
  }
  OSTREL_CASE(ReturnVoid) return default_return(*op);
  // `sp` need not be saved before the jump: `failed` resets it to the base of the operand stack if
  // a handler is found, and otherwise the method ends.
  OSTREL_CASE(Throw) pending.emplace(Error::from_value(cx, OSTREL_POP())); goto failed;

  // ----- registers and the operand stack -----
  OSTREL_CASE(GetLocal) copy_slot(*sp++, regs[op->a]); OSTREL_NEXT();
  OSTREL_CASE(GetLocal2)
    copy_slot(sp[0], regs[op->a]);
    // Two GetLocal operations in one: the register in `a` goes below and the one in `index` ends
    // on top, as if they had been pushed in that order.
    copy_slot(sp[1], regs[op->index]);
    sp += 2;
    OSTREL_NEXT();
  OSTREL_CASE(SetLocal)
    --sp;
    copy_slot(regs[op->a], *sp);
    OSTREL_NEXT();
  // Unlike SetLocal, this leaves the value on the stack for the operation that follows.
  OSTREL_CASE(StoreLocal) copy_slot(regs[op->a], OSTREL_TOP(0)); OSTREL_NEXT();
  OSTREL_CASE(Kill) regs[op->a] = Value(); OSTREL_NEXT();
  OSTREL_CASE(Pop) --sp; OSTREL_NEXT();
  OSTREL_CASE(Dup)
    copy_slot(sp[0], sp[-1]);
    ++sp;
    OSTREL_NEXT();
  OSTREL_CASE(Swap) std::swap(OSTREL_TOP(0), OSTREL_TOP(1)); OSTREL_NEXT();
  OSTREL_CASE(PushDouble) OSTREL_PUSH(Value(op->number())); OSTREL_NEXT();
  OSTREL_CASE(PushInt) OSTREL_PUSH(Value(op->int_value())); OSTREL_NEXT();
  // The operand goes through `from_u32` because a value above 2147483647 does not fit the int tag
  // that PushInt uses.
  OSTREL_CASE(PushUint) OSTREL_PUSH(Value::from_u32(op->a)); OSTREL_NEXT();
  OSTREL_CASE(PushString) OSTREL_PUSH(Value(info_->strings[op->index])); OSTREL_NEXT();
  OSTREL_CASE(PushTrue) OSTREL_PUSH(Value(true)); OSTREL_NEXT();
  OSTREL_CASE(PushFalse) OSTREL_PUSH(Value(false)); OSTREL_NEXT();
  OSTREL_CASE(PushNull) OSTREL_PUSH(Value::null()); OSTREL_NEXT();
  OSTREL_CASE(PushUndefined) OSTREL_PUSH(Value()); OSTREL_NEXT();
  OSTREL_CASE(PushNamespace)
    OSTREL_PUSH(Value(Object(NamespaceObject::from_namespace(cx, info_->namespaces[op->index]))));
    OSTREL_NEXT();

  // ----- scopes -----
  OSTREL_CASE(PushScope)
  OSTREL_CASE(PushWith) {
    const Value v = OSTREL_TOP(0);
    // An object is pushed as a scope at once, and the flag marks the scope of a `with`. Anything
    // else is left on the stack for `push_scope`, which finds its operand there.
    if (v.is_object()) [[likely]] {
      --sp;
      cx.avm2.scopes.push(v, op->code == OpCode::PushWith);
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::push_scope(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(PopScope)
    // The analysis keeps every path above this activation's own scopes.
    cx.avm2.scopes.pop();
    OSTREL_NEXT();
  OSTREL_CASE(GetScopeObject) OSTREL_OP_TRY(Ops::get_scope_object(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(GetOuterScope) OSTREL_OP_TRY(Ops::get_outer_scope(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(Dxns) default_xml_namespace = info_->strings[op->index]; OSTREL_NEXT();
  OSTREL_CASE(DxnsLate) OSTREL_OP_TRY(Ops::dxns_late(*this, *op)); OSTREL_NEXT();

  // ----- hot arithmetic with the int and Number cases inline -----
  OSTREL_CASE(Add) {
    // `a` refers to the slot the result will take and `b` is a copy of the top. Each inline case
    // writes over the left operand and drops the right one, while the slow call needs both still
    // in place.
    Value& a = OSTREL_TOP(1);
    const Value b = OSTREL_TOP(0);
    if (a.is_integer() && b.is_integer()) {
      std::int32_t sum;
      // The sum goes to a separate variable, so the operands are intact if it overflows and can be
      // added again as doubles: 2147483647 + 1 gives the Number 2147483648, not a wrapped int.
      if (!__builtin_add_overflow(a.as_integer(), b.as_integer(), &sum)) a = Value(sum);
      else a = Value(static_cast<double>(a.as_integer()) + b.as_integer());
      --sp;
      OSTREL_NEXT();
    }
    // A mix of int and Number is handled here too, since `num` widens either. Strings and objects
    // are left to the slow path, where an operand may have to be converted and the operation may
    // fail.
    if (a.is_numeric() && b.is_numeric()) {
      a = Value(num(a) + num(b));
      --sp;
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::arithmetic(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(Subtract) {
    Value& a = OSTREL_TOP(1);
    const Value b = OSTREL_TOP(0);
    if (a.is_integer() && b.is_integer()) {
      std::int32_t diff;
      // As in Add, a result out of int range becomes a Number: -2147483648 - 1 gives -2147483649.
      // Only pairs of ints are handled inline here, and a Number on either side takes the call.
      if (!__builtin_sub_overflow(a.as_integer(), b.as_integer(), &diff)) a = Value(diff);
      else a = Value(static_cast<double>(a.as_integer()) - b.as_integer());
      --sp;
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::arithmetic(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(LessThan) {
    Value& a = OSTREL_TOP(1);
    const Value b = OSTREL_TOP(0);
    if (a.is_integer() && b.is_integer()) {
      a = Value(a.as_integer() < b.as_integer());
      --sp;
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::compare(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(Multiply) {
    Value& a = OSTREL_TOP(1);
    const Value b = OSTREL_TOP(0);
    if (a.is_integer() && b.is_integer()) {
      // The product of two 32-bit ints always fits in 64 bits, so it can be formed first and its
      // range tested afterwards.
      const std::int64_t p = std::int64_t{a.as_integer()} * b.as_integer();
      // Zero is left out because an int has no sign for it: -5 * 0 must give -0, which the double
      // multiplication below produces. A product such as 65536 * 65536 is out of range and also
      // goes there, giving 4294967296.
      if (p != 0 && p >= INT32_MIN && p <= INT32_MAX) {
        a = Value(static_cast<std::int32_t>(p));
        --sp;
        OSTREL_NEXT();
      }
    }
    if (a.is_numeric() && b.is_numeric()) {
      a = Value(num(a) * num(b));
      --sp;
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::arithmetic(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(Modulo) {
    Value& a = OSTREL_TOP(1);
    const Value b = OSTREL_TOP(0);
    // Two ints are widened as well and go through `arith::modulo`. An integer `%` could not be
    // used on them untested, as it is undefined in C++ for a divisor of 0.
    if (a.is_numeric() && b.is_numeric()) {
      a = Value(arith::modulo(num(a), num(b)));
      --sp;
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::arithmetic(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(Increment)
  OSTREL_CASE(Decrement) {
    Value& v = OSTREL_TOP(0);
    const std::int32_t step = op->code == OpCode::Increment ? 1 : -1;
    if (v.is_integer()) {
      std::int32_t r;
      // At the ends of the int range the step turns the value into a Number: 2147483647 becomes
      // 2147483648. The operand is replaced in its slot, so the height stays as it was.
      if (!__builtin_add_overflow(v.as_integer(), step, &r)) v = Value(r);
      else v = Value(static_cast<double>(v.as_integer()) + step);
      OSTREL_NEXT();
    }
    if (v.is_number()) {
      v = arith::normalized(v.as_number() + step);
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::arithmetic(*this, *op));
    OSTREL_NEXT();
  }
  // Apart, so that neither tests which it is.
  OSTREL_CASE(IncLocalI) {
    Value& r = regs[op->a];
    if (r.is_integer()) {
      // Here the result stays an int and wraps, so 2147483647 becomes -2147483648. The addition is
      // done unsigned because signed overflow is undefined in C++.
      r = Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.as_integer()) + 1u));
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::local_step(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(DecLocalI) {
    Value& r = regs[op->a];
    if (r.is_integer()) {
      // Wraps at the other end: -2147483648 becomes 2147483647. A register that holds no int goes
      // to `local_step`.
      r = Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.as_integer()) - 1u));
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::local_step(*this, *op));
    OSTREL_NEXT();
  }
  // Arithmetic with a constant int right operand: the inline cases of the
  // two-operand forms above; the rest pushes the constant and runs those.
  // The result replaces the operand, or goes to a register when the op
  // took the SetLocal after it.
#define OSTREL_INT_OPERAND_RESULT(v) \
  do {                               \
    const Value r_ = (v);            \
    if (op->flag) {                  \
      OSTREL_TOP(0) = r_;            \
    } else {                         \
      regs[op->b] = r_;              \
      --sp;                          \
    }                                \
    OSTREL_NEXT();                   \
  } while (0)
  OSTREL_CASE(AddInt) {
    const Value& a = OSTREL_TOP(0);
    const std::int32_t k = op->int_value();
    if (a.is_integer()) {
      std::int32_t sum;
      // The result macro ends by jumping to the next operation, so the line after it runs only
      // when the sum has overflowed. It also takes its argument into a local before writing, since
      // `a` refers to the very slot that may be overwritten.
      if (!__builtin_add_overflow(a.as_integer(), k, &sum)) OSTREL_INT_OPERAND_RESULT(Value(sum));
      OSTREL_INT_OPERAND_RESULT(Value(static_cast<double>(a.as_integer()) + k));
    }
    if (a.is_number()) OSTREL_INT_OPERAND_RESULT(Value(a.as_number() + k));
    goto int_operand_slow;
  }
  OSTREL_CASE(SubtractInt) {
    const Value& a = OSTREL_TOP(0);
    const std::int32_t k = op->int_value();
    if (a.is_integer()) {
      std::int32_t diff;
      // Overflow falls through to the double subtraction on the next line, where -2147483648 with
      // a constant of 1 gives the Number -2147483649.
      if (!__builtin_sub_overflow(a.as_integer(), k, &diff)) OSTREL_INT_OPERAND_RESULT(Value(diff));
      OSTREL_INT_OPERAND_RESULT(Value(static_cast<double>(a.as_integer()) - k));
    }
    if (a.is_number()) OSTREL_INT_OPERAND_RESULT(Value(a.as_number() - k));
    goto int_operand_slow;
  }
  OSTREL_CASE(MultiplyInt) {
    const Value& a = OSTREL_TOP(0);
    const std::int32_t k = op->int_value();
    if (a.is_integer()) {
      const std::int64_t p = std::int64_t{a.as_integer()} * k;
      // The same two exceptions as in Multiply: 0 times a constant of -3 must be -0, and a product
      // out of int range must be a Number. Both fall through to the double multiplication.
      if (p != 0 && p >= INT32_MIN && p <= INT32_MAX) OSTREL_INT_OPERAND_RESULT(Value(static_cast<std::int32_t>(p)));
    }
    // The test is for any numeric value, not only a Number, because ints whose product was turned
    // down above arrive here as well.
    if (a.is_numeric()) OSTREL_INT_OPERAND_RESULT(Value(num(a) * k));
    goto int_operand_slow;
  }
  OSTREL_CASE(ModuloInt) {
    const Value& a = OSTREL_TOP(0);
    const std::int32_t k = op->int_value();
    // An integral Number dividend in int range by a positive divisor: the
    // 32-bit remainder arith::modulo would take, without its range checks
    // of the divisor.
    if (a.is_number() && k > 0) {
      const double x = a.as_number();
      // The range is tested before the cast, as converting a double that does not fit an int is
      // undefined. NaN fails both comparisons and so stays out too.
      if (x >= -2147483648.0 && x <= 2147483647.0) {
        const auto xi = static_cast<std::int32_t>(x);
        // Only a dividend without a fraction survives the round trip: 7.5 becomes 7, differs from
        // `x`, and is left to `arith::modulo`.
        if (xi == x) {
          const std::int32_t r = xi % k;
          // The remainder has the sign of the dividend, and for zero that sign has to be put back
          // by hand: -6.0 by 4 gives -2, but -8.0 by 4 leaves an int 0 and must give -0.
          OSTREL_INT_OPERAND_RESULT(Value(r == 0 ? std::copysign(0.0, x) : static_cast<double>(r)));
        }
      }
    }
    // Int dividends come here too, since the shortcut above takes only Numbers, as do divisors of
    // zero or below.
    if (a.is_numeric()) OSTREL_INT_OPERAND_RESULT(Value(arith::modulo(num(a), k)));
    goto int_operand_slow;
  }
#undef OSTREL_INT_OPERAND_RESULT
  int_operand_slow: {
    // The constant goes on top of the left operand, which is still in its slot, so the stack looks
    // as it would before the two-operand form.
    OSTREL_PUSH(Value(op->int_value()));
    // This op carries only the code that `arithmetic` goes by. `op` itself is not changed, so an
    // error is still placed at the combined operation when handlers are searched.
    const Op two_operands = Op::make(op->code == OpCode::AddInt        ? OpCode::Add
                                     : op->code == OpCode::SubtractInt ? OpCode::Subtract
                                     : op->code == OpCode::MultiplyInt ? OpCode::Multiply
                                                                       : OpCode::Modulo);
    OSTREL_OP_TRY(Ops::arithmetic(*this, two_operands));
    // With the flag set the result stays on the stack as it is. Otherwise it moves to the register
    // in `b`, the same choice the inline cases make.
    if (!op->flag) {
      --sp;
      copy_slot(regs[op->b], *sp);
    }
    OSTREL_NEXT();
  }
  // A register compared with a constant int and branched on, checking the
  // clock as the branch did. Numbers compare as the comparison's numeric
  // case does (NaN: false either way); the rest pushes both and compares.
#define OSTREL_LOCAL_COMPARE_BRANCH(name, cmp)                         \
  OSTREL_CASE(name) {                                                   \
    const Value& v = regs[op->b];                                       \
    const std::int32_t k = op->int_value();                             \
    bool holds;                                                         \
    if (v.is_integer()) [[likely]] holds = v.as_integer() cmp k;        \
    else if (v.is_number()) holds = v.as_number() cmp k;                \
    else goto local_compare_slow;                                       \
    OSTREL_TIME_CHECK();                                                \
    if (holds == op->flag) next = ops + op->index;                      \
    OSTREL_NEXT();                                                      \
  }
  // `flag` is the outcome on which to jump, so one operation serves a test and its negation. For a
  // register holding NaN, `< 10` is false: with the flag false the branch is taken, with it true
  // it is not.
  OSTREL_LOCAL_COMPARE_BRANCH(IfLocalLessThanInt, <)
  OSTREL_LOCAL_COMPARE_BRANCH(IfLocalLessEqualsInt, <=)
  OSTREL_LOCAL_COMPARE_BRANCH(IfLocalGreaterThanInt, >)
  OSTREL_LOCAL_COMPARE_BRANCH(IfLocalGreaterEqualsInt, >=)
#undef OSTREL_LOCAL_COMPARE_BRANCH
  local_compare_slow: {
    // Reached before the clock has been checked, so the check below is the only one for this
    // operation. The register is copied to the stack and keeps its value.
    copy_slot(*sp++, regs[op->b]);
    OSTREL_PUSH(Value(op->int_value()));
    const Op compare = Op::make(op->code == OpCode::IfLocalLessThanInt     ? OpCode::LessThan
                                : op->code == OpCode::IfLocalLessEqualsInt ? OpCode::LessEquals
                                : op->code == OpCode::IfLocalGreaterThanInt ? OpCode::GreaterThan
                                                                            : OpCode::GreaterEquals);
    OSTREL_OP_TRY(Ops::compare(*this, compare));
    // Taking the answer off brings the stack back to its height before the operation, as in the
    // inline case, which does not touch the stack.
    const bool holds = truthy(OSTREL_POP());
    OSTREL_TIME_CHECK();
    if (holds == op->flag) next = ops + op->index;
    OSTREL_NEXT();
  }
  // These have no inline case. They share one routine, which gets the whole op and can tell them
  // apart by its code.
  OSTREL_CASE(AddI)
  OSTREL_CASE(BitAnd)
  OSTREL_CASE(BitNot)
  OSTREL_CASE(BitOr)
  OSTREL_CASE(BitXor)
  OSTREL_CASE(DecrementI)
  OSTREL_CASE(Divide)
  OSTREL_CASE(IncrementI)
  OSTREL_CASE(LShift)
  OSTREL_CASE(MultiplyI)
  OSTREL_CASE(Negate)
  OSTREL_CASE(NegateI)
  OSTREL_CASE(RShift)
  OSTREL_CASE(SubtractI)
  OSTREL_CASE(Sxi1)
  OSTREL_CASE(Sxi16)
  OSTREL_CASE(Sxi8)
  OSTREL_CASE(URShift) OSTREL_OP_TRY(Ops::arithmetic(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(IncLocal)
  OSTREL_CASE(DecLocal) OSTREL_OP_TRY(Ops::local_step(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(Equals)
  OSTREL_CASE(StrictEquals)
  OSTREL_CASE(GreaterEquals)
  OSTREL_CASE(GreaterThan)
  OSTREL_CASE(LessEquals)
  OSTREL_CASE(Not) OSTREL_OP_TRY(Ops::compare(*this, *op)); OSTREL_NEXT();
  // Conversions of values that already have the type asked for.
  OSTREL_CASE(CoerceD) {
    Value& v = OSTREL_TOP(0);
    // A Number is left alone. The int case below needs no range test, as a double holds each
    // 32-bit int exactly.
    if (v.is_number()) OSTREL_NEXT();
    if (v.is_integer()) {
      v = Value(static_cast<double>(v.as_integer()));
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::convert(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(Coerce) {
    const Value& v = OSTREL_TOP(0);
    // A value that already fits the class stays in its slot. Only the others are handed to
    // `convert`, which may fail.
    if (coerces_to_itself(v, op->object_as<Class>())) OSTREL_NEXT();
    OSTREL_OP_TRY(Ops::convert(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(CoerceB)
  OSTREL_CASE(CoerceDSwapPop)
  OSTREL_CASE(CoerceI)
  OSTREL_CASE(CoerceISwapPop)
  OSTREL_CASE(CoerceO)
  OSTREL_CASE(CoerceS)
  OSTREL_CASE(CoerceU)
  OSTREL_CASE(CoerceUSwapPop)
  OSTREL_CASE(ConvertO)
  OSTREL_CASE(ConvertS)
  OSTREL_CASE(TypeOf)
  OSTREL_CASE(EscXAttr)
  OSTREL_CASE(EscXElem)
  OSTREL_CASE(CoerceSwapPop)
  OSTREL_CASE(AsType)
  OSTREL_CASE(IsType) OSTREL_OP_TRY(Ops::convert(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(Lf32)
  OSTREL_CASE(Lf64)
  OSTREL_CASE(Li16)
  OSTREL_CASE(Li32)
  OSTREL_CASE(Li8)
  OSTREL_CASE(Sf32)
  OSTREL_CASE(Sf64)
  OSTREL_CASE(Si16)
  OSTREL_CASE(Si32)
  OSTREL_CASE(Si8) OSTREL_OP_TRY(Ops::domain_memory(*this, *op)); OSTREL_NEXT();

  // ----- names, properties and slots -----
  OSTREL_CASE(FindProperty) OSTREL_OP_TRY(Ops::find_property(*this, *op, false)); OSTREL_NEXT();
  // The last argument is all that sets this apart from FindProperty: the lookup is the same
  // routine in its strict form.
  OSTREL_CASE(FindPropStrict) OSTREL_OP_TRY(Ops::find_property(*this, *op, true)); OSTREL_NEXT();
  OSTREL_CASE(FindDef) OSTREL_OP_TRY(Ops::find_def(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(GetScriptGlobals) OSTREL_OP_TRY(Ops::get_script_globals(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(GetPropertyStatic) OSTREL_OP_TRY(Ops::get_property_static(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(GetProperty) OSTREL_OP_TRY(Ops::get_property(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(GetPropertyFast) OSTREL_OP_TRY(Ops::get_property_fast(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(SetPropertyStatic) OSTREL_OP_TRY(Ops::set_property_static(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(SetProperty) OSTREL_OP_TRY(Ops::set_property(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(SetPropertyFast) OSTREL_OP_TRY(Ops::set_property_fast(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(InitProperty) OSTREL_OP_TRY(Ops::init_property(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(DeleteProperty) OSTREL_OP_TRY(Ops::delete_property(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(GetSuper) OSTREL_OP_TRY(Ops::get_super(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(SetSuper) OSTREL_OP_TRY(Ops::set_super(*this, *op)); OSTREL_NEXT();
  // Slots of an object within its slot count are read and written here;
  // the rest (primitives, null, coercions) fail or convert out of line.
  OSTREL_CASE(GetSlot) {
    Value& v = OSTREL_TOP(0);
    if (v.is_object()) [[likely]] {
      const Object o = v.as_object();
      // The count belongs to the object met at run time, and the index is tested against it before
      // the read. An index outside it leaves the receiver on the stack for `get_slot` in Ops.
      if (op->index < o->slot_count()) [[likely]] {
        v = o->get_slot(static_cast<std::uint32_t>(op->index));
        OSTREL_NEXT();
      }
    }
    OSTREL_OP_TRY(Ops::get_slot(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(SetSlotI)
  OSTREL_CASE(SetSlotNoCoerce) {
    const Value& receiver = OSTREL_TOP(1);
    const Value& value = OSTREL_TOP(0);
    // SetSlotNoCoerce stores any value as it is, while SetSlotI may do so only if the value
    // already has the int tag. A Number meant for an int slot takes the slow path instead.
    if (receiver.is_object() && (op->code == OpCode::SetSlotNoCoerce || value.is_integer())) [[likely]] {
      const Object o = receiver.as_object();
      if (op->index < o->slot_count()) [[likely]] {
        ScriptObject::set_slot(cx.mc, o, static_cast<std::uint32_t>(op->index), value);
        // Dropped only after the store, since `receiver` and `value` refer to these two stack
        // slots.
        sp -= 2;
        OSTREL_NEXT();
      }
    }
    OSTREL_OP_TRY(Ops::set_slot(*this, *op));
    OSTREL_NEXT();
  }
  // Has no inline case because its value may need converting to the type of the slot first.
  OSTREL_CASE(SetSlot) OSTREL_OP_TRY(Ops::set_slot(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(SetGlobalSlot) OSTREL_OP_TRY(Ops::set_global_slot(*this, *op)); OSTREL_NEXT();

  // ----- calls and construction -----
  OSTREL_CASE(Call) OSTREL_OP_TRY(Ops::call(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(CallProperty)
  OSTREL_CASE(CallPropLex)
  OSTREL_CASE(CallPropVoid) OSTREL_OP_TRY(Ops::call_property(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(CallSuper) OSTREL_OP_TRY(Ops::call_super(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(CallMethod) {
    // The receiver lies under its arguments, so `base` is its slot: with two arguments it is three
    // below `sp`.
    Value* const base = sp - op->a - 1;
    // A callee without an entry means that this receiver has no direct call. Nothing has been
    // popped by then, so `call_method` finds the receiver and arguments where it expects them.
    if (const KnownCallee known = known_callee(cx, base, op->a, static_cast<std::uint32_t>(op->index));
        known.entry) [[likely]] {
      {
        // Called without the usual macro because the height afterwards is known from `base` and
        // need not be read back from `top_`. The inner block ends the life of `result` before the
        // jump to the next operation.
        Result<Value> result = call_known(cx, known, base, op->a);
        if (!result) [[unlikely]] {
          pending.emplace(std::move(result).error());
          goto failed;
        }
        // Sets aside the receiver and all arguments at once. The result then takes the receiver's
        // slot, or is discarded when the flag is clear.
        sp = base;
        if (op->flag) *sp++ = *result;
      }
      OSTREL_NEXT();
    }
    OSTREL_OP_TRY(Ops::call_method(*this, *op));
    OSTREL_NEXT();
  }
  OSTREL_CASE(CallNative) OSTREL_OP_TRY(Ops::call_native(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(CallStatic) OSTREL_OP_TRY(Ops::call_static(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(Construct) OSTREL_OP_TRY(Ops::construct(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(ConstructProp) OSTREL_OP_TRY(Ops::construct_prop(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(ConstructSlot) OSTREL_OP_TRY(Ops::construct_slot(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(ConstructSuper) OSTREL_OP_TRY(Ops::construct_super(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(ApplyType) OSTREL_OP_TRY(Ops::apply_type(*this, *op)); OSTREL_NEXT();

  // ----- objects -----
  OSTREL_CASE(NewClass) OSTREL_OP_TRY(Ops::new_class(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(NewFunction) OSTREL_OP_TRY(Ops::new_function(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(NewActivation) OSTREL_OP_TRY(Ops::new_activation(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(NewCatch) OSTREL_OP_TRY(Ops::new_catch(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(NewObject) OSTREL_OP_TRY(Ops::new_object(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(NewArray) OSTREL_OP_TRY(Ops::new_array(*this, *op)); OSTREL_NEXT();

  // ----- types -----
  OSTREL_CASE(AsTypeLate)
  OSTREL_CASE(IsTypeLate) OSTREL_OP_TRY(Ops::type_late(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(InstanceOf) OSTREL_OP_TRY(Ops::instance_of(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(CheckFilter) OSTREL_OP_TRY(Ops::check_filter(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(GetDescendants) OSTREL_OP_TRY(Ops::get_descendants(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(In) OSTREL_OP_TRY(Ops::in(*this, *op)); OSTREL_NEXT();

  // ----- enumeration -----
  OSTREL_CASE(HasNext) OSTREL_OP_TRY(Ops::has_next(*this, *op)); OSTREL_NEXT();
  OSTREL_CASE(HasNext2) OSTREL_OP_TRY(Ops::has_next2(*this, *op)); OSTREL_NEXT();
  // One routine serves both, and the op's code says whether the name or the value is wanted.
  OSTREL_CASE(NextName)
  OSTREL_CASE(NextValue) OSTREL_OP_TRY(Ops::next_name_or_value(*this, *op)); OSTREL_NEXT();
  // clang-format on

failed:
  // Internal errors skip the handlers and leave each activation in turn, since a caller that
  // receives one comes through here as well.
  if (pending->is_internal()) return std::unexpected(std::move(*pending));
  if (auto target = find_handler(*pending, static_cast<std::uint64_t>(op - ops))) {
    // A method without operand-stack room cannot hold the thrown value.
    if (stack_base_ >= length_) return std::unexpected(stack_error(cx, ErrorId::StackOverflow));
    // The value is taken out before `pending` is emptied, as the reset destroys the error that
    // holds it.
    const Value thrown = pending->value();
    pending.reset();
    // A handler starts with an empty operand stack that holds only the thrown value, however deep
    // the stack was at the failure. The registers lie below the base and keep what they held.
    sp = regs + stack_base_;
    OSTREL_PUSH(thrown);
    // Scopes pushed before the failure were not popped by their own operations, so they are cut
    // back to where this activation's scopes begin. The handler must push again those it needs.
    cx.avm2.scopes.truncate(scope_base);
    next = ops + *target;
    OSTREL_NEXT();
  }
  // With no handler the error becomes the result of this call, and the caller's own loop searches
  // its handlers for it.
  return std::unexpected(std::move(*pending));
#undef OSTREL_CASE
#undef OSTREL_NEXT
#undef OSTREL_POP
#undef OSTREL_PUSH
#undef OSTREL_TOP
#undef OSTREL_OP_TRY
#undef OSTREL_TIME_CHECK
}

// The template's body is in this file, so the one form in use is instantiated here by name.
template Result<Value> Activation::run_ops<false>();

Result<Value> Activation::run_actions_checked(bool expired) {
  // Tested before anything else, so a script out of time does not run even the first op of another
  // method.
  if (expired) return time_stop(cx);
  // Rewrites that took facts from the saved chain hold under chains of the
  // same classes only.
  if (info_->outer_classes) info_ = OSTREL_TRY(verify::body_for_chain(cx, method, outer));
  // The analysis has proven every op's pops and pushes, register and scope
  // index; the loop runs without checks of its own. A height the window
  // cannot hold would be the verifier's fault, refused here all the same.
  const std::optional<std::uint32_t> proven = info_->proven_height;
  // The height counts operands above the registers, so it is compared with what the window has
  // left over them. With a length of 20 and a base of 12, a height of 8 is accepted and 9 is
  // refused. A body without a proven height is refused as well, because the loop depends on that
  // proof.
  if (!proven || *proven > length_ - stack_base_) return std::unexpected(stack_error(cx, ErrorId::StackOverflow));
  return run_ops<false>();
}

}  // namespace kestrune::avm2

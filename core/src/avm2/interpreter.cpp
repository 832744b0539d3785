// The interpreter loop: one switch over the op list, the stack checks every
// operation passes first, the script time limit, exception dispatch and the
// operations of control flow, registers, constants and returns.
#include <cmath>
#include <cstring>
#include <utility>

#include "core/avm2/activation.hpp"
#include "core/avm2/error_messages.hpp"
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

// Copies a value between stack slots word by word. The operations store a
// value's tag and payload apart; a load of the whole 16 bytes right after
// cannot be served from those stores and waits for them to reach the cache,
// while two word loads are served at once. (The empty asm keeps the
// compiler from joining the two words into one wide move.)
inline void copy_slot(Value& to, const Value& from) {
  std::uint64_t words[2];
  const auto* src = reinterpret_cast<const unsigned char*>(&from);
  auto* dst = reinterpret_cast<unsigned char*>(&to);
  std::memcpy(&words[0], src, 8);
  std::memcpy(&words[1], src + 8, 8);
  asm("" : "+r"(words[0]), "+r"(words[1]));
  std::memcpy(dst, &words[0], 8);
  std::memcpy(dst + 8, &words[1], 8);
}

constexpr std::string_view kTimeoutMessage =
    "A script in this movie has taken too long to execute and has been terminated.";

[[gnu::cold]] Error stack_error(Context& cx, std::uint32_t id) {
  return error::make_error(cx, id, ErrorClassRole::VerifyError);
}

// What ReturnVoid gives for a declared return type.
Value default_return(const Op& op) {
  if (!op.ref.object) return Value();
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

Result<const Multiname*> Activation::operand_name(const Op& op, std::optional<Multiname>& storage) {
  const Multiname& name = op.object_as<MultinameRecord>()->name;
  if (!name.has_lazy_component()) [[likely]]
    return &name;
  std::optional<Value> name_operand;
  std::optional<Value> ns_operand;
  if (name.flags() & HAS_LAZY_NAME) name_operand = pop();
  if (name.flags() & HAS_LAZY_NS) ns_operand = pop();
  storage = OSTREL_TRY(name.fill_with_runtime_params(cx, ns_operand, name_operand));
  return &*storage;
}

std::optional<std::uint64_t> Activation::find_handler(const Error& error, std::uint64_t at) {
  const Value thrown = error.value();
  for (const ExceptionHandler& h : info_->handlers) {
    if (at < h.from || at >= h.to) continue;
    if (!h.catch_type || thrown.is_of_type(*h.catch_type)) return h.target;
  }
  return std::nullopt;
}

// The stack top lives in a local between operations; the out-of-line
// operations see it through `top_`, written before and read after each call.
template <bool kChecked>
[[gnu::optimize("no-crossjumping")]] Result<Value> Activation::run_ops() {
  ScriptTimeLimit& time_limit = cx.avm2.time_limit;
  const Op* const ops = info_->ops.data();
  [[maybe_unused]] const std::uint64_t count = info_->ops.size();
  Value* const regs = regs_;
  Value* sp = regs + top_;
  std::uint64_t pc = 0;
  std::optional<Error> pending;

#define POP() (*--sp)
#define PUSH(v) (*sp++ = (v))
#define TOP(n) (sp[-1 - (n)])
#define OP_TRY(expr)                                   \
  do {                                                 \
    top_ = static_cast<std::uint32_t>(sp - regs);      \
    auto r_ = (expr);                                  \
    sp = regs + top_;                                  \
    if (!r_) [[unlikely]] {                            \
      pending.emplace(std::move(r_).error());          \
      goto failed;                                     \
    }                                                  \
  } while (0)
#define TIME_CHECK()                                                                 \
  do {                                                                               \
    if (time_limit.expired()) [[unlikely]]                                           \
      return std::unexpected(Error::internal_from_str(kTimeoutMessage));            \
  } while (0)

  // Each operation ends with its own jump to the next one's code, so that
  // the branch predictor sees one jump per operation, not one for all. The
  // checked loop keeps one entry, where the checks run.
  static constexpr const void* kTargets[kOpCount] = {
#define KESTRUNE_AVM2_OP_TARGET(name, operands, pops, pushes, throws) &&op_##name,
      KESTRUNE_AVM2_OPERATIONS(KESTRUNE_AVM2_OP_TARGET)
#undef KESTRUNE_AVM2_OP_TARGET
  };
#define CASE(name) \
  case OpCode::name: \
  op_##name:
#define NEXT()                                                      \
  do {                                                              \
    if constexpr (kChecked) goto next;                              \
    ip = ops + pc++;                                                \
    goto* kTargets[static_cast<std::size_t>(ip->code)];             \
  } while (0)

  const Op* ip = nullptr;
next:
  if constexpr (kChecked) {
    if (pc >= count) [[unlikely]]
      base::fatal("Running past the last operation of a verified method");
  }
  ip = ops + pc++;
  if constexpr (kChecked) {
    // Every operation's pops and pushes stay inside the window.
    const std::uint64_t height = static_cast<std::uint64_t>(sp - regs) - stack_base_;
    const std::uint32_t pops = op_pops(*ip);
    if (height < pops) [[unlikely]] {
      pending.emplace(stack_error(cx, 1024));
      goto failed;
    }
    if (static_cast<std::uint64_t>(sp - regs) - pops + op_pushes(*ip) > length_) [[unlikely]] {
      pending.emplace(stack_error(cx, 1023));
      goto failed;
    }
  }
  switch (ip->code) {
    // ----- no effect -----
    CASE(Bkpt)
    CASE(BkptLine)
    CASE(CoerceA)
    CASE(Debug)
    CASE(DebugFile)
    CASE(DebugLine)
    CASE(Nop)
    CASE(Timestamp)
      NEXT();

    // ----- control flow -----
    CASE(Jump)
      TIME_CHECK();
      pc = ip->index;
      NEXT();
    CASE(PopJump)
      TIME_CHECK();
      --sp;
      pc = ip->index;
      NEXT();
    CASE(IfTrue)
      TIME_CHECK();
      if (truthy(POP())) pc = ip->index;
      NEXT();
    CASE(IfFalse)
      TIME_CHECK();
      if (!truthy(POP())) pc = ip->index;
      NEXT();
    CASE(LookupSwitch) {
      TIME_CHECK();
      const LookupTable& table = info_->tables[ip->index];
      // A non-numeric index (the verifier cannot promise an int) takes the default.
      const std::optional<std::int32_t> index = arith::switch_index(POP());
      pc = index && *index >= 0 && static_cast<std::size_t>(*index) < table.cases.size()
               ? table.cases[static_cast<std::size_t>(*index)]
               : table.default_target;
      NEXT();
    }
    CASE(ReturnValue) {
      Value v = POP();
      if (ip->ref.object) {
        auto coerced = v.coerce_to_type(cx, ip->object_as<Class>());
        if (!coerced) [[unlikely]] {
          pending.emplace(std::move(coerced).error());
          goto failed;
        }
        v = *coerced;
      }
      return v;
    }
    CASE(ReturnVoid)
      return default_return((*ip));
    CASE(Throw)
      pending.emplace(Error::from_value(cx, POP()));
      goto failed;

    // ----- registers and the operand stack -----
    CASE(GetLocal)
      copy_slot(*sp++, regs[ip->a]);
      NEXT();
    CASE(SetLocal)
      --sp;
      copy_slot(regs[ip->a], *sp);
      NEXT();
    CASE(StoreLocal)
      copy_slot(regs[ip->a], TOP(0));
      NEXT();
    CASE(Kill)
      regs[ip->a] = Value();
      NEXT();
    CASE(Pop)
      --sp;
      NEXT();
    CASE(Dup)
      copy_slot(sp[0], sp[-1]);
      ++sp;
      NEXT();
    CASE(Swap)
      std::swap(TOP(0), TOP(1));
      NEXT();
    CASE(PushDouble)
      PUSH(Value(ip->number()));
      NEXT();
    CASE(PushInt)
      PUSH(Value(ip->int_value()));
      NEXT();
    CASE(PushUint)
      PUSH(Value::from_u32(ip->a));
      NEXT();
    CASE(PushString)
      PUSH(Value(info_->strings[ip->index]));
      NEXT();
    CASE(PushTrue)
      PUSH(Value(true));
      NEXT();
    CASE(PushFalse)
      PUSH(Value(false));
      NEXT();
    CASE(PushNull)
      PUSH(Value::null());
      NEXT();
    CASE(PushUndefined)
      PUSH(Value());
      NEXT();
    CASE(PushNamespace)
      PUSH(Value(Object(NamespaceObject::from_namespace(cx, info_->namespaces[ip->index]))));
      NEXT();

    // ----- scopes -----
    CASE(PushScope)
    CASE(PushWith) {
      const Value v = TOP(0);
      if (v.is_object()) [[likely]] {
        --sp;
        cx.avm2.scopes.push(v, ip->code == OpCode::PushWith);
        NEXT();
      }
      OP_TRY(Ops::push_scope(*this, (*ip)));
      NEXT();
    }
    CASE(PopScope)
      // Never below this activation's own scopes.
      if (local_scope_count() > 0) cx.avm2.scopes.pop();
      NEXT();
    CASE(GetScopeObject)
      OP_TRY(Ops::get_scope_object(*this, (*ip)));
      NEXT();
    CASE(GetOuterScope)
      OP_TRY(Ops::get_outer_scope(*this, (*ip)));
      NEXT();
    CASE(Dxns)
      default_xml_namespace = info_->strings[ip->index];
      NEXT();
    CASE(DxnsLate)
      OP_TRY(Ops::dxns_late(*this, (*ip)));
      NEXT();

    // ----- hot arithmetic with the int and Number cases inline -----
    CASE(Add) {
      Value& a = TOP(1);
      const Value b = TOP(0);
      if (a.is_integer() && b.is_integer()) {
        std::int32_t sum;
        if (!__builtin_add_overflow(a.as_integer(), b.as_integer(), &sum)) a = Value(sum);
        else a = Value(static_cast<double>(a.as_integer()) + b.as_integer());
        --sp;
        NEXT();
      }
      if (a.is_numeric() && b.is_numeric()) {
        a = Value(num(a) + num(b));
        --sp;
        NEXT();
      }
      OP_TRY(Ops::arithmetic(*this, (*ip)));
      NEXT();
    }
    CASE(Subtract) {
      Value& a = TOP(1);
      const Value b = TOP(0);
      if (a.is_integer() && b.is_integer()) {
        std::int32_t diff;
        if (!__builtin_sub_overflow(a.as_integer(), b.as_integer(), &diff)) a = Value(diff);
        else a = Value(static_cast<double>(a.as_integer()) - b.as_integer());
        --sp;
        NEXT();
      }
      OP_TRY(Ops::arithmetic(*this, (*ip)));
      NEXT();
    }
    CASE(LessThan) {
      Value& a = TOP(1);
      const Value b = TOP(0);
      if (a.is_integer() && b.is_integer()) {
        a = Value(a.as_integer() < b.as_integer());
        --sp;
        NEXT();
      }
      OP_TRY(Ops::compare(*this, (*ip)));
      NEXT();
    }
    CASE(Multiply) {
      Value& a = TOP(1);
      const Value b = TOP(0);
      if (a.is_integer() && b.is_integer()) {
        const std::int64_t p = std::int64_t{a.as_integer()} * b.as_integer();
        if (p != 0 && p >= INT32_MIN && p <= INT32_MAX) {
          a = Value(static_cast<std::int32_t>(p));
          --sp;
          NEXT();
        }
      }
      if (a.is_numeric() && b.is_numeric()) {
        a = Value(num(a) * num(b));
        --sp;
        NEXT();
      }
      OP_TRY(Ops::arithmetic(*this, (*ip)));
      NEXT();
    }
    CASE(Modulo) {
      Value& a = TOP(1);
      const Value b = TOP(0);
      if (a.is_numeric() && b.is_numeric()) {
        a = Value(arith::modulo(num(a), num(b)));
        --sp;
        NEXT();
      }
      OP_TRY(Ops::arithmetic(*this, (*ip)));
      NEXT();
    }
    CASE(Increment)
    CASE(Decrement) {
      Value& v = TOP(0);
      const std::int32_t step = ip->code == OpCode::Increment ? 1 : -1;
      if (v.is_integer()) {
        std::int32_t r;
        if (!__builtin_add_overflow(v.as_integer(), step, &r)) v = Value(r);
        else v = Value(static_cast<double>(v.as_integer()) + step);
        NEXT();
      }
      if (v.is_number()) {
        v = arith::normalized(v.as_number() + step);
        NEXT();
      }
      OP_TRY(Ops::arithmetic(*this, (*ip)));
      NEXT();
    }
    CASE(IncLocalI)
    CASE(DecLocalI) {
      Value& r = regs[ip->a];
      if (r.is_integer()) {
        r = Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.as_integer()) +
                                            (ip->code == OpCode::IncLocalI ? 1u : 0xFFFF'FFFFu)));
        NEXT();
      }
      OP_TRY(Ops::local_step(*this, (*ip)));
      NEXT();
    }
    CASE(AddI)
    CASE(BitAnd)
    CASE(BitNot)
    CASE(BitOr)
    CASE(BitXor)
    CASE(DecrementI)
    CASE(Divide)
    CASE(IncrementI)
    CASE(LShift)
    CASE(MultiplyI)
    CASE(Negate)
    CASE(NegateI)
    CASE(RShift)
    CASE(SubtractI)
    CASE(Sxi1)
    CASE(Sxi16)
    CASE(Sxi8)
    CASE(URShift)
      OP_TRY(Ops::arithmetic(*this, (*ip)));
      NEXT();
    CASE(IncLocal)
    CASE(DecLocal)
      OP_TRY(Ops::local_step(*this, (*ip)));
      NEXT();
    CASE(Equals)
    CASE(StrictEquals)
    CASE(GreaterEquals)
    CASE(GreaterThan)
    CASE(LessEquals)
    CASE(Not)
      OP_TRY(Ops::compare(*this, (*ip)));
      NEXT();
    CASE(CoerceB)
    CASE(CoerceD)
    CASE(CoerceDSwapPop)
    CASE(CoerceI)
    CASE(CoerceISwapPop)
    CASE(CoerceO)
    CASE(CoerceS)
    CASE(CoerceU)
    CASE(CoerceUSwapPop)
    CASE(ConvertO)
    CASE(ConvertS)
    CASE(TypeOf)
    CASE(EscXAttr)
    CASE(EscXElem)
    CASE(Coerce)
    CASE(CoerceSwapPop)
    CASE(AsType)
    CASE(IsType)
      OP_TRY(Ops::convert(*this, (*ip)));
      NEXT();
    CASE(Lf32)
    CASE(Lf64)
    CASE(Li16)
    CASE(Li32)
    CASE(Li8)
    CASE(Sf32)
    CASE(Sf64)
    CASE(Si16)
    CASE(Si32)
    CASE(Si8)
      OP_TRY(Ops::domain_memory(*this, (*ip)));
      NEXT();

    // ----- names, properties and slots -----
    CASE(FindProperty)
      OP_TRY(Ops::find_property(*this, (*ip), false));
      NEXT();
    CASE(FindPropStrict)
      OP_TRY(Ops::find_property(*this, (*ip), true));
      NEXT();
    CASE(FindDef)
      OP_TRY(Ops::find_def(*this, (*ip)));
      NEXT();
    CASE(GetScriptGlobals)
      OP_TRY(Ops::get_script_globals(*this, (*ip)));
      NEXT();
    CASE(GetPropertyStatic)
      OP_TRY(Ops::get_property_static(*this, (*ip)));
      NEXT();
    CASE(GetProperty)
      OP_TRY(Ops::get_property(*this, (*ip)));
      NEXT();
    CASE(GetPropertyFast)
      OP_TRY(Ops::get_property_fast(*this, (*ip)));
      NEXT();
    CASE(SetPropertyStatic)
      OP_TRY(Ops::set_property_static(*this, (*ip)));
      NEXT();
    CASE(SetProperty)
      OP_TRY(Ops::set_property(*this, (*ip)));
      NEXT();
    CASE(SetPropertyFast)
      OP_TRY(Ops::set_property_fast(*this, (*ip)));
      NEXT();
    CASE(InitProperty)
      OP_TRY(Ops::init_property(*this, (*ip)));
      NEXT();
    CASE(DeleteProperty)
      OP_TRY(Ops::delete_property(*this, (*ip)));
      NEXT();
    CASE(GetSuper)
      OP_TRY(Ops::get_super(*this, (*ip)));
      NEXT();
    CASE(SetSuper)
      OP_TRY(Ops::set_super(*this, (*ip)));
      NEXT();
    CASE(GetSlot)
      OP_TRY(Ops::get_slot(*this, (*ip)));
      NEXT();
    CASE(SetSlot)
    CASE(SetSlotI)
    CASE(SetSlotNoCoerce)
      OP_TRY(Ops::set_slot(*this, (*ip)));
      NEXT();
    CASE(SetGlobalSlot)
      OP_TRY(Ops::set_global_slot(*this, (*ip)));
      NEXT();

    // ----- calls and construction -----
    CASE(Call)
      OP_TRY(Ops::call(*this, (*ip)));
      NEXT();
    CASE(CallProperty)
    CASE(CallPropLex)
    CASE(CallPropVoid)
      OP_TRY(Ops::call_property(*this, (*ip)));
      NEXT();
    CASE(CallSuper)
      OP_TRY(Ops::call_super(*this, (*ip)));
      NEXT();
    CASE(CallMethod)
      OP_TRY(Ops::call_method(*this, (*ip)));
      NEXT();
    CASE(CallNative)
      OP_TRY(Ops::call_native(*this, (*ip)));
      NEXT();
    CASE(CallStatic)
      OP_TRY(Ops::call_static(*this, (*ip)));
      NEXT();
    CASE(Construct)
      OP_TRY(Ops::construct(*this, (*ip)));
      NEXT();
    CASE(ConstructProp)
      OP_TRY(Ops::construct_prop(*this, (*ip)));
      NEXT();
    CASE(ConstructSlot)
      OP_TRY(Ops::construct_slot(*this, (*ip)));
      NEXT();
    CASE(ConstructSuper)
      OP_TRY(Ops::construct_super(*this, (*ip)));
      NEXT();
    CASE(ApplyType)
      OP_TRY(Ops::apply_type(*this, (*ip)));
      NEXT();

    // ----- objects -----
    CASE(NewClass)
      OP_TRY(Ops::new_class(*this, (*ip)));
      NEXT();
    CASE(NewFunction)
      OP_TRY(Ops::new_function(*this, (*ip)));
      NEXT();
    CASE(NewActivation)
      OP_TRY(Ops::new_activation(*this, (*ip)));
      NEXT();
    CASE(NewCatch)
      OP_TRY(Ops::new_catch(*this, (*ip)));
      NEXT();
    CASE(NewObject)
      OP_TRY(Ops::new_object(*this, (*ip)));
      NEXT();
    CASE(NewArray)
      OP_TRY(Ops::new_array(*this, (*ip)));
      NEXT();

    // ----- types -----
    CASE(AsTypeLate)
    CASE(IsTypeLate)
      OP_TRY(Ops::type_late(*this, (*ip)));
      NEXT();
    CASE(InstanceOf)
      OP_TRY(Ops::instance_of(*this, (*ip)));
      NEXT();
    CASE(CheckFilter)
      OP_TRY(Ops::check_filter(*this, (*ip)));
      NEXT();
    CASE(GetDescendants)
      OP_TRY(Ops::get_descendants(*this, (*ip)));
      NEXT();
    CASE(In)
      OP_TRY(Ops::in(*this, (*ip)));
      NEXT();

    // ----- enumeration -----
    CASE(HasNext)
      OP_TRY(Ops::has_next(*this, (*ip)));
      NEXT();
    CASE(HasNext2)
      OP_TRY(Ops::has_next2(*this, (*ip)));
      NEXT();
    CASE(NextName)
    CASE(NextValue)
      OP_TRY(Ops::next_name_or_value(*this, (*ip)));
      NEXT();
    default:
      // Op codes come from the verifier's table only.
      std::unreachable();
  }

failed:
  if (pending->is_internal()) return std::unexpected(std::move(*pending));
  if (auto target = find_handler(*pending, static_cast<std::uint64_t>(ip - ops))) {
    // A method without operand-stack room cannot hold the thrown value.
    if (stack_base_ >= length_) return std::unexpected(stack_error(cx, 1023));
    const Value thrown = pending->value();
    pending.reset();
    sp = regs + stack_base_;
    PUSH(thrown);
    cx.avm2.scopes.truncate(scope_base);
    pc = *target;
    goto next;
  }
  return std::unexpected(std::move(*pending));
#undef CASE
#undef NEXT
#undef POP
#undef PUSH
#undef TOP
#undef OP_TRY
#undef TIME_CHECK
}

Result<Value> Activation::run_actions() {
  if (cx.avm2.time_limit.expired()) return std::unexpected(Error::internal_from_str(kTimeoutMessage));
  const std::optional<std::uint32_t> proven = info_->proven_height;
  if (proven && *proven <= length_ - stack_base_) return run_ops<false>();
  return run_ops<true>();
}


}  // namespace kestrune::avm2

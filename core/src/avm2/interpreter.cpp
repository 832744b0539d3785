// The interpreter loop: one switch over the op list, the stack checks every
// operation passes first, the script time limit, exception dispatch and the
// operations of control flow, registers, constants and returns.
#include <cmath>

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

constexpr std::string_view kTimeoutMessage =
    "A script in this movie has taken too long to execute and has been terminated.";

[[gnu::cold]] Error stack_error(Context& cx, std::uint32_t id) {
  return error::make_error(cx, id, ErrorClassRole::VerifyError);
}

std::uint64_t runtime_parts(const Op& op) {
  const Multiname& name = op.object_as<MultinameRecord>()->name;
  return ((name.flags() & HAS_LAZY_NAME) ? 1 : 0) + ((name.flags() & HAS_LAZY_NS) ? 1 : 0);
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

std::uint32_t Activation::varying_pops(const Op& op) const {
  std::uint64_t n = 0;
  switch (op.code) {
    case OpCode::Call: n = std::uint64_t{op.a} + 2; break;
    case OpCode::ApplyType:
    case OpCode::CallMethod:
    case OpCode::CallNative:
    case OpCode::CallStatic:
    case OpCode::Construct:
    case OpCode::ConstructSlot:
    case OpCode::ConstructSuper: n = std::uint64_t{op.a} + 1; break;
    case OpCode::CallProperty:
    case OpCode::CallPropLex:
    case OpCode::CallPropVoid:
    case OpCode::CallSuper:
    case OpCode::ConstructProp: n = std::uint64_t{op.a} + 1 + runtime_parts(op); break;
    case OpCode::FindProperty:
    case OpCode::FindPropStrict: n = runtime_parts(op); break;
    case OpCode::DeleteProperty:
    case OpCode::GetDescendants:
    case OpCode::GetProperty:
    case OpCode::GetSuper: n = 1 + runtime_parts(op); break;
    case OpCode::InitProperty:
    case OpCode::SetProperty:
    case OpCode::SetSuper: n = 2 + runtime_parts(op); break;
    case OpCode::NewArray: n = op.a; break;
    case OpCode::NewObject: n = std::uint64_t{op.a} * 2; break;
    default: base::fatal("An operation with a fixed stack effect");
  }
  // More than the window holds: the check that follows fails.
  return n > 0xFFFF'FFFFu ? 0xFFFF'FFFFu : static_cast<std::uint32_t>(n);
}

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

Result<Value> Activation::run_actions() {
  ScriptTimeLimit& time_limit = cx.avm2.time_limit;
  if (time_limit.expired()) return std::unexpected(Error::internal_from_str(kTimeoutMessage));
  const Op* const ops = info_->ops.data();
  const std::uint64_t count = info_->ops.size();
  std::uint64_t pc = 0;
  std::optional<Error> pending;

#define KESTRUNE_OP_TRY(expr)                    \
  do {                                           \
    auto r_ = (expr);                            \
    if (!r_) [[unlikely]] {                      \
      pending.emplace(std::move(r_).error());    \
      goto failed;                               \
    }                                            \
  } while (0)
#define KESTRUNE_TIME_CHECK()                                                        \
  do {                                                                               \
    if (time_limit.expired()) [[unlikely]]                                           \
      return std::unexpected(Error::internal_from_str(kTimeoutMessage));            \
  } while (0)

  for (;;) {
    if (pc >= count) [[unlikely]]
      base::fatal("Running past the last operation of a verified method");
    const Op& op = ops[pc];
    const std::uint64_t at = pc++;
    {
      // Every operation's pops and pushes stay inside the window.
      const OpDescription& d = kOpDescriptions[static_cast<std::size_t>(op.code)];
      const std::uint32_t pops = d.pops >= 0 ? static_cast<std::uint32_t>(d.pops) : varying_pops(op);
      const std::uint32_t pushes = d.pushes >= 0 ? static_cast<std::uint32_t>(d.pushes) : 1;
      if (depth() < pops) [[unlikely]] {
        pending.emplace(stack_error(cx, 1024));
        goto failed;
      }
      if (top_ - pops + pushes > length_) [[unlikely]] {
        pending.emplace(stack_error(cx, 1023));
        goto failed;
      }
    }
    switch (op.code) {
      // ----- no effect -----
      case OpCode::Bkpt:
      case OpCode::BkptLine:
      case OpCode::CoerceA:
      case OpCode::Debug:
      case OpCode::DebugFile:
      case OpCode::DebugLine:
      case OpCode::Nop:
      case OpCode::Timestamp:
        break;

      // ----- control flow -----
      case OpCode::Jump:
        KESTRUNE_TIME_CHECK();
        pc = op.index;
        break;
      case OpCode::PopJump:
        KESTRUNE_TIME_CHECK();
        pop();
        pc = op.index;
        break;
      case OpCode::IfTrue:
        KESTRUNE_TIME_CHECK();
        if (truthy(pop())) pc = op.index;
        break;
      case OpCode::IfFalse:
        KESTRUNE_TIME_CHECK();
        if (!truthy(pop())) pc = op.index;
        break;
      case OpCode::LookupSwitch: {
        KESTRUNE_TIME_CHECK();
        const LookupTable& table = info_->tables[op.index];
        // A non-numeric index (the verifier cannot promise an int) takes the default.
        const std::optional<std::int32_t> index = arith::switch_index(pop());
        pc = index && *index >= 0 && static_cast<std::size_t>(*index) < table.cases.size()
                 ? table.cases[static_cast<std::size_t>(*index)]
                 : table.default_target;
        break;
      }
      case OpCode::ReturnValue: {
        Value v = pop();
        if (op.ref.object) {
          auto coerced = v.coerce_to_type(cx, op.object_as<Class>());
          if (!coerced) [[unlikely]] {
            pending.emplace(std::move(coerced).error());
            goto failed;
          }
          v = *coerced;
        }
        return v;
      }
      case OpCode::ReturnVoid:
        return default_return(op);
      case OpCode::Throw:
        pending.emplace(Error::from_value(cx, pop()));
        goto failed;

      // ----- registers and the operand stack -----
      case OpCode::GetLocal:
        push(regs_[op.a]);
        break;
      case OpCode::SetLocal:
        regs_[op.a] = pop();
        break;
      case OpCode::StoreLocal:
        regs_[op.a] = peek();
        break;
      case OpCode::Kill:
        regs_[op.a] = Value();
        break;
      case OpCode::Pop:
        pop();
        break;
      case OpCode::Dup: {
        const Value v = peek();
        push(v);
        break;
      }
      case OpCode::Swap:
        std::swap(peek(0), peek(1));
        break;
      case OpCode::PushDouble:
        push(Value(op.number()));
        break;
      case OpCode::PushInt:
        push(Value(op.int_value()));
        break;
      case OpCode::PushUint:
        push(Value::from_u32(op.a));
        break;
      case OpCode::PushString:
        push(Value(info_->strings[op.index]));
        break;
      case OpCode::PushTrue:
        push(Value(true));
        break;
      case OpCode::PushFalse:
        push(Value(false));
        break;
      case OpCode::PushNull:
        push(Value::null());
        break;
      case OpCode::PushUndefined:
        push(Value());
        break;
      case OpCode::PushNamespace:
        push(Value(Object(NamespaceObject::from_namespace(cx, info_->namespaces[op.index]))));
        break;

      // ----- scopes -----
      case OpCode::PushScope:
      case OpCode::PushWith: {
        const Value v = peek();
        if (v.is_object()) [[likely]] {
          --top_;
          cx.avm2.scopes.push(v, op.code == OpCode::PushWith);
          break;
        }
        KESTRUNE_OP_TRY(Ops::push_scope(*this, op));
        break;
      }
      case OpCode::PopScope:
        // Never below this activation's own scopes.
        if (local_scope_count() > 0) cx.avm2.scopes.pop();
        break;
      case OpCode::GetScopeObject:
        KESTRUNE_OP_TRY(Ops::get_scope_object(*this, op));
        break;
      case OpCode::GetOuterScope:
        KESTRUNE_OP_TRY(Ops::get_outer_scope(*this, op));
        break;
      case OpCode::Dxns:
        default_xml_namespace = info_->strings[op.index];
        break;
      case OpCode::DxnsLate:
        KESTRUNE_OP_TRY(Ops::dxns_late(*this, op));
        break;

      // ----- hot arithmetic with the int and Number cases inline -----
      case OpCode::Add: {
        Value& a = peek(1);
        const Value b = peek(0);
        if (a.is_integer() && b.is_integer()) {
          std::int32_t sum;
          if (!__builtin_add_overflow(a.as_integer(), b.as_integer(), &sum)) a = Value(sum);
          else a = Value(static_cast<double>(a.as_integer()) + b.as_integer());
          --top_;
          break;
        }
        if (a.is_numeric() && b.is_numeric()) {
          a = Value(num(a) + num(b));
          --top_;
          break;
        }
        KESTRUNE_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::Subtract: {
        Value& a = peek(1);
        const Value b = peek(0);
        if (a.is_integer() && b.is_integer()) {
          std::int32_t diff;
          if (!__builtin_sub_overflow(a.as_integer(), b.as_integer(), &diff)) a = Value(diff);
          else a = Value(static_cast<double>(a.as_integer()) - b.as_integer());
          --top_;
          break;
        }
        KESTRUNE_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::LessThan: {
        Value& a = peek(1);
        const Value b = peek(0);
        if (a.is_integer() && b.is_integer()) {
          a = Value(a.as_integer() < b.as_integer());
          --top_;
          break;
        }
        KESTRUNE_OP_TRY(Ops::compare(*this, op));
        break;
      }
      case OpCode::Multiply: {
        Value& a = peek(1);
        const Value b = peek(0);
        if (a.is_integer() && b.is_integer()) {
          const std::int64_t p = std::int64_t{a.as_integer()} * b.as_integer();
          if (p != 0 && p >= INT32_MIN && p <= INT32_MAX) {
            a = Value(static_cast<std::int32_t>(p));
            --top_;
            break;
          }
        }
        if (a.is_numeric() && b.is_numeric()) {
          a = Value(num(a) * num(b));
          --top_;
          break;
        }
        KESTRUNE_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::Modulo: {
        Value& a = peek(1);
        const Value b = peek(0);
        if (a.is_numeric() && b.is_numeric()) {
          a = Value(arith::modulo(num(a), num(b)));
          --top_;
          break;
        }
        KESTRUNE_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::Increment:
      case OpCode::Decrement: {
        Value& v = peek();
        const std::int32_t step = op.code == OpCode::Increment ? 1 : -1;
        if (v.is_integer()) {
          std::int32_t r;
          if (!__builtin_add_overflow(v.as_integer(), step, &r)) v = Value(r);
          else v = Value(static_cast<double>(v.as_integer()) + step);
          break;
        }
        if (v.is_number()) {
          v = arith::normalized(v.as_number() + step);
          break;
        }
        KESTRUNE_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::IncLocalI:
      case OpCode::DecLocalI: {
        Value& r = regs_[op.a];
        if (r.is_integer()) {
          r = Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.as_integer()) +
                                              (op.code == OpCode::IncLocalI ? 1u : 0xFFFF'FFFFu)));
          break;
        }
        KESTRUNE_OP_TRY(Ops::local_step(*this, op));
        break;
      }
      case OpCode::AddI:
      case OpCode::BitAnd:
      case OpCode::BitNot:
      case OpCode::BitOr:
      case OpCode::BitXor:
      case OpCode::DecrementI:
      case OpCode::Divide:
      case OpCode::IncrementI:
      case OpCode::LShift:
      case OpCode::MultiplyI:
      case OpCode::Negate:
      case OpCode::NegateI:
      case OpCode::RShift:
      case OpCode::SubtractI:
      case OpCode::Sxi1:
      case OpCode::Sxi16:
      case OpCode::Sxi8:
      case OpCode::URShift:
        KESTRUNE_OP_TRY(Ops::arithmetic(*this, op));
        break;
      case OpCode::IncLocal:
      case OpCode::DecLocal:
        KESTRUNE_OP_TRY(Ops::local_step(*this, op));
        break;
      case OpCode::Equals:
      case OpCode::StrictEquals:
      case OpCode::GreaterEquals:
      case OpCode::GreaterThan:
      case OpCode::LessEquals:
      case OpCode::Not:
        KESTRUNE_OP_TRY(Ops::compare(*this, op));
        break;
      case OpCode::CoerceB:
      case OpCode::CoerceD:
      case OpCode::CoerceDSwapPop:
      case OpCode::CoerceI:
      case OpCode::CoerceISwapPop:
      case OpCode::CoerceO:
      case OpCode::CoerceS:
      case OpCode::CoerceU:
      case OpCode::CoerceUSwapPop:
      case OpCode::ConvertO:
      case OpCode::ConvertS:
      case OpCode::TypeOf:
      case OpCode::EscXAttr:
      case OpCode::EscXElem:
      case OpCode::Coerce:
      case OpCode::CoerceSwapPop:
      case OpCode::AsType:
      case OpCode::IsType:
        KESTRUNE_OP_TRY(Ops::convert(*this, op));
        break;
      case OpCode::Lf32:
      case OpCode::Lf64:
      case OpCode::Li16:
      case OpCode::Li32:
      case OpCode::Li8:
      case OpCode::Sf32:
      case OpCode::Sf64:
      case OpCode::Si16:
      case OpCode::Si32:
      case OpCode::Si8:
        KESTRUNE_OP_TRY(Ops::domain_memory(*this, op));
        break;

      // ----- names, properties and slots -----
      case OpCode::FindProperty:
        KESTRUNE_OP_TRY(Ops::find_property(*this, op, false));
        break;
      case OpCode::FindPropStrict:
        KESTRUNE_OP_TRY(Ops::find_property(*this, op, true));
        break;
      case OpCode::FindDef:
        KESTRUNE_OP_TRY(Ops::find_def(*this, op));
        break;
      case OpCode::GetScriptGlobals:
        KESTRUNE_OP_TRY(Ops::get_script_globals(*this, op));
        break;
      case OpCode::GetPropertyStatic:
        KESTRUNE_OP_TRY(Ops::get_property_static(*this, op));
        break;
      case OpCode::GetProperty:
        KESTRUNE_OP_TRY(Ops::get_property(*this, op));
        break;
      case OpCode::GetPropertyFast:
        KESTRUNE_OP_TRY(Ops::get_property_fast(*this, op));
        break;
      case OpCode::SetPropertyStatic:
        KESTRUNE_OP_TRY(Ops::set_property_static(*this, op));
        break;
      case OpCode::SetProperty:
        KESTRUNE_OP_TRY(Ops::set_property(*this, op));
        break;
      case OpCode::SetPropertyFast:
        KESTRUNE_OP_TRY(Ops::set_property_fast(*this, op));
        break;
      case OpCode::InitProperty:
        KESTRUNE_OP_TRY(Ops::init_property(*this, op));
        break;
      case OpCode::DeleteProperty:
        KESTRUNE_OP_TRY(Ops::delete_property(*this, op));
        break;
      case OpCode::GetSuper:
        KESTRUNE_OP_TRY(Ops::get_super(*this, op));
        break;
      case OpCode::SetSuper:
        KESTRUNE_OP_TRY(Ops::set_super(*this, op));
        break;
      case OpCode::GetSlot:
        KESTRUNE_OP_TRY(Ops::get_slot(*this, op));
        break;
      case OpCode::SetSlot:
      case OpCode::SetSlotI:
      case OpCode::SetSlotNoCoerce:
        KESTRUNE_OP_TRY(Ops::set_slot(*this, op));
        break;
      case OpCode::SetGlobalSlot:
        KESTRUNE_OP_TRY(Ops::set_global_slot(*this, op));
        break;

      // ----- calls and construction -----
      case OpCode::Call:
        KESTRUNE_OP_TRY(Ops::call(*this, op));
        break;
      case OpCode::CallProperty:
      case OpCode::CallPropLex:
      case OpCode::CallPropVoid:
        KESTRUNE_OP_TRY(Ops::call_property(*this, op));
        break;
      case OpCode::CallSuper:
        KESTRUNE_OP_TRY(Ops::call_super(*this, op));
        break;
      case OpCode::CallMethod:
        KESTRUNE_OP_TRY(Ops::call_method(*this, op));
        break;
      case OpCode::CallNative:
        KESTRUNE_OP_TRY(Ops::call_native(*this, op));
        break;
      case OpCode::CallStatic:
        KESTRUNE_OP_TRY(Ops::call_static(*this, op));
        break;
      case OpCode::Construct:
        KESTRUNE_OP_TRY(Ops::construct(*this, op));
        break;
      case OpCode::ConstructProp:
        KESTRUNE_OP_TRY(Ops::construct_prop(*this, op));
        break;
      case OpCode::ConstructSlot:
        KESTRUNE_OP_TRY(Ops::construct_slot(*this, op));
        break;
      case OpCode::ConstructSuper:
        KESTRUNE_OP_TRY(Ops::construct_super(*this, op));
        break;
      case OpCode::ApplyType:
        KESTRUNE_OP_TRY(Ops::apply_type(*this, op));
        break;

      // ----- objects -----
      case OpCode::NewClass:
        KESTRUNE_OP_TRY(Ops::new_class(*this, op));
        break;
      case OpCode::NewFunction:
        KESTRUNE_OP_TRY(Ops::new_function(*this, op));
        break;
      case OpCode::NewActivation:
        KESTRUNE_OP_TRY(Ops::new_activation(*this, op));
        break;
      case OpCode::NewCatch:
        KESTRUNE_OP_TRY(Ops::new_catch(*this, op));
        break;
      case OpCode::NewObject:
        KESTRUNE_OP_TRY(Ops::new_object(*this, op));
        break;
      case OpCode::NewArray:
        KESTRUNE_OP_TRY(Ops::new_array(*this, op));
        break;

      // ----- types -----
      case OpCode::AsTypeLate:
      case OpCode::IsTypeLate:
        KESTRUNE_OP_TRY(Ops::type_late(*this, op));
        break;
      case OpCode::InstanceOf:
        KESTRUNE_OP_TRY(Ops::instance_of(*this, op));
        break;
      case OpCode::CheckFilter:
        KESTRUNE_OP_TRY(Ops::check_filter(*this, op));
        break;
      case OpCode::GetDescendants:
        KESTRUNE_OP_TRY(Ops::get_descendants(*this, op));
        break;
      case OpCode::In:
        KESTRUNE_OP_TRY(Ops::in(*this, op));
        break;

      // ----- enumeration -----
      case OpCode::HasNext:
        KESTRUNE_OP_TRY(Ops::has_next(*this, op));
        break;
      case OpCode::HasNext2:
        KESTRUNE_OP_TRY(Ops::has_next2(*this, op));
        break;
      case OpCode::NextName:
      case OpCode::NextValue:
        KESTRUNE_OP_TRY(Ops::next_name_or_value(*this, op));
        break;
    }
    continue;

  failed:
    if (pending->is_internal()) return std::unexpected(std::move(*pending));
    if (auto target = find_handler(*pending, at)) {
      // A method without operand-stack room cannot hold the thrown value.
      if (stack_base_ >= length_) return std::unexpected(stack_error(cx, 1023));
      const Value thrown = pending->value();
      pending.reset();
      top_ = stack_base_;
      push(thrown);
      cx.avm2.scopes.truncate(scope_base);
      pc = *target;
      continue;
    }
    return std::unexpected(std::move(*pending));
  }
#undef KESTRUNE_OP_TRY
#undef KESTRUNE_TIME_CHECK
}

}  // namespace kestrune::avm2

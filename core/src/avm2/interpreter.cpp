// The interpreter loop: one switch over the op list (whose stack heights,
// registers and scope indices the verifier's analysis has proven), the
// script time limit, exception dispatch and the operations of control
// flow, registers, constants and returns.
#include <cmath>
#include <cstring>
#include <utility>

#include "core/avm2/activation.hpp"
#include "core/avm2/error_messages.hpp"
#include "coerce_fast.hpp"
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

[[gnu::cold]] Error stack_error(Context& cx, ErrorId id) { return error::make_error(cx, id); }

// The end of a script whose time or memory ran out, kept out of the loop so
// that its message's temporaries take no room in every interpreter frame.
[[gnu::cold, gnu::noinline]] Result<Value> time_stop(Context& cx) {
  return std::unexpected(Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc)));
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
// (Only the unchecked form is made: the analysis proves what checks did.)
template <bool kChecked>
Result<Value> Activation::run_ops() {
  ScriptTimeLimit& time_limit = cx.avm2.time_limit;
  const Op* const ops = info_->ops.data();
  Value* const regs = regs_;
  Value* sp = regs + top_;
  std::uint64_t pc = 0;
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
#define OSTREL_TIME_CHECK()                                                             \
  do {                                                                                  \
    if (time_limit.expired(cx.mc)) [[unlikely]]                                         \
      return time_stop(cx);                                                             \
  } while (0)

  for (;;) {
    const Op& op = ops[pc];
    const std::uint64_t at = pc++;
    switch (op.code) {
      // ----- no effect -----
      case OpCode::Bkpt:
      case OpCode::BkptLine:
      case OpCode::CoerceA:
      case OpCode::Debug:
      case OpCode::DebugFile:
      case OpCode::DebugLine:
      case OpCode::Nop:
      case OpCode::Timestamp: break;

      // ----- control flow -----
      case OpCode::Jump:
        OSTREL_TIME_CHECK();
        pc = op.index;
        break;
      case OpCode::PopJump:
        OSTREL_TIME_CHECK();
        --sp;
        pc = op.index;
        break;
      case OpCode::IfTrue:
        OSTREL_TIME_CHECK();
        if (truthy(OSTREL_POP())) pc = op.index;
        break;
      case OpCode::IfFalse:
        OSTREL_TIME_CHECK();
        if (!truthy(OSTREL_POP())) pc = op.index;
        break;
      case OpCode::LookupSwitch: {
        OSTREL_TIME_CHECK();
        const LookupTable& table = info_->tables[op.index];
        // A non-numeric index (the verifier cannot promise an int) takes the default.
        const std::optional<std::int32_t> index = arith::switch_index(OSTREL_POP());
        pc = index && *index >= 0 && static_cast<std::size_t>(*index) < table.cases.size()
                 ? table.cases[static_cast<std::size_t>(*index)]
                 : table.default_target;
        break;
      }
      case OpCode::ReturnValue: {
        Value v = OSTREL_POP();
        if (op.ref.object && !coerces_to_itself(v, op.object_as<Class>())) {
          auto coerced = v.coerce_to_type(cx, op.object_as<Class>());
          if (!coerced) [[unlikely]] {
            pending.emplace(std::move(coerced).error());
            goto failed;
          }
          v = *coerced;
        }
        return v;
      }
      case OpCode::ReturnVoid: return default_return(op);
      case OpCode::Throw: pending.emplace(Error::from_value(cx, OSTREL_POP())); goto failed;

      // ----- registers and the operand stack -----
      case OpCode::GetLocal: copy_slot(*sp++, regs[op.a]); break;
      case OpCode::SetLocal:
        --sp;
        copy_slot(regs[op.a], *sp);
        break;
      case OpCode::StoreLocal: copy_slot(regs[op.a], OSTREL_TOP(0)); break;
      case OpCode::Kill: regs[op.a] = Value(); break;
      case OpCode::Pop: --sp; break;
      case OpCode::Dup:
        copy_slot(sp[0], sp[-1]);
        ++sp;
        break;
      case OpCode::Swap: std::swap(OSTREL_TOP(0), OSTREL_TOP(1)); break;
      case OpCode::PushDouble: OSTREL_PUSH(Value(op.number())); break;
      case OpCode::PushInt: OSTREL_PUSH(Value(op.int_value())); break;
      case OpCode::PushUint: OSTREL_PUSH(Value::from_u32(op.a)); break;
      case OpCode::PushString: OSTREL_PUSH(Value(info_->strings[op.index])); break;
      case OpCode::PushTrue: OSTREL_PUSH(Value(true)); break;
      case OpCode::PushFalse: OSTREL_PUSH(Value(false)); break;
      case OpCode::PushNull: OSTREL_PUSH(Value::null()); break;
      case OpCode::PushUndefined: OSTREL_PUSH(Value()); break;
      case OpCode::PushNamespace:
        OSTREL_PUSH(Value(Object(NamespaceObject::from_namespace(cx, info_->namespaces[op.index]))));
        break;

      // ----- scopes -----
      case OpCode::PushScope:
      case OpCode::PushWith: {
        const Value v = OSTREL_TOP(0);
        if (v.is_object()) [[likely]] {
          --sp;
          cx.avm2.scopes.push(v, op.code == OpCode::PushWith);
          break;
        }
        OSTREL_OP_TRY(Ops::push_scope(*this, op));
        break;
      }
      case OpCode::PopScope:
        // The analysis keeps every path above this activation's own scopes.
        cx.avm2.scopes.pop();
        break;
      case OpCode::GetScopeObject: OSTREL_OP_TRY(Ops::get_scope_object(*this, op)); break;
      case OpCode::GetOuterScope: OSTREL_OP_TRY(Ops::get_outer_scope(*this, op)); break;
      case OpCode::Dxns: default_xml_namespace = info_->strings[op.index]; break;
      case OpCode::DxnsLate: OSTREL_OP_TRY(Ops::dxns_late(*this, op)); break;

      // ----- hot arithmetic with the int and Number cases inline -----
      case OpCode::Add: {
        Value& a = OSTREL_TOP(1);
        const Value b = OSTREL_TOP(0);
        if (a.is_integer() && b.is_integer()) {
          std::int32_t sum;
          if (!__builtin_add_overflow(a.as_integer(), b.as_integer(), &sum)) a = Value(sum);
          else a = Value(static_cast<double>(a.as_integer()) + b.as_integer());
          --sp;
          break;
        }
        if (a.is_numeric() && b.is_numeric()) {
          a = Value(num(a) + num(b));
          --sp;
          break;
        }
        OSTREL_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::Subtract: {
        Value& a = OSTREL_TOP(1);
        const Value b = OSTREL_TOP(0);
        if (a.is_integer() && b.is_integer()) {
          std::int32_t diff;
          if (!__builtin_sub_overflow(a.as_integer(), b.as_integer(), &diff)) a = Value(diff);
          else a = Value(static_cast<double>(a.as_integer()) - b.as_integer());
          --sp;
          break;
        }
        OSTREL_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::LessThan: {
        Value& a = OSTREL_TOP(1);
        const Value b = OSTREL_TOP(0);
        if (a.is_integer() && b.is_integer()) {
          a = Value(a.as_integer() < b.as_integer());
          --sp;
          break;
        }
        OSTREL_OP_TRY(Ops::compare(*this, op));
        break;
      }
      case OpCode::Multiply: {
        Value& a = OSTREL_TOP(1);
        const Value b = OSTREL_TOP(0);
        if (a.is_integer() && b.is_integer()) {
          const std::int64_t p = std::int64_t{a.as_integer()} * b.as_integer();
          if (p != 0 && p >= INT32_MIN && p <= INT32_MAX) {
            a = Value(static_cast<std::int32_t>(p));
            --sp;
            break;
          }
        }
        if (a.is_numeric() && b.is_numeric()) {
          a = Value(num(a) * num(b));
          --sp;
          break;
        }
        OSTREL_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::Modulo: {
        Value& a = OSTREL_TOP(1);
        const Value b = OSTREL_TOP(0);
        if (a.is_numeric() && b.is_numeric()) {
          a = Value(arith::modulo(num(a), num(b)));
          --sp;
          break;
        }
        OSTREL_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::Increment:
      case OpCode::Decrement: {
        Value& v = OSTREL_TOP(0);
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
        OSTREL_OP_TRY(Ops::arithmetic(*this, op));
        break;
      }
      case OpCode::IncLocalI:
      case OpCode::DecLocalI: {
        Value& r = regs[op.a];
        if (r.is_integer()) {
          r = Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(r.as_integer()) +
                                              (op.code == OpCode::IncLocalI ? 1u : 0xFFFF'FFFFu)));
          break;
        }
        OSTREL_OP_TRY(Ops::local_step(*this, op));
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
      case OpCode::URShift: OSTREL_OP_TRY(Ops::arithmetic(*this, op)); break;
      case OpCode::IncLocal:
      case OpCode::DecLocal: OSTREL_OP_TRY(Ops::local_step(*this, op)); break;
      case OpCode::Equals:
      case OpCode::StrictEquals:
      case OpCode::GreaterEquals:
      case OpCode::GreaterThan:
      case OpCode::LessEquals:
      case OpCode::Not: OSTREL_OP_TRY(Ops::compare(*this, op)); break;
      // Conversions of values that already have the type asked for.
      case OpCode::CoerceD: {
        Value& v = OSTREL_TOP(0);
        if (v.is_number()) break;
        if (v.is_integer()) {
          v = Value(static_cast<double>(v.as_integer()));
          break;
        }
        OSTREL_OP_TRY(Ops::convert(*this, op));
        break;
      }
      case OpCode::Coerce: {
        const Value& v = OSTREL_TOP(0);
        if (coerces_to_itself(v, op.object_as<Class>())) break;
        OSTREL_OP_TRY(Ops::convert(*this, op));
        break;
      }
      case OpCode::CoerceB:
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
      case OpCode::CoerceSwapPop:
      case OpCode::AsType:
      case OpCode::IsType: OSTREL_OP_TRY(Ops::convert(*this, op)); break;
      case OpCode::Lf32:
      case OpCode::Lf64:
      case OpCode::Li16:
      case OpCode::Li32:
      case OpCode::Li8:
      case OpCode::Sf32:
      case OpCode::Sf64:
      case OpCode::Si16:
      case OpCode::Si32:
      case OpCode::Si8: OSTREL_OP_TRY(Ops::domain_memory(*this, op)); break;

      // ----- names, properties and slots -----
      case OpCode::FindProperty: OSTREL_OP_TRY(Ops::find_property(*this, op, false)); break;
      case OpCode::FindPropStrict: OSTREL_OP_TRY(Ops::find_property(*this, op, true)); break;
      case OpCode::FindDef: OSTREL_OP_TRY(Ops::find_def(*this, op)); break;
      case OpCode::GetScriptGlobals: OSTREL_OP_TRY(Ops::get_script_globals(*this, op)); break;
      case OpCode::GetPropertyStatic: OSTREL_OP_TRY(Ops::get_property_static(*this, op)); break;
      case OpCode::GetProperty: OSTREL_OP_TRY(Ops::get_property(*this, op)); break;
      case OpCode::GetPropertyFast: OSTREL_OP_TRY(Ops::get_property_fast(*this, op)); break;
      case OpCode::SetPropertyStatic: OSTREL_OP_TRY(Ops::set_property_static(*this, op)); break;
      case OpCode::SetProperty: OSTREL_OP_TRY(Ops::set_property(*this, op)); break;
      case OpCode::SetPropertyFast: OSTREL_OP_TRY(Ops::set_property_fast(*this, op)); break;
      case OpCode::InitProperty: OSTREL_OP_TRY(Ops::init_property(*this, op)); break;
      case OpCode::DeleteProperty: OSTREL_OP_TRY(Ops::delete_property(*this, op)); break;
      case OpCode::GetSuper: OSTREL_OP_TRY(Ops::get_super(*this, op)); break;
      case OpCode::SetSuper: OSTREL_OP_TRY(Ops::set_super(*this, op)); break;
      // Slots of an object within its slot count are read and written here;
      // the rest (primitives, null, coercions) fail or convert out of line.
      case OpCode::GetSlot: {
        Value& v = OSTREL_TOP(0);
        if (v.is_object()) [[likely]] {
          const Object o = v.as_object();
          if (op.index < o->slot_count()) [[likely]] {
            v = o->get_slot(static_cast<std::uint32_t>(op.index));
            break;
          }
        }
        OSTREL_OP_TRY(Ops::get_slot(*this, op));
        break;
      }
      case OpCode::SetSlotI:
      case OpCode::SetSlotNoCoerce: {
        const Value& receiver = OSTREL_TOP(1);
        const Value& value = OSTREL_TOP(0);
        if (receiver.is_object() && (op.code == OpCode::SetSlotNoCoerce || value.is_integer())) [[likely]] {
          const Object o = receiver.as_object();
          if (op.index < o->slot_count()) [[likely]] {
            ScriptObject::set_slot(cx.mc, o, static_cast<std::uint32_t>(op.index), value);
            sp -= 2;
            break;
          }
        }
        OSTREL_OP_TRY(Ops::set_slot(*this, op));
        break;
      }
      case OpCode::SetSlot: OSTREL_OP_TRY(Ops::set_slot(*this, op)); break;
      case OpCode::SetGlobalSlot: OSTREL_OP_TRY(Ops::set_global_slot(*this, op)); break;

      // ----- calls and construction -----
      case OpCode::Call: OSTREL_OP_TRY(Ops::call(*this, op)); break;
      case OpCode::CallProperty:
      case OpCode::CallPropLex:
      case OpCode::CallPropVoid: OSTREL_OP_TRY(Ops::call_property(*this, op)); break;
      case OpCode::CallSuper: OSTREL_OP_TRY(Ops::call_super(*this, op)); break;
      case OpCode::CallMethod: OSTREL_OP_TRY(Ops::call_method(*this, op)); break;
      case OpCode::CallNative: OSTREL_OP_TRY(Ops::call_native(*this, op)); break;
      case OpCode::CallStatic: OSTREL_OP_TRY(Ops::call_static(*this, op)); break;
      case OpCode::Construct: OSTREL_OP_TRY(Ops::construct(*this, op)); break;
      case OpCode::ConstructProp: OSTREL_OP_TRY(Ops::construct_prop(*this, op)); break;
      case OpCode::ConstructSlot: OSTREL_OP_TRY(Ops::construct_slot(*this, op)); break;
      case OpCode::ConstructSuper: OSTREL_OP_TRY(Ops::construct_super(*this, op)); break;
      case OpCode::ApplyType: OSTREL_OP_TRY(Ops::apply_type(*this, op)); break;

      // ----- objects -----
      case OpCode::NewClass: OSTREL_OP_TRY(Ops::new_class(*this, op)); break;
      case OpCode::NewFunction: OSTREL_OP_TRY(Ops::new_function(*this, op)); break;
      case OpCode::NewActivation: OSTREL_OP_TRY(Ops::new_activation(*this, op)); break;
      case OpCode::NewCatch: OSTREL_OP_TRY(Ops::new_catch(*this, op)); break;
      case OpCode::NewObject: OSTREL_OP_TRY(Ops::new_object(*this, op)); break;
      case OpCode::NewArray: OSTREL_OP_TRY(Ops::new_array(*this, op)); break;

      // ----- types -----
      case OpCode::AsTypeLate:
      case OpCode::IsTypeLate: OSTREL_OP_TRY(Ops::type_late(*this, op)); break;
      case OpCode::InstanceOf: OSTREL_OP_TRY(Ops::instance_of(*this, op)); break;
      case OpCode::CheckFilter: OSTREL_OP_TRY(Ops::check_filter(*this, op)); break;
      case OpCode::GetDescendants: OSTREL_OP_TRY(Ops::get_descendants(*this, op)); break;
      case OpCode::In: OSTREL_OP_TRY(Ops::in(*this, op)); break;

      // ----- enumeration -----
      case OpCode::HasNext: OSTREL_OP_TRY(Ops::has_next(*this, op)); break;
      case OpCode::HasNext2: OSTREL_OP_TRY(Ops::has_next2(*this, op)); break;
      case OpCode::NextName:
      case OpCode::NextValue: OSTREL_OP_TRY(Ops::next_name_or_value(*this, op)); break;
      default:
        // Op codes come from the verifier's table only.
        std::unreachable();
    }
    continue;

  failed:
    if (pending->is_internal()) return std::unexpected(std::move(*pending));
    if (auto target = find_handler(*pending, at)) {
      // A method without operand-stack room cannot hold the thrown value.
      if (stack_base_ >= length_) return std::unexpected(stack_error(cx, ErrorId::StackOverflow));
      const Value thrown = pending->value();
      pending.reset();
      sp = regs + stack_base_;
      OSTREL_PUSH(thrown);
      cx.avm2.scopes.truncate(scope_base);
      pc = *target;
      continue;
    }
    return std::unexpected(std::move(*pending));
  }
#undef OSTREL_POP
#undef OSTREL_PUSH
#undef OSTREL_TOP
#undef OSTREL_OP_TRY
#undef OSTREL_TIME_CHECK
}

Result<Value> Activation::run_actions() {
  if (cx.avm2.time_limit.expired(cx.mc)) return time_stop(cx);
  // Rewrites that took facts from the saved chain hold under chains of the
  // same classes only.
  if (info_->outer_classes) [[unlikely]]
    info_ = OSTREL_TRY(verify::body_for_chain(cx, method, outer));
  // The analysis has proven every op's pops and pushes, register and scope
  // index; the loop runs without checks of its own. A height the window
  // cannot hold would be the verifier's fault, refused here all the same.
  const std::optional<std::uint32_t> proven = info_->proven_height;
  if (!proven || *proven > length_ - stack_base_) [[unlikely]]
    return std::unexpected(stack_error(cx, ErrorId::StackOverflow));
  return run_ops<false>();
}

}  // namespace kestrune::avm2

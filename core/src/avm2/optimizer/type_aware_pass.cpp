// The transfer function of every op: what it pops, what it pushes and what
// it does to registers and scopes, with the VerifyErrors of operands the
// analysis refuses; in rewrite mode, the cheaper op the facts allow.
#include <array>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/error_messages.hpp"
#include "verify_error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vtable.hpp"
#include "pass.hpp"

namespace kestrune::avm2::optimizer {

namespace {

const Multiname& name_of(const Op& op) { return op.object_as<MultinameRecord>()->name; }

// A class whose vtable may be searched: known, not an interface, linked.
bool searchable(const Class* c) { return c && !c->is_interface() && c->has_vtable(); }

}  // namespace

Result<void> Pass::pop_name(const Op& op, AbstractState& s) {
  const Multiname& name = name_of(op);
  if (name.flags() & HAS_LAZY_NAME) OSTREL_TRY(s.stack.pop(cx_));
  if (name.flags() & HAS_LAZY_NS) OSTREL_TRY(s.stack.pop_namespace(cx_, known_));
  return {};
}

// The declared class of a slot, resolved by name on first use and written
// back; none for an untyped slot or one whose class is not known.
Result<std::optional<const Class*>> Pass::slot_class(const Class* cls, std::uint32_t slot) {
  const gc::Gc<VTable> vtable = cls->instance_vtable();
  if (slot >= vtable->slot_count()) return std::optional<const Class*>();
  const PropertyClass& type = vtable->slot_class(slot);
  switch (type.kind) {
    case PropertyClass::Kind::Any: return std::optional<const Class*>();
    case PropertyClass::Kind::Number: return std::optional<const Class*>(known_.number);
    case PropertyClass::Kind::Int: return std::optional<const Class*>(known_.int_);
    case PropertyClass::Kind::Uint: return std::optional<const Class*>(known_.uint);
    case PropertyClass::Kind::Boolean: return std::optional<const Class*>(known_.boolean);
    case PropertyClass::Kind::String: return std::optional<const Class*>(known_.string);
    case PropertyClass::Kind::Class: return std::optional<const Class*>(type.cls->get());
    case PropertyClass::Kind::Name: {
      std::optional<gc::Gc<Class>> found;
      if (type.domain) found = (*type.domain)->get_class(cx_, (*type.name)->name);
      if (!found) return std::optional<const Class*>();
      VTable::set_slot_class(cx_.mc, vtable, slot, PropertyClass::of_class(*found));
      return std::optional<const Class*>(found->get());
    }
  }
  return std::optional<const Class*>();
}

const Property* Pass::lookup_trait(const OptValue& receiver, const Op& op) const {
  if (!searchable(receiver.cls)) return nullptr;
  // An int or uint value runs with Number's vtable, whose entries are not
  // those of the class the analysis knows it by: resolve nothing for it.
  if (receiver.cls == known_.int_ || receiver.cls == known_.uint) return nullptr;
  const Multiname& name = name_of(op);
  if (name.has_lazy_component() || name.is_attribute()) return nullptr;
  return receiver.cls->instance_vtable()->get_trait(name);
}

Result<const Class*> Pass::method_return(const Class* cls, std::uint32_t disp) {
  const ClassBoundMethod* entry = cls->instance_vtable()->method_entry(disp);
  if (!entry) base::fatal("Method should exist");
  OSTREL_TRY(Method::resolve_signature(cx_, entry->method));
  const auto& signature = entry->method->signature();
  if (!signature || !signature->return_class) return static_cast<const Class*>(nullptr);
  return signature->return_class->get();
}

std::optional<NativeMethod> Pass::try_native_call(const OptValue& receiver, std::uint32_t disp,
                                                  std::span<const OptValue> args) {
  // The direct call takes the receiver and at most two arguments. It keeps
  // no name for the error of a null receiver, so it is made for receivers
  // that cannot be null only.
  if (!receiver.cls->is_final() || args.size() > 2 || !receiver.never_null(known_)) return std::nullopt;
  const ClassBoundMethod* entry = receiver.cls->instance_vtable()->method_entry(disp);
  if (!entry) return std::nullopt;
  const gc::Gc<Method> m = entry->method;
  if (!m->native() || !m->is_fast_call() || m->params().size() != args.size()) return std::nullopt;
  if (!Method::resolve_signature(cx_, m)) return std::nullopt;
  const auto& signature = m->signature();
  if (!signature) return std::nullopt;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& param = signature->params[i];
    if (param && !args[i].is_subtype_of(param->get(), known_)) return std::nullopt;
  }
  return m->native();
}

const Class* Pass::outer_class(std::size_t index) {
  const auto& scopes = outer_.scopes();
  if (index >= scopes.size()) return nullptr;
  uses_outer_ = true;
  return scopes[index].value.instance_class(cx_).get();
}

// FindProperty and FindPropStrict: the scope the name resolves to when the
// facts fix it, rewritten to read that scope directly.
Result<OptValue> Pass::find_property(Op& op, AbstractState& s, PassMode mode) {
  const Multiname& name = name_of(op);
  OSTREL_TRY(pop_name(op, s));
  if (s.scopes.empty() && outer_.scopes().empty())
    return std::unexpected(verify_error(cx_, ErrorId::FindPropertyWithoutScope));
  if (name.has_lazy_component() || name.is_attribute() || !name.name()) return OptValue();
  const bool rewrite = mode == PassMode::Rewrite;
  // The loop leaves out the bottom local scope when the method closes over
  // nothing (it is the global object, searched below by definition).
  const std::size_t bottom = outer_.scopes().empty() ? 1 : 0;
  for (std::size_t i = s.scopes.size(); i-- > bottom;) {
    const ScopeEntry& e = s.scopes[i];
    if (e.with || !searchable(e.value.cls)) return OptValue();
    if (e.value.cls->instance_vtable()->get_trait(name)) {
      if (rewrite) {
        if (e.value.known == KnownValue::This && !writes_receiver_) {
          op = Op::make(OpCode::GetLocal);
          op.a = 0;
        } else {
          op = Op::make(OpCode::GetScopeObject);
          op.index = i;
        }
      }
      return e.value;
    }
    // A value of a subclass may hold the name where its known class does
    // not: only a final class lets the search go on below it.
    if (!e.value.cls->is_final()) return OptValue();
  }
  if (outer_.scopes().size() > 1) uses_outer_ = true;
  if (auto found = outer_.find_trait_scope(name, cx_)) {
    if (!found->cls) return OptValue();
    if (rewrite) {
      op = Op::make(OpCode::GetOuterScope);
      op.index = found->index;
    }
    return OptValue::of(found->cls->get(), true);
  }
  // Not in any scope: the domain's definition, when it has one.
  if (!cx_.domain) return OptValue();
  const auto definition = (*cx_.domain)->get_defining_script(name);
  if (!definition) return OptValue();
  const gc::Gc<Script> script = definition->script;
  if (rewrite) {
    op = Op::make(OpCode::GetScriptGlobals);
    op.ref.object = script.get();
  }
  return OptValue::of(Value(script->globals()).instance_class(cx_).get(), true);
}

Result<void> Pass::transfer(std::size_t at, AbstractState& s, PassMode mode) {
  Op& op = info_.ops[at];
  const bool rewrite = mode == PassMode::Rewrite;
  // A name-based op rewritten to an indexed one keeps its name for errors.
  const gc::Object* const name_record = op.ref.object;
  AbstractStack& st = s.stack;
  const KnownClasses& k = known_;
  const auto push = [&](OptValue v) { return st.push(cx_, v); };
  const auto pop = [&]() { return st.pop(cx_); };
  const auto pop_push = [&](std::size_t n, OptValue v) -> Result<void> {
    OSTREL_TRY(st.pop_args(cx_, n));
    return st.push(cx_, v);
  };
  const auto reg = [&](std::uint64_t r) -> OptValue& {
    if (r >= s.registers.size()) base::fatal("A register past the locals");
    return s.registers[r];
  };
  const OptValue int_value = OptValue::of(k.int_);

  switch (op.code) {
    // ----- arithmetic -----
    case OpCode::Add: {
      const OptValue b = OSTREL_TRY(pop());
      const OptValue a = OSTREL_TRY(pop());
      if (rewrite && k.int_ && a.cls == k.int_ && b.cls == k.int_) op.flag = true;
      if (k.is_numeric(a.cls) && k.is_numeric(b.cls)) return push(OptValue::of(k.number));
      if ((a.cls && a.cls == k.string && a.not_null) || (b.cls && b.cls == k.string && b.not_null))
        return push(OptValue::of(k.string, true));
      return push(OptValue());
    }
    case OpCode::Subtract: {
      const OptValue b = OSTREL_TRY(pop());
      const OptValue a = OSTREL_TRY(pop());
      if (rewrite && k.int_ && a.cls == k.int_ && b.cls == k.int_) op.flag = true;
      return push(OptValue::of(k.number));
    }
    case OpCode::Divide: case OpCode::Multiply: case OpCode::Modulo: case OpCode::HasNext:
      return pop_push(2, OptValue::of(k.number));
    case OpCode::AddI: case OpCode::SubtractI: case OpCode::MultiplyI: case OpCode::BitAnd: case OpCode::BitOr:
    case OpCode::BitXor: case OpCode::LShift: case OpCode::RShift:
      return pop_push(2, int_value);
    case OpCode::URShift: return pop_push(2, OptValue::of(k.uint));
    case OpCode::BitNot: case OpCode::DecrementI: case OpCode::IncrementI: case OpCode::NegateI: case OpCode::Li32:
      return pop_push(1, int_value);
    case OpCode::Li8: case OpCode::Li16: case OpCode::Sxi1: case OpCode::Sxi8: case OpCode::Sxi16: {
      OptValue v = int_value;
      v.is_int = true;
      return pop_push(1, v);
    }
    case OpCode::Decrement: case OpCode::Increment: case OpCode::Negate: case OpCode::Lf32: case OpCode::Lf64:
      return pop_push(1, OptValue::of(k.number));

    // ----- conversions -----
    case OpCode::CoerceD: case OpCode::CoerceI: case OpCode::CoerceU: {
      const OptValue v = OSTREL_TRY(pop());
      if (rewrite) {
        const bool needless = op.code == OpCode::CoerceD   ? k.is_numeric(v.cls)
                              : op.code == OpCode::CoerceI ? ((k.int_ && v.cls == k.int_) || v.is_int)
                                                           : ((k.uint && v.cls == k.uint) || v.is_uint);
        if (needless) op = Op::make(OpCode::Nop);
      }
      const Class* to = op.code == OpCode::CoerceD ? k.number : op.code == OpCode::CoerceI ? k.int_ : k.uint;
      if (op.code == OpCode::Nop) return push(v);
      return push(OptValue::of(to));
    }
    case OpCode::CoerceO: return pop_push(1, OptValue::of(k.object));
    case OpCode::CoerceS: {
      const OptValue v = OSTREL_TRY(pop());
      if (rewrite && v.is_null()) {
        op = Op::make(OpCode::Nop);
        return push(v);
      }
      return push(OptValue::of(k.string));
    }
    case OpCode::CoerceB: {
      const OptValue v = OSTREL_TRY(pop());
      if (rewrite && k.boolean && v.cls == k.boolean) op = Op::make(OpCode::Nop);
      OptValue out = OptValue::of(k.boolean);
      if (v.known == KnownValue::True || v.certainly_true()) out.known = KnownValue::True;
      else if (v.known == KnownValue::False || v.is_null()) out.known = KnownValue::False;
      return push(out);
    }
    case OpCode::Coerce: {
      const OptValue v = OSTREL_TRY(pop());
      const Class* c = op.object_as<Class>().get();
      const bool ref = is_reference_class(c);
      if (rewrite && (v.cls == c || (v.is_null() && ref))) op = Op::make(OpCode::Nop);
      if (v.is_null() && ref) return push(v);
      OptValue out = OptValue::of(c, v.cls == c && v.not_null);
      if (v.cls == c) out = v;
      return push(out);
    }
    case OpCode::AsType: {
      const OptValue v = OSTREL_TRY(pop());
      const Class* c = op.object_as<Class>().get();
      if (v.is_null()) {
        if (rewrite) op = Op::make(OpCode::Nop);
        return push(v);
      }
      if (v.cls == c) return push(v);
      return push(is_reference_class(c) ? OptValue::of(c) : OptValue());
    }
    case OpCode::AsTypeLate: {
      const OptValue type = OSTREL_TRY(pop());
      OSTREL_TRY(pop());
      const auto instance = type.cls ? type.cls->i_class() : std::nullopt;
      if (instance && is_reference_class(instance->get())) return push(OptValue::of(instance->get()));
      return push(OptValue());
    }
    case OpCode::ConvertO: {
      const OptValue v = OSTREL_TRY(pop());
      return push(v);
    }
    case OpCode::ConvertS: case OpCode::EscXAttr: case OpCode::EscXElem: case OpCode::TypeOf:
      return pop_push(1, OptValue::of(k.string, true));
    case OpCode::Equals: case OpCode::StrictEquals: case OpCode::LessThan: case OpCode::LessEquals:
    case OpCode::GreaterThan: case OpCode::GreaterEquals: case OpCode::In: case OpCode::InstanceOf:
    case OpCode::IsTypeLate:
      return pop_push(2, OptValue::of(k.boolean));
    case OpCode::IsType: case OpCode::Not:
      return pop_push(1, OptValue::of(k.boolean));
    case OpCode::DeleteProperty:
      OSTREL_TRY(pop_name(op, s));
      return pop_push(1, OptValue::of(k.boolean));

    // ----- name-based access without facts -----
    case OpCode::CheckFilter: return pop_push(1, OptValue());
    case OpCode::CoerceA: return {};
    case OpCode::GetProperty: case OpCode::GetDescendants:
      OSTREL_TRY(pop_name(op, s));
      return pop_push(1, OptValue());
    case OpCode::GetPropertyFast: {
      // Receiver and name; a Vector's element read is typed by its element class.
      OSTREL_TRY(pop());
      const OptValue receiver = OSTREL_TRY(pop());
      // Only Vector is a generic class: a specialisation with a known
      // element class reads typed elements.
      if (receiver.cls && receiver.cls->param() && *receiver.cls->param() &&
          name_of(op).ns().contains_public_namespace()) {
        const Class* element = (*receiver.cls->param())->get();
        if (k.is_numeric(element) || cx_.avm2.root_swf_version >= 14) return push(OptValue::of(element));
      }
      return push(OptValue());
    }
    case OpCode::NextName: case OpCode::NextValue: return pop_push(2, OptValue());
    case OpCode::ApplyType: return pop_push(std::size_t{op.a} + 1, OptValue());
    case OpCode::Call: return pop_push(std::size_t{op.a} + 2, OptValue());
    case OpCode::SetPropertyFast: return st.pop_args(cx_, 3);
    case OpCode::SetProperty: case OpCode::SetSuper: {
      OSTREL_TRY(pop());
      OSTREL_TRY(pop_name(op, s));
      OSTREL_TRY(pop());
      if (op.code == OpCode::SetSuper) {
        const auto bound = method_->bound_class();
        if (!bound || !(*bound)->super_class())
          return std::unexpected(verify_error(cx_, ErrorId::IllegalSuperExpression, {method_->display_name()}));
      }
      return {};
    }

    // ----- the operand stack -----
    case OpCode::Dup: {
      const OptValue v = *OSTREL_TRY(st.peek(cx_));
      return push(v);
    }
    case OpCode::Swap: {
      OptValue* a = OSTREL_TRY(st.peek(cx_, 0));
      OptValue* b = OSTREL_TRY(st.peek(cx_, 1));
      std::swap(*a, *b);
      return {};
    }
    case OpCode::Pop: OSTREL_TRY(pop()); return {};

    // ----- constants and new objects -----
    case OpCode::PushInt: {
      OptValue v = int_value;
      v.is_int = true;
      v.is_uint = op.int_value() >= 0;
      return push(v);
    }
    case OpCode::PushUint: {
      OptValue v = OptValue::of(k.uint);
      v.is_uint = true;
      v.is_int = op.a < 0x8000'0000u;
      return push(v);
    }
    case OpCode::PushDouble: return push(OptValue::of(k.number));
    case OpCode::PushTrue:
    case OpCode::PushFalse: {
      OptValue v = OptValue::of(k.boolean);
      v.known = op.code == OpCode::PushTrue ? KnownValue::True : KnownValue::False;
      return push(v);
    }
    case OpCode::PushNull: return push(OptValue::null());
    case OpCode::PushUndefined: return push(OptValue::of(k.void_));
    case OpCode::PushString: return push(OptValue::of(k.string, true));
    case OpCode::PushNamespace: return push(OptValue::of(k.namespace_, true));
    case OpCode::NewArray: return pop_push(op.a, OptValue::of(k.array, true));
    case OpCode::NewObject: return pop_push(std::size_t{op.a} * 2, OptValue::of(k.object, true));
    case OpCode::NewFunction: {
      const auto function = op.object_as<Method>();
      if (function->bound_class()) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      return push(OptValue::of(k.function, true));
    }
    case OpCode::NewActivation: return push(OptValue::of(op.object_as<Class>().get(), true));
    case OpCode::NewCatch: {
      const ExceptionHandler& h = info_.handlers[op.index];
      return push(OptValue::of(h.catch_scope_class ? h.catch_scope_class->get() : k.object, true));
    }
    case OpCode::NewClass: {
      OSTREL_TRY(pop());
      const auto cls = op.object_as<Class>();
      const auto class_half = cls->c_class();
      return push(OptValue::of(class_half ? class_half->get() : nullptr, true));
    }

    // ----- construction -----
    case OpCode::Construct: {
      OSTREL_TRY(st.pop_args(cx_, op.a));
      const OptValue c = OSTREL_TRY(pop());
      const auto instance = c.cls ? c.cls->i_class() : std::nullopt;
      return push(instance ? OptValue::of(instance->get(), true) : OptValue());
    }
    case OpCode::ConstructProp: {
      OSTREL_TRY(st.pop_args(cx_, op.a));
      OSTREL_TRY(pop_name(op, s));
      const OptValue receiver = OSTREL_TRY(pop());
      if (const Property* p = lookup_trait(receiver, op);
          p && (p->kind == Property::Kind::Slot || p->kind == Property::Kind::ConstSlot)) {
        const auto held = OSTREL_TRY(slot_class(receiver.cls, p->id));
        const auto instance = held && *held ? (*held)->i_class() : std::nullopt;
        if (instance) {
          if (rewrite) {
            const std::uint32_t argc = op.a;
            op = Op::make(OpCode::ConstructSlot);
            op.a = argc;
            op.index = p->id;
            op.ref.object = name_record;
          }
          return push(OptValue::of(instance->get(), true));
        }
      }
      return push(OptValue());
    }
    case OpCode::ConstructSuper: {
      OSTREL_TRY(st.pop_args(cx_, op.a));
      const OptValue receiver = OSTREL_TRY(pop());
      const auto bound = method_->bound_class();
      const auto super = bound ? (*bound)->super_class() : std::nullopt;
      if (!super) return std::unexpected(verify_error(cx_, ErrorId::IllegalSuperExpression, {method_->display_name()}));
      if (rewrite && op.a == 0 && super->get() == k.object && receiver.never_null(k)) op = Op::make(OpCode::Pop);
      return {};
    }

    // ----- properties -----
    case OpCode::GetPropertyStatic: {
      const OptValue receiver = OSTREL_TRY(pop());
      const Property* p = lookup_trait(receiver, op);
      if (!p) return push(OptValue());
      if (p->kind == Property::Kind::Slot || p->kind == Property::Kind::ConstSlot) {
        if (rewrite) {
          op = Op::make(OpCode::GetSlot);
          op.index = p->id;
          op.ref.object = name_record;
        }
        const auto cls = OSTREL_TRY(slot_class(receiver.cls, p->id));
        return push(OptValue::of(cls ? *cls : nullptr));
      }
      if (p->kind == Property::Kind::Virtual && p->getter) {
        const Class* ret = OSTREL_TRY(method_return(receiver.cls, *p->getter));
        if (rewrite) {
          const auto native = try_native_call(receiver, *p->getter, {});
          op = Op::make(native ? OpCode::CallNative : OpCode::CallMethod);
          op.flag = true;
          if (native) op.ref.native = *native;
          else op.index = *p->getter, op.ref.object = name_record;
        }
        return push(OptValue::of(ret));
      }
      return push(OptValue());
    }
    case OpCode::SetPropertyStatic:
    case OpCode::InitProperty: {
      const OptValue value = OSTREL_TRY(pop());
      OSTREL_TRY(pop_name(op, s));
      const OptValue receiver = OSTREL_TRY(pop());
      const Property* p = lookup_trait(receiver, op);
      if (!p || !rewrite) return {};
      const bool const_ok = op.code == OpCode::InitProperty && p->kind == Property::Kind::ConstSlot;
      if (p->kind == Property::Kind::Slot || const_ok) {
        const auto cls = OSTREL_TRY(slot_class(receiver.cls, p->id));
        const Class* c = cls ? *cls : nullptr;
        const bool fits = value.is_subtype_of(c, k);
        op = Op::make(fits ? OpCode::SetSlotNoCoerce : (c && c == k.int_) ? OpCode::SetSlotI : OpCode::SetSlot);
        op.index = p->id;
        op.ref.object = name_record;
        return {};
      }
      if (p->kind == Property::Kind::Virtual && p->setter) {
        const std::array<OptValue, 1> args{value};
        const auto native = try_native_call(receiver, *p->setter, args);
        op = Op::make(native ? OpCode::CallNative : OpCode::CallMethod);
        op.a = 1;
        if (native) op.ref.native = *native;
        else op.index = *p->setter, op.ref.object = name_record;
      }
      return {};
    }
    case OpCode::GetSuper: {
      OSTREL_TRY(pop_name(op, s));
      OSTREL_TRY(pop());
      const auto bound = method_->bound_class();
      if (!bound || !(*bound)->super_class())
        return std::unexpected(verify_error(cx_, ErrorId::IllegalSuperExpression, {method_->display_name()}));
      return push(OptValue());
    }

    // ----- calls -----
    case OpCode::CallProperty:
    case OpCode::CallPropLex:
    case OpCode::CallPropVoid: {
      const std::size_t argc = op.a;
      if (argc > st.size()) return std::unexpected(verify_error(cx_, ErrorId::StackUnderflow));
      std::vector<OptValue> args(st.values().end() - static_cast<std::ptrdiff_t>(argc), st.values().end());
      OSTREL_TRY(st.pop_args(cx_, argc));
      OSTREL_TRY(pop_name(op, s));
      const OptValue receiver = OSTREL_TRY(pop());
      const bool pushes = op.code != OpCode::CallPropVoid;
      const Property* p = lookup_trait(receiver, op);
      if (p && p->kind == Property::Kind::Method) {
        const Class* ret = OSTREL_TRY(method_return(receiver.cls, p->id));
        if (rewrite) {
          const auto native = try_native_call(receiver, p->id, args);
          op = Op::make(native ? OpCode::CallNative : OpCode::CallMethod);
          op.a = static_cast<std::uint32_t>(argc);
          op.flag = pushes;
          if (native) op.ref.native = *native;
          else op.index = p->id, op.ref.object = name_record;
        }
        return pushes ? push(OptValue::of(ret)) : Result<void>();
      }
      if (p && pushes && argc == 1 && (p->kind == Property::Kind::Slot || p->kind == Property::Kind::ConstSlot) &&
          receiver.never_null(k)) {
        const auto held = OSTREL_TRY(slot_class(receiver.cls, p->id));
        const auto instance = held && *held ? (*held)->i_class() : std::nullopt;
        if (instance) {
          const Class* c = instance->get();
          std::optional<OpCode> coerce;
          if (c == k.int_) coerce = OpCode::CoerceISwapPop;
          else if (c == k.uint) coerce = OpCode::CoerceUSwapPop;
          else if (c == k.number) coerce = OpCode::CoerceDSwapPop;
          else if (!c->call_handler()) coerce = OpCode::CoerceSwapPop;
          if (coerce) {
            if (rewrite) {
              op = Op::make(*coerce);
              if (*coerce == OpCode::CoerceSwapPop) op.ref.object = c;
            }
            return push(OptValue::of(c));
          }
        }
      }
      return pushes ? push(OptValue()) : Result<void>();
    }
    case OpCode::CallStatic: {
      OSTREL_TRY(st.pop_args(cx_, op.a));
      OSTREL_TRY(pop());
      const auto m = op.object_as<Method>();
      if (!m->bound_class()) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      OSTREL_TRY(Method::resolve_signature(cx_, m));
      const auto& signature = m->signature();
      return push(OptValue::of(signature && signature->return_class ? signature->return_class->get() : nullptr));
    }
    case OpCode::CallSuper: {
      OSTREL_TRY(st.pop_args(cx_, op.a));
      OSTREL_TRY(pop_name(op, s));
      OSTREL_TRY(pop());
      const auto bound = method_->bound_class();
      if (!bound || !(*bound)->super_class())
        return std::unexpected(verify_error(cx_, ErrorId::IllegalSuperExpression, {method_->display_name()}));
      return push(OptValue());
    }

    // ----- registers -----
    case OpCode::GetLocal: return push(reg(op.a));
    case OpCode::SetLocal: {
      const OptValue v = OSTREL_TRY(pop());
      reg(op.a) = v;
      return {};
    }
    case OpCode::Kill: reg(op.a) = OptValue::of(k.void_); return {};
    case OpCode::IncLocal: case OpCode::DecLocal: reg(op.a) = OptValue::of(k.number); return {};
    case OpCode::IncLocalI: case OpCode::DecLocalI: reg(op.a) = int_value; return {};
    case OpCode::HasNext2:
      reg(op.index) = OptValue::of(k.number);
      reg(op.a) = OptValue();
      return push(OptValue::of(k.boolean));

    // ----- scopes -----
    case OpCode::GetOuterScope: return push(OptValue::of(outer_class(op.index), true));
    case OpCode::GetScopeObject: {
      if (op.index >= s.scopes.size())
        return std::unexpected(
            verify_error(cx_, ErrorId::GetScopeObjectOutOfBounds, {static_cast<std::int64_t>(op.index)}));
      const OptValue v = s.scopes[op.index].value;
      if (rewrite && v.known == KnownValue::This && !writes_receiver_) {
        op = Op::make(OpCode::GetLocal);
        op.a = 0;
      }
      return push(v);
    }
    case OpCode::PushScope:
    case OpCode::PushWith: {
      const OptValue v = OSTREL_TRY(pop());
      if (rewrite && op.code == OpCode::PushScope && v.never_null(k)) op.flag = true;
      return s.push_scope(cx_, v, op.code == OpCode::PushWith);
    }
    case OpCode::PopScope: return s.pop_scope(cx_);
    case OpCode::FindProperty:
    case OpCode::FindPropStrict: {
      const OptValue found = OSTREL_TRY(find_property(op, s, mode));
      return push(found);
    }
    case OpCode::FindDef: {
      const Multiname& name = name_of(op);
      std::optional<Definition> definition;
      if (cx_.domain && name.name()) definition = (*cx_.domain)->get_defining_script(name);
      if (!definition) return push(OptValue());
      const gc::Gc<Script> script = definition->script;
      if (rewrite) {
        op = Op::make(OpCode::GetScriptGlobals);
        op.ref.object = script.get();
      }
      return push(OptValue::of(Value(script->globals()).instance_class(cx_).get(), true));
    }

    // ----- slots -----
    case OpCode::GetSlot:
    case OpCode::SetSlot: {
      std::optional<OptValue> value;
      if (op.code == OpCode::SetSlot) value = OSTREL_TRY(pop());
      const OptValue receiver = OSTREL_TRY(pop());
      if (!searchable(receiver.cls))
        return std::unexpected(verify_error(cx_, ErrorId::IllegalEarlyBinding, {std::string_view()}));
      const std::size_t count = receiver.cls->instance_vtable()->slot_count();
      if (op.index >= count)
        return std::unexpected(verify_error(cx_, ErrorId::SlotExceedsCount, {static_cast<std::int64_t>(op.index + 1),
                                                        static_cast<std::int64_t>(count),
                                                        receiver.cls->name().local_name()}));
      const auto cls = OSTREL_TRY(slot_class(receiver.cls, static_cast<std::uint32_t>(op.index)));
      const Class* c = cls ? *cls : nullptr;
      if (!value) return push(OptValue::of(c));
      if (rewrite) {
        if (value->is_subtype_of(c, k)) op.code = OpCode::SetSlotNoCoerce;
        else if (c && c == k.int_) op.code = OpCode::SetSlotI;
      }
      return {};
    }
    case OpCode::SetGlobalSlot:
      if (s.scopes.empty() && outer_.scopes().empty())
        return std::unexpected(verify_error(cx_, ErrorId::GetScopeObjectOutOfBounds, {std::int64_t{0}}));
      OSTREL_TRY(pop());
      return {};
    case OpCode::Sf32: case OpCode::Sf64: case OpCode::Si8: case OpCode::Si16: case OpCode::Si32:
      return st.pop_args(cx_, 2);

    // ----- control flow -----
    case OpCode::LookupSwitch: {
      const OptValue index = OSTREL_TRY(pop());
      if (!index.cls || index.cls != k.int_)
        return std::unexpected(
            verify_error(cx_, ErrorId::IllegalOperandType, {std::string_view(), std::string_view("int")}));
      return {};
    }
    case OpCode::IfTrue:
    case OpCode::IfFalse: {
      const OptValue v = OSTREL_TRY(pop());
      if (!rewrite) return {};
      const bool is_true = v.known == KnownValue::True || v.certainly_true();
      const bool is_false = v.known == KnownValue::False || v.is_null();
      const bool jumps = op.code == OpCode::IfTrue ? is_true : is_false;
      const bool falls = op.code == OpCode::IfTrue ? is_false : is_true;
      if (jumps) op.code = OpCode::PopJump;
      else if (falls) op = Op::make(OpCode::Pop);
      return {};
    }
    case OpCode::Jump: return {};
    case OpCode::ReturnValue: {
      const OptValue v = OSTREL_TRY(pop());
      if (rewrite && (!op.ref.object || v.is_subtype_of(op.object_as<Class>().get(), k))) op.ref.object = nullptr;
      return {};
    }
    case OpCode::ReturnVoid: return {};
    case OpCode::Throw: OSTREL_TRY(pop()); return {};
    case OpCode::DxnsLate: OSTREL_TRY(pop()); return {};
    case OpCode::Dxns: case OpCode::Debug: case OpCode::DebugFile: case OpCode::DebugLine: case OpCode::Nop:
    case OpCode::Bkpt: case OpCode::BkptLine: case OpCode::Timestamp:
      return {};

    case OpCode::StoreLocal: base::fatal("Only the peephole optimizer emits StoreLocal");
    default: base::fatal("Custom ops should not be encountered");
  }
}

}  // namespace kestrune::avm2::optimizer

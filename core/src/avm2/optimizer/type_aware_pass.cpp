// The transfer function of every op: the values it takes and leaves, as
// many as the op table says, and its type rule: the classes and facts of
// the values it leaves, what it does to registers and scopes, the
// VerifyErrors of operands the analysis refuses and, in rewrite mode, the
// cheaper op the facts allow.
#include <algorithm>
#include <array>

#include "core/avm2/context.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/error_messages.hpp"
#include "verify_error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vtable.hpp"
#include "analysis_limits.hpp"
#include "pass.hpp"

namespace kestrune::avm2::optimizer {

namespace {

// Valid only while the op still holds a MultinameRecord, so a rule must read the name before it
// replaces the op.
const Multiname& name_of(const Op& op) { return op.object_as<MultinameRecord>()->name; }

// A class whose vtable may be searched: known, not an interface, linked.
bool searchable(const Class* c) { return c && !c->is_interface() && c->has_vtable(); }

// Checked at compile time because transfer indexes Produced::values by the op table's push count,
// which would run past the array for a third value.
constexpr bool pushes_at_most_two() {
  for (const OpDescription& d : kOpDescriptions)
    if (d.pushes > 2) return false;
  return true;
}
static_assert(pushes_at_most_two(), "Pass::Produced holds what any op pushes");

}  // namespace

// The declared class of a slot, resolved by name on first use and written
// back; none for an untyped slot or one whose class is not known.
Result<std::optional<const Class*>> Pass::slot_class(const Class* cls, std::uint32_t slot) {
  // The class must have a linked vtable; callers make sure of it through lookup_trait or
  // searchable.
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
      // Without a domain or a match the slot keeps its name, so the next query tries the lookup
      // again.
      std::optional<gc::Gc<Class>> found;
      if (type.domain) found = (*type.domain)->get_class(cx_, (*type.name)->name);
      if (!found) return std::optional<const Class*>();
      // With the found class written back, the next query for this slot takes the Class case and
      // needs no lookup by name.
      VTable::set_slot_class(cx_.mc, vtable, slot, PropertyClass::of_class(*found));
      return std::optional<const Class*>(found->get());
    }
  }
  return std::optional<const Class*>();
}

// Null covers both a missing trait and a receiver or name the analysis cannot pin down; callers
// then keep the op that works by name.
const Property* Pass::lookup_trait(const OptValue& receiver, const Op& op) const {
  if (!searchable(receiver.cls)) return nullptr;
  // An int or uint value runs with Number's vtable, whose entries are not
  // those of the class the analysis knows it by: resolve nothing for it.
  if (receiver.cls == known_.int_ || receiver.cls == known_.uint) return nullptr;
  const Multiname& name = name_of(op);
  // A lazy part of the name comes from the stack at run time, so there is no fixed name to look up
  // yet.
  if (name.has_lazy_component() || name.is_attribute()) return nullptr;
  return receiver.cls->instance_vtable()->get_trait(name);
}

Result<const Class*> Pass::method_return(const Class* cls, std::uint32_t disp) {
  const ClassBoundMethod* entry = cls->instance_vtable()->method_entry(disp);
  if (!entry) base::fatal("Method should exist");
  // The signature holds the return class only once resolved, so this must come before it is read.
  // A null result means an untyped return.
  OSTREL_TRY(Method::resolve_signature(cx_, entry->method));
  const auto& signature = entry->method->signature();
  if (!signature || !signature->return_class) return static_cast<const Class*>(nullptr);
  return signature->return_class->get();
}

std::optional<NativeMethod> Pass::try_native_call(const OptValue& receiver, std::uint32_t disp,
                                                  std::span<const OptValue> args) {
  // The direct call takes the receiver and at most two arguments.
  if (!receiver.cls->is_final() || args.size() > 2) return std::nullopt;
  const ClassBoundMethod* entry = receiver.cls->instance_vtable()->method_entry(disp);
  if (!entry) return std::nullopt;
  const gc::Gc<Method> m = entry->method;
  // The counts must match exactly: a call that leaves an optional parameter out goes through
  // CallMethod instead.
  if (!m->native() || !m->is_fast_call() || m->params().size() != args.size()) return std::nullopt;
  // A failure to resolve only rules out the direct call here; it is not passed on as an error.
  if (!Method::resolve_signature(cx_, m)) return std::nullopt;
  const auto& signature = m->signature();
  if (!signature) return std::nullopt;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& param = signature->params[i];
    // One argument that may not fit its declared parameter rules out the direct call. A pushed 5
    // fits a uint parameter through is_uint, a pushed -1 does not.
    if (param && !args[i].is_subtype_of(param->get(), known_)) return std::nullopt;
  }
  return m->native();
}

// Names live in a side list, because the op's reference field now holds the native function. The
// index is either a position in that list or kNoNativeCallName.
Op Pass::native_call(NativeMethod native, const gc::Object* name_record) {
  Op op = Op::make(OpCode::CallNative);
  op.ref.native = native;
  op.index = kNoNativeCallName;
  if (name_record) {
    // The size before the append is the position the new name takes.
    op.index = info_.native_call_names.size();
    info_.native_call_names.push_back(
        gc::Gc<MultinameRecord>::from_raw(static_cast<const MultinameRecord*>(name_record)));
  }
  return op;
}

const Class* Pass::outer_class(std::size_t index) {
  const auto& scopes = outer_.scopes();
  if (index >= scopes.size()) return nullptr;
  // Marks the result of the analysis as resting on this call's saved scope chain; an index past
  // the chain returns earlier and leaves the flag alone.
  uses_outer_ = true;
  return scopes[index].value.instance_class(cx_).get();
}

// FindProperty and FindPropStrict: the scope the name resolves to when the
// facts fix it, rewritten to read that scope directly.
Result<OptValue> Pass::find_property(Op& op, AbstractState& s, PassMode mode) {
  const Multiname& name = name_of(op);
  // With neither local nor outer scopes there is nothing to search, which is a VerifyError rather
  // than an unknown result.
  if (s.scopes.empty() && outer_.scopes().empty())
    return std::unexpected(verify_error(cx_, ErrorId::FindPropertyWithoutScope));
  if (name.has_lazy_component() || name.is_attribute() || !name.name()) return OptValue();
  const bool rewrite = mode == PassMode::Rewrite;
  // The loop leaves out the bottom local scope when the method closes over
  // nothing (it is the global object, searched below by definition).
  const std::size_t bottom = outer_.scopes().empty() ? 1 : 0;
  // Past this many scopes the name is left to the run-time search: each
  // scope is a lookup, and a method that pushes thousands (a script
  // defining a chain of thousands of classes pushes every base of each)
  // would cost the scope stack's depth for each of its ops.
  if (s.scopes.size() - std::min(bottom, s.scopes.size()) > kMaxScopesSearched) return OptValue();
  // Searches from the innermost scope down. The decrement happens in the test, so three scopes
  // with `bottom` 1 are visited as 2, then 1.
  for (std::size_t i = s.scopes.size(); i-- > bottom;) {
    // Each scope is a lookup: deep scope stacks make one op long work.
    OSTREL_TRY(count_analysis_step(cx_, counts_steps_));
    const ScopeEntry& e = s.scopes[i];
    // A with scope or a scope of unknown class might hold the name at run time, so the search
    // cannot pass it and the op stays as it is.
    if (e.with || !searchable(e.value.cls)) return OptValue();
    if (e.value.cls->instance_vtable()->get_trait(name)) {
      if (rewrite) {
        // Register 0 still holds the receiver when the method never writes it. Reading it there
        // also spares a scope read, and with no scope reads left peephole can turn flagged scope
        // pushes into pops.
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
  // Set before the search, so that a name not found in the outer chain counts as a use of it as
  // well.
  if (outer_.scopes().size() > 1) uses_outer_ = true;
  if (auto found = outer_.find_trait_scope(name, cx_)) {
    // The scope was found but its class is not known: the result is untyped and the op keeps its
    // search by name.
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
  // The globals object exists once the script does, so the value is marked non-null and typed by
  // the object's own class.
  return OptValue::of(Value(script->globals()).instance_class(cx_).get(), true);
}

inline Result<std::span<const OptValue>> Pass::operands(const Op& op, std::uint32_t count, const AbstractState& s) {
  const std::vector<OptValue>& stack = s.stack.values();
  // A name op takes, from the bottom: its receiver (every one but the find
  // ops, which take nothing else), the run-time namespace, the run-time
  // name and its other operands. The namespace must be known to be one; it
  // is checked where a walk down the stack would meet it, so before a short
  // stack below it is.
  const OpOperands layout = describe(op.code).operands;
  if ((layout == OpOperands::Mn || layout == OpOperands::MnArgc) && (name_of(op).flags() & HAS_LAZY_NS)) {
    // The namespace lies below the run-time name when both come from the stack, hence two parts
    // instead of one.
    const std::uint32_t parts = (name_of(op).flags() & HAS_LAZY_NAME) ? 2 : 1;
    // Counts the operands above the namespace. Receiver, namespace, name and value make `count` 4
    // and `parts` 2, so (4 - 2 - 1) + 2 - 1 = 2 lie above it. A find op with the two parts alone
    // gives 0 + 1 = 1.
    const std::uint32_t above = (count > parts ? count - parts - 1 : 0) + parts - 1;
    // When the stack does not reach down to the namespace, the check is skipped and the request
    // for `count` operands below deals with the short stack.
    if (above < stack.size()) {
      const OptValue& ns = stack[stack.size() - 1 - above];
      if (!ns.cls || ns.cls != known_.namespace_) [[unlikely]]
        return std::unexpected(
            verify_error(cx_, ErrorId::IllegalOperandType, {std::string_view(), std::string_view("Namespace")}));
    }
  }
  return s.stack.top(cx_, count);
}

// The values an op pushes, from its operands `in` (bottom first), and what
// it does to registers and scopes; in rewrite mode `op` may be replaced.
inline Result<Pass::Produced> Pass::type_rule(Op& op, std::span<const OptValue> in, AbstractState& s, PassMode mode) {
  const bool rewrite = mode == PassMode::Rewrite;
  // A name-based op rewritten to an indexed one keeps its name for errors.
  const gc::Object* const name_record = op.ref.object;
  const KnownClasses& k = known_;
  // An index past the locals is a broken internal rule here, not a fault reported to the program,
  // so it is fatal.
  const auto reg = [&](std::uint64_t r) -> OptValue& {
    if (r >= s.registers.size()) base::fatal("A register past the locals");
    return s.registers[r];
  };
  // Carries the class int without the is_int fact; rules that vouch for the fact set it on a copy.
  const OptValue int_value = OptValue::of(k.int_);

  switch (op.code) {
    // ----- arithmetic -----
    case OpCode::Add: {
      const OptValue& a = in[0];
      const OptValue& b = in[1];
      // The flag says both operands are int. peephole uses it to fuse the add with a following
      // CoerceI into AddI. The result stays Number, since 2147483647 + 1 no longer fits an int.
      if (rewrite && k.int_ && a.cls == k.int_ && b.cls == k.int_) op.flag = true;
      if (k.is_numeric(a.cls) && k.is_numeric(b.cls)) return OptValue::of(k.number);
      // One String known to be non-null makes the result a String whatever the other side is. A
      // String that may be null proves nothing, as null + 1 is a number.
      if ((a.cls && a.cls == k.string && a.not_null) || (b.cls && b.cls == k.string && b.not_null))
        return OptValue::of(k.string, true);
      // Two XML values make a new list; a null one is added as a primitive.
      if (k.is_xml(a.cls) && a.not_null && k.is_xml(b.cls) && b.not_null) return OptValue::of(k.xml_list, true);
      return OptValue();
    }
    case OpCode::Subtract:
      // Same flag as for Add, but the result is a Number in all cases, as subtraction never joins
      // strings.
      if (rewrite && k.int_ && in[0].cls == k.int_ && in[1].cls == k.int_) op.flag = true;
      return OptValue::of(k.number);
    case OpCode::Divide:
    case OpCode::Multiply:
    case OpCode::Modulo:
    case OpCode::HasNext: return OptValue::of(k.number);
    case OpCode::AddI:
    case OpCode::SubtractI:
    case OpCode::MultiplyI:
    case OpCode::BitAnd:
    case OpCode::BitOr:
    case OpCode::BitXor:
    case OpCode::LShift:
    case OpCode::RShift: return int_value;
    case OpCode::URShift: return OptValue::of(k.uint);
    case OpCode::BitNot:
    case OpCode::DecrementI:
    case OpCode::IncrementI:
    case OpCode::NegateI:
    case OpCode::Li32: return int_value;
    case OpCode::Li8:
    case OpCode::Li16:
    case OpCode::Sxi1:
    case OpCode::Sxi8:
    case OpCode::Sxi16: {
      // The is_int fact is kept apart from the class because it can outlive a merge that widens
      // the class to Number, and then still makes a CoerceI needless.
      OptValue v = int_value;
      v.is_int = true;
      return v;
    }
    case OpCode::Decrement:
    case OpCode::Increment:
    case OpCode::Negate:
    case OpCode::Lf32:
    case OpCode::Lf64: return OptValue::of(k.number);

    // ----- conversions -----
    case OpCode::CoerceD:
    case OpCode::CoerceI:
    case OpCode::CoerceU: {
      const OptValue& v = in[0];
      if (rewrite) {
        // A conversion is needless when the class already matches or, for int and uint, when the
        // value is known to fit. For CoerceD an int or uint operand is enough.
        const bool needless = op.code == OpCode::CoerceD   ? k.is_numeric(v.cls)
                              : op.code == OpCode::CoerceI ? ((k.int_ && v.cls == k.int_) || v.is_int)
                                                           : ((k.uint && v.cls == k.uint) || v.is_uint);
        if (needless) op = Op::make(OpCode::Nop);
      }
      const Class* to = op.code == OpCode::CoerceD ? k.number : op.code == OpCode::CoerceI ? k.int_ : k.uint;
      // Once the op is Nop its code no longer names the conversion and `to` means nothing, so this
      // test must come before `to` is used. The operand then passes through with all its facts.
      if (op.code == OpCode::Nop) return v;
      return OptValue::of(to);
    }
    case OpCode::CoerceO: return OptValue::of(k.object);
    case OpCode::CoerceS: {
      const OptValue& v = in[0];
      // Only a known null drops the op. Any other operand, even one of class String, keeps it.
      if (rewrite && v.is_null()) {
        op = Op::make(OpCode::Nop);
        return v;
      }
      return OptValue::of(k.string);
    }
    case OpCode::CoerceB: {
      const OptValue& v = in[0];
      if (rewrite && k.boolean && v.cls == k.boolean) op = Op::make(OpCode::Nop);
      OptValue out = OptValue::of(k.boolean);
      // Carrying the truth value over lets a following branch be decided: after PushNull and
      // CoerceB the value is known False, and an IfFalse on it becomes PopJump.
      if (v.known == KnownValue::True || v.certainly_true()) out.known = KnownValue::True;
      else if (v.known == KnownValue::False || v.is_null()) out.known = KnownValue::False;
      return out;
    }
    case OpCode::Coerce: {
      const OptValue& v = in[0];
      const Class* c = op.object_as<Class>().get();
      const bool ref = is_reference_class(c);
      // Null passes unchanged into a reference class only. Coercing it to int would have to give
      // 0, so there the op stays.
      if (rewrite && (v.cls == c || (v.is_null() && ref))) op = Op::make(OpCode::Nop);
      if (v.is_null() && ref) return v;
      OptValue out = OptValue::of(c, v.cls == c && v.not_null);
      // An operand already of class `c` keeps all its facts, such as the This mark, and not just
      // the class.
      if (v.cls == c) out = v;
      return out;
    }
    case OpCode::AsType: {
      const OptValue& v = in[0];
      const Class* c = op.object_as<Class>().get();
      // Null stays null under `as` for any class, so the op has no work left.
      if (v.is_null()) {
        if (rewrite) op = Op::make(OpCode::Nop);
        return v;
      }
      if (v.cls == c) return v;
      // A value that does not fit becomes null, so the result is never marked non-null, and a
      // class that cannot hold null leaves it untyped.
      return is_reference_class(c) ? OptValue::of(c) : OptValue();
    }
    case OpCode::AsTypeLate: {
      const OptValue& type = in[1];
      // The operand is a class object; i_class leads from its class to the class of the instances
      // it makes, which is what the result is typed by.
      const auto instance = type.cls ? type.cls->i_class() : std::nullopt;
      if (instance && is_reference_class(instance->get())) return OptValue::of(instance->get());
      return OptValue();
    }
    case OpCode::ConvertO: return in[0];
    case OpCode::ConvertS:
    case OpCode::EscXAttr:
    case OpCode::EscXElem:
    case OpCode::TypeOf: return OptValue::of(k.string, true);
    case OpCode::Equals:
    case OpCode::StrictEquals:
    case OpCode::LessThan:
    case OpCode::LessEquals:
    case OpCode::GreaterThan:
    case OpCode::GreaterEquals:
    case OpCode::In:
    case OpCode::InstanceOf:
    case OpCode::IsTypeLate:
    case OpCode::IsType:
    case OpCode::Not:
    case OpCode::DeleteProperty: return OptValue::of(k.boolean);

    // ----- name-based access without facts -----
    case OpCode::CheckFilter: return OptValue();
    case OpCode::CoerceA: return {};
    case OpCode::GetProperty:
    case OpCode::GetDescendants: return OptValue();
    case OpCode::GetPropertyFast: {
      // Receiver and name; a Vector's element read is typed by its element class.
      const OptValue& receiver = in[0];
      // Only Vector is a generic class: a specialisation with a known
      // element class reads typed elements.
      if (receiver.cls && receiver.cls->param() && *receiver.cls->param() &&
          name_of(op).ns().contains_public_namespace()) {
        // The element class is what reads are typed by, so a read from a Vector of int yields an
        // int and a later CoerceI can go.
        const Class* element = (*receiver.cls->param())->get();
        // A Boolean vector's new slots hold null, which no Boolean-typed
        // value is: its reads stay untyped, so their conversions stay.
        if (k.is_numeric(element)) return OptValue::of(element);
        // Elements of other than primitive classes are typed only for methods of SWF version 14 or
        // later; numeric elements are typed for any version.
        if (method_swf_version(cx_.avm2, *method_) >= 14 && !k.is_primitive(element)) return OptValue::of(element);
      }
      return OptValue();
    }
    case OpCode::NextName:
    case OpCode::NextValue:
    case OpCode::ApplyType:
    case OpCode::Call: return OptValue();
    case OpCode::SetPropertyFast:
    case OpCode::SetProperty: return {};
    case OpCode::SetSuper:
    case OpCode::GetSuper:
    case OpCode::CallSuper: {
      // Super access needs a class to start from: a method bound to none, or to a class without a
      // superclass, is refused here.
      const auto bound = method_->bound_class();
      if (!bound || !(*bound)->super_class())
        return std::unexpected(verify_error(cx_, ErrorId::IllegalSuperExpression, {method_->display_name()}));
      return OptValue();
    }

    // ----- the operand stack -----
    case OpCode::Dup: return Produced(in[0], in[0]);
    // Operands come bottom first and results are pushed in order, so giving the top one first puts
    // it below the other.
    case OpCode::Swap: return Produced(in[1], in[0]);
    case OpCode::Pop: return {};

    // ----- constants and new objects -----
    case OpCode::PushInt: {
      OptValue v = int_value;
      v.is_int = true;
      // A pushed 5 is both is_int and is_uint, a pushed -1 is is_int only.
      v.is_uint = op.int_value() >= 0;
      return v;
    }
    case OpCode::PushUint: {
      OptValue v = OptValue::of(k.uint);
      v.is_uint = true;
      // The upper half of the uint range does not fit an int: 0x7fffffff gets is_int, 0x80000000
      // does not.
      v.is_int = op.a < 0x8000'0000u;
      return v;
    }
    case OpCode::PushDouble: return OptValue::of(k.number);
    case OpCode::PushTrue:
    case OpCode::PushFalse: {
      OptValue v = OptValue::of(k.boolean);
      v.known = op.code == OpCode::PushTrue ? KnownValue::True : KnownValue::False;
      return v;
    }
    case OpCode::PushNull: return OptValue::null();
    case OpCode::PushUndefined: return OptValue::of(k.void_);
    case OpCode::PushString: return OptValue::of(k.string, true);
    case OpCode::PushNamespace: return OptValue::of(k.namespace_, true);
    case OpCode::NewArray: return OptValue::of(k.array, true);
    case OpCode::NewObject: return OptValue::of(k.object, true);
    case OpCode::NewFunction: {
      const auto function = op.object_as<Method>();
      // A method bound to a class cannot serve as a free function; CallStatic demands the
      // opposite.
      if (function->bound_class()) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      return OptValue::of(k.function, true);
    }
    case OpCode::NewActivation: return OptValue::of(op.object_as<Class>().get(), true);
    case OpCode::NewCatch: {
      // The index names an exception handler, whose catch scope class types the new object;
      // without one it counts as a plain Object.
      const ExceptionHandler& h = info_.handlers[op.index];
      return OptValue::of(h.catch_scope_class ? h.catch_scope_class->get() : k.object, true);
    }
    case OpCode::NewClass: {
      const auto cls = op.object_as<Class>();
      // The value is the class object, not an instance, so it is typed by the class half. It is
      // non-null even when that class is unknown.
      const auto class_half = cls->c_class();
      return OptValue::of(class_half ? class_half->get() : nullptr, true);
    }

    // ----- construction -----
    case OpCode::Construct: {
      const OptValue& c = in[0];
      // The constructed value is typed only when the operand is known to be a class object;
      // otherwise nothing is known of it.
      const auto instance = c.cls ? c.cls->i_class() : std::nullopt;
      return instance ? OptValue::of(instance->get(), true) : OptValue();
    }
    case OpCode::ConstructProp: {
      const OptValue& receiver = in[0];
      if (const Property* p = lookup_trait(receiver, op);
          p && (p->kind == Property::Kind::Slot || p->kind == Property::Kind::ConstSlot)) {
        // The slot must be declared to hold a class object. Its instance class then types the new
        // value, and the construction can read the slot directly.
        const auto held = OSTREL_TRY(slot_class(receiver.cls, p->id));
        const auto instance = held && *held ? (*held)->i_class() : std::nullopt;
        if (instance) {
          if (rewrite) {
            // Op::make builds a fresh op, so the argument count has to be saved before `op` is
            // overwritten.
            const std::uint32_t argc = op.a;
            op = Op::make(OpCode::ConstructSlot);
            op.a = argc;
            op.index = p->id;
            op.ref.object = name_record;
          }
          return OptValue::of(instance->get(), true);
        }
      }
      return OptValue();
    }
    case OpCode::ConstructSuper: {
      const OptValue& receiver = in[0];
      const auto bound = method_->bound_class();
      const auto super = bound ? (*bound)->super_class() : std::nullopt;
      if (!super) return std::unexpected(verify_error(cx_, ErrorId::IllegalSuperExpression, {method_->display_name()}));
      // Without arguments the receiver is the sole operand, and Object's constructor has nothing
      // to do to it, so a Pop will do. The receiver must be known non-null, or the error for a
      // null one would be lost.
      if (rewrite && op.a == 0 && super->get() == k.object && receiver.never_null(k)) op = Op::make(OpCode::Pop);
      return {};
    }

    // ----- properties -----
    case OpCode::GetPropertyStatic: {
      const OptValue& receiver = in[0];
      // Looked up before any rewrite, because the lookup reads the name from `op`.
      const Property* p = lookup_trait(receiver, op);
      if (!p) return OptValue();
      if (p->kind == Property::Kind::Slot || p->kind == Property::Kind::ConstSlot) {
        if (rewrite) {
          op = Op::make(OpCode::GetSlot);
          op.index = p->id;
          op.ref.object = name_record;
        }
        const auto cls = OSTREL_TRY(slot_class(receiver.cls, p->id));
        return OptValue::of(cls ? *cls : nullptr);
      }
      if (p->kind == Property::Kind::Virtual && p->getter) {
        // The return class is fetched in both modes, so the value gets the same type in the
        // analysis and in the rewrite run.
        const Class* ret = OSTREL_TRY(method_return(receiver.cls, *p->getter));
        if (rewrite) {
          const auto native = try_native_call(receiver, *p->getter, {});
          op = native ? native_call(*native, name_record) : Op::make(OpCode::CallMethod);
          // Tells the call to leave its result on the stack, as `pushes` does for the property
          // calls below.
          op.flag = true;
          if (!native) op.index = *p->getter, op.ref.object = name_record;
        }
        return OptValue::of(ret);
      }
      // Other traits, such as a method read as a value or a property with just a setter, stay with
      // the access by name and an untyped result.
      return OptValue();
    }
    case OpCode::SetPropertyStatic:
    case OpCode::InitProperty: {
      const OptValue& value = in.back();
      const OptValue& receiver = in[0];
      const Property* p = lookup_trait(receiver, op);
      // These ops leave no value, so outside the rewrite run there is nothing to work out.
      if (!p || !rewrite) return {};
      // A const slot is written directly only by InitProperty; a SetPropertyStatic on one stays an
      // access by name.
      const bool const_ok = op.code == OpCode::InitProperty && p->kind == Property::Kind::ConstSlot;
      if (p->kind == Property::Kind::Slot || const_ok) {
        const auto cls = OSTREL_TRY(slot_class(receiver.cls, p->id));
        const Class* c = cls ? *cls : nullptr;
        const bool fits = value.is_subtype_of(c, k);
        // Picks the cheapest store. A pushed 5 into a uint slot fits and needs no coercion, a
        // Number into an int slot takes SetSlotI, and a Number into a String slot takes SetSlot.
        op = Op::make(fits ? OpCode::SetSlotNoCoerce : (c && c == k.int_) ? OpCode::SetSlotI : OpCode::SetSlot);
        op.index = p->id;
        op.ref.object = name_record;
        return {};
      }
      if (p->kind == Property::Kind::Virtual && p->setter) {
        const std::array<OptValue, 1> args{value};
        const auto native = try_native_call(receiver, *p->setter, args);
        op = native ? native_call(*native, name_record) : Op::make(OpCode::CallMethod);
        // A setter takes exactly one argument. The flag is not raised as it is for a getter, since
        // no value is left on the stack.
        op.a = 1;
        if (!native) op.index = *p->setter, op.ref.object = name_record;
      }
      return {};
    }

    // ----- calls -----
    case OpCode::CallProperty:
    case OpCode::CallPropLex:
    case OpCode::CallPropVoid: {
      const std::size_t argc = op.a;
      // The arguments are the topmost operands; a run-time namespace or name would lie between
      // them and the receiver at in[0].
      const std::span<const OptValue> args = in.last(argc);
      const OptValue& receiver = in[0];
      const bool pushes = op.code != OpCode::CallPropVoid;
      const Property* p = lookup_trait(receiver, op);
      if (p && p->kind == Property::Kind::Method) {
        const Class* ret = OSTREL_TRY(method_return(receiver.cls, p->id));
        if (rewrite) {
          const auto native = try_native_call(receiver, p->id, args);
          op = native ? native_call(*native, name_record) : Op::make(OpCode::CallMethod);
          op.a = static_cast<std::uint32_t>(argc);
          // CallPropVoid and the other two share this rewrite; the flag alone tells the new op
          // whether to keep the result.
          op.flag = pushes;
          if (!native) op.index = p->id, op.ref.object = name_record;
        }
        return OptValue::of(ret);
      }
      // Calling a class held in a slot with one argument is a conversion, as in int(x). The
      // receiver must be known non-null because the replacing op no longer looks the property up
      // on it.
      if (p && pushes && argc == 1 && (p->kind == Property::Kind::Slot || p->kind == Property::Kind::ConstSlot) &&
          receiver.never_null(k)) {
        const auto held = OSTREL_TRY(slot_class(receiver.cls, p->id));
        const auto instance = held && *held ? (*held)->i_class() : std::nullopt;
        if (instance) {
          const Class* c = instance->get();
          // Stays empty when the class has a call handler of its own, as such a call may do
          // something other than convert; the op then remains a call.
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
            // The type holds in both modes, so the analysis already sees the converted class
            // before the op is replaced.
            return OptValue::of(c);
          }
        }
      }
      return OptValue();
    }
    case OpCode::CallStatic: {
      const auto m = op.object_as<Method>();
      // The method must belong to a class, the reverse of the rule for NewFunction.
      if (!m->bound_class()) return std::unexpected(verify_error(cx_, ErrorId::CorruptAbc));
      OSTREL_TRY(Method::resolve_signature(cx_, m));
      const auto& signature = m->signature();
      return OptValue::of(signature && signature->return_class ? signature->return_class->get() : nullptr);
    }

    // ----- registers -----
    case OpCode::GetLocal: return reg(op.a);
    case OpCode::SetLocal: reg(op.a) = in[0]; return {};
    // A killed register holds undefined from here on, which is typed as void.
    case OpCode::Kill: reg(op.a) = OptValue::of(k.void_); return {};
    case OpCode::IncLocal:
    case OpCode::DecLocal: reg(op.a) = OptValue::of(k.number); return {};
    case OpCode::IncLocalI:
    case OpCode::DecLocalI: reg(op.a) = int_value; return {};
    case OpCode::HasNext2:
      // The register in op.index becomes a Number and the one in op.a loses its facts. The order
      // matters if both are the same register: the later write wins and leaves it untyped.
      reg(op.index) = OptValue::of(k.number);
      reg(op.a) = OptValue();
      return OptValue::of(k.boolean);

    // ----- scopes -----
    case OpCode::GetOuterScope: return OptValue::of(outer_class(op.index), true);
    case OpCode::GetScopeObject: {
      // Unlike a name search, an index must point at an existing local scope, so a bad one is a
      // VerifyError.
      if (op.index >= s.scopes.size())
        return std::unexpected(
            verify_error(cx_, ErrorId::GetScopeObjectOutOfBounds, {static_cast<std::int64_t>(op.index)}));
      const OptValue v = s.scopes[op.index].value;
      // Same replacement and same condition as in find_property: register 0 must still hold the
      // receiver.
      if (rewrite && v.known == KnownValue::This && !writes_receiver_) {
        op = Op::make(OpCode::GetLocal);
        op.a = 0;
      }
      return v;
    }
    case OpCode::PushScope:
    case OpCode::PushWith: {
      const OptValue& v = in[0];
      // The flag marks a push that cannot fail on null, so peephole may turn it into a Pop when
      // nothing reads the scopes. A PushWith never gets it.
      if (rewrite && op.code == OpCode::PushScope && v.never_null(k)) op.flag = true;
      OSTREL_TRY(s.push_scope(cx_, v, op.code == OpCode::PushWith));
      return {};
    }
    case OpCode::PopScope: OSTREL_TRY(s.pop_scope(cx_)); return {};
    case OpCode::FindProperty:
    case OpCode::FindPropStrict: return find_property(op, s, mode);
    case OpCode::FindDef: {
      const Multiname& name = name_of(op);
      std::optional<Definition> definition;
      if (cx_.domain && name.name()) definition = (*cx_.domain)->get_defining_script(name);
      if (!definition) return OptValue();
      const gc::Gc<Script> script = definition->script;
      // The definition is found once, during the rewrite, and the script is stored in the op, so
      // running it needs no lookup by name.
      if (rewrite) {
        op = Op::make(OpCode::GetScriptGlobals);
        op.ref.object = script.get();
      }
      return OptValue::of(Value(script->globals()).instance_class(cx_).get(), true);
    }

    // ----- slots -----
    case OpCode::GetSlot:
    case OpCode::SetSlot: {
      const OptValue& receiver = in[0];
      // Access by slot number has no search by name to fall back on, so an unknown or unlinked
      // receiver class is an error here, not an untyped result.
      if (!searchable(receiver.cls))
        return std::unexpected(verify_error(cx_, ErrorId::IllegalEarlyBinding, {std::string_view()}));
      const std::size_t count = receiver.cls->instance_vtable()->slot_count();
      // The op's index counts from 0 but the message counts from 1: index 3 on a class with three
      // slots is reported as slot 4.
      if (op.index >= count)
        return std::unexpected(verify_error(cx_, ErrorId::SlotExceedsCount,
                                            {static_cast<std::int64_t>(op.index + 1), static_cast<std::int64_t>(count),
                                             receiver.cls->name().local_name()}));
      const auto cls = OSTREL_TRY(slot_class(receiver.cls, static_cast<std::uint32_t>(op.index)));
      const Class* c = cls ? *cls : nullptr;
      if (op.code == OpCode::GetSlot) return OptValue::of(c);
      if (rewrite) {
        // Changes the code alone, so the slot index stays in the op.
        if (in[1].is_subtype_of(c, k)) op.code = OpCode::SetSlotNoCoerce;
        else if (c && c == k.int_) op.code = OpCode::SetSlotI;
      }
      return {};
    }
    case OpCode::SetGlobalSlot: return {};
    case OpCode::Sf32:
    case OpCode::Sf64:
    case OpCode::Si8:
    case OpCode::Si16:
    case OpCode::Si32: return {};

    // ----- control flow -----
    case OpCode::LookupSwitch: {
      const OptValue& index = in[0];
      // Only class int is accepted; a Number that happens to be is_int is refused as well.
      if (!index.cls || index.cls != k.int_)
        return std::unexpected(
            verify_error(cx_, ErrorId::IllegalOperandType, {std::string_view(), std::string_view("int")}));
      return {};
    }
    case OpCode::IfTrue:
    case OpCode::IfFalse: {
      const OptValue& v = in[0];
      if (!rewrite) return {};
      // Both answers can be false, and then the branch stays.
      const bool is_true = v.known == KnownValue::True || v.certainly_true();
      const bool is_false = v.known == KnownValue::False || v.is_null();
      const bool jumps = op.code == OpCode::IfTrue ? is_true : is_false;
      const bool falls = op.code == OpCode::IfTrue ? is_false : is_true;
      // PopJump keeps the target in op.index, so only the code changes. With a known null, IfFalse
      // jumps and becomes PopJump, while IfTrue falls through and becomes Pop. Either way the one
      // operand is still taken.
      if (jumps) op.code = OpCode::PopJump;
      else if (falls) op = Op::make(OpCode::Pop);
      return {};
    }
    case OpCode::ReturnValue: {
      const OptValue& v = in[0];
      // The op's object is the class the result must have. Clearing it drops that demand when the
      // value already meets it.
      if (rewrite && (!op.ref.object || v.is_subtype_of(op.object_as<Class>().get(), k))) op.ref.object = nullptr;
      return {};
    }
    case OpCode::Jump:
    case OpCode::ReturnVoid:
    case OpCode::Throw:
    case OpCode::DxnsLate:
    case OpCode::Dxns:
    case OpCode::Debug:
    case OpCode::DebugFile:
    case OpCode::DebugLine:
    case OpCode::Nop:
    case OpCode::Bkpt:
    case OpCode::BkptLine:
    case OpCode::Timestamp: return {};

    case OpCode::StoreLocal: base::fatal("Only the peephole optimizer emits StoreLocal");
    // Ops made only by the rewrites, such as PopJump or CallMethod, have no rule here. The rewrite
    // run visits an op at most once, so it does not meet its own results.
    default: base::fatal("Custom ops should not be encountered");
  }
}

// Runs one op on `s` in a fixed order: counts, operands, rule, then the stack. An error leaves `s`
// half done, and callers give the state up.
Result<void> Pass::transfer(std::size_t at, AbstractState& s, PassMode mode) {
  Op& op = info_.ops[at];
  // SetGlobalSlot looks for the global scope before it takes its value.
  if (op.code == OpCode::SetGlobalSlot && s.scopes.empty() && outer_.scopes().empty())
    return std::unexpected(verify_error(cx_, ErrorId::GetScopeObjectOutOfBounds, {std::int64_t{0}}));
  // The counts are the op's as the verifier made it; a rewrite keeps them.
  const std::uint32_t pops = op_pops(op);
  // Read before the rule runs, so the stack changes by the original op's counts even after a
  // rewrite to Nop or Pop.
  const std::uint32_t pushes = op_pushes(op);
  const std::span<const OptValue> in = OSTREL_TRY(operands(op, pops, s));
  // The rules read the operands in place and leave the operand stack alone.
  const Produced out = OSTREL_TRY(type_rule(op, in, s, mode));
  // Dropped only after the rule is done, because `in` views the stack's own values; `out` holds
  // copies and stays valid.
  s.stack.drop(pops);
  // Pushes in order, so the second value ends on top. Values beyond the op's push count, such as a
  // return type for CallPropVoid, are ignored.
  for (std::uint32_t i = 0; i < pushes; ++i) OSTREL_TRY(s.stack.push(cx_, out.values[i]));
  return {};
}

}  // namespace kestrune::avm2::optimizer

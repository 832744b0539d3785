// Property, call, construction and object operations, scopes and
// enumeration.
#include "core/avm2/dictionary_object.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/super_access.hpp"
#include "core/avm2/tobject.hpp"
#include "ops.hpp"

namespace kestrune::avm2 {

namespace {

using R = Result<void>;

// The name serves the error only, and is null where the op has no property to report.
[[gnu::cold]] Error null_error(Context& cx, const Value& v, const Multiname* name) {
  return error_messages::make_null_or_undefined_error(cx, v, name);
}

// The name an op rewritten from a name-based one keeps for its errors.
const Multiname* kept_name(const Op& op) { return op.ref.object ? &op.object_as<MultinameRecord>()->name : nullptr; }

// The receiver of a slot operation: an object whose slot exists.
Result<Object> slot_receiver(Context& cx, const Value& v, std::uint64_t slot, const Multiname* name = nullptr) {
  // Null and undefined are reported as such, before any talk of slots.
  if (v.is_null_or_undefined()) return std::unexpected(null_error(cx, v, name));
  // Slot operations on primitives, or past the slots, come from code the
  // type analysis would have refused; they fail as it would.
  const std::size_t count = v.is_object() ? v.as_object()->vtable()->slot_count() : 0;
  // A primitive has a count of 0. The message numbers slots from one: index 2 on an object with 2
  // slots is reported as slot 3 of 2.
  if (!v.is_object() || slot >= count) {
    const error_messages::ErrorArg args[] = {static_cast<std::int64_t>(slot + 1), static_cast<std::int64_t>(count),
                                             std::string_view(v.is_object() ? "object" : "primitive")};
    return std::unexpected(error::make_error_with(cx, ErrorId::SlotExceedsCount, args));
  }
  return v.as_object();
}

[[gnu::cold]] Error scope_error(Context& cx, std::uint64_t index) {
  const error_messages::ErrorArg args[] = {static_cast<std::int64_t>(index)};
  return error::make_error_with(cx, ErrorId::GetScopeObjectOutOfBounds, args);
}

// The bound superclass of a super operation, and the receiver coerced to it.
Result<ClassObject> superclass_of(Activation& a) {
  if (!a.bound_superclass) {
    // The named string must outlive the error call, because the argument holds only a view of it.
    const std::string method_name = a.method->display_name();
    const error_messages::ErrorArg args[] = {std::string_view(method_name)};
    return std::unexpected(error::make_error_with(a.cx, ErrorId::IllegalSuperExpression, args));
  }
  return ClassObject(*a.bound_superclass);
}
// Null is tested on the coerced value. A value that coerces to something other than an object gets
// a type error, since super access needs an object to work on.
Result<Value> super_receiver(Activation& a, ClassObject super, Value receiver, const Multiname* name) {
  const Value coerced = OSTREL_TRY(receiver.coerce_to_type(a.cx, super->inner_class()));
  if (coerced.is_null_or_undefined()) return std::unexpected(null_error(a.cx, coerced, name));
  if (!coerced.is_object())
    return std::unexpected(error_messages::make_error_1034(a.cx, coerced, super->inner_class()));
  return coerced;
}

// Calls a value found by a property read: Function and Class objects only.
Result<Value> call_value(Context& cx, const Value& f, Value receiver, std::span<const Value> args) {
  // Callability is decided by kind before the call, so any other value gives error 1006 and runs
  // nothing.
  if (!f.is_kind(ObjectKind::FunctionObject) && !f.is_kind(ObjectKind::ClassObject))
    return std::unexpected(error_messages::make_error_1006(cx));
  return f.call(receiver, args, cx);
}

Result<Value> construct_value(Context& cx, const Value& c, std::span<const Value> args) {
  // Class objects are tried first because they have a construction path of their own; a Function
  // goes through the general one.
  if (auto class_object = ClassObject::from(c)) return ClassObject::construct(cx, *class_object, args);
  if (c.is_kind(ObjectKind::FunctionObject)) return c.construct(args, cx);
  return std::unexpected(error::make_error(cx, ErrorId::ConstructOfNonConstructor));
}

// A Dictionary receiver given an object as its run-time name: the name is
// the object itself, kept by identity.
std::optional<DictionaryObject> object_keyed(const Value& receiver, const Value& key) {
  // Gives nothing for a primitive key, even on a Dictionary; such a key goes on as an ordinary
  // property name.
  if (!key.is_object()) return std::nullopt;
  return DictionaryObject::from(receiver);
}

// A string such as "3" is not numeric and gives no index, so the callers resolve it as a name.
std::optional<std::uint32_t> numeric_index(const Value& v) {
  if (!v.is_numeric()) return std::nullopt;
  return v.as_u32_index();
}

}  // namespace

// ----- names -----

R Ops::find_property(Activation& a, const Op& op, bool strict) {
  // Holds a name completed from run-time parts. The returned pointer may refer to it, so it must
  // live as long as the name is used.
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  // Ops::name has already taken the run-time parts off the stack, so the found object takes their
  // place.
  push(a, OSTREL_TRY(a.find_property(*name, strict, a.lookup_cache(op), a.scope_miss_memo(op))));
  return {};
}

R Ops::find_def(Activation& a, const Op& op) {
  const Multiname& name = op.object_as<MultinameRecord>()->name;
  // Looks in the current domain first and then up through its parents, so the nearest definition
  // wins. A name without a local part skips the loop and ends in error 1065.
  for (std::optional<gc::Gc<Domain>> d = a.cx.domain; d && name.name(); d = (*d)->parent()) {
    if (auto definition = (*d)->get_defining_script(name)) {
      // The script must have run before its globals are handed out, or its definitions could be
      // read unset. An error in the initializer becomes the op's error.
      OSTREL_TRY(Script::run_initializer(a.cx, definition->script));
      push(a, Value(definition->script->globals()));
      return {};
    }
  }
  return std::unexpected(error_messages::make_error_1065(a.cx, name));
}

R Ops::get_script_globals(Activation& a, const Op& op) {
  const auto script = op.object_as<Script>();
  // As in find_def, the initializer comes before the push, so a failing script leaves nothing on
  // the stack.
  OSTREL_TRY(Script::run_initializer(a.cx, script));
  push(a, Value(script->globals()));
  return {};
}

// ----- properties -----

R Ops::get_property_static(Activation& a, const Op& op) {
  // The record holds the full name, so nothing is popped for it and the receiver on top is
  // replaced by the property's value.
  const Multiname& name = op.object_as<MultinameRecord>()->name;
  Value& v = peek(a);
  if (v.is_null_or_undefined()) return std::unexpected(null_error(a.cx, v, &name));
  v = OSTREL_TRY(v.get_property(name, a.cx, a.lookup_cache(op)));
  return {};
}

R Ops::get_property(Activation& a, const Op& op) {
  std::optional<Multiname> storage;
  // The run-time parts lie above the receiver; only after this call is the receiver on top.
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  Value& v = peek(a);
  if (v.is_null_or_undefined()) return std::unexpected(null_error(a.cx, v, name));
  v = OSTREL_TRY(v.get_property(*name, a.cx, a.lookup_cache(op)));
  return {};
}

R Ops::get_property_fast(Activation& a, const Op& op) {
  // Key and receiver are only peeked at. If neither shortcut applies, get_property must find the
  // stack as it was, because it pops the key itself.
  const Value key = peek(a, 0);
  const Value receiver = peek(a, 1);
  if (auto dictionary = object_keyed(receiver, key)) {
    // Removes the key, so that the result can be written over the receiver.
    pop(a);
    peek(a) = dictionary->get_by_object(key.as_object());
    return {};
  }
  // An index read that finds nothing falls through to the named lookup instead of giving
  // undefined.
  if (receiver.is_object())
    if (auto index = numeric_index(key))
      if (auto v = tobject::get_index_property(a.cx, receiver.as_object(), *index)) {
        pop(a);
        peek(a) = *v;
        return {};
      }
  return get_property(a, op);
}

R Ops::set_property_static(Activation& a, const Op& op) {
  const Multiname& name = op.object_as<MultinameRecord>()->name;
  // The value is on top and the receiver below it; a store pushes nothing back.
  const Value value = pop(a);
  const Value receiver = pop(a);
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, &name));
  return receiver.set_property(name, value, a.cx, a.lookup_cache(op));
}

R Ops::set_property(Activation& a, const Op& op) {
  // The stack holds the receiver, then any run-time name parts, then the value. The pops must
  // follow that order from the top, with the name resolved between the two.
  const Value value = pop(a);
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  const Value receiver = pop(a);
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, name));
  return receiver.set_property(*name, value, a.cx, a.lookup_cache(op));
}

R Ops::set_property_fast(Activation& a, const Op& op) {
  // As in get_property_fast, the operands stay on the stack until a shortcut has taken the store,
  // so that set_property can start afresh.
  const Value value = peek(a, 0);
  const Value key = peek(a, 1);
  const Value receiver = peek(a, 2);
  if (auto dictionary = object_keyed(receiver, key)) {
    // Value, key and receiver go together; the copies taken above are used from here on.
    pop_args(a, 3);
    dictionary->set_by_object(a.cx.mc, key.as_object(), value);
    return {};
  }
  if (receiver.is_object())
    if (auto index = numeric_index(key))
      if (auto stored = tobject::set_index_property(a.cx, receiver.as_object(), *index, value)) {
        pop_args(a, 3);
        // A result, even an error, means that the index path has dealt with the store. Falling
        // back after it would store twice or hide the error.
        return std::move(*stored);
      }
  return set_property(a, op);
}

R Ops::init_property(Activation& a, const Op& op) {
  const Value value = pop(a);
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  const Value receiver = pop(a);
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, name));
  // Differs from set_property in calling the initializing form of the store, and uses no lookup
  // cache.
  return receiver.init_property(*name, value, a.cx);
}

R Ops::delete_property(Activation& a, const Op& op) {
  const Multiname& declared = op.object_as<MultinameRecord>()->name;
  // An XMLList given as the run-time name is refused before the name is resolved.
  if ((declared.flags() & HAS_LAZY_NAME) && peek(a).is_kind(ObjectKind::XmlListObject)) {
    const error_messages::ErrorArg args[] = {std::string_view("XMLList")};
    return std::unexpected(error::make_error_with(a.cx, ErrorId::DeleteNotSupported, args));
  }
  // Requires a run-time name without a run-time namespace. Only then is the key on top with the
  // receiver directly below; a namespace would lie between them.
  if ((declared.flags() & (HAS_LAZY_NAME | HAS_LAZY_NS)) == HAS_LAZY_NAME)
    if (auto dictionary = object_keyed(peek(a, 1), peek(a))) {
      // The pop removes the key, so the next line overwrites the receiver. The answer is true
      // whether or not the key was present.
      dictionary->delete_by_object(a.cx.mc, pop(a).as_object());
      peek(a) = Value(true);
      return {};
    }
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  Value& receiver = peek(a);
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, name));
  // The receiver's place takes the Boolean that says whether the deletion succeeded.
  receiver = Value(OSTREL_TRY(receiver.delete_property(*name, a.cx)));
  return {};
}

R Ops::get_super(Activation& a, const Op& op) {
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  // Needs nothing from the stack, but a method without a bound superclass must fail before the
  // receiver is popped and coerced.
  const ClassObject super = OSTREL_TRY(superclass_of(a));
  const Value receiver = OSTREL_TRY(super_receiver(a, super, pop(a), name));
  // The lookup is given the superclass, not the receiver's own class, so an override in the
  // subclass is passed over.
  push(a, OSTREL_TRY(super_access::get_super(a.cx, super, *name, receiver)));
  return {};
}

R Ops::set_super(Activation& a, const Op& op) {
  // The value comes off before the name parts and the receiver, as in set_property.
  const Value value = pop(a);
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  const ClassObject super = OSTREL_TRY(superclass_of(a));
  const Value receiver = OSTREL_TRY(super_receiver(a, super, pop(a), name));
  return super_access::set_super(a.cx, super, *name, value, receiver);
}

// ----- slots -----

R Ops::get_slot(Activation& a, const Op& op) {
  Value& v = peek(a);
  const Object o = OSTREL_TRY(slot_receiver(a.cx, v, op.index, kept_name(op)));
  // Runs only after slot_receiver has found the index below the object's slot count.
  v = o->get_slot(static_cast<std::uint32_t>(op.index));
  return {};
}

namespace {

// Shared by the receiver and global forms. The caller must have checked the slot with
// slot_receiver.
R store_slot(Context& cx, const Op& op, Object o, Value value) {
  const auto slot = static_cast<std::uint32_t>(op.index);
  switch (op.code) {
    // The opcode chooses the coercion: SetSlotI makes an int, SetSlotNoCoerce stores the value
    // untouched and so relies on its fitting the slot already, and the rest use the slot's type
    // from the vtable.
    case OpCode::SetSlotI: value = Value(OSTREL_TRY(value.coerce_to_i32(cx))); break;
    case OpCode::SetSlotNoCoerce: break;
    default: value = OSTREL_TRY(VTable::coerce_slot_value(cx, o->vtable(), slot, value)); break;
  }
  // Reached only once the coercion has succeeded, so a failure keeps the slot's old value.
  ScriptObject::set_slot(cx.mc, o, slot, value);
  return {};
}

}  // namespace

R Ops::set_slot(Activation& a, const Op& op) {
  const Value value = pop(a);
  const Value receiver = pop(a);
  // The receiver is checked before the value is coerced, so a null receiver is reported before any
  // error from the value.
  const Object o = OSTREL_TRY(slot_receiver(a.cx, receiver, op.index, kept_name(op)));
  return store_slot(a.cx, op, o, value);
}

R Ops::set_global_slot(Activation& a, const Op& op) {
  const Value value = pop(a);
  const std::optional<Value> global = a.global_scope();
  // Without a global scope the op fails as an access to scope 0 would.
  if (!global) return std::unexpected(scope_error(a.cx, 0));
  const Object o = OSTREL_TRY(slot_receiver(a.cx, *global, op.index));
  return store_slot(a.cx, op, o, value);
}

// ----- calls -----

R Ops::call(Activation& a, const Op& op) {
  // A span is a view, not a copy, so the values behind it must stay in place until the call has
  // used them.
  const std::span<const Value> args = pop_args(a, op.a);
  const Value receiver = pop(a);
  // The function lies below the receiver, and its slot takes the result. With two arguments, four
  // values become one.
  Value& f = peek(a);
  f = OSTREL_TRY(call_value(a.cx, f, receiver, args));
  return {};
}

R Ops::call_property(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  const Value receiver = pop(a);
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, name));
  Value result;
  // The lexical form reads the function first and calls it with a null receiver, so the scope
  // object that held it does not become its receiver.
  if (op.code == OpCode::CallPropLex) {
    const Value f = OSTREL_TRY(receiver.get_property(*name, a.cx));
    result = OSTREL_TRY(call_value(a.cx, f, Value::null(), args));
  } else {
    result = OSTREL_TRY(receiver.call_property(*name, args, a.cx, a.lookup_cache(op)));
  }
  // The void form leaves nothing behind; the other two push one result.
  if (op.code != OpCode::CallPropVoid) push(a, result);
  return {};
}

R Ops::call_super(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  const ClassObject super = OSTREL_TRY(superclass_of(a));
  // The receiver is popped here, after the arguments and the name parts that lie above it.
  const Value receiver = OSTREL_TRY(super_receiver(a, super, pop(a), name));
  push(a, OSTREL_TRY(super_access::call_super(a.cx, super, *name, receiver, args)));
  return {};
}

namespace {

// The vtable entry a CallMethod on an object runs without Value::call_method
// in between: a method that was never taken out as a function object (once
// it is, calls go through that object) and reads no `arguments`.
const ClassBoundMethod* direct_entry(const Value& receiver, std::uint32_t disp) {
  if (!receiver.is_object()) return nullptr;
  const Object o = receiver.as_object();
  // An existing function object rules out the direct path.
  if (o->get_bound_method(disp)) return nullptr;
  const ClassBoundMethod* entry = o->vtable()->method_entry(disp);
  // A missing entry or one without a scope is left to Value::call_method. The scope test also lets
  // call_method dereference entry->scope.
  if (!entry || !entry->scope || entry->method->needs_arguments()) return nullptr;
  return entry;
}

}  // namespace

R Ops::call_method(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  const Value receiver = pop(a);
  const auto disp = static_cast<std::uint32_t>(op.index);
  Value result;
  // Null, undefined and primitives give no entry, so the common path needs no null test; the other
  // branch makes it.
  if (const ClassBoundMethod* entry = direct_entry(receiver, disp)) [[likely]] {
    result = OSTREL_TRY(
        function::exec(a.cx, function::CallTarget{entry->method, *entry->scope, entry->super_class_obj}, receiver, args));
  } else {
    if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, kept_name(op)));
    // Handles what the direct path refuses: primitives, methods already taken out as objects and
    // methods that need `arguments`.
    result = OSTREL_TRY(receiver.call_method(disp, args, a.cx));
  }
  // The flag says whether the result is wanted; otherwise it is dropped and the stack only
  // shrinks.
  if (op.flag) push(a, result);
  return {};
}

R Ops::call_native(Activation& a, const Op& op) {
  // A larger count can only be an error in how the op was made, so it ends the process and is not
  // a script error.
  if (op.a > 2) base::fatal("A direct native call takes at most two arguments");
  const std::span<const Value> args = pop_args(a, op.a);
  const Value receiver = pop(a);
  // op.ref holds the native function here, so the name for the error is kept elsewhere and looked
  // up by op.
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, a.native_call_name(op)));
  // Fast natives are not meant to fail; one that does fails the call as the
  // name-based call would, rather than the process.
  const Value result = OSTREL_TRY(op.ref.native(a.cx, receiver, args));
  if (op.flag) push(a, result);
  return {};
}

R Ops::call_static(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  // The receiver's slot is read for the coercion and later overwritten with the result.
  Value& receiver = peek(a);
  const auto method = op.object_as<Method>();
  // The method's class supplies both the type of the receiver and the class bound into the
  // function object.
  const auto cls = method->bound_class();
  // Only a method of a class can be called this way.
  if (!cls) return std::unexpected(error::make_error(a.cx, ErrorId::CorruptAbc));
  const Value coerced = OSTREL_TRY(receiver.coerce_to_type(a.cx, *cls));
  // A function object is made for each call, with the scope chain of the running code.
  const FunctionObject f = function_from_method(
      a.cx, BoundMethod{method, std::nullopt, a.current_chain(), std::nullopt, cls});
  receiver = OSTREL_TRY(Value(f).call(coerced, args, a.cx));
  return {};
}

R Ops::construct(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  // The constructor lies below its arguments and is replaced by the new object.
  Value& c = peek(a);
  c = OSTREL_TRY(construct_value(a.cx, c, args));
  return {};
}

R Ops::construct_prop(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  // With the arguments and the name parts gone, the receiver is on top; the constructed object
  // takes its place.
  Value& receiver = peek(a);
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, name));
  receiver = OSTREL_TRY(receiver.construct_prop(*name, args, a.cx));
  return {};
}

R Ops::construct_slot(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  Value& receiver = peek(a);
  const Object o = OSTREL_TRY(slot_receiver(a.cx, receiver, op.index, kept_name(op)));
  // The slot's content is checked by construct_value, so a slot that holds neither a class nor a
  // function gives the constructor error.
  receiver = OSTREL_TRY(construct_value(a.cx, o->get_slot(static_cast<std::uint32_t>(op.index)), args));
  return {};
}

R Ops::construct_super(Activation& a, const Op& op) {
  const std::span<const Value> args = pop_args(a, op.a);
  const Value receiver = pop(a);
  // Null is tested before the superclass is looked up, so a null receiver is the error reported
  // when both are wrong.
  if (receiver.is_null_or_undefined()) return std::unexpected(null_error(a.cx, receiver, nullptr));
  const ClassObject super = OSTREL_TRY(superclass_of(a));
  // The receiver must be an instance of the superclass: the initialiser
  // would otherwise run on a foreign object.
  if (!receiver.is_of_type(super->inner_class()))
    return std::unexpected(error_messages::make_error_1034(a.cx, receiver, super->inner_class()));
  // The initializer works on the existing receiver. Its result is dropped, and the op pushes
  // nothing.
  OSTREL_TRY(ClassObject::call_init(a.cx, super, receiver, args));
  return {};
}

R Ops::apply_type(Activation& a, const Op& op) {
  const std::span<const Value> params = pop_args(a, op.a);
  Value& generic = peek(a);
  // The generic class lies below its type parameters. A primitive there is refused at once, since
  // as_object needs an object.
  if (!generic.is_object()) return std::unexpected(error::make_error(a.cx, ErrorId::TypeApplicationOnNonGeneric));
  generic = Value(Object(OSTREL_TRY(ClassObject::apply_type_op(a.cx, generic.as_object(), params, a.current_chain()))));
  return {};
}

// ----- objects -----

R Ops::new_class(Activation& a, const Op& op) {
  const auto cls = op.object_as<Class>();
  Value& base_value = peek(a);
  const SystemClassDefs& classes = a.cx.avm2.class_defs();
  // Object and Class must already have their class objects. The op only runs the initializer and
  // hands back the existing object; the base on the stack is ignored.
  if (cls.get() == classes.object.get() || cls.get() == classes.class_.get()) {
    auto existing = ClassObject::of(cls);
    if (!existing) base::fatal("A system class without its class object");
    OSTREL_TRY(ClassObject::run_class_initializer(a.cx, *existing));
    base_value = Value(Object(*existing));
    return {};
  }
  std::optional<ClassObject> superclass;
  if (base_value.is_null_or_undefined()) {
    // A null base is accepted only for a class that declares no superclass.
    if (cls->super_class()) return std::unexpected(null_error(a.cx, Value::null(), nullptr));
  } else {
    superclass = ClassObject::from(base_value);
    if (!superclass) {
      return std::unexpected(error_messages::make_error_1034(a.cx, base_value, classes.class_));
    }
    // The base must be the declared superclass itself, compared by identity, so even a subclass of
    // it is refused. A class without a declared superclass accepts no base at all.
    if (!cls->super_class() || (*superclass)->inner_class().get() != cls->super_class()->get())
      return std::unexpected(error::make_error(a.cx, ErrorId::NewClassWrongBase));
  }
  // The class object replaces its base on the stack and receives the current scope chain.
  base_value = Value(Object(OSTREL_TRY(ClassObject::new_class(a.cx, cls, superclass, a.current_chain()))));
  return {};
}

R Ops::new_function(Activation& a, const Op& op) {
  const auto method = op.object_as<Method>();
  // The verifier has settled the closure's method as belonging to no class.
  push(a, Value(Object(function_from_method(
              a.cx, BoundMethod{method, std::nullopt, a.current_chain(), std::nullopt, std::nullopt}))));
  return {};
}

R Ops::new_activation(Activation& a, const Op& op) {
  const auto cls = op.object_as<Class>();
  push(a, Value(ScriptObject::make(a.cx.mc, cls, std::nullopt)));
  return {};
}

R Ops::new_catch(Activation& a, const Op& op) {
  // The index is used as it stands, so the op must name an existing handler.
  const ExceptionHandler& h = info(a).handlers[op.index];
  // A handler with a scope class gets an instance of that class; any other gets a plain dynamic
  // object.
  if (h.catch_scope_class) push(a, Value(ScriptObject::make(a.cx.mc, *h.catch_scope_class, std::nullopt)));
  else push(a, Value(ScriptObject::new_object(a.cx)));
  return {};
}

R Ops::new_object(Activation& a, const Op& op) {
  // Names and values alternate: for two pairs, pairs[0] and pairs[2] are names, pairs[1] and
  // pairs[3] their values.
  const std::span<const Value> pairs = pop_args(a, op.a * 2);
  const Object o = ScriptObject::new_object(a.cx);
  // The last pair is stored first, so an earlier pair of the same name wins.
  for (std::size_t i = op.a; i-- > 0;) {
    // For x: 1 followed by x: 2, the loop stores 2 and then 1, so x ends as 1. If a name fails to
    // convert, the object is never pushed.
    const AvmString name = OSTREL_TRY(pairs[2 * i].coerce_to_string(a.cx));
    ScriptObject::set_dynamic_property(a.cx.mc, o, name, pairs[2 * i + 1]);
  }
  push(a, Value(o));
  return {};
}

R Ops::new_array(Activation& a, const Op& op) {
  const std::span<const Value> values = pop_args(a, op.a);
  // The popped values are copied into the array's own storage in span order, the first as element
  // 0.
  push(a, Value(Object(ArrayObject::from_storage(a.cx, ArrayObjectData::Storage(values.begin(), values.end())))));
  return {};
}

// ----- types -----

R Ops::type_late(Activation& a, const Op& op) {
  // The type is on top and the tested value below it; the answer replaces the value.
  const Value type = pop(a);
  Value& v = peek(a);
  const auto class_object = ClassObject::from(type);
  if (!class_object) return std::unexpected(error::make_error(a.cx, ErrorId::OperandNotClass));
  const bool is = v.is_of_type((*class_object)->inner_class());
  // IsTypeLate leaves a Bool; the other form keeps a matching value and turns any other into null.
  if (op.code == OpCode::IsTypeLate) v = Value(is);
  else if (!is) v = Value::null();
  return {};
}

R Ops::instance_of(Activation& a, const Op&) {
  const Value type = pop(a);
  Value& v = peek(a);
  // The type is checked first, so a bad type is an error even when the value is null.
  if (!type.is_kind(ObjectKind::ClassObject) && !type.is_kind(ObjectKind::FunctionObject))
    return std::unexpected(error::make_error(a.cx, ErrorId::InstanceOfNotClassOrFunction));
  // Null is an instance of nothing and gives false, whereas undefined is an error.
  if (v.is_null()) {
    v = Value(false);
    return {};
  }
  if (v.is_undefined()) return std::unexpected(null_error(a.cx, v, nullptr));
  v = Value(OSTREL_TRY(v.is_instance_of(type.as_object(), a.cx)));
  return {};
}

R Ops::check_filter(Activation& a, const Op&) {
  const Value& v = peek(a);
  if (v.is_null_or_undefined()) return std::unexpected(null_error(a.cx, v, nullptr));
  // The value is only peeked at, so XML stays on the stack for the filter that follows.
  if (v.is_kind(ObjectKind::XmlObject) || v.is_kind(ObjectKind::XmlListObject)) return {};
  const error_messages::ErrorArg args[] = {v.instance_class(a.cx)->name().to_qualified_name(a.cx.mc)};
  return std::unexpected(error::make_error_with(a.cx, ErrorId::FilterNotSupported, args));
}

R Ops::get_descendants(Activation& a, const Op& op) {
  std::optional<Multiname> storage;
  const Multiname* name = OSTREL_TRY(Ops::name(a, op, storage));
  Value& v = peek(a);
  // The name parts are already gone, so this is the value to be searched.
  if (v.is_null_or_undefined()) return std::unexpected(null_error(a.cx, v, nullptr));
  if (v.is_object())
    if (auto list = tobject::xml_descendants(a.cx, v.as_object(), *name)) {
      v = Value(*list);
      return {};
    }
  // Reached by primitives and by objects that give no descendant list; the error names their
  // class.
  const error_messages::ErrorArg args[] = {v.instance_class(a.cx)->name().to_qualified_name(a.cx.mc)};
  return std::unexpected(error::make_error_with(a.cx, ErrorId::DescendantsNotSupported, args));
}

R Ops::in(Activation& a, const Op&) {
  // The object is on top and the name below it, the reverse of a property read.
  const Value object = pop(a);
  Value& name_value = peek(a);
  if (object.is_null_or_undefined()) return std::unexpected(null_error(a.cx, object, nullptr));
  // An object key on a Dictionary is looked up by identity, before the conversion to a string
  // would lose it.
  if (auto dictionary = object_keyed(object, name_value)) {
    name_value = Value(dictionary->has_object_key(name_value.as_object()));
    return {};
  }
  const AvmString name = OSTREL_TRY(name_value.coerce_to_string(a.cx));
  // Only the public name is looked for.
  const Multiname mn = a.cx.public_name(name);
  if (object.is_object()) {
    name_value = Value(OSTREL_TRY(tobject::has_property(a.cx, object.as_object(), mn)));
    return {};
  }
  // A primitive has no properties of its own, so its traits are asked first and then its class
  // prototype.
  if (object.has_trait(mn, a.cx)) {
    name_value = Value(true);
    return {};
  }
  bool found = false;
  if (auto proto = object.proto(a.cx)) found = OSTREL_TRY(tobject::has_property(a.cx, *proto, mn));
  name_value = Value(found);
  return {};
}

// ----- enumeration -----

namespace {

// The object whose properties an enumeration walks: a primitive's class prototype.
std::optional<Object> enumerated(Context& cx, const Value& v) {
  if (v.is_object()) return v.as_object();
  // This can be empty, so the callers must handle a value with nothing to enumerate.
  return v.proto(cx);
}

// The index of a for-in step. Indices run past 2^31 (the elements of a
// sparse array near 2^32 long) and are then Numbers, so the index is read as
// a Number: negative stops the walk, NaN is 0, and past 2^32 - 1 nothing
// follows.
Result<std::optional<std::uint32_t>> enumeration_index(Context& cx, const Value& v) {
  // The usual case, kept free of the Number conversion, which can fail.
  if (v.is_integer()) {
    const std::int32_t i = v.expect_i32();
    if (i < 0) return std::nullopt;
    return static_cast<std::uint32_t>(i);
  }
  const double d = OSTREL_TRY(v.coerce_to_number(cx));
  if (d != d) return std::uint32_t{0};
  // Only -1 and below end the walk; -0.5 truncates to 0, which the last line returns.
  if (d <= -1.0) return std::nullopt;
  if (d >= 4294967295.0) return std::uint32_t{0xFFFF'FFFFu};
  return static_cast<std::uint32_t>(d < 0 ? 0.0 : d);
}

}  // namespace

R Ops::has_next(Activation& a, const Op&) {
  const std::optional<std::uint32_t> index = OSTREL_TRY(enumeration_index(a.cx, pop(a)));
  Value& object = peek(a);
  // 0 is the answer for "no more properties", so an ended walk and a null object look alike to the
  // loop.
  if (!index || object.is_null_or_undefined()) {
    object = Value(std::int32_t{0});
    return {};
  }
  std::uint32_t next = 0;
  // Asks this one object only; unlike has_next2, it does not go on to the prototypes.
  if (auto o = enumerated(a.cx, object)) next = OSTREL_TRY(tobject::get_next_enumerant(a.cx, *o, *index));
  object = Value::from_u32(next);
  return {};
}

R Ops::has_next2(Activation& a, const Op& op) {
  // Both registers are input and output: the loop's object and index live there between steps, and
  // only the Bool goes on the stack.
  Value& object_reg = reg(a, op.a);
  Value& index_reg = reg(a, static_cast<std::uint32_t>(op.index));
  const std::optional<std::uint32_t> index = OSTREL_TRY(enumeration_index(a.cx, index_reg));
  // A negative index ends the loop but leaves both registers as they are, unlike the other
  // endings.
  if (!index) {
    push(a, Value(false));
    return {};
  }
  // Clears both registers as the walk ends, so that a finished loop no longer holds the object.
  const auto finish = [&] {
    index_reg = Value(std::int32_t{0});
    object_reg = Value::null();
    push(a, Value(false));
  };
  if (object_reg.is_null_or_undefined()) {
    finish();
    return {};
  }
  std::optional<Object> o = enumerated(a.cx, object_reg);
  std::uint32_t next = 0;
  if (o) next = OSTREL_TRY(tobject::get_next_enumerant(a.cx, *o, *index));
  // Own properties exhausted: the prototype chain goes on.
  while (next == 0 && o) {
    // Each prototype is asked from index 0, its start. If an object with two properties is done at
    // index 2, its prototype's first property comes next, and an empty prototype is passed over.
    o = (*o)->prototype();
    if (o) next = OSTREL_TRY(tobject::get_next_enumerant(a.cx, *o, 0));
  }
  if (next == 0 || !o) {
    finish();
    return {};
  }
  index_reg = Value::from_u32(next);
  // The register takes the object on which the property was found, perhaps a prototype, because
  // the index counts that object's properties. The next step and the name or value read must use
  // the same pair.
  object_reg = Value(*o);
  push(a, Value(true));
  return {};
}

R Ops::next_name_or_value(Activation& a, const Op& op) {
  const std::optional<std::uint32_t> index = OSTREL_TRY(enumeration_index(a.cx, pop(a)));
  Value& object = peek(a);
  const bool name = op.code == OpCode::NextName;
  // Properties count from 1, as 0 means none. An index below that gives null for a name and a
  // default Value for a value, even if the object is null.
  if (!index || *index < 1) {
    object = name ? Value::null() : Value();
    return {};
  }
  if (object.is_null_or_undefined()) return std::unexpected(null_error(a.cx, object, nullptr));
  const std::optional<Object> o = enumerated(a.cx, object);
  if (!o) {
    object = name ? Value::null() : Value();
    return {};
  }
  const std::uint32_t i = *index;
  // The same index serves both reads, so a name and its value belong to one property.
  object = name ? OSTREL_TRY(tobject::get_enumerant_name(a.cx, *o, i))
                : OSTREL_TRY(tobject::get_enumerant_value(a.cx, *o, i));
  return {};
}

// ----- scopes -----

R Ops::push_scope(Activation& a, const Op& op) {
  const Value v = pop(a);
  // Null and undefined never get onto the scope stack, so name lookup can count on a usable value
  // in each scope pushed here.
  if (v.is_null_or_undefined()) return std::unexpected(null_error(a.cx, v, nullptr));
  // The flag marks the scope as made by `with`.
  a.cx.avm2.scopes.push(v, op.code == OpCode::PushWith);
  return {};
}

// The scope stack is shared, and this activation's scopes begin at scope_base: with a base of 5,
// index 1 reads entry 6.
R Ops::get_scope_object(Activation& a, const Op& op) {
  // The analysis has checked the index against the local scope stack.
  push(a, a.cx.avm2.scopes.at(a.scope_base + op.index).value);
  return {};
}

R Ops::get_outer_scope(Activation& a, const Op& op) {
  // The verifier checked the index against the chain of one call only (and
  // the call's entry against the chain's classes); the length still counts.
  if (op.index >= a.outer.scopes().size()) return std::unexpected(scope_error(a.cx, op.index));
  // These scopes come from the chain in a.outer, not from the shared stack, so scope_base plays no
  // part.
  push(a, a.outer.scopes()[op.index].value);
  return {};
}

}  // namespace kestrune::avm2

// Class objects: creation and linking, method binding, construction, calls
// of a class as a function, and type application.
#include <array>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"
#include "swf/avm2/opcodes.hpp"

namespace kestrune::avm2 {

namespace {

gc::Gc<Class> class_class(Context& cx) { return cx.avm2.class_defs().class_; }

// Class objects are made from instance halves that link_halves has already paired; a half without
// a partner is a broken invariant, not a script error, hence the abort.
gc::Gc<Class> c_class_of(gc::Gc<Class> i_class) {
  auto c_class = i_class->c_class();
  if (!c_class) base::fatal("ClassObject stores an i_class");
  return *c_class;
}

// The vtable of instances of the `Class` class: the super vtable of every
// class-side vtable (its class object's, once there is one).
const VTable* class_instance_vtable(Context& cx) {
  const gc::Gc<Class> cls = class_class(cx);
  if (auto object = ClassObject::of(cls)) return object->ptr->instance_vtable().get();
  return cls->instance_vtable().get();
}

// Unwraps the handle to the collected record that vtables and bound methods store, keeping none as
// none.
std::optional<gc::Gc<ClassObjectData>> record_of(std::optional<ClassObject> object) {
  if (!object) return std::nullopt;
  return object->ptr;
}

// Ties each method, getter and setter of one half to the class that declares it. Slots, constants
// and class traits have no method to bind and are passed over.
Result<void> bind_traits(Context& cx, gc::Gc<Class> cls) {
  if (!cls->traits()) return {};
  for (const Trait& t : *cls->traits()) {
    const bool callable = t.kind == TraitKind::Method || t.kind == TraitKind::Getter || t.kind == TraitKind::Setter;
    if (callable && t.method) OSTREL_TRY(Method::associate(cx, *t.method, cls, false));
  }
  return {};
}

}  // namespace

// Each collected reference held by the record has to be visited here; a field added to the class
// but not traced could be freed while still in use.
void ClassObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  tracer.trace(cls_);
  tracer.trace(prototype_);
  tracer.trace(class_scope_);
  tracer.trace(instance_scope_);
  tracer.trace(superclass_object_);
  for (const auto& [param, specialised] : *applications_.borrow()) {
    tracer.trace(param);
    tracer.trace(specialised);
  }
  tracer.trace(instance_vtable_);
}

// The first object registered stands for the definition. The result is none until from_class has
// run for it, which callers use to detect the start-up phase or a specialisation without an
// object.
std::optional<ClassObject> ClassObject::of(gc::Gc<Class> cls) {
  if (cls->class_objects().empty()) return std::nullopt;
  return ClassObject(cls->class_objects().front());
}

// First stage of creation: the record, the scope of its instances and their vtable. The prototype
// and the object's own vtable are still unset on return; create_and_link supplies them.
ClassObject ClassObject::from_class(Context& cx, gc::Gc<Class> i_class, std::optional<ClassObject> superclass,
                                    const ScopeChain& scope) {
  if (!i_class->c_class()) base::fatal("Can only call ClassObject::from_class on i_classes");
  const gc::Gc<Class> c_class = *i_class->c_class();
  if (!c_class->has_vtable()) base::fatal("VTable not yet initialized!");
  auto record = cx.mc.make<ClassObjectData>(i_class, c_class, scope, record_of(superclass));
  const ClassObject object(record);
  std::vector<Scope> scopes = scope.scopes();
  // Instance code runs with the class object as innermost scope, so it finds static members by
  // plain name. With two outer scopes the instance scope has three entries, while the class scope
  // keeps the two.
  scopes.push_back(Scope{Value(Object(object)), false});
  const VTable* super_vtable = superclass ? superclass->ptr->instance_vtable().get() : nullptr;
  // Its methods' super operations go to the superclass, not to this class.
  auto vtable = VTable::from_instance_traits(cx, i_class, record_of(superclass), ScopeChain(scopes), super_vtable);
  if (!vtable) base::fatal("ClassObject VTable should be valid");
  ClassObjectData& data = gc::Gc<ClassObjectData>::write(cx.mc, record);
  data.instance_scope_ = ScopeChain(std::move(scopes));
  data.instance_vtable_ = *vtable;
  // Registered only after the instance vtable is stored, because class_instance_vtable
  // dereferences that vtable on whatever ClassObject::of returns.
  Class::add_class_object(cx.mc, i_class, record);
  return object;
}

// Links both ways: the class object holds the prototype, and the prototype names the class object
// as its `constructor`.
void ClassObject::link_prototype(Context& cx, ClassObject class_object, Object prototype) {
  gc::Gc<ClassObjectData>::write(cx.mc, class_object.ptr).prototype_ = prototype;
  // Code that reaches instances through the definition (type tests of
  // primitives, errors) sees the prototype of its first class object.
  const gc::Gc<Class> cls = class_object->inner_class();
  if (!cls->prototype()) Class::set_prototype(cx.mc, cls, prototype);
  const AvmString constructor = cx.common().str_constructor();
  ScriptObject::set_dynamic_property(cx.mc, prototype, constructor, Value(Object(class_object)));
  // The property has to exist before its flag can be cleared, so this follows the assignment. It
  // keeps `constructor` out of property enumeration.
  prototype->dynamic_values()
      .borrow_mut(cx.mc, prototype.ptr())
      ->set_enumerable(DynamicKey::string(constructor), false);
}

// Gives the class object the vtable for its static members, built on that of `Class` instances and
// using the class scope, not the instance scope.
void ClassObject::init_class_vtable(Context& cx, ClassObject class_object) {
  const gc::Gc<Class> c_class = c_class_of(class_object->inner_class());
  // Static methods reach the members of `Class` through super.
  auto vtable = VTable::from_traits(cx, c_class, record_of(ClassObject::of(class_class(cx))),
                                    class_object->class_scope(), class_instance_vtable(cx));
  if (!vtable) base::fatal("ClassObject VTable should be valid");
  // The object's slot storage already exists and is not resized here, so a differing count would
  // let slot numbers from the vtable miss that storage.
  if ((*vtable)->slot_count() != class_object->slots_.size())
    base::fatal("The class vtable has another number of slots than the class object");
  ScriptObject::set_vtable(cx.mc, class_object, *vtable);
}

// Produces a fully linked object without binding methods or running script code. The order of the
// steps matters for `Class` itself: its own object is registered by from_class and receives its
// prototype in link_prototype, so the lookups below can already find both.
ClassObject ClassObject::create_and_link(Context& cx, gc::Gc<Class> i_class, std::optional<ClassObject> superclass,
                                         const ScopeChain& scope) {
  const ClassObject object = from_class(cx, i_class, superclass, scope);
  const Object prototype = ScriptObject::new_object(cx);
  // The prototype chain follows the superclass chain, so the superclass object must have been
  // linked first. Without a superclass the new prototype keeps what new_object gave it.
  if (superclass) {
    auto super_prototype = (*superclass)->class_prototype();
    if (!super_prototype) base::fatal("Superclass of a linked class has no prototype");
    ScriptObject::set_prototype(cx.mc, prototype, super_prototype);
  }
  link_prototype(cx, object, prototype);
  const gc::Gc<Class> cls = class_class(cx);
  auto class_object_of_class = ClassObject::of(cls);
  // While `Class` has no object yet, the prototype recorded on its definition is used, which may
  // still be unset.
  ScriptObject::set_prototype(cx.mc, object,
                              class_object_of_class ? (*class_object_of_class)->class_prototype() : cls->prototype());
  init_class_vtable(cx, object);
  return object;
}

Result<void> ClassObject::bind_methods(Context& cx, ClassObject class_object) {
  return bind_methods(cx, class_object->inner_class());
}

// Works from the definition alone, so it needs no class object. Both halves are bound, first their
// traits and then their initializers.
Result<void> ClassObject::bind_methods(Context& cx, gc::Gc<Class> i_class) {
  const gc::Gc<Class> c_class = c_class_of(i_class);
  OSTREL_TRY(bind_traits(cx, i_class));
  OSTREL_TRY(bind_traits(cx, c_class));
  auto init = i_class->instance_init();
  if (!init) base::fatal("Cannot create ClassObject for Class without init");
  // Initializers are not in the trait lists, so bind_traits does not reach them. Only the class
  // initializer is associated with a last argument of true.
  OSTREL_TRY(Method::associate(cx, *init, i_class, false));
  auto class_init = c_class->instance_init();
  if (!class_init) base::fatal("c_class always has initializer");
  return Method::associate(cx, *class_init, c_class, true);
}

// Methods are bound and overriding signatures compared before any code of the class runs. The
// initializer comes last because it may already construct instances or call static methods of its
// own class.
Result<ClassObject> ClassObject::new_class(Context& cx, gc::Gc<Class> i_class, std::optional<ClassObject> superclass,
                                           const ScopeChain& scope) {
  const ClassObject object = create_and_link(cx, i_class, superclass, scope);
  OSTREL_TRY(bind_methods(cx, object));
  OSTREL_TRY(Class::validate_signatures(cx, i_class));
  OSTREL_TRY(Class::validate_signatures(cx, c_class_of(i_class)));
  OSTREL_TRY(run_class_initializer(cx, object));
  return object;
}

namespace {

// The class initializer of a class whose statics are all constants is a lone
// returnvoid: running it changes nothing, so its verification (for most
// classes of the built-in library, at every start) is spared.
bool does_nothing(const Method& init) {
  const swf::avm2::types::MethodBody* body = init.body();
  // The body must be exactly one returnvoid with no exception handlers. A body that first pushes a
  // scope is longer and runs normally, as does an initializer without a body.
  return body && body->exceptions.empty() && body->code.size() == 1 &&
         swf::avm2::decode_opcode(body->code[0]).kind == swf::avm2::OpKind::ReturnVoid;
}

}  // namespace

Result<void> ClassObject::run_class_initializer(Context& cx, ClassObject class_object) {
  const gc::Gc<Class> c_class = c_class_of(class_object->inner_class());
  auto init = c_class->instance_init();
  if (!init) base::fatal("c_classes should always have initializer methods");
  if (does_nothing(**init)) return {};
  // The class object is the receiver, and super operations go to the object of `Class`, matching
  // the super vtable chosen in init_class_vtable.
  const BoundMethod bound{*init, Value(Object(class_object)), class_object->class_scope(),
                          record_of(ClassObject::of(class_class(cx))), c_class};
  OSTREL_TRY(function::exec(cx, bound, Value(Object(class_object)), {}));
  return {};
}

Result<Value> ClassObject::construct(Context& cx, ClassObject class_object, std::span<const Value> args) {
  const gc::Gc<Class> cls = class_object->inner_class();
  // A custom constructor replaces both allocation and initialisation: its result is returned as it
  // is and call_init does not run.
  if (NativeMethod custom = cls->custom_constructor()) return custom(cx, Value(Object(class_object)), args);
  const Allocator allocator = cls->allocator() ? cls->allocator() : &ScriptObject::allocator;
  // Allocation receives the class object being constructed, so an allocator inherited from a
  // superclass still learns the actual class.
  const Value instance(OSTREL_TRY(allocator(cx, class_object.ptr)));
  OSTREL_TRY(call_init(cx, class_object, instance, args));
  return instance;
}

// Runs the instance initializer on an existing object and allocates nothing. Passing the
// superclass object makes a super call inside the initializer go one level up instead of back to
// this class.
Result<Value> ClassObject::call_init(Context& cx, ClassObject class_object, Value instance,
                                     std::span<const Value> args) {
  const gc::Gc<Class> cls = class_object->inner_class();
  auto init = cls->instance_init();
  if (!init) base::fatal("Cannot instantiate a class without an init method");
  return function::exec(cx,
                        function::CallTarget{*init, class_object->instance_scope(), class_object->superclass_object()},
                        instance, args);
}

Result<Value> ClassObject::call(Context& cx, ClassObject class_object, std::span<const Value> args) {
  const gc::Gc<Class> cls = class_object->inner_class();
  if (NativeMethod handler = cls->call_handler()) return handler(cx, Value(Object(class_object)), args);
  // Without a handler, calling a class is a conversion and takes exactly one value: `T(x)` coerces
  // x to T, while `T()` and `T(x, y)` fail with counts 0 and 2.
  if (args.size() == 1) return args[0].coerce_to_type(cx, cls);
  const error_messages::ErrorArg count[] = {static_cast<std::int64_t>(args.size())};
  return std::unexpected(error::make_error_with(cx, ErrorId::CoercionArgumentCount, count));
}

// Looks in two places before creating anything: the applications of this class object, then the
// definition's, through with_type_param. A param of none stands for `*`.
ClassObject ClassObject::parametrize(Context& cx, ClassObject class_object, std::optional<gc::Gc<Class>> param,
                                     const ScopeChain& scope) {
  // Keys match when both are none or both are the same class record; names are not compared.
  const auto same = [&](const std::optional<gc::Gc<Class>>& key) {
    return key.has_value() == param.has_value() && (!key || key->get() == param->get());
  };
  {
    // The block ends this borrow before add_application below borrows the same list for writing.
    auto applications = class_object->applications().borrow();
    for (const auto& [key, specialised] : *applications)
      if (same(key)) return ClassObject(specialised);
  }
  const gc::Gc<Class> specialised_class = Class::with_type_param(cx, class_object->inner_class(), param);
  // The definition may already have an object that this generic object has not recorded; it is
  // reused, so one specialised class does not get a second object here.
  std::optional<ClassObject> specialised = ClassObject::of(specialised_class);
  if (!specialised) {
    // A specialisation extends Vector.<*>, so that class must have its object first.
    // create_and_link is enough: the specialised halves have no traits of their own and share the
    // initializers of Vector.<*>.
    auto any = Class::with_type_param(cx, class_object->inner_class(), std::nullopt);
    auto any_object = ClassObject::of(any);
    if (!any_object) base::fatal("Vector.<*> has no class object");
    specialised = create_and_link(cx, specialised_class, any_object, scope);
  }
  add_application(cx.mc, class_object, param, *specialised);
  return *specialised;
}

// Appends without looking for an equal key, so callers check first, as parametrize does.
void ClassObject::add_application(gc::Mutation& mc, ClassObject generic, std::optional<gc::Gc<Class>> param,
                                  ClassObject specialised) {
  generic->applications().borrow_mut(mc, generic.ptr)->emplace_back(param, specialised.ptr);
}

// Checks the operands of a type application in order: a generic class object as base, exactly one
// parameter, then the kind of that parameter. Only then does it reach parametrize, which aborts
// instead of returning errors.
Result<ClassObject> ClassObject::apply_type_op(Context& cx, Object base, std::span<const Value> params,
                                               const ScopeChain& scope) {
  auto generic = ClassObject::from(base);
  if (!generic || !(*generic)->inner_class()->is_generic())
    return std::unexpected(error::make_error(cx, ErrorId::TypeApplicationOnNonGeneric));
  if (params.size() != 1) {
    const error_messages::ErrorArg args[] = {(*generic)->inner_class()->name().to_dotted_name(cx.mc), std::int64_t{1},
                                             static_cast<std::int64_t>(params.size())};
    return std::unexpected(error::make_error_with(cx, ErrorId::TypeParameterCount, args));
  }
  std::optional<gc::Gc<Class>> param;
  // A class object supplies its class, so `Vector.<int>` passes int. Null leaves param at none,
  // which selects `Vector.<*>`; a value that is neither is refused.
  if (auto param_object = ClassObject::from(params[0])) {
    param = (*param_object)->inner_class();
  } else if (!params[0].is_null()) {
    return std::unexpected(error::make_error(cx, ErrorId::CorruptAbc));
  }
  return parametrize(cx, *generic, param, scope);
}

}  // namespace kestrune::avm2

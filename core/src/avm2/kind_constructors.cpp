// The allocators and kind constructors of the kinds that carry data: every
// record starts from a class object's instance vtable, slots and prototype.
#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

void ArrayObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  storage_.trace(tracer);
}

void DomainObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  tracer.trace(domain_);
}

Result<Object> ErrorObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(allocate(cx, ClassObject(class_object)));
}

ErrorObject ErrorObject::allocate(Context& cx, ClassObject class_object) {
  return ErrorObject(ScriptObject::instance_record<ErrorObjectData>(cx.mc, class_object.ptr, cx.common().empty_string(),
                                                                    0, cx.avm2.call_stack()));
}

NamespaceObject NamespaceObject::from_namespace(Context& cx, Namespace ns) {
  std::optional<AvmString> prefix;
  if (ns.uri().is_empty()) prefix = cx.common().empty_string();
  return from_ns_and_prefix(cx, ns, prefix);
}

NamespaceObject NamespaceObject::from_ns_and_prefix(Context& cx, Namespace ns, std::optional<AvmString> prefix) {
  const gc::Gc<Class> cls = cx.avm2.class_defs().namespace_;
  if (auto class_object = ClassObject::of(cls))
    return NamespaceObject(ScriptObject::instance_record<NamespaceObjectData>(cx.mc, class_object->ptr,
                                                                              std::optional<Namespace>(ns), prefix));
  return NamespaceObject(cx.mc.make<NamespaceObjectData>(cls, cls->prototype(), ns, prefix));
}

Result<Object> ArrayObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ArrayObject(ScriptObject::instance_record<ArrayObjectData>(cx.mc, class_object)));
}

ArrayObject ArrayObject::from_storage(Context& cx, ArrayObjectData::Storage storage) {
  return ArrayObject(ScriptObject::system_record<ArrayObjectData>(cx.mc, cx.avm2.class_defs().array, std::move(storage)));
}

ArrayObject ArrayObject::for_prototype(Context& cx, ClassObject array_class) {
  const gc::Gc<Class> object_class = cx.avm2.class_defs().object;
  std::optional<Object> object_prototype = object_class->prototype();
  if (auto object_class_object = ClassObject::of(object_class))
    object_prototype = (*object_class_object)->class_prototype();
  return ArrayObject(
      cx.mc.make<ArrayObjectData>(array_class->inner_class(), array_class->instance_vtable(), object_prototype));
}

Result<Object> DomainObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  if (!cx.domain) base::fatal("A domain object needs the running code's domain");
  return Object(from_domain(cx, ClassObject(class_object), *cx.domain));
}

DomainObject DomainObject::from_domain(Context& cx, ClassObject domain_class, gc::Gc<Domain> domain) {
  return DomainObject(ScriptObject::instance_record<DomainObjectData>(cx.mc, domain_class.ptr, domain));
}

Result<Object> ProxyObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ObjectKind::ProxyObject, ScriptObject::instance_record(cx.mc, class_object));
}

}  // namespace kestrune::avm2

// Loading a class of an ABC file: its two halves, their traits, the checks
// and the linking, in that order.
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

namespace {

namespace abc = swf::avm2::types;

Error class_index_error(Context& cx, std::uint32_t index, std::size_t count) {
  const error_messages::ErrorArg args[] = {std::int64_t{index}, static_cast<std::int64_t>(count)};
  return error::make_error_with(cx, ErrorId::ClassInfoExceedsCount, args);
}

// A class named by the file, looked up in the domain chain (#1014 when missing).
Result<gc::Gc<Class>> named_class(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  auto record = OSTREL_TRY(multiname_from_abc_index(cx, tu, index));
  // A name with a lazy component needs values from running code, and none exist while a class
  // loads, so it is refused before the domain is searched.
  if (record->name.has_lazy_component())
    return std::unexpected(Error::internal_from_str("Multiname " + std::to_string(index) + " is not static"));
  std::optional<gc::Gc<Class>> found;
  // A unit without a domain leaves `found` empty and so ends in the same not-found error as a
  // missing class.
  if (auto domain = tu->domain()) found = (*domain)->get_class(cx, record->name);
  if (!found) return std::unexpected(error_messages::class_not_found_for_multiname(cx, record->name));
  return *found;
}

}  // namespace

// Builds the instance half without traits or vtable; load_class adds those later. Every step that
// can fail comes before the record is made, so an error leaves no half-filled class behind.
Result<gc::Gc<Class>> Class::instance_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  const auto& instances = tu->abc().instances;
  if (index >= instances.size()) return std::unexpected(class_index_error(cx, index, instances.size()));
  const abc::Instance& record = instances[index];
  const QName name = OSTREL_TRY(qname_from_abc_multiname(cx, tu, record.name.value));
  std::optional<gc::Gc<Class>> super;
  // Index 0 means the class has no superclass. It is tested here so that named_class is not asked
  // to resolve it.
  if (record.super_name.value != 0) super = OSTREL_TRY(named_class(cx, tu, record.super_name.value));
  std::optional<Namespace> protected_ns;
  if (record.protected_namespace)
    protected_ns = OSTREL_TRY(namespace_from_abc_index(cx, tu, record.protected_namespace->value));
  std::vector<gc::Gc<Class>> interfaces;
  // The file's order is kept because link_interfaces lists interfaces in this order. Whether each
  // class named here really is an interface is checked there, not here.
  for (auto iface : record.interfaces) interfaces.push_back(OSTREL_TRY(named_class(cx, tu, iface.value)));
  auto init = OSTREL_TRY(TranslationUnit::load_method(cx, tu, record.init_method.value));
  const std::uint8_t attributes = static_cast<std::uint8_t>((record.is_sealed ? CLASS_SEALED : 0) |
                                                            (record.is_final ? CLASS_FINAL : 0) |
                                                            (record.is_interface ? CLASS_INTERFACE : 0));
  auto cls = cx.mc.make<Class>(name, super, attributes);
  Class::set_protected_namespace(cx.mc, cls, protected_ns);
  Class::set_direct_interfaces(cx.mc, cls, std::move(interfaces));
  Class::set_instance_init(cx.mc, cls, init);
  // Only the allocator is inherited; native hooks come only from the
  // built-in library's tables, by class number.
  if (super) Class::set_allocator(cx.mc, cls, (*super)->allocator());
  if (tu->is_builtins()) {
    const NativeTables& natives = cx.avm2.natives;
    // A null hook means the table has no entry for this class number, and the allocator taken from
    // the superclass then stays in place.
    if (Allocator own = NativeTables::hook(natives.allocators, index)) Class::set_allocator(cx.mc, cls, own);
    Class::set_call_handler(cx.mc, cls, NativeTables::hook(natives.call_handlers, index));
    Class::set_custom_constructor(cx.mc, cls, NativeTables::hook(natives.custom_constructors, index));
  }
  return cls;
}

// Builds the static side of a class, whose superclass is the class of class objects. It takes
// namespace and name from the instance half with a `$` added, so `Point` gives `Point$`;
// dollar_removed_name turns that back into `Point`.
Result<gc::Gc<Class>> Class::class_from_abc_index(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                                  gc::Gc<Class> instance_half) {
  const auto& classes = tu->abc().classes;
  if (index >= classes.size()) return std::unexpected(class_index_error(cx, index, classes.size()));
  wstr::WString name;
  name.push_str(instance_half->name().local_name().as_wstr());
  name.push_byte('$');
  auto init = OSTREL_TRY(TranslationUnit::load_method(cx, tu, classes[index].init_method.value));
  auto cls = cx.mc.make<Class>(
      QName(instance_half->name().ns(), cx.interner.intern(cx.mc, AvmString::from_wstring(cx.mc, std::move(name)))),
      cx.avm2.class_defs().class_, CLASS_FINAL);
  // trait_names_match compares protected namespaces per class, so the static half needs its own
  // copy of the value.
  Class::set_protected_namespace(cx.mc, cls, instance_half->protected_namespace());
  Class::set_instance_init(cx.mc, cls, init);
  return cls;
}

Result<void> Class::load_traits_from_abc(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                         gc::Gc<Class> half, bool instance_record) {
  const auto& abc_file = tu->abc();
  // Instances and classes are parallel tables under one index, so both bounds are checked
  // whichever half is being filled.
  if (index >= abc_file.instances.size() || index >= abc_file.classes.size())
    return std::unexpected(class_index_error(cx, index, abc_file.classes.size()));
  const auto& records = instance_record ? abc_file.instances[index].traits : abc_file.classes[index].traits;
  // set_traits ignores a second list, so the traits a half received first stay.
  Class::set_traits(cx.mc, half, OSTREL_TRY(load_traits(cx, tu, records)));
  return {};
}

// Returns the instance half; the class half is reached from it through c_class(). An index past
// the cache skips the lookup and is left to the bounds check in instance_from_abc_index.
Result<gc::Gc<Class>> TranslationUnit::load_class(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  if (index < tu->classes_.size())
    if (const auto& cached = tu->classes_[index]) return *cached;
  auto instance_half = OSTREL_TRY(Class::instance_from_abc_index(cx, tu, index));
  auto class_half = OSTREL_TRY(Class::class_from_abc_index(cx, tu, index, instance_half));
  Class::link_halves(cx.mc, instance_half, class_half);
  // Cached before the traits are read, so that a request for the same index made in the meantime
  // gets this half instead of building a second one. Such a caller sees a class that may still
  // lack traits and vtable.
  cache_class(cx.mc, tu, index, instance_half);
  OSTREL_TRY(Class::load_traits_from_abc(cx, tu, index, instance_half, true));
  OSTREL_TRY(Class::load_traits_from_abc(cx, tu, index, class_half, false));
  // Validation needs the traits of both halves in place: with none set it would pass without
  // comparing anything against the superclass.
  OSTREL_TRY(Class::validate_class(cx, instance_half, false));
  OSTREL_TRY(Class::validate_class(cx, class_half, false));
  // Linking comes last because it ends in init_vtable, which aborts when traits are absent and
  // also when it runs twice on one class.
  OSTREL_TRY(Class::link_interfaces(cx, instance_half));
  OSTREL_TRY(Class::link_interfaces(cx, class_half));
  return instance_half;
}

}  // namespace kestrune::avm2

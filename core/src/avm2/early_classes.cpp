// The bootstrap of Object and Class, and the loading of a library's classes.
#include "core/avm2/early_classes.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

namespace {

// Brings up Object and Class, which need each other before either is complete, and loads the
// classes of a unit by index. The bootstrap follows one pattern twice: make both halves or both
// objects first, publish them in cx.avm2, then do the work that joins them. system_class_defs is
// therefore set before the class halves load, and system_classes before vtables and methods are
// set up. A step that fails returns at once, and what was exported or published before it stays.
constexpr std::uint32_t kObjectIndex = 0;
constexpr std::uint32_t kClassIndex = 1;

// The instance half of an early class with its traits and vtable, exported.
Result<gc::Gc<Class>> load_instance_half(Context& cx, gc::Gc<TranslationUnit> tu, gc::Gc<Domain> domain,
                                         std::uint32_t index) {
  auto cls = OSTREL_TRY(Class::instance_from_abc_index(cx, tu, index));
  OSTREL_TRY(Class::load_traits_from_abc(cx, tu, index, cls, true));
  OSTREL_TRY(Class::link_interfaces(cx, cls));
  // Exported last, so a class whose traits or interfaces fail to load is not put in the domain.
  Domain::export_class(cx.mc, domain, cls);
  return cls;
}

// The class half is built on its finished instance half and is not exported: the domain gets the
// instance half alone.
Result<gc::Gc<Class>> load_class_half(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                      gc::Gc<Class> instance_half) {
  auto cls = OSTREL_TRY(Class::class_from_abc_index(cx, tu, index, instance_half));
  OSTREL_TRY(Class::load_traits_from_abc(cx, tu, index, cls, false));
  OSTREL_TRY(Class::link_interfaces(cx, cls));
  return cls;
}

}  // namespace

// The unit must have Object as its class 0 and Class as its class 1, and must already have its
// domain.
Result<void> load_early_classes(Context& cx, gc::Gc<TranslationUnit> tu) {
  if (!tu->domain()) base::fatal("A script needs the domain of its file");
  const gc::Gc<Domain> domain = *tu->domain();
  const gc::Gc<Class> object = OSTREL_TRY(load_instance_half(cx, tu, domain, kObjectIndex));
  const gc::Gc<Class> class_class = OSTREL_TRY(load_instance_half(cx, tu, domain, kClassIndex));
  // The class halves extend the instance half of Class, which they find in
  // the table.
  cx.avm2.system_class_defs = SystemClassDefs::with_placeholders(object, class_class);
  SystemClassDefs& defs = *cx.avm2.system_class_defs;
  const gc::Gc<Class> object_statics = OSTREL_TRY(load_class_half(cx, tu, kObjectIndex, object));
  const gc::Gc<Class> class_statics = OSTREL_TRY(load_class_half(cx, tu, kClassIndex, class_class));
  // Linked only now, because each pair needs both of its halves loaded.
  Class::link_halves(cx.mc, object, object_statics);
  Class::link_halves(cx.mc, class_class, class_statics);
  TranslationUnit::cache_class(cx.mc, tu, kObjectIndex, object);
  TranslationUnit::cache_class(cx.mc, tu, kClassIndex, class_class);

  defs.null = Class::create_null_class(cx);
  defs.void_ = Class::create_void_class(cx);
  Domain::export_class(cx.mc, domain, defs.void_);

  // Until the library's global script exists, the static methods of Object
  // close over a stand-in global object; start-up replaces that scope.
  const ScopeChain provisional({Scope{Value(ScriptObject::make(cx.mc, object, std::nullopt)), false}});
  const ClassObject object_class_object = ClassObject::from_class(cx, object, std::nullopt, provisional);
  // The prototype of Object is itself an instance of Object but has no prototype of its own, so
  // prototype chains end here.
  const Object object_prototype = ScriptObject::custom_object(cx, object, std::nullopt,
                                                              object_class_object->instance_vtable());
  const ClassObject class_class_object = ClassObject::from_class(cx, class_class, object_class_object, provisional);
  const Object class_prototype = ScriptObject::custom_object(cx, object, object_prototype,
                                                             object_class_object->instance_vtable());
  ClassObject::link_prototype(cx, object_class_object, object_prototype);
  // Neither class object could be given this prototype when it was made, since class_prototype
  // needs Object's vtable and prototype first. A lookup on either class object now goes on to
  // class_prototype and then to object_prototype.
  ScriptObject::set_prototype(cx.mc, object_class_object, class_prototype);
  ClassObject::link_prototype(cx, class_class_object, class_prototype);
  ScriptObject::set_prototype(cx.mc, class_class_object, class_prototype);

  cx.avm2.system_classes = SystemClasses::with_placeholders(object_class_object, class_class_object);

  ClassObject::init_class_vtable(cx, class_class_object);
  ClassObject::init_class_vtable(cx, object_class_object);
  OSTREL_TRY(ClassObject::bind_methods(cx, object_class_object));
  return ClassObject::bind_methods(cx, class_class_object);
}

Result<void> load_classes_of_unit(Context& cx, gc::Gc<TranslationUnit> tu) {
  if (!tu->domain()) base::fatal("A script needs the domain of its file");
  const auto count = static_cast<std::uint32_t>(tu->abc().instances.size());
  // Classes load in index order and each is exported before the next is loaded. A failure at index
  // 3 leaves 0 to 2 in the domain.
  for (std::uint32_t i = 0; i < count; ++i)
    Domain::export_class(cx.mc, *tu->domain(), OSTREL_TRY(TranslationUnit::load_class(cx, tu, i)));
  return {};
}

}  // namespace kestrune::avm2

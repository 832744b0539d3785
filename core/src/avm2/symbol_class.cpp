// Resolving the classes of SymbolClass entries.
#include "core/avm2/symbol_class.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2 {

namespace {

// Whether the class is the flash.display class `name`, extends or implements it.
bool descends_from(Context& cx, gc::Gc<Domain> domain, gc::Gc<Class> cls, std::string_view name) {
  const Namespace ns = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("flash.display"),
                                       cx.avm2.root_api_version);
  auto base = domain->get_class(cx, Multiname::qualified(ns, cx.intern(name)));
  return base && cls->has_class_in_chain(*base);
}

}  // namespace

Result<ClassObject> resolve_symbol_class(Context& cx, gc::Gc<Domain> domain, AvmString class_name,
                                         SymbolTarget target) {
  const Value value = OSTREL_TRY(Domain::get_definition_by_name(cx, domain, class_name));
  // The name may be defined as something other than a class; that is reported with the same error
  // number as used for a missing class.
  auto class_object = ClassObject::from(value);
  if (!class_object)
    return std::unexpected(error_messages::make_error_1014(cx, ErrorClassRole::ReferenceError, class_name));
  const gc::Gc<Class> cls = (*class_object)->inner_class();
  // Both refusals carry the qualified name of the class that was found.
  auto refuse = [&](ErrorId id) {
    const error_messages::ErrorArg args[] = {(*class_object)->instance_class()->name().to_qualified_name(cx.mc)};
    return std::unexpected(error::make_error_with(cx, id, args));
  };
  // A display character needs a DisplayObject and the root needs a Sprite; another target is
  // accepted without a check on its ancestry.
  if (target == SymbolTarget::DisplayCharacter && !descends_from(cx, domain, cls, "DisplayObject"))
    return refuse(ErrorId::SymbolClassNotDisplayObject);
  if (target == SymbolTarget::Root && !descends_from(cx, domain, cls, "Sprite"))
    return refuse(ErrorId::RootClassNotSprite);
  return *class_object;
}

}  // namespace kestrune::avm2

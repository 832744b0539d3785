// Resolving the declared types of a method.
#include "core/avm2/method.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2 {

namespace {

Result<std::optional<gc::Gc<Class>>> resolve_type(Context& cx, const std::optional<Multiname>& type) {
  if (!type) return std::optional<gc::Gc<Class>>();
  if (type->has_lazy_component())
    return std::unexpected(error_messages::make_error_1014(cx, ErrorClassRole::VerifyError, cx.intern("[]")));
  if (cx.domain)
    if (auto cls = (*cx.domain)->get_class(*type)) return std::optional<gc::Gc<Class>>(*cls);
  return std::unexpected(error_messages::class_not_found_for_multiname(cx, *type));
}

}  // namespace

Result<void> Method::resolve_signature(Context& cx, gc::Gc<Method> method) {
  if (method->signature_ || (method->params_.empty() && !method->return_type_)) return {};
  ResolvedSignature signature;
  for (const ParamInfo& param : method->params_) signature.params.push_back(OSTREL_TRY(resolve_type(cx, param.type)));
  signature.return_class = OSTREL_TRY(resolve_type(cx, method->return_type_));
  gc::Gc<Method>::write(cx.mc, method).signature_ = std::move(signature);
  return {};
}

}  // namespace kestrune::avm2

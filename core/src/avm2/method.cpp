// Resolving the declared types of a method.
#include "core/avm2/method.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

#include <array>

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

// A declared type of the file: none for index 0; it must not need run-time parts.
Result<std::optional<Multiname>> declared_type(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  if (index == 0) return std::optional<Multiname>();
  auto record = OSTREL_TRY(multiname_from_abc_index(cx, tu, index));
  if (record->name.has_lazy_component())
    return std::unexpected(Error::internal_from_str("Multiname " + std::to_string(index) + " is not static"));
  return std::optional<Multiname>(record->name);
}

}  // namespace

Result<gc::Gc<Method>> Method::from_abc(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  namespace abc = swf::avm2::types;
  const auto& methods = tu->abc().methods;
  if (index >= methods.size())
    return std::unexpected(error::make_error_with(
        cx, 1027, ErrorClassRole::VerifyError,
        std::array<error_messages::ErrorArg, 2>{std::int64_t{index}, std::int64_t(methods.size())}));
  const abc::Method& record = methods[index];
  // The native flag of the file format (0x20), which the parsed flags keep.
  constexpr std::uint8_t kNative = 0x20;
  if ((record.flags & kNative) && !tu->is_builtins())
    return std::unexpected(error::make_error(cx, 1079, ErrorClassRole::VerifyError));
  std::vector<ParamInfo> params;
  params.reserve(record.params.size());
  for (const abc::MethodParam& p : record.params)
    params.push_back(ParamInfo{OSTREL_TRY(declared_type(cx, tu, p.kind.value)), p.default_value.has_value()});
  auto return_type = OSTREL_TRY(declared_type(cx, tu, record.return_type.value));
  auto name = OSTREL_TRY(TranslationUnit::pool_string(cx, tu, record.name.value));
  std::string display = name.is_empty() ? "MethodInfo-" + std::to_string(index) : name.display();
  // Bytecode bodies run in the interpreter; until then a call reports an internal error.
  auto method = cx.mc.make<Method>(std::move(display) + "()", nullptr);
  Method& m = gc::Gc<Method>::write(cx.mc, method);
  m.set_abc_index(index);
  m.set_translation_unit(tu);
  m.set_needs_arguments(record.has(abc::NEED_ARGUMENTS));
  m.set_signature_types(std::move(params), std::move(return_type));
  return method;
}

Result<void> Method::associate(Context& cx, gc::Gc<Method> method, gc::Gc<Class> cls, bool initializer) {
  if (method->bound_class_) {
    if (method->bound_class_->get() == cls.get()) return {};
    return std::unexpected(error::make_error(cx, 1107, ErrorClassRole::VerifyError));
  }
  Method& m = gc::Gc<Method>::write(cx.mc, method);
  m.bound_class_ = cls;
  m.bound_initializer_ = initializer;
  return {};
}

Result<void> Method::resolve_signature(Context& cx, gc::Gc<Method> method) {
  if (method->signature_ || (method->params_.empty() && !method->return_type_)) return {};
  ResolvedSignature signature;
  for (const ParamInfo& param : method->params_) signature.params.push_back(OSTREL_TRY(resolve_type(cx, param.type)));
  signature.return_class = OSTREL_TRY(resolve_type(cx, method->return_type_));
  gc::Gc<Method>::write(cx.mc, method).signature_ = std::move(signature);
  return {};
}

}  // namespace kestrune::avm2

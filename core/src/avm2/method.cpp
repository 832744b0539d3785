// Resolving the declared types of a method.
#include "core/avm2/method.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/trait.hpp"
#include "core/avm2/verify.hpp"
#include "core/avm2/vtable.hpp"
#include "coerce_fast.hpp"

#include <algorithm>
#include <array>

namespace kestrune::avm2 {

namespace {

Result<std::optional<gc::Gc<Class>>> resolve_type(Context& cx, const std::optional<Multiname>& type) {
  if (!type) return std::optional<gc::Gc<Class>>();
  if (type->has_lazy_component())
    return std::unexpected(error_messages::make_error_1014(cx, ErrorClassRole::VerifyError, cx.intern("[]")));
  if (cx.domain)
    if (auto cls = (*cx.domain)->get_class(cx, *type)) return std::optional<gc::Gc<Class>>(*cls);
  return std::unexpected(error_messages::class_not_found_for_multiname(cx, *type));
}

// A declared type of the file: none for index 0; it must not need run-time parts.
Result<std::optional<Multiname>> declared_type(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index) {
  if (index == 0) return std::optional<Multiname>();
  auto record = OSTREL_TRY(multiname_from_abc_index(cx, tu, index));
  if (record->name.has_lazy_component())
    return std::unexpected(Error::internal_from_str("Multiname " + std::to_string(index) + " is not static"));
  // Some compilers name the any type "*" instead of leaving the index 0.
  const auto& local = record->name.name();
  if (!local || local->as_wstr() == wstr::WStr::from_latin1("*")) return std::optional<Multiname>();
  return std::optional<Multiname>(record->name);
}

// The tag an argument for a parameter of class `cls` has when the coercion
// to it would give the argument back (as coerces_to_itself decides).
std::uint8_t argument_tag(const std::optional<gc::Gc<Class>>& cls) {
  if (!cls) return VerifiedContent::kAnyArgument;
  const std::uint8_t tag = unchanged_tag(*cls);
  return tag == kNoUnchangedTag ? VerifiedContent::kClassArgument : tag;
}

}  // namespace

Result<gc::Gc<Method>> Method::from_abc(Context& cx, gc::Gc<TranslationUnit> tu, std::uint32_t index,
                                        bool is_function) {
  namespace abc = swf::avm2::types;
  const auto& methods = tu->abc().methods;
  if (index >= methods.size())
    return std::unexpected(error::make_error_with(
        cx, ErrorId::MethodInfoExceedsCount,
        std::array<error_messages::ErrorArg, 2>{std::int64_t{index}, std::int64_t(methods.size())}));
  const abc::Method& record = methods[index];
  std::vector<ParamInfo> params;
  params.reserve(record.params.size());
  for (const abc::MethodParam& p : record.params) {
    ParamInfo param{OSTREL_TRY(declared_type(cx, tu, p.kind.value)), std::nullopt};
    if (p.default_value) param.default_value = OSTREL_TRY(abc_default_value(cx, tu, *p.default_value));
    params.push_back(std::move(param));
  }
  auto return_type = OSTREL_TRY(declared_type(cx, tu, record.return_type.value));
  NativeMethod native = nullptr;
  bool fast_call = false;
  // The native flag of the file format (0x20), which the parsed flags keep.
  constexpr std::uint8_t kNative = 0x20;
  if (record.flags & kNative) {
    if (!tu->is_builtins()) return std::unexpected(error::make_error(cx, ErrorId::NativeMethodInLoadedCode));
    const NativeTables& natives = cx.avm2.natives;
    if (index >= natives.methods.size() || !natives.methods[index])
      base::fatal("Native method table is generated from builtins");
    native = natives.methods[index];
    fast_call = natives.is_fast_call(index);
  }
  // Bytecode bodies run in the interpreter; until then a call reports an internal error.
  auto method = cx.mc.make<Method>(std::string(), native);
  Method& m = gc::Gc<Method>::write(cx.mc, method);
  m.set_abc_index(index);
  m.set_translation_unit(tu);
  m.set_needs_arguments(record.has(abc::NEED_ARGUMENTS));
  m.is_fast_call_ = fast_call;
  m.is_function_ = is_function;
  m.skips_arity_check_ = is_function && std::all_of(params.begin(), params.end(),
                                                    [](const ParamInfo& p) { return !p.type && !p.default_value; });
  m.set_signature_types(std::move(params), std::move(return_type));
  return method;
}

namespace {

// The pool's bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string display_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    std::uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len != 0 && i + len <= bytes.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// A class's name: "uri::local" when its namespace has a URI, else the local name.
void append_class_name(std::string& out, const QName& name) {
  if (const Namespace ns = name.ns(); !ns.uri().is_empty()) {
    out += ns.uri().display();
    out += "::";
  }
  out += name.local_name().display();
}

}  // namespace

std::string Method::display_name() const {
  if (!tu_) return display_name_;
  namespace abc = swf::avm2::types;
  std::string out;
  const abc::AbcFile& file = (*tu_)->abc();
  const abc::Method& record = file.methods[abc_index_];
  const auto& strings = file.constant_pool.strings;
  const std::uint32_t name_index = record.name.value;
  const bool name_in_pool = name_index != 0 && name_index <= strings.size();
  if (bound_class_) {
    const Class& cls = **bound_class_;
    append_class_name(out, cls.name());
    if (cls.instance_init() && cls.instance_init()->get() == this) {
      if (cls.i_class()) out += "cinit";
    } else {
      if (!cls.traits()) base::fatal("Traits not yet initialized!");
      const Trait* owner = nullptr;
      for (const Trait& t : *cls.traits())
        if (t.method && t.method->get() == this &&
            (t.kind == TraitKind::Method || t.kind == TraitKind::Getter || t.kind == TraitKind::Setter)) {
          owner = &t;
          break;
        }
      if (owner) {
        out += '/';
        if (owner->kind == TraitKind::Getter) out += "get ";
        if (owner->kind == TraitKind::Setter) out += "set ";
        const Namespace ns = owner->name.ns();
        if (ns.kind() == NamespaceKind::Namespace && !ns.uri().is_empty()) {
          out += ns.uri().display();
          out += "::";
        }
        out += owner->name.local_name().display();
      } else if (name_in_pool && !strings[name_index - 1].empty()) {
        out += '/';
        out += display_utf8(strings[name_index - 1]);
      }
    }
  } else if (is_function_ && name_index != 0) {
    out += "Function/";
    out += name_in_pool && !strings[name_index - 1].empty() ? display_utf8(strings[name_index - 1]) : "<anonymous>";
  } else {
    out += "MethodInfo-" + std::to_string(abc_index_);
  }
  return out + "()";
}

Result<void> Method::associate(Context& cx, gc::Gc<Method> method, gc::Gc<Class> cls, bool initializer) {
  if (method->associated_) {
    if (method->bound_class_ && method->bound_class_->get() == cls.get()) return {};
    return std::unexpected(error::make_error(cx, ErrorId::CorruptAbc));
  }
  Method& m = gc::Gc<Method>::write(cx.mc, method);
  m.associated_ = true;
  m.bound_class_ = cls;
  m.bound_initializer_ = initializer;
  return {};
}

Result<void> Method::associate_with_no_class(Context& cx, gc::Gc<Method> method) {
  if (method->associated_) {
    if (!method->bound_class_) return {};
    return std::unexpected(error::make_error(cx, ErrorId::CorruptAbc));
  }
  gc::Gc<Method>::write(cx.mc, method).associated_ = true;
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

void Method::trace(gc::Tracer& tracer) const {
  tracer.trace(params_);
  tracer.trace(return_type_);
  tracer.trace(signature_);
  tracer.trace(tu_);
  tracer.trace(bound_class_);
  tracer.trace(verified_info_);
}

void Method::find_record() {
  record_ = nullptr;
  body_ = nullptr;
  if (!tu_) return;
  const auto& file = (*tu_)->abc();
  if (abc_index_ >= file.methods.size()) return;
  record_ = &file.methods[abc_index_];
  if (record_->body && record_->body->value < file.method_bodies.size())
    body_ = &file.method_bodies[record_->body->value];
}

void Method::set_verified_info(gc::Mutation& mc, gc::Gc<Method> method, gc::Gc<VerifiedInfo> info) {
  if (!method->body_) base::fatal("Cannot execute non-native method without body");
  VerifiedInfo& content = gc::Gc<VerifiedInfo>::write(mc, info);
  content.num_locals = method->body_->num_locals;
  content.window_length = std::uint64_t{method->body_->num_locals} + method->body_->max_stack;
  constexpr std::uint8_t kListOrDxns =
      swf::avm2::types::NEED_ARGUMENTS | swf::avm2::types::NEED_REST | swf::avm2::types::SET_DXNS;
  content.copies_arguments = method->signature_ && (method->flags() & kListOrDxns) == 0;
  content.argument_tags.clear();
  if (content.copies_arguments) {
    for (const std::optional<gc::Gc<Class>>& cls : method->signature_->params)
      content.argument_tags.push_back(argument_tag(cls));
  }
  content.runs_unchecked = !content.outer_classes && content.proven_height &&
                           *content.proven_height <= content.window_length - content.num_locals;
  content.enters_directly =
      content.runs_unchecked && content.copies_arguments && !method->is_initializer() && !method->native_;
  content.param_count = static_cast<std::uint32_t>(content.argument_tags.size());
  content.domain = (*method->tu_)->domain();
  gc::Gc<Method>::write(mc, method).verified_info_ = info;
}

}  // namespace kestrune::avm2

// Namespace: construction from a URI, a prefix and a URI, a QName or
// another Namespace; the prefix and URI accessors.
#include "core/avm2/globals/namespace.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/e4x/names.hpp"
#include "core/avm2/e4x/is_xml_name.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals::namespace_ {

namespace {

// A URI argument: a QName's URI ("" for any namespace or several), else the string.
Result<AvmString> uri_argument(Context& cx, const Value& v) {
  if (auto q = QNameObject::from(v)) return (*q)->uri(cx.common().empty_string()).value_or(cx.common().empty_string());
  return v.coerce_to_string(cx);
}

Value make(Context& cx, const Value& class_object, std::optional<Namespace> ns, std::optional<AvmString> prefix) {
  // A value that is not a class object falls back to the built-in Namespace class. An unset ns
  // stands for any namespace, and an unset prefix is reported as undefined by get_prefix.
  const ClassObject cls = ClassObject::from(class_object).value_or(cx.avm2.classes().namespace_);
  return Value(NamespaceObject(ScriptObject::instance_record<NamespaceObjectData>(cx.mc, cls.ptr, ns, prefix)));
}

}  // namespace

Result<Value> construct(Context& cx, Value class_object, std::span<const Value> args) {
  const AvmString empty = cx.common().empty_string();
  if (args.empty()) return make(cx, class_object, cx.public_namespace(), empty);
  if (args.size() == 1) {
    const Value v = args[0];
    // Copying from another Namespace keeps its prefix as well, even when that is unset.
    if (auto ns = NamespaceObject::from(v)) return make(cx, class_object, (*ns)->ns(), (*ns)->prefix());
    // This test has to come before uri_argument, which turns a QName's missing URI into "" and
    // would make a plain namespace out of "any namespace".
    if (auto q = QNameObject::from(v); q && !(*q)->uri(empty)) return make(cx, class_object, std::nullopt, empty);
    const AvmString uri = OSTREL_TRY(uri_argument(cx, v));
    // With a URI alone the prefix is known only for the empty URI, where it is empty; for any
    // other URI it stays unset.
    return make(cx, class_object, e4x::plain_namespace(cx, uri),
                uri.is_empty() ? std::optional<AvmString>(empty) : std::nullopt);
  }
  // The URI is converted before the prefix, so if both conversions would fail, the URI's error is
  // the one reported.
  const AvmString uri = OSTREL_TRY(uri_argument(cx, args[1]));
  const Value prefix_arg = args[0];
  std::optional<AvmString> prefix;
  // Noted before the conversion, because afterwards a null or undefined prefix is ordinary text.
  const bool no_prefix = prefix_arg.is_null_or_undefined();
  const AvmString text = OSTREL_TRY(prefix_arg.coerce_to_string(cx));
  if (uri.is_empty()) {
    // The empty URI accepts only an explicit empty prefix. A prefix of "a" fails, and so does
    // undefined.
    if (no_prefix || !text.is_empty()) {
      const error_messages::ErrorArg error_args[] = {text};
      return std::unexpected(error::make_error_with(cx, ErrorId::XmlIllegalPrefix, error_args));
    }
    prefix = text;
  } else if (!no_prefix && (text.is_empty() || e4x::is_xml_name::is_xml_name(text.as_wstr()))) {
    prefix = text;
  }
  return make(cx, class_object, e4x::plain_namespace(cx, uri), prefix);
}

Result<Value> get_prefix(Context&, Value receiver, std::span<const Value>) {
  auto ns = NamespaceObject::from(receiver);
  if (!ns || !(*ns)->prefix()) return Value();
  return Value(*(*ns)->prefix());
}

Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value>) {
  auto ns = NamespaceObject::from(receiver);
  if (!ns) return Value();
  // A namespace object that stands for any namespace reports the empty string, the same as one
  // whose URI is empty.
  return Value((*ns)->ns() ? (*ns)->ns()->uri() : cx.common().empty_string());
}

}  // namespace kestrune::avm2::globals::namespace_

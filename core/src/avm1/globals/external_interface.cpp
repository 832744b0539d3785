/*
 * Gives scripts the flash.external.ExternalInterface natives: registering callbacks for the host,
 * calling host functions, and turning values into the host's XML. Live traffic goes through
 * PlayerServices, which addCallback and call first ask whether a host is there. Strings pass
 * through rewritten, an ordered run of text replacements that the XML writer also uses for its
 * string values. The XML natives each build one XmlWriter, enter it at value, array, members or
 * elements, and take its text at the end. Natives without a working body report a stub.
 */
#include "core/avm1/globals/external_interface.hpp"

#include <string>

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/runtime/external_value.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::external_interface {

namespace {

constexpr std::string_view kClass = "flash.external.ExternalInterface";

template <Literal Member>
Result<Value> stub(Activation& activation, Object, std::span<const Value>) {
  report_stub(activation, kClass, Member.view());
  return Value();
}

std::string utf8_of(AvmString text) { return text.as_wstr().to_utf8_lossy().into_string(); }

// The search resumes behind the inserted text, so a replacement that contains from is not matched
// again: "&" to "&amp;" would otherwise never end. from must not be empty, as an empty string
// matches at every position.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

using Replacement = std::pair<std::string_view, std::string_view>;
using Replacements = std::span<const Replacement>;

// `to_string` of the argument with the replacements made in order; null for
// no argument or an empty result.
Result<Value> rewritten(Activation& activation, std::span<const Value> args, Replacements replacements) {
  if (args.empty()) return Value::null();
  std::string text = utf8_of(OSTREL_TRY(args[0].to_string(activation)));
  for (const auto& [from, to] : replacements) replace_all(text, from, to);
  if (text.empty()) return Value::null();
  return Value(AvmString::new_utf8(activation.mc(), text));
}

// The ampersand goes first because the other replacements insert ampersands: "<" becomes "&lt;",
// which a later ampersand step would turn into "&amp;lt;".
constexpr Replacement kEscapes[] = {{"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"}, {">", "&gt;"}};
// The ampersand last, so "&amp;lt;" gives "&lt;".
constexpr Replacement kUnescapes[] = {{"&gt;", ">"}, {"&lt;", "<"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}};
constexpr Replacement kQuotes[] = {{"\"", "\\\""}};

Result<Value> escape_xml(Activation& activation, Object, std::span<const Value> args) {
  return rewritten(activation, args, kEscapes);
}

Result<Value> unescape_xml(Activation& activation, Object, std::span<const Value> args) {
  return rewritten(activation, args, kUnescapes);
}

Result<Value> js_quote_string(Activation& activation, Object, std::span<const Value> args) {
  return rewritten(activation, args, kQuotes);
}

Result<Value> available(Activation& activation, Object, std::span<const Value>) {
  return Value(activation.context().player.external_available());
}

// Takes the name, the this value and the function, in that order. The name is converted before the
// function is checked, so a throwing conversion surfaces even where the answer would have been
// false.
Result<Value> add_callback(Activation& activation, Object, std::span<const Value> args) {
  PlayerServices& player = activation.context().player;
  if (args.size() < 3 || !player.external_available()) return Value(false);
  const std::string name = utf8_of(OSTREL_TRY(args[0].to_string(activation)));
  const std::optional<Object> method = args[2].as_object();
  if (!method) return Value(false);
  // A second callback under the same name replaces the first. The entry is stored before the
  // announcement, so a host that reacts at once finds it.
  activation.context().avm1.external_callbacks.insert_or_assign(name, Avm1::ExternalCallback{args[1], *method});
  player.announce_external_callback(name);
  return Value(true);
}

Result<Value> call(Activation& activation, Object, std::span<const Value> args) {
  PlayerServices& player = activation.context().player;
  // Without a host the arguments are not converted at all, so no script code in them runs.
  if (!player.external_available()) return Value::null();
  const std::string name = utf8_of(OSTREL_TRY(args::at(args, 0).to_string(activation)));
  std::vector<external::Value> values;
  for (std::size_t i = 1; i < args.size(); ++i)
    values.push_back(OSTREL_TRY(external::Value::from_avm1(args[i], activation)));
  return player.call_external(name, values).into_avm1(activation);
}

// The host's XML form of values. Deeper than kMaxDepth, a value is written
// "<null/>"; after kMaxValues values the rest of the walk is left out, so a
// cycle or a huge length ends.
struct XmlWriter {
  Activation& activation;
  std::string out{};
  // Shared by the whole walk rather than per container: each value written, leaf or container,
  // takes one.
  std::size_t budget = external::Value::kMaxValues;
  int depth = 0;

  void property(std::string_view id) {
    out += "<property id=\"";
    out += id;
    out += "\">";
  }

  // Appends one value to out. A spent budget writes nothing and still succeeds, so the callers
  // only have to stop their loops and close their tags.
  Result<void> value(const Value& v) {
    if (budget == 0) return {};
    --budget;
    // The first value is at depth 0 and each nested container adds one, so depths 0 to kMaxDepth
    // are written in full and the next level is cut.
    if (depth > external::Value::kMaxDepth) {
      out += "<null/>";
      return {};
    }
    if (v.is_undefined()) out += "<undefined/>";
    else if (v.is_null()) out += "<null/>";
    else if (v.is_bool()) out += v.as_bool_unchecked() ? "<true/>" : "<false/>";
    else if (v.is_number()) {
      out += "<number>" + utf8_of(OSTREL_TRY(v.to_string(activation))) + "</number>";
    } else if (v.is_string()) {
      // The value is viewed as a one-element argument list. An empty string comes back as null
      // here, so the text of null is what goes between the tags.
      const Value escaped = OSTREL_TRY(rewritten(activation, std::span(&v, 1), kEscapes));
      out += "<string>" + utf8_of(OSTREL_TRY(escaped.to_string(activation))) + "</string>";
    } else {
      const std::optional<Object> object = OSTREL_TRY(v.to_object(activation));
      if (!object) {
        out += "<null/>";
        return {};
      }
      ++depth;
      // The result is held rather than returned on failure, so depth goes back down on both paths.
      Result<void> written = composite(*object);
      --depth;
      return written;
    }
    return {};
  }

  Result<void> composite(Object object) {
    // An own length decides first, so a plain object or a function that has one is written as an
    // array.
    if (object.has_own_property(activation, AvmString::new_static(activation.mc(), "length"))) return array(object);
    if (object.native().function()) {
      out += "<null/>";
      return {};
    }
    return members(object);
  }

  // from also picks the form: 0 wraps each element in a property tag with its index, while 1, used
  // for call arguments, writes bare values and skips the name at index 0.
  Result<void> elements(Object object, std::int32_t from) {
    const std::int32_t length = OSTREL_TRY(avm1::length(activation, object));
    for (std::int32_t i = from; i < length && budget > 0; ++i) {
      if (from == 0) property(std::to_string(i));
      OSTREL_TRY(value(get_element(activation, object, i)));
      if (from == 0) out += "</property>";
    }
    return {};
  }

  Result<void> array(Object object) {
    out += "<array>";
    OSTREL_TRY(elements(object, 0));
    out += "</array>";
    return {};
  }

  Result<void> members(Object object) {
    out += "<object>";
    // The borrow lasts only for this statement; converting the members below can run script that
    // touches the same object.
    const auto pairs = enumerable_stored_pairs(object.cell().borrow()->properties);
    for (const auto& [name, member] : pairs) {
      if (budget == 0) break;
      property(utf8_of(name));
      OSTREL_TRY(value(member));
      out += "</property>";
    }
    out += "</object>";
    return {};
  }

  Value text() const { return Value(AvmString::new_utf8(activation.mc(), out)); }
};

Result<Value> to_xml(Activation& activation, Object, std::span<const Value> args) {
  XmlWriter writer{activation};
  OSTREL_TRY(writer.value(args::at(args, 0)));
  return writer.text();
}

Result<Value> array_to_xml(Activation& activation, Object, std::span<const Value> args) {
  const Object array = OSTREL_TRY(args::at(args, 0).coerce_to_object(activation));
  XmlWriter writer{activation};
  OSTREL_TRY(writer.array(array));
  return writer.text();
}

Result<Value> object_to_xml(Activation& activation, Object, std::span<const Value> args) {
  // Goes straight to members, so an object with a length, which _toXML would write as an array,
  // keeps its named properties.
  const Object object = OSTREL_TRY(args::at(args, 0).coerce_to_object(activation));
  XmlWriter writer{activation};
  OSTREL_TRY(writer.members(object));
  return writer.text();
}

// The elements after the first (the function's name).
Result<Value> arguments_to_xml(Activation& activation, Object, std::span<const Value> args) {
  const Object arguments = OSTREL_TRY(args::at(args, 0).coerce_to_object(activation));
  XmlWriter writer{activation};
  writer.out = "<arguments>";
  OSTREL_TRY(writer.elements(arguments, 1));
  writer.out += "</arguments>";
  return writer.text();
}

// Reads an XML node back into a value by its nodeName. Only null, booleans, strings and numbers
// are rebuilt; the container names report a stub, and other names give undefined quietly.
Result<Value> to_as(Activation& activation, Object, std::span<const Value> args) {
  const Object node = OSTREL_TRY(args::at(args, 0).coerce_to_object(activation));
  const Value node_name = OSTREL_TRY(node.get(activation, AvmString::new_static(activation.mc(), "nodeName")));
  std::optional<AvmString> name;
  if (node_name.is_string()) {
    name = node_name.as_string_unchecked();
  } else if (const auto object = node_name.as_object()) {
    if (const auto* boxed = object->native().get<native::String>()) name = boxed->value;
  }
  if (!name) return Value();
  const std::string text = utf8_of(*name);
  // Kept as a lambda so firstChild is read, and its conversion run, only for string and number
  // nodes.
  const auto first_child = [&]() -> Result<AvmString> {
    const Value child = OSTREL_TRY(node.get(activation, AvmString::new_static(activation.mc(), "firstChild")));
    return child.to_string(activation);
  };
  if (text == "null") return Value::null();
  if (text == "true") return Value(true);
  if (text == "false") return Value(false);
  if (text == "string") return Value(OSTREL_TRY(first_child()));
  if (text == "number") return Value(OSTREL_TRY(Value(OSTREL_TRY(first_child())).to_number(activation)));
  for (const char* composite : {"array", "object", "arguments", "class"}) {
    if (text == composite) {
      report_stub(activation, kClass, "_toAS <" + text + "/>");
      return Value();
    }
  }
  return Value();
}

template <Literal Member, bool IsArray>
Result<Value> empty_to_as(Activation& activation, Object, std::span<const Value>) {
  const Object constructor =
      IsArray ? activation.prototypes().array_constructor : activation.prototypes().object_constructor;
  // The argument is ignored: the result is a freshly constructed empty array or object, and the
  // stub is reported only once one was made.
  const Value made = OSTREL_TRY(constructor.construct(activation, {}));
  if (!made.as_object()) return Value();
  report_stub(activation, kClass, Member.view());
  return made;
}

}  // namespace

std::span<const Declaration> constructor_declarations() {
  constexpr Attribute A = DE_DD_RO | VERSION_8;
  static const Declaration t[] = {
      decl::method("_initJS", stub<"_initJS">, A),
      decl::method("_objectID", stub<"_objectID">, A),
      decl::method("_addCallback", stub<"_addCallback">, A),
      decl::method("_evalJS", stub<"_evalJS">, A),
      decl::method("_callOut", stub<"_callOut">, A),
      decl::method("_escapeXML", escape_xml, A),
      decl::method("_unescapeXML", unescape_xml, A),
      decl::method("_jsQuoteString", js_quote_string, A),
      decl::method("_useSetReturnValueHack", stub<"_useSetReturnValueHack">, A),
      decl::property("available", available, nullptr, A),
      decl::method("addCallback", add_callback, A),
      decl::method("call", call, DE_DD_RO),
      decl::method("_callIn", stub<"_callIn">, A),
      decl::method("_arrayToXML", array_to_xml, A),
      decl::method("_argumentsToXML", arguments_to_xml, A),
      decl::method("_objectToXML", object_to_xml, A),
      decl::method("_toXML", to_xml, A),
      decl::method("_objectToAS", empty_to_as<"_objectToAS", false>, A),
      decl::method("_arrayToAS", empty_to_as<"_arrayToAS", true>, A),
      decl::method("_toAS", to_as, A),
      decl::method("_argumentsToAS", empty_to_as<"_argumentsToAS", true>, A),
      decl::method("_arrayToJS", stub<"_arrayToJS">, A),
      decl::method("_objectToJS", stub<"_objectToJS">, A),
      decl::method("_toJS", stub<"_toJS">, A),
  };
  // Adding or removing a native must change this count too, or the build stops.
  static_assert(std::size(t) == 24);
  return t;
}

}  // namespace kestrune::avm1::globals::external_interface

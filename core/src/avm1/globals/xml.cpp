/*
 * Gives scripts an XML document object that can parse text, create nodes, load from or post to a
 * URL, and report its declarations and parse status. Construction attaches a document as the
 * object's native payload, and the functions here look it up again on each call, answering
 * undefined, or false for load, when it is absent. Received text enters through on_data, which
 * calls the object's own parseXML, marks it loaded and then calls onLoad, so script overrides of
 * those methods take effect. Requests are started through load_vars, while building and writing
 * nodes is left to the tree functions.
 */
#include "core/avm1/globals/xml.hpp"

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/load_vars.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/xml/xml_document.hpp"

namespace kestrune::avm1::globals::xml_class {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::xml";

AvmString key(Activation& activation, std::string_view name) { return AvmString::new_static(activation.mc(), name); }

std::optional<XmlDocument> document_of(Object object) {
  if (const auto* p = object.native().get<native::XmlDocument>()) return p->document;
  return std::nullopt;
}

template <class F>
Result<Value> on_document(Object self, F&& f) {
  // Scripts can call these methods on any object, so f runs only once a document has been found.
  const auto document = document_of(self);
  if (!document) return Value();
  return f(*document);
}

// Parses the argument's text with this.ignoreWhite into the document.
Result<void> parse_argument(Activation& activation, Object self, XmlDocument document, Value argument) {
  const AvmString text = OSTREL_TRY(argument.to_string(activation));
  // Read from the object at parse time, so a script has to set it before parsing; changing it
  // later does not alter a tree already built.
  const Value ignore_white = OSTREL_TRY(self.get(activation, key(activation, "ignoreWhite")));
  // Two kinds of failure are kept apart: a script error propagates to the caller, while malformed
  // XML is only logged and the call ends normally.
  const auto failed = OSTREL_TRY(
      xml_document::replace_with_str(activation, document, text, ignore_white.as_bool(activation.swf_version())));
  if (failed) base::log::warn(kLogTarget, "XML parsing error: {}", failed->message);
  return {};
}

Result<Value> create_element(Activation& activation, Object self, std::span<const Value> args) {
  // The document is only required to exist. The new node is not linked to it here, so a script has
  // to insert the node itself.
  return on_document(self, [&](XmlDocument) -> Result<Value> {
    if (args.empty()) return Value();
    const AvmString name = OSTREL_TRY(args[0].to_string(activation));
    return Value(avm1::xml_node::script_object(activation, avm1::xml_node::make(activation.mc(), kElementNode, name)));
  });
}

Result<Value> create_text_node(Activation& activation, Object self, std::span<const Value> args) {
  return on_document(self, [&](XmlDocument) -> Result<Value> {
    if (args.empty()) return Value();
    const AvmString text = OSTREL_TRY(args[0].to_string(activation));
    return Value(avm1::xml_node::script_object(activation, avm1::xml_node::make(activation.mc(), kTextNode, text)));
  });
}

Result<Value> parse_xml(Activation& activation, Object self, std::span<const Value> args) {
  return on_document(self, [&](XmlDocument document) -> Result<Value> {
    const XmlNode root = document.borrow()->root;
    // Empties the root first, so parsing replaces the old tree, and a call without arguments
    // leaves the root childless. The last child is copied out in an inner scope so that the borrow
    // of the root has ended before remove_child changes the list.
    while (true) {
      std::optional<XmlNode> last;
      if (const auto r = root.borrow(); !r->children.empty()) last = r->children.back();
      if (!last) break;
      avm1::xml_node::remove_child(activation.mc(), *last);
    }
    if (!args.empty()) OSTREL_TRY(parse_argument(activation, self, document, args[0]));
    return Value();
  });
}

Result<Value> load(Activation& activation, Object self, std::span<const Value> args) {
  if (!document_of(self)) return Value(false);
  const Value url_value = args::at(args, 0);
  // Only null is refused here; undefined goes on and is converted to text.
  if (url_value.is_null()) return Value(false);
  const AvmString url = OSTREL_TRY(url_value.to_string(activation));
  Request request;
  request.url = url.as_wstr().to_utf8_lossy().into_string();
  OSTREL_TRY(load_vars::start_load(activation, self, std::move(request)));
  // True means that the load was started, not that a reply has arrived or could be parsed.
  return Value(true);
}

Result<Value> send_and_load(Activation& activation, Object self, std::span<const Value> args) {
  return on_document(self, [&](XmlDocument document) -> Result<Value> {
    // Needs a URL and a target object; otherwise it stops before anything is written out or sent.
    if (args.size() < 2 || args[0].is_null() || !args[1].is_object()) return Value();
    const AvmString url = OSTREL_TRY(args[0].to_string(activation));
    std::string body;
    // The tree is written out before the request is built, so an error at this point means nothing
    // is sent.
    OSTREL_TRY(avm1::xml_node::write_to_string(activation, document.borrow()->root, body));
    Request request;
    request.url = url.as_wstr().to_utf8_lossy().into_string();
    request.method = NavigationMethod::Post;
    request.body.emplace(std::vector<std::uint8_t>(body.begin(), body.end()), "application/x-www-form-urlencoded");
    // The load is started on the second argument, so self only supplies the body and the reply is
    // meant for the target.
    OSTREL_TRY(load_vars::start_load(activation, args[1].as_object_unchecked(), std::move(request)));
    return Value();
  });
}

Result<Value> on_data(Activation& activation, Object self, std::span<const Value> args) {
  return on_document(self, [&](XmlDocument) -> Result<Value> {
    const Value src = args::at(args, 0);
    // Undefined stands for a failed load: onLoad gets false, nothing is parsed and loaded is not
    // touched. Other values, null included, are converted to text and parsed.
    if (src.is_undefined()) {
      const Value failed[] = {Value(false)};
      OSTREL_TRY(self.call_method(activation, key(activation, "onLoad"), failed, ExecutionReason::Special));
      return Value();
    }
    const Value text[] = {Value(OSTREL_TRY(src.to_string(activation)))};
    // Called by name instead of through parse_xml, so that a script's own parseXML is used. The
    // order matters: the tree and loaded have to be in place before onLoad, where scripts read
    // them, and an error in one step skips the rest.
    OSTREL_TRY(self.call_method(activation, key(activation, "parseXML"), text, ExecutionReason::Special));
    OSTREL_TRY(self.set(activation, key(activation, "loaded"), Value(true)));
    const Value loaded[] = {Value(true)};
    OSTREL_TRY(self.call_method(activation, key(activation, "onLoad"), loaded, ExecutionReason::Special));
    return Value();
  });
}

Result<Value> get_doc_type_decl(Activation&, Object self, std::span<const Value>) {
  return on_document(self, [](XmlDocument d) -> Result<Value> {
    // A document without this declaration reads as undefined, not as an empty string.
    if (auto text = d.borrow()->doc_type_decl) return Value(*text);
    return Value();
  });
}

Result<Value> get_xml_decl(Activation&, Object self, std::span<const Value>) {
  return on_document(self, [](XmlDocument d) -> Result<Value> {
    if (auto text = d.borrow()->xml_decl) return Value(*text);
    return Value();
  });
}

Result<Value> get_status(Activation&, Object self, std::span<const Value>) {
  return on_document(self, [](XmlDocument d) -> Result<Value> { return Value(static_cast<double>(d.borrow()->status)); });
}

Result<Value> get_id_map(Activation&, Object self, std::span<const Value>) {
  return on_document(self, [](XmlDocument d) -> Result<Value> { return Value(d.borrow()->id_map); });
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  // An object that already has a native payload is returned unchanged, so a repeated call cannot
  // replace its document.
  if (!self.native_is(NativeKind::None)) return Value(self);
  const XmlDocument document = xml_document::make(activation.mc(), self);
  // Attached before parsing, because converting the argument or reading ignoreWhite can run script
  // that already expects a document on self.
  self.set_native(activation.mc(), NativeObject(native::XmlDocument{document}));
  if (!args.empty()) OSTREL_TRY(parse_argument(activation, self, document, args[0]));
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  // ignoreWhite is a plain value on the prototype, so a script can shadow it on one instance or
  // change the default for all, and parse_argument reads whichever applies.
  static const Declaration t[] = {
      decl::method("createElement", create_element),
      decl::method("createTextNode", create_text_node),
      decl::method("parseXML", parse_xml),
      decl::method("load", load),
      decl::method("sendAndLoad", send_and_load),
      decl::method("onData", on_data),
      decl::method("getBytesLoaded", load_vars::get_bytes_loaded),
      decl::method("getBytesTotal", load_vars::get_bytes_total),
      decl::string("contentType", "application/x-www-form-urlencoded", Attribute::READ_ONLY),
      decl::property("docTypeDecl", get_doc_type_decl, nullptr, Attribute::READ_ONLY),
      decl::value("ignoreWhite", Value(false)),
      decl::property("status", get_status),
      decl::property("xmlDecl", get_xml_decl),
      decl::property("idMap", get_id_map),
  };
  static_assert(std::size(t) == 14);
  return t;
}

}  // namespace kestrune::avm1::globals::xml_class

// The parse of E4X text on the engine's pull parser: a loop over its events
// with a stack of open elements (so nesting costs no native stack), the
// namespace bindings of each open element, and the error of each
// malformation.
#include "core/avm2/e4x/parse.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "common/xml_entities.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/xml/pull_parser.hpp"

namespace kestrune::avm2::e4x {

namespace {

constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";
// How many events pass between two looks at the memory budget.
constexpr std::uint32_t kBudgetPollEvents = 1024;

constexpr bool is_step1_white(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
// Trimming also takes form feeds, which do not make a text white.
constexpr bool is_trim_white(char c) { return is_step1_white(c) || c == '\f'; }

using ErrorArg = error_messages::ErrorArg;

// The prefix is a view, so what it points into has to stay in place until the binding is cut off
// again. The newest binding of a prefix is the last one in the list.
struct Binding {
  std::string_view prefix;  // "" for the default namespace
  AvmString uri;
};

// raw_name is the start tag's name as written, kept across later events until end_tag compares it
// with the end tag's name. The reader's event text must therefore stay valid that long.
struct OpenElement {
  E4XNode node;
  std::string_view raw_name;
  std::size_t bindings_len;  // the bindings in scope before this element's
};

// A name resolved against the bindings in scope.
struct Resolved {
  // Unbound means that no namespace applies: a plain attribute name, or an element name without a
  // default namespace in force. Undeclared means that a prefix was written but has no binding,
  // which callers turn into an error.
  enum class Kind { Bound, Unbound, Undeclared } kind;
  std::optional<AvmString> uri;  // Bound only
};

// One object serves one parse: run moves top_ out at the end, and after an error the open elements
// and bindings are left as they were.
class Parser {
public:
  Parser(Context& cx, const std::optional<AvmString>& dxns, ParseSettings settings)
      : cx_(cx), dxns_(dxns), settings_(settings) {
    // "xml" is bound everywhere.
    bindings_.push_back(Binding{"xml", interned(kXmlUri)});
  }

  Result<std::vector<E4XNode>> run(std::string_view text) {
    xml::PullParser reader(text, xml::ParserOptions{.empty_element_events = true});
    std::uint32_t until_poll = kBudgetPollEvents;
    while (true) {
      // Counts down before reading, so the first look comes ahead of the 1024th event.
      if (--until_poll == 0) {
        until_poll = kBudgetPollEvents;
        if (cx_.mc.over_budget()) return fail(ErrorId::OutOfMemory);
      }
      auto event = reader.next();
      if (!event) return syntax_error(text, event.error());
      switch (event->kind) {
        case xml::EventKind::Eof:
          // Input that ends inside an element is reported like a wrong end tag, naming the
          // innermost open element.
          if (!open_.empty()) return mismatched_end();
          return std::move(top_);
        case xml::EventKind::StartTag:
        case xml::EventKind::EmptyElement: OSTREL_TRY(start_tag(*event)); break;
        case xml::EventKind::EndTag: OSTREL_TRY(end_tag(event->text)); break;
        case xml::EventKind::Text: OSTREL_TRY(text_event(event->text)); break;
        // CDATA is neither unescaped nor trimmed, and is kept even when it is all white, whatever
        // the whitespace setting.
        case xml::EventKind::Cdata: place(E4XNode::cdata(cx_.mc, utf8(event->text))); break;
        case xml::EventKind::Comment:
          // An ignored comment is not unescaped either, so a malformed entity in it raises no
          // error.
          if (!settings_.ignore_comments) place(E4XNode::comment(cx_.mc, OSTREL_TRY(unescaped(event->text))));
          break;
        case xml::EventKind::ProcessingInstruction: OSTREL_TRY(processing_instruction(event->text)); break;
        case xml::EventKind::Declaration:
          // Document types are skipped whole (their entities never expand);
          // any other "<!" markup is malformed.
          if (!event->text.starts_with("DOCTYPE")) return fail(ErrorId::XmlMalformedElement);
          break;
      }
    }
  }

private:
  std::unexpected<Error> fail(ErrorId id) { return std::unexpected(error::make_error(cx_, id)); }
  std::unexpected<Error> fail_with(ErrorId id, std::span<const ErrorArg> args) {
    return std::unexpected(error::make_error_with(cx_, id, args));
  }

  std::unexpected<Error> syntax_error(std::string_view text, const xml::SyntaxError& e) {
    switch (e.kind) {
      case xml::SyntaxErrorKind::UnclosedComment: return fail(ErrorId::XmlUnterminatedComment);
      case xml::SyntaxErrorKind::UnclosedCdata: return fail(ErrorId::XmlUnterminatedCdata);
      case xml::SyntaxErrorKind::UnclosedProcessingInstruction:
        return fail(ErrorId::XmlUnterminatedProcessingInstruction);
      case xml::SyntaxErrorKind::UnclosedDeclaration:
        // Both kinds of unclosed declaration arrive alike; the text at the error's position tells
        // a document type from other markup.
        if (text.substr(e.position).starts_with("<!DOCTYPE")) return fail(ErrorId::XmlUnterminatedDoctype);
        return fail(ErrorId::XmlMalformedElement);
      case xml::SyntaxErrorKind::UnclosedTag: break;
    }
    return fail(ErrorId::XmlMalformedElement);
  }

  // Needs an open element; both callers test for one first. Its name fills both arguments of the
  // message.
  std::unexpected<Error> mismatched_end() {
    const AvmString name = *open_.back().node.local_name();
    const ErrorArg args[] = {name, name};
    return fail_with(ErrorId::XmlMismatchedEndTag, args);
  }

  // Contents are checked UTF-8 by their unescaping; names and CDATA sections
  // are read leniently (only parse_utf8's callers can hand in other bytes).
  AvmString utf8(std::string_view s) {
    return AvmString::new_utf8_bytes(cx_.mc, std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  }
  // Names and URIs are interned once per parse.
  AvmString interned(std::string_view s) {
    // The map takes a view for lookup, so a name seen before costs no string allocation and does
    // not go to the shared interner again.
    auto it = interned_.find(s);
    if (it != interned_.end()) return it->second;
    const AvmString v = cx_.interner.intern(cx_.mc, utf8(s));
    interned_.emplace(std::string(s), v);
    return v;
  }
  Result<std::string> unescaped_bytes(std::string_view s) {
    // Text that cannot be unescaped ends the parse as malformed.
    auto r = xml::unescape_e4x(s);
    if (!r) return fail(ErrorId::XmlMalformedElement);
    return std::move(*r);
  }
  Result<AvmString> unescaped(std::string_view s) { return utf8(OSTREL_TRY(unescaped_bytes(s))); }

  // Adds a finished node to the innermost open element, or to the result when nothing is open.
  // Elements with an end tag do not come through here; see start_tag.
  void place(E4XNode node) {
    if (open_.empty())
      top_.push_back(node);
    else
      open_.back().node.append_child(cx_.mc, node);
  }

  Result<void> text_event(std::string_view raw) {
    const std::string s = OSTREL_TRY(unescaped_bytes(raw));
    // Judged after unescaping, so a reference that unescapes to a blank counts as white. Empty
    // text counts as white as well.
    const bool white = std::all_of(s.begin(), s.end(), is_step1_white);
    if (!settings_.ignore_whitespace) {
      place(E4XNode::text(cx_.mc, utf8(s), std::nullopt));
      return {};
    }
    if (white) return {};
    // A text holding only a form feed gets here, since that is not white, and is then trimmed
    // away: an empty text node is placed.
    std::string_view v = s;
    while (!v.empty() && is_trim_white(v.front())) v.remove_prefix(1);
    while (!v.empty() && is_trim_white(v.back())) v.remove_suffix(1);
    place(E4XNode::text(cx_.mc, utf8(v), std::nullopt));
    return {};
  }

  Result<void> processing_instruction(std::string_view raw) {
    // The XML declaration arrives as an instruction with target "xml".
    const std::size_t target_end = std::find_if(raw.begin(), raw.end(), is_step1_white) - raw.begin();
    // The whole target must match, so an instruction such as xml-stylesheet is not taken for the
    // declaration. Both early returns come before unescaping, so skipped instructions cannot fail
    // there.
    if (raw.substr(0, target_end) == "xml") return {};
    if (settings_.ignore_processing_instructions) return {};
    const std::string s = OSTREL_TRY(unescaped_bytes(raw));
    // Split at the first space: "a b c" gives the target a and the value "b c", and "a" alone
    // gives an empty value.
    const std::size_t space = s.find(' ');
    const std::string_view all = s;
    const AvmString target = utf8(all.substr(0, space));
    const AvmString value = space == std::string::npos ? utf8("") : utf8(all.substr(space + 1));
    place(E4XNode::processing_instruction(cx_.mc, target, value));
    return {};
  }

  // Searches from the newest binding back, so that an inner declaration hides an outer one of the
  // same prefix.
  Resolved resolve(std::optional<std::string_view> prefix, bool attribute) const {
    if (!prefix) {
      // The default namespace does not reach attributes; without a prefix they have no namespace.
      if (attribute) return {Resolved::Kind::Unbound, std::nullopt};
      for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->prefix.empty()) {
          // An empty default URI switches the default off. Stopping here keeps an outer default
          // from being found behind it.
          if (it->uri.is_empty()) break;
          return {Resolved::Kind::Bound, it->uri};
        }
      return {Resolved::Kind::Unbound, std::nullopt};
    }
    // An empty prefix, as in ":a", must not enter the loop, because it would match the default
    // binding, whose prefix is stored as "". It ends as Undeclared.
    if (!prefix->empty()) {
      for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->prefix == *prefix) return {Resolved::Kind::Bound, it->uri};
    }
    return {Resolved::Kind::Undeclared, std::nullopt};
  }

  // An empty prefix gets an error of its own, since there is no prefix to name in the other
  // message.
  std::unexpected<Error> undeclared(std::string_view prefix, AvmString local_name) {
    if (prefix.empty()) {
      const ErrorArg args[] = {local_name};
      return fail_with(ErrorId::XmlBadQName, args);
    }
    const ErrorArg args[] = {prefix, local_name};
    return fail_with(ErrorId::XmlPrefixNotBound, args);
  }

  // Binds a tag's own declarations; those that the namespace rules forbid
  // are malformed.
  Result<void> bind(std::string_view prefix, AvmString uri, std::string_view uri_bytes) {
    const bool reserved_uri = uri_bytes == kXmlUri || uri_bytes == kXmlnsUri;
    // The inequality of the two tests ties "xml" and its URI together: either one without the
    // other is refused. Neither reserved URI can be the default namespace. An empty URI is allowed
    // only for the default, where it switches the default off; a prefix cannot be unbound that
    // way.
    if (prefix == "xmlns" || (prefix == "xml") != (uri_bytes == kXmlUri) || (reserved_uri && prefix.empty()) ||
        (!prefix.empty() && uri_bytes.empty()))
      return fail(ErrorId::XmlMalformedElement);
    bindings_.push_back(Binding{prefix, uri});
    return {};
  }

  // The element node of a start or empty-element tag.
  Result<E4XNode> process_namespaces(const xml::Event& tag) {
    // Works in two passes: the first binds the declarations and sets the other attributes aside,
    // the second resolves names. So an attribute p:x may stand before the xmlns:p that declares
    // its prefix. The new bindings are still in bindings_ on return; start_tag noted the length
    // before and sees to their removal.
    if (!tag.read_attributes(attributes_)) return fail(ErrorId::XmlMalformedElement);
    // Repeats are found by the name as written, prefix included. A single attribute cannot repeat,
    // so the common short tag skips the set.
    if (attributes_.size() > 1) {
      seen_.clear();
      for (const xml::Attribute& a : attributes_)
        if (!seen_.insert(a.name).second) {
          const ErrorArg args[] = {std::string_view(), std::string_view()};
          return fail_with(ErrorId::XmlDuplicateAttribute, args);
        }
    }
    // The tag's own declarations are in scope for its own names.
    struct Pending {
      xml::QualifiedName name;
      std::string value;
    };
    std::vector<Pending> pending;
    pending.reserve(attributes_.size());
    std::vector<E4XNamespace> declarations;
    for (const xml::Attribute& a : attributes_) {
      Pending p{xml::split_qualified_name(a.name), OSTREL_TRY(unescaped_bytes(a.value))};
      // Also needed for declarations: with an empty local part after the xmlns prefix, the binding
      // below would be stored with prefix "" and pass for the default namespace.
      if (p.name.local_name.empty()) return fail(ErrorId::XmlMalformedElement);
      const bool default_decl = !p.name.prefix && p.name.local_name == "xmlns";
      const bool prefixed_decl = p.name.prefix == std::optional<std::string_view>("xmlns");
      if (default_decl || prefixed_decl) {
        const AvmString uri = interned(p.value);
        const std::string_view prefix = default_decl ? std::string_view() : p.name.local_name;
        OSTREL_TRY(bind(prefix, uri, p.value));
        // The default declaration is stored with an empty prefix, not a missing one, and the
        // search for own_default below dereferences the prefix on that ground.
        declarations.push_back(E4XNamespace{uri, interned(prefix)});
        continue;
      }
      pending.push_back(std::move(p));
    }

    const xml::QualifiedName name = xml::split_qualified_name(tag.text);
    if (name.local_name.empty()) return fail(ErrorId::XmlMalformedElement);
    const AvmString local_name = interned(name.local_name);

    std::vector<E4XNode> attributes;
    attributes.reserve(pending.size());
    for (const Pending& p : pending) {
      const AvmString attr_name = interned(p.name.local_name);
      const Resolved r = resolve(p.name.prefix, true);
      if (r.kind == Resolved::Kind::Undeclared) return undeclared(*p.name.prefix, attr_name);
      std::optional<E4XNamespace> ns;
      // An attribute is Bound only when it has a prefix, so the dereference holds.
      if (r.kind == Resolved::Kind::Bound) ns = E4XNamespace{*r.uri, interned(*p.name.prefix)};
      attributes.push_back(E4XNode::attribute(cx_.mc, ns, attr_name, utf8(p.value), std::nullopt));
    }

    std::optional<E4XNamespace> ns;
    const Resolved r = resolve(name.prefix, false);
    switch (r.kind) {
      case Resolved::Kind::Undeclared: return undeclared(*name.prefix, local_name);
      case Resolved::Kind::Bound:
        // A missing prefix here means that the default namespace was found; the node then records
        // the URI without a prefix.
        ns = E4XNamespace{*r.uri, name.prefix ? std::optional(interned(*name.prefix)) : std::nullopt};
        break;
      case Resolved::Kind::Unbound: {
        // An own default declaration found here has an empty URI, or the name would have been
        // Bound. The element then gets the empty namespace and not dxns_. An empty default
        // inherited from an outer element does not count, so there dxns_ still applies.
        const auto own_default = std::find_if(declarations.begin(), declarations.end(),
                                              [](const E4XNamespace& d) { return d.prefix->is_empty(); });
        if (own_default != declarations.end())
          ns = E4XNamespace{own_default->uri, std::nullopt};
        else if (dxns_)
          ns = E4XNamespace{*dxns_, std::nullopt};
        break;
      }
    }
    const E4XNode element = E4XNode::element(cx_.mc, ns, local_name, std::nullopt);
    for (E4XNode a : attributes) element.append_attribute(cx_.mc, a);
    for (E4XNamespace& d : declarations) element.add_declaration(cx_.mc, std::move(d));
    return element;
  }

  Result<void> start_tag(const xml::Event& tag) {
    // Taken before the tag's own declarations are bound, so that cutting back to it removes just
    // those. With 1 binding in scope and a tag declaring 2, the list grows to 3 and returns to 1.
    const std::size_t bindings_len = bindings_.size();
    const E4XNode element = OSTREL_TRY(process_namespaces(tag));
    if (tag.kind == xml::EventKind::EmptyElement) {
      // An empty element has no end tag to end its scope, so this is done at once.
      bindings_.erase(bindings_.begin() + static_cast<std::ptrdiff_t>(bindings_len), bindings_.end());
      place(element);
      return {};
    }
    // A nested element joins its parent already at its start tag, while a top-level one waits for
    // end_tag. Calling place here would list a top-level element twice.
    if (!open_.empty()) open_.back().node.append_child(cx_.mc, element);
    open_.push_back(OpenElement{element, tag.text, bindings_len});
    return {};
  }

  Result<void> end_tag(std::string_view found) {
    if (open_.empty()) return fail(ErrorId::XmlMarkupAfterRoot);
    const std::string_view expected = open_.back().raw_name;
    // An end tag whose name goes on past the open one after a blank or a
    // slash still closes it ("</a b>" closes a).
    const bool closes = found == expected || (found.starts_with(expected) && found.size() > expected.size() &&
                                              (found[expected.size()] == ' ' || found[expected.size()] == '\t' ||
                                               found[expected.size()] == '/'));
    if (!closes) return mismatched_end();
    // Copied, since the reference from back() dies with the pop.
    const OpenElement done = open_.back();
    open_.pop_back();
    bindings_.erase(bindings_.begin() + static_cast<std::ptrdiff_t>(done.bindings_len), bindings_.end());
    if (open_.empty()) top_.push_back(done.node);
    return {};
  }

  Context& cx_;
  // Held by reference: the caller's optional must outlive the parser.
  const std::optional<AvmString>& dxns_;
  ParseSettings settings_;
  std::vector<OpenElement> open_;
  std::vector<E4XNode> top_;
  std::vector<Binding> bindings_;
  // attributes_ and seen_ are scratch space for one tag, kept as members so that their storage is
  // reused.
  std::vector<xml::Attribute> attributes_;
  std::unordered_set<std::string_view> seen_;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Keys are owned strings because the looked-up bytes may be temporary, such as an unescaped URI
  // in process_namespaces.
  std::unordered_map<std::string, AvmString, TextHash, std::equal_to<>> interned_;
};

}  // namespace

Result<std::vector<E4XNode>> parse_utf8(Context& cx, std::string_view text,
                                        const std::optional<AvmString>& default_xml_namespace,
                                        ParseSettings settings) {
  Parser parser(cx, default_xml_namespace, settings);
  return parser.run(text);
}

Result<std::vector<E4XNode>> parse(Context& cx, const Value& value,
                                   const std::optional<AvmString>& default_xml_namespace, ParseSettings settings) {
  // Null and undefined parse to no nodes at all, without an error.
  if (value.is_null_or_undefined()) return std::vector<E4XNode>();
  Value v = value;
  // XML objects and lists are asked for their toXMLString text, and the coercion below then works
  // on that result. The call can fail, and its error is passed on.
  if (v.is_kind(ObjectKind::XmlObject) || v.is_kind(ObjectKind::XmlListObject))
    v = OSTREL_TRY(v.call_public_method(cx.intern("toXMLString"), {}, cx));
  const AvmString s = OSTREL_TRY(v.coerce_to_string(cx));
  // The UTF-8 copy lives outside the arena for the parse: a unit takes at
  // most two bytes there (three for a wide string).
  if (!cx.mc.fits(std::size_t{s.len()} * (s.is_wide() ? 3 : 2)))
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  // Held in a local for the whole parse, since open elements and bindings keep views while the
  // parser runs.
  const wstr::Utf8Text text = s.as_wstr().to_utf8_lossy();
  return parse_utf8(cx, text.view(), default_xml_namespace, settings);
}

}  // namespace kestrune::avm2::e4x

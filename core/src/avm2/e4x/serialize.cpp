// The serialiser: one pass over the tree with its own stack of open
// elements, carrying the namespaces in scope down instead of walking up to
// the root at every element.
#include "core/avm2/e4x/serialize.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::e4x {

namespace {

// Widens byte by byte, so it is right for ASCII only; other text goes through push_str or
// push_unit.
void push_ascii(wstr::WString& out, std::string_view s) {
  for (const char c : s) out.push_byte(static_cast<std::uint8_t>(c));
}

}  // namespace

// Quotes and line breaks stay as they are in element text. A change to this set must be made in
// escaped_length too, which Writer uses to ask for room beforehand.
void push_escaped_element_value(wstr::WString& out, wstr::WStr s) {
  for (const std::uint16_t u : s) {
    switch (u) {
      case '&': push_ascii(out, "&amp;"); break;
      case '<': push_ascii(out, "&lt;"); break;
      case '>': push_ascii(out, "&gt;"); break;
      default: out.push_unit(u);
    }
  }
}

// Tabs and line ends are written as references because an XML reader normalises the raw characters
// in attribute values to spaces. The greater-than sign needs no escape here. escaped_length must
// follow each change.
void push_escaped_attribute_value(wstr::WString& out, wstr::WStr s) {
  for (const std::uint16_t u : s) {
    switch (u) {
      case '&': push_ascii(out, "&amp;"); break;
      case '<': push_ascii(out, "&lt;"); break;
      case '"': push_ascii(out, "&quot;"); break;
      case '\t': push_ascii(out, "&#x9;"); break;
      case '\n': push_ascii(out, "&#xA;"); break;
      case '\r': push_ascii(out, "&#xD;"); break;
      default: out.push_unit(u);
    }
  }
}

AvmString escape_element_value(gc::Mutation& mc, AvmString s) {
  wstr::WString out;
  push_escaped_element_value(out, s);
  return AvmString::from_wstring(mc, std::move(out));
}

AvmString escape_attribute_value(gc::Mutation& mc, AvmString s) {
  wstr::WString out;
  push_escaped_attribute_value(out, s);
  return AvmString::from_wstring(mc, std::move(out));
}

namespace {

// The length of a value once escaped, as the two escapes above write it.
std::uint64_t escaped_length(wstr::WStr s, bool attribute) {
  // Starts with one unit for each input unit, so a case adds the length of its escape less one:
  // the ampersand becomes 5 units and adds 4. For "a&b" this gives 3 + 4 = 7.
  std::uint64_t n = s.len();
  for (const std::uint16_t u : s) {
    switch (u) {
      case '&': n += 4; break;
      case '<': n += 3; break;
      case '>': n += attribute ? 0 : 3; break;
      case '"': n += attribute ? 5 : 0; break;
      case '\t':
      case '\n':
      case '\r': n += attribute ? 4 : 0; break;
      default: break;
    }
  }
  return n;
}

// The output with its bounds: every piece is asked for before it is
// written, so neither the longest string nor the memory budget is passed
// (a prettyIndent of 2^31 - 1 would otherwise write gigabytes of spaces).
class Writer {
public:
  Writer(Context& cx, wstr::WString& out) : cx_(cx), out_(out) {}

  // Room for `units` more units (an escape writes at most six per unit).
  Result<void> room(std::uint64_t units) {
    const std::uint64_t total = std::uint64_t{out_.len()} + units;
    if (total > wstr::WStr::MAX_LEN) return fail();
    // checked_ is the number of units already asked for, so most pieces need no new question to
    // the budget. Doubling it keeps the questions few: at 70000 units the first one covers 131072
    // units, or 262144 bytes at two bytes a unit. Up to 65536 units nothing is asked.
    if (total > checked_) {
      // The buffer is counted once it becomes a string; ask for all of it.
      checked_ = std::max<std::uint64_t>(total, checked_ * 2);
      if (!cx_.mc.fits(static_cast<std::size_t>(checked_ * 2))) return fail();
    }
    return {};
  }
  Result<void> ascii(std::string_view s) {
    OSTREL_TRY(room(s.size()));
    push_ascii(out_, s);
    return {};
  }
  Result<void> str(wstr::WStr s) {
    OSTREL_TRY(room(s.len()));
    out_.push_str(s);
    return {};
  }
  Result<void> spaces(std::uint64_t n) {
    // Asking before the loop bounds it by the longest string, however large n is.
    OSTREL_TRY(room(n));
    for (std::uint64_t i = 0; i < n; ++i) out_.push_byte(' ');
    return {};
  }
  Result<void> element_value(wstr::WStr s) {
    OSTREL_TRY(room(escaped_length(s, false)));
    push_escaped_element_value(out_, s);
    return {};
  }
  Result<void> attribute_value(wstr::WStr s) {
    OSTREL_TRY(room(escaped_length(s, true)));
    push_escaped_attribute_value(out_, s);
    return {};
  }

private:
  Result<void> fail() { return std::unexpected(error::make_error(cx_, ErrorId::OutOfMemory)); }

  Context& cx_;
  wstr::WString& out_;
  std::uint64_t checked_ = 1 << 16;
};

AvmString name_of(E4XNode n) {
  // Elements, attributes and processing instructions reach this, and each of them has to carry a
  // name.
  if (!n.local_name()) [[unlikely]]
    base::fatal("a node without a local name cannot be serialised");
  return *n.local_name();
}

// The prefix written for a URI: that of the first ancestor entry with it,
// else of the first declaration written here with it; none when empty.
std::optional<AvmString> prefix_for(const std::optional<E4XNamespace>& ns, std::span<const E4XNamespace> ancestors,
                                    std::span<const E4XNamespace> declared) {
  // Chosen by URI alone; the prefix stored in the node is not looked at. With q bound to u among
  // the ancestors, a node made as p with u is written with q.
  if (!ns) return std::nullopt;
  auto find = [&](std::span<const E4XNamespace> list) -> const E4XNamespace* {
    for (const E4XNamespace& d : list)
      if (string_eq(d.uri, ns->uri)) return &d;
    return nullptr;
  };
  const E4XNamespace* found = find(ancestors);
  if (!found) found = find(declared);
  // The first entry with the URI settles it: if that one has no prefix, the name is written bare,
  // even if a later entry has one.
  if (!found || !found->prefix || found->prefix->is_empty()) return std::nullopt;
  return found->prefix;
}

Result<void> write_qualified(Writer& w, const std::optional<AvmString>& prefix, AvmString name) {
  if (prefix) {
    OSTREL_TRY(w.str(*prefix));
    OSTREL_TRY(w.ascii(":"));
  }
  return w.str(name);
}

// A node that is not an element, whole.
Result<void> write_leaf(Writer& w, E4XNode node) {
  auto c = node.content();
  // Elements must not come here; node() sends them to open_element. Text is escaped, while CDATA,
  // comments and instructions are written as they stand.
  const wstr::WStr value = *c->value;
  switch (c->kind) {
    case E4XNodeKind::Text: return w.element_value(value);
    case E4XNodeKind::CData:
      OSTREL_TRY(w.ascii("<![CDATA["));
      OSTREL_TRY(w.str(value));
      return w.ascii("]]>");
    case E4XNodeKind::Comment:
      OSTREL_TRY(w.ascii("<!--"));
      OSTREL_TRY(w.str(value));
      return w.ascii("-->");
    case E4XNodeKind::ProcessingInstruction:
      OSTREL_TRY(w.ascii("<?"));
      OSTREL_TRY(w.str(name_of(node)));
      // Written even before an empty value, so that the target is always followed by a space, at
      // which the parser splits.
      OSTREL_TRY(w.ascii(" "));
      OSTREL_TRY(w.str(value));
      return w.ascii("?>");
    // An attribute serialised by itself gives just its escaped value, without name or quotes.
    case E4XNodeKind::Attribute: return w.attribute_value(value);
    case E4XNodeKind::Element: break;
  }
  OSTREL_UNREACHABLE();
}

bool uri_listed(std::span<const E4XNamespace> list, AvmString uri) {
  return std::any_of(list.begin(), list.end(), [&](const E4XNamespace& d) { return string_eq(d.uri, uri); });
}

struct Serializer {
  Writer& w;
  // Outermost first: what the caller wrote, then what each open element wrote.
  std::vector<E4XNamespace> ancestors;
  // The scope candidates (node.hpp) of the open elements that declare namespaces.
  std::vector<std::vector<E4XNamespace>> scopes;

  // An element whose children are still being written. settings are its own and place its end tag,
  // child_settings go to its children, next is the index of the child to write next, and
  // ancestors_len is the length to which close_element cuts the ancestors.
  struct Frame {
    E4XNode node;
    SerializerSettings settings;
    SerializerSettings child_settings;
    bool indent_children;
    bool pushed_scope;
    std::size_t ancestors_len;
    std::optional<AvmString> prefix;
    std::size_t next = 0;
  };
  std::vector<Frame> open;

  // Steps 3 to 8 of an element: its start tag, and its frame when it has children.
  Result<void> open_element(E4XNode node, SerializerSettings s) {
    // Noted before this element's declarations are added, for the frame.
    const std::size_t ancestors_len = ancestors.size();
    std::vector<E4XNamespace> declared;
    bool pushed_scope = false;
    std::vector<E4XNode> attributes;
    std::size_t child_count = 0;
    {
      auto c = node.content();
      attributes = c->attributes;
      child_count = c->children.size();
      // An element declaring nothing has nothing in scope that its parent
      // has not written or found written above.
      if (!c->declarations.empty() || scopes.empty()) {
        std::vector<E4XNamespace> outer;
        if (scopes.empty() && node.parent()) {
          // The first element of the walk: its ancestors' declarations, once.
          for (std::optional<E4XNode> p = node.parent(); p; p = p->parent()) {
            auto pc = p->content();
            if (pc->kind == E4XNodeKind::Element)
              outer.insert(outer.end(), pc->declarations.begin(), pc->declarations.end());
          }
          outer = scope_candidates({}, outer);
        } else if (!scopes.empty()) {
          outer = scopes.back();
        }
        // Pushed for the first element even if it declares nothing: below it scopes is then never
        // empty, and no descendant climbs to the root again.
        scopes.push_back(scope_candidates(c->declarations, outer));
        pushed_scope = true;
        // Of the declarations in scope, only those not yet written above need writing here.
        for (const E4XNamespace& d : in_scope_of_candidates(scopes.back()))
          if (std::find(ancestors.begin(), ancestors.end(), d) == ancestors.end()) declared.push_back(d);
      }
    }
    // Covers a namespace that a name uses but nothing declares, as in a tree built by hand: it is
    // declared where it is first needed. Two attributes with one such URI add one declaration.
    auto add_own = [&](const std::optional<E4XNamespace>& ns) {
      if (ns && !uri_listed(ancestors, ns->uri) && !uri_listed(declared, ns->uri)) declared.push_back(*ns);
    };
    // All names must be added before the first prefix is chosen, because prefix_for also searches
    // declared.
    add_own(node.ns());
    for (E4XNode a : attributes) add_own(a.ns());

    const AvmString name = name_of(node);
    const std::optional<AvmString> prefix = prefix_for(node.ns(), ancestors, declared);
    OSTREL_TRY(w.ascii("<"));
    OSTREL_TRY(write_qualified(w, prefix, name));
    for (E4XNode a : attributes) {
      OSTREL_TRY(w.ascii(" "));
      OSTREL_TRY(write_qualified(w, prefix_for(a.ns(), ancestors, declared), name_of(a)));
      OSTREL_TRY(w.ascii("=\""));
      OSTREL_TRY(w.attribute_value(*a.value()));
      OSTREL_TRY(w.ascii("\""));
    }
    for (const E4XNamespace& d : declared) {
      OSTREL_TRY(w.ascii(" xmlns"));
      // A missing and an empty prefix both give the default form, xmlns="u"; a prefix p gives
      // xmlns:p="u".
      if (d.prefix && !d.prefix->is_empty()) {
        OSTREL_TRY(w.ascii(":"));
        OSTREL_TRY(w.str(*d.prefix));
      }
      OSTREL_TRY(w.ascii("=\""));
      OSTREL_TRY(w.attribute_value(d.uri));
      OSTREL_TRY(w.ascii("\""));
    }
    // Without children there is no frame and no close_element, so the scope is popped here. The
    // ancestors were not extended yet.
    if (child_count == 0) {
      if (pushed_scope) scopes.pop_back();
      return w.ascii("/>");
    }
    OSTREL_TRY(w.ascii(">"));
    bool indent_children = false;
    // A single text child stays on the line of its tags; anything else puts each child on a line
    // of its own.
    if (s.pretty) indent_children = child_count > 1 || !node.content()->children[0].is_text();
    // With a step of 2, the children of an element at 0 stand at 2 and theirs at 4. Without
    // indentation the children get pretty off, so nothing is put around a lone text.
    SerializerSettings child = indent_children ? SerializerSettings{true, s.indent + s.step, s.step}
                                               : SerializerSettings{false, 0, s.step};
    // Added only after the tag is written: while its prefixes are chosen, ancestors must hold just
    // what stands above.
    ancestors.insert(ancestors.end(), declared.begin(), declared.end());
    open.push_back(Frame{node, s, child, indent_children, pushed_scope, ancestors_len, prefix});
    return {};
  }

  Result<void> close_element(const Frame& f) {
    // The end tag gets its own line only if the children had theirs.
    if (f.settings.pretty && f.indent_children) {
      OSTREL_TRY(w.ascii("\n"));
      OSTREL_TRY(w.spaces(f.settings.indent));
    }
    OSTREL_TRY(w.ascii("</"));
    // Uses the prefix kept from the start tag, so that both tags agree without a second search.
    OSTREL_TRY(write_qualified(w, f.prefix, name_of(f.node)));
    OSTREL_TRY(w.ascii(">"));
    // What this element declared is out of scope for its following siblings, which must write it
    // again if they need it.
    ancestors.erase(ancestors.begin() + static_cast<std::ptrdiff_t>(f.ancestors_len), ancestors.end());
    if (f.pushed_scope) scopes.pop_back();
    return {};
  }

  Result<void> node(E4XNode n, SerializerSettings s) {
    if (s.pretty) OSTREL_TRY(w.spaces(s.indent));
    if (!n.is_element()) return write_leaf(w, n);
    return open_element(n, s);
  }

  Result<void> run(E4XNode root, SerializerSettings s) {
    OSTREL_TRY(node(root, s));
    while (!open.empty()) {
      // This refers into open, and node() may push a frame and move the others. So top is not read
      // after that call, and child_settings is handed over by value.
      Frame& top = open.back();
      std::optional<E4XNode> child;
      {
        auto c = top.node.content();
        if (top.next < c->children.size()) child = c->children[top.next++];
      }
      if (!child) {
        // Moved out before the pop, which would destroy the frame that close_element needs.
        const Frame done = std::move(top);
        open.pop_back();
        OSTREL_TRY(close_element(done));
        continue;
      }
      if (top.indent_children) OSTREL_TRY(w.ascii("\n"));
      OSTREL_TRY(node(*child, top.child_settings));
    }
    return {};
  }
};

}  // namespace

Result<void> to_xml_string(Context& cx, E4XNode node, wstr::WString& out, std::span<const E4XNamespace> ancestors,
                           SerializerSettings settings) {
  Writer w(cx, out);
  // The caller's ancestors count as already written, so their declarations are not repeated.
  // Output is appended to out, and what it already holds counts towards the limits.
  Serializer s{w, std::vector<E4XNamespace>(ancestors.begin(), ancestors.end()), {}, {}};
  return s.run(node, settings);
}

Result<AvmString> xml_to_xml_string(Context& cx, E4XNode node) {
  // A negative indent turns pretty printing off, which also keeps the cast to unsigned below in
  // range.
  const bool pretty = cx.avm2.xml_settings.pretty_printing && cx.avm2.xml_settings.pretty_indent >= 0;
  SerializerSettings settings;
  if (pretty) settings = SerializerSettings{true, 0, static_cast<std::uint64_t>(cx.avm2.xml_settings.pretty_indent)};
  wstr::WString out;
  OSTREL_TRY(to_xml_string(cx, node, out, {}, settings));
  return AvmString::from_wstring(cx.mc, std::move(out));
}

AvmString simple_content_string(gc::Mutation& mc, E4XNode node) {
  auto c = node.content();
  if (c->kind != E4XNodeKind::Element) return *c->value;
  wstr::WString out;
  // Joins the direct text children and skips others: x, an element and y give "xy".
  for (E4XNode child : c->children)
    if (child.is_text()) out.push_str(*child.value());
  return AvmString::from_wstring(mc, std::move(out));
}

Result<AvmString> xml_to_string(Context& cx, E4XNode node) {
  const E4XNodeKind kind = node.kind();
  // Comments and instructions keep their markup, because simple_content_string would return their
  // bare value. Other nodes with simple content give plain, unescaped text, and the rest are
  // written as XML.
  if (kind == E4XNodeKind::Comment || kind == E4XNodeKind::ProcessingInstruction || !node.has_simple_content())
    return xml_to_xml_string(cx, node);
  return simple_content_string(cx.mc, node);
}

}  // namespace kestrune::avm2::e4x

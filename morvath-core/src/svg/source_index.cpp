/*
 * Parses an XML document with expat into a flat list of element and text nodes, each with the byte
 * range it covers in the source. The expat callbacks forward to one Reader, which appends nodes in
 * document order and finds their parents through a stack of open elements. An exceeded node or
 * depth limit records a message and stops the parser, and read reports that message ahead of
 * expat's own error. The list moves into the index only after a complete parse.
 */
#include "morvath/svg/source_index.hpp"

#include <algorithm>
#include <climits>
#include <memory>

#include <fmt/format.h>

// The amplification guard is declared only for readers built with DTD support,
// which the system's expat is.
#define XML_DTD 1
#include <expat.h>

namespace morvath::svg {

const std::string* SourceNode::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Scans in document order, so the first of several elements with the same id wins. The has_id test
// keeps an empty id from matching elements that have none.
const SourceNode* SourceIndex::find_by_id(std::string_view id) const {
  for (const SourceNode& node : nodes_) {
    if (node.kind == SourceNode::Kind::Element && node.has_id && !node.in_metadata && node.id == id) return &node;
  }
  return nullptr;
}

namespace {

// Names arrive as "namespace-uri<sep>local-name" when they have a namespace.
constexpr char kNamespaceSeparator = '\x1F';

// Cuts at the last separator; a name without a namespace comes back whole. The result views the
// caller's characters and is valid only as long as they are.
std::string_view local_name(const char* name) {
  std::string_view full(name);
  std::size_t at = full.rfind(kNamespaceSeparator);
  return at == std::string_view::npos ? full : full.substr(at + 1);
}

struct Reader {
  XML_Parser parser;
  std::size_t size;
  const SourceOptions& options;
  std::vector<SourceNode> nodes;
  std::vector<std::uint32_t> open;                  // the open elements, innermost last
  std::uint32_t open_text = SourceNode::kNoParent;  // the text node being extended
  std::string failure;

  // expat reports a negative index when it has no position. The clamp keeps every offset within
  // the text.
  std::size_t position() const {
    XML_Index at = XML_GetCurrentByteIndex(parser);
    if (at < 0) return 0;
    return std::min(static_cast<std::size_t>(at), size);
  }
  std::size_t event_end() const {
    return std::min(position() + static_cast<std::size_t>(std::max(0, XML_GetCurrentByteCount(parser))), size);
  }

  // Keeps only the first message. expat may still deliver a callback after XML_StopParser, which
  // is why the handlers test failure before they touch the nodes.
  void stop(std::string message) {
    if (failure.empty()) failure = std::move(message);
    XML_StopParser(parser, XML_FALSE);
  }

  // A text node ends where the next markup begins.
  void close_text() {
    if (open_text == SourceNode::kNoParent) return;
    SourceNode& text = nodes[open_text];
    text.end = std::max(text.begin, position());
    open_text = SourceNode::kNoParent;
  }

  // Only checks the limit; the caller builds and appends the node.
  bool add_node() {
    if (nodes.size() >= options.limits.max_nodes) {
      stop(fmt::format("more than {} nodes", options.limits.max_nodes));
      return false;
    }
    return true;
  }

  std::uint32_t parent() const { return open.empty() ? SourceNode::kNoParent : open.back(); }

  void start(const char* name, const char** attributes) {
    // Comes before the new node is made, so that the preceding text ends at the first byte of this
    // tag.
    close_text();
    if (!failure.empty() || !add_node()) return;
    // With a max_depth of 2, a third nested element stops the parse, because open already holds
    // two.
    if (open.size() >= options.limits.max_depth) {
      stop(fmt::format("elements nested deeper than {}", options.limits.max_depth));
      return;
    }
    SourceNode node;
    node.kind = SourceNode::Kind::Element;
    node.local_name = local_name(name);
    node.begin = position();
    node.end = event_end();
    node.start_tag_end = node.end;
    node.parent = parent();
    // The flag passes from parent to child, so everything below a morvath element carries it as
    // well.
    node.in_metadata = node.local_name == "morvath" ||
                       (node.parent != SourceNode::kNoParent && nodes[node.parent].in_metadata);
    // Attributes are kept for the root and, on request, for direct children of a morvath element.
    // Ids are recorded for every element regardless.
    bool keep = node.parent == SourceNode::kNoParent ||
                (options.keep_metadata_attributes && nodes[node.parent].local_name == "morvath");
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      std::string_view key(a[0]);
      if (key.find(kNamespaceSeparator) != std::string_view::npos) continue;  // prefixed
      if (key == "id") {
        node.id = a[1];
        node.has_id = true;
      }
      if (keep) node.attributes.emplace_back(key, a[1]);
    }
    // Taken before the push, so the index is the slot that the node is about to fill.
    open.push_back(static_cast<std::uint32_t>(nodes.size()));
    nodes.push_back(std::move(node));
  }

  void finish(const char*) {
    close_text();
    if (!failure.empty() || open.empty()) return;
    SourceNode& node = nodes[open.back()];
    // A self-closing tag reports its end event with no bytes of its own, at the
    // position after the tag.
    node.end = std::max(node.begin, event_end());
    // One past the last descendant: an element at index 3 whose two text children sit at 4 and 5
    // gets 6.
    node.subtree_end = static_cast<std::uint32_t>(nodes.size());
    open.pop_back();
  }

  // expat may split one run of text over several calls. The first makes the node, the others
  // return early, and close_text later sets the real end.
  void characters() {
    if (!failure.empty() || open_text != SourceNode::kNoParent) return;
    if (!add_node()) return;
    SourceNode node;
    node.kind = SourceNode::Kind::Text;
    node.begin = position();
    node.end = event_end();
    node.parent = parent();
    // The node is not in the list yet, hence the extra one: a text node's subtree is just itself.
    node.subtree_end = static_cast<std::uint32_t>(nodes.size() + 1);
    open_text = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(std::move(node));
  }
};

void XMLCALL on_start(void* data, const char* name, const char** attributes) {
  static_cast<Reader*>(data)->start(name, attributes);
}
void XMLCALL on_end(void* data, const char* name) { static_cast<Reader*>(data)->finish(name); }
void XMLCALL on_characters(void* data, const char*, int) { static_cast<Reader*>(data)->characters(); }
// Comments and processing instructions get no node, but they do split the text around them into
// two nodes.
void XMLCALL on_markup(void* data, const char*) { static_cast<Reader*>(data)->close_text(); }
void XMLCALL on_instruction(void* data, const char*, const char*) { static_cast<Reader*>(data)->close_text(); }

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

Result<SourceIndex> SourceIndex::read(std::string_view text, const SourceOptions& options) {
  // XML_Parse takes the length as an int, so a longer text could not be passed in one call.
  if (text.size() > static_cast<std::size_t>(INT_MAX))
    return std::unexpected(Error{ErrorKind::Svg, "document too large"});
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS(nullptr, kNamespaceSeparator));
  if (!parser) return std::unexpected(Error{ErrorKind::Svg, "out of memory"});
  XML_Parser p = parser.get();
  Reader reader{p, text.size(), options, {}, {}, SourceNode::kNoParent, {}};
  XML_SetUserData(p, &reader);
  XML_SetElementHandler(p, on_start, on_end);
  XML_SetCharacterDataHandler(p, on_characters);
  XML_SetCommentHandler(p, on_markup);
  XML_SetProcessingInstructionHandler(p, on_instruction);
  // External entities and the external DTD subset are never read: no handler
  // loads them, and parameter entities are not parsed.
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, options.limits.max_entity_amplification);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(p, options.limits.entity_amplification_threshold);

  XML_Status status = XML_Parse(p, text.data(), static_cast<int>(text.size()), XML_TRUE);
  // Stopping the parser also makes XML_Parse fail, so this test has to come first or the caller
  // would see only expat's generic abort error.
  if (!reader.failure.empty()) return std::unexpected(Error{ErrorKind::Svg, std::move(reader.failure)});
  if (status != XML_STATUS_OK) {
    // expat counts columns from zero, so one is added.
    return std::unexpected(
        Error{ErrorKind::Svg, fmt::format("{} at {}:{}", XML_ErrorString(XML_GetErrorCode(p)),
                                          XML_GetCurrentLineNumber(p), XML_GetCurrentColumnNumber(p) + 1)});
  }
  SourceIndex index;
  index.nodes_ = std::move(reader.nodes);
  return index;
}

}  // namespace morvath::svg

/*
 * Parses a DER blob into a tree of nodes and copies out the octet string held at one fixed place
 * in that tree. parse_list splits a byte range into sibling blocks through parse_one, which calls
 * parse_list again for the content of each constructed block. One malformed block anywhere fails
 * the whole parse. Nodes only borrow their content from the input, so the input must outlive the
 * tree, while the returned payload is a copy.
 */
#include "swf/asn1.hpp"

#include <optional>

namespace swf::read {

namespace {

// A minimal DER reader: enough to walk sequences, explicitly tagged blocks and
// octet strings.
struct Node {
  std::uint8_t tag_class = 0;  // 0 universal, 1 application, 2 context, 3 private
  bool constructed = false;
  std::uint32_t number = 0;
  Bytes content;
  std::vector<Node> children;  // constructed blocks only

  bool is_universal(std::uint32_t n) const { return tag_class == 0 && number == n; }
  bool is_sequence() const { return constructed && is_universal(16); }
  bool is_octet_string() const { return !constructed && is_universal(4); }
  // Exactly one child is required, so a caller that gets true may use children[0].
  bool is_explicit_tag() const { return constructed && tag_class != 0 && children.size() == 1; }
};

// Nested blocks deeper than this are refused rather than followed.
constexpr unsigned MAX_DEPTH = 64;

std::optional<std::vector<Node>> parse_list(Bytes data, unsigned depth);

std::optional<Node> parse_one(Bytes data, std::size_t& pos, unsigned depth) {
  auto next = [&]() -> std::optional<std::uint8_t> {
    if (pos >= data.size()) return std::nullopt;
    return data[pos++];
  };
  auto first = next();
  if (!first) return std::nullopt;
  Node node;
  node.tag_class = static_cast<std::uint8_t>(*first >> 6);
  node.constructed = (*first & 0x20) != 0;
  node.number = *first & 0x1F;
  // The low five bits all set mean the number follows in base 128, high bit marking continuation:
  // 0x81 0x00 gives 128. A fifth byte is refused, which keeps the number within 28 bits.
  if (node.number == 0x1F) {
    node.number = 0;
    for (int i = 0;; ++i) {
      auto b = next();
      if (!b || i == 4) return std::nullopt;
      node.number = (node.number << 7) | (*b & 0x7F);
      if ((*b & 0x80) == 0) break;
    }
  }
  auto len_byte = next();
  if (!len_byte) return std::nullopt;
  std::size_t length = *len_byte;
  // With the high bit set, the low seven bits count the big-endian length bytes that follow: 0x82
  // 0x01 0x00 gives 256.
  if (length & 0x80) {
    unsigned count = length & 0x7F;
    if (count == 0 || count > 4) return std::nullopt;  // indefinite lengths are not DER
    length = 0;
    for (unsigned i = 0; i < count; ++i) {
      auto b = next();
      if (!b) return std::nullopt;
      length = (length << 8) | *b;
    }
  }
  // pos never passes data.size(), so this subtraction cannot wrap, whereas pos + length could
  // where size_t is 32 bits.
  if (data.size() - pos < length) return std::nullopt;
  node.content = data.subspan(pos, length);
  pos += length;
  if (node.constructed) {
    // Children see only this block's content, so none can reach past its parent.
    auto children = parse_list(node.content, depth + 1);
    if (!children) return std::nullopt;
    node.children = std::move(*children);
  }
  return node;
}

std::optional<std::vector<Node>> parse_list(Bytes data, unsigned depth) {
  if (depth > MAX_DEPTH) return std::nullopt;
  std::vector<Node> nodes;
  std::size_t pos = 0;
  while (pos < data.size()) {
    auto node = parse_one(data, pos, depth);
    if (!node) return std::nullopt;
    nodes.push_back(std::move(*node));
  }
  return nodes;
}

}  // namespace

// The path is sequence, explicit tag, sequence, its third child, that one's second child, octet
// string. A child of the outer sequence that does not fit is skipped and the first match wins;
// later top-level blocks must parse but are otherwise ignored.
Result<std::vector<std::uint8_t>> extract_asn1_payload(Bytes data) {
  const auto invalid = std::unexpected(Error::invalid_data("Invalid ASN1 blob"));
  auto blocks = parse_list(data, 0);
  if (!blocks || blocks->empty() || !blocks->front().is_sequence()) return invalid;
  for (const Node& item : blocks->front().children) {
    if (!item.is_explicit_tag() || !item.children[0].is_sequence()) continue;
    const Node& signed_data = item.children[0];
    if (signed_data.children.size() < 3) continue;
    const Node& content_info = signed_data.children[2];
    if (!content_info.is_sequence() || content_info.children.size() < 2) continue;
    const Node& content = content_info.children[1];
    if (content.is_explicit_tag() && content.children[0].is_octet_string()) {
      Bytes payload = content.children[0].content;
      return std::vector<std::uint8_t>(payload.begin(), payload.end());
    }
  }
  return invalid;
}

}  // namespace swf::read

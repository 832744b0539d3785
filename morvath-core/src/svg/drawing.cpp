/*
 * Loads SVG text into librsvg and answers questions about its size, nodes and boxes. parse builds
 * the source index; from_index then checks the view box and node count, cuts out the metadata,
 * loads the rest and settles on a finite, positive size. isolate makes and caches further trees in
 * which the effects of an element's ancestors are switched off, and layer_box can measure in such
 * a tree. Index positions count in the original text, so edits are collected first and applied in
 * one pass.
 */
#include "morvath/svg/drawing.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <librsvg/rsvg.h>

#include "morvath/metadata/text_values.hpp"
#include "morvath/svg/rsvg_library.hpp"

namespace morvath::svg {

// An RsvgHandle is a reference-counted GObject, so it is released by dropping the reference and
// not with delete.
void Drawing::HandleDeleter::operator()(_RsvgHandle* handle) const { g_object_unref(handle); }

Drawing::Drawing(Handle handle, std::string text, std::shared_ptr<const SourceIndex> source, float width, float height)
    : handle_(std::move(handle)), text_(std::move(text)), source_(std::move(source)), width_(width), height_(height) {}
Drawing::Drawing(Drawing&&) noexcept = default;
Drawing& Drawing::operator=(Drawing&&) noexcept = default;
Drawing::~Drawing() = default;

namespace {

// load gives the same value to librsvg, so lengths converted here agree with those the rasteriser
// resolves itself.
constexpr double kDpi = 96.0;

// One side of the drawing in canvas units. `base` is what a percentage is of.
double side_length(gboolean present, const RsvgLength& length, double base) {
  // A missing side counts as 100 percent of the base.
  if (!present) return base;
  switch (length.unit) {
    // librsvg reports percentages as fractions: 50% arrives as 0.5, which on a base of 200 gives
    // 100.
    case RSVG_UNIT_PERCENT: return length.length * base;
    case RSVG_UNIT_PX: return length.length;
    case RSVG_UNIT_IN: return length.length * kDpi;
    case RSVG_UNIT_CM: return length.length * kDpi / 2.54;
    case RSVG_UNIT_MM: return length.length * kDpi / 25.4;
    case RSVG_UNIT_PT: return length.length * kDpi / 72.0;
    case RSVG_UNIT_PC: return length.length * kDpi / 6.0;
    case RSVG_UNIT_EM: return length.length * 12.0;  // the default font size
    case RSVG_UNIT_EX: return length.length * 6.0;
    default: return length.length;
  }
}

std::string id_reference(std::string_view id) { return fmt::format("#{}", id); }

// The four numbers of a viewBox, separated by white space or commas; only the
// width and height are returned. nullopt when it does not read (the rasteriser
// then ignores it).
std::optional<std::pair<double, double>> view_box_size(std::string_view text) {
  double numbers[4];
  std::size_t count = 0;
  std::size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; };
  while (i < text.size()) {
    if (separator(text[i])) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && !separator(text[i])) ++i;
    std::optional<float> value = metadata::read_float(text.substr(start, i - start));
    // A count of 4 here means a fifth number was found; testing it before the store keeps the
    // index inside the array.
    if (!value || count == 4) return std::nullopt;
    numbers[count++] = *value;
  }
  if (count != 4) return std::nullopt;
  // For "0 0 200 100" this returns 200 and 100.
  return std::pair{numbers[2], numbers[3]};
}

// One change at a byte offset of the unedited text. With removed at 0 it is a pure insertion.
struct Edit {
  std::size_t position;
  std::size_t removed;  // bytes removed from `position`
  std::string inserted;
};

// Applies edits that do not overlap; at one position insertions come first.
std::string apply_edits(std::string_view text, std::vector<Edit> edits) {
  // If a removal came before an insertion at the same position, apply_edits would already have
  // moved past that position and would drop the insertion.
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.position != b.position ? a.position < b.position : a.removed < b.removed;
  });
  std::string out;
  out.reserve(text.size());
  std::size_t position = 0;
  for (const Edit& edit : edits) {
    if (edit.position < position) continue;  // inside a removed range
    // Copies the untouched text between edits. For "abcdef", removing 2 bytes at 1 and inserting
    // "X" at 4 writes "a", then "d" and "X", then the tail "ef", giving "adXef".
    out.append(text.substr(position, edit.position - position));
    out.append(edit.inserted);
    position = edit.position + edit.removed;
  }
  // The clamp keeps substr from throwing if the last edit reaches past the end.
  out.append(text.substr(std::min(position, text.size())));
  return out;
}

// The clock metadata is no part of the drawing; the rasteriser would otherwise
// keep its elements as nodes, whose ids repeat those of the groups they drive.
void remove_metadata(const SourceIndex& source, std::vector<Edit>& edits) {
  for (const SourceNode& node : source.nodes()) {
    if (node.kind == SourceNode::Kind::Element && node.local_name == "morvath") {
      edits.push_back({node.begin, node.end - node.begin, {}});
    }
  }
}

Result<Drawing::Handle> load(std::string_view text) {
  // Opens the library ahead of the rsvg() calls made on a loaded drawing, and returns an error if
  // that fails.
  const RsvgLibrary& library = *OSTREL_TRY(open_rsvg());
  GError* error = nullptr;
  RsvgHandle* raw = library.new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error);
  if (raw == nullptr) {
    // The message is copied before g_error_free releases the GError that holds it.
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return std::unexpected(Error{ErrorKind::Svg, std::move(message)});
  }
  // Set before the tree is measured or drawn, since physical units depend on it.
  library.set_dpi(raw, kDpi);
  return Drawing::Handle(raw);
}

// The qualified name of the element that starts at `begin` ("<svg:g ...").
std::string_view tag_name(std::string_view text, std::size_t begin) {
  // Skips the opening angle bracket, so the name returned for "<svg:g id=..." is "svg:g".
  std::size_t end = begin + 1;
  while (end < text.size() && std::string_view(" \t\r\n/>").find(text[end]) == std::string_view::npos) ++end;
  return text.substr(begin + 1, end - begin - 1);
}

// Must stay the same as the attribute in the selector of kAncestorRule, or the rule matches
// nothing.
constexpr std::string_view kAncestorMark = "data-ostrel-ancestor";
// Important declarations of a style sheet win over presentation attributes,
// style attributes and the document's own normal rules.
constexpr std::string_view kAncestorRule =
    "[data-ostrel-ancestor]{opacity:1!important;clip-path:none!important;mask:none!important;filter:none!important}";

}  // namespace

Result<Drawing> Drawing::parse(std::string_view text) {
  // The index enforces the node, depth and entity limits before the rasteriser's
  // own parser sees the text.
  SourceIndex source = OSTREL_TRY(SourceIndex::read(text));
  return from_index(text, std::make_shared<const SourceIndex>(std::move(source)));
}

Result<Drawing> Drawing::from_index(std::string_view text, std::shared_ptr<const SourceIndex> shared_source) {
  const SourceIndex& source = *shared_source;
  const SourceNode* root = source.nodes().empty() ? nullptr : &source.nodes().front();
  if (const std::string* view_box = root != nullptr ? root->attribute("viewBox") : nullptr) {
    // Only a viewBox that reads correctly and has a side that is not positive is refused here; one
    // that does not read is left to the rasteriser. The negated test also catches NaN.
    if (std::optional<std::pair<double, double>> size = view_box_size(*view_box);
        size && !(size->first > 0 && size->second > 0)) {
      return std::unexpected(
          Error{ErrorKind::Svg, fmt::format("the drawing has no usable size (viewBox \"{}\")", *view_box)});
    }
  }
  // Metadata nodes are left out of the count because they are cut from the text before it is
  // loaded.
  const auto drawn = static_cast<std::size_t>(
      std::count_if(source.nodes().begin(), source.nodes().end(), [](const SourceNode& n) { return !n.in_metadata; }));
  if (drawn > kMaxDrawingNodes) {
    return std::unexpected(
        Error{ErrorKind::Svg, fmt::format("the drawing has {} nodes; at most {} are drawn", drawn, kMaxDrawingNodes)});
  }
  std::vector<Edit> edits;
  remove_metadata(source, edits);
  Handle handle = OSTREL_TRY(load(apply_edits(text, std::move(edits))));
  RsvgHandle* raw = handle.get();

  gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
  RsvgLength width{}, height{};
  RsvgRectangle view_box{};
  rsvg().get_intrinsic_dimensions(raw, &has_width, &width, &has_height, &height, &has_view_box, &view_box);
  // Without a viewBox the base is 100, so a drawing that states no size at all becomes 100 by 100.
  double base_width = has_view_box ? view_box.width : 100.0;
  double base_height = has_view_box ? view_box.height : 100.0;
  double w = side_length(has_width, width, base_width);
  double h = side_length(has_height, height, base_height);
  // Written as a negation so that NaN fails as well. The size is used later as a divisor when an
  // image is fitted, so zero must not get through.
  if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && w < 1e9 && h < 1e9)) {
    return std::unexpected(Error{ErrorKind::Svg, fmt::format("the drawing has no usable size ({}x{})", w, h)});
  }
  // Keeps the full text, metadata included, because the offsets in the source index refer to it
  // and isolate edits it again.
  return Drawing(std::move(handle), std::string(text), std::move(shared_source), static_cast<float>(w),
                 static_cast<float>(h));
}

// Returns a tree in which the element's ancestors have no opacity, clip path, mask or filter, so
// that the element can be drawn by itself. The drawing keeps ownership of the returned handle.
Result<_RsvgHandle*> Drawing::isolate(const SourceNode& element) const {
  bool has_effects = false;
  for (std::string_view effect : {"opacity", "clip-path", "mask", "filter"}) {
    // A plain text search that may also hit unrelated words such as fill-opacity. Such a hit
    // merely costs the loading of another tree.
    has_effects = has_effects || text_.find(effect) != std::string::npos;
  }
  const std::vector<SourceNode>& nodes = source_->nodes();
  // With no effects in the text, or no ancestors above the element, the main tree serves as it is.
  if (!has_effects || nodes.empty() || element.parent == SourceNode::kNoParent) return handle_.get();
  // The cache key is the parent, since siblings have the same ancestors and can share one tree.
  if (auto found = isolated_.find(element.parent); found != isolated_.end()) return found->second.get();

  std::vector<Edit> edits;
  remove_metadata(*source_, edits);
  // Starts at the parent, so the element keeps its own effects, and follows the parent links up to
  // the root.
  for (std::uint32_t i = element.parent; i != SourceNode::kNoParent; i = nodes[i].parent) {
    const SourceNode& ancestor = nodes[i];
    // The mark goes straight after the tag name: "<g id=..." becomes "<g data-ostrel-ancestor=""
    // id=...".
    std::size_t after_name = ancestor.begin + 1 + tag_name(text_, ancestor.begin).size();
    edits.push_back({after_name, 0, fmt::format(" {}=\"\"", kAncestorMark)});
  }
  // The rule goes first in the root, in the root's namespace prefix.
  const SourceNode& root = nodes.front();
  std::string_view root_name = tag_name(text_, root.begin);
  // A root named "svg:svg" needs "svg:style", as a plain "style" might fall outside the SVG
  // namespace and be ignored.
  std::size_t colon = root_name.find(':');
  std::string style = colon == std::string_view::npos ? "style" : fmt::format("{}:style", root_name.substr(0, colon));
  // The byte two before the end of the start tag is a slash when the root closes itself; such a
  // root has no content to put the rule into.
  if (root.start_tag_end > root.begin && text_[root.start_tag_end - 2] != '/') {
    edits.push_back({root.start_tag_end, 0, fmt::format("<{0}>{1}</{0}>", style, kAncestorRule)});
  }
  Handle isolated = OSTREL_TRY(load(apply_edits(text_, std::move(edits))));
  return isolated_.emplace(element.parent, std::move(isolated)).first->second.get();
}

bool Drawing::has_node(std::string_view id) const {
  return rsvg().has_sub(handle_.get(), id_reference(id).c_str()) != FALSE;
}

namespace {

std::optional<Box> geometry(RsvgHandle* handle, float width, float height, std::string_view id, bool ink) {
  std::string reference = id_reference(id);
  const RsvgLibrary& library = rsvg();
  // Asking first turns an unknown id into an empty result without an error from the geometry call.
  if (!library.has_sub(handle, reference.c_str())) return std::nullopt;
  RsvgRectangle viewport{0, 0, width, height};
  RsvgRectangle ink_rect{}, logical_rect{};
  GError* error = nullptr;
  if (!library.get_geometry_for_layer(handle, reference.c_str(), &viewport, &ink_rect, &logical_rect, &error)) {
    if (error != nullptr) g_error_free(error);
    return std::nullopt;
  }
  const RsvgRectangle& r = ink ? ink_rect : logical_rect;
  // Turns position and size into edges: x 10 with width 30 gives left 10 and right 40.
  return Box{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.width),
             static_cast<float>(r.y + r.height)};
}

}  // namespace

std::optional<Box> Drawing::object_box(std::string_view id) const {
  // Uses the logical rectangle, which leaves stroke widths out.
  return geometry(handle_.get(), width_, height_, id, false);
}
std::optional<Box> Drawing::layer_box(std::string_view id, _RsvgHandle* tree) const {
  // Uses the ink rectangle, which covers strokes as well. A null tree selects the main one;
  // otherwise the tree should be one that isolate returned.
  return geometry(tree != nullptr ? tree : handle_.get(), width_, height_, id, true);
}

}  // namespace morvath::svg

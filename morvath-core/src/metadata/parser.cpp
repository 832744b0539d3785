/*
 * Reads the clock elements and options from the children of "morvath" elements in an SVG source.
 * Each child becomes a ClockElement or is dropped, then the count is checked, and only after that
 * are marker ids turned into positions from the drawing's boxes. read_metadata works on an index
 * and a drawing that the caller already has, while parse_elements and parse_options start from the
 * text. Faults within one element mostly skip that element; a missing marker or too many elements
 * fails the whole face.
 */
#include "morvath/metadata/parser.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/log.hpp"
#include "morvath/metadata/text_values.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/source_index.hpp"

namespace morvath::metadata {

namespace {

constexpr std::string_view kParserLog = "morvath_core::metadata::parser";

using svg::SourceIndex;
using svg::SourceNode;

Result<SourceIndex> read_document(std::string_view text) {
  Result<SourceIndex> index = SourceIndex::read(text, metadata_source_options());
  if (!index) return std::unexpected(index.error().within("Failed to parse SVG"));
  return index;
}

// Calls `visit` for each child element named `name` of every "morvath" element,
// in document order.
template <class F>
void for_each_metadata_child(const SourceIndex& index, std::string_view name, F&& visit) {
  const std::vector<SourceNode>& nodes = index.nodes();
  // Each node is tested as a container, so a "morvath" element nested in another one is visited in
  // its own right.
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const SourceNode& container = nodes[i];
    if (container.kind != SourceNode::Kind::Element || container.local_name != "morvath") continue;
    // subtree_end is the index just past a node's last descendant, so the step goes from sibling
    // to sibling. With a container at 4 ending at 9 and a child at 5 ending at 7, the nodes looked
    // at are 5 and 7, not 6.
    for (std::uint32_t child = i + 1; child < container.subtree_end; child = nodes[child].subtree_end) {
      const SourceNode& node = nodes[child];
      if (node.kind == SourceNode::Kind::Element && node.local_name == name) visit(node);
    }
  }
}

// Read failures that skip the element with a warning.
Result<std::optional<GlyphPlacement>> parse_glyph_placement(const SourceNode& node) {
  const std::string* glyphs = node.attribute("glyphs");
  const std::string* at = node.attribute("at");
  // Having neither attribute is a success without a placement; having just one of them is an
  // error.
  if (glyphs == nullptr && at == nullptr) return std::optional<GlyphPlacement>{};
  if (glyphs == nullptr || at == nullptr)
    return std::unexpected(Error{ErrorKind::Svg, "glyphs and at must be given together"});
  // The position stays empty until resolve_markers finds the marker named by "at".
  GlyphPlacement placement{*glyphs, *at, std::nullopt, std::nullopt};
  if (const std::string* fade = node.attribute("fade")) {
    // Surrounding blanks are allowed, but a sign other than "+", a fraction or a unit is not: "
    // 250 " is read, "250ms" is refused.
    std::optional<std::uint64_t> ms = read_u64(trim(*fade));
    if (!ms)
      return std::unexpected(
          Error{ErrorKind::Svg, fmt::format("fade must be a whole number of milliseconds, got '{}'", *fade)});
    placement.fade = FadeDuration(*ms);
  }
  return std::optional<GlyphPlacement>(std::move(placement));
}

std::optional<ClockElement> parse_element(const SourceNode& node) {
  const std::string* id = node.attribute("id");
  const std::string* type = node.attribute("type");
  if (id == nullptr || type == nullptr || type->empty()) return std::nullopt;
  // Gives nothing only when the attribute is absent. Expression::parse has no failure, so even an
  // empty attribute yields an expression.
  auto expression = [&](std::string_view name) -> std::optional<Expression> {
    const std::string* text = node.attribute(name);
    if (text == nullptr) return std::nullopt;
    return Expression::parse(*text);
  };

  if (*type == "text") {
    std::optional<Expression> value = expression("value");
    if (!value) return std::nullopt;
    return ClockElement{*id, Text{std::move(*value)}};
  }
  if (*type == "visibility") {
    std::optional<Expression> condition = expression("condition");
    if (!condition) return std::nullopt;
    return ClockElement{*id, Visibility{std::move(*condition)}};
  }
  if (*type == "rotate") {
    std::optional<Expression> angle = expression("angle");
    if (!angle) return std::nullopt;
    Rotate rotate{std::move(*angle), std::nullopt, std::nullopt};
    const std::string* cx = node.attribute("center-x");
    const std::string* cy = node.attribute("center-y");
    // A centre needs both coordinates; one given alone is ignored and the centre stays empty.
    if (cx != nullptr && cy != nullptr) {
      std::optional<float> x = read_float(*cx);
      std::optional<float> y = read_float(*cy);
      // Text that is no number drops the element, whereas a readable but infinite or NaN value,
      // such as "inf" or "1e999", costs only the centre.
      if (!x || !y) return std::nullopt;
      if (std::isfinite(*x) && std::isfinite(*y)) {
        rotate.center = Point{*x, *y};
      } else {
        base::log::warn(kParserLog,
                        "Element '{}': centre ({}, {}) is not finite; it turns about the middle of the face", *id, *cx,
                        *cy);
      }
    }
    // A pivot is recorded even beside a centre; resolve_markers is where that combination is
    // refused.
    if (const std::string* pivot = node.attribute("pivot")) rotate.pivot = *pivot;
    return ClockElement{*id, std::move(rotate)};
  }
  if (*type == "sprite") {
    std::optional<Expression> value = expression("value");
    if (!value) return std::nullopt;
    Result<std::optional<GlyphPlacement>> glyphs = parse_glyph_placement(node);
    if (!glyphs) {
      base::log::warn(kParserLog, "Element '{}' ignored: {}", *id, glyphs.error());
      return std::nullopt;
    }
    return ClockElement{*id, Sprite{std::move(*value), std::move(*glyphs)}};
  }
  // An unknown type is skipped without a warning.
  return std::nullopt;
}

// Tells whether any element is placed by the id of an object in the drawing, which is what makes
// the drawing necessary.
bool needs_markers(const std::vector<ClockElement>& elements) {
  for (const ClockElement& element : elements) {
    if (const auto* rotate = std::get_if<Rotate>(&element.transform); rotate && rotate->pivot) return true;
    if (const auto* sprite = std::get_if<Sprite>(&element.transform); sprite && sprite->glyphs) return true;
  }
  return false;
}

Point centre(const svg::Box& box) { return {box.width() * 0.5f + box.left, box.height() * 0.5f + box.top}; }

Result<void> resolve_markers(const Result<svg::Drawing>& drawing, std::vector<ClockElement>& elements) {
  // This test comes before the one on the drawing, so a face without markers is accepted even if
  // its drawing failed to parse.
  if (!needs_markers(elements)) return {};
  if (!drawing) return std::unexpected(drawing.error().within("Failed to parse SVG for markers"));
  for (ClockElement& element : elements) {
    if (auto* rotate = std::get_if<Rotate>(&element.transform); rotate && rotate->pivot) {
      // The centre must still be empty at this point. Since the step below fills it while the
      // pivot stays set, running this function twice over the same elements would end in this
      // error.
      if (rotate->center) {
        return std::unexpected(
            Error{ErrorKind::Svg,
                  fmt::format("Element '{}' has both pivot and center-x/center-y, use one of them", element.id)});
      }
      std::optional<svg::Box> box = drawing->object_box(*rotate->pivot);
      if (!box)
        return std::unexpected(Error{
            ErrorKind::Svg, fmt::format("Pivot marker '{}' of element '{}' not found", *rotate->pivot, element.id)});
      rotate->center = centre(*box);
    }
    if (auto* sprite = std::get_if<Sprite>(&element.transform); sprite && sprite->glyphs) {
      GlyphPlacement& glyphs = *sprite->glyphs;
      std::optional<svg::Box> box = drawing->object_box(glyphs.marker);
      if (!box)
        return std::unexpected(
            Error{ErrorKind::Svg, fmt::format("Marker '{}' of element '{}' not found", glyphs.marker, element.id)});
      glyphs.position = centre(*box);
    }
  }
  return {};
}

std::vector<ClockElement> read_elements(const SourceIndex& index) {
  std::vector<ClockElement> elements;
  for_each_metadata_child(index, "element", [&](const SourceNode& node) {
    if (std::optional<ClockElement> element = parse_element(node)) elements.push_back(std::move(*element));
  });
  return elements;
}

Result<void> check_element_count(std::size_t count) {
  if (count <= kMaxClockElements) return {};
  return std::unexpected(Error{
      ErrorKind::Svg, fmt::format("The face has {} clock elements; at most {} are played", count, kMaxClockElements)});
}

std::vector<ClockOption> read_options(const SourceIndex& index) {
  std::vector<ClockOption> options;
  for_each_metadata_child(index, "option", [&](const SourceNode& node) {
    const std::string* name = node.attribute("name");
    const std::string* hide = node.attribute("hide");
    // An incomplete option is skipped with a warning and the remaining ones are still read.
    if (name == nullptr || hide == nullptr) {
      base::log::warn(kParserLog, "Option ignored: it needs both name and hide");
      return;
    }
    ClockOption option{*name, {}};
    // The ids are separated by white space, so "a b" hides two objects, and an empty attribute
    // gives an option that hides none.
    for (std::string_view id : split_whitespace(*hide)) option.hide.emplace_back(id);
    options.push_back(std::move(option));
  });
  return options;
}

}  // namespace

Result<void> check_element_count(const SourceIndex& index) {
  std::size_t count = 0;
  // Counts the elements as written, including those parse_element would drop, so the result can be
  // higher than the count checked in read_metadata.
  for_each_metadata_child(index, "element", [&](const SourceNode&) { ++count; });
  return check_element_count(count);
}

svg::SourceOptions metadata_source_options() {
  svg::SourceOptions options;
  // Apart from a node's name, all that this parser uses comes from attributes, so the index is
  // asked to keep them.
  options.keep_metadata_attributes = true;
  return options;
}

Result<FaceMetadata> read_metadata(const SourceIndex& index, const Result<svg::Drawing>& drawing) {
  FaceMetadata metadata{read_elements(index), {}};
  OSTREL_TRY(check_element_count(metadata.elements.size()));
  // Elements are changed in place; an error here discards the whole metadata.
  OSTREL_TRY(resolve_markers(drawing, metadata.elements));
  metadata.options = read_options(index);
  return metadata;
}

Result<std::vector<ClockElement>> parse_elements(std::string_view svg) {
  // The index is shared because the drawing may be built from it as well, after the elements have
  // been read.
  auto index = std::make_shared<const SourceIndex>(OSTREL_TRY(read_document(svg)));
  std::vector<ClockElement> elements = read_elements(*index);
  // Checked first, so that an oversized face is refused before a drawing is made for it.
  OSTREL_TRY(check_element_count(elements.size()));
  // The rasteriser's tree is made only for faces that place elements by markers.
  if (needs_markers(elements)) OSTREL_TRY(resolve_markers(svg::Drawing::from_index(svg, index), elements));
  return elements;
}

Result<std::vector<ClockOption>> parse_options(std::string_view svg) {
  return read_options(OSTREL_TRY(read_document(svg)));
}

}  // namespace morvath::metadata

// SVG face files: any bytes are refused with an error text or read into clock
// metadata and a drawing whose elements can be looked up, within the reader's
// node, depth and entity limits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/log.hpp"
#include "morvath/metadata/parser.hpp"
#include "morvath/svg/drawing.hpp"
#include "morvath/svg/source_index.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  base::log::set_filter(base::log::Filter::parse("off"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvath;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Small limits, so that a run spends its time on the readers' paths rather
  // than on building huge trees.
  svg::SourceOptions options = metadata::metadata_source_options();
  options.limits.max_nodes = 2000;
  options.limits.max_depth = 64;
  auto index = svg::SourceIndex::read(text, options);
  if (!index) return 0;
  if (!metadata::check_element_count(*index)) return 0;
  auto shared = std::make_shared<const svg::SourceIndex>(std::move(*index));
  const Result<svg::Drawing> drawing = svg::Drawing::from_index(text, shared);
  auto face = metadata::read_metadata(*shared, drawing);
  if (!drawing) return 0;
  if (face) {
    for (const metadata::ClockElement& element : face->elements) {
      (void)drawing->has_node(element.id);
      (void)drawing->object_box(element.id);
      if (const svg::SourceNode* node = shared->find_by_id(element.id)) {
        if (auto tree = drawing->isolate(*node)) (void)drawing->layer_box(element.id, *tree);
      }
    }
  }
  return 0;
}

// Reads a whole SWF file (any compression) and then every tag of its body,
// nested sprites included. Inputs that are not SWF files are also read as a
// bare tag stream, so that the tag readers see arbitrary bodies too.
#include <cstddef>
#include <cstdint>

#include "base/log.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"

namespace {

void walk_tags(swf::Bytes data, std::uint8_t version) {
  swf::read::Reader reader(data, version);
  while (!reader.empty()) {
    auto tag = swf::read::read_tag(reader);
    // A header cut short leaves nothing more to read; after any other failure
    // the reader stands past the tag's header.
    if (!tag && tag.error().kind() != swf::ErrorKind::SwfParseError) break;
    if (tag && tag->is<swf::End>()) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::log::set_filter(base::log::Filter::parse("off"));
    return true;
  }();
  (void)quiet;
  swf::Bytes bytes(data, size);
  if (auto swf = swf::read::decompress_swf(bytes)) {
    walk_tags(swf::Bytes(swf->data.data(), swf->data.size()), swf->header.header.version);
  } else if (size > 1) {
    walk_tags(bytes.subspan(1), data[0]);
  }
  return 0;
}

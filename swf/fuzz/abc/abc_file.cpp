// Reads the input as an ABC file, decodes every method body to its last
// instruction, then lists the whole file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "swf/avm2/dump.hpp"
#include "swf/avm2/read.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = swf::avm2::read::read_abc(swf::Bytes(data, size));
  if (!file) return 0;
  for (const auto& body : file->method_bodies) {
    swf::avm2::read::Reader reader{swf::Bytes(body.code)};
    while (!reader.empty()) {
      if (!reader.read_op()) break;
    }
  }
  std::string listing;
  swf::avm2::dump(*file, listing);
  return 0;
}

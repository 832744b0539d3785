// Reads arbitrary bytes as the start of an MP3 file's ID3 tag. Nothing may
// crash, read past the bytes or allocate without bound; every frame the
// reader gives must carry an id of at most four characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/audio/id3_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto frames = kestrune::audio::id3::read_tag(std::span(data, size));
  if (frames)
    for (const auto& frame : *frames)
      if (frame.id.size() > 4) std::abort();
  return 0;
}

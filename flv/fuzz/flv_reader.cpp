// Reads arbitrary bytes as an FLV stream: the header, every tag forwards, every
// tag backwards from the end, and the bytes as one script value.
#include <cstddef>
#include <cstdint>

#include "flv/flv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const flv::Bytes bytes(data, size);

  flv::Reader forwards(bytes);
  if (!flv::Header::parse(forwards)) forwards.set_position(0);
  while (flv::Tag::parse(forwards)) {
  }

  flv::Reader backwards(bytes);
  if (backwards.seek(flv::SeekFrom::End, 4)) {
    while (flv::Tag::skip_back(backwards)) {
      const std::uint64_t start = backwards.position();
      (void)flv::Tag::parse(backwards);
      backwards.set_position(start);
    }
  }

  flv::Reader value(bytes);
  (void)flv::Value::parse(value);
  return 0;
}

// readMultiByte's decoders over any bytes, and the encoders over what they
// decoded: no crash, no read out of bounds. Input: a label length byte,
// the label, then the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/avm2/charset.hpp"

using namespace kestrune::avm2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t label_len = std::min<std::size_t>(data[0], size - 1);
  const std::string_view label(reinterpret_cast<const char*>(data + 1), label_len);
  const std::span<const std::uint8_t> bytes(data + 1 + label_len, size - 1 - label_len);
  const charset::Encoding& encoding = charset::for_label(label);
  const std::u16string text = charset::decode(encoding, bytes);
  (void)charset::encode(encoding, text);
  return 0;
}

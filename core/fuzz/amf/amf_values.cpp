// The AMF readers on any bytes, as AMF0 and as AMF3: whatever reads must
// write again and read back to the same tree. The same bytes also go to the
// remoting-packet and shared-object readers, whose output must write again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/amf/codec.hpp"
#include "core/amf/remoting.hpp"
#include "core/amf/shared_object_file.hpp"

namespace {

using namespace kestrune::amf;

void check_round_trip(std::span<const std::uint8_t> bytes, Version version) {
  Reader reader(bytes);
  auto first = reader.read(version);
  if (!first) return;
  auto encoded = encode(**first, version);
  if (!encoded) std::abort();
  auto second = decode(*encoded, version);
  if (!second || !equal(*first, *second)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  check_round_trip(bytes, Version::Amf0);
  check_round_trip(bytes, Version::Amf3);
  if (auto packet = read_packet(bytes); packet && !write_packet(*packet)) std::abort();
  if (auto document = read_shared_object(bytes); document && !write_shared_object(*document)) std::abort();
  return 0;
}

/*
 * Carries ABC bytecode between SWF files in both directions. extract_abc unpacks a movie, walks
 * its tags and returns a copy of its one ABC block, or an error text. write_library_movie wraps a
 * block in an uncompressed SWF written byte by byte, whose length field is filled in last. A block
 * that goes through the writer and then the reader comes back unchanged.
 */
#include "as3pack/movie.hpp"

#include <variant>

#include <fmt/format.h>

#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag.hpp"

namespace as3pack {

base::Result<std::vector<std::uint8_t>, std::string> extract_abc(swf::Bytes movie) {
  auto swf = swf::read::decompress_swf(movie);
  if (!swf) return std::unexpected(std::string("the compiler's output is not a readable SWF"));
  swf::read::Reader reader(swf->data, swf->header.header.version);
  std::vector<std::vector<std::uint8_t>> blocks;
  while (!reader.empty()) {
    auto tag = swf::read::read_tag(reader);
    if (!tag) break;
    // Either ABC tag form adds to the same list, so one DoAbc2 next to one DoAbc counts as two
    // blocks and is refused.
    if (auto* abc = std::get_if<swf::DoAbc2>(&tag->variant())) {
      blocks.emplace_back(abc->data.begin(), abc->data.end());
    } else if (auto* plain = std::get_if<swf::DoAbc>(&tag->variant())) {
      blocks.emplace_back(plain->data.begin(), plain->data.end());
    }
  }
  if (blocks.size() != 1) {
    return std::unexpected(
        fmt::format("the optimizer's output holds {} ABC blocks; the packer needs exactly one", blocks.size()));
  }
  return std::move(blocks.front());
}

std::vector<std::uint8_t> write_library_movie(const std::vector<std::uint8_t>& abc) {
  std::vector<std::uint8_t> out = {'F', 'W', 'S', 19, 0, 0, 0, 0};
  // SWF integers are little-endian: 0x0100 is written as 00 01.
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  out.push_back(0x00);  // frame rectangle with 0-bit fields: all zero
  u16(0x0100);          // frame rate 1.0 in 8.8 fixed point
  u16(0);               // no frames
  constexpr std::uint16_t DO_ABC_2 = 82;
  // The tag body is 4 bytes of flags, 1 byte that ends the empty name, and the block itself.
  std::uint32_t body = 4 + 1 + static_cast<std::uint32_t>(abc.size());
  // The low six bits set to 0x3F announce a separate 32-bit length, so the block may have any size
  // that fits it: 82 << 6 | 0x3F is 0x14BF.
  u16(static_cast<std::uint16_t>(DO_ABC_2 << 6 | 0x3F));  // always the long form
  u32(body);
  u32(1);            // lazy initialise
  out.push_back(0);  // empty name
  out.insert(out.end(), abc.begin(), abc.end());
  u16(0);  // End
  std::uint32_t length = static_cast<std::uint32_t>(out.size());
  // The length counts the whole file, header included, so it can be patched into bytes 4 to 7 only
  // after End is written.
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  return out;
}

}  // namespace as3pack

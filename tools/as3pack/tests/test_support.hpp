#pragma once
// Reading the files the library build writes.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "swf/avm2/read.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "base/testing/paths.hpp"

namespace as3pack::testing {

using swf::testing::read_file;

// The ABC blocks of a movie, in tag order.
inline std::vector<std::vector<std::uint8_t>> abc_blocks(const std::vector<std::uint8_t>& movie) {
  std::vector<std::vector<std::uint8_t>> out;
  auto swf = swf::read::decompress_swf(movie);
  if (!swf) return out;
  swf::read::Reader reader(swf->data, swf->header.header.version);
  while (!reader.empty()) {
    auto tag = swf::read::read_tag(reader);
    if (!tag) break;
    if (auto* abc = std::get_if<swf::DoAbc2>(&tag->variant())) out.emplace_back(abc->data.begin(), abc->data.end());
    if (auto* abc = std::get_if<swf::DoAbc>(&tag->variant())) out.emplace_back(abc->data.begin(), abc->data.end());
  }
  return out;
}

// The compiler's merged ABC block of the library, before packing.
inline swf::avm2::types::AbcFile optimized_library_abc() {
  auto blocks = abc_blocks(read_file(OSTREL_AS3_OPTIMIZED_SWF));
  EXPECT_EQ(blocks.size(), 1u);
  if (blocks.empty()) return {};
  auto abc = swf::avm2::read::read_abc(blocks.front());
  EXPECT_TRUE(abc.has_value());
  return abc ? std::move(*abc) : swf::avm2::types::AbcFile{};
}

}  // namespace as3pack::testing

// The frame scripts of the real movies: each one's disassembly listing
// assembles back to the same bytes, except where the listing itself drops
// information (see README.md: whole-valued doubles, long constant indexes,
// unknown actions), which is checked by assembling the listing twice.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/log.hpp"
#include "fixtures.hpp"
#include "swf/avm1/disassemble.hpp"
#include "swf/container.hpp"
#include "swf/tag.hpp"
#include "swfasm/avm1_assembler.hpp"

namespace swfasm {
namespace {

namespace fs = std::filesystem;

struct Counts {
  int scripts = 0;
  int exact = 0;
  int lossy = 0;
  int unassemblable = 0;
  int same_listing = 0;  // lossy, yet listed exactly as the original
};

void check_code(swf::Bytes code, const std::string& where, Counts& counts) {
  std::string listing;
  swf::avm1::disassemble(code, listing);
  ++counts.scripts;
  if (listing.find(": Unknown") != std::string::npos || listing.find("error:") != std::string::npos ||
      listing.find("nested too deeply") != std::string::npos) {
    ++counts.unassemblable;
    return;
  }
  auto lines = parse_source(listing);
  ASSERT_TRUE(lines) << where << ": " << lines.error();
  auto bytes = assemble_actions(*lines);
  ASSERT_TRUE(bytes) << where << ": " << bytes.error() << "\n" << listing;
  if (std::equal(bytes->begin(), bytes->end(), code.begin(), code.end())) {
    ++counts.exact;
    return;
  }
  // What the listing cannot say is lost once; after that the text is stable.
  ++counts.lossy;
  std::string again;
  swf::avm1::disassemble(swf::Bytes(*bytes), again);
  if (again == listing) ++counts.same_listing;
  auto lines2 = parse_source(again);
  ASSERT_TRUE(lines2) << where;
  auto bytes2 = assemble_actions(*lines2);
  ASSERT_TRUE(bytes2) << where << ": " << bytes2.error();
  EXPECT_EQ(*bytes2, *bytes) << where;
}

void walk(const std::vector<swf::Tag>& tags, const std::string& file, Counts& counts) {
  for (const auto& tag : tags) {
    if (const auto* a = tag.get_if<swf::DoAction>()) check_code(a->action_data, file, counts);
    if (const auto* a = tag.get_if<swf::DoInitAction>()) check_code(a->action_data, file, counts);
    if (const auto* s = tag.get_if<swf::DefineSprite>()) walk(s->tags, file, counts);
  }
}

TEST(ListingRoundTrip, RealFrameScriptsAssembleBack) {
  base::log::Capture quiet("off");
  Counts counts;
  for (const fs::path& path : swf::testing::real_fixture_files({".swf"})) {
    std::vector<std::uint8_t> bytes = swf::testing::read_file(path);
    auto swf = swf::read::decompress_swf(swf::Bytes(bytes));
    if (!swf) continue;
    swf::read::Reader reader(swf::Bytes(swf->data), swf->header.header.version);
    auto tags = swf::read::read_tag_list(reader);
    if (!tags) continue;
    walk(*tags, path.string(), counts);
  }
  std::printf("%d scripts: %d exact, %d through a lossy listing (%d of them listed alike), %d not assemblable\n",
              counts.scripts, counts.exact, counts.lossy, counts.same_listing, counts.unassemblable);
  EXPECT_GT(counts.scripts, 20);
  EXPECT_GT(counts.exact, counts.scripts / 2);
}

}  // namespace
}  // namespace swfasm

// A movie compiled by mxmlc against the library: it holds only its own
// classes and reaches the library's by name.
#include <set>

#include <gtest/gtest.h>

#include "as3pack/pool.hpp"
#include "swf/container.hpp"
#include "test_support.hpp"
#include "base/testing/paths.hpp"

namespace as3pack {
namespace {

namespace abc = swf::avm2::types;

TEST(TestMovie, RefersToTheLibraryByName) {
  auto movie = testing::read_file(OSTREL_AS3_TEST_MOVIE);
  auto swf = swf::read::decompress_swf(movie);
  ASSERT_TRUE(swf.has_value());
  EXPECT_EQ(swf->header.header.version, 19);
  auto blocks = testing::abc_blocks(movie);
  ASSERT_EQ(blocks.size(), 1u);
  auto file = swf::avm2::read::read_abc(blocks.front());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->major_version, 46);
  EXPECT_EQ(file->minor_version, 16);

  Pool pool(*file);
  ASSERT_EQ(file->instances.size(), 1u) << "the library must stay outside the movie";
  EXPECT_EQ(pool.qname(file->instances[0].name)->text(), "Main");
  auto super = pool.single_name(file->instances[0].super_name);
  ASSERT_TRUE(super.has_value());
  EXPECT_EQ(super->text(), "flash.events::EventDispatcher");

  std::set<std::string> names;
  for (const abc::Multiname& m : file->constant_pool.multinames) names.insert(std::string(pool.string(m.name)));
  for (const char* used : {"trace", "getTimer", "Event", "Math", "abs", "Vector", "push", "length"}) {
    EXPECT_TRUE(names.contains(used)) << used;
  }
  // No definition of the library is marked in a movie: marks are the library's own.
  for (const abc::Namespace& ns : file->constant_pool.namespaces) {
    std::string_view uri = pool.string(ns.name);
    EXPECT_EQ(uri.find("\xEE\x8A"), std::string_view::npos) << uri;
  }
}

}  // namespace
}  // namespace as3pack

// The whole build of the library run a second time from the same sources
// gives the same bytes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "base/testing/paths.hpp"

namespace as3pack {
namespace {

TEST(LibraryBuild, SameSourcesGiveTheSameBytes) {
  auto dir = std::filesystem::temp_directory_path() / ("as3pack_rebuild_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string command = std::string("\"") + OSTREL_CMAKE + "\" -DJAVA=\"" + OSTREL_JAVA_PROGRAM + "\" -DCACHE_DIR=\"" +
                        OSTREL_AS3_CACHE + "\" -DNPM=\"" + OSTREL_NPM_PROGRAM +
                        "\" -DVERSION=" + OSTREL_AS3_COMPILER_VERSION + " -DSOURCE_DIR=\"" + OSTREL_AS3_SOURCE_DIR +
                        "\" -DOUT_DIR=\"" + dir.string() + "\" -P \"" + OSTREL_AS3_PIPELINE + "\" > \"" +
                        dir.string() + ".log\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << dir.string() << ".log";
  // The build packs the compilers' movie in a step of its own.
  std::string pack = std::string("\"") + OSTREL_AS3PACK + "\" \"" + (dir / "work/optimized.swf").string() + "\" \"" +
                     dir.string() + "\" >> \"" + dir.string() + ".log\" 2>&1";
  ASSERT_EQ(std::system(pack.c_str()), 0) << "see " << dir.string() << ".log";
  EXPECT_EQ(testing::read_file((dir / "builtins.swf").string()), testing::read_file(OSTREL_AS3_LIBRARY_SWF));
  EXPECT_EQ(testing::read_file((dir / "src/tables.cpp").string()),
            testing::read_file(std::string(OSTREL_AS3_OUT_DIR) + "/src/tables.cpp"));
  std::filesystem::remove_all(dir);
  std::filesystem::remove(dir.string() + ".log");
}

}  // namespace
}  // namespace as3pack

// Compiled shaders and the driver's pipeline cache kept in a device's cache
// folder: a second device reads them, and damaged or foreign files are
// ignored and replaced.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/log.hpp"
#include "gpu/disk_cache.hpp"
#include "gpu_test_support.hpp"

namespace gpu::testing {
namespace {

namespace fs = std::filesystem;

// Checks the on-disk cache from outside, by the files it leaves and the messages it logs. Each
// test gets a fresh temporary folder, runs a complete device lifetime on it one or more times, and
// between runs inspects or damages the files. Log captures are opened around single runs so that
// their counts belong to one device only. A separate test covers how the default folder is derived
// from the environment.
class DiskCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // picked.
    char pattern[] = "/tmp/ostrel-gpu-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // One device on the folder: a shader module and a pipeline made from it,
  // then the device released (which writes the pipeline cache).
  void use_device() {
    // Everything here is local, so the pipeline, module and device handles are gone when the
    // function returns, and the files are ready for the caller to look at. The ASSERT macros leave
    // only this function, not the calling test.
    Instance instance(InstanceDescriptor{Backends::all(), InstanceFlags::Validation});
    auto adapter = instance.request_adapter();
    ASSERT_TRUE(adapter) << adapter.error().message;
    auto made = adapter->request_device({"cache test", Features::None, Limits::defaults(), folder_.string()});
    ASSERT_TRUE(made) << made.error().message;
    Device& device = made->first;
    // The count is compared with its value before the work, so validation messages from earlier
    // devices do not fail this one.
    const std::uint64_t messages = validation_message_count();
    ShaderModule module = OSTREL_GPU_OK(device.create_shader_module({"solid", kSolidShader, {}}));
    PipelineLayout layout = OSTREL_GPU_OK(device.create_pipeline_layout({"empty", {}}));
    OSTREL_GPU_OK(device.create_render_pipeline(
        {"solid",
         layout,
         {module, "main_vertex", {}, {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}}}},
         {},
         {},
         {},
         FragmentState{module, "main_fragment", {}, {ColorTargetState{TextureFormat::Rgba8Unorm}}}}));
    EXPECT_EQ(validation_message_count(), messages);
  }

  // Directory order is unspecified, so callers must not rely on which file comes first.
  std::vector<fs::path> files() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      if (entry.is_regular_file()) {
        found.push_back(entry.path());
      }
    }
    return found;
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::size_t count(const base::log::Capture& capture, base::log::Level level, std::string_view text) {
    std::size_t n = 0;
    for (const auto& record : capture.records()) {
      // The condition adds 1 when target, level and text all match, and 0 otherwise.
      n += record.target == "gpu::cache" && record.level == level && record.message.find(text) != std::string::npos;
    }
    return n;
  }

  fs::path folder_;
};

TEST_F(DiskCacheTest, ASecondDeviceReadsTheCompiledShadersAndThePipelineCache) {
  use_device();
  std::size_t shaders = 0, pipelines = 0;
  for (const fs::path& path : files()) {
    const std::string bytes = contents(path);
    if (path.extension() == ".spv") {
      ++shaders;
      EXPECT_EQ(bytes.substr(0, 8), "OSTRLSV1") << path;
    } else if (path.filename().string().starts_with("pipelines-")) {
      ++pipelines;
      EXPECT_EQ(bytes.substr(0, 8), "OSTRLPC1") << path;
    }
  }
  EXPECT_EQ(shaders, 2u) << "one file for each entry point";
  EXPECT_EQ(pipelines, 1u);

  // Opened after the first run, so that only the second device's messages are counted.
  base::log::Capture capture("gpu::cache=debug");
  use_device();
  EXPECT_EQ(count(capture, base::log::Level::Debug, "read from"), 2u);
  EXPECT_EQ(count(capture, base::log::Level::Warn, ""), 0u);
}

TEST_F(DiskCacheTest, DamagedFilesAreIgnoredAndReplaced) {
  use_device();
  const std::vector<fs::path> written = files();
  ASSERT_FALSE(written.empty());
  // Garbage, a file cut short and a changed byte: all three kinds of damage.
  for (std::size_t i = 0; i < written.size(); ++i) {
    // The kind of damage goes by position. With the two shader files and one pipeline file of a
    // run, each kind occurs once, though which file gets which depends on the directory order.
    std::string bytes = contents(written[i]);
    if (i % 3 == 0) bytes = "not a cache file";
    if (i % 3 == 1) bytes.resize(bytes.size() / 2);
    // XOR with a nonzero value always changes the byte. The length and the leading marker stay
    // intact, so the damage can be noticed only by checking the content.
    if (i % 3 == 2) bytes[bytes.size() - 1] ^= 0x55;
    // The temporary stream is closed at the end of this statement, so the damaged bytes are on
    // disk before the next device opens the file.
    std::ofstream(written[i], std::ios::binary | std::ios::trunc) << bytes;
  }
  {
    base::log::Capture capture("gpu::cache=debug");
    use_device();
    // One warning for each damaged file, so no kind of damage passes unnoticed.
    EXPECT_EQ(count(capture, base::log::Level::Warn, "is damaged; it is ignored and replaced"), written.size());
    EXPECT_EQ(count(capture, base::log::Level::Debug, "read from"), 0u);
  }
  base::log::Capture capture("gpu::cache=debug");
  use_device();
  EXPECT_EQ(count(capture, base::log::Level::Debug, "read from"), 2u) << "the replaced files read again";
  EXPECT_EQ(count(capture, base::log::Level::Warn, ""), 0u);
}

TEST(UserCacheFolderTest, FollowsXdgCacheHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // An absolute XDG_CACHE_HOME wins over HOME. A relative one is treated as if it were unset, so
  // the third case gives the same folder as the second.
  const Case cases[] = {{"/c", "/h", "/c/ostrel"},
                        {nullptr, "/h", "/h/.cache/ostrel"},
                        {"relative", "/h", "/h/.cache/ostrel"},
                        {nullptr, nullptr, ""}};
  const char* saved_xdg = std::getenv("XDG_CACHE_HOME");
  const char* saved_home = std::getenv("HOME");
  // The values are copied because setenv and unsetenv may invalidate what getenv returned.
  // Afterwards the saved pointers serve only to tell a variable that was unset from one that was
  // set.
  const std::string xdg_value = saved_xdg ? saved_xdg : "", home_value = saved_home ? saved_home : "";
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_CACHE_HOME", c.xdg, 1) : unsetenv("XDG_CACHE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    // EXPECT rather than ASSERT, so a failing case still reaches the lines that restore the
    // environment, which the whole process shares.
    EXPECT_EQ(user_cache_folder("ostrel"), c.expected) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  saved_xdg ? setenv("XDG_CACHE_HOME", xdg_value.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
  saved_home ? setenv("HOME", home_value.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace gpu::testing

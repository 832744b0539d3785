// Instances, back-end sets, adapters and devices; and the machine without a
// Vulkan driver, checked in a child process since the loader reads its
// environment only once.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gpu_test_support.hpp"

// Checks which adapters a back-end set offers, how a device takes on the limits and features it
// was asked for, and what the format helpers return. The DeviceTest cases use the adapter and
// device of GpuTest, while the others need no fixture. The last two tests are a pair: the parent
// copies environ, which POSIX leaves to the program to declare, points the loader at driver files
// in a made-up directory, and starts this same binary with a filter that picks the disabled child
// test. The child's verdict comes back through its exit status and a JSON report.
extern char** environ;

namespace gpu::testing {
namespace {

TEST(Backends, KeepTheSystemsBitNumbers) {
  // 46 is 2 + 4 + 8 + 32, so of the six bits in 63 the primary set leaves out 1, which is Noop,
  // and 16.
  EXPECT_EQ(Backends::primary().bits(), 46u);
  EXPECT_EQ(Backends::all().bits(), 63u);
  EXPECT_EQ(Backends(Backend::Noop).bits(), 1u);
  EXPECT_EQ(Backends(Backend::BrowserWebGpu).bits(), 32u);
  EXPECT_TRUE(Backends::primary().contains(Backend::Vulkan));
  EXPECT_FALSE(Backends::primary().contains(Backend::Gl));
  EXPECT_TRUE(Backends::all().contains(Backend::Gl));
}

TEST(Instance, BackendSetsWithoutVulkanHaveNoAdapter) {
  for (Backends set :
       {Backends(Backend::Noop), Backends(Backend::Metal) | Backends(Backend::Dx12), Backends(Backend::Gl)}) {
    Instance instance({set});
    EXPECT_TRUE(instance.enumerate_adapters().empty());
    auto adapter = instance.request_adapter();
    ASSERT_FALSE(adapter);
    EXPECT_EQ(adapter.error().kind, ErrorKind::NoAdapter);
  }
}

TEST(Instance, PrimarySetFindsTheSoftwareAdapter) {
  Instance instance({Backends::primary()});
  auto adapter = instance.request_adapter();
  ASSERT_TRUE(adapter) << adapter.error().message;
  EXPECT_EQ(adapter->info().backend, Backend::Vulkan);
  EXPECT_FALSE(adapter->info().name.empty());
  EXPECT_EQ(adapter->info().device_type, DeviceType::Cpu);
  // The wish for high performance must not rule out the software adapter once a fallback is asked
  // for.
  auto fallback = instance.request_adapter({PowerPreference::HighPerformance, true, nullptr});
  EXPECT_TRUE(fallback) << "the software adapter is a fallback adapter";
}

class DeviceTest : public GpuTest {};

TEST_F(DeviceTest, RequiredLimitsAboveTheAdaptersFail) {
  Limits limits = adapter().limits();
  // One more than the adapter has is the smallest request that must fail, and the message has to
  // name the limit at fault.
  limits.max_texture_dimension_2d += 1;
  auto device = adapter().request_device({"", Features::None, limits});
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error().kind, ErrorKind::RequestDevice);
  EXPECT_NE(device.error().message.find("max_texture_dimension_2d"), std::string::npos) << device.error().message;

  // Alignments count the other way round: a smaller value asks for more. The check needs an
  // adapter whose own alignment is above 1, or the request would be no stricter than what it
  // offers.
  Limits alignment = adapter().limits();
  alignment.min_uniform_buffer_offset_alignment = 1;  // smaller than the adapter can do
  EXPECT_FALSE(adapter().request_device({"", Features::None, alignment}));
  EXPECT_TRUE(adapter().request_device({"", Features::None, Limits::defaults()}));
}

TEST_F(DeviceTest, DeviceKeepsItsRequiredLimits) {
  auto device = adapter().request_device({"", Features::None, Limits::defaults()});
  ASSERT_TRUE(device);
  // The device reports the limits it was requested with, not the larger ones the adapter may have.
  EXPECT_EQ(device->first.limits().max_texture_dimension_2d, 8192u);
  EXPECT_EQ(device->first.features(), Features::None);
  // Without the feature, BC textures are refused.
  EXPECT_FALSE(device->first.create_texture(
      {"", {4, 4, 1}, 1, 1, TextureDimension::D2, TextureFormat::Bc3RgbaUnorm, TextureUsage::CopyDst, {}}));
}

TEST_F(DeviceTest, FormatFeaturesAndNames) {
  TextureFormatFeatures rgba = adapter().texture_format_features(TextureFormat::Rgba8Unorm);
  EXPECT_TRUE(rgba.sample_count_supported(1));
  EXPECT_TRUE(rgba.sample_count_supported(4));
  EXPECT_FALSE(rgba.sample_count_supported(3));
  EXPECT_TRUE(contains(rgba.flags, TextureFormatFeatureFlags::MultisampleResolve));
  TextureFormatFeatures stencil = adapter().texture_format_features(TextureFormat::Stencil8);
  EXPECT_TRUE(contains(stencil.allowed_usages, TextureUsage::RenderAttachment));
  TextureFormatFeatures depth = adapter().texture_format_features(TextureFormat::Depth24PlusStencil8);
  EXPECT_TRUE(contains(depth.allowed_usages, TextureUsage::RenderAttachment));
  EXPECT_NE(limits_to_string(device().limits()).find("max_texture_dimension_2d: "), std::string::npos);
  EXPECT_EQ(features_to_string(Features::None), "(none)");
  EXPECT_EQ(features_to_string(Features::TextureCompressionBc | Features::Float32Filterable),
            "TEXTURE_COMPRESSION_BC | FLOAT32_FILTERABLE");
}

TEST(Formats, SrgbTwins) {
  EXPECT_EQ(remove_srgb(TextureFormat::Bgra8UnormSrgb), TextureFormat::Bgra8Unorm);
  EXPECT_EQ(remove_srgb(TextureFormat::Bc3RgbaUnormSrgb), TextureFormat::Bc3RgbaUnorm);
  // The two helpers treat a format without a twin differently: remove_srgb returns it unchanged,
  // add_srgb returns nullopt.
  EXPECT_EQ(remove_srgb(TextureFormat::Rgba16Float), TextureFormat::Rgba16Float);
  EXPECT_EQ(add_srgb(TextureFormat::Rgba8Unorm), TextureFormat::Rgba8UnormSrgb);
  EXPECT_EQ(add_srgb(TextureFormat::R32Float), std::nullopt);
  // Sizes are per block: BC3 packs 4 by 4 texels into 16 bytes, while Rgba32Float spends 4
  // channels of 4 bytes on a single texel.
  EXPECT_EQ(block_info(TextureFormat::Bc3RgbaUnorm).bytes, 16u);
  EXPECT_EQ(block_info(TextureFormat::Rgba32Float).bytes, 16u);
  EXPECT_EQ(block_info(TextureFormat::Stencil8).bytes, 1u);
}

// Runs in the child with no driver visible (disabled in ordinary runs).
TEST(NoDriver, DISABLED_Child) {
  // The parent sets this variable. Someone who runs the disabled tests by hand on a machine with a
  // driver gets a skip instead of a failure.
  if (!std::getenv("OSTREL_GPU_NO_DRIVER_CHILD")) GTEST_SKIP() << "runs only in the child process";
  Instance instance({Backends::primary()});
  EXPECT_TRUE(instance.enumerate_adapters().empty());
  auto adapter = instance.request_adapter();
  ASSERT_FALSE(adapter);
  EXPECT_EQ(adapter.error().kind, ErrorKind::NoAdapter);
  EXPECT_FALSE(adapter.error().message.empty());
  auto surface = instance.create_surface(nullptr);
  EXPECT_FALSE(surface);
}

TEST(NoDriver, InstanceReportsNoAdapterAndTheProbeFailsCleanly) {
  std::string output = ::testing::TempDir() + "ostrel_gpu_no_driver.txt";
  // Linux resolves this link to the running program, so the child is the same binary wherever it
  // was built.
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=NoDriver.DISABLED_Child";
  std::string also_disabled = "--gtest_also_run_disabled_tests";
  std::string out_flag = "--gtest_output=json:" + output;
  char* argv[] = {self.data(), filter.data(), also_disabled.data(), out_flag.data(), nullptr};
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Inherited entries are dropped, not just followed by new ones: with a name present twice,
    // getenv may return the first.
    if (entry.rfind("VK_ICD_FILENAMES=", 0) == 0 || entry.rfind("VK_DRIVER_FILES=", 0) == 0) continue;
    env_strings.push_back(entry);
  }
  env_strings.push_back("VK_ICD_FILENAMES=/nonexistent/ostrel_no_driver.json");
  env_strings.push_back("VK_DRIVER_FILES=/nonexistent/ostrel_no_driver.json");
  env_strings.push_back("OSTREL_GPU_NO_DRIVER_CHILD=1");
  std::vector<char*> envp;
  // Pointers are taken after the last push_back, since growth of the vector moves the strings and
  // can change their addresses.
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal fails here; WEXITSTATUS has a meaning only after a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A skipped test also exits with 0, so the report is needed to tell the two apart.
  std::ifstream report(output);
  std::stringstream text;
  text << report.rdbuf();
  // The child really ran the test, and did not skip it.
  EXPECT_NE(text.str().find("\"name\": \"DISABLED_Child\""), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("\"result\": \"SKIPPED\""), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"failures\": 0"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace gpu::testing

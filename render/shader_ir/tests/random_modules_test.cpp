// Random valid modules through the validator, the back end and shaderc: none
// may be refused. OSTREL_SHADER_IR_RANDOM_SECONDS runs for that long instead
// of the short default; OSTREL_SHADER_IR_RANDOM_SEED starts elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "gpu_test_support.hpp"
#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/glsl.hpp"
#include "render/shader_ir/validator.hpp"
#include "support/random_module.hpp"

namespace render::shader_ir {
namespace {

class RandomModulesTest : public ::gpu::testing::GpuTest {};

// Text that does not start with a number reads as 0, not as the fallback, because strtoull returns
// 0 when it finds no digits.
std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST_F(RandomModulesTest, ValidModulesPassValidationAndCompile) {
  const std::uint64_t seconds = env_number("OSTREL_SHADER_IR_RANDOM_SECONDS", 0);
  const std::uint64_t first_seed = env_number("OSTREL_SHADER_IR_RANDOM_SEED", 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::uint64_t count = 0;
  for (std::uint64_t seed = first_seed;; ++seed, ++count) {
    // Without a time limit the run stops after 60 modules. With one, the clock is read between
    // modules, so the last module may end past the deadline.
    if (seconds == 0 ? count >= 60 : std::chrono::steady_clock::now() >= end) break;
    // The size follows from the seed and runs from 20 to 319: seed 1 gives 21, seed 299 gives 319,
    // seed 300 gives 20 again. The seed in a failure message is thus enough to rebuild the module.
    const Module module = testing::random_module(seed, 20 + seed % 300);
    auto info = validate(module);
    ASSERT_TRUE(info) << "seed " << seed << ": " << info.error().message() << "\n" << debug_form(module);
    const GlslOutput glsl = write_glsl(module, *info);
    ::gpu::ShaderModuleDescriptor descriptor{"random module", glsl.source, {}};
    // The descriptor takes the names written into the GLSL, not those of the module.
    for (const GlslEntryPoint& e : glsl.entry_points) descriptor.entry_points.push_back({e.stage, e.glsl_name});
    auto compiled = device().create_shader_module(descriptor);
    ASSERT_TRUE(compiled) << "seed " << seed << ": " << compiled.error().message << "\n" << glsl.source;
  }
  std::cout << "[ shader_ir ] " << count << " random modules from seed " << first_seed << "\n";
}

}  // namespace
}  // namespace render::shader_ir

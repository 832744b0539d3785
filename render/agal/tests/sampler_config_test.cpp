// The sampler settings a fragment program's texture instructions declare.
#include <gtest/gtest.h>

#include "agal_assembler.hpp"
#include "render/agal/parse.hpp"

namespace render::agal {
namespace {

// Hands back the merge result unchecked, since one of the tests below wants the error; only the
// parse is expected to succeed.
base::Result<SamplerSettings, AgalError> merged(std::string_view program) {
  auto shader = parse_agal(testing::assemble(ShaderType::Fragment, program));
  EXPECT_TRUE(shader) << program;
  return merge_sampler_configs(*shader);
}

TEST(AgalSamplerConfigTest, EachSamplerTakesItsFirstDeclaredSetting) {
  auto settings = merged(
      "tex ft0, v0, fs0 <2d,linear,miplinear,repeat>\n"
      "tex ft1, v0, fs3 <cube,anisotropic8x,mipnone,repeat_u_clamp_v,lod=4>\n"
      "tex ft2, v1, fs0 <2d,linear,miplinear,repeat,lod=-1>\n"  // bias is not compared
      "mov oc, ft0");
  ASSERT_TRUE(settings) << settings.error().message();
  EXPECT_EQ((*settings)[0], (SamplerSetting{2, 1, 1}));
  // The three numbers are mipmap, wrapping and filter: mipnone is 0, repeat_u_clamp_v is 3 and
  // anisotropic8x is 4. The lod=4 bias leaves no trace in them.
  EXPECT_EQ((*settings)[3], (SamplerSetting{0, 3, 4}));
  for (std::size_t i : {1, 2, 4, 5, 6, 7}) EXPECT_FALSE((*settings)[i]) << i;
}

TEST(AgalSamplerConfigTest, DisagreeingSettingsAreAMismatchAtTheSecond) {
  auto settings = merged("mov ft0, v0\ntex ft0, v0, fs0 <2d,linear>\ntex ft1, v0, fs0 <2d,nearest>\nmov oc, ft0");
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error().kind, AgalErrorKind::SamplerConfigMismatch);
  // Tokens count from 1 and the mov counts too: mov is 1, the first tex 2, the disagreeing tex 3.
  EXPECT_EQ(settings.error().token, 3u);
  EXPECT_EQ(settings.error().shader_type, ShaderType::Fragment);
  EXPECT_EQ(settings.error().message(), "SamplerConfigMismatch { token: 3, shader_type: Fragment }");
}

TEST(AgalSamplerConfigTest, TheIgnoreSamplerFlagTakesAnInstructionOut) {
  // Without the flag, linear and nearest on fs0 would be a mismatch, as in the test above.
  auto settings = merged("tex ft0, v0, fs0 <2d,linear>\ntex ft1, v0, fs0 <2d,nearest,ignoresampler>\nmov oc, ft0");
  ASSERT_TRUE(settings) << settings.error().message();
  EXPECT_EQ((*settings)[0], (SamplerSetting{0, 0, 1}));

  // fs2 is named only by an ignored instruction, so its slot stays empty.
  auto only_ignored = merged("tex ft1, v0, fs2 <2d,nearest,repeat,ignoresampler>\nmov oc, ft1");
  ASSERT_TRUE(only_ignored);
  EXPECT_FALSE((*only_ignored)[2]);
}

}  // namespace
}  // namespace render::agal

// The lookups of the enumeration names: whole strings, exact case save for
// the stage quality, narrow and wide strings alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/runtime/enum_names.hpp"

namespace kestrune::enum_names {
namespace {

using wstr::WStr;

// Looks a name up from 8-bit text and turns the enumeration value into an int, so results of
// different enumerations fit in one table. An unknown name stays nullopt.
template <class Names>
std::optional<int> narrow(std::string_view text) {
  const auto found = Names::from_name(WStr::from_latin1(text));
  return found ? std::optional<int>(static_cast<int>(*found)) : std::nullopt;
}
// The same lookup from 16-bit text, which must give the same answers for the same name.
template <class Names>
std::optional<int> wide(std::u16string_view text) {
  const auto found = Names::from_name(WStr::from_wide(text));
  return found ? std::optional<int>(static_cast<int>(*found)) : std::nullopt;
}

// One lookup that has already been done, with the result it should have had.
struct Case {
  std::optional<int> got;
  // An absent value means that the text must be refused.
  std::optional<int> want;
  // Printed when the row fails. It is the text itself or the reason the row is there.
  const char* what;
};

// Covers spelling, case, blanks and both string widths in a single table.
TEST(EnumNamesTest, LookupsTakeWholeNamesWithTheirCase) {
  const std::optional<int> none;
  // The numbers are the enumerations' underlying values, so reordering enumerators breaks rows
  // here. Only StageQuality ignores case: "Medium" gives 1, while "Always" is refused for
  // PixelSnapping. A name must match to its end, so "8x8" gives 4 although longer names begin with
  // it.
  const Case cases[] = {
      {narrow<PixelSnapping>("always"), 0, "always"},
      {narrow<PixelSnapping>("auto"), 1, "auto"},
      {narrow<PixelSnapping>("never"), 2, "never"},
      {narrow<PixelSnapping>("Always"), none, "Always"},
      {narrow<PixelSnapping>("AUTO"), none, "AUTO"},
      {narrow<PixelSnapping>("auto "), none, "no trimming"},
      {narrow<StageQuality>("LOW"), 0, "LOW"},
      {narrow<StageQuality>("16X16LINEAR"), 7, "16X16LINEAR"},
      {narrow<StageQuality>("Medium"), 1, "Medium"},
      {narrow<StageQuality>("16x16 linear"), none, "inner blank"},
      {narrow<StageQuality>(""), none, "empty"},
      {narrow<StageQuality>("8x8"), 4, "8x8 is not a prefix of 8x8linear"},
      {narrow<Context3DVertexBufferFormat>("float4"), 3, "float4"},
      {narrow<Context3DVertexBufferFormat>("Float4"), none, "Float4"},
      {narrow<Context3DTriangleFace>("frontAndBack"), 3, "frontAndBack"},
      {narrow<Context3DTriangleFace>("frontandback"), none, "frontandback"},
      {narrow<Context3DTextureFilter>("anisotropic2x"), 1, "anisotropic2x"},
      {narrow<Context3DTextureFilter>("linear"), 4, "linear"},
      {narrow<Context3DWrapMode>("clamp_u_repeat_v"), 1, "clamp_u_repeat_v"},
      {narrow<Context3DProgramType>("fragment"), 1, "fragment"},
      {narrow<Context3DProgramType>("vertex"), 0, "vertex"},
      {narrow<Context3DProgramType>("pixel"), none, "pixel"},
      {narrow<Context3DBlendFactor>("oneMinusSourceAlpha"), 5, "oneMinusSourceAlpha"},
      {narrow<Context3DCompareMode>("greaterEqual"), 6, "greaterEqual"},
      {narrow<Context3DStencilAction>("keep"), 5, "keep"},
      {narrow<Context3DTextureFormat>("bgraPacked4444"), 1, "bgraPacked4444"},
      {narrow<Context3DTextureFormat>("bgraPacked"), none, "the constant's name is not its text"},
      {wide<Context3DTriangleFace>(u"frontAndBack"), 3, "wide frontAndBack"},
      {wide<StageQuality>(u"BEST"), 3, "wide BEST"},
      {wide<PixelSnapping>(u"n\u0117ver"), none, "a wide unit outside Latin-1"},
  };
  // The loop goes on after a mismatch, so one run shows every wrong row.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(EnumNamesTest, NamesAndEngineNamesFollowTheValues) {
  // The name comes back in lower case, although the lookup takes any case for this enumeration.
  EXPECT_EQ(StageQuality::name(render::StageQuality::High16x16Linear), "16x16linear");
  EXPECT_EQ(Context3DTextureFilter::name(render::Context3DTextureFilter::Anisotropic16x), "anisotropic16x");
  // This format has two names that cannot be exchanged: scripts use "bgraPacked4444", as in the
  // table above, and the engine name leaves the digits off.
  EXPECT_EQ(texture_format_engine_name(render::Context3DTextureFormat::BgraPacked4444), "BgraPacked");
  EXPECT_EQ(texture_format_engine_name(render::Context3DTextureFormat::RgbaHalfFloat), "RgbaHalfFloat");
}

}  // namespace
}  // namespace kestrune::enum_names

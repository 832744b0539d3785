/*
 * Translates between enumeration values and the texts scripts use for them. A macro builds one
 * constant array per enumeration and checks at compile time that a row's index equals its value.
 * That check is what lets the value-to-text direction index the array directly, while the
 * text-to-value direction scans the rows. The Names template ties a table to its way of matching,
 * and the aliases near the end are the ready-made pairs for callers. The profile table stands
 * apart: it is exposed as a table, with a name function that yields an interned string.
 */
#pragma once
// The script names of the small engine enumerations that scripts set by
// string: pixel snapping, stage quality and the Stage3D settings. One table
// per enumeration (text, value, script constant); the lookup, the name and
// the check that the values keep the renderer's numbering all come from it.
// Lookups compare whole strings unit by unit (a narrow and a wide string with
// the same units are equal), without trimming; only the stage quality
// ignores letter case. A lookup that finds nothing reports nothing: each
// caller raises its own error.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/avm_string.hpp"
#include "common/common_strings.hpp"
#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/context3d.hpp"
#include "wstr/common.hpp"

namespace kestrune::enum_names {

// One table row. The views point at string literals, so rows own nothing and can be constexpr.
template <class E>
struct Entry {
  std::string_view text;
  E value;
  std::string_view constant;  // the script class's constant
};

// Each table lists its enumeration's values in order, from 0.
template <class E, std::size_t N>
constexpr bool in_value_order(const std::array<Entry<E>, N>& table) {
  // Row i must hold the value i. With rows for 0, 2 and 1, the loop stops at i = 1 because 2 is
  // not 1. Gaps, swaps and duplicates among the rows all fail this way.
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].value) != i) return false;
  // Only rows that are present get compared. An enumerator added at the end of an enumeration
  // therefore needs its row added by hand, as this check cannot notice its absence.
  return true;
}

// Chosen per table through Names; Exact is the default both there and in find.
enum class Match : bool { Exact, IgnoreCase };

// Scans from the first row and returns the first match. The tables are small, at most ten rows, so
// no index is kept. An empty name matches nothing, since no row has an empty text.
template <class E, std::size_t N>
std::optional<E> find(const std::array<Entry<E>, N>& table, wstr::WStr name, Match match = Match::Exact) {
  for (const Entry<E>& entry : table) {
    // The table texts are plain ASCII, which reads the same as Latin-1, so they can be compared
    // unit by unit with a script string of either width.
    const wstr::WStr text = wstr::WStr::from_latin1(entry.text);
    if (match == Match::Exact ? name.eq(text) : name.eq_ignore_case(text)) return entry.value;
  }
  // An unknown name is an ordinary outcome, not a fatal one, so callers must test the optional
  // before using it.
  return std::nullopt;
}

// The reverse of find, in constant time: the value itself is the row index. StageQuality::Best has
// the value 3, and row 3 holds "best".
template <class E, std::size_t N>
std::string_view text_of(const std::array<Entry<E>, N>& table, E value) {
  // No bounds check is made, so the value must be one that has a row. A number cast to the
  // enumeration from outside has to be validated before it gets here.
  return table[static_cast<std::size_t>(value)].text;
}

namespace tables {

// Strips the parentheses round a table's rows. The rows are passed in parentheses because their
// commas would otherwise split them into separate macro arguments; placing this name before the
// group turns it into a call that yields the bare rows.
#define OSTREL_ENUM_NAMES_ROWS(...) __VA_ARGS__
// Defines the array and then asserts its order, so a misplaced row stops the build instead of
// giving wrong names at run time. The array's element type and length are deduced from the rows.
// The arrays are inline so that the files including this header share one object per table, and
// constexpr so that the assertion can read them.
#define OSTREL_ENUM_NAMES_TABLE(table, type, rows)                   \
  inline constexpr std::array table = {OSTREL_ENUM_NAMES_ROWS rows}; \
  static_assert(in_value_order(table), #table " must list " #type " in its order");

using render::Context3DBlendFactor;
using render::Context3DCompareMode;
using render::Context3DProfile;
using render::Context3DProgramType;
using render::Context3DStencilAction;
using render::Context3DTextureFilter;
using render::Context3DTextureFormat;
using render::Context3DTriangleFace;
using render::Context3DVertexBufferFormat;
using render::Context3DWrapMode;
using render::PixelSnapping;
using render::StageQuality;

// Keeps the rows short. The type still has to be written on each row, because a bare braced list
// has no type from which std::array could deduce its element.
template <class E>
using E_ = Entry<E>;

// To add a row, put it at the index equal to its enumerator's value. Here "auto" is row 1, so
// PixelSnapping::Auto must be 1. The text is what lookups compare and what is returned as the
// name; the third column is not consulted by either. Quality texts also can't be derived from
// their constants: "8x8linear" goes with HIGH_8X8_LINEAR.
OSTREL_ENUM_NAMES_TABLE(kPixelSnapping, PixelSnapping,
                        (E_<PixelSnapping>{"always", PixelSnapping::Always, "ALWAYS"},
                         E_<PixelSnapping>{"auto", PixelSnapping::Auto, "AUTO"},
                         E_<PixelSnapping>{"never", PixelSnapping::Never, "NEVER"}))
OSTREL_ENUM_NAMES_TABLE(kStageQuality, StageQuality,
                        (E_<StageQuality>{"low", StageQuality::Low, "LOW"},
                         E_<StageQuality>{"medium", StageQuality::Medium, "MEDIUM"},
                         E_<StageQuality>{"high", StageQuality::High, "HIGH"},
                         E_<StageQuality>{"best", StageQuality::Best, "BEST"},
                         E_<StageQuality>{"8x8", StageQuality::High8x8, "HIGH_8X8"},
                         E_<StageQuality>{"8x8linear", StageQuality::High8x8Linear, "HIGH_8X8_LINEAR"},
                         E_<StageQuality>{"16x16", StageQuality::High16x16, "HIGH_16X16"},
                         E_<StageQuality>{"16x16linear", StageQuality::High16x16Linear, "HIGH_16X16_LINEAR"}))
OSTREL_ENUM_NAMES_TABLE(
    kContext3DProfile, Context3DProfile,
    (E_<Context3DProfile>{"baseline", Context3DProfile::Baseline, "BASELINE"},
     E_<Context3DProfile>{"baselineConstrained", Context3DProfile::BaselineConstrained, "BASELINE_CONSTRAINED"},
     E_<Context3DProfile>{"baselineExtended", Context3DProfile::BaselineExtended, "BASELINE_EXTENDED"},
     E_<Context3DProfile>{"standard", Context3DProfile::Standard, "STANDARD"},
     E_<Context3DProfile>{"standardConstrained", Context3DProfile::StandardConstrained, "STANDARD_CONSTRAINED"},
     E_<Context3DProfile>{"standardExtended", Context3DProfile::StandardExtended, "STANDARD_EXTENDED"}))
OSTREL_ENUM_NAMES_TABLE(kContext3DProgramType, Context3DProgramType,
                        (E_<Context3DProgramType>{"vertex", Context3DProgramType::Vertex, "VERTEX"},
                         E_<Context3DProgramType>{"fragment", Context3DProgramType::Fragment, "FRAGMENT"}))
OSTREL_ENUM_NAMES_TABLE(
    kContext3DBlendFactor, Context3DBlendFactor,
    (E_<Context3DBlendFactor>{"destinationAlpha", Context3DBlendFactor::DestinationAlpha, "DESTINATION_ALPHA"},
     E_<Context3DBlendFactor>{"destinationColor", Context3DBlendFactor::DestinationColor, "DESTINATION_COLOR"},
     E_<Context3DBlendFactor>{"one", Context3DBlendFactor::One, "ONE"},
     E_<Context3DBlendFactor>{"oneMinusDestinationAlpha", Context3DBlendFactor::OneMinusDestinationAlpha,
                              "ONE_MINUS_DESTINATION_ALPHA"},
     E_<Context3DBlendFactor>{"oneMinusDestinationColor", Context3DBlendFactor::OneMinusDestinationColor,
                              "ONE_MINUS_DESTINATION_COLOR"},
     E_<Context3DBlendFactor>{"oneMinusSourceAlpha", Context3DBlendFactor::OneMinusSourceAlpha,
                              "ONE_MINUS_SOURCE_ALPHA"},
     E_<Context3DBlendFactor>{"oneMinusSourceColor", Context3DBlendFactor::OneMinusSourceColor,
                              "ONE_MINUS_SOURCE_COLOR"},
     E_<Context3DBlendFactor>{"sourceAlpha", Context3DBlendFactor::SourceAlpha, "SOURCE_ALPHA"},
     E_<Context3DBlendFactor>{"sourceColor", Context3DBlendFactor::SourceColor, "SOURCE_COLOR"},
     E_<Context3DBlendFactor>{"zero", Context3DBlendFactor::Zero, "ZERO"}))
OSTREL_ENUM_NAMES_TABLE(kContext3DCompareMode, Context3DCompareMode,
                        (E_<Context3DCompareMode>{"never", Context3DCompareMode::Never, "NEVER"},
                         E_<Context3DCompareMode>{"less", Context3DCompareMode::Less, "LESS"},
                         E_<Context3DCompareMode>{"equal", Context3DCompareMode::Equal, "EQUAL"},
                         E_<Context3DCompareMode>{"lessEqual", Context3DCompareMode::LessEqual, "LESS_EQUAL"},
                         E_<Context3DCompareMode>{"greater", Context3DCompareMode::Greater, "GREATER"},
                         E_<Context3DCompareMode>{"notEqual", Context3DCompareMode::NotEqual, "NOT_EQUAL"},
                         E_<Context3DCompareMode>{"greaterEqual", Context3DCompareMode::GreaterEqual, "GREATER_EQUAL"},
                         E_<Context3DCompareMode>{"always", Context3DCompareMode::Always, "ALWAYS"}))
OSTREL_ENUM_NAMES_TABLE(
    kContext3DStencilAction, Context3DStencilAction,
    (E_<Context3DStencilAction>{"decrementSaturate", Context3DStencilAction::DecrementSaturate, "DECREMENT_SATURATE"},
     E_<Context3DStencilAction>{"decrementWrap", Context3DStencilAction::DecrementWrap, "DECREMENT_WRAP"},
     E_<Context3DStencilAction>{"incrementSaturate", Context3DStencilAction::IncrementSaturate, "INCREMENT_SATURATE"},
     E_<Context3DStencilAction>{"incrementWrap", Context3DStencilAction::IncrementWrap, "INCREMENT_WRAP"},
     E_<Context3DStencilAction>{"invert", Context3DStencilAction::Invert, "INVERT"},
     E_<Context3DStencilAction>{"keep", Context3DStencilAction::Keep, "KEEP"},
     E_<Context3DStencilAction>{"set", Context3DStencilAction::Set, "SET"},
     E_<Context3DStencilAction>{"zero", Context3DStencilAction::Zero, "ZERO"}))
OSTREL_ENUM_NAMES_TABLE(kContext3DTriangleFace, Context3DTriangleFace,
                        (E_<Context3DTriangleFace>{"none", Context3DTriangleFace::None, "NONE"},
                         E_<Context3DTriangleFace>{"back", Context3DTriangleFace::Back, "BACK"},
                         E_<Context3DTriangleFace>{"front", Context3DTriangleFace::Front, "FRONT"},
                         E_<Context3DTriangleFace>{"frontAndBack", Context3DTriangleFace::FrontAndBack,
                                                   "FRONT_AND_BACK"}))
OSTREL_ENUM_NAMES_TABLE(kContext3DVertexBufferFormat, Context3DVertexBufferFormat,
                        (E_<Context3DVertexBufferFormat>{"float1", Context3DVertexBufferFormat::Float1, "FLOAT_1"},
                         E_<Context3DVertexBufferFormat>{"float2", Context3DVertexBufferFormat::Float2, "FLOAT_2"},
                         E_<Context3DVertexBufferFormat>{"float3", Context3DVertexBufferFormat::Float3, "FLOAT_3"},
                         E_<Context3DVertexBufferFormat>{"float4", Context3DVertexBufferFormat::Float4, "FLOAT_4"},
                         E_<Context3DVertexBufferFormat>{"bytes4", Context3DVertexBufferFormat::Bytes4, "BYTES_4"}))
OSTREL_ENUM_NAMES_TABLE(
    kContext3DWrapMode, Context3DWrapMode,
    (E_<Context3DWrapMode>{"clamp", Context3DWrapMode::Clamp, "CLAMP"},
     E_<Context3DWrapMode>{"clamp_u_repeat_v", Context3DWrapMode::ClampURepeatV, "CLAMP_U_REPEAT_V"},
     E_<Context3DWrapMode>{"repeat", Context3DWrapMode::Repeat, "REPEAT"},
     E_<Context3DWrapMode>{"repeat_u_clamp_v", Context3DWrapMode::RepeatUClampV, "REPEAT_U_CLAMP_V"}))
OSTREL_ENUM_NAMES_TABLE(
    kContext3DTextureFilter, Context3DTextureFilter,
    (E_<Context3DTextureFilter>{"anisotropic16x", Context3DTextureFilter::Anisotropic16x, "ANISOTROPIC16X"},
     E_<Context3DTextureFilter>{"anisotropic2x", Context3DTextureFilter::Anisotropic2x, "ANISOTROPIC2X"},
     E_<Context3DTextureFilter>{"anisotropic4x", Context3DTextureFilter::Anisotropic4x, "ANISOTROPIC4X"},
     E_<Context3DTextureFilter>{"anisotropic8x", Context3DTextureFilter::Anisotropic8x, "ANISOTROPIC8X"},
     E_<Context3DTextureFilter>{"linear", Context3DTextureFilter::Linear, "LINEAR"},
     E_<Context3DTextureFilter>{"nearest", Context3DTextureFilter::Nearest, "NEAREST"}))
// The anisotropic filters are exactly the values 0 to 3.
static_assert(static_cast<int>(Context3DTextureFilter::Anisotropic8x) == 3 &&
              static_cast<int>(Context3DTextureFilter::Linear) == 4);
// The packed formats differ between columns: the text "bgraPacked4444" carries the bit layout,
// while the constant is BGRA_PACKED without it. Keep both spelled out rather than building one
// from the other.
OSTREL_ENUM_NAMES_TABLE(
    kContext3DTextureFormat, Context3DTextureFormat,
    (E_<Context3DTextureFormat>{"bgra", Context3DTextureFormat::Bgra, "BGRA"},
     E_<Context3DTextureFormat>{"bgraPacked4444", Context3DTextureFormat::BgraPacked4444, "BGRA_PACKED"},
     E_<Context3DTextureFormat>{"bgrPacked565", Context3DTextureFormat::BgrPacked565, "BGR_PACKED"},
     E_<Context3DTextureFormat>{"compressed", Context3DTextureFormat::Compressed, "COMPRESSED"},
     E_<Context3DTextureFormat>{"compressedAlpha", Context3DTextureFormat::CompressedAlpha, "COMPRESSED_ALPHA"},
     E_<Context3DTextureFormat>{"rgbaHalfFloat", Context3DTextureFormat::RgbaHalfFloat, "RGBA_HALF_FLOAT"}))

#undef OSTREL_ENUM_NAMES_TABLE
#undef OSTREL_ENUM_NAMES_ROWS

}  // namespace tables

// `Names<table>::from_name` finds a value by its text; `name` gives the text.
template <const auto& Table, Match M = Match::Exact>
struct Names {
  using Value = decltype(Table[0].value);
  // The match mode is fixed by the alias, so callers can't pick the wrong one.
  // StageQuality::from_name accepts "HIGH" as well as "high", whereas PixelSnapping::from_name
  // finds "auto" but gives nullopt for "AUTO".
  static std::optional<Value> from_name(wstr::WStr s) { return find(Table, s, M); }
  // Gives the table's own spelling, whatever case the script used: a quality set as "BEST" reads
  // back as "best". The view refers to a string literal and so never dangles.
  static std::string_view name(Value value) { return text_of(Table, value); }
};

using PixelSnapping = Names<tables::kPixelSnapping>;
using StageQuality = Names<tables::kStageQuality, Match::IgnoreCase>;
using Context3DProgramType = Names<tables::kContext3DProgramType>;
using Context3DBlendFactor = Names<tables::kContext3DBlendFactor>;
using Context3DCompareMode = Names<tables::kContext3DCompareMode>;
using Context3DStencilAction = Names<tables::kContext3DStencilAction>;
using Context3DTriangleFace = Names<tables::kContext3DTriangleFace>;
using Context3DVertexBufferFormat = Names<tables::kContext3DVertexBufferFormat>;
using Context3DWrapMode = Names<tables::kContext3DWrapMode>;
using Context3DTextureFilter = Names<tables::kContext3DTextureFilter>;
using Context3DTextureFormat = Names<tables::kContext3DTextureFormat>;

// No lookup: Stage3D compares the texts while choosing among profiles.
struct Context3DProfile {
  // A reference to the shared table, not a copy, so callers can walk its rows and compare the
  // texts themselves. Its order is the enumeration's: "baseline" is row 0 and "standardExtended"
  // row 5.
  static constexpr const auto& table = tables::kContext3DProfile;
  // The table text as an interned string: the same object on every call.
  static AvmString name(const CommonStrings& strings, render::Context3DProfile profile);
};

// The texture format's engine name, for log and stub texts ("BgraPacked").
std::string_view texture_format_engine_name(render::Context3DTextureFormat format);

}  // namespace kestrune::enum_names

#pragma once
// The named SWF tag codes, from one table: TagCode (the value is the code),
// tag_code_from_u16 (none for the 25 gaps below 95 and every code above 94),
// tag_code_name and format_tag_code ("Unknown(code)" for unnamed codes).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace swf {

#define OSTREL_SWF_TAG_CODES(X)          \
  X(End, 0)                              \
  X(ShowFrame, 1)                        \
  X(DefineShape, 2)                      \
  X(PlaceObject, 4)                      \
  X(RemoveObject, 5)                     \
  X(DefineBits, 6)                       \
  X(DefineButton, 7)                     \
  X(JpegTables, 8)                       \
  X(SetBackgroundColor, 9)               \
  X(DefineFont, 10)                      \
  X(DefineText, 11)                      \
  X(DoAction, 12)                        \
  X(DefineFontInfo, 13)                  \
  X(DefineSound, 14)                     \
  X(StartSound, 15)                      \
  X(DefineButtonSound, 17)               \
  X(SoundStreamHead, 18)                 \
  X(SoundStreamBlock, 19)                \
  X(DefineBitsLossless, 20)              \
  X(DefineBitsJpeg2, 21)                 \
  X(DefineShape2, 22)                    \
  X(DefineButtonCxform, 23)              \
  X(Protect, 24)                         \
  X(PlaceObject2, 26)                    \
  X(RemoveObject2, 28)                   \
  X(DefineShape3, 32)                    \
  X(DefineText2, 33)                     \
  X(DefineButton2, 34)                   \
  X(DefineBitsJpeg3, 35)                 \
  X(DefineBitsLossless2, 36)             \
  X(DefineEditText, 37)                  \
  X(DefineSprite, 39)                    \
  X(NameCharacter, 40)                   \
  X(ProductInfo, 41)                     \
  X(FrameLabel, 43)                      \
  X(SoundStreamHead2, 45)                \
  X(DefineMorphShape, 46)                \
  X(DefineFont2, 48)                     \
  X(ExportAssets, 56)                    \
  X(ImportAssets, 57)                    \
  X(EnableDebugger, 58)                  \
  X(DoInitAction, 59)                    \
  X(DefineVideoStream, 60)               \
  X(VideoFrame, 61)                      \
  X(DefineFontInfo2, 62)                 \
  X(DebugId, 63)                         \
  X(EnableDebugger2, 64)                 \
  X(ScriptLimits, 65)                    \
  X(SetTabIndex, 66)                     \
  X(FileAttributes, 69)                  \
  X(PlaceObject3, 70)                    \
  X(ImportAssets2, 71)                   \
  X(DoAbc, 72)                           \
  X(DefineFontAlignZones, 73)            \
  X(CsmTextSettings, 74)                 \
  X(DefineFont3, 75)                     \
  X(SymbolClass, 76)                     \
  X(Metadata, 77)                        \
  X(DefineScalingGrid, 78)               \
  X(DoAbc2, 82)                          \
  X(DefineShape4, 83)                    \
  X(DefineMorphShape2, 84)               \
  X(DefineSceneAndFrameLabelData, 86)    \
  X(DefineBinaryData, 87)                \
  X(DefineFontName, 88)                  \
  X(StartSound2, 89)                     \
  X(DefineBitsJpeg4, 90)                 \
  X(DefineFont4, 91)                     \
  X(EnableTelemetry, 93)                 \
  X(PlaceObject4, 94)

enum class TagCode : std::uint16_t {
#define OSTREL_SWF_TAG_ENUM(name, code) name = code,
  OSTREL_SWF_TAG_CODES(OSTREL_SWF_TAG_ENUM)
#undef OSTREL_SWF_TAG_ENUM
};

namespace detail {
inline constexpr std::size_t TAG_TABLE_SIZE = 95;
// Index = code; empty = unnamed.
inline constexpr std::array<std::string_view, TAG_TABLE_SIZE> TAG_NAMES = [] {
  std::array<std::string_view, TAG_TABLE_SIZE> names{};
#define OSTREL_SWF_TAG_NAME(name, code) names[code] = #name;
  OSTREL_SWF_TAG_CODES(OSTREL_SWF_TAG_NAME)
#undef OSTREL_SWF_TAG_NAME
  return names;
}();
}  // namespace detail

inline constexpr std::optional<TagCode> tag_code_from_u16(std::uint16_t code) {
  if (code >= detail::TAG_TABLE_SIZE || detail::TAG_NAMES[code].empty()) return std::nullopt;
  return static_cast<TagCode>(code);
}

inline constexpr std::string_view tag_code_name(TagCode code) {
  return detail::TAG_NAMES[static_cast<std::uint16_t>(code)];
}

// The tag's name, or "Unknown(code)".
std::string format_tag_code(std::uint16_t code);

}  // namespace swf

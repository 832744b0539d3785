#pragma once
// swf::Tag: one read tag, a variant over the 57 tag kinds, and the tag-stream
// readers read_tag and read_tag_list (swf::read). A kind that serves several
// codes records which one in its record's version (DefineShape 1-4, PlaceObject
// 1-4, ...); EnableDebugger, ImportAssets and RemoveObject give one record for
// both their codes; Unknown keeps an unnamed code with its raw body.
//
// Each kind's record lives beside its reader (display_list.hpp, asset_tags.hpp,
// definitions/*.hpp); the dispatch from code to reader is one line per code in
// tag.cpp.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "swf/asset_tags.hpp"
#include "swf/definitions/bitmap.hpp"
#include "swf/definitions/button.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/morph_shape.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/definitions/text.hpp"
#include "swf/definitions/video.hpp"
#include "swf/display_list.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"
#include "swf/types.hpp"

namespace swf {

struct Tag;

struct End {};
struct ShowFrame {};

struct DefineSprite {
  std::uint16_t id = 0;
  std::uint16_t num_frames = 0;
  std::vector<Tag> tags;  // without the End tag
};

// An unnamed code with its raw body.
struct Unknown {
  std::uint16_t tag_code = 0;
  Bytes data;
};

// Kinds that share one body layout with another kind.
struct DefineBitsJpeg2 : DefineBits {};
struct DefineButton2 : Button {};
struct DefineText2 : Text {};
struct SoundStreamHead2 : SoundStreamHead {};

using TagVariant = std::variant<
    ExportAssets, ScriptLimits, ShowFrame, Protect, CsmTextSettings, DebugId, DefineBinaryData, DefineBits,
    DefineBitsJpeg2, DefineBitsJpeg3, DefineBitsLossless, Button, DefineButton2, ButtonColorTransform,
    ButtonSounds, EditText, FontV1, Font, Font4, FontAlignZones, FontInfo, FontName, DefineMorphShape, DefineScalingGrid, Shape, Sound, DefineSprite, Text, DefineText2, DefineVideoStream, DoAbc,
    DoAbc2, DoAction, DoInitAction, EnableDebugger, EnableTelemetry, End, Metadata, ImportAssets, JpegTables,
    NameCharacter, SetBackgroundColor, SetTabIndex, SoundStreamBlock, SoundStreamHead, SoundStreamHead2,
    StartSound, StartSound2, SymbolClass, PlaceObject, RemoveObject, VideoFrame, FileAttributes, FrameLabel,
    DefineSceneAndFrameLabelData, ProductInfo, Unknown>;

static_assert(std::variant_size_v<TagVariant> == 57);

struct Tag : TagVariant {
  using TagVariant::TagVariant;

  const TagVariant& variant() const { return *this; }
  TagVariant& variant() { return *this; }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&variant());
  }
};

// The kind's name ("DefineShape", "PlaceObject", "Unknown").
std::string_view tag_kind_name(const Tag& tag);

namespace read {

// How deeply DefineSprite bodies may nest before the tag fails.
inline constexpr unsigned MAX_SPRITE_NESTING = 64;

// Reads one whole tag. A header cut short is the bare EOF; a body longer than
// the input, or a body that fails, is SwfParseError { code, source }. After a
// body failure the reader stands at the next tag; after a body cut short, right
// after the header. Bytes left over after a body give the warning "Data
// remaining in buffer when parsing {name}" (target swf::read).
Result<Tag> read_tag(Reader& reader);
// Tags up to an End tag (not kept). Any failure drops the list.
Result<std::vector<Tag>> read_tag_list(Reader& reader);
// The body of a tag with this code, in a movie of the reader's version.
Result<Tag> read_tag_body(std::uint16_t code, Reader& body);

}  // namespace read
}  // namespace swf

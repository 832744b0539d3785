#pragma once
// Character: one library entry, a tag and what the define tag produced. Most
// display characters hold a prototype display object that instantiation
// copies; bitmaps are kept compressed and decoded for each instance.
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/display_object/base.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/font/font.hpp"
#include "render/bitmap.hpp"
#include "render/bitmap_source.hpp"
#include "render/error.hpp"
#include "render/handles.hpp"
#include "swf/definitions/bitmap.hpp"
#include "swf/definitions/sound.hpp"

namespace kestrune {

enum class CharacterTag : std::uint8_t {
  EditText = 0,
  Graphic = 1,
  MovieClip = 2,
  Bitmap = 3,
  Avm1Button = 4,
  Avm2Button = 5,
  Font = 6,
  MorphShape = 7,
  Text = 8,
  Sound = 9,
  Video = 10,
  BinaryData = 11,
};

// The JPEG form of a bitmap: image bytes (tables already glued on for
// DefineBits), the optional zlib alpha plane and the size read at preload.
struct JpegBitmap {
  std::vector<std::uint8_t> data;
  std::optional<std::vector<std::uint8_t>> alpha;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class BitmapCharacter {
public:
  explicit BitmapCharacter(JpegBitmap jpeg) : compressed_(std::move(jpeg)) {}
  explicit BitmapCharacter(swf::DefineBitsLossless lossless) : compressed_(lossless) {}

  render::BitmapSize size() const;
  base::Result<render::Bitmap, render::Error> decode() const;

  // The registered handle, decoded and registered on first use. A failure is
  // remembered: later requests give none without decoding or logging again.
  // With the arena's mutation, the pixels are asked of its memory budget
  // first, as an instance's are (the decoded image and the backend's copy
  // exist together while it registers): an image past the budget is left
  // out with one line and stops no script. Registered pixels then count
  // against the budget for as long as the library holds them.
  std::optional<render::BitmapHandle> bitmap_handle(std::uint16_t id, render::RenderBackend& backend,
                                                    gc::Mutation* mc = nullptr);
  // The decoded pixels a registered handle holds; none before registration.
  std::size_t registered_bytes() const { return handle_ ? pixel_bytes() : 0; }
  // What the decoded image takes: four bytes a pixel.
  std::uint64_t pixel_bytes() const;
  // Whether the decoded image and a copy of it fit in the budget's room;
  // if not, one line says the character is not shown. Nothing is refused:
  // an image left out stops no script.
  bool fits_budget(std::uint16_t id, gc::Mutation& mc) const;

private:
  std::variant<JpegBitmap, swf::DefineBitsLossless> compressed_;
  std::optional<render::BitmapHandle> handle_;
  bool failed_ = false;
};

// Fonts of one library are keyed by name and style; the first stays.
struct FontDescriptor {
  std::string name;
  bool bold = false;
  bool italic = false;
  auto operator<=>(const FontDescriptor&) const = default;
};

struct Character {
  CharacterTag tag = CharacterTag::BinaryData;
  std::optional<DisplayObject> prototype = {};   // the display characters but bitmaps
  std::shared_ptr<BitmapCharacter> bitmap = {};  // Bitmap
  std::optional<FontDescriptor> font = {};       // Font
  std::optional<font::Font> font_object = {};    // Font: its glyphs, metrics and kerning
  std::optional<swf::DefineSound> sound = {};    // Sound (the audio backend registers it)
  std::optional<SoundHandle> sound_handle = {};  // Sound: the audio backend's handle, once registered
  swf::Bytes binary_data = {};                   // BinaryData, within the library's movie

  void trace(gc::Tracer& tracer) const {
    if (bitmap) tracer.count_external(bitmap->registered_bytes());
    if (prototype) prototype->trace(tracer);
    if (font_object) font_object->trace(tracer);
  }
};

}  // namespace kestrune

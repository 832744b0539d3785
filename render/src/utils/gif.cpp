// GIF through giflib, record by record: only the first frame is decoded, with the
// transparency of the graphic control block before it.
#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "codecs.hpp"

namespace render::utils::codecs {
namespace {

// Counts four bytes to a pixel: a 4000 x 3000 frame takes 48,000,000 and passes, while 4000 x 3200
// takes 51,200,000 and is refused.
constexpr std::size_t MAX_FRAME_BYTES = 50'000'000;

// The read position giflib works from. The library keeps a pointer to it in UserData, so it must
// outlive the GifPtr; both callers declare it first.
struct Input {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

// Near the end of the data it hands over fewer bytes than asked, which giflib treats as a read
// error. Since pos never passes the size, the subtraction cannot wrap.
int on_read(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<Input*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), input->data.size() - input->pos);
  std::memcpy(out, input->data.data() + input->pos, n);
  input->pos += n;
  return static_cast<int>(n);
}

// Lets each early return close the file. A failure on closing is ignored, as the result is already
// decided.
struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifPtr = std::unique_ptr<GifFileType, CloseGif>;

// DGifOpen itself reads the header and the logical screen, so the input has advanced and SWidth
// and SHeight are set on return.
base::Result<GifPtr, Error> open(Input& input) {
  int error = 0;
  GifFileType* gif = DGifOpen(&input, on_read, &error);
  if (!gif) return std::unexpected(Error::invalid_gif(GifErrorString(error) ? GifErrorString(error) : "open failed"));
  return GifPtr(gif);
}

// GifErrorString gives null for a code it does not know, hence the fallback text.
Error gif_error(const GifFileType* gif) {
  const char* text = GifErrorString(gif->Error);
  return Error::invalid_gif(text ? text : "decoding failed");
}

}  // namespace

base::Result<ImageDimensions, Error> gif_dimensions(std::span<const std::uint8_t> data) {
  Input input{data};
  GifPtr gif = OSTREL_TRY(open(input));
  return ImageDimensions{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight)};
}

base::Result<Bitmap, Error> decode_gif(std::span<const std::uint8_t> data) {
  Input input{data};
  GifPtr gif = OSTREL_TRY(open(input));
  // This value is -1, which no palette index equals, so without a control block no pixel is
  // skipped as transparent.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return std::unexpected(gif_error(gif.get()));
    // The file ended before any image.
    if (record == TERMINATE_RECORD_TYPE) return std::unexpected(Error::empty_gif());
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return std::unexpected(gif_error(gif.get()));
      // block[0] is the length of the data after it, and a control block needs four bytes.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be read up to the null one, or the next record would be read
      // from the middle of this extension.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return std::unexpected(gif_error(gif.get()));
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::unexpected(gif_error(gif.get()));
    const GifImageDesc& desc = gif->Image;
    if (desc.Width < 0 || desc.Height < 0) return std::unexpected(Error::invalid_gif("negative frame size"));
    const std::size_t w = static_cast<std::size_t>(desc.Width);
    const std::size_t h = static_cast<std::size_t>(desc.Height);
    // Checked before either buffer is allocated.
    if (w * h * 4 > MAX_FRAME_BYTES) return std::unexpected(Error::invalid_gif("frame exceeds the memory limit"));
    // A frame's own colour table takes precedence over the file's shared one.
    const ColorMapObject* palette = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!palette) return std::unexpected(Error::invalid_gif("no colour table"));

    std::vector<GifPixelType> indices(w * h);
    // Interlaced rows arrive in four passes and are written straight to their final place. For ten
    // rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    if (desc.Interlace) {
      static constexpr std::size_t START[4] = {0, 4, 2, 1};
      static constexpr std::size_t STEP[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t y = START[pass]; y < h; y += STEP[pass]) {
          if (DGifGetLine(gif.get(), indices.data() + y * w, static_cast<int>(w)) == GIF_ERROR)
            return std::unexpected(gif_error(gif.get()));
        }
      }
    } else {
      for (std::size_t y = 0; y < h; ++y) {
        if (DGifGetLine(gif.get(), indices.data() + y * w, static_cast<int>(w)) == GIF_ERROR)
          return std::unexpected(gif_error(gif.get()));
      }
    }

    // The zero fill supplies the value of the pixels skipped below.
    std::vector<std::uint8_t> rgba(w * h * 4, 0);
    for (std::size_t i = 0; i < w * h; ++i) {
      const int index = indices[i];
      // The second test also keeps an index past the end of the palette from reading beyond it.
      // Alpha ends up either 0 or 255, so the colours need no multiplying.
      if (index == transparent || index >= palette->ColorCount) continue;  // transparent black
      const GifColorType& c = palette->Colors[index];
      rgba[i * 4] = c.Red;
      rgba[i * 4 + 1] = c.Green;
      rgba[i * 4 + 2] = c.Blue;
      rgba[i * 4 + 3] = 255;
    }
    // Sized to the frame, which may differ from the logical screen that gif_dimensions reports.
    return Bitmap::make(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), BitmapFormat::Rgba,
                        std::move(rgba));
  }
}

}  // namespace render::utils::codecs

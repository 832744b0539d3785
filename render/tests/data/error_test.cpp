/*
 * Pins the exact message and kind name of each error built here, so that a change of wording shows
 * up as a failure.
 */
#include <gtest/gtest.h>

#include "render/error.hpp"

namespace render {
namespace {

TEST(RenderError, Messages) {
  struct Case {
    Error error;
    const char* message;
    const char* name;
  };
  // The detail given to invalid_jpeg does not appear in its message, while the zlib detail does.
  // Lossless errors put the tag version into the name, and the colour number is printed for
  // ColorMap8 but not for Rgb15.
  const Case cases[] = {
      {Error::too_large(), "Bitmap texture is larger than the rendering device supports", "TooLarge"},
      {Error::invalid_zlib("incorrect header check"), "Invalid ZLIB compression: incorrect header check",
       "InvalidZlibCompression"},
      {Error::invalid_jpeg("Not a JPEG file"), "Invalid JPEG", "InvalidJpeg"},
      {Error::unsupported_lossless_format(2, swf::BitmapFormat{swf::BitmapFormatKind::Rgb15, 0}),
       "Unsupported DefineBitsLossless2 format Rgb15", "UnsupportedLosslessFormat"},
      {Error::unsupported_lossless_format(1, swf::BitmapFormat{swf::BitmapFormatKind::ColorMap8, 7}),
       "Unsupported DefineBitsLossless1 format ColorMap8 { num_colors: 7 }", "UnsupportedLosslessFormat"},
      {Error::unknown_handle("Bitmap#3"), "Unknown handle Bitmap#3", "UnknownHandle"},
      {Error::unimplemented("createContext3D"), "Not yet implemented: createContext3D", "Unimplemented"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(error_kind_name(c.error.kind()), c.name);
  }
}

}  // namespace
}  // namespace render

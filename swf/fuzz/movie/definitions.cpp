// Feeds one body to every definition-tag decoder: the first byte is the movie's
// SWF version, the rest the tag body. Decoders must fail cleanly, never crash,
// hang or allocate beyond what the body can hold.
#include <cstddef>
#include <cstdint>

#include "base/log.hpp"
#include "swf/definitions/bitmap.hpp"
#include "swf/definitions/button.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/morph_shape.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/definitions/sound.hpp"
#include "swf/definitions/text.hpp"
#include "swf/definitions/video.hpp"

// Runs one input through the whole list of decoders in a fixed order, handing each the same body
// and discarding its result, so a failure in one does not keep the next from running. Decoders
// that serve several tag versions are called once per version, with the version passed as an
// argument.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initializer runs on the first input only, so logging is switched off once per
  // process and before any decoder is called.
  static const bool quiet = [] {
    base::log::set_filter(base::log::Filter::parse("off"));
    return true;
  }();
  (void)quiet;
  // The version byte must exist before data[0] is read. An input of exactly one byte passes and
  // gives the decoders an empty body.
  if (size < 1) return 0;
  const std::uint8_t version = data[0];
  const swf::Bytes body(data + 1, size - 1);

  // The shape version is independent of the movie version taken from the input, so each body is
  // tried with all four.
  for (std::uint8_t shape_version = 1; shape_version <= 4; ++shape_version) {
    (void)swf::read_define_shape(body, version, shape_version);
  }
  (void)swf::read_define_morph_shape(body, version, 1);
  (void)swf::read_define_morph_shape(body, version, 2);
  (void)swf::read_define_font(body, version);
  (void)swf::read_define_font_2(body, version, 2);
  (void)swf::read_define_font_2(body, version, 3);
  (void)swf::read_define_font_4(body);
  (void)swf::read_define_font_info(body, 1);
  (void)swf::read_define_font_info(body, 2);
  (void)swf::read_define_font_name(body);
  (void)swf::read_define_font_align_zones(body);
  (void)swf::read_csm_text_settings(body);
  (void)swf::read_define_text(body, 1);
  (void)swf::read_define_text(body, 2);
  (void)swf::read_define_edit_text(body);
  (void)swf::read_define_button(body);
  (void)swf::read_define_button_2(body);
  (void)swf::read_define_button_cxform(body);
  (void)swf::read_define_button_sound(body);
  (void)swf::read_define_bits(body);
  (void)swf::read_define_bits_jpeg_3_or_4(body, 3);
  (void)swf::read_define_bits_jpeg_3_or_4(body, 4);
  (void)swf::read_define_bits_lossless(body, 1);
  (void)swf::read_define_bits_lossless(body, 2);
  (void)swf::read_define_sound(body);
  (void)swf::read_sound_stream_head(body);
  (void)swf::read_start_sound(body);
  (void)swf::read_start_sound_2(body);
  (void)swf::read_define_video_stream(body);
  (void)swf::read_video_frame(body);
  return 0;
}

/*
 * Decodes the definition of a video stream and its single frames. A frame refers to its stream by
 * id, but that link is not checked here, and its payload is passed on undecoded. The span
 * overloads wrap a tag body in a Reader and call the readers above them.
 */
#include "swf/definitions/video.hpp"

namespace swf::read {

Result<DefineVideoStream> read_define_video_stream(Reader& reader) {
  DefineVideoStream stream;
  stream.id = OSTREL_TRY(reader.read_u16());
  stream.num_frames = OSTREL_TRY(reader.read_u16());
  stream.width = OSTREL_TRY(reader.read_u16());
  stream.height = OSTREL_TRY(reader.read_u16());
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  std::uint8_t codec = OSTREL_TRY(reader.read_u8());
  // Codec 0 and 2 to 7 pass. Both this and the deblocking check come before the casts, so the
  // enums never receive a rejected number.
  if (codec == 1 || codec > 7) return std::unexpected(Error::invalid_data("Invalid video codec."));
  // Bit 0 of the flags is smoothing and the three bits above it are deblocking: 0x05 gives
  // deblocking 2 with smoothing on.
  unsigned deblocking = (flags >> 1) & 0x7;
  if (deblocking > 5) return std::unexpected(Error::invalid_data("Invalid video deblocking value."));
  stream.codec = static_cast<VideoCodec>(codec);
  stream.deblocking = static_cast<VideoDeblocking>(deblocking);
  stream.is_smoothed = (flags & 0x1) != 0;
  return stream;
}

Result<VideoFrame> read_video_frame(Reader& reader) {
  VideoFrame frame;
  frame.stream_id = OSTREL_TRY(reader.read_u16());
  frame.frame_num = OSTREL_TRY(reader.read_u16());
  frame.data = reader.read_rest();
  return frame;
}

}  // namespace swf::read

namespace swf {

base::Result<DefineVideoStream, Error> read_define_video_stream(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_video_stream(reader);
}

base::Result<VideoFrame, Error> read_video_frame(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_video_frame(reader);
}

}  // namespace swf

#pragma once
// flv::Error: why reading an FLV stream failed, and flv::Result<T>.
//
// EndOfData is the normal outcome while a stream is still downloading: the
// caller keeps the bytes, waits for more and retries at the same position. Every
// other kind means the bytes themselves are wrong. The kinds and their message
// templates live in one table (OSTREL_FLV_ERROR_KINDS); a template with "{}" shows the
// error's number (the offending field value).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace flv {

// X(kind, message template)
#define OSTREL_FLV_ERROR_KINDS(X)                                                                                   \
  X(EndOfData, "the FLV parser ran out of data")                                                                    \
  X(PositionOverflow, "the FLV cannot be read as its length exceeds the maximum memory size for this architecture") \
  X(BadSignature, "the data stream does not have a valid FLV header signature")                                     \
  X(UnknownValueType, "the FLV contains a script data block with a value of unknown type")                          \
  X(NestingTooDeep, "the FLV contains a script data block whose values are nested too deeply")                      \
  X(AudioTooShort, "the FLV contains an audio data block that is too short")                                        \
  X(UnknownAudioFormat, "the FLV contains an audio data block with unknown format type {}")                         \
  X(UnknownSampleRate, "the FLV contains an audio data block with unknown sample rate {}")                          \
  X(UnknownSampleSize, "the FLV contains an audio data block with unknown sample size {}")                          \
  X(UnknownChannelCount, "the FLV contains an audio data block with unknown channel count {}")                      \
  X(UnknownAacPacketType, "the FLV contains an audio data block with AAC data that is of unknown type {}")          \
  X(VideoTooShort, "the FLV contains a video data block that is too short")                                         \
  X(UnknownFrameType, "the FLV contains a video data block with unknown frame type {}")                             \
  X(UnknownCodec, "the FLV contains a video data block with unknown codec {}")                                      \
  X(UnknownCommandFrame, "the FLV contains a video data block with a command frame of unknown type {}")             \
  X(UnknownAvcPacketType, "the FLV contains a video data block with AVC data that is of unknown type {}")           \
  X(UnknownTagType, "the FLV contains a tag with unknown type {}")                                                  \
  X(Io, "IO error ({}, {})")

enum class ErrorKind : std::uint8_t {
#define OSTREL_FLV_ERROR_ENUM(kind, text) kind,
  OSTREL_FLV_ERROR_KINDS(OSTREL_FLV_ERROR_ENUM)
#undef OSTREL_FLV_ERROR_ENUM
};

// The kinds of I/O error the reader reports; only positions that cannot be
// represented (before the start, or too far for a signed 64-bit offset).
enum class IoErrorKind : std::uint8_t {
  InvalidInput,
};

std::string_view io_error_kind_name(IoErrorKind kind);

class [[nodiscard]] Error {
public:
  // A read of `size` bytes did not fit in the bytes present.
  static Error end_of_data(std::uint64_t size) { return Error(ErrorKind::EndOfData, size); }
  static Error position_overflow() { return Error(ErrorKind::PositionOverflow, 0); }
  // `text` must be a static string.
  static Error io(IoErrorKind io_kind, const char* text) {
    Error error(ErrorKind::Io, 0);
    error.io_kind_ = io_kind;
    error.io_text_ = text;
    return error;
  }
  // The kinds without a number, or with the offending value as their number.
  static Error of(ErrorKind kind, std::uint64_t number = 0) { return Error(kind, number); }

  ErrorKind kind() const { return kind_; }
  bool is_end_of_data() const { return kind_ == ErrorKind::EndOfData; }
  // EndOfData: the size of the read that did not fit; the "unknown" kinds: the
  // offending value; otherwise 0.
  std::uint64_t number() const { return number_; }
  IoErrorKind io_kind() const { return io_kind_; }
  std::string_view io_text() const { return io_text_ ? std::string_view(io_text_) : std::string_view(); }

  std::string message() const;

  friend bool operator==(const Error& a, const Error& b) {
    return a.kind_ == b.kind_ && a.number_ == b.number_ && a.io_kind_ == b.io_kind_ && a.io_text() == b.io_text();
  }

private:
  Error(ErrorKind kind, std::uint64_t number) : kind_(kind), number_(number) {}

  ErrorKind kind_;
  IoErrorKind io_kind_ = IoErrorKind::InvalidInput;
  std::uint64_t number_ = 0;
  const char* io_text_ = nullptr;
};

template <class T>
using Result = base::Result<T, Error>;

}  // namespace flv

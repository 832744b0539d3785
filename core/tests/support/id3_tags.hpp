#pragma once
// ID3v2.3 tags built byte by byte for tests: text, comment and other frames
// in the order given, Latin-1 text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::testing {

class Id3TagBuilder {
public:
  Id3TagBuilder& text(std::string_view id, std::string_view value) {
    std::string body(1, '\0');
    body += value;
    return frame(id, body);
  }
  Id3TagBuilder& comment(std::string_view value) {
    std::string body("\0eng\0", 5);
    body += value;
    return frame("COMM", body);
  }
  Id3TagBuilder& frame(std::string_view id, std::string_view body) {
    frames_.insert(frames_.end(), id.begin(), id.end());
    const auto n = static_cast<std::uint32_t>(body.size());
    for (int shift : {24, 16, 8, 0}) frames_.push_back(static_cast<std::uint8_t>(n >> shift));
    frames_.push_back(0);
    frames_.push_back(0);
    frames_.insert(frames_.end(), body.begin(), body.end());
    return *this;
  }
  // The tag, then `trailing` bytes of audio.
  std::vector<std::uint8_t> bytes(std::size_t trailing = 16) const {
    std::vector<std::uint8_t> out = {'I', 'D', '3', 3, 0, 0};
    const auto n = static_cast<std::uint32_t>(frames_.size());
    for (int shift : {21, 14, 7, 0}) out.push_back(static_cast<std::uint8_t>((n >> shift) & 0x7F));
    out.insert(out.end(), frames_.begin(), frames_.end());
    out.insert(out.end(), trailing, 0xFF);
    return out;
  }

private:
  std::vector<std::uint8_t> frames_;
};

}  // namespace kestrune::testing

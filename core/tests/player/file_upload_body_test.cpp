// The upload's form body: the exact bytes for a small name and data, the
// refusals of the separator token and of header-breaking names, and a real
// movie's body around its bytes.
#include <gtest/gtest.h>

#include <string>

#include "base/file.hpp"
#include "base/testing/paths.hpp"
#include "core/player/file_upload_body.hpp"

namespace kestrune::file_upload {
namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FileUploadBody, ASmallBodyIsExactlyTheFixedForm) {
  const std::string expected =
      "------------BOUNDARY\n"
      "Content-Disposition: form-data; name=\"Filename\"\n\n"
      "a.txt"
      "\n------------BOUNDARY\n"
      "Content-Disposition: form-data; name=\"Filedata\"; filename=\"a.txt\"\n"
      "Content-Type: application/octet-stream\n\n"
      "1234567"
      "\n------------BOUNDARY\n"
      "Content-Disposition: form-data; name=\"Upload\"\n\n"
      "Submit Query"
      "\n------------BOUNDARY\n";
  const auto body = upload_body("a.txt", bytes("1234567"));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->size(), 313u);
  EXPECT_EQ(std::string(body->begin(), body->end()), expected);
}

TEST(FileUploadBody, TheTokenAndHeaderBreakingNamesAreRefused) {
  const std::string token(kBoundary);
  struct Case {
    std::string name;
    std::string data;
    bool refused;
  };
  for (const Case& c : std::vector<Case>{
           {token, "", true},
           {"a" + token + "b", "x", true},
           {"a.txt", "data" + token, true},
           {"a.txt", token + "data", true},
           {"a\".txt", "x", true},
           {"a\r.txt", "x", true},
           {"a\n.txt", "x", true},
           // Shorter than the token, or the token cut short: never refused.
           {"a.txt", std::string(19, '-'), false},
           {"a.txt", token.substr(0, 19), false},
           {"a.txt", "data" + token.substr(1), false},
           {"", "", false},
       }) {
    EXPECT_EQ(!upload_body(c.name, bytes(c.data)).has_value(), c.refused) << c.name << " / " << c.data;
  }
}

TEST(FileUploadBody, ARealMovieSitsWholeInItsBody) {
  const std::string path = std::string(OSTREL_FIXTURES_DIR) + "/real/load_movies/external.swf";
  const auto file = base::read_file_bounded(path, 1 << 20);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->size(), 596u);
  const auto data = bytes(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  const auto body = upload_body("external.swf", data);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->size(), 916u);
  // The data follows the content type's blank line and precedes the third separator.
  const std::string text(body->begin(), body->end());
  const std::size_t start = text.find("octet-stream\n\n") + 14;
  EXPECT_TRUE(std::equal(data.begin(), data.end(), body->begin() + static_cast<std::ptrdiff_t>(start)));
  EXPECT_EQ(text.substr(start + data.size(), 22), "\n------------BOUNDARY\n");
}

}  // namespace
}  // namespace kestrune::file_upload

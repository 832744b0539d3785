/*
 * Checks the two textual forms of a loader error, the message for readers and the debug form that
 * spells out the variant with its arguments. One table pairs constructed errors with both expected
 * strings, and one loop compares them.
 */
#include <gtest/gtest.h>

#include "core/loader/error.hpp"

namespace kestrune::loader {
namespace {

TEST(LoaderError, TextsAndDebugForms) {
  struct Case {
    Error error;
    const char* text;
    const char* debug;
  };
  // The forms differ in what they keep: an invalid bitmap's message drops the detail "bad
  // huffman", which shows up in the debug form. Strings are quoted there, numbers and booleans are
  // not.
  const Case cases[] = {
      {Error::cancelled(), "Load cancelled", "Cancelled"},
      {Error::http_not_ok("http://h/a", 404, true, 12), "HTTP Status is not OK: http://h/a status: 404 redirected: true length: 12",
       "HttpNotOk(\"http://h/a\", 404, true, 12)"},
      {Error::blocked_host("h"), "Blocked host: h", "BlockedHost(\"h\")"},
      {Error::invalid_bitmap("bad huffman"), "Invalid bitmap", "InvalidBitmap(\"bad huffman\")"},
      // The type found comes first, the one expected second.
      {Error::unexpected_data(ContentType::Swf, ContentType::Png), "Unexpected content of type PNG, expected SWF",
       "UnexpectedData(Swf, Png)"},
      {Error::fetch_error("x"), "Could not fetch: x", "FetchError(\"x\")"},
      {Error::io_error("No such file"), "System I/O error: No such file", "IoError(\"No such file\")"},
      {Error::parse_int_error("invalid digit"), "Cannot parse integer value: invalid digit",
       "ParseIntError(\"invalid digit\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.text(), c.text);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

}  // namespace
}  // namespace kestrune::loader

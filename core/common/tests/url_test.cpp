/*
 * Checks URL handling mostly by comparing serialised texts, so a wrong split and a wrong rebuild
 * both show up. The set_host and file path cases start from what parse_absolute returns, which
 * makes a parsing failure spread to them. Refusals come back as an error value, a false or an
 * empty optional, and the tables mix them with the accepted forms. The last tests cover queries:
 * pairs decoded from a form body, and a query appended to a URL in place.
 */
#include <gtest/gtest.h>

#include "common/url.hpp"

namespace kestrune::url {
namespace {

TEST(Url, ParsesTheParts) {
  // The outer spaces are dropped, and scheme and host are lower-cased. In the path "." vanishes
  // and ".." takes "b" with it, so /a/./b/../c becomes /a/c.
  auto parsed = parse_absolute("  HTTP://user@Example.ORG:8080/a/./b/../c?q=1#f  ");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->scheme, "http");
  EXPECT_EQ(parsed->userinfo, "user");
  EXPECT_EQ(parsed->host, "example.org");
  EXPECT_EQ(parsed->port, "8080");
  EXPECT_EQ(parsed->path, "/a/c");
  EXPECT_EQ(parsed->query, "q=1");
  EXPECT_EQ(parsed->fragment, "f");
  EXPECT_EQ(parsed->text(), "http://user@example.org:8080/a/c?q=1#f");
  // A URL with a host gets "/" for an empty path, while mailto has no host part and its text stays
  // as it was.
  EXPECT_EQ(parse_absolute("http://h").value().text(), "http://h/");
  EXPECT_EQ(parse_absolute("mailto:a@b").value().text(), "mailto:a@b");
  // Neither a trailing control character nor an empty first segment changes
  // the URL when its text is read back.
  EXPECT_EQ(parse_absolute("x:/a\x01?q").value().text(), "x:/a%01?q");
  EXPECT_EQ(parse_absolute("x:/.//h").value().text(), "x:/.//h");
}

TEST(Url, OriginsKeepOnlyAPortOtherThanTheDefault) {
  struct Case {
    const char* text;
    std::optional<std::string> origin;
  };
  // Ports compare by number: 0080 is 80, the http default, and drops out, while 8443 and 2121
  // stay. The data, file and mailto URLs have no origin, which is nullopt and not an empty text.
  const Case cases[] = {
      {"https://Example.org:8443/a/b?q#f", "https://example.org:8443"},
      {"https://example.org:443/a", "https://example.org"},
      {"http://example.org:0080/", "http://example.org"},
      {"ftp://h:2121/", "ftp://h:2121"},
      {"data:text/html,hello", std::nullopt},
      {"file:///tmp/a.swf", std::nullopt},
      {"mailto:a@b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_absolute(c.text).value().origin_text(), c.origin) << c.text;
}

TEST(Url, ErrorsAreTexts) {
  struct Case {
    const char* text;
    std::string_view error;
  };
  for (const Case c : {Case{"a.txt", kRelativeWithoutBase}, Case{"", kRelativeWithoutBase},
                       Case{"1http://h/", kRelativeWithoutBase}, Case{"http://", kEmptyHost}, Case{"https://user@:80/", kEmptyHost},
                       Case{"http://h:port/", kInvalidPort}, Case{"http://h:70000/", kInvalidPort},
                       Case{"http://a b/", kInvalidHost}}) {
    auto parsed = parse_absolute(c.text);
    // The assertion has to come first, since error() on a result that holds a value is undefined.
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

TEST(Url, JoinsReferences) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  };
  for (const Case c : {Case{"file:///a/b/", "c.swf", "file:///a/b/c.swf"}, Case{"file:///a/b/", "../c", "file:///a/c"},
                       Case{"file:///a/b/", "../../../c", "file:///c"}, Case{"file:///a/b/", "/x?q=1", "file:///x?q=1"},
                       Case{"http://h/p/q?z", "r", "http://h/p/r"}, Case{"http://h/p/q?z", "#f", "http://h/p/q?z#f"},
                       Case{"http://h/p/q?z", "?y", "http://h/p/q?y"}, Case{"http://h/p", "//other/x", "http://other/x"},
                       Case{"file:///a/", "HTTP://h/", "http://h/"}}) {
    auto joined = join(c.base, c.reference);
    ASSERT_TRUE(joined) << c.reference << ": " << joined.error();
    EXPECT_EQ(joined->text(), c.expected) << c.reference;
  }
  // mailto:x has no path hierarchy to resolve against. An empty base gets the error that parsing
  // it alone would give.
  EXPECT_EQ(join("mailto:x", "y").error(), kCannotBeABase);
  EXPECT_EQ(join("", "y").error(), kRelativeWithoutBase);
}

TEST(Url, SetHost) {
  Url url = parse_absolute("http://a.example/x").value();
  ASSERT_TRUE(url.set_host("B.example"));
  EXPECT_EQ(url.text(), "http://b.example/x");
  // A refused host is reported as false: a slash would end the host early, an http URL needs a
  // host, and mailto:x has none to replace.
  EXPECT_FALSE(url.set_host("a/b"));
  EXPECT_FALSE(url.set_host(""));
  Url opaque = parse_absolute("mailto:x").value();
  EXPECT_FALSE(opaque.set_host("h"));
}

TEST(Url, FilePaths) {
  EXPECT_EQ(from_file_path("/tmp/a b")->text(), "file:///tmp/a%20b");
  EXPECT_EQ(from_file_path("relative"), std::nullopt);
  EXPECT_EQ(to_file_path(parse_absolute("file:///tmp/a%20b?q#f").value()), "/tmp/a b");
  // localhost names this machine and is accepted as an empty host is; another host has no local
  // path.
  EXPECT_EQ(to_file_path(parse_absolute("file://localhost/x").value()), "/x");
  EXPECT_EQ(to_file_path(parse_absolute("file://host/x").value()), std::nullopt);
  // The escape would decode to a NUL, which cuts a path short once it is passed on as a C string.
  EXPECT_EQ(to_file_path(parse_absolute("file:///x%00y").value()), std::nullopt);
  EXPECT_EQ(to_file_path(parse_absolute("http://h/x").value()), std::nullopt);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Empty pieces between "&" are skipped, and only the first "=" splits, so x=1=2 gives the value
// 1=2. A "%" without two hex digits after it stays as written.
TEST(Url, FormPairsFollowTheUrlStandard) {
  const struct {
    std::string_view body;
    Pairs pairs;
  } cases[] = {
      {"a=1&&b=2&c", {{"a", "1"}, {"b", "2"}, {"c", ""}}},
      {"x=1=2", {{"x", "1=2"}}},
      {"a+b=c%20d", {{"a b", "c d"}}},
      {"n=caf%C3%A9", {{"n", "caf\xC3\xA9"}}},
      // Escaped bytes are UTF-8 only: a lone E9, a cut sequence and a
      // surrogate's encoding each give U+FFFD, the byte after a cut is kept.
      {"n=caf%E9", {{"n", "caf\xEF\xBF\xBD"}}},
      {"n=%E2%82x", {{"n", "\xEF\xBF\xBDx"}}},
      {"n=%ED%A0%80", {{"n", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {"n=%F0%9F%98%80%", {{"n", "\xF0\x9F\x98\x80%"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_form_pairs(c.body), c.pairs) << c.body;
}

TEST(Url, FormPairsCanStopEarly) {
  Pairs seen;
  for_each_form_pair("a=1&b=2&c=3", [&](std::string name, std::string value) {
    seen.emplace_back(std::move(name), std::move(value));
    // The return value says whether to go on: after the second pair 2 < 2 is false, so c=3 is
    // never delivered.
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (Pairs{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
// Data joins the query with one separator: none is doubled after a query
// that already ends in one, and none is left out after one that does not.
TEST(Url, AppendedQueriesGetOneSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"page", "page?a=1"},
      {"page?x=2", "page?x=2&a=1"},
      {"page?", "page?a=1"},
      {"page?x=2&", "page?x=2&a=1"},
  };
  for (const auto& [url, joined] : cases) {
    std::string text = url;
    // The loop variable url does not hide the namespace here, because the lookup of a name before
    // "::" ignores variables.
    url::append_query(text, "a=1");
    EXPECT_EQ(text, joined) << url;
  }
}

}  // namespace kestrune::url

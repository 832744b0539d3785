/*
 * Pins down the logging rules: which records a filter lets through, that a dropped record costs no
 * formatting, where records end up, and how spans prefix messages. A table drives the filter by
 * itself. The other tests mostly log through the free functions and read the result back from a
 * scoped capture or a file. Captures nest, with the innermost one receiving, while the file test
 * changes the filter through a free function and so has to set it again before it ends.
 */
#include "base/log.hpp"
#include "base/log_span.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using base::log::Filter;
using base::log::Level;

struct FilterCase {
  const char* filter;
  const char* target;
  Level level;
  bool passes;
};

// googletest finds this by argument-dependent lookup and uses it to describe a failing row;
// without it the row would print as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* out) {
  *out << "'" << c.filter << "' " << c.target << " level " << static_cast<int>(c.level);
}

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, DecidesPerTargetAndLevel) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(Filter::parse(c.filter).enabled(c.target, c.level), c.passes)
      << "filter '" << c.filter << "' target '" << c.target << "'";
}

// With "warn,kestrune_core::player=debug", player::tick falls under the player directive because
// "::" follows the prefix. playerx merely shares the letters, so it falls back to warn and its
// Debug record is refused. An empty filter passes Error but not Warn, and a bare target name
// passes even Trace.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTable,
    ::testing::Values(
        FilterCase{"", "morvath_core::app", Level::Error, true},
        FilterCase{"", "morvath_core::app", Level::Warn, false},
        FilterCase{"info", "morvath_core::app", Level::Info, true},
        FilterCase{"info", "morvath_core::app", Level::Debug, false},
        FilterCase{"warn,kestrune_core::player=debug", "kestrune_core::player", Level::Debug, true},
        FilterCase{"warn,kestrune_core::player=debug", "kestrune_core::player::tick", Level::Debug, true},
        FilterCase{"warn,kestrune_core::player=debug", "kestrune_core::player", Level::Trace, false},
        FilterCase{"warn,kestrune_core::player=debug", "kestrune_core::playerx", Level::Debug, false},
        FilterCase{"warn,kestrune_core::player=debug", "kestrune_core::loader", Level::Info, false},
        FilterCase{"warn,kestrune_core::player=debug", "kestrune_core::loader", Level::Warn, true},
        // The longest matching directive wins, whatever the order.
        FilterCase{"kestrune_core::player=trace,kestrune_core=error", "kestrune_core::player", Level::Trace, true},
        FilterCase{"kestrune_core=error,kestrune_core::player=off", "kestrune_core::player", Level::Error, false},
        FilterCase{"off", "anything", Level::Error, false},
        FilterCase{"morvath_core", "morvath_core::timing", Level::Trace, true},
        FilterCase{"INFO", "x", Level::Info, true},
        // Malformed directives are ignored; the rest still applies.
        FilterCase{"=debug,x=loud,info", "x", Level::Info, true},
        FilterCase{"=debug,x=loud,info", "x", Level::Debug, false}));

// A value that counts how often it is formatted.
struct Counted {
  // A pointer, so that copies made on the way to the formatter still count into the test's own
  // variable.
  int* count;
};

}  // namespace

// A specialization must sit in a namespace that encloses fmt, so the unnamed namespace is closed
// around it. Deriving from the int formatter supplies the parsing of "{}".
template <>
struct fmt::formatter<Counted> : fmt::formatter<int> {
  auto format(const Counted& value, fmt::format_context& context) const {
    // Counting comes before formatting, so the first formatted text reads 1, not 0.
    ++*value.count;
    return fmt::formatter<int>::format(*value.count, context);
  }
};

namespace {

TEST(Log, FilteredRecordIsNeverFormatted) {
  base::log::Capture capture("warn");
  int count = 0;
  base::log::debug("kestrune_core::player", "value {}", Counted{&count});
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(capture.records().empty());
  base::log::warn("kestrune_core::player", "value {}", Counted{&count});
  EXPECT_EQ(count, 1);
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message, "value 1");
}

TEST(Log, CaptureRecordsTargetLevelAndText) {
  base::log::Capture capture;
  base::log::info("morvath_core::timing", "Created player in {} ms", 12);
  base::log::error("morvath_core::app", "Exiting: {}", "key press");
  EXPECT_TRUE(capture.contains("morvath_core::timing", Level::Info, "Created player in 12 ms"));
  EXPECT_TRUE(capture.contains("morvath_core::app", Level::Error, "Exiting: key press"));
  // The text was logged by app at Error, so asking for it at Info, or under the timing target,
  // must fail.
  EXPECT_FALSE(capture.contains("morvath_core::app", Level::Info, "Exiting"));
  EXPECT_FALSE(capture.contains("morvath_core::timing", Level::Info, "Exiting"));
  capture.clear();
  EXPECT_TRUE(capture.records().empty());
}

TEST(Log, InnermostCaptureTakesTheRecords) {
  base::log::Capture outer;
  {
    base::log::Capture inner("error");
    base::log::error("a", "inner");
    base::log::info("a", "dropped by the inner filter");
    EXPECT_EQ(inner.records().size(), 1u);
  }
  // The inner capture is gone, so the outer one receives again. It ends with a single record,
  // which shows that what the inner filter dropped was not handed outward.
  base::log::info("a", "outer");
  ASSERT_EQ(outer.records().size(), 1u);
  EXPECT_EQ(outer.records()[0].message, "outer");
}

TEST(Log, RecordsInsideAnEnteredSpanCarryItsName) {
  // render=debug also covers render::mesh, so both render spans are entered, while app stays at
  // error.
  base::log::Capture capture("error,render=debug");
  {
    base::log::Span outer("render", Level::Debug, "outer");
    base::log::Span quiet("app", Level::Debug, "quiet");  // debug is off for app: not entered
    EXPECT_TRUE(outer.entered());
    EXPECT_FALSE(quiet.entered());
    {
      base::log::Span inner("render::mesh", Level::Debug, "inner");
      // The prefix follows the spans entered at this moment, not the record's target: an app
      // record still gets "outer:inner: ".
      base::log::error("app", "nested");
    }
    base::log::error("app", "outside the inner one");
  }
  base::log::error("app", "after");
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message, "outer:inner: nested");
  EXPECT_EQ(records[1].message, "outer: outside the inner one");
  EXPECT_EQ(records[2].message, "after");
}

TEST(Log, FileThatCannotBeCreatedReportsTheSystemError) {
  // A returned value means failure. The parent folder does not exist and is not created on demand.
  auto failure = base::log::log_to_file(::testing::TempDir() + "ostrel-missing-folder/log.txt");
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("No such file or directory"), std::string::npos) << *failure;
}

TEST(Log, FileReceivesRecordsWithTarget) {
  std::string path = ::testing::TempDir() + "ostrel_log_test.txt";
  ASSERT_FALSE(base::log::log_to_file(path).has_value());
  base::log::set_filter(Filter::parse("info"));
  base::log::info("morvath_core::app", "to the file");
  base::log::debug("morvath_core::app", "filtered");
  {
    // The span is at Info, the level the filter lets through, so it is entered and its name
    // reaches the file.
    base::log::Span span("morvath_core::app", Level::Info, "drawing");
    base::log::info("morvath_core::app", "inside");
  }
  // Leaves a strict filter behind, so later tests in the same process do not inherit info.
  base::log::set_filter(Filter::parse("error"));
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("morvath_core::app] to the file"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("filtered"), std::string::npos);
  EXPECT_NE(text.str().find("morvath_core::app] drawing: inside"), std::string::npos) << text.str();
  std::remove(path.c_str());
}

TEST(Log, ColorStyleWords) {
  EXPECT_EQ(base::log::parse_color_style("always"), base::log::ColorStyle::Always);
  EXPECT_EQ(base::log::parse_color_style("never"), base::log::ColorStyle::Never);
  EXPECT_EQ(base::log::parse_color_style("auto"), base::log::ColorStyle::Auto);
  // An unknown word falls back to Auto instead of reporting an error.
  EXPECT_EQ(base::log::parse_color_style("purple"), base::log::ColorStyle::Auto);
}

}  // namespace

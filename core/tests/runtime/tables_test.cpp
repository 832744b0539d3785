/*
 * Pins down lookup and matching rules with tables of inputs and expected results: API versions,
 * languages, host patterns and the fscommand URL prefix. The table tests call stateless functions,
 * and failures print the input that caused them. The provider tests instead pass commands through
 * an ExternalInterface to a recording provider, then check both what the provider received and
 * what was logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/runtime/api_version.hpp"
#include "core/runtime/compatibility_rules.hpp"
#include "core/runtime/external_interface.hpp"
#include "core/runtime/i18n.hpp"

namespace kestrune {
namespace {

TEST(ApiVersion, Table) {
  struct Case {
    std::uint8_t swf_version;
    std::uint8_t runtime;
    std::uint8_t api;
  };
  // For version 9 both runtimes give 0, while from 10 on the runtime changes the result: 10 gives
  // 7 or 8. Versions above 40 share its row, so 255 gives 68 and 69 just as 40 does.
  for (const Case c :
       {Case{9, 0, 0}, Case{9, 1, 0}, Case{10, 0, 7}, Case{10, 1, 8}, Case{11, 0, 10}, Case{11, 1, 11}, Case{12, 0, 12},
        Case{39, 0, 66}, Case{40, 0, 68}, Case{40, 1, 69}, Case{255, 0, 68}, Case{255, 1, 69}}) {
    // The casts in the message matter because a std::uint8_t is streamed as a character, not as a
    // number.
    EXPECT_EQ(avm2::api_version_for(c.swf_version, c.runtime), c.api)
        << "version " << int(c.swf_version) << " runtime " << int(c.runtime);
  }
}

TEST(Language, FromCode) {
  struct Case {
    const char* code;
    Language language;
  };
  // An unknown code such as "xx" falls back to English, but "und" and empty text stay
  // Undetermined. Chinese is Traditional for "zh-TW" and Simplified for the other forms here,
  // including the one with a script subtag. "EN" expects English, which the fallback would give as
  // well, so that row alone doesn't prove that case is ignored.
  for (const Case c :
       {Case{"en-US", Language::English}, Case{"xx", Language::English}, Case{"und", Language::Undetermined},
        Case{"zh-TW", Language::TraditionalChinese}, Case{"zh-CN", Language::SimplifiedChinese},
        Case{"zh-Hant-TW", Language::SimplifiedChinese}, Case{"zh", Language::SimplifiedChinese},
        Case{"de", Language::German}, Case{"pt-BR", Language::Portuguese}, Case{"ja_JP", Language::Japanese},
        Case{"fil", Language::English}, Case{"", Language::Undetermined}, Case{"EN", Language::English},
        Case{"sv", Language::Swedish}}) {
    EXPECT_EQ(i18n::language_from_code(LanguageIdentifier::parse(c.code)), c.language) << c.code;
  }
}

TEST(Language, ParseSplitsTheSubtags) {
  // The fields are language, script, region and variants, in that order. Subtags are told apart by
  // shape: "419" is taken as a region, although it is digits and no script comes before it.
  EXPECT_EQ(LanguageIdentifier::parse("zh-Hant-TW-variant"), (LanguageIdentifier{"zh", "Hant", "TW", {"variant"}}));
  EXPECT_EQ(LanguageIdentifier::parse("es-419"), (LanguageIdentifier{"es", std::nullopt, "419", {}}));
  // Text that can't be a language still parses, with "und" in its place, so callers get an
  // identifier and no error.
  EXPECT_EQ(LanguageIdentifier::parse("1234").language, "und");
}

TEST(HostMatching, Table) {
  struct Case {
    const char* pattern;
    const char* host;
    bool matches;
  };
  // A leading "*." matches the bare domain as well as subdomains of any depth, so "*.x.y" accepts
  // both "x.y" and "v.w.x.y". A star in the middle is an ordinary character: "a.*.y" matches only
  // itself. Without a star the whole host must be equal, apart from case.
  for (const Case c : {Case{"*.x.y", "x.y", true}, Case{"*.x.y", "w.x.y", true}, Case{"*.x.y", "v.w.x.y", true},
                       Case{"*.x.y", "x.z", false}, Case{"a.*.y", "a.b.y", false}, Case{"a.*.y", "a.*.y", true},
                       Case{"X.Y", "x.y", true}, Case{"x.y", "X.Y", true}, Case{"x.y", "w.x.y", false},
                       Case{"w.x.y", "x.y", false}, Case{"x.y", "x.yy", false}, Case{"*", "anything.at.all", true}}) {
    EXPECT_EQ(compatibility_rules::host_matches(c.pattern, c.host), c.matches) << c.pattern << " ~ " << c.host;
  }
}

// The interface takes ownership of the provider, so the calls are recorded in a vector owned by
// the test. That vector must outlive the provider.
class RecordingFsCommands final : public FsCommandProvider {
public:
  explicit RecordingFsCommands(std::vector<std::pair<std::string, std::string>>* seen) : seen_(seen) {}
  bool on_fs_command(std::string_view command, std::string_view arguments) override {
    seen_->emplace_back(command, arguments);
    // The result depends on the command, so one provider can drive both the handled and the
    // unhandled path.
    return command == "handled";
  }

private:
  std::vector<std::pair<std::string, std::string>>* seen_;
};

TEST(FsCommand, UrlPrefix) {
  using wstr::WStr;
  const auto command = ExternalInterface::fs_command_of(WStr::from_latin1("FSCommand:quit"));
  ASSERT_TRUE(command);
  EXPECT_TRUE(command->eq(WStr::from_latin1("quit")));
  // A bare prefix is still a command, with an empty name. The result therefore has to be tested
  // for presence, not for emptiness.
  const auto empty = ExternalInterface::fs_command_of(WStr::from_latin1("fscommand:"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->is_empty());
  // The full prefix has 10 units, and it must stand at the very start, as the next line shows.
  EXPECT_FALSE(ExternalInterface::fs_command_of(WStr::from_latin1("fscomman:")));  // 9 units
  EXPECT_FALSE(ExternalInterface::fs_command_of(WStr::from_latin1("http://fscommand:")));
}

TEST(FsCommand, ReachesTheProviderAndUnhandledOnesAreLogged) {
  using wstr::WStr;
  std::vector<std::pair<std::string, std::string>> seen;
  ExternalInterface external(std::make_unique<RecordingFsCommands>(&seen), nullptr);
  // A provider for fscommands alone doesn't make the external interface available.
  EXPECT_FALSE(external.available());
  base::log::Capture capture("warn");
  const auto command = ExternalInterface::fs_command_of(WStr::from_latin1("FSCommand:quit"));
  external.invoke_fs_command(*command, WStr::from_latin1("true"));
  external.invoke_fs_command(WStr::from_latin1("handled"), WStr::from_latin1(""));
  // Unpaired surrogates reach the host replaced.
  const std::u16string lone = u"a\xD800";
  external.invoke_fs_command(WStr::from_wide(std::u16string_view(lone)), WStr::from_latin1(""));
  // Stops the test here if a call is missing, because the lines below index into the vector.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::pair<std::string, std::string>{"quit", "true"}));
  // EF BF BD is U+FFFD in UTF-8, the replacement for the lone surrogate, which has no UTF-8 form
  // of its own.
  EXPECT_EQ(seen[2].first, "a\xEF\xBF\xBD");
  EXPECT_TRUE(capture.contains("kestrune_core::external", base::log::Level::Warn, "Unhandled FSCommand: quit"));
  EXPECT_FALSE(capture.contains("kestrune_core::external", base::log::Level::Warn, "Unhandled FSCommand: handled"));
}

TEST(FsCommand, NullProviderHandlesNothing) { EXPECT_FALSE(NullFsCommandProvider().on_fs_command("quit", "true")); }

}  // namespace
}  // namespace kestrune

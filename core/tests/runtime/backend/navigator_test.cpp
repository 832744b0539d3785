#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/testing/fatal.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

Request get_request(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

std::string fetch_error(NullNavigatorBackend& navigator, const std::string& url) {
  auto result = navigator.fetch(get_request(url))();
  EXPECT_FALSE(result) << url;
  return result ? std::string() : result.error().message;
}

// A temporary folder with `movie.swf` in it and a secret file beside it.
class NullNavigatorFiles : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / fs::path("kestrune_navigator_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "base" / "sub");
    std::ofstream(root_ / "base" / "movie.swf", std::ios::binary) << std::string(5000, 'x');
    std::ofstream(root_ / "base" / "sub" / "data.txt") << "a=1";
    std::ofstream(root_ / "secret.txt") << "secret";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string base() const { return (root_ / "base").string(); }
  fs::path root_;
};

TEST(NullNavigator, NonLocalUrlsCannotBeFetched) {
  NullNavigatorBackend navigator;
  EXPECT_EQ(fetch_error(navigator, "http://x/y"), "NullNavigatorBackend can't fetch non-local URL http://x/y");
}

TEST(NullNavigator, WithoutABasePathNoFileIsRead) {
  NullNavigatorBackend navigator;
  EXPECT_EQ(fetch_error(navigator, "file:///etc/passwd"),
            "NullNavigatorBackend can't fetch file outside its base path: file:///etc/passwd");
  // A relative URL has nothing to resolve against.
  EXPECT_EQ(fetch_error(navigator, "movie.swf"), "Invalid URL movie.swf: relative URL without a base");
}

TEST_F(NullNavigatorFiles, RelativeUrlReadsTheFileBelowTheBase) {
  NullNavigatorBackend navigator(base());
  auto response = navigator.fetch(get_request("movie.swf"))();
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->status, 0);
  EXPECT_FALSE(response->redirected);
  EXPECT_TRUE(response->url.ends_with("/base/movie.swf"));
  auto first = response->body->next_chunk();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 4096u);  // read in pieces
  auto rest = read_whole_body(*response->body);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->size(), 5000u - 4096u);

  auto nested = navigator.fetch(get_request("sub/./data.txt"))();
  ASSERT_TRUE(nested);
  EXPECT_EQ(read_whole_body(*nested->body).value(), (std::vector<std::uint8_t>{'a', '=', '1'}));
}

TEST_F(NullNavigatorFiles, FilesOutsideTheBaseAreRefused) {
  NullNavigatorBackend navigator(base());
  for (const std::string& url :
       {std::string("../secret.txt"), std::string("sub/../../secret.txt"), "file://" + (root_ / "secret.txt").string(),
        std::string("file:///etc/passwd"), std::string("%2e%2e/secret.txt")}) {
    auto result = navigator.fetch(get_request(url))();
    if (result) {
      // A percent-encoded dot stays a name, so the file is not found.
      EXPECT_FALSE(read_whole_body(*result->body)) << url;
      continue;
    }
    EXPECT_NE(result.error().message.find("outside its base path"), std::string::npos) << url;
  }
}

TEST_F(NullNavigatorFiles, MissingFileFailsOnTheFirstRead) {
  NullNavigatorBackend navigator(base());
  auto response = navigator.fetch(get_request("missing.swf"))();
  ASSERT_TRUE(response);
  EXPECT_FALSE(response->body->next_chunk());
}

TEST(NullNavigator, BlankTargetIsNormalized) {
  class Recorder final : public NullNavigatorBackend {
  public:
    void navigate(const std::string&, const std::string& target, const std::optional<NavigationVariables>&) override {
      targets.push_back(target);
    }
    std::vector<std::string> targets;
  };
  Recorder navigator;
  for (const char* target : {"BLANK", "_BLANK", "_blank", "blank", "_Blank", "_self", "blanks", "__blank", ""}) {
    navigator.navigate_to_url("http://x/", target, std::nullopt);
  }
  EXPECT_EQ(navigator.targets, (std::vector<std::string>{"_blank", "_blank", "_blank", "_blank", "_blank", "_self",
                                                         "blanks", "__blank", ""}));
}

TEST(NullNavigator, SpawnedTasksNeverRun) {
  NullNavigatorBackend navigator;
  bool ran = false;
  navigator.spawn_future([&ran] { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(NullNavigator, SocketConnectionFailsAtOnce) {
  NullNavigatorBackend navigator;
  Sockets sockets;
  const SocketHandle handle = sockets.add(SocketEntry{});
  navigator.connect_socket("localhost", 80, std::chrono::milliseconds(100), handle, sockets.channel().sender());
  auto action = sockets.channel().try_receive();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->kind, SocketAction::Kind::Connect);
  EXPECT_EQ(action->handle, handle);
  EXPECT_EQ(action->state, ConnectionState::Failed);
}

TEST(NullNavigatorDeathTest, SendingOnAClosedChannelIsFatal) {
  std::optional<SocketActionChannel> channel(std::in_place);
  const auto sender = channel->sender();
  channel.reset();
  OSTREL_EXPECT_FATAL(sender.send(SocketAction{}), "working channel send");
}

TEST(Sockets, CloseAllEmptiesTheTable) {
  Sockets sockets;
  sockets.close_all();  // none: nothing happens
  int released = 0;
  sockets.add(SocketEntry{[&released] { ++released; }});
  sockets.add(SocketEntry{[&released] { ++released; }});
  sockets.close_all();
  EXPECT_EQ(released, 2);
  EXPECT_EQ(sockets.size(), 0u);
}

TEST(NavigatorUrls, ResolveAndFilePaths) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  };
  for (const Case c : {Case{"file:///a/b/", "c.swf", "file:///a/b/c.swf"}, Case{"file:///a/b/", "../c", "file:///a/c"},
                       Case{"file:///a/b/", "../../../c", "file:///c"}, Case{"file:///a/b/", "/x?q=1", "file:///x?q=1"},
                       Case{"http://h/p/q", "r", "http://h/p/r"}, Case{"file:///a/", "HTTP://h/", "http://h/"}}) {
    EXPECT_EQ(navigator::resolve(c.base, c.reference).value(), c.expected) << c.reference;
  }
  EXPECT_EQ(navigator::parse_file_url("/tmp/a b"), "file:///tmp/a%20b");
  EXPECT_EQ(navigator::parse_file_url("relative"), std::nullopt);
  EXPECT_EQ(navigator::file_url_to_path("file:///tmp/a%20b"), "/tmp/a b");
  EXPECT_EQ(navigator::file_url_to_path("file://host/x"), std::nullopt);
  EXPECT_EQ(navigator::file_url_to_path("file:///x%00y"), std::nullopt);
}

}  // namespace
}  // namespace kestrune

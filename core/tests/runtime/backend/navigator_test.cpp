/*
 * Checks how two navigator backends fetch files, open pages, take tasks and refuse sockets, and
 * how the URL helpers turn paths into URLs and back. A fetch helper builds a request and polls the
 * answer once, since local work must be finished by the first poll; the body is polled the same
 * way. A fetch can succeed for a file that cannot be opened, so some errors show only when the
 * body or length is asked for. Tests that need real files share a fixture that makes a folder
 * before each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "core/runtime/backend/local_navigator.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

Request get_request(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

// Polls once and never waits. An unfinished fetch is recorded as a test failure and replaced by a
// cancelled error, so the caller still gets a result it can inspect.
FetchResult fetch_now(NavigatorBackend& navigator, const std::string& url) {
  auto result = navigator.fetch(get_request(url)).poll();
  if (!result) ADD_FAILURE() << "a local fetch waits: " << url;
  return result ? std::move(*result) : std::unexpected(FetchFailure{url, loader::Error::cancelled()});
}

// If the fetch succeeds against expectation, this records a failure and returns an empty string,
// which then also fails the caller's text comparison.
std::string fetch_error(NavigatorBackend& navigator, const std::string& url) {
  auto result = fetch_now(navigator, url);
  EXPECT_FALSE(result) << url;
  return result ? std::string() : result.error().error.text();
}

// The poll result is dereferenced unchecked, so the body has to be complete at the first poll.
base::Result<Bytes, loader::Error> whole_body(FetchResponse& response) { return *response.body().poll(); }

// A temporary folder with `movie.swf` in it and a secret file beside it.
class NavigatorFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / fs::path("kestrune_navigator_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "base" / "sub");
    // One byte more than a full chunk of 4096, so that reading it takes a second chunk.
    std::ofstream(root_ / "base" / "movie.swf", std::ios::binary) << std::string(4097, 'x');
    std::ofstream(root_ / "base" / "sub" / "f.txt") << "a=1";
    // Opening the stream is enough to create the file, which stays at zero bytes.
    std::ofstream(root_ / "base" / "empty.txt");
    std::ofstream(root_ / "secret.txt") << "secret";
  }
  // remove_all deletes symbolic links themselves and does not follow them, so the targets of links
  // made by a test are left alone.
  void TearDown() override { fs::remove_all(root_); }
  std::string base() const { return (root_ / "base").string(); }
  fs::path root_;
};

TEST(NullNavigator, NonLocalUrlsCannotBeFetched) {
  NullNavigatorBackend navigator;
  EXPECT_EQ(fetch_error(navigator, "http://x/y"), "Could not fetch: NullNavigatorBackend can't fetch non-local URL http://x/y");
  // The failure carries the URL as a separate field besides naming it in the text.
  EXPECT_EQ(fetch_now(navigator, "http://x/y").error().url, "http://x/y");
}

TEST(NullNavigator, WithoutABasePathNoFileIsRead) {
  NullNavigatorBackend navigator;
  // The refusal comes from the fetch itself, before any body is read.
  EXPECT_EQ(fetch_error(navigator, "file:///etc/passwd"),
            "Could not fetch: NullNavigatorBackend can't fetch file outside its base path: file:///etc/passwd");
  // A relative URL has nothing to resolve against.
  EXPECT_EQ(fetch_error(navigator, "a.txt"), "Could not fetch: Invalid URL a.txt: relative URL without a base");
  // When resolving fails there is no absolute URL, so the failure reports the text as it was
  // requested.
  EXPECT_EQ(fetch_now(navigator, "a.txt").error().url, "a.txt");
}

// File URLs that name no path of this machine: another host's file, and a
// path holding a NUL, which no open could take as written.
TEST_F(NavigatorFiles, FileUrlsWithoutALocalPathAreRefused) {
  NullNavigatorBackend navigator(base());
  // The %00 in the second URL decodes to the NUL byte.
  for (const std::string url : {"file://otherhost/etc/hostname", "file:///tmp/a%00b"}) {
    EXPECT_EQ(fetch_error(navigator, url), "Could not fetch: Unable to create path out of URL " + url);
  }
}

TEST_F(NavigatorFiles, RelativeUrlReadsTheFileBelowTheBase) {
  NullNavigatorBackend navigator(base());
  // The expected URL below is built from the canonical folder, because the temporary folder may
  // itself be reached through a link.
  auto response = fetch_now(navigator, "sub/f.txt?x=1#frag");
  ASSERT_TRUE(response) << response.error().error.text();
  // The query stays in the URL and takes no part in the path.
  EXPECT_EQ((*response)->url(), *navigator::parse_file_url(fs::canonical(base()).string() + "/sub/f.txt") + "?x=1#frag");
  // No HTTP exchange takes place for a file, so the status is 0 rather than 200.
  EXPECT_EQ((*response)->status(), 0);
  EXPECT_FALSE((*response)->redirected());
  EXPECT_EQ((*response)->declared_encoding(), std::nullopt);
  EXPECT_EQ(whole_body(**response).value(), (Bytes{'a', '=', '1'}));
}

TEST_F(NavigatorFiles, ChunksAreAtMost4096Bytes) {
  NullNavigatorBackend navigator(base());
  auto response = fetch_now(navigator, "movie.swf");
  ASSERT_TRUE(response);
  // The length is known before the first chunk has been read.
  EXPECT_EQ((*response)->length_hint().value(), 4097u);
  std::vector<std::size_t> sizes;
  while (true) {
    auto chunk = (*response)->read_chunk().poll();
    // Three layers are unpacked here: whether the poll finished, whether the read worked, and
    // whether there was a chunk. Only the first two are failures.
    ASSERT_TRUE(chunk && *chunk);
    // An empty innermost value marks the end of the body.
    if (!**chunk) break;
    sizes.push_back((**chunk)->size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 1}));
  auto empty = fetch_now(navigator, "empty.txt");
  // An empty file reports the end at once; it does not yield a chunk of size zero first.
  EXPECT_EQ((*empty)->read_chunk().poll()->value(), std::nullopt);
}

TEST_F(NavigatorFiles, MissingFileFailsOnlyWhenRead) {
  NullNavigatorBackend navigator(base());
  auto response = fetch_now(navigator, "missing.swf");
  // The response exists even though the file does not, because opening is put off until something
  // is read.
  ASSERT_TRUE(response);
  EXPECT_EQ(whole_body(**response).error().kind(), loader::ErrorKind::FetchError);
  auto again = fetch_now(navigator, "missing.swf");
  // For the same missing file the length reports an IoError, while reading the body or a chunk
  // reports a FetchError.
  EXPECT_EQ((*again)->length_hint().error().kind(), loader::ErrorKind::IoError);
  EXPECT_EQ((*again)->read_chunk().poll()->error().kind(), loader::ErrorKind::FetchError);
}

// What the movie's folder gives, however a URL tries to leave it.
TEST_F(NavigatorFiles, LocalBackendReadsOnlyTheMoviesFolder) {
  // A symbolic link can be created whether or not its target exists, so this step does not depend
  // on the machine having that file.
  fs::create_symlink("/etc/hostname", root_ / "base" / "host_link");
  fs::create_symlink(root_ / "secret.txt", root_ / "base" / "secret_link");
  // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here. The
  // read further down must therefore fail without hanging.
  ASSERT_EQ(::mkfifo((root_ / "base" / "fifo").c_str(), 0600), 0);
  LocalNavigatorBackend navigator(base());
  const std::string folder_url = *navigator::parse_file_url(fs::canonical(base()).string());
  EXPECT_EQ(whole_body(**fetch_now(navigator, "sub/f.txt")).value(), (Bytes{'a', '=', '1'}));
  // The dot segment is resolved before the folder check: base/sub/../movie.swf becomes
  // base/movie.swf, which is inside and allowed.
  EXPECT_EQ(whole_body(**fetch_now(navigator, folder_url + "/sub/../movie.swf")).value().size(), 4097u);
  // %2E is an escaped dot and works like a plain one. In the third URL the two steps go from
  // base/sub to base and then to its parent, which is outside.
  for (const std::string url : {"../secret.txt", "%2E%2E/secret.txt", "sub/%2e%2e/%2e%2e/secret.txt",
                                "file:///etc/hostname", "file://otherhost/etc/hostname", "http://example.org/a.swf"}) {
    const std::string text = fetch_error(navigator, url);
    // Only the start of the message is compared, since the rest varies with the URL.
    EXPECT_TRUE(text.starts_with("Could not fetch: LocalNavigatorBackend can't fetch non-local URL ")) << url << ": "
                                                                                                     << text;
  }
  // Links and special files are found only when opened.
  for (const std::string url : {"host_link", "secret_link", "fifo", "sub"}) {
    auto response = fetch_now(navigator, url);
    ASSERT_TRUE(response) << url;
    auto body = whole_body(**response);
    EXPECT_FALSE(body) << url;
    // The length is refused as well, so not even the size of a linked file is given.
    auto length = (*response)->length_hint();
    EXPECT_FALSE(length) << url;
  }
}

// Case is ignored but nothing is trimmed: "post " with its blank is no method. An empty string
// does not fall back to GET.
TEST(NavigationMethod, OnlyGetAndPostInAnyCase) {
  EXPECT_EQ(navigation_method::from_method_str("POST"), NavigationMethod::Post);
  EXPECT_EQ(navigation_method::from_method_str("get"), NavigationMethod::Get);
  EXPECT_EQ(navigation_method::from_method_str("gEt"), NavigationMethod::Get);
  EXPECT_EQ(navigation_method::from_method_str("post "), std::nullopt);
  EXPECT_EQ(navigation_method::from_method_str(""), std::nullopt);
}

TEST(NullNavigator, BlankTargetIsNormalized) {
  // Overriding navigate records the target as it arrives after navigate_to_url has normalized it.
  class Recorder final : public NullNavigatorBackend {
  public:
    void navigate(const std::string&, const std::string& target, const std::optional<NavigationVariables>&) override {
      targets.push_back(target);
    }
    std::vector<std::string> targets;
  };
  Recorder navigator;
  // Only the whole words "blank" and "_blank", in any case, become "_blank". Near misses such as
  // "blanks" and "__blank" pass through unchanged, as does the empty target.
  for (const char* target : {"BLANK", "_BLANK", "_blank", "blank", "_Blank", "_self", "blanks", "__blank", ""}) {
    navigator.navigate_to_url("http://x/", target, std::nullopt);
  }
  EXPECT_EQ(navigator.targets, (std::vector<std::string>{"_blank", "_blank", "_blank", "_blank", "_blank", "_self",
                                                         "blanks", "__blank", ""}));
}

TEST(NullNavigator, SpawnedTasksAreDestroyedUnrun) {
  NullNavigatorBackend navigator;
  bool ran = false;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  base::log::Capture capture("error");
  // Moving the pointer into the task leaves the task as its only owner, so the weak pointer
  // expires exactly when the task is destroyed.
  navigator.spawn_future(loader::LoaderTask([&ran, held = std::move(held)]() -> std::optional<loader::TaskResult> {
    ran = true;
    return std::unexpected(loader::Error::cancelled());
  }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());  // released inside spawn_future
  // The task would return an error if it ran, so the missing log record is a second sign that it
  // was dropped.
  EXPECT_FALSE(capture.contains("kestrune_core::loader", base::log::Level::Error, "Asynchronous error occurred: Load cancelled"));
}

TEST(NullNavigator, SocketConnectionFailsAtOnce) {
  NullNavigatorBackend navigator;
  Sockets sockets;
  // An empty entry is added only to obtain a handle that the answer can be matched against.
  const SocketHandle handle = sockets.add(SocketEntry{});
  navigator.connect_socket("localhost", 80, std::chrono::milliseconds(100), handle, std::make_shared<SocketOutgoing>(),
                           sockets.channel().sender());
  // Nothing runs between the two calls, so the failure must already be queued when connect_socket
  // returns, without using up the 100 ms.
  auto action = sockets.channel().try_receive();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->kind, SocketAction::Kind::Connect);
  EXPECT_EQ(action->handle, handle);
  EXPECT_EQ(action->state, ConnectionState::Failed);
}

TEST(NullNavigatorDeathTest, SendingOnAClosedChannelIsFatal) {
  // The optional lets the test destroy the channel while the sender taken from it lives on.
  std::optional<SocketActionChannel> channel(std::in_place);
  const auto sender = channel->sender();
  channel.reset();
  OSTREL_EXPECT_FATAL(sender.send(SocketAction{}), "working channel send");
}

// The navigator's URL helpers over the URL module.
TEST(NavigatorUrls, ResolveAndFilePaths) {
  // The base of a folder path gains its trailing "/".
  EXPECT_EQ(navigator::resolve_in_folder("/a/b", "c.swf").value(), "file:///a/b/c.swf");
  // An absolute URL needs no folder, so the empty one does no harm. The scheme comes out in lower
  // case.
  EXPECT_EQ(navigator::resolve_in_folder("", "HTTP://h/x").value(), "http://h/x");
  // The trailing slash makes b a folder, so ".." steps out of b and gives /a/c.
  EXPECT_EQ(navigator::resolve("file:///a/b/", "../c").value(), "file:///a/c");
  EXPECT_EQ(navigator::parse_file_url("/tmp/a b"), "file:///tmp/a%20b");
  EXPECT_EQ(navigator::file_url_to_path("file:///tmp/a%20b"), "/tmp/a b");
  // A URL with a host names a file on another machine and has no local path.
  EXPECT_EQ(navigator::file_url_to_path("file://host/x"), std::nullopt);
}

}  // namespace
}  // namespace kestrune

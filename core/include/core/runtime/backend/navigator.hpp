#pragma once
// The navigator backend: how the engine opens pages, fetches data, resolves
// URLs, runs load tasks and connects sockets.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/type_id.hpp"
#include "core/runtime/sockets.hpp"

namespace kestrune {

enum class NavigationMethod : std::uint8_t { Get, Post };

namespace navigation_method {
// "get" or "post" in any ASCII letter case; anything else (blanks around a
// name included) is none.
std::optional<NavigationMethod> from_method_str(std::string_view method);
}  // namespace navigation_method

struct Request {
  std::string url;
  NavigationMethod method = NavigationMethod::Get;
  // The body and its content type, for posts.
  std::optional<std::pair<std::vector<std::uint8_t>, std::string>> body{};
  std::vector<std::pair<std::string, std::string>> headers{};
};

using Bytes = std::vector<std::uint8_t>;

// A successful fetch. Read it either whole, with body(), which consumes it,
// or in pieces, with length_hint() and read_chunk().
class FetchResponse {
public:
  virtual ~FetchResponse() = default;
  // The URL the data came from, after redirects.
  virtual const std::string& url() const = 0;
  virtual void set_url(std::string url) = 0;
  // The whole body. Consumes the response: use nothing else of it afterwards.
  virtual loader::Future<base::Result<Bytes, loader::Error>> body() = 0;
  virtual std::optional<std::string> declared_encoding() const = 0;
  virtual std::uint16_t status() const = 0;
  virtual bool redirected() const = 0;
  // The next piece of the body; none once it is exhausted.
  virtual loader::Future<base::Result<std::optional<Bytes>, loader::Error>> read_chunk() = 0;
  virtual base::Result<std::optional<std::uint64_t>, loader::Error> length_hint() = 0;
};

// A failed fetch: the URL it concerns and what went wrong.
struct FetchFailure {
  std::string url;
  loader::Error error;
  friend bool operator==(const FetchFailure&, const FetchFailure&) = default;
};

using FetchResult = base::Result<std::unique_ptr<FetchResponse>, FetchFailure>;
using FetchFuture = loader::Future<FetchResult>;

// Ordered name/value pairs sent with a navigation, and how they are sent.
struct NavigationVariables {
  NavigationMethod method = NavigationMethod::Get;
  std::vector<std::pair<std::string, std::string>> values;
  friend bool operator==(const NavigationVariables&, const NavigationVariables&) = default;
};

class NavigatorBackend {
public:
  virtual ~NavigatorBackend() = default;
  virtual BackendTypeId type_id() const = 0;
  virtual void navigate(const std::string& url, const std::string& target,
                        const std::optional<NavigationVariables>& variables) = 0;
  // The target is normalized (normalize_target) before the navigation.
  virtual void navigate_to_url(const std::string& url, const std::string& target,
                               const std::optional<NavigationVariables>& variables) {
    navigate(url, normalize_target(target), variables);
  }
  // Nothing is read before the future's first poll.
  virtual FetchFuture fetch(Request request) = 0;
  virtual base::Result<std::string, std::string> resolve_url(const std::string& url) const = 0;
  // The caller never learns whether the task will run; a task that ends in
  // an error is logged.
  virtual void spawn_future(loader::LoaderTask task) = 0;
  virtual std::string pre_process_url(std::string url) const { return url; }
  // Opens a TCP connection for the socket `handle`: its outcome, the bytes
  // received and its end are sent on `sender`; the bytes to write arrive on
  // `outgoing`, whose closing means the socket is gone.
  virtual void connect_socket(const std::string& host, std::uint16_t port, std::chrono::nanoseconds timeout,
                              SocketHandle handle, std::shared_ptr<SocketOutgoing> outgoing,
                              const SocketActionChannel::Sender& sender) = 0;

  // "_blank" for the blank target written in any letter case, with or without
  // its underscore; any other target unchanged.
  static std::string normalize_target(const std::string& target);
};

// Navigates nowhere and runs no task: its task pool is gone before the first
// task arrives, so a spawned task is destroyed inside spawn_future, unrun.
// Fetches read local files only, and only regular files below its base path
// (symbolic links resolved): a movie must not read arbitrary files of the
// machine it plays on. With an empty base path (as the built-in face uses)
// no file can be fetched.
class NullNavigatorBackend : public NavigatorBackend {
public:
  NullNavigatorBackend();
  explicit NullNavigatorBackend(std::string base_path);

  BackendTypeId type_id() const override { return backend_type_id<NullNavigatorBackend>(); }
  void navigate(const std::string&, const std::string&, const std::optional<NavigationVariables>&) override {}
  FetchFuture fetch(Request request) override;
  base::Result<std::string, std::string> resolve_url(const std::string& url) const override;
  void spawn_future(loader::LoaderTask task) override;
  // Reports the connection as failed at once.
  void connect_socket(const std::string& host, std::uint16_t port, std::chrono::nanoseconds timeout,
                      SocketHandle handle, std::shared_ptr<SocketOutgoing> outgoing,
                      const SocketActionChannel::Sender& sender) override;

  const std::string& base_path() const { return base_path_; }

private:
  std::string base_path_;
  loader::LocalExecutor::Spawner spawner_;
};

namespace navigator {

// The file URL (empty host) whose path is `path`, percent-encoded; none when
// the path is not absolute.
std::optional<std::string> parse_file_url(const std::string& path);
// The local path a file URL names; none when it has a host other than
// "localhost" or is not a file URL.
std::optional<std::string> file_url_to_path(const std::string& url);
// Resolves `reference` against the absolute URL `base` (dot segments removed).
base::Result<std::string, std::string> resolve(const std::string& base, const std::string& reference);
// `url` resolved against the folder `base_path` (a file URL ending in "/"),
// or alone when the folder cannot be a base.
base::Result<std::string, std::string> resolve_in_folder(const std::string& base_path, const std::string& url);

}  // namespace navigator

}  // namespace kestrune

#pragma once
// The navigator backend: how the engine opens pages, fetches data, resolves
// URLs, runs load tasks and connects sockets.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "core/runtime/backend/type_id.hpp"
#include "core/runtime/sockets.hpp"

namespace kestrune {

enum class NavigationMethod : std::uint8_t { Get, Post };

struct Request {
  std::string url;
  NavigationMethod method = NavigationMethod::Get;
  // The body and its content type, for posts.
  std::optional<std::pair<std::vector<std::uint8_t>, std::string>> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// A failed fetch: the URL and what went wrong. The loaders turn it into their
// fetch error.
struct FetchFailure {
  std::string url;
  std::string message;
  friend bool operator==(const FetchFailure&, const FetchFailure&) = default;
};

// The body of a response, read in pieces. An empty piece means the end.
class ResponseBody {
public:
  virtual ~ResponseBody() = default;
  virtual base::Result<std::vector<std::uint8_t>, std::string> next_chunk() = 0;
};

struct Response {
  std::string url;  // the final URL, after redirects
  std::uint16_t status = 0;
  bool redirected = false;
  std::unique_ptr<ResponseBody> body;
};

// Reads a whole body; the first failure ends the read.
base::Result<std::vector<std::uint8_t>, std::string> read_whole_body(ResponseBody& body);

// A fetch still to be run: one call gives its outcome.
using FetchTask = std::function<base::Result<Response, FetchFailure>()>;
// Work handed to spawn_future: a load, a dialog, a remoting call.
using LocalTask = std::function<void()>;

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
  virtual FetchTask fetch(Request request) = 0;
  virtual base::Result<std::string, std::string> resolve_url(const std::string& url) const = 0;
  virtual void spawn_future(LocalTask task) = 0;
  virtual std::string pre_process_url(std::string url) const { return url; }
  virtual void connect_socket(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                              SocketHandle handle, const SocketActionChannel::Sender& sender) = 0;

  // "_blank" for the blank target written in any letter case, with or without
  // its underscore; any other target unchanged.
  static std::string normalize_target(const std::string& target);
};

// Navigates nowhere and runs no task. Fetches read local files only, and only
// those below its base path: a movie must not read arbitrary files of the
// machine it plays on. With an empty base path (as this application uses) no
// file can be fetched.
class NullNavigatorBackend : public NavigatorBackend {
public:
  NullNavigatorBackend() = default;
  explicit NullNavigatorBackend(std::string base_path) : base_path_(std::move(base_path)) {}

  BackendTypeId type_id() const override { return backend_type_id<NullNavigatorBackend>(); }
  void navigate(const std::string&, const std::string&, const std::optional<NavigationVariables>&) override {}
  FetchTask fetch(Request request) override;
  base::Result<std::string, std::string> resolve_url(const std::string& url) const override;
  // There is no task pool: the task is dropped without running.
  void spawn_future(LocalTask task) override { task = nullptr; }
  // Reports the connection as failed at once.
  void connect_socket(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                      SocketHandle handle, const SocketActionChannel::Sender& sender) override;

  const std::string& base_path() const { return base_path_; }

private:
  std::string base_path_;
};

namespace navigator {

// A file URL (empty host) whose path is `path`, percent-encoded; none when the
// path is not absolute.
std::optional<std::string> parse_file_url(const std::string& path);
// The local path a file URL names; none when it has a host other than
// "localhost" or is not a file URL.
std::optional<std::string> file_url_to_path(const std::string& url);
// Resolves `reference` against the absolute URL `base` (dot segments removed);
// an absolute reference is returned with its scheme in lower case.
base::Result<std::string, std::string> resolve(const std::string& base, const std::string& reference);

}  // namespace navigator

}  // namespace kestrune

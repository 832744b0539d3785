#pragma once
// The navigator of a movie played from a file: it reads the files of the
// movie's own folder and nothing else, and runs load tasks on a pool that
// the host drives between frames, with the player unlocked. It opens no
// pages and reaches no network: the screensaver has no need of either.
#include <memory>
#include <string>

#include "core/runtime/backend/navigator.hpp"

namespace kestrune {

class LocalNavigatorBackend : public NavigatorBackend {
public:
  // `folder`: the movie's folder; relative URLs resolve against it and only
  // regular files below it (after "..", escapes and symbolic links are
  // resolved) are read.
  explicit LocalNavigatorBackend(std::string folder);

  BackendTypeId type_id() const override { return backend_type_id<LocalNavigatorBackend>(); }
  // Opens nothing: the request is dropped.
  void navigate(const std::string&, const std::string&, const std::optional<NavigationVariables>&) override {}
  FetchFuture fetch(Request request) override;
  base::Result<std::string, std::string> resolve_url(const std::string& url) const override;
  void spawn_future(loader::LoaderTask task) override;
  // Reports the connection as failed at once.
  void connect_socket(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                      SocketHandle handle, const SocketActionChannel::Sender& sender) override;

  // The pool the host runs, shared so that it outlives the player that owns
  // this navigator only as long as the host keeps it.
  const std::shared_ptr<loader::LocalExecutor>& executor() const { return executor_; }

private:
  std::string folder_;
  std::string root_;  // the folder's canonical form
  std::shared_ptr<loader::LocalExecutor> executor_;
};

}  // namespace kestrune

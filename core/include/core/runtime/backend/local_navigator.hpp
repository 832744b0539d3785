#pragma once
// The navigator of a movie played from a file: it reads the files of the
// movie's own folder and nothing else, and runs load tasks on a pool that
// the host drives between frames, with the player unlocked. Like the null
// navigator it opens no pages and reaches no network (the screensaver has
// no need of either), and its sockets fail at once.
#include <memory>
#include <string>

#include "core/runtime/backend/navigator.hpp"

namespace kestrune {

class LocalNavigatorBackend : public NullNavigatorBackend {
public:
  // `folder`: the movie's folder; relative URLs resolve against it and only
  // regular files below it (after "..", escapes and symbolic links are
  // resolved) are read.
  explicit LocalNavigatorBackend(const std::string& folder);

  BackendTypeId type_id() const override { return backend_type_id<LocalNavigatorBackend>(); }
  FetchFuture fetch(Request request) override;
  void spawn_future(loader::LoaderTask task) override;

  // The pool the host runs between frames.
  const std::shared_ptr<loader::LocalExecutor>& executor() const { return executor_; }

private:
  std::shared_ptr<loader::LocalExecutor> executor_;
};

}  // namespace kestrune

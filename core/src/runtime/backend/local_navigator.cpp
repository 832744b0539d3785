#include "core/runtime/backend/local_navigator.hpp"

#include "local_file_response.hpp"

namespace kestrune {

namespace {

// URLs resolve against the canonical folder, so that a path found inside it
// lexically is inside it on disk too.
std::string canonical_or_given(const std::string& folder) {
  std::string canonical = navigator::canonical_folder(folder);
  return canonical.empty() ? folder : canonical;
}

}  // namespace

LocalNavigatorBackend::LocalNavigatorBackend(const std::string& folder)
    : NullNavigatorBackend(canonical_or_given(folder)), executor_(std::make_shared<loader::LocalExecutor>()) {}

FetchFuture LocalNavigatorBackend::fetch(Request request) {
  const navigator::LocalFolder folder{navigator::canonical_folder(base_path()),
                                      "LocalNavigatorBackend can't fetch non-local URL {}"};
  return navigator::fetch_local_file("LocalNavigatorBackend", base_path(), folder, std::move(request), true);
}

void LocalNavigatorBackend::spawn_future(loader::LoaderTask task) {
  executor_->spawner().spawn(loader::log_task_errors(std::move(task)));
}

}  // namespace kestrune

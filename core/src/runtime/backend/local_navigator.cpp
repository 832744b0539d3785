#include "core/runtime/backend/local_navigator.hpp"

#include "local_file_response.hpp"

namespace kestrune {

LocalNavigatorBackend::LocalNavigatorBackend(std::string folder)
    : root_(navigator::canonical_folder(folder)), executor_(std::make_shared<loader::LocalExecutor>()) {
  // URLs resolve against the canonical folder, so that a path found inside
  // it lexically is inside it on disk too.
  folder_ = root_.empty() ? std::move(folder) : root_;
}

base::Result<std::string, std::string> LocalNavigatorBackend::resolve_url(const std::string& url) const {
  return navigator::resolve_in_folder(folder_, url);
}

FetchFuture LocalNavigatorBackend::fetch(Request request) {
  const navigator::LocalFolder folder{root_, "LocalNavigatorBackend can't fetch non-local URL {}"};
  return navigator::fetch_local_file("LocalNavigatorBackend", folder_, folder, std::move(request), true);
}

void LocalNavigatorBackend::spawn_future(loader::LoaderTask task) {
  executor_->spawner().spawn(loader::log_task_errors(std::move(task)));
}

void LocalNavigatorBackend::connect_socket(const std::string&, std::uint16_t, std::chrono::milliseconds,
                                           SocketHandle handle, const SocketActionChannel::Sender& sender) {
  sender.send(SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Failed, {}});
}

}  // namespace kestrune

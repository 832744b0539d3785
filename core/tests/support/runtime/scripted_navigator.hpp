#pragma once
// A navigator whose fetches answer what the test scripted for each URL:
// a status, a redirect, a body in chunks (each ready after a number of
// polls), or a failure. Spawned tasks wait on a pool the test runs by hand.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime/backend/navigator.hpp"

namespace kestrune::testing {

struct ScriptedResponse {
  std::string final_url{};  // empty: the request's URL
  std::uint16_t status = 200;
  bool redirected = false;
  std::vector<Bytes> chunks;
  // Polls the fetch, and each chunk, answers "not yet" before it is ready.
  int waits = 0;
  std::optional<loader::Error> failure{};       // the fetch fails
  std::optional<loader::Error> body_failure{};  // the body fails after the chunks
  std::optional<std::string> encoding{};        // the text encoding the response names
};

class ScriptedNavigator final : public NavigatorBackend {
public:
  ScriptedNavigator() : executor_(std::make_shared<loader::LocalExecutor>()) {}

  void script(std::string url, ScriptedResponse response) { scripts_[std::move(url)] = std::move(response); }
  loader::LocalExecutor& executor() { return *executor_; }
  const std::vector<std::string>& fetched() const { return fetched_; }
  // Every request fetched, bodies included, in order.
  const std::vector<Request>& requests() const { return requests_; }

  BackendTypeId type_id() const override { return backend_type_id<ScriptedNavigator>(); }
  void navigate(const std::string&, const std::string&, const std::optional<NavigationVariables>&) override {}
  // An unscripted URL fails with FetchError "no script for {url}".
  FetchFuture fetch(Request request) override;
  base::Result<std::string, std::string> resolve_url(const std::string& url) const override { return url; }
  void spawn_future(loader::LoaderTask task) override {
    executor_->spawner().spawn(loader::log_task_errors(std::move(task)));
  }
  void connect_socket(const std::string&, std::uint16_t, std::chrono::nanoseconds, SocketHandle handle,
                      std::shared_ptr<SocketOutgoing>, const SocketActionChannel::Sender& sender) override {
    sender.send(SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Failed, {}});
  }

private:
  std::map<std::string, ScriptedResponse> scripts_;
  std::vector<std::string> fetched_;
  std::vector<Request> requests_;
  std::shared_ptr<loader::LocalExecutor> executor_;
};

}  // namespace kestrune::testing

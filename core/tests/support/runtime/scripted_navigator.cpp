/*
 * Plays back scripted responses as futures that become ready after a set number of polls. A fetch
 * is recorded, looked up by URL, and answered with a failure or a response object holding its own
 * copy of the script. That response then hands out its chunks one by one or joined, both from the
 * same queue, so what one call takes the other no longer sees.
 */
#include "scripted_navigator.hpp"

#include <deque>

namespace kestrune::testing {

namespace {

// Answers "not yet" `waits` times, then the value.
template <class T>
loader::Future<T> after_waits(int waits, T value) {
  // With waits of 2, the first two polls give nullopt and the third the value. The value is moved
  // out, so it can be taken only once.
  return loader::Future<T>([waits, value = std::optional<T>(std::move(value))]() mutable -> std::optional<T> {
    if (waits-- > 0) return std::nullopt;
    return std::move(value);
  });
}

class ScriptedFetchResponse final : public FetchResponse {
public:
  // chunks_ copies from script_, so script_ must stay declared before it.
  ScriptedFetchResponse(std::string url, ScriptedResponse script)
      : url_(std::move(url)), script_(std::move(script)), chunks_(script_.chunks.begin(), script_.chunks.end()) {}

  const std::string& url() const override { return url_; }
  void set_url(std::string url) override { url_ = std::move(url); }
  loader::Future<base::Result<Bytes, loader::Error>> body() override {
    base::Result<Bytes, loader::Error> out = Bytes{};
    // A scripted body failure replaces the whole body, even when there are chunks.
    if (script_.body_failure) {
      out = std::unexpected(*script_.body_failure);
    } else {
      for (const Bytes& chunk : chunks_) out->insert(out->end(), chunk.begin(), chunk.end());
    }
    // The body uses up the queue: a later read_chunk finds only the end or the scripted failure.
    chunks_.clear();
    return after_waits(script_.waits, std::move(out));
  }
  std::optional<std::string> declared_encoding() const override { return script_.encoding; }
  std::uint16_t status() const override { return script_.status; }
  bool redirected() const override { return script_.redirected; }
  loader::Future<base::Result<std::optional<Bytes>, loader::Error>> read_chunk() override {
    using Out = base::Result<std::optional<Bytes>, loader::Error>;
    // The failure comes only once the queue is empty, after every chunk was delivered; without
    // one, an empty optional marks the end.
    if (chunks_.empty()) {
      if (script_.body_failure) return after_waits(script_.waits, Out(std::unexpected(*script_.body_failure)));
      return after_waits(script_.waits, Out(std::nullopt));
    }
    Bytes next = std::move(chunks_.front());
    chunks_.pop_front();
    return after_waits(script_.waits, Out(std::move(next)));
  }
  base::Result<std::optional<std::uint64_t>, loader::Error> length_hint() override {
    std::uint64_t total = 0;
    // Counts only what is still unread: chunks of 3 and 5 bytes give 8, then 5 after the first
    // read.
    for (const Bytes& chunk : chunks_) total += chunk.size();
    return std::optional<std::uint64_t>(total);
  }

private:
  std::string url_;
  ScriptedResponse script_;
  std::deque<Bytes> chunks_;
};

}  // namespace

FetchFuture ScriptedNavigator::fetch(Request request) {
  // Recorded before the lookup, so URLs without a script are listed too.
  fetched_.push_back(request.url);
  requests_.push_back(request);
  const auto it = scripts_.find(request.url);
  if (it == scripts_.end()) {
    return FetchFuture::ready(
        std::unexpected(FetchFailure{request.url, loader::Error::fetch_error("no script for " + request.url)}));
  }
  const ScriptedResponse& script = it->second;
  if (script.failure) {
    return after_waits(script.waits, FetchResult(std::unexpected(FetchFailure{request.url, *script.failure})));
  }
  std::string url = script.final_url.empty() ? request.url : script.final_url;
  // The script is copied, so fetching the same URL again starts with all its chunks.
  std::unique_ptr<FetchResponse> response = std::make_unique<ScriptedFetchResponse>(std::move(url), script);
  return after_waits(script.waits, FetchResult(std::move(response)));
}

}  // namespace kestrune::testing

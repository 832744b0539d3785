/*
 * Turns a fetch into one future that yields the body together with the response's URL, status,
 * redirect flag and encoding. A poll drives the fetch until it answers and then the body, with
 * what is known so far kept in the closure's state between polls.
 */
#include "core/loader/collect_response.hpp"

namespace kestrune::loader {

Future<CollectResult> collect_response(FetchFuture fetch) {
  struct State {
    FetchFuture fetch;
    Future<base::Result<Bytes, Error>> body;
    std::string url;
    std::uint16_t status = 0;
    bool redirected = false;
    std::optional<std::string> encoding;
  };
  return Future<CollectResult>([state = State{std::move(fetch), {}, {}, 0, false, std::nullopt}]() mutable
                                   -> std::optional<CollectResult> {
    if (state.fetch) {
      std::optional<FetchResult> fetched = state.fetch.poll();
      if (!fetched) return std::nullopt;
      if (!*fetched) return CollectResult(std::unexpected(std::move(*fetched).error()));
      std::unique_ptr<FetchResponse> response = std::move(**fetched);
      // These are saved before the body is taken, since the response ends with this block and the
      // final result needs them.
      state.url = response->url();
      state.status = response->status();
      state.redirected = response->redirected();
      state.encoding = response->declared_encoding();
      state.body = response->body();  // consumes the response
    }
    // Reached in the same poll that completes the fetch, so a body that is ready at once needs no
    // second poll.
    std::optional<base::Result<Bytes, Error>> body = state.body.poll();
    if (!body) return std::nullopt;
    if (!*body) return CollectResult(std::unexpected(FetchFailure{std::move(state.url), std::move(*body).error()}));
    return CollectResult(CollectedResponse{std::move(state.url), std::move(**body), state.status, state.redirected,
                                           std::move(state.encoding)});
  });
}

}  // namespace kestrune::loader

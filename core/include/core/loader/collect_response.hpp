#pragma once
// The step every fetching task shares: wait for the fetch, then for its
// whole body.
#include <cstdint>
#include <optional>
#include <string>

#include "core/runtime/backend/navigator.hpp"

namespace kestrune::loader {

struct CollectedResponse {
  std::string url;  // the final URL
  Bytes body;
  std::uint16_t status = 0;
  bool redirected = false;
  std::optional<std::string> declared_encoding;  // the text encoding the response named
};

using CollectResult = base::Result<CollectedResponse, FetchFailure>;

Future<CollectResult> collect_response(FetchFuture fetch);

}  // namespace kestrune::loader

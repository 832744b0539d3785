#pragma once
// The load behind an AS3 URLLoader: one task, fetched with the URLLoader
// purpose, that keeps the loader alive while it runs and, once the whole
// body arrived, stores it in the form the loader's dataFormat asks for and
// fires the loader's events, all in one update. Like the other data loads it
// makes no record in the load table.
#include <cstdint>

#include "core/avm2/object.hpp"
#include "core/loader/collect_response.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::url_loads {

inline constexpr std::uint8_t kUrlLoaderPurpose = 1;

loader::LoaderTask spawn_url_loader(UpdateContext& context, avm2::Object loader, Request request);

// On success "open", the data, "progress" (n of n), "httpStatus" and
// "complete"; on failure the log line, empty data, "httpStatus" and
// "ioError" #2032.
void deliver(UpdateContext& context, avm2::Object loader, const loader::CollectResult& result);

}  // namespace kestrune::url_loads

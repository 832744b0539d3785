#pragma once
// The task behind AVM1 FileReference.upload: it posts the file's name and
// bytes as a form (see file_upload_body.hpp) and, once the whole response is
// in, tells the FileReference's listeners in one update: "onOpen", then
// "onProgress" and "onComplete", "onHTTPError" or "onIOError" by the
// outcome. Content that could be taken for the separator, or a name that
// would break its header, is refused before anything is sent. The task keeps
// its FileReference alive as a dynamic root and makes no load table record.
#include <cstdint>
#include <string>
#include <vector>

#include "core/avm1/object.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::file_upload {

loader::LoaderTask file_upload_task(UpdateContext& context, avm1::Object target, std::vector<std::uint8_t> data,
                                    std::string file_name, std::string url);

// The update once the response is in; `total` is the data's length.
loader::TaskResult deliver_upload(UpdateContext& context, avm1::Object target, double total,
                                  const FetchResult& result);

}  // namespace kestrune::file_upload

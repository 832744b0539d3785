#pragma once
// The task behind AVM1 FileReference.download: it waits for the save dialog,
// tells the UI backend the dialog is closed, fetches the URL whatever the
// answer was, and once the whole response is in, records the chosen file in
// the FileReference, writes the body into it and tells the listeners in one
// update. The task keeps its FileReference alive as a dynamic root and makes
// no load table record.
#include <string>

#include "core/avm1/object.hpp"
#include "core/loader/collect_response.hpp"
#include "core/loader/task.hpp"
#include "core/player/file_dialog.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::file_dialog {

loader::LoaderTask file_download_task(UpdateContext& context, avm1::Object target, std::string url,
                                      FileDialogTask dialog);

// The update. No choice: "onCancel". A choice: the file recorded, "onSelect",
// then by the fetch's outcome "onOpen", the body written and the file
// recorded again, "onProgress" (n, n), "onComplete"; a failed write is
// logged and "onIOError" takes the place of "onProgress" and "onComplete";
// a failed fetch traces "Error opening URL '…'" and sends "onIOError". An
// object without a FileReference record hears nothing.
loader::TaskResult deliver_download(UpdateContext& context, avm1::Object target, const std::string& url,
                                    const FileDialogChoice& choice, const loader::CollectResult& result);

}  // namespace kestrune::file_dialog

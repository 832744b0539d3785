/*
 * Downloads a URL into a file picked in a dialog and tells an AVM1 file reference how it went. The
 * first poll waits for the dialog, closes it and starts the request; that poll and later ones then
 * ask the collector until the response is complete. deliver_download runs in one player update,
 * works from the stored choice and the collected response, writes the file on success and
 * broadcasts the events.
 */
#include "core/player/file_download.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/file_reference.hpp"
#include "core/avm1/script_object.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"

namespace kestrune::file_dialog {

namespace {

using Record = gc::CellObject<avm1::ObjectData>;

// Script trace output ends its lines with LF only.
void trace_open_error(UpdateContext& context, const std::string& url) {
  std::string line = "Error opening URL '" + url + "'";
  // Characters are replaced one for one, so a CR LF pair turns into two line feeds.
  std::replace(line.begin(), line.end(), '\r', '\n');
  context.log.avm_trace(line);
}

}  // namespace

loader::LoaderTask file_download_task(UpdateContext& context, avm1::Object target, std::string url,
                                      FileDialogTask dialog) {
  struct Task {
    LoadTaskHandles<Record> handles;
    std::string url;
    FileDialogTask dialog;
    std::optional<FileDialogChoice> choice{};
    // Doubles as the stage marker: while it is empty, poll takes the dialog branch.
    std::optional<loader::Future<loader::CollectResult>> collect{};

    std::optional<loader::TaskResult> poll() {
      if (!collect) {
        choice = await_choice(dialog);
        dialog = nullptr;
        // The temporary lock ends with this statement, so the lock for the fetch below is a new
        // one.
        lock_player_or_die(*handles.player)->ui().close_file_dialog();
        Request request;
        request.url = url;
        request.method = NavigationMethod::Get;
        auto locked = lock_player_or_die(*handles.player);
        // The request starts whatever the choice was; the choice is first looked at in
        // deliver_download.
        collect = loader::collect_response(locked->fetch(std::move(request), data_loads::kDataLoadPurpose));
      }
      std::optional<loader::CollectResult> collected = collect->poll();
      if (!collected) return std::nullopt;
      collect.reset();
      auto locked = lock_player_or_die(*handles.player);
      return locked->apply_update([&](UpdateContext& update) -> loader::TaskResult {
        return deliver_download(update, avm1::Object(update.dynamic_roots.fetch(update.mc, handles.target)), url,
                                *choice, *collected);
      });
    }
  };
  auto task = std::make_unique<Task>(
      Task{load_task_handles(context, target.cell().as_gc()), std::move(url), std::move(dialog)});
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

loader::TaskResult deliver_download(UpdateContext& context, avm1::Object target, const std::string& url,
                                    const FileDialogChoice& choice, const loader::CollectResult& result) {
  const auto* payload = target.native().get<avm1::native::FileReference>();
  // A target without the native record gets no events, and the task still succeeds. This test
  // comes first, so a dialog error is not logged for such a target.
  if (payload == nullptr) return {};
  if (log_dialog_failure(choice, "Download dialog had an error {}")) return {};
  return data_loads::in_level_activation(
      context, "[File Dialog]", [&](avm1::Activation& activation) -> loader::TaskResult {
        const auto broadcast = [&](const char* event, std::vector<avm1::Value> rest = {}) {
          return broadcast_file_event(activation, target, event, std::move(rest));
        };
        const auto file = chosen_file(choice);
        if (!file) return broadcast("onCancel");
        avm1::init_from_dialog_result(activation, payload->record, *file);
        // Comes before the response is examined, so a script gets onSelect even when the download
        // itself failed.
        OSTREL_TRY(broadcast("onSelect"));
        if (result) {
          OSTREL_TRY(broadcast("onOpen"));
          const bool written = file->write_contents(result->body);
          // Filled in a second time because the write may have changed the file since onSelect;
          // this happens after a failed write too.
          avm1::init_from_dialog_result(activation, payload->record, *file);
          if (!written) {
            base::log::error(loader::kLogTarget, "Could not write the downloaded file {}", file->path().string());
            return broadcast("onIOError");
          }
          const auto n = static_cast<double>(result->body.size());
          OSTREL_TRY(broadcast("onProgress", {avm1::Value(n), avm1::Value(n)}));
          return broadcast("onComplete");
        }
        const loader::Error& error = result.error().error;
        switch (error.kind()) {
          // The length for onProgress comes from the error here, not from a body, and it is sent
          // after onIOError.
          case loader::ErrorKind::HttpNotOk: {
            OSTREL_TRY(broadcast("onOpen"));
            trace_open_error(context, url);
            OSTREL_TRY(broadcast("onIOError"));
            const auto n = static_cast<double>(error.length());
            return broadcast("onProgress", {avm1::Value(n), avm1::Value(n)});
          }
          case loader::ErrorKind::FetchError:
            OSTREL_TRY(broadcast("onOpen"));
            trace_open_error(context, url);
            return broadcast("onIOError");
          // Unlike the two cases above, this one sends no onOpen.
          case loader::ErrorKind::InvalidDomain:
            trace_open_error(context, url);
            return broadcast("onIOError");
          default:
            base::log::warn(loader::kLogTarget, "Unhandled non-fetch error on download: {}", error.debug());
            return {};
        }
      });
}

}  // namespace kestrune::file_dialog

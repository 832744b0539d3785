/*
 * Posts a file's bytes to a URL as a form and reports the outcome to an AVM1 file reference. The
 * first poll measures the data, refuses what the form cannot carry and starts the request; that
 * poll and later ones then ask for the answer. Once it is there, deliver_upload runs in a single
 * player update and broadcasts the events. A refused upload ends the task with a cancelled error
 * and no event.
 */
#include "core/player/file_upload.hpp"

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/file_dialog.hpp"
#include "core/player/file_upload_body.hpp"
#include "core/player/load_task.hpp"
#include "core/player/player.hpp"

namespace kestrune::file_upload {

namespace {

using Record = gc::CellObject<avm1::ObjectData>;

// Why a post cannot be made; none when it can.
std::optional<const char*> refusal(std::string_view file_name, std::span<const std::uint8_t> data) {
  // These tests must cover whatever upload_body rejects, because the task dereferences that
  // function's result without a check. A condition added there has to be added here as well.
  const auto name = std::span(reinterpret_cast<const std::uint8_t*>(file_name.data()), file_name.size());
  if (contains_boundary(name) || contains_boundary(data))
    return "File upload data contains boundary separator, request cannot be sent";
  if (file_name.find_first_of("\"\r\n") != std::string_view::npos)
    return "File upload name contains a quote or line break, request cannot be sent";
  return std::nullopt;
}

}  // namespace

loader::LoaderTask file_upload_task(UpdateContext& context, avm1::Object target, std::vector<std::uint8_t> data,
                                    std::string file_name, std::string url) {
  struct Task {
    LoadTaskHandles<Record> handles;
    std::vector<std::uint8_t> data;
    std::string file_name;
    std::string url;
    double total = 0.0;
    // Empty until the request is sent, which is how poll tells its first run from later ones.
    std::optional<FetchFuture> response{};

    std::optional<loader::TaskResult> poll() {
      if (!response) {
        // Taken before data is emptied below; both progress values come from it.
        total = static_cast<double>(data.size());
        if (const auto refused = refusal(file_name, data)) {
          base::log::error(loader::kLogTarget, "{}", *refused);
          return std::unexpected(loader::Error::cancelled());
        }
        Request request;
        // url is used up here, which works because this branch is not entered again once response
        // is set.
        request.url = std::move(url);
        request.method = NavigationMethod::Post;
        request.body = std::pair{*upload_body(file_name, data), std::string(kContentType)};
        data = {};
        auto locked = lock_player_or_die(*handles.player);
        response = locked->fetch(std::move(request), data_loads::kDataLoadPurpose);
      }
      std::optional<FetchResult> answered = response->poll();
      if (!answered) return std::nullopt;
      response.reset();
      auto locked = lock_player_or_die(*handles.player);
      return locked->apply_update([&](UpdateContext& update) -> loader::TaskResult {
        return deliver_upload(update, avm1::Object(update.dynamic_roots.fetch(update.mc, handles.target)), total,
                              *answered);
      });
    }
  };
  auto task = std::make_unique<Task>(Task{load_task_handles(context, target.cell().as_gc()), std::move(data),
                                          std::move(file_name), std::move(url)});
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

// onOpen goes out for every result, InvalidDomain included. Success then gives onProgress and
// onComplete, HttpNotOk gives onProgress and onHTTPError, and the other two named errors give
// onIOError alone.
loader::TaskResult deliver_upload(UpdateContext& context, avm1::Object target, double total,
                                  const FetchResult& result) {
  return data_loads::in_level_activation(
      context, "[File Dialog]", [&](avm1::Activation& activation) -> loader::TaskResult {
        const auto broadcast = [&](const char* event, std::vector<avm1::Value> rest = {}) {
          return file_dialog::broadcast_file_event(activation, target, event, std::move(rest));
        };
        OSTREL_TRY(broadcast("onOpen"));
        if (result) {
          OSTREL_TRY(broadcast("onProgress", {avm1::Value(total), avm1::Value(total)}));
          return broadcast("onComplete");
        }
        const loader::Error& error = result.error().error;
        switch (error.kind()) {
          case loader::ErrorKind::HttpNotOk:
            // The full size is reported although the server refused: 100 bytes show as 100 of 100
            // before onHTTPError.
            OSTREL_TRY(broadcast("onProgress", {avm1::Value(total), avm1::Value(total)}));
            return broadcast("onHTTPError");
          case loader::ErrorKind::InvalidDomain:
            return broadcast("onIOError");
          case loader::ErrorKind::FetchError:
            base::log::warn(loader::kLogTarget, "Unhandled fetch error: {}", error.detail());
            return broadcast("onIOError");
          // Other errors are only logged; the script has had onOpen and hears nothing more.
          default:
            base::log::warn(loader::kLogTarget, "Unhandled non-fetch error on upload: {}", error.debug());
            return {};
        }
      });
}

}  // namespace kestrune::file_upload

/*
 * Reads HTTP method names and window targets, and implements the null navigator. Its fetches
 * resolve the URL against the base path and go through the shared local file code with strict off,
 * its tasks go to the spawner of an executor that ended in the constructor, and its sockets report
 * failure at once. The helpers in the navigator namespace turn paths into file URLs and back, and
 * resolve references against them.
 */
#include "core/runtime/backend/navigator.hpp"

#include <cctype>

#include <fmt/format.h>

#include "common/url.hpp"
#include "local_file_response.hpp"

namespace kestrune {

namespace navigation_method {

std::optional<NavigationMethod> from_method_str(std::string_view method) {
  std::string lowered(method);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered == "get") return NavigationMethod::Get;
  if (lowered == "post") return NavigationMethod::Post;
  return std::nullopt;
}

}  // namespace navigation_method

// One leading underscore and the case are ignored, so "blank", "_Blank" and "BLANK" all become
// "_blank". "__blank" still has six characters after the first underscore goes, so it comes back
// unchanged, as does every other target.
std::string NavigatorBackend::normalize_target(const std::string& target) {
  std::string_view rest(target);
  if (rest.starts_with('_')) rest.remove_prefix(1);
  if (rest.size() != 5) return target;
  static constexpr std::string_view kBlank = "blank";
  for (std::size_t i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(rest[i])) != kBlank[i]) return target;
  }
  return "_blank";
}

NullNavigatorBackend::NullNavigatorBackend() : NullNavigatorBackend(std::string()) {}

NullNavigatorBackend::NullNavigatorBackend(std::string base_path) : base_path_(std::move(base_path)) {
  // The pool goes with this scope: the spawner can never reach it again.
  loader::LocalExecutor pool;
  spawner_ = pool.spawner();
}

base::Result<std::string, std::string> NullNavigatorBackend::resolve_url(const std::string& url) const {
  return navigator::resolve_in_folder(base_path_, url);
}

FetchFuture NullNavigatorBackend::fetch(Request request) {
  // The folder is made canonical anew for each fetch. When it does not resolve, the root is empty
  // and no file can be read.
  const navigator::LocalFolder folder{navigator::canonical_folder(base_path_), {}};
  return navigator::fetch_local_file("NullNavigatorBackend", base_path_, folder, std::move(request), false);
}

void NullNavigatorBackend::spawn_future(loader::LoaderTask task) {
  spawner_.spawn(loader::log_task_errors(std::move(task)));
}

void NullNavigatorBackend::connect_socket(const std::string&, std::uint16_t, std::chrono::nanoseconds,
                                          SocketHandle handle, std::shared_ptr<SocketOutgoing>,
                                          const SocketActionChannel::Sender& sender) {
  sender.send(SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Failed, {}});
}

namespace navigator {

std::optional<std::string> parse_file_url(const std::string& path) {
  auto url = url::from_file_path(path);
  if (!url) return std::nullopt;
  return url->text();
}

std::optional<std::string> file_url_to_path(const std::string& text) {
  auto parsed = url::parse_absolute(text);
  if (!parsed) return std::nullopt;
  return url::to_file_path(*parsed);
}

base::Result<std::string, std::string> resolve(const std::string& base, const std::string& reference) {
  auto joined = url::join(base, reference);
  if (!joined) return std::unexpected(std::move(joined).error());
  return joined->text();
}

base::Result<std::string, std::string> resolve_in_folder(const std::string& base_path, const std::string& text) {
  if (auto base = parse_file_url(base_path)) {
    // One empty segment more, so that the base names the folder itself.
    if (!base->ends_with('/')) *base += '/';
    if (auto resolved = resolve(*base, text)) return resolved;
  }
  // Reached when the base path gives no file URL or the resolving failed. Only an absolute URL
  // passes now, and the error returned is the one of this second parse.
  auto alone = url::parse_absolute(text);
  if (!alone) return std::unexpected(std::move(alone).error());
  return alone->text();
}

}  // namespace navigator

}  // namespace kestrune

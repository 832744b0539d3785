#include "core/runtime/backend/navigator.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

namespace kestrune {

namespace {

constexpr std::size_t kFileChunk = 4096;

// Opened on the first read, then read in pieces.
class FileBody final : public ResponseBody {
public:
  explicit FileBody(std::string path) : path_(std::move(path)) {}

  base::Result<std::vector<std::uint8_t>, std::string> next_chunk() override {
    if (!opened_) {
      opened_ = true;
      file_.open(path_, std::ios::binary);
      if (!file_) return std::unexpected(fmt::format("{}: {}", path_, std::strerror(errno)));
    }
    std::vector<std::uint8_t> chunk(kFileChunk);
    file_.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    if (file_.bad()) return std::unexpected(fmt::format("{}: read failed", path_));
    chunk.resize(static_cast<std::size_t>(file_.gcount()));
    return chunk;
  }

private:
  std::string path_;
  std::ifstream file_;
  bool opened_ = false;
};

FetchTask failing(std::string url, std::string message) {
  return [failure = FetchFailure{std::move(url), std::move(message)}]() -> base::Result<Response, FetchFailure> {
    return std::unexpected(failure);
  };
}

// Whether `path` lies at or below `base` once both are made lexically normal.
bool is_below(const std::string& path, const std::string& base) {
  namespace fs = std::filesystem;
  const fs::path normal_path = fs::path(path).lexically_normal();
  const fs::path normal_base = fs::path(base).lexically_normal();
  auto base_it = normal_base.begin();
  auto path_it = normal_path.begin();
  for (; base_it != normal_base.end(); ++base_it) {
    if (base_it->empty()) continue;  // the trailing separator of a directory
    if (path_it == normal_path.end() || *path_it != *base_it) return false;
    ++path_it;
  }
  return true;
}

}  // namespace

base::Result<std::vector<std::uint8_t>, std::string> read_whole_body(ResponseBody& body) {
  std::vector<std::uint8_t> out;
  while (true) {
    auto chunk = body.next_chunk();
    if (!chunk) return std::unexpected(std::move(chunk).error());
    if (chunk->empty()) return out;
    out.insert(out.end(), chunk->begin(), chunk->end());
  }
}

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

base::Result<std::string, std::string> NullNavigatorBackend::resolve_url(const std::string& url) const {
  if (auto base = navigator::parse_file_url(base_path_)) {
    if (!base->ends_with('/')) *base += '/';
    if (auto resolved = navigator::resolve(*base, url)) return resolved;
  }
  return navigator::resolve(std::string(), url);
}

FetchTask NullNavigatorBackend::fetch(Request request) {
  const std::string url = std::move(request.url);
  auto resolved = resolve_url(url);
  if (!resolved) {
    const std::string& description = resolved.error();
    return failing(url, description.empty() ? fmt::format("{} {}", "Invalid URL", url)
                                            : fmt::format("{} {}: {}", "Invalid URL", url, description));
  }
  if (!resolved->starts_with("file:")) {
    return failing(url, fmt::format("{} can't fetch non-local URL {}", "NullNavigatorBackend", url));
  }
  auto path = navigator::file_url_to_path(*resolved);
  if (!path) return failing(url, fmt::format("Unable to create path out of URL {}", url));
  if (base_path_.empty() || !is_below(*path, base_path_)) {
    return failing(url, fmt::format("{} can't fetch file outside its base path: {}", "NullNavigatorBackend", url));
  }
  return [final_url = std::move(*resolved), file = std::move(*path)]() -> base::Result<Response, FetchFailure> {
    return Response{final_url, 0, false, std::make_unique<FileBody>(file)};
  };
}

void NullNavigatorBackend::connect_socket(const std::string&, std::uint16_t, std::chrono::milliseconds,
                                          SocketHandle handle, const SocketActionChannel::Sender& sender) {
  sender.send(SocketAction{SocketAction::Kind::Connect, handle, ConnectionState::Failed, {}});
}

}  // namespace kestrune

#pragma once
// The response of a local file, shared by the null and the local navigator.
// The file is checked when it is opened, not when it is fetched: it must
// still lie below the folder once symbolic links are resolved, and be a
// regular file (a device or a FIFO could block or never end).
#include <cstdint>
#include <string>

#include "core/runtime/backend/navigator.hpp"

namespace kestrune::navigator {

// The largest body read whole: a movie cannot make the player hold more.
inline constexpr std::uint64_t kMaxLocalBody = 256ull << 20;

struct LocalFolder {
  // Canonical, without a trailing separator; empty: no file can be read.
  std::string root;
  // The text of a refusal, with "{}" for the URL.
  std::string refusal;
};

class LocalFileResponse final : public FetchResponse {
public:
  LocalFileResponse(std::string url, std::string path, LocalFolder folder);
  ~LocalFileResponse() override;

  const std::string& url() const override { return url_; }
  void set_url(std::string url) override { url_ = std::move(url); }
  loader::Future<base::Result<Bytes, loader::Error>> body() override;
  std::optional<std::string> declared_encoding() const override { return std::nullopt; }
  std::uint16_t status() const override { return 0; }
  bool redirected() const override { return false; }
  loader::Future<base::Result<std::optional<Bytes>, loader::Error>> read_chunk() override;
  base::Result<std::optional<std::uint64_t>, loader::Error> length_hint() override;

private:
  std::string url_;
  std::string path_;
  LocalFolder folder_;
  int fd_ = -1;  // open from the first read_chunk
};

// Whether `path`, made lexically normal, lies at or below `root`.
bool lexically_below(const std::string& path, const std::string& root);
// The canonical form of a folder, or empty when it does not resolve.
std::string canonical_folder(const std::string& folder);

}  // namespace kestrune::navigator

namespace kestrune::navigator {

// The fetch of both local navigators: `backend` names the navigator in its
// messages. The URL is resolved against `base_path`; a URL that is not a
// file URL, or (with `strict`) names no local path or lies outside the
// folder, fails with "{backend} can't fetch non-local URL {url}".
FetchFuture fetch_local_file(std::string_view backend, const std::string& base_path, const LocalFolder& folder,
                             Request request, bool strict);

}  // namespace kestrune::navigator

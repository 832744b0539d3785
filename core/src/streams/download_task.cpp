// The download of a played stream's file: fetched through the player, then
// read chunk by chunk into the playback record it was started for, each
// chunk handed over in an update of its own. The player is locked only for
// the fetch and for each update, never while a chunk is awaited.
#include <algorithm>
#include <memory>

#include "base/log.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_context.hpp"

namespace kestrune::net_stream {

namespace {

using ChunkFuture = loader::Future<base::Result<std::optional<Bytes>, loader::Error>>;

struct DownloadTask {
  std::unique_ptr<DownloadLink> link;
  // The record this download fills. A later play() replaces the stream's
  // record; from then on this download has nothing to fill and ends.
  std::shared_ptr<StreamPlayback> record;
  Request request;
  std::optional<FetchFuture> fetch;
  std::unique_ptr<FetchResponse> response;
  std::optional<ChunkFuture> chunk;
  int failures_in_a_row = 0;
  bool done = false;

  // Runs `step` when the stream still plays this download's record.
  template <class F>
  void update(F&& step) {
    link->update([&](StreamContext& context, NetStreamHandle stream) {
      if (stream->playback != record) {
        done = true;
        return;
      }
      step(context, stream);
    });
  }

  std::optional<loader::TaskResult> poll() {
    if (!fetch) fetch = link->fetch(std::move(request));
    if (!response) {
      std::optional<FetchResult> fetched = fetch->poll();
      if (!fetched) return std::nullopt;
      if (!*fetched) return failed(fetched->error());
      response = std::move(**fetched);
      announce_length();
      if (done) return loader::TaskResult{};
    }
    while (!done) {
      if (!chunk) chunk = response->read_chunk();
      auto read = chunk->poll();
      if (!read) return std::nullopt;
      chunk.reset();
      take(std::move(*read));
    }
    return loader::TaskResult{};
  }

  std::optional<loader::TaskResult> failed(const FetchFailure& failure) {
    base::log::error(kLogTarget, "Error during netstream load of {}: {}", failure.url, failure.error.debug());
    // The script hears that its file is not coming, and the stream stops
    // waiting for it.
    update([](StreamContext& context, NetStreamHandle stream) {
      NetStreamHandle::write(context.mc, stream).playing = false;
      const StatusPair not_found[] = {{"code", "NetStream.Play.StreamNotFound"}, {"level", "error"}};
      trigger_status_event(context, stream, not_found);
    });
    return loader::TaskResult{};
  }

  void announce_length() {
    const auto hint = response->length_hint();
    if (!hint || !*hint) return;
    const std::uint64_t length = **hint;
    update([&](StreamContext&, NetStreamHandle) {
      Buffer& buffer = record->buffer;
      // A server's figure is not trusted with memory: appends grow the
      // buffer past what was reserved.
      const std::uint64_t wanted = std::min<std::uint64_t>(length, kMaxReservedLength);
      if (buffer.len() < wanted) buffer.reserve(static_cast<std::size_t>(wanted) - buffer.len());
      record->expected_length = static_cast<std::size_t>(std::min<std::uint64_t>(length, SIZE_MAX));
    });
  }

  void take(base::Result<std::optional<Bytes>, loader::Error> read) {
    if (!read) {
      // A response that keeps failing without ever ending is given up.
      if (++failures_in_a_row >= kMaxFailedChunks) done = true;
      return;
    }
    failures_in_a_row = 0;
    if (!*read) {
      update([&](StreamContext&, NetStreamHandle) { record->expected_length.reset(); });
      done = true;
      return;
    }
    update([&](StreamContext& context, NetStreamHandle stream) { append_data(context, stream, **read); });
  }
};

}  // namespace

loader::LoaderTask start_load(StreamContext& context, NetStreamHandle stream, Request request) {
  auto task = std::make_unique<DownloadTask>(
      DownloadTask{context.host.download_link(context, stream), stream->playback, std::move(request), {}, {}, {}, 0, false});
  return loader::LoaderTask([task = std::move(task)] { return task->poll(); });
}

}  // namespace kestrune::net_stream

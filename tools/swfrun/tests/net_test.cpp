// AVM1 movies that use the player's connections and streams: NetConnection
// over the connection table, LocalConnection over the registry and its
// per-frame delivery, NetStream playing a real FLV file beside the movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/paths.hpp"
#include "tool_support/run_tool.hpp"

namespace net_movies {

namespace fs = std::filesystem;
using Traces = std::vector<std::string>;

struct NetRun {
  int status;
  Traces traces;
  std::string log;  // standard output and error
};

NetRun run_movie(const std::string& movie, int frames) {
  const std::string path = (fs::path(OSTREL_SWFRUN_NET_DIR) / movie).string();
  const auto out = tool_support::run_tool(OSTREL_SWFRUN_PATH, "--frames " + std::to_string(frames) + " '" + path + "'");
  Traces lines;
  std::size_t start = 0;
  while (start < out.out.size()) {
    const std::size_t end = out.out.find('\n', start);
    lines.push_back(out.out.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto all =
      tool_support::run_tool(OSTREL_SWFRUN_PATH, "--frames " + std::to_string(frames) + " '" + path + "'", true);
  return {out.status, lines, all.out};
}

TEST(Avm1NetConnection, LocalRemoteAndRefusedConnectsAndTheirStatus) {
  const NetRun run = run_movie("net_connections.swf", 2);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{
                            "before false undefined",
                            // connect(null): one success, and the getters of a live local connection
                            "status NetConnection.Connect.Success status",
                            "local true rtmp null",
                            // a reconnect closes the first connection before the second succeeds
                            "status NetConnection.Connect.Closed status",
                            "status NetConnection.Connect.Success status",
                            // another scheme changes nothing
                            "after rtmp null",
                            // a capitalised HTTP URL is remote, kept as given, and sends no success
                            "status NetConnection.Connect.Closed status",
                            "remote false undefined HTTP://H.example/Gateway",
                            "status NetConnection.Connect.Closed status",
                            "status NetConnection.Connect.Success status",
                            // close: the owner hears Closed and the handle is gone
                            "status NetConnection.Connect.Closed status",
                            "closed false undefined",
                            // connect on an object without the payload still succeeds for it
                            "plain NetConnection.Connect.Success",
                            "after throw",
                        }));
  EXPECT_NE(run.log.find("Unhandled error sending connection callback: "), std::string::npos) << run.log;
}

TEST(Avm1LocalConnection, NamesReservedMethodsAndDelivery) {
  const NetRun run = run_movie("local_connections.swf", 3);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{
                            "colon false", "empty false", "number false", "none false",
                            "connect true",
                            "again false",  // one name per object
                            "case false",   // "SHARED" is "Shared" once lowered
                            "domain localhost",
                            "reserved false",  // the method name "connect"
                            "short false",     // no method name
                            "sent true", "hello true",
                            "nobody true",  // learned from the status later
                            "under true",
                            // the next frame's delivery: each sender's status, then the receiver's method
                            "sender status", "Connect 1", "sender status", "hello x 2", "sender error",
                            "sender status", "hello u 3",
                            // a closed name is free for another object
                            "reconnect true", "frame 2",
                        }));
}

TEST(Avm1NetStream, PlaysTheRealFileAndPausesAndSeeks) {
  const NetRun run = run_movie("net_streams.swf", 8);
  EXPECT_EQ(run.status, 0);
  Traces traces;
  // The download reports a full buffer at each chunk; the rest is the script's.
  std::copy_if(run.traces.begin(), run.traces.end(), std::back_inserter(traces),
               [](const std::string& line) { return line != "status NetStream.Buffer.Full status"; });
  ASSERT_GE(traces.size(), 14u) << ::testing::PrintToString(run.traces);
  EXPECT_EQ(Traces(traces.begin(), traces.begin() + 13), (Traces{
                                                            "buffer 0.1",
                                                            "3 3",  // setBufferTime, bufferTime, bufferLength
                                                            "peer true 0 0",
                                                            "status NetStream.Play.Start status",
                                                            "onMetaData",
                                                            "loaded 72968 72968",
                                                            // two toggles report nothing; pause(true) every time
                                                            "toggled",
                                                            "status NetStream.Pause.Notify status",
                                                            "status NetStream.Pause.Notify status",
                                                            // seek(2.5) lands at 2500 ms, the end of the file
                                                            "status NetStream.Seek.Notify status",
                                                            "status NetStream.Buffer.Flush status",
                                                            "status NetStream.Play.Stop status",
                                                            "status NetStream.Buffer.Empty status",
                                                        }));
  ASSERT_EQ(traces.back().rfind("time ", 0), 0u) << traces.back();
  EXPECT_GE(std::stod(traces.back().substr(5)), 2.5);
}

}  // namespace net_movies

#pragma once
// Running a built tool from its tests: its exit status and standard output.
#include <cstdint>
#include <string>

namespace tool_support {

struct ToolRun {
  int status = -1;  // the exit status; -1 when ended by a signal
  std::string out;
};

// Runs `program` with the arguments (already quoted for the shell); stderr is
// dropped unless `with_errors` mixes it into the output. A run that hangs for
// five minutes is killed and counts as failed (status 124).
ToolRun run_tool(const std::string& program, const std::string& args, bool with_errors = false);

// A run under a cap on the program's address space, with what it cost.
struct LimitedRun : ToolRun {
  std::uint64_t peak_resident_bytes = 0;
  bool timed_out = false;
};

// Runs `program` with the arguments (quoted for the shell), its address space
// capped at `address_space_bytes` (0: no cap) so that a run that goes wrong
// cannot take the machine's memory, and both of its output streams mixed. A
// run still going after `timeout_seconds` is killed (status -1, timed_out set).
LimitedRun run_tool_limited(const std::string& program, const std::string& args, std::uint64_t address_space_bytes,
                            double timeout_seconds);

}  // namespace tool_support

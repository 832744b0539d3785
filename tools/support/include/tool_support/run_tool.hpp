#pragma once
// Running a built tool from its tests: its exit status and standard output.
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

}  // namespace tool_support

#include "tool_support/run_tool.hpp"

#include <sys/wait.h>

#include <cstdio>

namespace tool_support {

ToolRun run_tool(const std::string& program, const std::string& args, bool with_errors) {
  ToolRun run;
  const std::string command = "timeout 300 " + program + " " + args + (with_errors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace tool_support

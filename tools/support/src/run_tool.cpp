/*
 * Starts a program through the shell, gathers its output until the stream ends, then turns the
 * wait status into an exit status. The plain run leaves the time limit to the timeout command; the
 * limited one forks by itself so that it can cap memory, kill the child and read its resource use.
 */
#include "tool_support/run_tool.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
  // Only a normal exit has a status to extract; death by a signal is reported as -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

LimitedRun run_tool_limited(const std::string& program, const std::string& args, std::uint64_t address_space_bytes,
                            double timeout_seconds) {
  LimitedRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  // With exec the program replaces the shell and keeps its process id, so the kill and the usage
  // figures below concern the program itself.
  const std::string command = "exec " + program + " " + args;
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (child == 0) {
    if (address_space_bytes != 0) {
      const rlimit cap{address_space_bytes, address_space_bytes};
      ::setrlimit(RLIMIT_AS, &cap);
    }
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  const auto deadline = started + std::chrono::duration<double>(timeout_seconds);
  char buffer[4096];
  for (;;) {
    // Worked out afresh each round, so a program that keeps printing cannot push the deadline
    // back.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timed_out = true;
      ::kill(child, SIGKILL);
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // A timeout or an interrupted wait goes round again, where the deadline is checked.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    // Zero means that no process holds the write end any more, which is why the parent closed its
    // own copy.
    if (n <= 0) break;
    run.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int raw = 0;
  rusage usage{};
  ::wait4(child, &raw, 0, &usage);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Linux gives the peak in kilobytes.
  run.peak_resident_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  return run;
}

}  // namespace tool_support

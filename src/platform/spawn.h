// Running another program with an argument list, without a shell. The child starts with the
// default signal handling and an unblocked signal mask, in a process group of its own (a session
// of its own when it gets a controlling terminal), with no descriptor of the box beyond the three
// standard handles chosen for it; the box's own 0, 1 and 2 never move.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quor::platform {

// How a child is set up between fork and exec.
struct ChildSetup {
  int stdFds[3] = {-1, -1, -1};  // descriptors that become its 0, 1, 2; -1 = the box's own
  int controllingTty = -1;       // a terminal made its controlling terminal (in a new session)
  int foregroundTty = -1;        // a terminal whose foreground process group it becomes
  const char* dir = nullptr;     // the folder it starts in; null = the box's current one
};

// Starts the program (a host path) with the arguments in the current directory. The pid, or -1
// with the DOS code of the failure (2 not found, 3 no such folder, 5 denied, 11 not a program).
pid_t StartChild(const std::string& program, const std::vector<std::string>& args,
                 const ChildSetup& setup, int& dosError);

// The exit code of a finished child from its wait status: its code, or 128 + the signal.
int ExitCodeOf(int status);

// Waits for the child to end; its exit code.
int WaitChild(pid_t pid);

// Runs the program with the box's standard handles and waits for it. The exit code, 128 + signal,
// or -1 when it could not run.
int SpawnWait(const std::string& program, const std::vector<std::string>& args);

}  // namespace quor::platform

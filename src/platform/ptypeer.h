// The far end of a line for tests and benchmarks: a program (a real protocol peer) run with its
// standard input and output on a terminal device, waited for on its exit with a wall deadline.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quor::platform {

// The program's host path from PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// Starts the program in the folder dir (empty: the current one) with standard input and output on
// the terminal at ttyPath (or on the open descriptor fd) and standard error on /dev/null; -1 when
// it does not start.
pid_t StartPeer(const std::string& program, const std::vector<std::string>& args,
                const std::string& ttyPath, const std::string& dir = {});
pid_t StartPeerOnFd(const std::string& program, const std::vector<std::string>& args, int fd,
                    const std::string& dir = {});

// Waits up to wallMs for the peer's exit (woken by the exit itself); false when it still runs.
bool WaitPeer(pid_t pid, int wallMs, int& exitCode);
// Kills the peer's process group and reaps it.
void KillPeer(pid_t pid);

// A raw pty pair: the master's descriptor and the slave's path; false when none is to be had.
bool OpenPtyPair(int& master, std::string& slavePath);
void CloseFd(int fd);

}  // namespace quor::platform

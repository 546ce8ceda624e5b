// The devices of a child program: the standard handles the next child gets, kept in a small table
// of their own (handles 0, 1, 2 and the duplicates that save them) so that redirecting them never
// moves the box's own 0, 1 and 2; and running a child on them. "nul" is /dev/null; "con" the
// console terminal in its cooked state (/dev/null when the box runs headless); "com" + n the line
// of FOSSIL port n - 1: a serial line hands over its tty, any other port gives the child a fresh
// raw pty pair, the slave its controlling terminal, and the wait relays the master and the port
// (bytes the port already holds go to the child first, its last output to the line). Carrier loss
// closes the relay, a hang-up for the child, and its process group is killed.
#pragma once

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace quor::platform {

inline constexpr int kChildHandles = 20;

enum class ChildDevice { Closed, Inherit, Null, Console, Port };

// Handle operations. Each returns false (or -1) with a DOS code when it fails: 2 for a device that
// does not exist (a port without a device), 4 when the table is full, 6 for a handle not open.
int ChildHandleOpen(const Text& device, int& dosError);  // the lowest free handle
int ChildHandleDup(int h, int& dosError);
bool ChildHandleForce(int a, int b, int& dosError);  // a refers to b's device; a's is closed
bool ChildHandleClose(int h, int& dosError);
ChildDevice ChildHandleDevice(int h, int* port = nullptr);
// Handles 0..2 back to the box's own, every other handle closed.
void ResetChildHandles();

struct ChildResult {
  int dosError = 0;  // 0 when it started
  int exitCode = 0;  // its exit code, 128 + signal
  bool carrierLost = false;
};

// Runs the program (a host path) with the arguments in the current directory on the devices of
// handles 0..2 and waits for it. pendingInput goes to a relayed child before anything else.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& pendingInput = {});

// The next relayed children's pty in the sane mode of a terminal (echo, line editing, CR read as
// line end, LF written as CR LF) for programs that read lines, instead of raw.
void RelaySaneMode(bool on);

// The wall time a relayed child's last output may take to leave through the port.
inline constexpr int kRelayDrainMs = 5000;

}  // namespace quor::platform

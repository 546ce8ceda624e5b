// The call stack of the current place and the last resort of a crashing program. Code addresses
// are offsets from the program's load base (so that addr2line resolves them against the program
// file); frames in shared libraries have no such offset and are left out. Beside it the two ways
// a program ends that never reach main's catch: an uncaught C++ exception (the terminate handler,
// called before anything is unwound) and a fatal signal (a handler on a stack of its own that
// only writes what was kept ready and ends the process).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quor::platform {

// The program's frames above the caller's `skip` innermost ones, innermost first, each the return
// address less one (inside the calling instruction). complete: the outermost frame was reached.
std::vector<std::uintptr_t> BacktraceOffsets(int skip, bool& complete);
// The same as text, one offset per line ("0x1a2b").
std::string BacktraceText(int skip);

// A code address as an offset from the program's load base; an address outside the program as it is.
std::uintptr_t ProgramOffset(std::uintptr_t address);

// Loads what backtrace needs and notes the program's load base, so that a signal handler later
// allocates nothing. Called once at start; harmless again.
void BacktracePrime();

// An uncaught exception: the handler takes the frames of the throw (the handler's own and the
// run-time library's left out), classes the exception (std::bad_alloc 203, anything else the
// given code), calls `proc` with them and ends the process with the code `proc` returns.
using UncaughtProc = int (*)(int code, const std::vector<std::uintptr_t>& frames, bool complete);
void InstallTerminateHandler(UncaughtProc proc, int otherCode);

// What a fatal signal's report is written from: texts read in place (never changed by the
// handler), and the descriptors it writes to. Each may be null or -1.
struct SignalScene {
  int logFd = -1;                         // the call log, opened for appending beforehand
  const std::string* programId = nullptr;
  const std::string* statusStack = nullptr;  // statusDepth entries
  const int* statusDepth = nullptr;
  int statusMax = 0;
  const std::string* keyTrail = nullptr;
  // The class line's words per exit code, made by the crash report beforehand.
  struct Class {
    int code = 0;
    std::string text;         // "Vakel-Fehler #"
    std::string explanation;  // " - kaputter Pointer", or empty
  };
  Class classes[3];
};
// The descriptor a signal report is written to: the file opened for appending (created when
// missing), kept open; a call with another path closes the old one. -1 when it cannot be opened.
int OpenCrashLog(const std::string& hostPath);
// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack.
// Each writes the report to scene.logFd and ends the process: 216 for SIGSEGV, SIGBUS and SIGILL,
// 200 for SIGFPE, 217 for SIGABRT. The scene is kept by reference.
void InstallSignalHandlers(const SignalScene& scene);
// The exit code a fatal signal ends the program with; 0 for any other signal.
int SignalExitCode(int sig);

}  // namespace quor::platform

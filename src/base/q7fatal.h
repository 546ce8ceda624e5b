// How the program ends. A fatal error, an orderly end and the jump back to the restart point are
// exceptions that none of the system's code swallows; main catches the first two, runs the exit
// procedures in reverse order and returns the code as the exit status.
#pragma once

#include <string>

namespace quor {

// A fatal error with its exit code and the traceback where it was raised.
struct FatalError {
  int code;
  std::string trace;  // offsets from the load base, one per line, for addr2line
};

// An orderly end: 0, the event codes 50..79, 255, the low-memory end.
struct ProgramEnd {
  int code;
};

// Back to the restart point for the next call.
struct RestartCall {};

[[noreturn]] void Fatal(int code);
[[noreturn]] void EndProgram(int code);
[[noreturn]] void GotoRestart();

// The traceback of the current place, as Fatal captures it.
std::string CaptureTrace();

// Exit procedures run in reverse order of registration at every end of the program, with the code
// and whether the end was orderly (ProgramEnd) or fatal.
using ExitProc = void (*)(int code, bool orderly);
void AddExitProc(ExitProc p);
void RunExitProcs(int code, bool orderly);
void ClearExitProcs();  // tests: also forgets how the last end came about

// How the last end of the program came about; set before the exit procedures run.
extern int& ExitCode;
extern bool& OrderlyEnd;

}  // namespace quor

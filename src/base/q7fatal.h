// How the program ends. A fatal error, an orderly end and the jump back to the restart point are
// exceptions that none of the system's code swallows; main catches the first two, runs the exit
// procedures in reverse order and returns the code as the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"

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

// Where the last fatal error was raised: the program's frames, innermost first (the raising
// frame first), as offsets from the load base; complete when the outermost frame was reached.
extern std::vector<std::uintptr_t>& FatalFrames;
extern bool& FatalFramesComplete;

// --- The crash report ---------------------------------------------------------------------------

// The exit code of an uncaught exception other than std::bad_alloc (which ends with 203).
inline constexpr int kUncaughtCode = 217;

// What the report needs of the layers above, installed by the call handling. A null entry is
// "nothing there": no caller, no modem, no tones.
struct tCrashHooks {
  const Text* programmKennung = nullptr;   // the program identification
  const Text* keyTrail = nullptr;          // the caller's recent keys
  const Text* startVerzeichnis = nullptr;  // the current directory at start-up
  bool (*anruferLiest)() = nullptr;        // OnLine equals CarrierOk: the caller can still read
  void (*aufgelegt)() = nullptr;           // the line counts as hung up from now on
  void (*offLine)() = nullptr;             // OnLine := false
  void (*ton)(int hz, int ms) = nullptr;   // the local speaker
  int (*modemNr)() = nullptr;              // the current modem port
  int (*modemCount)() = nullptr;           // the number of modem ports
  void (*hangUpAll)() = nullptr;
  void (*offHookAll)() = nullptr;
};
extern tCrashHooks CrashHooks;

// The close-out's settings (requested by the user-class module's start).
extern bool& CloseAllHandles;  // list the stray handles the close-out closed
extern bool& CloseFilesDebug;  // log every tracked file it closed

// The exit procedure that writes the report after a run-time error and closes what is open after
// every end. Chained by the user-class module's start.
void CrashReport(int code, bool orderly);
// Closes the registered files marked close-at-exit, then every handle of the DOS file layer that
// no registered file keeps. A close that fails is fatal.
void CloseTrackedFiles();
// A code offset as ssss:oooo: the 64K segment number and the offset inside it, lower-case hex.
Text CodeAddrText(std::uintptr_t offset);
// The class line's words for an exit code: "DOS-Fehler #" ... "Error in Error: ", and the
// explanation (" - Platte voll?", the range of a range error ...) or empty.
Text FehlerKlasse(int code);
Text FehlerErklaerung(int code);
// The traceback line: up to 20 addresses each followed by a blank, then "* DOS *" when the
// outermost frame was reached or "..." when frames remain.
Text TracebackZeile(const std::vector<std::uintptr_t>& frames, bool complete);

// The last resort for ends that never reach main's catch: an uncaught exception runs the exit
// procedures as a fatal error does; a fatal signal writes its report to the call log (host path)
// from what is kept ready and ends the process. Called once the call log's place is known.
void InstallCrashHandlers(const std::string& callLogHostPath);
// The exit procedures after a fatal error, each failure of one ending only that one; the code.
int RunExitProcsAfterFatal(int code);

// The heap debugger's start, when the program links it (HEAPDEBUG set: every allocation recorded,
// the leak report into heapdeb.log as the last exit procedure). Null otherwise.
extern void (*HeapDebugStart)();

}  // namespace quor

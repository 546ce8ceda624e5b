#include "base/q7fatal.h"

#include <vector>

#include "platform/backtrace.h"

namespace quor {

namespace {

struct FatalState {
  std::vector<ExitProc> procs;
  int exitCode = 0;
  bool orderlyEnd = true;
};

FatalState gFatal;
FatalState& St() { return gFatal; }

}  // namespace

int& ExitCode = gFatal.exitCode;
bool& OrderlyEnd = gFatal.orderlyEnd;

std::string CaptureTrace() { return platform::BacktraceText(1); }

void Fatal(int code) { throw FatalError{code, CaptureTrace()}; }
void EndProgram(int code) { throw ProgramEnd{code}; }
void GotoRestart() { throw RestartCall{}; }

// An initialisation that runs again installs its procedure once, at its new place.
void AddExitProc(ExitProc p) {
  auto& procs = St().procs;
  std::erase(procs, p);
  procs.push_back(p);
}

void RunExitProcs(int code, bool orderly) {
  ExitCode = code;
  OrderlyEnd = orderly;
  auto& p = St().procs;
  while (!p.empty()) {
    ExitProc f = p.back();
    p.pop_back();
    f(code, orderly);
  }
}

void ClearExitProcs() { St() = FatalState{}; }

}  // namespace quor

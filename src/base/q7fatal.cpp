#include "base/q7fatal.h"

#include <vector>

#include "platform/backtrace.h"

namespace quor {

int ExitCode = 0;
bool OrderlyEnd = true;

namespace {
std::vector<ExitProc>& Procs() {
  static std::vector<ExitProc> p;
  return p;
}
}  // namespace

std::string CaptureTrace() { return platform::BacktraceText(1); }

void Fatal(int code) { throw FatalError{code, CaptureTrace()}; }
void EndProgram(int code) { throw ProgramEnd{code}; }
void GotoRestart() { throw RestartCall{}; }

void AddExitProc(ExitProc p) { Procs().push_back(p); }

void RunExitProcs(int code, bool orderly) {
  ExitCode = code;
  OrderlyEnd = orderly;
  auto& p = Procs();
  while (!p.empty()) {
    ExitProc f = p.back();
    p.pop_back();
    f(code, orderly);
  }
}

void ClearExitProcs() { Procs().clear(); }

}  // namespace quor

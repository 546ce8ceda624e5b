#include "line/q7exec.h"

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "platform/childline.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"

namespace quor {

namespace {

struct ExecState {
  Text ComSpec;
  std::uint16_t DosError = 0;
  std::int16_t LastExitCode = 0;
};
ExecState gExec;

}  // namespace

Text& ComSpec = gExec.ComSpec;
std::uint16_t& DosError = gExec.DosError;
std::int16_t& LastExitCode = gExec.LastExitCode;

namespace {

Text Lower(const Text& s) {
  Text r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::vector<std::string> SplitBlanks(const Text& s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = s.find(' ', i);
    if (j == Text::npos) j = s.size();
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// A DOS path of the box, or a host path as it stands.
std::string HostProgram(const Text& program) {
  if (!program.empty() && program[0] == '/') return program;
  return platform::MapPath(program);
}

// Bytes the caller typed ahead belong to the program that now gets the line.
std::string TakeTypeAhead() {
  std::string s;
  while (TypeAhead.rd != TypeAhead.wr) s += static_cast<char>(TypeAhead.buf[TypeAhead.rd++]);
  return s;
}

void Start(const std::string& host, const std::vector<std::string>& args) {
  DosError = 1;
  bool logOpen = CallLogFile.isOpen;
  Text logName = CallLogFile.name;
  if (logOpen) {
    if (CallLogFile.flush && !CallLogFile.flush(CallLogFile))
      Fatal(platform::DosErrorFromErrno(CallLogFile.ioError).code);
    TxClose(CallLogFile);
  }
  int port = -1;
  bool onLine = platform::ChildHandleDevice(0, &port) == platform::ChildDevice::Port ||
                platform::ChildHandleDevice(1, &port) == platform::ChildDevice::Port;
  platform::ChildResult r =
      host.empty() ? platform::ChildResult{2, 0, false}
                   : platform::RunChild(host, args, onLine ? TakeTypeAhead() : std::string());
  DosError = static_cast<std::uint16_t>(r.dosError);
  LastExitCode = static_cast<std::int16_t>(r.exitCode);
  if (logOpen && !TxOpenAppend(CallLogFile, logName))
    Fatal(platform::DosErrorFromErrno(CallLogFile.ioError).code);
}

// RunCommand's nine steps around one start.
void Run(const Text& shown, const std::string& host, const std::vector<std::string>& args,
         bool redirect, bool quiet) {
  PushStatus(shown);
  if (ModemNr != 0 && ModemRecs[ModemNr] != nullptr && !ModemRecs[ModemNr]->RedirectOk)
    redirect = false;
  Text device = !redirect ? "nul" : OnLine ? "com" + IntToStr(PortInUse + 1) : "con";
  tSavedStd saved;
  RedirectStd(saved, device);
  Text params = "/c " + shown;
  if (redirect) WatchdogSetzen(true);
  Start(host, args);
  WatchdogSetzen(false);
  RestoreStd(saved);
  if (DosError != 0 || (LastExitCode != 0 && !quiet)) {
    Text report = "DosError: " + IntToStr(DosError) + "  DosExitCode: " + IntToStr(LastExitCode);
    if (redirect) {
      TxWrite(CallerText, report + Text(1, ctl::BEL));
      TxWriteLn(CallerText);
    } else {
      TxWriteLn(CallLogText, params);
      TxWriteLn(CallLogText, report);
    }
  }
  PopStatus();
  int x = platform::WhereX(), y = platform::WhereY();
  DrawStatusLine();
  platform::GotoXY(x, y);
}

}  // namespace

std::string ShellQuote(const std::string& value) {
  std::string q = "'";
  for (char c : value) {
    if (c == '\'')
      q += "'\\''";
    else if (c != '\0')
      q += c;
  }
  return q + "'";
}

std::string InterpreterPath(const Text& comSpec) {
  std::size_t k = comSpec.find_last_of("\\/:");
  Text base = k == Text::npos ? comSpec : comSpec.substr(k + 1);
  if (comSpec.empty() || Lower(base) == "command.com") return "/bin/sh";
  return HostProgram(comSpec);
}

void ExecComSpec(const Text& program, const Text& params) {
  std::vector<std::string> args;
  if (params.size() >= 3 && Lower(params.substr(0, 3)) == "/c ")
    args = {"-c", params.substr(3)};
  else
    args = SplitBlanks(params);
  Start(InterpreterPath(program), args);
}

void ExecProgram(const Text& program, const std::vector<std::string>& args) {
  Start(HostProgram(program), args);
}

void RunCommand(const Text& commandLine, bool redirect, bool quiet) {
  Run(commandLine, InterpreterPath(ComSpec), {"-c", commandLine}, redirect, quiet);
}

void RunCommand(const Text& program, const std::vector<std::string>& args, bool redirect,
                bool quiet) {
  Text shown = program;
  for (const auto& a : args) shown += " " + a;
  Run(shown, HostProgram(program), args, redirect, quiet);
}

int DupHandle(int h) {
  int err = 0;
  int n = platform::ChildHandleDup(h, err);
  if (n < 0) Fatal(err);
  return n;
}

void ForceDup(int a, int b) {
  int err = 0;
  if (!platform::ChildHandleForce(a, b, err)) Fatal(err);
}

void CloseHandle(int h) {
  int err = 0;
  if (!platform::ChildHandleClose(h, err)) Fatal(err);
}

void RedirectStd(tSavedStd& saved, const Text& device) {
  for (int k = 0; k < 3; ++k) {
    int err = 0;
    int f = platform::ChildHandleOpen(device, err);
    if (f < 0) {
      TxWriteLn(CallLogText, "I/O-Umlenkung von/auf \"" + device + "\" klappt nicht!");
      Fatal(err);
    }
    saved.h[k] = DupHandle(k);
    ForceDup(k, f);
    CloseHandle(f);
  }
}

void RestoreStd(const tSavedStd& saved) {
  for (int k = 0; k < 3; ++k) {
    ForceDup(k, saved.h[k]);
    CloseHandle(saved.h[k]);
  }
}

void ExecInit() {
  gExec = ExecState{};
  platform::ResetChildHandles();
}

}  // namespace quor

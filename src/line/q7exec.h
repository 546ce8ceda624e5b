// External commands: RunCommand runs a sysop's command line through the command interpreter, or
// one of the system's own programs with an argument list, with the three standard handles of the
// child on the caller's line, the local console or nowhere; it reports a failure in its fixed
// form and leaves the local screen as it found it. ExecComSpec is the bare start beneath it.
// Values the system puts into a command line for the interpreter are quoted by ShellQuote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace quor {

extern Text& ComSpec;              // at most 79; requested by the user-class module's start
extern std::uint16_t& DosError;    // 0 when the last start succeeded, else its DOS code
extern std::int16_t& LastExitCode; // of the last command RunCommand ran

// The child's standard handles as they were before a redirection.
struct tSavedStd {
  int h[3] = {-1, -1, -1};
};

// The command line through ComSpec ("/c " + line).
void RunCommand(const Text& commandLine, bool redirect, bool quiet);
// A program of the system's own (a DOS path of the box) with arguments in host form: no shell.
void RunCommand(const Text& program, const std::vector<std::string>& args, bool redirect,
                bool quiet);

// Starts the program with the parameters and waits; the call-log file is closed meanwhile.
// "/c " + line to the command interpreter runs the line through /bin/sh -c; other parameters
// are split at blanks.
void ExecComSpec(const Text& program, const Text& params);
// The same with an argument list.
void ExecProgram(const Text& program, const std::vector<std::string>& args);

// The child's handles 0, 1, 2 to the device ("nul", "con", "com" + n); a device that cannot be
// opened is logged and ends the program.
void RedirectStd(tSavedStd& saved, const Text& device);
void RestoreStd(const tSavedStd& saved);
// Handle primitives on the child's handles; a failure ends the program with the DOS code.
int DupHandle(int h);
void ForceDup(int a, int b);
void CloseHandle(int h);

// The value as one word of /bin/sh, every byte but NUL carried as it is.
std::string ShellQuote(const std::string& value);
// The host program behind a ComSpec setting: /bin/sh for an empty one or a "command.com".
std::string InterpreterPath(const Text& comSpec);

// The module initialisation: its state afresh.
void ExecInit();

}  // namespace quor

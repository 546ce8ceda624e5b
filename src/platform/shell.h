// The sysop's shell and the disk flush before a call. The shell is the command interpreter
// (the box's own setting, else $SHELL, else /bin/sh) run on the console terminal, with the console's raw mode and alternate
// screen left around it and drawn anew afterwards.
#pragma once

#include <string>

namespace quor::platform {

// `configured` when it is not empty, else $SHELL when it names an absolute path, else /bin/sh.
std::string CommandInterpreter(const std::string& configured = std::string());

// Runs the interpreter (CommandInterpreter(configured)) on the terminal and waits for it. Returns
// its exit status (128 + signal when a signal ended it), or -1 with a short English reason when
// there is no terminal to run it on or it could not be started.
int RunConsoleShell(std::string& error, const std::string& configured = std::string());

}  // namespace quor::platform

namespace quor::platform {

// Commits everything written to the file system that holds dir (syncfs), so that no cached data
// is pending when a call starts. False when dir cannot be opened or the sync fails.
bool SyncFileSystemOf(const std::string& dir);

}  // namespace quor::platform

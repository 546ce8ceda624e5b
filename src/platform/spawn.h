// Running another program with an argument list, without a shell, and waiting for it.
#pragma once

#include <string>
#include <vector>

namespace quor::platform {

// Runs the program (a host path) with the arguments in the current directory, its standard
// handles inherited, and waits for it. The exit code, 128 + signal, or -1 when it could not run.
int SpawnWait(const std::string& program, const std::vector<std::string>& args);

}  // namespace quor::platform

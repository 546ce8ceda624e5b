// The program's own file: its absolute path, the way the command line named it or as the kernel
// knows it, and the local date and time of its last change.
#pragma once

#include <string>

#include "platform/clock.h"

namespace quor::platform {

// argv[0] made absolute: a bare name (found on PATH) is the running executable itself.
std::string AbsoluteProgramPath(const std::string& argv0);
// The local time of the last change of a host file; false when it cannot be read.
bool HostFileTime(const std::string& path, LocalTime& t);

}  // namespace quor::platform

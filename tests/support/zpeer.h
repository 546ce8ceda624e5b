// A transfer program on the caller's side of a whole-program test: the program (rz, sz ...) runs
// in a folder of its own with its standard input and output on the caller's telnet line, the
// bytes already received from a given position handed to it first.
#pragma once

#include <string>
#include <vector>

#include "support/harness.h"

namespace quor::test {

// Runs argv in dir until it ends or the deadline; true when it exited with 0.
bool RunOnLine(Caller& c, const std::vector<std::string>& argv, const std::string& dir, std::size_t from,
               double seconds);

}  // namespace quor::test

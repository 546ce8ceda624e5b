// The program's start in a temporary box folder: for the tests of the configuration readers, and
// every module started afresh as the program starts them.
#pragma once

#include <string>

#include "support/harness.h"

namespace quor::test {

// The program file box/<rel> (its folder made) as the command line: the program's own files,
// quor.cfg beside it and the request file quor.Req, belong in its folder.
void ProgramInBox(const TempBox& box, const std::string& rel = "prog/quor");

// The box folder the root of every drive, ProgramInBox, the configuration reader's reports in
// `screen`, no module named yet and every key the reader does not know reported.
void ConfigInBox(const TempBox& box, std::string& screen);

// Every module's initialisation in the program's order, on the box folder `dir` (the root of
// every drive, the program and its quor.cfg in it; keys not there take their defaults), the fake
// console without keys, no waits and no exit procedures of an earlier start. The modules' state is then what a
// new start gives, whatever an earlier test left.
void ResetModules(const std::string& dir, const std::vector<std::string>& args = {});
void ResetModules(const TempBox& box, const std::vector<std::string>& args = {});

}  // namespace quor::test

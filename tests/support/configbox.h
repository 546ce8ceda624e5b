// The program's start in a temporary box folder, for the tests of the configuration readers.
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

}  // namespace quor::test

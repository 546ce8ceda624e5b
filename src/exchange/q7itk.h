// The machine-readable command list ITK: for each command a partner may put into the command
// block of an infile, a form with its name, help and the input fields the command line is made
// of. Sysop forms and choices only for sysops, the new-user form only while new users may register.
#pragma once

#include "base/textdev.h"
#include "platform/cp437.h"

namespace quor {

bool GenITK(TextDev& d);
// Forms 1 to 50, and the forms after them.
void KomListe1();
void KomListe2();
// One line of the list (UTF-8 in, written in CP437).
void KomZeile(const Text& text);

}  // namespace quor

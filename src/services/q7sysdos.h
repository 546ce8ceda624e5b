// The sysop's reach into the host: a command line on the caller's line (each typed line runs
// through the command interpreter in the folder the sysop went to with "cd"), the clock shown,
// and files sent or received anywhere in the box's folders.
#pragma once

#include "platform/cp437.h"

namespace quor {

// "(U)hrstellen": the host's clock is the box's; it is shown, not set.
void UhrStellen();
// "(X)mit Files".
void SysopXfer();
// The folder a "cd" line leads to from the DOS directory dir; empty when it leads nowhere
// inside the box.
Text CdZiel(const Text& dir, const Text& line);

}  // namespace quor

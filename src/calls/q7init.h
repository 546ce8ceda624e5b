// The initialisation of every module in the program's fixed order. The order fixes the order of
// the configuration requests, of the after-call chain and, reversed, of the exit procedures.
// Running it again sets every module's state from scratch, as at a new start.
#pragma once

namespace quor {

// Runs every module initialisation in order (the configuration is loaded on the way).
void ModulInit();

}  // namespace quor

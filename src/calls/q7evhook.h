// What an event's firing asks of the line and the call handling, installed by those modules at
// start: until they are there, each does nothing.
#pragma once

#include "platform/cp437.h"

namespace quor {

struct tEventHooks {
  bool (*legalExitRequested)() = [] { return false; };
  // Local echo paused, the modems off hook when not on line, OnLine false, the line hung up.
  void (*lineDown)() = [] {};
  // The event line for the direct port's terminal (with DirectShowLogin).
  void (*directShow)(const Text& line) = [](const Text&) {};
  // Back to the start directory, the after-call chain, the state file, the tracked files closed,
  // the screen saved.
  void (*closeDown)() = [] {};
};
extern tEventHooks EventHooks;

}  // namespace quor

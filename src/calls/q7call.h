// Waiting for a caller between two calls: the modem checks, the call-check program, due events and
// the low-memory end, the summer-time bookkeeping, and the sysop's console requests (DOS shell,
// legal exit, local login). A ring is answered and the call's first line goes to the call log.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

extern bool& SommerzeitUpdate;
extern bool& DirectPortWakeup;
extern bool& CheckBetweenCalls;
extern std::uint16_t& ModemCheckInterval; // seconds
extern bool& CallCheckAtInterval;
extern std::int32_t& LowMemoryLimit;     // bytes, 0 = off
extern std::uint16_t& LowMemoryEvent;

// The coming clock switch: its day (0 = none ahead) and whether it goes forward (March).
extern std::uint16_t& UmstellTag;
extern bool& UmstellVor;

void CallUnitInit();

// Waits until a caller is connected or a local login is requested.
void WFC();
// One poll; true when a call is to be answered (or a local login was requested). The status
// line's clock goes on meanwhile.
bool RingPruefen();
void FossilWakeup();
enum tCallCheckArt : int { CallCheckC = 0, CallCheckI = 1, CallCheckM = 2 };
// The call-check program: ends the program when it names an event 50..79.
void CallCheck(int art);
// The command line of the call-check program for the current date and time and kind.
Text CallCheckArgs(int art);
bool LowMemoryCheck(int& code);
void SommerzeitTag();
// The notes of the clock switch: the day before, and on the day once the host's time zone has
// moved the clock (seen as the clock going back an hour in October, or at 03:00 at the latest).
void Zeitumstellung();
void SommerzeitMerken();

// What the waiting needs of later modules, installed by them: until then each does nothing (or
// reads the host's memory).
struct tCallHooks {
  // An automatic personal message to the sysop: from, subject, recipient, one line of text.
  void (*notify)(const Text& from, const Text& subject, const Text& to, const Text& line) =
      [](const Text&, const Text&, const Text&, const Text&) {};
  std::int64_t (*freeMemory)() = nullptr;  // null: the host's available memory
};
extern tCallHooks& CallHooks;

}  // namespace quor

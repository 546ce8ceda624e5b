// The ISDN call rejection: while the box cannot take a call, the resident rejection program
// refuses incoming ISDN calls for the chosen EAZ digits. This module reads its settings and
// switches it on and off.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

extern bool& ISDNCallReject;      // "ISDNCallReject", off when the program is missing
extern Text& ISDNCallRejectEAZs;  // "ISDNCallRejectEAZs", at most 10 digits
extern std::uint16_t& EAZMask;    // bit d set for each digit d

// The multiplex calls.
bool RejectInstalled();  // E700h: AL = FFh
void RejectOffCall();    // E701h
void RejectOnCall();     // E702h with BX = 0, CX = 80h, DX = EAZMask

// With ISDNCallReject: rejection on / off.
void ISDNRejectOn();
void ISDNRejectOff();

// Bit d for each digit d; false when the text holds anything but digits.
bool EAZMaskOf(const Text& eazs, std::uint16_t& mask);

// The settings (section "ISDN-Rufablehnung"), read by the line layer's start.
void ReadISDNSettings();

// Module start: "q7reject".
void RejectUnitInit();

}  // namespace quor

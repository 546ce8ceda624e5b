// The ISDN call-rejection program's stand-in: what the multiplex call (AX = E700h installed?,
// E701h rejection off, E702h rejection on with the EAZ mask in DX) answers on Linux. There is no
// such program here, so it answers "not installed" unless a port is a virtual modem; then
// "rejection on" makes the virtual modem refuse new connections. A recording fake serves tests.
#pragma once

#include <cstdint>
#include <vector>

namespace quor::platform {

struct RejectRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// One multiplex call (interrupt 2Fh).
void RejectMultiplex(RejectRegs& r);

// The stand-in's state: rejection switched on, and the EAZ mask it was given.
bool RejectActive();
std::uint16_t RejectMask();
void ResetReject();  // tests: off, no mask, no fake

// The recording fake: every call is kept; E700h answers installed when `installed`.
struct RejectFake {
  bool installed = true;
  bool on = false;
  std::uint16_t mask = 0;
  std::vector<RejectRegs> calls;
};
// Routes the calls to the fake (nullptr: back to the stand-in).
void UseRejectFake(RejectFake* fake);

}  // namespace quor::platform

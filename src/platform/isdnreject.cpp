#include "platform/isdnreject.h"

#include "platform/fossil.h"

namespace quor::platform {

namespace {

struct RejectState {
  bool active = false;
  std::uint16_t mask = 0;
  RejectFake* fake = nullptr;
};

RejectState g;

void Answer(bool installed, bool& on, std::uint16_t& mask, RejectRegs& r) {
  switch (r.ax) {
    case 0xE700:
      // When not installed, AX keeps E700h, which the caller reads as "not installed".
      if (installed) r.ax = 0xE7FF;
      break;
    case 0xE701:
      if (installed) on = false;
      break;
    case 0xE702:
      if (installed) {
        on = true;
        mask = r.dx;
      }
      break;
    default: break;
  }
}

}  // namespace

void RejectMultiplex(RejectRegs& r) {
  if (g.fake) {
    // Recorded before Answer changes AX, so the list holds the requests as made.
    g.fake->calls.push_back(r);
    Answer(g.fake->installed, g.fake->on, g.fake->mask, r);
    return;
  }
  // Only a virtual modem can refuse a call here.
  Answer(FossilHasVirtualModem(), g.active, g.mask, r);
}

bool RejectActive() { return g.fake ? g.fake->on : g.active; }
std::uint16_t RejectMask() { return g.fake ? g.fake->mask : g.mask; }

void ResetReject() { g = RejectState{}; }

void UseRejectFake(RejectFake* fake) { g.fake = fake; }

}  // namespace quor::platform

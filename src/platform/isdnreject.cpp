#include "platform/isdnreject.h"

#include "platform/fossil.h"

namespace quor::platform {

namespace {

bool g_active = false;
std::uint16_t g_mask = 0;
RejectFake* g_fake = nullptr;

void Answer(bool installed, bool& on, std::uint16_t& mask, RejectRegs& r) {
  switch (r.ax) {
    case 0xE700:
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
  if (g_fake) {
    g_fake->calls.push_back(r);
    Answer(g_fake->installed, g_fake->on, g_fake->mask, r);
    return;
  }
  // Only a virtual modem can refuse a call here.
  Answer(FossilHasVirtualModem(), g_active, g_mask, r);
}

bool RejectActive() { return g_fake ? g_fake->on : g_active; }
std::uint16_t RejectMask() { return g_fake ? g_fake->mask : g_mask; }

void ResetReject() {
  g_active = false;
  g_mask = 0;
}

void UseRejectFake(RejectFake* fake) { g_fake = fake; }

}  // namespace quor::platform

#include "line/q7reject.h"

#include "base/q7config.h"
#include "base/q7glob.h"
#include "platform/isdnreject.h"

namespace quor {

namespace {

struct RejectState {
  bool ISDNCallReject = false;
  Text ISDNCallRejectEAZs;
  std::uint16_t EAZMask = 0;
};
RejectState gReject;

}  // namespace

bool& ISDNCallReject = gReject.ISDNCallReject;
Text& ISDNCallRejectEAZs = gReject.ISDNCallRejectEAZs;
std::uint16_t& EAZMask = gReject.EAZMask;

namespace {

platform::RejectRegs Multiplex(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                               std::uint16_t dx = 0) {
  platform::RejectRegs r{ax, bx, cx, dx};
  platform::RejectMultiplex(r);
  return r;
}

}  // namespace

bool RejectInstalled() { return (Multiplex(0xE700).ax & 0xFF) == 0xFF; }
void RejectOffCall() { Multiplex(0xE701); }
void RejectOnCall() { Multiplex(0xE702, 0, 0x80, EAZMask); }

void ISDNRejectOn() {
  if (ISDNCallReject) RejectOnCall();
}

void ISDNRejectOff() {
  if (ISDNCallReject) RejectOffCall();
}

bool EAZMaskOf(const Text& eazs, std::uint16_t& mask) {
  mask = 0;
  for (unsigned char c : eazs) {
    if (c < '0' || c > '9') {
      mask = 0;
      return false;
    }
    mask = static_cast<std::uint16_t>(mask | 1u << (c - '0'));
  }
  return true;
}

void ReadISDNSettings() {
  // A rejection left on by an earlier run is switched off first.
  ISDNCallReject = true;
  EAZMask = 0;
  ISDNRejectOff();
  ConfigLabel("ISDN-Rufablehnung");
  ISDNCallReject = ConfigBoolean("ISDNCallReject", false);
  ConfigString(ISDNCallRejectEAZs, 10, "ISDNCallRejectEAZs", "");
  std::uint16_t mask = 0;
  if (!ISDNCallRejectEAZs.empty() && !EAZMaskOf(ISDNCallRejectEAZs, mask)) {
    ConfigMessage("ISDNCallRejectEAZs darf nur Ziffern enthalten!");
    ISDNCallRejectEAZs.clear();
  }
  if (ISDNCallRejectEAZs.empty()) ISDNCallReject = false;
  EAZMask = mask;
  if (ISDNCallReject && !RejectInstalled()) {
    ISDNCallReject = false;
    ConfigMessage("RUFSPERR nicht installiert! Rufablehnung abgeschaltet.");
  }
}

void RejectUnitInit() {
  InitModule("q7reject");
  gReject = RejectState{};
}

}  // namespace quor

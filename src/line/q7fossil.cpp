#include "line/q7fossil.h"

#include <string>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "platform/vmodem.h"
#include "platform/waiter.h"

namespace quor {

namespace {

struct FossilState {
  bool DataReady = false;
  bool Overrun = false;
  bool TxRoom = false;
  bool TxEmpty = false;
  bool Dcd = false;
  tLineFormat LineFormat;
  tFossilDriver FossilDriver[kFossilPorts];
  platform::FossilRegs FossilRegs{};
  Text FossilPortSpec[kFossilPorts];
};
FossilState gFossil;

}  // namespace

bool& DataReady = gFossil.DataReady;
bool& Overrun = gFossil.Overrun;
bool& TxRoom = gFossil.TxRoom;
bool& TxEmpty = gFossil.TxEmpty;
bool& Dcd = gFossil.Dcd;
tLineFormat& LineFormat = gFossil.LineFormat;
tFossilDriver (&FossilDriver)[kFossilPorts] = gFossil.FossilDriver;
platform::FossilRegs& FossilRegs = gFossil.FossilRegs;
Text (&FossilPortSpec)[kFossilPorts] = gFossil.FossilPortSpec;

namespace {

void Prepare(std::uint8_t function, std::uint8_t al, int port) {
  FossilRegs = platform::FossilRegs{};
  FossilRegs.set(function, al);
  FossilRegs.dx = static_cast<std::uint16_t>(port);
}

std::uint8_t BaudCode(std::int32_t baud) {
  switch (baud) {
    case 300: return 2;
    case 600: return 3;
    case 1200: return 4;
    case 2400: return 5;
    case 4800: return 6;
    case 9600: return 7;
    case 19200: return 0;
    default: return 1;
  }
}

// Ticks from `start` to now, across midnight.
std::int32_t TicksSince(std::uint32_t start) {
  std::uint32_t now = platform::BiosTickCount();
  if (now < start) now += platform::kBiosTicksPerDay;
  return static_cast<std::int32_t>(now - start);
}

}  // namespace

void FossilCall() { platform::FossilInt14(FossilRegs); }

void FossilDecodeStatus(std::uint16_t ax) {
  DataReady = (ax & platform::kStatDataReady) != 0;
  Overrun = (ax & platform::kStatOverrun) != 0;
  TxRoom = (ax & platform::kStatTxRoom) != 0;
  TxEmpty = (ax & platform::kStatTxEmpty) != 0;
  Dcd = (ax & platform::kStatDcd) != 0;
}

std::uint8_t FossilLineCode(std::int32_t baud, const tLineFormat& f) {
  return static_cast<std::uint8_t>(BaudCode(baud) * 32 + f.parity * 8 + (f.stopBits - 1) * 4 +
                                   (f.dataBits - 5));
}

std::uint8_t FossilFlowCode(bool xonTransmit, bool ctsRts, bool reserved, bool xonReceive) {
  return static_cast<std::uint8_t>(xonTransmit + 2 * ctsRts + 4 * reserved + 8 * xonReceive +
                                   0xF0);
}

void FossilSetLine(int port, std::int32_t baud) {
  Prepare(0x00, FossilLineCode(baud, LineFormat), port);
  FossilRegs.bx = static_cast<std::uint16_t>(baud & 0xFFFF);
  FossilRegs.cx = static_cast<std::uint16_t>((static_cast<std::uint32_t>(baud) >> 16) & 0xFFFF);
  FossilCall();
  FossilDecodeStatus(FossilRegs.ax);
}

void FossilSend(int port, char c) {
  std::uint32_t start = platform::BiosTickCount();
  for (;;) {
    FossilStatus(port);
    if (TxRoom) break;
    if (TicksSince(start) >= kSendWaitTicks) Fatal(81);
    platform::WaitInputs(platform::kOneTickMs);
  }
  Prepare(0x01, static_cast<std::uint8_t>(c), port);
  FossilCall();
  FossilDecodeStatus(FossilRegs.ax);
}

void FossilSendBlock(int port, const unsigned char* p, std::size_t n) {
  std::uint32_t start = platform::BiosTickCount();
  while (n > 0) {
    Prepare(0x19, 0, port);
    FossilRegs.cx = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    FossilRegs.esdi = p;
    FossilCall();
    std::size_t took = FossilRegs.ax;
    p += took;
    n -= took;
    if (n == 0) break;
    if (took > 0)
      start = platform::BiosTickCount();
    else if (TicksSince(start) >= kSendWaitTicks)
      Fatal(81);
    platform::WaitInputs(platform::kOneTickMs);
  }
}

char FossilReceive(int port) {
  Prepare(0x02, 0, port);
  FossilCall();
  return static_cast<char>(FossilRegs.al());
}

void FossilStatus(int port) {
  Prepare(0x03, 0, port);
  FossilCall();
  FossilDecodeStatus(FossilRegs.ax);
}

bool FossilOpen(int port) {
  Prepare(0x04, 0, port);
  FossilRegs.bx = 0;
  FossilCall();
  bool ok = FossilRegs.ax == platform::kFossilSignature && FossilRegs.bh() >= 5;
  if (port >= 0 && port < kFossilPorts) {
    FossilDriver[port].open = ok;
    FossilDriver[port].maxFunction = FossilRegs.bl();
    FossilDriver[port].revision = FossilRegs.bh();
  }
  // The caller stops the program (fatal 83); the log tells the sysop why the device failed.
  if (!ok && platform::FossilPortKind(port) != platform::PortKind::None)
    TxWriteLn(CallLogText, "FossilPort" + std::to_string(port) + ": " +
                               Utf8ToCp437(platform::FossilPortError(port)));
  return ok;
}

void FossilClose(int port) {
  Prepare(0x05, 0, port);
  FossilCall();
  if (port >= 0 && port < kFossilPorts) FossilDriver[port].open = false;
}

void FossilDtr(int port, bool on) {
  Prepare(0x06, on ? 1 : 0, port);
  FossilCall();
}

void FossilPurgeOut(int port) {
  Prepare(0x09, 0, port);
  FossilCall();
}

void FossilPurgeIn(int port) {
  Prepare(0x0A, 0, port);
  FossilCall();
}

void FossilFlowCtl(int port, bool xonTransmit, bool ctsRts, bool reserved, bool xonReceive) {
  Prepare(0x0F, FossilFlowCode(xonTransmit, ctsRts, reserved, xonReceive), port);
  FossilCall();
}

std::uint16_t FossilCtrlCK(int port, bool flag1, bool flag2) {
  Prepare(0x10, static_cast<std::uint8_t>(flag1 + 2 * flag2), port);
  FossilCall();
  return FossilRegs.ax;
}

void FossilWatchdog(int port, bool on) {
  Prepare(0x14, on ? 1 : 0, port);
  FossilCall();
}

void ReadFossilPorts() {
  platform::FossilResetPorts();
  ConfigLabel("FOSSIL-Ports");
  for (int n = 0; n < kFossilPorts; ++n) {
    std::string key = "FossilPort" + std::to_string(n);
    ConfigString(FossilPortSpec[n], 80, key, "");
    if (FossilPortSpec[n].empty()) continue;
    platform::PortSpec spec;
    std::string error;
    if (!platform::ParsePortSpec(Cp437ToUtf8(FossilPortSpec[n]), spec, error)) {
      ConfigFatal(Text(key) + ": " + error);
      continue;
    }
    platform::VModemOptions options;
    if (spec.kind == platform::PortKind::Telnet || spec.kind == platform::PortKind::Tcp)
      options.connectBaud = ConfigLongint(key + ".ConnectBaud", 19200);
    if (!platform::FossilSetupPort(n, spec, options, error)) ConfigFatal(Text(key) + ": " + error);
  }
}

void FossilUnitInit() {
  InitModule("q7fossil");
  gFossil = FossilState{};
  ReadFossilPorts();
}

}  // namespace quor

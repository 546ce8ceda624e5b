// The FOSSIL calls of the line layers: one register block, the functions the box uses, the line
// status decoded into flags, and the fatal ends when the output stays blocked. Also the Linux
// side of the ports: which device each FOSSIL port is ("FossilPort0".."FossilPort7").
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/fossil.h"

namespace quor {

inline constexpr int kFossilPorts = platform::kFossilPortCount;

// Flags of the last status word (functions 00h, 01h, 03h).
extern bool& DataReady;  // a received character waits
extern bool& Overrun;    // never acted on
extern bool& TxRoom;     // room in the output buffer
extern bool& TxEmpty;    // output buffer empty
extern bool& Dcd;        // carrier detect

// Parity 0 none, 1 stop bit, 8 data bits: set at start, used for every line setting.
struct tLineFormat {
  std::uint8_t parity = 0;
  std::uint8_t stopBits = 1;
  std::uint8_t dataBits = 8;
};
extern tLineFormat& LineFormat;

// What FossilOpen learnt of the driver, per port.
struct tFossilDriver {
  bool open = false;
  std::uint8_t maxFunction = 0;  // BL
  std::uint8_t revision = 0;     // BH
};
extern tFossilDriver (&FossilDriver)[kFossilPorts];

// The one register block of every call.
extern platform::FossilRegs& FossilRegs;

// Output waits at most this long for room (about 9 min 53 s), then fatal error 81.
inline constexpr std::int32_t kSendWaitTicks = 10800;

// The device text of each port, as read from "FossilPortN" (section "FOSSIL-Ports").
extern Text (&FossilPortSpec)[kFossilPorts];

// Issues interrupt 14h with FossilRegs.
void FossilCall();

// The status word in AX decoded into the flags above.
void FossilDecodeStatus(std::uint16_t ax);

// AL of function 00h: baud code x 32 + parity x 8 + (stop bits - 1) x 4 + (data bits - 5).
std::uint8_t FossilLineCode(std::int32_t baud, const tLineFormat& format);
// AL of function 0Fh.
std::uint8_t FossilFlowCode(bool xonTransmit, bool ctsRts, bool reserved, bool xonReceive);

void FossilSetLine(int port, std::int32_t baud);     // 00h
void FossilSend(int port, char c);                   // 01h, after waiting for TxRoom
// 19h until the whole block is taken, waiting for room as FossilSend does.
void FossilSendBlock(int port, const unsigned char* p, std::size_t n);
char FossilReceive(int port);                        // 02h, only after DataReady
void FossilStatus(int port);                         // 03h
bool FossilOpen(int port);                           // 04h: signature 1954h and revision >= 5
void FossilClose(int port);                          // 05h
void FossilDtr(int port, bool on);                   // 06h
void FossilPurgeOut(int port);                       // 09h
void FossilPurgeIn(int port);                        // 0Ah
void FossilFlowCtl(int port, bool xonTransmit, bool ctsRts, bool reserved,
                   bool xonReceive);                 // 0Fh
std::uint16_t FossilCtrlCK(int port, bool flag1, bool flag2);  // 10h
void FossilWatchdog(int port, bool on);              // 14h

// Module start: "q7fossil", LineFormat none/1/8, the driver table cleared, and the port devices
// read ("FossilPort0".."FossilPort7", "FossilPortN.ConnectBaud") and handed to the driver.
void FossilUnitInit();

// Reads the device texts and sets up the driver's ports; a spec the driver refuses is a fatal
// configuration error.
void ReadFossilPorts();

}  // namespace quor

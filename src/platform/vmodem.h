// The virtual modem: a TCP listener that behaves towards the box like a Hayes modem on a FOSSIL
// port. AT commands are answered (echo, result words, S-registers), an incoming connection rings
// until answered, CONNECT gives carrier for as long as the connection lasts, DTR low or ATH hangs
// up, the escape text with guard times returns to command mode. The caller speaks telnet (through
// libtelnet) or raw TCP. A connection while a call is up, off hook or with the call rejection on
// is refused busy. A caller who reads nothing for 60 seconds is dropped as a lost carrier; what
// waits for him (the box's output and the telnet replies) is bounded as a whole meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/fossil.h"

namespace quor::platform {

// RING while a connection waits and DTR is up, this often (the first at once).
inline constexpr std::int64_t kRingIntervalMs = 3000;
// Output to the caller that makes no progress this long drops the connection.
inline constexpr std::int64_t kOutputStallMs = 60000;
// The one line a refused caller gets.
inline constexpr const char* kBusyLine = "BUSY\r\n";

// spec.kind is Telnet or Tcp; a tcpPort of 0 binds a free port (tests).
std::unique_ptr<PortBackend> MakeVirtualModem(const PortSpec& spec, const VModemOptions& options);

// The TCP port the modem's listener is bound to (0 before it is opened or for another device).
int VModemBoundPort(PortBackend* backend);

// Bytes waiting to go to the caller; with held, also the memory that queue holds.
std::size_t VModemCallerQueue(PortBackend* backend, std::size_t* held = nullptr);

}  // namespace quor::platform

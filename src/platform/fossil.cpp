/*
 * Dispatches register-style serial calls to the device installed on each port. A text is parsed
 * into a PortSpec, FossilSetupPort builds the device from it, and FossilInt14 then drives that
 * device through PortBackend. The table g_ports owns the devices and keeps an open flag for each:
 * installing leaves a port closed, 04h opens it, and until then the other functions answer AX = 0
 * without touching the device.
 */
#include "platform/fossil.h"

#include <cstdlib>

#include "platform/vmodem.h"

namespace quor::platform {

namespace {

struct Port {
  std::unique_ptr<PortBackend> device;
  PortKind kind = PortKind::None;
  bool open = false;
  std::string error;
};

Port g_ports[kFossilPortCount];

// Codes 0 and 1 mean 19200 and 38400 here, not the 110 and 150 of the BIOS call. The mask keeps
// the index inside the table.
long RateOfCode(int code) {
  static const long kRates[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
  return kRates[code & 7];
}

// Service runs first so that the bits show bytes that have just moved. An idle line with carrier,
// room and one received byte gives 0x6188.
std::uint16_t StatusWord(PortBackend& d) {
  d.Service();
  std::uint16_t ax = kStatAlways;
  if (d.RxReady()) ax |= kStatDataReady;
  if (d.TxRoom()) ax |= kStatTxRoom;
  if (d.TxEmpty()) ax |= kStatTxEmpty;
  if (d.Carrier()) ax |= kStatDcd;
  return ax;
}

bool ParseHostPort(std::string_view rest, PortSpec& spec, std::string& error) {
  // The last colon splits the text, so a host that contains colons itself stays whole: "::1:2323"
  // gives host "::1" and port 2323.
  auto colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= rest.size()) {
    error = "expected host:port";
    return false;
  }
  spec.host = std::string(rest.substr(0, colon));
  std::string num(rest.substr(colon + 1));
  char* end = nullptr;
  long p = std::strtol(num.c_str(), &end, 10);
  // A number too long for strtol comes back as LONG_MAX and fails the range test as well. Port 0
  // is accepted.
  if (*end != '\0' || p < 0 || p > 65535) {
    error = "bad TCP port";
    return false;
  }
  spec.tcpPort = static_cast<int>(p);
  return true;
}

}  // namespace

bool ParsePortSpec(std::string_view text, PortSpec& spec, std::string& error) {
  // The spec is reset before parsing, so empty or blank text succeeds with kind None. After a
  // failure it may be partly filled, so only a true result makes it usable.
  spec = PortSpec{};
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return true;
  auto colon = text.find(':');
  if (colon == std::string_view::npos) {
    error = "expected serial:, pty:, telnet: or tcp:";
    return false;
  }
  std::string_view kind = text.substr(0, colon), rest = text.substr(colon + 1);
  if (kind == "serial" || kind == "pty") {
    if (rest.empty()) {
      error = "missing path";
      return false;
    }
    spec.kind = kind == "serial" ? PortKind::Serial : PortKind::Pty;
    spec.path = std::string(rest);
    return true;
  }
  if (kind == "telnet" || kind == "tcp") {
    spec.kind = kind == "telnet" ? PortKind::Telnet : PortKind::Tcp;
    return ParseHostPort(rest, spec, error);
  }
  error = "unknown device kind '" + std::string(kind) + "'";
  return false;
}

bool FossilSetupPort(int port, const PortSpec& spec, const VModemOptions& options,
                     std::string& error) {
  if (port < 0 || port >= kFossilPortCount) {
    error = "no such FOSSIL port";
    return false;
  }
  std::unique_ptr<PortBackend> device;
  switch (spec.kind) {
    // The device stays null here, and installing null is how a port returns to "no driver".
    case PortKind::None: break;
    case PortKind::Serial: device = MakeSerialPort(spec.path); break;
    case PortKind::Pty: device = MakePtyPort(spec.path); break;
    case PortKind::Telnet:
    case PortKind::Tcp: device = MakeVirtualModem(spec, options); break;
    case PortKind::Fake: error = "a fake port is installed by tests"; return false;
  }
  FossilInstallBackend(port, std::move(device), spec.kind);
  return true;
}

void FossilInstallBackend(int port, std::unique_ptr<PortBackend> backend, PortKind kind) {
  if (port < 0 || port >= kFossilPortCount) return;
  Port& p = g_ports[port];
  // An open device is closed before its replacement destroys it. The new one starts closed, with
  // the old error text gone, and needs its own 04h.
  if (p.device && p.open) p.device->Close();
  p.device = std::move(backend);
  p.kind = p.device ? kind : PortKind::None;
  p.open = false;
  p.error.clear();
}

PortBackend* FossilBackend(int port) {
  if (port < 0 || port >= kFossilPortCount) return nullptr;
  return g_ports[port].device.get();
}

PortKind FossilPortKind(int port) {
  if (port < 0 || port >= kFossilPortCount) return PortKind::None;
  return g_ports[port].kind;
}

bool FossilHasVirtualModem() {
  for (auto& p : g_ports)
    if (p.kind == PortKind::Telnet || p.kind == PortKind::Tcp) return true;
  return false;
}

std::string FossilPortError(int port) {
  if (port < 0 || port >= kFossilPortCount) return "no such FOSSIL port";
  if (!g_ports[port].device) return "no device configured";
  return g_ports[port].error;
}

void FossilResetPorts() {
  for (int i = 0; i < kFossilPortCount; ++i) FossilInstallBackend(i, nullptr, PortKind::None);
}

void FossilInt14(FossilRegs& r) {
  int port = r.dx;
  if (port >= kFossilPortCount || !g_ports[port].device) {
    r.ax = 0;
    return;
  }
  Port& p = g_ports[port];
  PortBackend& d = *p.device;
  std::uint8_t function = r.ah(), al = r.al();
  if (function == 0x04) {
    // A repeated 04h on an open port only answers the signature again; the device is not reopened
    // and DTR is not touched. A failed open leaves the port closed, so the caller may simply try
    // again.
    if (!p.open) {
      std::string error;
      if (!d.Open(error)) {
        p.error = error;
        r.ax = 0;
        return;
      }
      p.open = true;
      p.error.clear();
      d.SetDtr(true);  // an initialised port raises DTR
    }
    r.ax = kFossilSignature;
    r.bx = static_cast<std::uint16_t>(kFossilRevision << 8 | kFossilMaxFunction);
    return;
  }
  if (!p.open) {
    r.ax = 0;
    return;
  }
  switch (function) {
    case 0x00: {
      // 115200 arrives as CX = 1, BX = C200h. With both zero the rate comes from the top three
      // bits of AL: E3h gives code 7 (9600), parity 0, 8 data bits and 1 stop bit. Parity value 2
      // is treated as none.
      long baud = static_cast<long>(static_cast<std::uint32_t>(r.cx) << 16 | r.bx);
      if (baud == 0) baud = RateOfCode(al >> 5);
      int parity = (al >> 3) & 3;
      d.SetLine(baud, (al & 3) + 5, parity == 2 ? 0 : parity, ((al >> 2) & 1) + 1);
      r.ax = StatusWord(d);
      break;
    }
    case 0x01:
      d.Service();
      // The call does not wait: without room the byte is not queued, so a caller looks at
      // kStatTxRoom beforehand.
      if (d.TxRoom()) d.TxPut(al);
      r.ax = StatusWord(d);
      break;
    case 0x02:
      // The device is serviced only when nothing is queued. AX = 0 can mean a zero byte or no
      // byte; kStatDataReady tells them apart.
      if (!d.RxReady()) d.Service();
      r.ax = d.RxReady() ? d.RxGet() : 0;
      break;
    case 0x03: r.ax = StatusWord(d); break;
    case 0x05:
      // The device stays installed, so a later 04h can open it again.
      d.Close();
      p.open = false;
      r.ax = 0;
      break;
    case 0x06: d.SetDtr((al & 1) != 0); break;
    case 0x09: d.PurgeOut(); break;
    case 0x0A: d.PurgeIn(); break;
    case 0x0F: d.SetFlow(al & 0x0F); break;
    case 0x10: r.ax = 0; break;  // no ^C/^K ever seen
    case 0x14: d.SetWatchdog(al == 1); break;
    // AX returns how many bytes were taken, which may be fewer than CX; the caller must offer the
    // rest again.
    case 0x19:  // the device moves the block on at once: no status call of its own
      r.ax = r.esdi == nullptr ? 0
                               : static_cast<std::uint16_t>(d.TxPutBlock(
                                     static_cast<const std::uint8_t*>(r.esdi), r.cx));
      break;
    default: break;
  }
}

}  // namespace quor::platform

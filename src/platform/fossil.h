// The FOSSIL driver of our own: the interrupt-14h serial calls the box uses (functions 00h..06h,
// 09h, 0Ah, 0Fh, 10h, 14h, 19h) on eight ports. Each port is backed by a device: a serial line, a pty,
// a virtual Hayes modem on a TCP listener (telnet or raw), or a fake for tests. What a port is
// comes as a text from the line layer ("serial:/dev/ttyUSB0", "pty:path", "telnet:host:port",
// "tcp:host:port", empty = no driver); this layer never reads the configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quor::platform {

inline constexpr int kFossilPortCount = 8;

// The register block of one call: AH = function, AL = argument, DX = port (0-based).
// Our extension: function 00h takes the full line rate in CX:BX (high:low) when it is not 0,
// so that rates above 19200 survive the three-bit baud code. ES:DI of the block calls is a
// pointer here.
struct FossilRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const void* esdi = nullptr;
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  void set(std::uint8_t h, std::uint8_t l) { ax = static_cast<std::uint16_t>(h << 8 | l); }
};

// Bits of the status word returned in AX by functions 00h, 01h and 03h.
inline constexpr std::uint16_t kStatDataReady = 0x0100;  // AH bit 0
inline constexpr std::uint16_t kStatOverrun = 0x0200;    // AH bit 1
inline constexpr std::uint16_t kStatTxRoom = 0x2000;     // AH bit 5
inline constexpr std::uint16_t kStatTxEmpty = 0x4000;    // AH bit 6
inline constexpr std::uint16_t kStatDcd = 0x0080;        // AL bit 7
inline constexpr std::uint16_t kStatAlways = 0x0008;     // AL bit 3, set by every FOSSIL

// Function 04h answers AX = 1954h, BH = revision, BL = highest function.
inline constexpr std::uint16_t kFossilSignature = 0x1954;
inline constexpr std::uint8_t kFossilRevision = 5;
inline constexpr std::uint8_t kFossilMaxFunction = 0x19;

// Issues one FOSSIL call. A port without a device leaves AX at 0 (04h: no signature).
void FossilInt14(FossilRegs& r);

// What a port is.
enum class PortKind { None, Serial, Pty, Telnet, Tcp, Fake };

struct PortSpec {
  PortKind kind = PortKind::None;
  std::string path;  // serial device or pty link
  std::string host;  // listener address (telnet, tcp)
  int tcpPort = 0;
};

// "serial:/dev/ttyUSB0", "pty:/path", "telnet:127.0.0.1:2323", "tcp:127.0.0.1:2323", "" (none).
// False with a short English reason for anything else.
bool ParsePortSpec(std::string_view text, PortSpec& spec, std::string& error);

// Settings of a virtual modem beyond what the modem settings of the box hold.
struct VModemOptions {
  long connectBaud = 19200;  // the rate in its CONNECT line
};

// Gives FOSSIL port `port` its device (replacing an earlier one). Devices are opened by 04h.
bool FossilSetupPort(int port, const PortSpec& spec, const VModemOptions& options,
                     std::string& error);
PortKind FossilPortKind(int port);
bool FossilHasVirtualModem();  // some port is a telnet or tcp virtual modem
// Why the last 04h on the port failed (device missing, address in use ...), for the log.
std::string FossilPortError(int port);
// All ports back to "no driver"; every device closed.
void FossilResetPorts();

// One port's device, as the driver sees it. Output is queued by the device; Service moves bytes
// between the queues and the real descriptor without blocking and is called before every status.
struct PortBackend {
  virtual ~PortBackend() = default;
  virtual bool Open(std::string& error) = 0;  // 04h
  virtual void Close() = 0;                   // 05h
  // 00h: rate, data bits 5..8, parity 0 none / 1 odd / 3 even, stop bits 1..2.
  virtual void SetLine(long baud, int dataBits, int parity, int stopBits) = 0;
  virtual void Service() = 0;
  virtual bool RxReady() = 0;
  virtual std::uint8_t RxGet() = 0;  // only when RxReady
  virtual bool TxRoom() = 0;
  virtual bool TxEmpty() = 0;
  virtual void TxPut(std::uint8_t c) = 0;  // only when TxRoom
  // 19h: as much of the block as the output buffer takes, at once; returns how much that was.
  virtual std::size_t TxPutBlock(const std::uint8_t* p, std::size_t n) {
    std::size_t k = 0;
    while (k < n && TxRoom()) TxPut(p[k++]);
    return k;
  }
  virtual bool Carrier() = 0;
  virtual void SetDtr(bool on) = 0;
  virtual void PurgeIn() = 0;
  virtual void PurgeOut() = 0;
  // 0Fh: bit 0 XON/XOFF on transmit, bit 1 CTS/RTS, bit 3 XON/XOFF on receive.
  virtual void SetFlow(std::uint8_t flags) = 0;
  // 14h. Only recorded: nothing here restarts the machine when the carrier goes.
  virtual void SetWatchdog(bool on) = 0;
  // The descriptor of a serial line, handed to a child program as its standard handles; -1 for
  // a device that has none to hand (the child then gets a pty relayed to the port).
  virtual int LineFd() { return -1; }
};

// Puts a device of the caller's making on a port (the fake port of the tests).
void FossilInstallBackend(int port, std::unique_ptr<PortBackend> backend, PortKind kind);
// The device on a port, or nullptr.
PortBackend* FossilBackend(int port);

// The devices. A serial line: raw 8N1, CLOCAL, no HUPCL, DCD and DTR through the modem-control
// lines. A pty: the slave published as a link at linkPath (mode 0600); carrier while a peer holds
// the slave; DTR low closes the pair and makes a new one.
std::unique_ptr<PortBackend> MakeSerialPort(const std::string& devicePath);
std::unique_ptr<PortBackend> MakePtyPort(const std::string& linkPath);

}  // namespace quor::platform

// A FOSSIL port on a serial line (a real modem or a null-modem terminal) through termios.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fossil.h"
#include "platform/portqueue.h"
#include "platform/waiter.h"

namespace quor::platform {

namespace {

constexpr std::size_t kRxCap = 4096;
constexpr std::size_t kTxCap = 4096;

// B0 doubles as the answer for a rate not in the table, and callers test for it. Given to
// cfsetospeed it would ask the driver to hang up the line.
speed_t SpeedOf(long baud) {
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
  }
}

// Service moves bytes between the descriptor and the two queues; the Rx methods touch only rx, and
// TxPut queues a byte and then calls Service. The waiter is handed a raw this pointer, so Close,
// also run by the destructor, has to unregister before the object goes.
struct SerialPort final : PortBackend {
  std::string path;
  int fd = -1;
  bool gone = false;  // the device went away (unplugged, hung up)
  // The event mask last registered with the waiter, 0 when there is none.
  int waitEvents = 0;
  ByteQueue rx{kRxCap}, tx{kTxCap};
  long baud = 19200;
  int dataBits = 8, parity = 0, stopBits = 1;
  std::uint8_t flow = 0;
  bool watchdog = false;

  explicit SerialPort(std::string p) : path(std::move(p)) {}
  ~SerialPort() override { Close(); }

  static void OnReady(int, int, void* self) { static_cast<SerialPort*>(self)->Service(); }

  void UpdateWait() {
    if (fd < 0) return;
    // Writability matters only while tx holds bytes; after a hang-up nothing is waited for.
    int want = gone ? 0 : kWaitRead | (tx.empty() ? 0 : kWaitWrite);
    // With rx full, FillFrom would read nothing, so input is left in the kernel.
    if (rx.room() == 0) want &= ~kWaitRead;
    if (want == waitEvents) return;
    if (want == 0)
      UnregisterWait(fd);
    else
      RegisterWait(fd, want, &SerialPort::OnReady, this);
    waitEvents = want;
  }

  // Rebuilds the line settings from the fields, so it can run again after any change; needs an
  // open descriptor.
  void ApplyTermios() {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;  // DCD is read, never a hang-up signal
    // The size, parity and stop bits are cleared first because the lines below only OR bits in.
    // Without HUPCL the last close does not drop the modem lines.
    t.c_cflag &= ~(HUPCL | CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= dataBits == 5 ? CS5 : dataBits == 6 ? CS6 : dataBits == 7 ? CS7 : CS8;
    // Parity 1 is odd and 3 is even; any other value means no parity.
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 3) t.c_cflag |= PARENB;
    if (stopBits == 2) t.c_cflag |= CSTOPB;
    if (flow & 2) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // IXON lets the far end pause our output, IXOFF makes the driver pause the far end's.
    if (flow & 1) t.c_iflag |= IXON;
    if (flow & 8) t.c_iflag |= IXOFF;
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when empty, 0 only at a hang-up
    t.c_cc[VTIME] = 0;
    speed_t s = SpeedOf(baud);
    if (s != B0) {
      cfsetispeed(&t, s);
      cfsetospeed(&t, s);
    }
    tcsetattr(fd, TCSANOW, &t);
  }

  bool Open(std::string& error) override {
    if (fd >= 0) return true;
    // O_NONBLOCK also keeps the open itself from waiting for carrier.
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = path + ": " + std::strerror(errno);
      return false;
    }
    if (!isatty(fd)) {
      error = path + ": not a terminal device";
      ::close(fd);
      fd = -1;
      return false;
    }
    gone = false;
    waitEvents = 0;
    ApplyTermios();
    UpdateWait();
    return true;
  }

  void Close() override {
    if (fd < 0) return;
    // Unregistered before the close, since the descriptor number may be reused at once.
    if (waitEvents) UnregisterWait(fd);
    waitEvents = 0;
    ::close(fd);
    fd = -1;
    rx.Clear();
    tx.Clear();
  }

  // An unknown rate keeps the old one: 14400 after 19200 stays at 19200, while the other settings
  // still change. On a closed port the values wait for Open.
  void SetLine(long b, int d, int p, int s) override {
    if (SpeedOf(b) != B0) baud = b;
    dataBits = d;
    parity = p;
    stopBits = s;
    if (fd >= 0) ApplyTermios();
  }

  void Service() override {
    if (fd < 0 || gone) return;
    // EOF or EIO: the other end hung up.
    gone = rx.FillFrom(fd).closed;
    if (!gone) gone = tx.DrainTo(fd).closed;
    // Unsent output can no longer leave, but rx is kept so that bytes received before the hang-up
    // can still be read.
    if (gone) tx.Clear();
    UpdateWait();
  }

  bool RxReady() override { return !rx.empty(); }
  std::uint8_t RxGet() override { return rx.Pop(); }
  bool TxRoom() override { return tx.room() > 0; }
  // Output counts as sent only when both tx and the kernel's own output queue are empty. If the
  // kernel cannot be asked, tx alone decides.
  bool TxEmpty() override {
    if (!tx.empty()) return false;
    int queued = 0;
    if (fd >= 0 && !gone && ioctl(fd, TIOCOUTQ, &queued) == 0) return queued == 0;
    return true;
  }
  // A full tx drops the byte, so TxRoom has to be asked first.
  void TxPut(std::uint8_t c) override {
    tx.Push(c);
    Service();
  }
  int LineFd() override { return gone ? -1 : fd; }
  bool Carrier() override {
    if (fd < 0 || gone) return false;
    int bits = 0;
    // A device without modem-control lines (a pty standing in for a cable) has carrier.
    if (ioctl(fd, TIOCMGET, &bits) != 0) return true;
    return (bits & TIOCM_CAR) != 0;
  }
  void SetDtr(bool on) override {
    if (fd < 0) return;
    int bit = TIOCM_DTR;
    ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
  }
  void PurgeIn() override {
    if (fd >= 0) tcflush(fd, TCIFLUSH);
    rx.Clear();
    // An emptied rx has room again, which may bring read interest back.
    UpdateWait();
  }
  void PurgeOut() override {
    if (fd >= 0) tcflush(fd, TCOFLUSH);
    tx.Clear();
    UpdateWait();
  }
  void SetFlow(std::uint8_t flags) override {
    flow = flags;
    if (fd >= 0) ApplyTermios();
  }
  void SetWatchdog(bool on) override { watchdog = on; }
};

}  // namespace

std::unique_ptr<PortBackend> MakeSerialPort(const std::string& devicePath) {
  return std::make_unique<SerialPort>(devicePath);
}

}  // namespace quor::platform

#include "platform/childline.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <cerrno>

#include "platform/console.h"
#include "platform/dospath.h"
#include "platform/fossil.h"
#include "platform/portqueue.h"
#include "platform/spawn.h"
#include "platform/waiter.h"

namespace quor::platform {

namespace {

struct Slot {
  ChildDevice dev = ChildDevice::Closed;
  int port = -1;
};

struct HandleTable {
  std::array<Slot, kChildHandles> slots;
  HandleTable() {
    for (int k = 0; k < 3; ++k) slots[k].dev = ChildDevice::Inherit;
  }
};

HandleTable& T() {
  static HandleTable t;
  return t;
}

bool Valid(int h) {
  return h >= 0 && h < kChildHandles && T().slots[h].dev != ChildDevice::Closed;
}

int FreeSlot(const Slot& s, int& dosError) {
  for (int h = 0; h < kChildHandles; ++h)
    if (T().slots[h].dev == ChildDevice::Closed) {
      T().slots[h] = s;
      return h;
    }
  dosError = 4;
  return -1;
}

// ---- the child's side of the line

constexpr std::size_t kRelayCap = 4096;

struct Devices {
  int fds[3] = {-1, -1, -1};
  int nullFd = -1, ttyFd = -1, lineFd = -1, master = -1, slave = -1;
  bool consoleSuspended = false;
  PortBackend* port = nullptr;
  void Close() {
    for (int* fd : {&nullFd, &ttyFd, &lineFd, &master, &slave})
      if (*fd >= 0) ::close(*fd), *fd = -1;
  }
};

int OpenNull() { return ::open("/dev/null", O_RDWR | O_CLOEXEC); }

bool gRelaySane = false;

// A fresh pty pair, raw unless a line-reading program wants it sane; the master non-blocking.
bool MakeRelayPty(Devices& d) {
  int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m < 0) return false;
  const char* name = (::grantpt(m) == 0 && ::unlockpt(m) == 0) ? ::ptsname(m) : nullptr;
  int s = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (s < 0) {
    ::close(m);
    return false;
  }
  termios t{};
  if (tcgetattr(s, &t) == 0) {
    if (gRelaySane) {
      t.c_iflag = (t.c_iflag | ICRNL) & ~static_cast<tcflag_t>(INLCR | IGNCR | IXON);
      t.c_oflag |= OPOST | ONLCR;
      t.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
    } else {
      cfmakeraw(&t);
    }
    tcsetattr(s, TCSANOW, &t);
  }
  winsize ws{};
  ws.ws_row = kScreenRows - 1;
  ws.ws_col = kScreenCols;
  ioctl(s, TIOCSWINSZ, &ws);
  d.master = m;
  d.slave = s;
  return true;
}

// A new open of the serial line's tty, blocking, so that the child's reads wait as on a line
// while the box's own open stays non-blocking.
int ReopenLine(int fd) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  int n = ::open(self.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return n;
}

// The descriptor of each standard handle; false with a DOS code when a device cannot be had.
bool PrepareDevices(Devices& d, bool relayAnyway, int& dosError) {
  for (int k = 0; k < 3; ++k) {
    const Slot& s = T().slots[k];
    switch (s.dev) {
      case ChildDevice::Closed:
      case ChildDevice::Null:
        if (d.nullFd < 0) d.nullFd = OpenNull();
        d.fds[k] = d.nullFd;
        break;
      case ChildDevice::Inherit: break;
      case ChildDevice::Console:
        if (d.ttyFd < 0 && !ConsoleHeadless())
          d.ttyFd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (d.ttyFd < 0) {  // no terminal: the console is nowhere
          if (d.nullFd < 0) d.nullFd = OpenNull();
          d.fds[k] = d.nullFd;
        } else {
          d.fds[k] = d.ttyFd;
        }
        break;
      case ChildDevice::Port: {
        if (d.port == nullptr) {
          d.port = FossilBackend(s.port);
          if (d.port == nullptr) {
            dosError = 2;
            return false;
          }
          int line = d.port->LineFd();
          if (line >= 0 && !relayAnyway && !d.port->RxReady()) d.lineFd = ReopenLine(line);
          if (d.lineFd < 0 && !MakeRelayPty(d)) {
            dosError = 4;
            return false;
          }
        }
        d.fds[k] = d.lineFd >= 0 ? d.lineFd : d.slave;
        break;
      }
    }
  }
  return true;
}

// The child runs in wall time, whatever the box's clock does.
std::int64_t WallMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void NoteReady(int, int, void* flag) { *static_cast<bool*>(flag) = true; }

// The wait with the child on the line: bytes both ways until it ends (and its last output has
// left) or the carrier goes.
ChildResult Relay(Devices& d, pid_t pid, const std::string& pendingInput) {
  ChildResult r;
  PortBackend& port = *d.port;
  ByteQueue toChild{kRelayCap}, toPort{kRelayCap};
  std::string first = pendingInput;
  int pidFd = PidFd(pid);
  bool ready = false, exited = false, slaveGone = false;
  std::int64_t drainEnd = 0;
  for (;;) {
    port.Service();
    while (!first.empty() && toChild.room() > 0) {
      std::size_t n = toChild.Append(first.data(), first.size());
      first.erase(0, n);
    }
    while (first.empty() && port.RxReady() && toChild.room() > 0) toChild.Push(port.RxGet());
    if (!toChild.empty() && !slaveGone) toChild.DrainTo(d.master);
    if (toPort.room() > 0 && !slaveGone) slaveGone = toPort.FillFrom(d.master).closed;
    while (!toPort.empty() && port.TxRoom()) port.TxPut(toPort.Pop());
    port.Service();

    if (!port.Carrier()) {  // hang-up: the child loses its terminal, then its process group goes
      r.carrierLost = true;
      ::close(d.master);
      d.master = -1;
      ::kill(-pid, SIGKILL);
      if (!exited) r.exitCode = WaitChild(pid);
      break;
    }
    if (!exited) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        r.exitCode = ExitCodeOf(status);
        drainEnd = WallMs() + kRelayDrainMs;
      }
    }
    if (exited) {
      // What the child wrote before it ended is in the pty: read it all, then let it leave.
      bool more = !slaveGone && toPort.room() > 0 && toPort.FillFrom(d.master).bytes > 0;
      if (!more && toPort.empty() && port.TxEmpty()) break;
      if (WallMs() >= drainEnd) break;
    }
    int masterEvents = (toPort.room() > 0 && !slaveGone ? kWaitRead : 0) |
                       (!toChild.empty() && !slaveGone ? kWaitWrite : 0);
    if (masterEvents) RegisterWait(d.master, masterEvents, NoteReady, &ready);
    if (pidFd >= 0 && !exited) RegisterWait(pidFd, kWaitRead, NoteReady, &ready);
    WaitDescriptors(exited ? kOneTickMs / 5 : kOneTickMs);
    UnregisterWait(d.master);
    if (pidFd >= 0) UnregisterWait(pidFd);
    ready = false;
  }
  if (pidFd >= 0) ::close(pidFd);
  return r;
}

// The wait with the child on a serial line of its own: the box only watches the carrier.
ChildResult WatchLine(Devices& d, pid_t pid) {
  ChildResult r;
  int pidFd = PidFd(pid);
  bool ready = false;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      r.exitCode = ExitCodeOf(status);
      break;
    }
    if (!d.port->Carrier()) {
      r.carrierLost = true;
      ::kill(-pid, SIGHUP);
      ::kill(-pid, SIGKILL);
      r.exitCode = WaitChild(pid);
      break;
    }
    if (pidFd >= 0) RegisterWait(pidFd, kWaitRead, NoteReady, &ready);
    WaitDescriptors(kOneTickMs);
    if (pidFd >= 0) UnregisterWait(pidFd);
  }
  if (pidFd >= 0) ::close(pidFd);
  return r;
}

}  // namespace

int ChildHandleOpen(const Text& device, int& dosError) {
  int com = 0;
  Slot s;
  switch (DeviceOf(device, &com)) {
    case DosDevice::Nul: s.dev = ChildDevice::Null; break;
    case DosDevice::Con: s.dev = ChildDevice::Console; break;
    case DosDevice::Com:
      if (com > kFossilPortCount || FossilBackend(com - 1) == nullptr) {
        dosError = 2;
        return -1;
      }
      s.dev = ChildDevice::Port;
      s.port = com - 1;
      break;
    case DosDevice::None: dosError = 2; return -1;
  }
  return FreeSlot(s, dosError);
}

int ChildHandleDup(int h, int& dosError) {
  if (!Valid(h)) {
    dosError = 6;
    return -1;
  }
  return FreeSlot(T().slots[h], dosError);
}

bool ChildHandleForce(int a, int b, int& dosError) {
  if (!Valid(b) || a < 0 || a >= kChildHandles) {
    dosError = 6;
    return false;
  }
  T().slots[a] = T().slots[b];
  return true;
}

bool ChildHandleClose(int h, int& dosError) {
  if (!Valid(h)) {
    dosError = 6;
    return false;
  }
  T().slots[h] = Slot{};
  return true;
}

ChildDevice ChildHandleDevice(int h, int* port) {
  if (h < 0 || h >= kChildHandles) return ChildDevice::Closed;
  if (port) *port = T().slots[h].port;
  return T().slots[h].dev;
}

void ResetChildHandles() { T() = HandleTable{}; }

void RelaySaneMode(bool on) { gRelaySane = on; }

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& pendingInput) {
  ChildResult r;
  Devices d;
  if (!PrepareDevices(d, !pendingInput.empty(), r.dosError)) {
    d.Close();
    return r;
  }
  ChildSetup setup;
  for (int k = 0; k < 3; ++k) setup.stdFds[k] = d.fds[k];
  if (d.slave >= 0) setup.controllingTty = d.slave;
  if (d.ttyFd >= 0) {
    setup.foregroundTty = d.ttyFd;
    ConsoleSuspend();
    d.consoleSuspended = true;
  }
  pid_t pid = StartChild(program, args, setup, r.dosError);
  // The box holds no end of the child's terminal but the master: when the child's side closes,
  // the master tells.
  if (d.slave >= 0) ::close(d.slave), d.slave = -1;
  if (pid >= 0) {
    ChildResult w = d.master >= 0 ? Relay(d, pid, pendingInput)
                    : d.lineFd >= 0 ? WatchLine(d, pid)
                                    : ChildResult{0, WaitChild(pid), false};
    r.exitCode = w.exitCode;
    r.carrierLost = w.carrierLost;
  }
  if (d.consoleSuspended) {
    struct sigaction ign {}, old {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGTTOU, &ign, &old);
    tcsetpgrp(d.ttyFd, getpgrp());
    sigaction(SIGTTOU, &old, nullptr);
    ConsoleResume();
    ConsoleInvalidate();
  }
  d.Close();
  return r;
}

}  // namespace quor::platform

// A FOSSIL port on a pty pair: the slave is published at a path for a terminal program or a test.
// Carrier is a peer holding the slave; DTR low closes the pair and makes a new one, which hangs up
// whoever held the old slave.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/fossil.h"
#include "platform/portqueue.h"
#include "platform/waiter.h"

namespace quor::platform {

namespace {

constexpr std::size_t kRxCap = 4096;
constexpr std::size_t kTxCap = 4096;

struct PtyPort final : PortBackend {
  std::string link;
  std::string slave;
  int master = -1;
  bool registered = false;
  bool peer = false;
  ByteQueue rx{kRxCap}, tx{kTxCap};
  bool watchdog = false;

  explicit PtyPort(std::string l) : link(std::move(l)) {}
  ~PtyPort() override {
    Drop();
    RemoveLink();
  }

  static void OnReady(int, int, void* self) { static_cast<PtyPort*>(self)->Move(true); }

  // Removes the link only while it still names our slave.
  void RemoveLink() {
    if (slave.empty()) return;
    char target[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == slave) ::unlink(link.c_str());
  }

  void Drop() {
    if (master < 0) return;
    if (registered) UnregisterWait(master);
    registered = false;
    ::close(master);
    master = -1;
    peer = false;
    rx.Clear();
    tx.Clear();
  }

  bool Make(std::string& error) {
    int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0) {
      error = std::string("pty: ") + std::strerror(errno);
      if (m >= 0) ::close(m);
      return false;
    }
    const char* name = ::ptsname(m);
    if (!name || ::chmod(name, 0600) != 0) {
      error = std::string("pty: ") + std::strerror(errno);
      ::close(m);
      return false;
    }
    // Opening and closing the slave once makes the master report a hang-up until a peer comes;
    // the slave is raw so that the peer's terminal program sees every byte.
    int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s >= 0) {
      termios t{};
      if (tcgetattr(s, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(s, TCSANOW, &t);
      }
      ::close(s);
    }
    struct stat st{};
    if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
      error = link + ": exists and is not a link";
      ::close(m);
      return false;
    }
    std::string tmp = link + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(name, tmp.c_str()) != 0 || ::rename(tmp.c_str(), link.c_str()) != 0) {
      error = link + ": " + std::strerror(errno);
      ::unlink(tmp.c_str());
      ::close(m);
      return false;
    }
    slave = name;
    master = m;
    peer = false;
    return true;
  }

  void CheckPeer() {
    pollfd p{master, POLLIN, 0};
    ::poll(&p, 1, 0);
    bool now = (p.revents & POLLHUP) == 0;
    if (!now) {
      rx.Clear();
      tx.Clear();
    }
    peer = now;
    // While nobody holds the slave the master reports a hang-up at every poll: leave it out of
    // the wait then and look again at the next status call.
    if (peer && !registered) {
      RegisterWait(master, kWaitRead, &PtyPort::OnReady, this);
      registered = true;
    } else if (!peer && registered) {
      UnregisterWait(master);
      registered = false;
    }
  }

  // Reads what the peer sent; true when the read failed (he hung up). A read that comes back
  // short found the master empty: no second read only to be told so.
  bool Fill() {
    std::uint8_t chunk[1024];
    while (rx.room() > 0) {
      std::size_t want = std::min(sizeof chunk, rx.room());
      FdMove m = FdRead(master, chunk, want);
      if (m.bytes == 0) return m.closed;
      rx.Append(chunk, m.bytes);
      if (m.bytes < want) return false;
    }
    return false;
  }

  bool Open(std::string& error) override { return master >= 0 || Make(error); }
  void Close() override {}  // the pair stays, as a modem keeps its line
  void SetLine(long, int, int, int) override {}

  // The box makes a few status calls for every byte it waits for: while a peer is known a
  // failing read tells of his hang-up (no poll needed), and while received bytes wait to be taken
  // the status reads no more unless the descriptor was found ready.
  void Service() override { Move(rx.empty()); }

  void Move(bool read) {
    if (master < 0) return;
    if (!peer) CheckPeer();
    if (!peer) return;
    if (read && Fill()) {
      CheckPeer();
      if (!peer) return;
    }
    tx.DrainTo(master);
    if (registered)
      RegisterWait(master, kWaitRead | (tx.empty() ? 0 : kWaitWrite), &PtyPort::OnReady, this);
  }

  bool RxReady() override { return !rx.empty(); }
  std::uint8_t RxGet() override { return rx.Pop(); }
  bool TxRoom() override { return tx.room() > 0; }
  bool TxEmpty() override { return tx.empty(); }
  void TxPut(std::uint8_t c) override {
    if (!peer) return;  // nobody on the line
    tx.Push(c);
    Service();
  }
  // One write for the whole block where the per-byte path makes a poll, a read and a write each.
  std::size_t TxPutBlock(const std::uint8_t* p, std::size_t n) override {
    if (!peer) return n;  // nobody on the line: gone, as single bytes are
    std::size_t k = tx.Append(p, n);
    tx.DrainTo(master);
    if (registered && !tx.empty())
      RegisterWait(master, kWaitRead | kWaitWrite, &PtyPort::OnReady, this);
    return k;
  }
  bool Carrier() override { return master >= 0 && peer; }
  void SetDtr(bool on) override {
    if (on || master < 0) return;
    std::string error;
    Drop();
    Make(error);
  }
  void PurgeIn() override {
    if (master >= 0) tcflush(master, TCIFLUSH);
    rx.Clear();
  }
  void PurgeOut() override {
    if (master >= 0) tcflush(master, TCOFLUSH);
    tx.Clear();
  }
  void SetFlow(std::uint8_t) override {}
  void SetWatchdog(bool on) override { watchdog = on; }
};

}  // namespace

std::unique_ptr<PortBackend> MakePtyPort(const std::string& linkPath) {
  return std::make_unique<PtyPort>(linkPath);
}

}  // namespace quor::platform

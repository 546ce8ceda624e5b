#include "platform/vmodem.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/isdnreject.h"
#include "platform/portqueue.h"
#include "platform/waiter.h"

namespace quor::platform {

namespace {

// Caller data waiting for the box, and the output buffer towards the caller (the box's data and
// our telnet replies): beyond these the modem stops reading the caller and refuses the box's
// output. The queues themselves hold at most twice that, whatever either side does.
constexpr std::size_t kToBoxCap = 4096;
constexpr std::size_t kToCallerCap = 4096;
constexpr std::size_t kReadChunk = 2048;
constexpr int kSendBuffer = 32 * 1024;    // keeps a caller who stops reading noticeable
constexpr std::int64_t kRefusedLingerMs = 2000;
constexpr std::size_t kRefusedMax = 16;
constexpr std::int64_t kQuietAfterDropMs = 50;

const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// Result codes: verbose word and numeric code.
enum Result { kOk, kConnect, kRing, kNoCarrier, kError, kNoDialtone, kBusy, kNoAnswer, kNone };
const char* const kWords[] = {"OK",    "CONNECT",     "RING", "NO CARRIER",
                              "ERROR", "NO DIALTONE", "BUSY", "NO ANSWER"};
const int kNumeric[] = {0, 1, 2, 3, 4, 6, 7, 8};

enum class Line { Idle, Ringing, Online, OnlineCommand };

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

struct VModem final : PortBackend {
  PortSpec spec;
  VModemOptions options;
  bool telnetMode;

  int listenFd = -1;
  int boundPort = 0;
  int conn = -1;
  int connEvents = 0;
  telnet_t* tn = nullptr;
  bool hisBinary = false;
  bool lastCR = false;
  bool telnetFailed = false;

  Line line = Line::Idle;
  bool dtr = false;
  bool offHook = false;
  std::uint8_t S[256] = {};
  bool echo = true, verbose = true, quiet = false;
  int cmdState = 0;  // 0 waiting for A, 1 for T, 2 collecting the command
  std::string cmd, lastCmd;

  ByteQueue toBox{2 * kToBoxCap};
  ByteQueue toCaller{2 * kToCallerCap};

  std::int64_t nextRingMs = 0;
  int rings = 0;
  int escCount = 0;
  std::int64_t lastBoxByteMs = INT64_MIN / 2;
  std::int64_t lastProgressMs = 0;
  bool discardUntilQuiet = false;
  bool watchdog = false;

  VModem(const PortSpec& s, const VModemOptions& o)
      : spec(s), options(o), telnetMode(s.kind == PortKind::Telnet) {
    ResetRegisters();
  }
  ~VModem() override {
    CloseConn();
    for (auto& r : refused) ::close(r.fd);
    if (listenFd >= 0) {
      UnregisterWait(listenFd);
      ::close(listenFd);
    }
  }

  // The descriptors are looked at when the wait found one ready, when output piles up, and else
  // on every 32nd call: the box makes a few status calls for every byte it sends.
  unsigned calls = 0;
  bool ioDue = true;

  static void OnReady(int, int, void* self) {
    auto* m = static_cast<VModem*>(self);
    m->ioDue = true;
    m->Service();
  }
  static void OnTelnet(telnet_t*, telnet_event_t* ev, void* self) {
    static_cast<VModem*>(self)->Telnet(*ev);
  }

  std::int64_t GuardMs() const { return S[12] * 20; }

  void ResetRegisters() {
    std::memset(S, 0, sizeof S);
    S[2] = '+';
    S[3] = '\r';
    S[4] = '\n';
    S[5] = '\b';
    S[6] = 2;
    S[7] = 50;
    S[8] = 2;
    S[9] = 6;
    S[10] = 14;
    S[11] = 95;
    S[12] = 50;
    echo = verbose = true;
    quiet = false;
  }

  // ---- towards the box

  void ToBox(const std::string& s) { toBox.Append(s.data(), s.size()); }

  void Respond(Result r) {
    if (quiet || r == kNone) return;
    std::string word = kWords[r];
    if (r == kConnect) word += " " + std::to_string(options.connectBaud);
    if (verbose)
      ToBox("\r\n" + word + "\r\n");
    else
      ToBox(std::to_string(kNumeric[r]) + "\r");
  }

  // ---- the connection

  void CloseConn() {
    if (conn < 0) return;
    if (connEvents) UnregisterWait(conn);
    connEvents = 0;
    ::close(conn);
    conn = -1;
    if (tn) telnet_free(tn);
    tn = nullptr;
    toCaller.Release();
    hisBinary = lastCR = telnetFailed = false;
  }

  // The call ended from the caller's side or by a drop: carrier gone. The box goes on sending
  // for a moment before it notices; that text must not become commands (it may be the caller's
  // own text), so box output is dropped until it pauses.
  void CallEnded() {
    bool wasCall = line == Line::Online || line == Line::OnlineCommand;
    CloseConn();
    if (line == Line::Online) {
      discardUntilQuiet = true;
      lastBoxByteMs = MonotonicMs();
    }
    line = Line::Idle;
    escCount = 0;
    cmdState = 0;
    if (wasCall) Respond(kNoCarrier);
  }

  void HangUpCall() {
    if (line == Line::Online || line == Line::OnlineCommand) {
      CloseConn();
      line = Line::Idle;
    }
  }

  // A refused caller gets the busy line and our end of the connection; what he still sends is
  // read away for a moment, so that closing does not reset the connection before he read it.
  struct Refused {
    int fd;
    std::int64_t until;
  };
  std::vector<Refused> refused;

  void Refuse(int fd) {
    ssize_t n = ::send(fd, kBusyLine, std::strlen(kBusyLine), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)n;
    ::shutdown(fd, SHUT_WR);
    if (refused.size() >= kRefusedMax) {  // a flood of callers must not use up the descriptors
      ::close(fd);
      return;
    }
    refused.push_back({fd, MonotonicMs() + kRefusedLingerMs});
  }

  void DrainRefused(std::int64_t now) {
    for (auto it = refused.begin(); it != refused.end();) {
      char buf[512];
      ssize_t n;
      while ((n = ::recv(it->fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
      }
      bool alive = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
      if (alive && now < it->until) {
        ++it;
        continue;
      }
      ::close(it->fd);
      it = refused.erase(it);
    }
  }

  // The waiting caller finds the line taken.
  void RefusePending() {
    if (connEvents) UnregisterWait(conn);
    connEvents = 0;
    int fd = conn;
    conn = -1;
    if (tn) telnet_free(tn);
    tn = nullptr;
    toCaller.Release();
    hisBinary = lastCR = telnetFailed = false;
    Refuse(fd);
    line = Line::Idle;
  }

  void Accept() {
    for (;;) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (line != Line::Idle || offHook || RejectActive()) {
        Refuse(fd);
        continue;
      }
      int sz = kSendBuffer;
      ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sz, sizeof sz);
      int one = 1;  // keystroke echoes must not wait for the caller's delayed ACK
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      conn = fd;
      line = Line::Ringing;
      rings = 0;
      nextRingMs = lastProgressMs = MonotonicMs();
      if (telnetMode) {
        tn = telnet_init(kTelopts, &VModem::OnTelnet, 0, this);
        telnet_negotiate(tn, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(tn, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(tn, TELNET_WILL, TELNET_TELOPT_BINARY);
        telnet_negotiate(tn, TELNET_DO, TELNET_TELOPT_BINARY);
      }
    }
  }

  void Telnet(const telnet_event_t& ev) {
    switch (ev.type) {
      case TELNET_EV_DATA: FromCaller(ev.data.buffer, ev.data.size, !hisBinary); break;
      case TELNET_EV_SEND: toCaller.Append(ev.data.buffer, ev.data.size); break;
      case TELNET_EV_WILL:
        if (ev.neg.telopt == TELNET_TELOPT_BINARY) hisBinary = true;
        break;
      case TELNET_EV_WONT:
        if (ev.neg.telopt == TELNET_TELOPT_BINARY) hisBinary = false;
        break;
      case TELNET_EV_ERROR: telnetFailed = true; break;
      default: break;
    }
  }

  // Caller bytes, CR NUL and CR LF folded to CR when the caller does not send binary.
  void FromCaller(const char* p, std::size_t n, bool fold) {
    for (std::size_t i = 0; i < n; ++i) {
      auto c = static_cast<std::uint8_t>(p[i]);
      if (fold) {
        if (lastCR && (c == 0 || c == '\n')) {
          lastCR = false;
          continue;
        }
        lastCR = c == '\r';
      }
      if (line == Line::Online) toBox.Push(c);  // before CONNECT nothing reaches the box
    }
  }

  // Every byte read may queue a telnet reply towards the caller: a caller who floods us with
  // requests and reads nothing is not read any further while his replies wait.
  bool MayRead() const { return toBox.size() < kToBoxCap && toCaller.size() < kToCallerCap; }

  void ReadCaller() {
    char buf[kReadChunk];
    while (conn >= 0 && MayRead()) {
      FdMove m = FdRead(conn, buf, sizeof buf);
      if (m.bytes > 0) {
        if (tn)
          telnet_recv(tn, buf, m.bytes);
        else
          FromCaller(buf, m.bytes, false);
        if (!telnetFailed) continue;
      } else if (!m.closed) {
        return;
      }
      if (line == Line::Ringing) {  // gave up before the answer
        CloseConn();
        line = Line::Idle;
      } else {
        CallEnded();
      }
      return;
    }
  }

  void WriteCaller(std::int64_t now) {
    if (conn < 0) return;
    FdMove m = toCaller.DrainTo(conn, true);
    if (m.closed) {
      CallEnded();
      return;
    }
    if (m.bytes > 0 || toCaller.empty()) lastProgressMs = now;
  }

  // Output towards the caller that has made no progress this long: he reads nothing and is
  // dropped like a lost carrier (a caller still ringing just goes).
  bool Stalled(std::int64_t now) const {
    return !toCaller.empty() && now - lastProgressMs >= kOutputStallMs;
  }

  bool CallerHungUp() {
    pollfd p{conn, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
  }

  void UpdateWaits() {
    if (conn < 0) return;
    int want = 0;
    if ((line == Line::Ringing || line == Line::Online) && MayRead()) want |= kWaitRead;
    if (!toCaller.empty()) want |= kWaitWrite;
    if (want == connEvents) return;
    if (want)
      RegisterWait(conn, want, &VModem::OnReady, this);
    else
      UnregisterWait(conn);
    connEvents = want;
  }

  void Answer() {
    line = Line::Online;
    rings = 0;
    S[1] = 0;
    escCount = 0;
    lastProgressMs = MonotonicMs();
    Respond(kConnect);
  }

  // ---- the Hayes command state

  int Number(const std::string& c, std::size_t& i) {
    int v = -1;
    while (i < c.size() && c[i] >= '0' && c[i] <= '9') {
      v = (v < 0 ? 0 : v) * 10 + (c[i] - '0');
      if (v > 999) v = 999;
      ++i;
    }
    return v;
  }

  void Execute(const std::string& c) {
    std::string queries;
    Result result = kOk;
    std::size_t i = 0;
    bool done = false;
    while (i < c.size() && !done) {
      char k = Upper(c[i++]);
      int n;
      switch (k) {
        case ' ': break;
        case 'A':
          done = true;
          if (line == Line::Ringing) {
            Answer();
            result = kNone;
          } else {
            result = kNoCarrier;
          }
          break;
        case 'D': done = true, result = kNoDialtone; break;
        case 'E': echo = Number(c, i) == 1; break;
        case 'V': verbose = Number(c, i) == 1; break;
        case 'Q': quiet = Number(c, i) == 1; break;
        case 'H':
          n = Number(c, i);
          if (n > 1) {
            result = kError, done = true;
            break;
          }
          HangUpCall();
          offHook = n == 1;
          if (offHook && line == Line::Ringing) RefusePending();
          break;
        case 'O':
          Number(c, i);
          done = true;
          if (line == Line::OnlineCommand) {
            line = Line::Online;
            lastProgressMs = MonotonicMs();
            result = kConnect;
          } else {
            result = kNoCarrier;
          }
          break;
        case 'Z':
          Number(c, i);
          HangUpCall();
          ResetRegisters();
          offHook = false;
          done = true;
          break;
        case 'S': {
          n = Number(c, i);
          if (n < 0 || n > 255 || i >= c.size()) {
            result = kError, done = true;
            break;
          }
          if (c[i] == '=') {
            ++i;
            int v = Number(c, i);
            if (v < 0 || v > 255) {
              result = kError, done = true;
              break;
            }
            S[n] = static_cast<std::uint8_t>(v);
          } else if (c[i] == '?') {
            ++i;
            char b[8];
            std::snprintf(b, sizeof b, "%03d", S[n]);
            queries += verbose ? "\r\n" + std::string(b) + "\r\n" : std::string(b) + "\r";
          } else {
            result = kError, done = true;
          }
          break;
        }
        case '&':
        case '\\':
        case '%':
          if (i >= c.size()) {
            result = kError, done = true;
            break;
          }
          if (Upper(c[i]) == 'F' && k == '&') ResetRegisters();
          ++i;
          Number(c, i);
          break;
        case 'B': case 'C': case 'F': case 'I': case 'L': case 'M': case 'N': case 'P':
        case 'T': case 'W': case 'X': case 'Y':
          Number(c, i);
          break;
        default: result = kError, done = true; break;
      }
    }
    if (result == kError) queries.clear();
    if (!quiet) ToBox(queries);
    Respond(result);
  }

  void CommandByte(std::uint8_t c) {
    if (c == 0) return;  // NULs (the default escape text) are neither echoed nor taken
    if (echo) toBox.Push(c);
    switch (cmdState) {
      case 0:
        if (c == 'A' || c == 'a') cmdState = 1;
        break;
      case 1:
        if (c == 'T' || c == 't') {
          cmdState = 2;
          cmd.clear();
        } else if (c == '/') {
          cmdState = 0;
          Execute(lastCmd);
        } else if (c != 'A' && c != 'a') {
          cmdState = 0;
        }
        break;
      default:
        if (c == S[3]) {
          cmdState = 0;
          lastCmd = cmd;
          Execute(cmd);
        } else if (c == S[5]) {
          if (!cmd.empty()) cmd.pop_back();
        } else if (c >= ' ' && cmd.size() < 255) {
          cmd += static_cast<char>(c);
        }
        break;
    }
  }

  // Data mode: guard time, three escape characters, guard time.
  void DataByte(std::uint8_t c, std::int64_t now) {
    if (S[2] <= 127 && c == S[2]) {
      if (escCount == 0)
        escCount = now - lastBoxByteMs >= GuardMs() ? 1 : 0;
      else
        escCount = escCount < 3 && now - lastBoxByteMs <= GuardMs() ? escCount + 1 : 0;
    } else {
      escCount = 0;
    }
    lastBoxByteMs = now;
    if (toCaller.empty()) lastProgressMs = now;  // the stall clock runs only while output waits
    if (tn) {
      char b = static_cast<char>(c);
      telnet_send(tn, &b, 1);
    } else {
      toCaller.Push(c);
    }
  }

  // ---- PortBackend

  bool Open(std::string& error) override {
    if (listenFd >= 0) return true;
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    std::string portText = std::to_string(spec.tcpPort);
    int rc = ::getaddrinfo(spec.host.empty() ? nullptr : spec.host.c_str(), portText.c_str(),
                           &hints, &res);
    if (rc != 0) {
      error = spec.host + ": " + gai_strerror(rc);
      return false;
    }
    int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, res->ai_addr, res->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
      error = spec.host + ":" + portText + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      ::freeaddrinfo(res);
      return false;
    }
    ::freeaddrinfo(res);
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    boundPort = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    listenFd = fd;
    RegisterWait(listenFd, kWaitRead, &VModem::OnReady, this);
    return true;
  }

  // The modem keeps its line and its call while the port is released.
  void Close() override {}

  void SetLine(long, int, int, int) override {}

  void Service() override {
    if (listenFd < 0) return;
    std::int64_t now = MonotonicMs();
    bool io = ioDue || ++calls % 32 == 0 || toCaller.size() >= kToCallerCap / 2;
    ioDue = false;
    if (io) {
      Accept();
      if (!refused.empty()) DrainRefused(now);
    }
    switch (line) {
      case Line::Idle: break;
      case Line::Ringing:
        if (io) {
          ReadCaller();
          if (line != Line::Ringing) break;
          WriteCaller(now);
          if (line != Line::Ringing) break;
        }
        if (Stalled(now)) {
          CloseConn();
          line = Line::Idle;
          break;
        }
        if (dtr && now >= nextRingMs) {
          Respond(kRing);
          ++rings;
          S[1] = static_cast<std::uint8_t>(rings);
          nextRingMs = now + kRingIntervalMs;
          if (S[0] > 0 && rings >= S[0]) Answer();
        }
        break;
      case Line::Online:
      case Line::OnlineCommand:
        if (io) {
          if (line == Line::Online && MayRead())
            ReadCaller();
          else if (CallerHungUp())
            CallEnded();
          if (conn < 0) break;
          WriteCaller(now);
          if (conn < 0) break;
        }
        if (Stalled(now)) {
          CallEnded();
          break;
        }
        if (line == Line::Online && escCount == 3 && now - lastBoxByteMs >= GuardMs()) {
          escCount = 0;
          line = Line::OnlineCommand;
          Respond(kOk);
        }
        break;
    }
    UpdateWaits();
  }

  bool RxReady() override { return !toBox.empty(); }
  std::uint8_t RxGet() override { return toBox.Pop(); }
  bool TxRoom() override { return line != Line::Online || toCaller.size() < kToCallerCap; }
  bool TxEmpty() override { return toCaller.empty(); }
  void TxPut(std::uint8_t c) override {
    if (discardUntilQuiet) {
      std::int64_t now = MonotonicMs();
      bool quiet = now - lastBoxByteMs >= kQuietAfterDropMs;
      lastBoxByteMs = now;
      if (!quiet) return;
      discardUntilQuiet = false;
    }
    if (line == Line::Online)
      DataByte(c, MonotonicMs());
    else
      CommandByte(c);
  }
  bool Carrier() override { return line == Line::Online || line == Line::OnlineCommand; }
  void SetDtr(bool on) override {
    if (!on) discardUntilQuiet = false;
    if (!on && dtr && (line == Line::Online || line == Line::OnlineCommand)) CallEnded();
    dtr = on;
  }
  void PurgeIn() override { toBox.Clear(); }
  void PurgeOut() override { toCaller.Clear(); }
  void SetFlow(std::uint8_t) override {}
  void SetWatchdog(bool on) override { watchdog = on; }
};

}  // namespace

std::unique_ptr<PortBackend> MakeVirtualModem(const PortSpec& spec, const VModemOptions& options) {
  return std::make_unique<VModem>(spec, options);
}

int VModemBoundPort(PortBackend* backend) {
  auto* m = dynamic_cast<VModem*>(backend);
  return m ? m->boundPort : 0;
}

std::size_t VModemCallerQueue(PortBackend* backend, std::size_t* held) {
  auto* m = dynamic_cast<VModem*>(backend);
  if (held) *held = m ? m->toCaller.held() : 0;
  return m ? m->toCaller.size() : 0;
}

}  // namespace quor::platform

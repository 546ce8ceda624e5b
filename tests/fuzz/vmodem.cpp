// The virtual modem as the box and its callers drive it: the input's first byte picks telnet or
// raw TCP, every further byte an operation (low bits), most followed by their data:
//   box sends bytes / an AT command line, DTR up or down, the port serviced and read out, purges,
//   a caller (one of two) connecting, sending bytes (telnet commands included), reading,
//   shutting his side or dropping the connection, and the fake clock moving on.
// Callers are plain sockets on loopback, so every byte the input holds reaches the modem as sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/isdnreject.h"
#include "platform/vmodem.h"
#include "platform/waiter.h"
#include "support/fuzzing.h"

namespace quor {
namespace {

namespace pf = platform;

std::uint16_t Fossil(std::uint8_t fn, std::uint8_t al = 0) {
  pf::FossilRegs r;
  r.set(fn, al);
  r.dx = 0;
  pf::FossilInt14(r);
  return r.ax;
}

// What the box reads, bounded: a modem that kept producing would otherwise hold the harness.
void BoxReads() {
  for (int i = 0; i < 8192 && (Fossil(0x03) & pf::kStatDataReady); ++i) Fossil(0x02);
}

void BoxSends(const std::string& s) {
  for (char c : s) Fossil(0x01, static_cast<std::uint8_t>(c));
  pf::WaitInputs(0);
}

const char* const kCommands[] = {"ATA",   "ATH0",   "ATH1",  "ATZ",   "ATO",    "ATE0", "ATE1",
                                 "ATV0",  "ATQ1",   "ATQ0",  "ATS0=1", "ATS12=0", "ATS2=43",
                                 "ATS2?", "AT&F",   "ATDT1", "A/",    "+++"};

struct Line {
  int fd = -1;
  void Connect(int port) {
    Drop();
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // Loopback connects at once while the listener's backlog has room; a caller the full backlog
    // keeps waiting stays in progress, as he would on a real line.
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  void Send(const std::string& s) {
    if (fd >= 0) (void)::send(fd, s.data(), s.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  void Read() {
    char b[4096];
    while (fd >= 0 && ::recv(fd, b, sizeof b, MSG_DONTWAIT) > 0) {
    }
  }
  void Shut() {
    if (fd >= 0) ::shutdown(fd, SHUT_WR);
  }
  // A reset rather than an orderly close: no TIME_WAIT left behind thousands of times a second.
  void Drop() {
    if (fd < 0) return;
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
    fd = -1;
  }
};

}  // namespace
}  // namespace quor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  static bool once = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)once;
  fuzz::Script in(data, size);
  pf::SetFakeClock(2026, 12, 26, 12, 0, 0);
  pf::ResetReject();
  pf::FossilResetPorts();
  pf::ClearWaits();
  pf::PortSpec spec;
  spec.kind = in.Byte() & 1 ? pf::PortKind::Tcp : pf::PortKind::Telnet;
  spec.host = "127.0.0.1";
  std::string error;
  if (!pf::FossilSetupPort(0, spec, pf::VModemOptions{}, error) || Fossil(0x04) != pf::kFossilSignature)
    return 0;
  int port = pf::VModemBoundPort(pf::FossilBackend(0));
  Line callers[2];
  fuzz::Guarded([&] {
    while (!in.Done()) {
      std::uint8_t op = in.Byte();
      Line& caller = callers[op >> 7];
      switch (op & 0x0F) {
        case 0: BoxSends(in.Bytes(in.Byte() % 64)); break;
        case 1: BoxSends(std::string(kCommands[in.Byte() % std::size(kCommands)]) + "\r"); break;
        case 2: Fossil(0x06, in.Byte() & 1); break;
        case 3: BoxReads(); break;
        case 4: Fossil(in.Byte() & 1 ? 0x09 : 0x0A); break;
        case 5: caller.Connect(port); break;
        case 6: caller.Send(in.Bytes(in.Byte() % 128)); break;
        case 7: caller.Read(); break;
        case 8: caller.Shut(); break;
        case 9: caller.Drop(); break;
        case 10: pf::AdvanceFakeClock(in.Byte() * 250); break;  // up to a minute
        case 11: pf::AdvanceFakeClock(in.Byte() % 8 * 10); break;  // about the guard time
        case 12: pf::WaitInputs(0); break;
        case 13: Fossil(0x05); Fossil(0x04); break;  // the port released and taken again
        default: Fossil(0x03); break;
      }
    }
    BoxReads();
  });
  for (Line& c : callers) c.Drop();
  pf::FossilResetPorts();
  pf::ClearWaits();
  pf::UseRealClock();
  return 0;
}

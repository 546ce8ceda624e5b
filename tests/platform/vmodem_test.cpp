// The virtual modem driven as the box drives it (FOSSIL calls) and called over loopback.
#include "platform/vmodem.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>

#include "platform/clock.h"
#include "platform/isdnreject.h"
#include "platform/waiter.h"
#include "support/harness.h"

namespace quor::platform {
namespace {

using namespace std::chrono;

// The box's side of FOSSIL port 0.
struct BoxSide {
  // Goes into DX on each call; the listener test sets it to 1 to drive a second port beside the
  // fixture's port 0.
  int port = 0;
  std::string got;

  // Loads the function and AL argument into the registers, adds the port in DX and hands back AX,
  // so callers can mask status bits or take the low byte as a character.
  std::uint16_t Call(std::uint8_t fn, std::uint8_t al = 0) {
    FossilRegs r;
    r.set(fn, al);
    r.dx = static_cast<std::uint16_t>(port);
    FossilInt14(r);
    return r.ax;
  }
  // Also the way to let the modem work: a test that needs it to accept, read or time out without
  // sending anything calls this and may ignore the bits.
  std::uint16_t Status() { return Call(0x03); }
  bool Dcd() { return (Status() & kStatDcd) != 0; }
  // As the box does, it waits after sending, and the wait lets the modem write.
  void Send(const std::string& s) {
    for (char c : s) Call(0x01, static_cast<std::uint8_t>(c));
    // Without this the bytes could still be queued inside the modem when the test looks at the
    // caller's end.
    WaitInputs(0);
  }
  // Asks the status before each read because FOSSIL function 2 waits for a byte when none is
  // there. The mask keeps AL, the character, and drops AH.
  void Drain() {
    while (Status() & kStatDataReady) got += static_cast<char>(Call(0x02) & 0xFF);
  }
  // Loopback bytes take a moment; the modem is serviced on every status call.
  bool WaitFor(const std::string& text, double seconds = 3) {
    // Real time, not the fake clock: loopback delivery takes real milliseconds, while the fake
    // clock stands still until a test advances it. Waiting here therefore triggers no ring, guard
    // or stall time.
    auto end = steady_clock::now() + duration<double>(seconds);
    for (;;) {
      Drain();
      if (got.find(text) != std::string::npos) return true;
      if (steady_clock::now() > end) return false;
      // A poll without descriptors is a plain sleep of one millisecond.
      poll(nullptr, 0, 1);
    }
  }
  // Everything received so far, then forgotten.
  std::string Take() {
    // Drains first, so bytes ready but not yet fetched belong to this result and do not leak into
    // the next comparison. Text that an earlier WaitFor collected is still in the buffer and comes
    // along.
    Drain();
    std::string s;
    s.swap(got);
    return s;
  }
};

// A plain TCP client: raw bytes, no telnet of its own.
struct RawClient {
  int fd = -1;
  std::string in;
  bool eof = false;
  bool Connect(int tcpPort, int rcvbuf = 0) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connecting, because the receive buffer decides the window offered in the TCP
    // handshake. A small one makes a caller who does not read back up the modem's output sooner.
    if (rcvbuf) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
    return connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  void Send(const std::string& s) { ASSERT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size())); }
  // Reads until nothing has come for the given time or the connection ends. A read error such as a
  // reset counts as the end too, so eof means the line is gone, however it went.
  void Pump(int ms) {
    pollfd p{fd, POLLIN, 0};
    while (!eof && poll(&p, 1, ms) > 0) {
      char b[4096];
      ssize_t n = read(fd, b, sizeof b);
      if (n <= 0) {
        eof = true;
        break;
      }
      in.append(b, static_cast<std::size_t>(n));
      ms = ms > 20 ? ms : 20;  // the given wait counts from the last byte: a loaded box is slow
    }
  }
  ~RawClient() {
    if (fd >= 0) close(fd);
  }
};

class VModem : public ::testing::Test {
 protected:
  BoxSide box;
  int tcp = 0;

  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);  // the test caller may write after the modem hung up
    // Ring interval, guard times and the stall limit are then stepped through with
    // AdvanceFakeClock instead of waited for.
    SetFakeClock(2026, 12, 26, 12, 0, 0);
    ResetReject();
    Make(PortKind::Telnet);
  }
  void TearDown() override {
    FossilResetPorts();
    ResetReject();
    ClearWaits();
    UseRealClock();
  }
  // Replaces port 0 by a fresh modem of the given kind. Setting up only stores the port; function
  // 4 opens it, so the bound TCP port can be asked for only after that call. Asking for port 0
  // lets the system choose a free one. Tests that need raw TCP call this again and lose the modem
  // SetUp made.
  void Make(PortKind kind) {
    FossilResetPorts();
    PortSpec spec;
    spec.kind = kind;
    spec.host = "127.0.0.1";
    spec.tcpPort = 0;
    VModemOptions o;
    o.connectBaud = 38400;
    std::string error;
    ASSERT_TRUE(FossilSetupPort(0, spec, o, error)) << error;
    ASSERT_EQ(box.Call(0x04), kFossilSignature);
    tcp = VModemBoundPort(FossilBackend(0));
    ASSERT_GT(tcp, 0);
    // With echo off later comparisons see result words alone; the echo of this command and its OK
    // are thrown away.
    box.Send("ATE0\r");
    box.Take();
  }
  // A caller rings and is answered.
  void Answer(test::Caller& caller) {
    ASSERT_TRUE(caller.Connect(tcp, 2));
    ASSERT_TRUE(box.WaitFor("\r\nRING\r\n"));
    box.Send("ATA\r");
    // The RING is expected again because WaitFor looks at the collected text without removing it.
    // The exact match also proves that no second RING and no echo came between.
    ASSERT_EQ(box.Take(), "\r\nRING\r\n\r\nCONNECT 38400\r\n");
    ASSERT_TRUE(box.Dcd());
  }
};

// The cases share one modem and their order matters. ATZ turns the echo on, so the following ATE0
// comes back before its OK; ATV0 turns words into digits, so the next ATG answers 4 instead of
// ERROR; ATV1Q1 brings words back but silences them, its own result included, until ATQ0.
TEST_F(VModem, AnswersCommandsWithResultWordsAndRegisters) {
  struct Case {
    std::string send;
    std::string expect;
  } cases[] = {
      {"ATZ\r", "\r\nOK\r\n"},  // echo was off, Z switches it on again
      {"ATE0\r", "ATE0\r\r\nOK\r\n"},
      {"\rATM1 L0 X4 &C1 &D2\r", "\r\nOK\r\n"},
      {"ATS2?\r", "\r\n043\r\n\r\nOK\r\n"},
      {"ATS2=0S12=50\r", "\r\nOK\r\n"},
      {"ATS2?S12?\r", "\r\n000\r\n\r\n050\r\n\r\nOK\r\n"},
      {"ATS2\r", "\r\nERROR\r\n"},
      {"ATG\r", "\r\nERROR\r\n"},
      {"at\r", "\r\nOK\r\n"},
      {std::string("\0\0\0\rAT\r", 7), "\r\nOK\r\n"},  // the escape text is ignored here
      {"ATA\r", "\r\nNO CARRIER\r\n"},                      // nobody calls
      {"ATO\r", "\r\nNO CARRIER\r\n"},
      {"ATDT123\r", "\r\nNO DIALTONE\r\n"},
      {"ATV0\r", "0\r"},
      {"ATG\r", "4\r"},
      {"ATV1Q1\r", ""},
      {"ATQ0\r", "\r\nOK\r\n"},
  };
  for (const auto& c : cases) {
    box.Send(c.send);
    EXPECT_EQ(box.Take(), c.expect) << "sent " << c.send;
  }
}

TEST_F(VModem, NulsOfTheDefaultEscapeAreNotEchoed) {
  box.Send("ATE1\r");
  box.Take();
  // The lengths are given because a plain literal would end at its first NUL. The expected echo
  // starts with the carriage return: the three NULs before it are missing, all else is returned.
  box.Send(std::string("\0\0\0", 3) + "\rATZ\r");
  EXPECT_EQ(box.Take(), "\rATZ\r\r\nOK\r\n");
}

TEST_F(VModem, RingsAnswersCarriesDataAndReportsTheCallerLeaving) {
  test::Caller caller;
  ASSERT_TRUE(caller.Connect(tcp, 2));
  ASSERT_TRUE(box.WaitFor("\r\nRING\r\n"));
  EXPECT_EQ(box.Take(), "\r\nRING\r\n");
  // Pins the ring interval from both sides: 100 ms short of it there is silence, and the missing
  // 100 ms bring the second RING.
  AdvanceFakeClock(kRingIntervalMs - 100);
  EXPECT_EQ(box.Take(), "");
  AdvanceFakeClock(100);
  EXPECT_EQ(box.Take(), "\r\nRING\r\n");
  EXPECT_FALSE(box.Dcd());
  caller.Send("early");  // before the answer nothing reaches the box
  caller.Pump(0.05);
  box.Send("ATA\r");
  EXPECT_TRUE(box.WaitFor("\r\nCONNECT 38400\r\n"));
  box.Take();
  EXPECT_TRUE(box.Dcd());

  // Holds the bytes a telnet line treats specially, 0xFF, NUL and CR, and must still arrive
  // unchanged at a peer that agreed to binary.
  std::string binary("\xFF\x00\r\x1A\xE1 end", 9);
  box.Send(binary);
  EXPECT_TRUE(caller.WaitFor(binary, 3));
  caller.Send(std::string("\xFF\r\x00x\r\nA", 7));  // binary both ways: no folding
  EXPECT_TRUE(box.WaitFor(std::string("\xFF\r\x00x\r\nA", 7)));
  EXPECT_EQ(box.got.find("early"), std::string::npos);
  box.Take();

  caller.Close();
  EXPECT_TRUE(box.WaitFor("\r\nNO CARRIER\r\n"));
  EXPECT_FALSE(box.Dcd());
  // Commands count again only after a pause in the box's output, so the AT needs this step before
  // it.
  AdvanceFakeClock(100);
  box.Send("AT\r");
  EXPECT_TRUE(box.WaitFor("\r\nOK\r\n")) << box.got;
}

// After NO CARRIER the modem discards what the box sends until the box has paused. The command 40
// ms after the text is still discarded; the one after a further 100 ms is answered. S0 reading 000
// shows that ATS0=1 was not carried out, and the last caller's RING shows the same for ATH1.
TEST_F(VModem, OutputRunningOnAfterTheCallerLeftIsNotTakenAsCommands) {
  test::Caller caller;
  Answer(caller);
  caller.Close();
  ASSERT_TRUE(box.WaitFor("\r\nNO CARRIER\r\n"));
  box.Take();
  box.Send("text of the caller\rATH1\r");
  AdvanceFakeClock(40);
  box.Send("ATS0=1\r");
  EXPECT_EQ(box.Take(), "");
  AdvanceFakeClock(100);
  box.Send("ATS0?\r");  // the box's own command after a pause
  EXPECT_EQ(box.Take(), "\r\n000\r\n\r\nOK\r\n");
  test::Caller next;  // not off hook
  ASSERT_TRUE(next.Connect(tcp, 2));
  EXPECT_TRUE(box.WaitFor("RING"));
}

TEST_F(VModem, DtrLowHangsUpTheCaller) {
  test::Caller caller;
  Answer(caller);
  // FOSSIL function 6 sets DTR from AL: 0 lowers it, 1 raises it.
  box.Call(0x06, 0);
  EXPECT_FALSE(box.Dcd());
  EXPECT_EQ(box.Take(), "\r\nNO CARRIER\r\n");
  caller.Pump(1);
  EXPECT_TRUE(caller.closed);
}

TEST_F(VModem, NoRingWhileDtrIsLow) {
  box.Call(0x06, 0);
  test::Caller caller;
  ASSERT_TRUE(caller.Connect(tcp, 2));
  // Gives the modem many chances to notice the waiting connection, so the silence below comes from
  // DTR and not from a modem that never ran.
  for (int i = 0; i < 20; ++i) box.Status();
  AdvanceFakeClock(2 * kRingIntervalMs);
  EXPECT_EQ(box.Take(), "");
  // The RING that follows is for the same connection: the caller was kept waiting, not turned
  // away.
  box.Call(0x06, 1);
  EXPECT_TRUE(box.WaitFor("\r\nRING\r\n"));
}

// Register S2 holds the escape character, set here to NUL. Three of them count as an escape only
// with silence before and after. Sent right behind an x they are data; after 1100 ms of silence
// they are a candidate, still unanswered at 500 ms and confirmed with OK at 1100 ms. Command mode
// keeps the carrier, so ATO can resume the call.
TEST_F(VModem, EscapeWithGuardTimesThenOnlineAgainAndHangUp) {
  box.Send("ATS2=0\r");
  box.Take();
  test::Caller caller;
  Answer(caller);
  std::string nul3(3, '\0');
  box.Send("x" + nul3);  // no guard time before: data
  AdvanceFakeClock(1100);
  EXPECT_EQ(box.Take(), "");
  AdvanceFakeClock(1100);
  box.Send(nul3);
  AdvanceFakeClock(500);
  EXPECT_EQ(box.Take(), "");  // guard time after not yet over
  AdvanceFakeClock(600);
  EXPECT_EQ(box.Take(), "\r\nOK\r\n");
  EXPECT_TRUE(box.Dcd());
  box.Send("ATO\r");
  EXPECT_EQ(box.Take(), "\r\nCONNECT 38400\r\n");
  box.Send("back");
  EXPECT_TRUE(caller.WaitFor("back", 3));

  AdvanceFakeClock(1100);
  box.Send(nul3);
  AdvanceFakeClock(1100);
  EXPECT_EQ(box.Take(), "\r\nOK\r\n");
  box.Send("ATH\r");
  // Hanging up by command answers OK, whereas dropping DTR or losing the caller reports NO
  // CARRIER.
  EXPECT_EQ(box.Take(), "\r\nOK\r\n");
  EXPECT_FALSE(box.Dcd());
  caller.Pump(1);
  EXPECT_TRUE(caller.closed);
}

TEST_F(VModem, RefusesASecondCallerOffHookAndUnderCallRejection) {
  auto refused = [&](const char* why) {
    RawClient other;
    ASSERT_TRUE(other.Connect(tcp));
    other.Send("\xFF\xFD\x03\xFF\xFB\x1F");  // a client's own negotiation must not cost the line
    auto end = steady_clock::now() + seconds(3);
    // Modem and caller share this one thread, so the loop must turn to each in short steps;
    // without the status call nobody would accept the connection.
    while (!other.eof && steady_clock::now() < end) {
      box.Status();
      other.Pump(5);
    }
    EXPECT_TRUE(other.eof) << why;
    // An exact match: no telnet negotiation may come before or after the busy text.
    EXPECT_EQ(other.in, kBusyLine) << why;
  };
  {
    test::Caller caller;
    Answer(caller);
    refused("during a call");
    box.Send("x");
    EXPECT_TRUE(caller.WaitFor("x", 3));  // the call goes on
  }
  // The first caller ended with the block above, and its loss must be reported before the off-hook
  // part starts. The pause after it lets ATH1 count as a command.
  EXPECT_TRUE(box.WaitFor("NO CARRIER"));
  AdvanceFakeClock(100);
  box.Send("ATH1\r");
  box.Take();
  refused("off hook");
  box.Send("ATH0\r");
  box.Take();
  RejectRegs r{0xE700};
  RejectMultiplex(r);
  EXPECT_EQ(r.ax & 0xFF, 0xFF);  // installed: a virtual modem exists
  // After function 0xE702 callers get the busy line; after 0xE701 below they ring again.
  r = {0xE702, 0, 0x80, 0x000A};
  RejectMultiplex(r);
  refused("call rejection on");
  r = {0xE701};
  RejectMultiplex(r);
  test::Caller again;
  ASSERT_TRUE(again.Connect(tcp, 2));
  EXPECT_TRUE(box.WaitFor("RING"));
}

TEST_F(VModem, ACallerWhoReadsNothingIsDroppedAsCarrierLoss) {
  Make(PortKind::Tcp);
  RawClient caller;
  ASSERT_TRUE(caller.Connect(tcp, 4096));
  ASSERT_TRUE(box.WaitFor("RING"));
  box.Send("ATA\r");
  ASSERT_TRUE(box.WaitFor("CONNECT"));
  box.Take();
  long sent = 0;
  // Stops when the modem reports no more room. The 64 MiB limit turns a modem that never backs up
  // into a failed assertion instead of an endless loop.
  while ((box.Status() & kStatTxRoom) && sent < 64L * 1024 * 1024) {
    box.Call(0x01, 'x');
    ++sent;
  }
  ASSERT_FALSE(box.Status() & kStatTxRoom) << "the output never backed up";
  AdvanceFakeClock(kOutputStallMs - 1000);
  EXPECT_TRUE(box.Dcd());
  AdvanceFakeClock(1000);
  EXPECT_FALSE(box.Dcd());
  EXPECT_EQ(box.Take(), "\r\nNO CARRIER\r\n");
  // Room again means the output waiting for the lost caller was discarded with him.
  EXPECT_TRUE(box.Status() & kStatTxRoom);
  // What the system had already buffered is still delivered, so the caller must read it all before
  // he sees the end.
  caller.Pump(5000);
  EXPECT_TRUE(caller.eof);
}

// A caller who sends telnet requests without end and reads none of the refusals: what waits for
// him stays within the modem's bound, he is dropped when nothing moves for the stall time, the
// memory goes with him, and the next caller is served. Before the answer and during a call.
TEST_F(VModem, ATelnetFloodWithoutReadingStaysBoundedAndIsDropped) {
  for (bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "during a call" : "while ringing");
    Make(PortKind::Telnet);
    RawClient flooder;
    ASSERT_TRUE(flooder.Connect(tcp, 4096));
    ASSERT_TRUE(box.WaitFor("RING"));
    if (answered) {
      box.Send("ATA\r");
      ASSERT_TRUE(box.WaitFor("CONNECT"));
    }
    box.Take();
    std::string request;
    // Each three-byte request calls for a refusal, so 3000 bytes sent make the modem owe a similar
    // amount to someone who does not read.
    for (int i = 0; i < 1000; ++i) request += "\xFF\xFD\x99";  // DO an option we refuse
    long written = 0;
    std::size_t most = 0, mostHeld = 0;
    // Ends after 200 sends in a row without progress; any progress starts that count again. The
    // send must not block, because the modem that would empty the socket runs on this same thread.
    for (int idle = 0; idle < 200 && written < 64L * 1024 * 1024;) {
      ssize_t n = send(flooder.fd, request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        written += n;
        idle = 0;
      } else {
        ++idle;
      }
      WaitInputs(0);
      box.Status();
      std::size_t held = 0;
      // Keeps the highest values seen in the whole flood, since a queue measured only at the end
      // could hide an earlier peak.
      most = std::max(most, VModemCallerQueue(FossilBackend(0), &held));
      mostHeld = std::max(mostHeld, held);
    }
    // Without a real flood the two bounds below would hold trivially.
    EXPECT_GT(written, 200L * 1024) << "the flood never got going";
    EXPECT_LE(most, 8192u);
    EXPECT_LE(mostHeld, 8192u);
    EXPECT_EQ(box.Dcd(), answered);

    AdvanceFakeClock(kOutputStallMs);
    box.Status();
    EXPECT_FALSE(box.Dcd());
    // A caller dropped while still ringing never had a carrier, so the box is told nothing.
    EXPECT_EQ(box.Take(), answered ? "\r\nNO CARRIER\r\n" : "");
    // Starts at 1 so that the zero below must have been written by the call.
    std::size_t held = 1;
    EXPECT_EQ(VModemCallerQueue(FossilBackend(0), &held), 0u);
    EXPECT_EQ(held, 0u);
    flooder.Pump(200);
    EXPECT_TRUE(flooder.eof);

    box.Call(0x06, 0);  // the box hangs up as after every call
    box.Call(0x06, 1);
    RawClient next;
    ASSERT_TRUE(next.Connect(tcp));
    ASSERT_TRUE(box.WaitFor("RING"));
    box.Send("ATA\r");
    ASSERT_TRUE(box.WaitFor("CONNECT"));
    next.Send("hallo");
    EXPECT_TRUE(box.WaitFor("hallo"));
  }
}

TEST_F(VModem, SlowButReadingCallerStays) {
  Make(PortKind::Tcp);
  RawClient caller;
  ASSERT_TRUE(caller.Connect(tcp, 4096));
  ASSERT_TRUE(box.WaitFor("RING"));
  box.Send("ATA\r");
  ASSERT_TRUE(box.WaitFor("CONNECT"));
  // Four rounds of half the stall time add up to twice the limit. The call survives only because
  // the reading in each round starts the stall time anew.
  for (int round = 0; round < 4; ++round) {
    while (box.Status() & kStatTxRoom) box.Call(0x01, 'y');
    AdvanceFakeClock(kOutputStallMs / 2);
    caller.Pump(20);  // reads some: progress
    box.Status();
  }
  EXPECT_TRUE(box.Dcd());
}

TEST_F(VModem, TelnetOnTheWireDoublesIacFoldsCrAndRefusesOtherOptions) {
  RawClient caller;  // agrees to nothing, so it is a non-binary peer
  ASSERT_TRUE(caller.Connect(tcp));
  ASSERT_TRUE(box.WaitFor("RING"));
  caller.Pump(200);
  const std::string iac = "\xFF";
  EXPECT_NE(caller.in.find(iac + "\xFB\x01"), std::string::npos);  // WILL ECHO
  EXPECT_NE(caller.in.find(iac + "\xFB\x03"), std::string::npos);  // WILL SGA
  EXPECT_NE(caller.in.find(iac + "\xFB\x00"), std::string::npos);  // WILL BINARY
  EXPECT_NE(caller.in.find(iac + "\xFD\x00"), std::string::npos);  // DO BINARY
  box.Send("ATA\r");
  ASSERT_TRUE(box.WaitFor("CONNECT"));
  box.Take();
  // Drops the opening negotiation, so the final comparison covers only the refusals and the data.
  caller.in.clear();

  caller.Send(iac + "\xFB\x1F" + iac + "\xFD\x18");  // WILL NAWS, DO TERMINAL-TYPE
  caller.Send(std::string("a\r\0b\r\nc", 7) + iac + iac + "d");
  ASSERT_TRUE(box.WaitFor("d"));
  // CR NUL and CR LF both became a lone CR and the doubled 0xFF a single one. The literal is split
  // because the d would otherwise be read as another hex digit.
  EXPECT_EQ(box.Take(), "a\rb\rc\xFF" "d");
  box.Send("\xFF!");
  caller.Pump(200);
  EXPECT_EQ(caller.in, iac + "\xFE\x1F" + iac + "\xFC\x18" + iac + iac + "!");  // DONT, WONT once
}

TEST_F(VModem, RawTcpPassesEveryByte) {
  Make(PortKind::Tcp);
  RawClient caller;
  ASSERT_TRUE(caller.Connect(tcp));
  ASSERT_TRUE(box.WaitFor("RING"));
  box.Send("ATA\r");
  ASSERT_TRUE(box.WaitFor("CONNECT"));
  box.Take();
  // On a telnet port the first three bytes would be a command and the CR pairs would be folded;
  // here they pass unchanged both ways.
  std::string bytes("\xFF\xFB\x01\r\0\r\n", 7);
  caller.Send(bytes);
  ASSERT_TRUE(box.WaitFor(bytes));
  box.Send(bytes);
  caller.Pump(200);
  EXPECT_EQ(caller.in, bytes);
}

TEST_F(VModem, ListenerAddressInUseFailsTheOpen) {
  PortSpec spec;
  spec.kind = PortKind::Telnet;
  spec.host = "127.0.0.1";
  spec.tcpPort = tcp;
  std::string error;
  // Setting up succeeds although port 0 already listens there. The conflict shows only at function
  // 4, which returns 0 instead of the signature, and the reason is then kept per port.
  ASSERT_TRUE(FossilSetupPort(1, spec, VModemOptions{}, error));
  BoxSide second;
  second.port = 1;
  EXPECT_EQ(second.Call(0x04), 0);
  EXPECT_NE(FossilPortError(1).find("in use"), std::string::npos) << FossilPortError(1);
}

}  // namespace
}  // namespace quor::platform

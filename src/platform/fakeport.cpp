/*
 * Plays the line and the modem behind a FOSSIL port in memory, so that a test can script one end
 * and inspect the other. Bytes from the test enter `input` at once or by way of `timed`, and the
 * driver takes them out through RxReady and RxGet. Bytes the driver sends collect in `sent`, and a
 * line ended by CR goes through CommandLine, which may queue a modem reply back into `input`. Test
 * and driver share one FakePort, which lives inside the port's device.
 */
#include "platform/fakeport.h"

#include <memory>

#include "platform/clock.h"
#include "platform/fossil.h"
#include "platform/waiter.h"

namespace quor::platform {

namespace {

constexpr double kMsPerTick = 86400000.0 / kBiosTicksPerDay;

std::string Upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Entries due in the same pass join `input` in the order they were queued, not by due time.
// Service and Probe both call this, so timed bytes show up whichever of them looks first.
void MoveDue(FakePort& f) {
  if (f.timed.empty()) return;
  std::int64_t now = MonotonicMs();
  for (auto it = f.timed.begin(); it != f.timed.end();) {
    if (it->dueMs <= now) {
      f.input += it->bytes;
      it = f.timed.erase(it);
    } else {
      ++it;
    }
  }
}

void CommandLine(FakePort& f, const std::string& line) {
  if (line.size() < 2 || Upper(line.substr(0, 2)) != "AT") return;
  f.commands.push_back(line);
  if (!f.modem) return;
  std::string cmd = Upper(line.substr(2));
  std::string reply = f.defaultReply;
  // Both sides are compared in upper case: "atz" gives cmd "Z", which meets a rule "z" too. The
  // reply is copied before a once rule goes, and the loop must end there because erase invalidates
  // `it`.
  for (auto it = f.rules.begin(); it != f.rules.end(); ++it) {
    if (Upper(it->command) == cmd) {
      reply = it->reply;
      if (it->once) f.rules.erase(it);
      break;
    }
  }
  if (f.echo) f.input += line + "\r";
  f.input += reply;
}

struct FakeBackend final : PortBackend {
  FakePort state;

  FakeBackend() { RegisterPending(&FakeBackend::Probe, this); }
  ~FakeBackend() override { UnregisterPending(&FakeBackend::Probe, this); }

  static bool Probe(void* self) {
    auto& f = static_cast<FakeBackend*>(self)->state;
    MoveDue(f);
    return f.open && f.inputPos < f.input.size();
  }

  bool Open(std::string& error) override {
    if (state.openFails) {
      error = "fake port refuses to open";
      return false;
    }
    state.open = true;
    ++state.opens;
    return true;
  }
  void Close() override {
    state.open = false;
    ++state.closes;
  }
  void SetLine(long baud, int dataBits, int parity, int stopBits) override {
    state.baud = baud;
    state.dataBits = dataBits;
    state.parity = parity;
    state.stopBits = stopBits;
  }
  void Service() override { MoveDue(state); }
  bool RxReady() override { return state.inputPos < state.input.size(); }
  std::uint8_t RxGet() override {
    auto c = static_cast<std::uint8_t>(state.input[state.inputPos++]);
    // Rewinding after the last byte keeps inputPos within `input`, which the subtraction in
    // Pending relies on.
    if (state.inputPos == state.input.size()) {
      state.input.clear();
      state.inputPos = 0;
    }
    return c;
  }
  bool TxRoom() override { return state.txRoom; }
  bool TxEmpty() override { return state.txEmpty; }
  void TxPut(std::uint8_t c) override {
    state.sent += static_cast<char>(c);
    if (c == '\r') {
      std::string line;
      // Taking the line out first lets the next command start empty. LF is not collected, so
      // "\nATZ\r" yields "ATZ".
      line.swap(state.line);
      CommandLine(state, line);
    } else if (c != '\n') {
      state.line += static_cast<char>(c);
    }
  }
  bool Carrier() override { return state.dcd; }
  void SetDtr(bool on) override {
    state.dtr = on;
    state.dtrLog.push_back(on);
  }
  void PurgeIn() override {
    ++state.purgesIn;
    state.input.clear();
    state.inputPos = 0;
  }
  void PurgeOut() override { ++state.purgesOut; }
  void SetFlow(std::uint8_t flags) override { state.flow = flags; }
  void SetWatchdog(bool on) override { state.watchdog = on; }
};

}  // namespace

void FakePort::Feed(const std::string& bytes) { input += bytes; }

void FakePort::FeedAfter(std::int32_t ticks, const std::string& bytes) {
  timed.push_back({MonotonicMs() + static_cast<std::int64_t>(ticks * kMsPerTick + 0.5), bytes});
}

void FakePort::Reply(const std::string& command, const std::string& reply, bool once) {
  rules.push_back({command, reply, once});
}

void FakePort::DropCarrier() {
  dcd = false;
  Feed("\r\nNO CARRIER\r\n");
}

std::size_t FakePort::Pending() const { return input.size() - inputPos; }

FakePort& InstallFakePort(int port) {
  auto device = std::make_unique<FakeBackend>();
  // The reference outlives the move below, since moving the unique_ptr leaves the heap object in
  // place. The port must be 0..7, or the driver does not keep the object.
  FakePort& f = device->state;
  FossilInstallBackend(port, std::move(device), PortKind::Fake);
  return f;
}

FakePort* FakePortOn(int port) {
  // The downcast relies on kind Fake being installed with a FakeBackend alone.
  if (FossilPortKind(port) != PortKind::Fake) return nullptr;
  return &static_cast<FakeBackend*>(FossilBackend(port))->state;
}

}  // namespace quor::platform

// A fake FOSSIL port for unit tests: the test scripts what the box receives (modem lines, caller
// keys, at once or at a later tick of the fake clock), sets carrier and output-buffer state, and
// reads back everything the box sent and set (DTR, rate, flow control, purges, opens).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quor::platform {

struct FakePort {
  // Under the test's control.
  bool dcd = false;
  bool txRoom = true;      // false: the output buffer is full, the box must wait
  bool txEmpty = true;     // false: output is still going out
  bool openFails = false;  // 04h answers as if no driver were loaded

  // The scripted modem: a line the box sends (up to CR, leading CR/LF dropped) that starts with
  // "AT" (any case) is recorded in `commands`; with `modem` on, its echo (with `echo`) and the
  // reply of the first rule whose command equals the line after "AT" are queued for the box,
  // else `defaultReply`. A rule with once is removed after use.
  struct Rule {
    std::string command;  // without "AT", e.g. "Z" or "S2?"
    std::string reply;    // e.g. "\r\nOK\r\n"
    bool once = false;
  };
  bool modem = false;
  bool echo = false;
  std::string defaultReply = "\r\nOK\r\n";
  std::vector<Rule> rules;
  std::vector<std::string> commands;

  // Read back.
  std::string sent;  // every byte the box sent, in order
  bool open = false;
  int opens = 0, closes = 0;
  bool dtr = false;
  std::vector<bool> dtrLog;  // every DTR setting in order
  long baud = 0;
  int dataBits = 0, parity = 0, stopBits = 0;
  std::uint8_t flow = 0;
  bool watchdog = false;
  int purgesIn = 0, purgesOut = 0;

  // What the box will receive.
  void Feed(const std::string& bytes);
  // Bytes that arrive when the tick count of the clock has advanced by `ticks` from now.
  void FeedAfter(std::int32_t ticks, const std::string& bytes);
  void Reply(const std::string& command, const std::string& reply, bool once = false);
  // Carrier gone with the modem's NO CARRIER line.
  void DropCarrier();
  // Bytes fed but not yet read by the box (timed ones not counted until due).
  std::size_t Pending() const;
  void ClearSent() { sent.clear(); }

  // Internal: queued input and the line being collected.
  struct Timed {
    std::int64_t dueMs = 0;  // MonotonicMs at which the bytes arrive
    std::string bytes;
  };
  std::string input;
  std::size_t inputPos = 0;
  std::vector<Timed> timed;
  std::string line;
};

// Puts a fresh fake on FOSSIL port `port` and returns it; valid until the port gets another
// device or FossilResetPorts.
FakePort& InstallFakePort(int port);
// The fake on the port, or nullptr.
FakePort* FakePortOn(int port);

}  // namespace quor::platform

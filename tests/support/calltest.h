// Pieces of the whole-program call tests: user records for the box's user file, the settings that
// put the modem on a virtual modem, ringing until the box answers, with a deadline, and the
// members every such test has.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/q7usrdat.h"
#include "support/harness.h"

namespace quor::test {

// Seconds of a steady clock, for deadlines.
double Seconds();

// An account as QUSER.DAT holds it: a man with the umlaut set 2, no paging and 3 calls so far.
tBen Konto(std::int16_t nr, const Text& vor, const Text& nach, const Text& password,
           char status = 'N');
// QUSER.DAT of the box from the records, numbered by their place, and the user index built from
// it in memory.
void StoreUsers(const TempBox& box, std::vector<tBen> users);
// What a test of the box on a fake line leaves open: the message base, the user file, the
// caller's text and the call log, the configuration screen, the fake ports, clock and paths.
void CloseTestBox();
// The bytes of a record.
template <typename T>
std::string Bytes(const T& rec) {
  return std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
}

// quor.cfg lines that put the box's only modem on a virtual modem at the loopback port, with a
// connect string "CONNECT 19200".
std::string ModemSettings(int port);

// The first question of every login.
inline const std::string kErsteFrage = "Sind Sie eingetragener Benutzer? (J/N) ";
// The prompts of the main menu and of the public file area (code page 437).
inline const std::string kMenue = "Hauptmen\x81: ";
inline const std::string kProgMenue = "\x99" "ffentlicher Programmteil: ";

// Rings until the box answers with `expect` (a ring while the box still hangs up the last call,
// or before it listens, is dropped: ring again). Null when it never does.
std::unique_ptr<Caller> Ring(int port, const std::string& expect = kErsteFrage,
                             double seconds = 30);

// `quor /T` in a box folder of its own, with its exit code and what it printed.
class ExchangeRunTest : public ::testing::Test {
 protected:
  ExchangeRunTest() { EXPECT_GE(sodium_init(), 0); }  // the accounts' passwords are hashed
  TempBox box;
  int lastCode = -1;
  std::string output;
  // The arguments behind "/T" at the fake time, ten times as fast; false when it did not end in
  // time.
  bool RunT(const std::vector<std::string>& args, double seconds = 60);
  // The program started so, for a test that acts while it runs.
  bool StartT(QuorProcess& q, const std::vector<std::string>& args);
};

// The real program in a box folder of its own, its virtual modem at `port` (the test picks it),
// and the caller on the line.
class BoxCallTest : public ::testing::Test {
 protected:
  // The passwords of the accounts a test writes are hashed: the library is ready first.
  BoxCallTest() { EXPECT_GE(sodium_init(), 0); }
  TempBox box;
  QuorProcess quor;
  std::unique_ptr<Caller> line;
  int port = FreeTcpPort();
  Caller& C() { return *line; }
  std::string Log() const { return box.Read("QCall.Log"); }
  // The caller types keys and the box answers with expect within the seconds; else what came.
  ::testing::AssertionResult Says(const std::string& keys, const std::string& expect, double seconds = 20) {
    std::size_t from = C().received.size();
    C().Send(keys);
    if (C().WaitFor(expect, seconds, from)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << Cp437ToUtf8(expect) << "\" after \""
                                         << Cp437ToUtf8(keys) << "\":\n"
                                         << Cp437ToUtf8(C().received.substr(from));
  }
  // The box hangs up within the seconds (what the caller still gets is taken in meanwhile).
  bool HungUp(double seconds = 30) {
    return box.WaitUntil(
        [&] {
          if (!C().closed) C().Pump(0);
          return C().closed;
        },
        seconds);
  }
  // The sysop ends the box at its console: it is gone within the seconds, with the legal exit 0.
  ::testing::AssertionResult ConsoleExit(double seconds = 30) {
    if (!ConsoleRequest(box.Path("quor.ctl"), "exit\n")) return ::testing::AssertionFailure() << "no console";
    int code = -1;
    if (!quor.WaitExit(code, seconds))
      return ::testing::AssertionFailure() << "still running:\n" << quor.output << Log();
    if (code != 0) return ::testing::AssertionFailure() << "exit code " << code << ":\n" << quor.output;
    return ::testing::AssertionSuccess();
  }
  // A call rings in and a registered caller logs in up to the menu.
  void LogIn(const std::string& name, const std::string& password, const std::string& menu) {
    line = Ring(port, kErsteFrage, 60);
    quor.DrainOutput();
    ASSERT_TRUE(line) << quor.output << Log();
    ASSERT_TRUE(Says("j", "Ihr Name      : "));
    ASSERT_TRUE(Says(name + "\r", "Ihr Password  : "));
    ASSERT_TRUE(Says(password + "\r", menu));
  }
};

}  // namespace quor::test

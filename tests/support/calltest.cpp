/*
 * Helpers for tests that call a running box: they create accounts, build modem settings, dial in
 * over local telnet and start the program with a faked clock. StoreUsers and CloseTestBox work on
 * the module state of the test process itself, so whatever StoreUsers loads stays in place until
 * CloseTestBox ends it.
 */
#include "support/calltest.h"

#include <chrono>
#include <thread>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "platform/fossil.h"
#include "store/q7disk.h"

namespace quor::test {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

tBen Konto(std::int16_t nr, const Text& vor, const Text& nach, const Text& password, char status) {
  tBen b{};
  b.Status = status;
  b.Nummer = nr;
  b.Vorname = vor;
  b.Nachname = nach;
  b.Geschlecht = 'M';
  b.MenueHilfe = 1;
  b.Seitenlaenge = 0;
  b.UmlautSatz = 2;
  b.Anrufe = 3;
  // Hashes the password into the record, so no clear text reaches the file and no later conversion
  // changes the bytes.
  PasswordSetzen(b, password);
  return b;
}

std::string ModemSettings(int port) {
  return "ModemDa := TRUE\r\nComPort := 1\r\nModemPort := 0\r\nFossilPort0 := 'telnet:127.0.0.1:" +
         std::to_string(port) + "'\r\nConnectString4 := 'CONNECT 19200'\r\nConnectBaud4 := 19200\r\n";
}

std::unique_ptr<Caller> Ring(int port, const std::string& expect, double seconds) {
  double end = Seconds() + seconds;
  while (Seconds() < end) {
    // A fresh caller is used for each attempt. A line that was hung up is tried again after 200
    // ms; a failed connect, or an open line without the expected text, gives null.
    auto c = std::make_unique<Caller>();
    if (!c->Connect(port, end - Seconds())) return nullptr;
    if (c->WaitFor(expect, end - Seconds())) return c;
    if (!c->closed) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return nullptr;
}

bool ExchangeRunTest::StartT(QuorProcess& q, const std::vector<std::string>& args) {
  std::vector<std::string> a = {"/T"};
  a.insert(a.end(), args.begin(), args.end());
  return q.Start(box.dir, a, {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}});
}

bool ExchangeRunTest::RunT(const std::vector<std::string>& args, double seconds) {
  QuorProcess q;
  if (!StartT(q, args)) return false;
  const bool ended = q.WaitExit(lastCode, seconds);
  output = q.output;
  return ended;
}

void CloseTestBox() {
  CloseMsgBase();
  UsrDatExit(0, false);
  TxClose(CallerText);
  TxAssignClosed(CallLogText);
  TxAssignClosed(ConfigScreen);
  platform::FossilResetPorts();
  platform::UseRealClock();
  platform::ResetPaths();
}

void StoreUsers(const TempBox& box, std::vector<tBen> users) {
  std::string all;
  std::int16_t nr = 0;
  for (tBen& b : users) {
    // Numbers follow the order in the list, whatever the caller set, so they agree with the
    // records' places.
    b.Nummer = ++nr;
    all.append(reinterpret_cast<const char*>(&b), sizeof b);
  }
  box.Write("QUSER.DAT", all);
  UseUsrIdxFile = false;
  UserIndex();
}

}  // namespace quor::test

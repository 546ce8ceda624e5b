// A sysop on a fake line in the dialogue box of the message tests: user 1 (JENS MEIER) is a
// sysop and the caller, logged in with his number and name.
#pragma once

#include <cstring>
#include <string>

#include "base/q7fatal.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "messages/dialog_fixture.h"
#include "services/q7sysop.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace quor::test {

class SysopTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Users({{"JENS", "MEIER", 'S'}, {"JOHANN", "MEIER", 'N'}, {"KARL", "WEG", 'X'},
           {"EVA", "STRAUSS", 'N'}});
    *AktUser = *GetULD(1);
    AktUserNr = 1;
    AktUserName = "Jens Meier";
    IstSysop = true;
    FossilPort = 1;  // the caller is on the direct port: no challenge
    ZeitLimit = 60;
    HartesLimit = 60;
    SysopBetreten(1);  // the dialogues are tested as the menu calls them
    port->ClearSent();
  }
  void TearDown() override {
    SysopBetreten(0);
    DialogTest::TearDown();
  }
  // Runs a dialogue; an end of the call or of the program inside it fails the test with the
  // call log.
  template <typename F>
  void Call(F f) {
    try {
      f();
    } catch (const FatalError& e) {
      ADD_FAILURE() << "fatal " << e.code << "\n" << log << "\n" << Sent();
    } catch (const RestartCall&) {
      ADD_FAILURE() << "the call ended\n" << log << "\n" << Sent();
    }
  }
  // The record of user n as QUSER.DAT holds it.
  tBen Record(std::int16_t n) {
    std::string u = box.Read("QUSER.DAT");
    tBen b{};
    if (u.size() >= static_cast<std::size_t>(n) * sizeof b)
      std::memcpy(&b, u.data() + (n - 1) * sizeof b, sizeof b);
    return b;
  }
  // Another process sets user n's status.
  void SetStatus(std::int16_t n, char status) {
    std::string u = box.Read("QUSER.DAT");
    u[(n - 1) * sizeof(tBen)] = status;
    box.Write("QUSER.DAT", u);
  }
  // A personal message from author to recipient.
  static std::uint16_t Pm(std::int16_t author, std::int16_t recipient, const Text& subject) {
    tPar rec{};
    rec.Art = 'P';
    rec.Autor = author;
    rec.Empfaenger = recipient;
    rec.Zustand = 'N';
    rec.Tag = DayNumber(22, 12, 26);
    rec.Betreff = subject;
    Text text = "VON: " + subject + "\rAN: X\r\rText\r";
    MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
    return rec.Nummer;
  }
};

}  // namespace quor::test

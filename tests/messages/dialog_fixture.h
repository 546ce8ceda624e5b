// A caller on a fake line in a box with users, groups and net names, for the recipient check and
// the dialogue utilities: every module started afresh, the fake clock on Wednesday 23.12.2026 at
// 10:00, the call log in memory.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "calls/q7utilg.h"
#include "line/q7text.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor::test {

// Nearly all the state set here lives in globals of the modules, so a derived SetUp calls this one
// first and only then sets its own caller, groups and messages; called later, it would overwrite
// them.
class DialogTest : public ::testing::Test {
 protected:
  TempBox box;
  platform::FakePort* port = nullptr;
  std::string log;

  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n");
    box.Write("QUORVAR.DAT", "");
    platform::SetFakeClock(2026, 12, 23, 10, 0, 0);
    ResetModules(box);
    port = OpenCallerLine();
    ASSERT_NE(port, nullptr);
    // The log is bound to the string by address, so a test can clear it before a call and then
    // read what that call added.
    TxOpenMemory(CallLogText, &log);
    AllocAktUser();
    AktUser->Nummer = 4;
    AktUser->Status = 'N';

    // The position gives the user number, counted from 1: Jens Meier is 1 and Eva Strauss 4, the
    // number given to the caller above.
    Users({{"JENS", "MEIER", 'N'}, {"JOHANN", "MEIER", 'N'}, {"KARL", "WEG", 'X'},
           {"EVA", "STRAUSS", 'N'}});
    // Numbered the same way, TECHNIK 1 to INTERN 4. Tests use these numbers as literals, so a new
    // group belongs at the end.
    Groups({Group("TECHNIK", 4, {gfOefftl}), Group("GEHEIM", 2, {gfGeheim}),
            Group("TEXTE", 1, {gfOefftl}), Group("INTERN", 1, {})});
    BoxNamen = {};
    BoxNamen[1] = "TESTBOX";
    BoxNamen[2] = "NORD";
    BoxNamen[3] = "SUED";
    BoxNamenDa = true;
    BoxPartner = {};
    BoxPartner[2] = true;
    OwnBoxNr = 1;
    OwnBoxName = "TESTBOX";
    AtOwnBox = " @ TESTBOX";
    NetDefDa = true;
    GateTab = {};
    GateTab[0].Name = "FIDO";
    GateTab[0].Code = -3;
    // Drops whatever opening the line has sent, so that a test reads only its own output.
    port->ClearSent();
  }

  void TearDown() override { CloseTestBox(); }

  struct U {
    const char* vor;
    const char* nach;
    char status;
  };
  void Users(const std::vector<U>& users) {
    std::vector<tBen> all;
    for (const U& u : users) {
      tBen& b = all.emplace_back();
      b.Status = u.status;
      b.Vorname = Utf8ToCp437(u.vor);
      b.Nachname = Utf8ToCp437(u.nach);
      b.PassSchema = 1;
    }
    StoreUsers(box, std::move(all));
  }
  void Groups(const std::vector<tGrup>& groups) {
    std::string all;
    // The file is the raw memory of the records one after another, so tGrup has to stay a plain
    // struct.
    for (const tGrup& g : groups) all.append(reinterpret_cast<const char*>(&g), sizeof g);
    box.Write("QGRUPPEN.DAT", all);
    GrploInit();
  }
  static tGrup Group(const char* name, std::int16_t chef, std::vector<int> flags) {
    // Zeroed first, so a flag missing from the list is off.
    tGrup g{};
    g.Name = name;
    g.Chef = chef;
    for (int f : flags) g.Flags[f] = true;
    return g;
  }

  void Keys(const std::string& keys) { TypeKeys(port, keys); }
  std::string Sent() { return SentTo(port); }
};

}  // namespace quor::test

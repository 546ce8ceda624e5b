// A caller on a fake line in a box folder of its own, for the statistics, the help functions and
// the information menus: every module started afresh (with the test's extra configuration), the
// fake clock on Wednesday 23.12.2026 at 10:00, the call log in memory, the caller user 1 of a
// user file the test writes, and the net box "TESTBOX".
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "line/q7devio.h"
#include "platform/dospath.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "services/q7dienst.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/calltest.h"
#include "support/configbox.h"
#include "support/harness.h"
#include "support/linefixture.h"

namespace quor::test {

class ServicesTest : public ::testing::Test {
 protected:
  TempBox box;
  platform::FakePort* port = nullptr;
  std::string log;
  static inline std::int16_t caller = 1;

  virtual std::string Config() const { return ""; }

  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n" + Config());
    box.Write("QUORVAR.DAT", "");
    platform::SetFakeClock(2026, 12, 23, 10, 0, 0);
    ResetModules(box);
    port = OpenCallerLine();
    ASSERT_NE(port, nullptr);
    TxOpenMemory(CallLogText, &log);
    AllocAktUser();
    AktUser->Nummer = 1;
    AktUser->Status = 'N';
    caller = 1;
    DienstHooks.aktUserNr = [] { return caller; };
    OwnBoxName = "TESTBOX";
    NetDefDa = true;
    // Menus see a call with time to spare.
    HartesLimit = 1000;
    ZeitLimit = 600;
    SetStartTime();
    port->ClearSent();
  }
  void TearDown() override { CloseTestBox(); }

  // An account: status N, calls, sex; the other fields zero.
  static tBen Ben(std::int16_t nr, const char* vor, const char* nach, char sex = 'M', int calls = 3) {
    tBen b{};
    b.Status = 'N';
    b.Nummer = nr;
    b.Vorname = Utf8ToCp437(vor);
    b.Nachname = Utf8ToCp437(nach);
    b.Geschlecht = sex;
    b.Anrufe = static_cast<std::uint16_t>(calls);
    b.PassSchema = 1;
    return b;
  }
  // Writes QUSER.DAT (numbers set to the places) and builds the index.
  void Users(std::vector<tBen> users) { StoreUsers(box, std::move(users)); }
  void Groups(const std::vector<tGrup>& groups) {
    std::string all;
    for (const tGrup& g : groups) all.append(reinterpret_cast<const char*>(&g), sizeof g);
    box.Write("QGRUPPEN.DAT", all);
    GrploInit();
  }
  static tGrup Group(const char* name, std::vector<int> flags) {
    tGrup g{};
    g.Name = name;
    g.Chef = 1;
    for (int f : flags) g.Flags[f] = true;
    return g;
  }
  void Keys(const std::string& keys) { TypeKeys(port, keys); }
  std::string Sent() { return SentTo(port); }
};

// s repeated n times.
inline std::string Rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace quor::test

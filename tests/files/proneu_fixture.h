// A caller on a fake line in a box whose file areas hold entries written by the test: every
// module started afresh, the fake clock on Monday 02.03.2026 at 10:00, a line of 2400 bit/s, the
// call log in memory, three users, the groups 1 TECHNIK and 3 SPIELE with file areas and 2 PLAUDER
// without, and criteria with a "0" value in every class.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "calls/q7main.h"
#include "calls/q7utilg.h"
#include "files/areas_fixture.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "files/q7proneu.h"
#include "line/q7devio.h"
#include "line/q7modem.h"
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

// Criteria: systems DOS and Linux with "(S)onstige" as 0, program types with a group under
// "(P)acker", and the classes 3 and 4.
inline std::string ProneuQprog() {
  return KritRec(1, 0, "(S)onstige") + KritRec(1, 1, "(D)OS", 1) + KritRec(1, 2, "(L)inux", 2) +
         KritRec(1, 3, "(E)macs-OS", 3) + KritRec(2, 0, "Sonstiges") + KritRec(2, 1, "(P)acker", 1) +
         KritRec(2, 2, "Zip", 1) + KritRec(2, 3, "Arj", 1) + KritRec(2, 4, "Spiele", 4) +
         KritRec(3, 0, "Ohne Quelltext") + KritRec(3, 1, "Mit Quelltext", 1) + KritRec(4, 0, "Egal was") +
         KritRec(4, 1, "Freeware", 1);
}

class ProneuTest : public ::testing::Test {
 protected:
  TempBox box;
  platform::FakePort* port = nullptr;
  std::string log;

  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\n" + Config());
    box.Write("QUORVAR.DAT", "");
    box.Write("qprog.dat", ProneuQprog());
    box.Write("QGRUPPEN.DAT", GroupRec("TECHNIK", true) + GroupRec("PLAUDER", false) + GroupRec("SPIELE", true));
    platform::SetFakeClock(2026, 3, 2, 10, 0, 0);
    ResetModules(box);
    port = OpenCallerLine();
    ASSERT_NE(port, nullptr);
    TxOpenMemory(CallLogText, &log);
    CurrentBaud = 2400;
    ZeitLimit = HartesLimit = 60;
    SetStartTime();
    AllocAktUser();
    Users({"ANNA", "BERT", "CARL"});
    Login(1);
    OwnBoxName = "TESTBOX";
    port->ClearSent();
  }
  void TearDown() override {
    ParCacheCloseAll();
    CloseTestBox();
  }
  virtual std::string Config() { return ""; }

  // Users 1.. with these first names, last name "TEST".
  void Users(const std::vector<const char*>& names) {
    std::vector<tBen> all;
    for (const char* n : names) {
      tBen& b = all.emplace_back();
      b.Status = 'N';
      b.Vorname = n;
      b.Nachname = "TEST";
      b.PassSchema = 1;
      b.ListZaehler = 7;
    }
    StoreUsers(box, std::move(all));
  }
  // The caller is user nr (0: a guest); his record as the login reads it.
  void Login(std::int16_t nr) {
    AktUserNr = nr;
    std::memset(static_cast<void*>(AktUser), 0, kBenSize);
    if (nr > 0) *AktUser = *GetULD(nr);
    IstSysop = false;
  }
  template <typename T>
  static std::string Bytes(const T& rec) {
    return std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
  }
  template <typename T>
  static T RecordAt(const std::string& bytes, std::size_t index = 0) {
    T rec{};
    if (bytes.size() >= (index + 1) * sizeof rec)
      std::memcpy(static_cast<void*>(&rec), bytes.data() + index * sizeof rec, sizeof rec);
    return rec;
  }
  // The entry file of an area (DOS path without extension) with these entries.
  void Area(std::int16_t area, const std::vector<tProgFile>& entries) {
    std::string all;
    for (const tProgFile& e : entries) all += Bytes(e);
    WriteHostFile(platform::MapPath(ParName(area) + ".par"), all);
  }
  std::string AreaFile(std::int16_t area) { return ReadHostFile(platform::MapPath(ParName(area) + ".par")); }

  void Keys(const std::string& keys) { TypeKeys(port, keys); }
  std::string Sent() { return SentTo(port); }
};

}  // namespace quor::test

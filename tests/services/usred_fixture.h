// A caller on a fake line in a box of the test's users and groups, for the user services: the
// dialogue fixture (every module started afresh, the fake clock on 23.12.2026 10:00, the call log
// in memory) with user records made whole.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/q7glob.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "messages/dialog_fixture.h"
#include "store/q7usrdat.h"

namespace quor::test {

class UserServicesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    HartesLimit = 1000;  // menus check the time limit
    ZeitLimit = 600;
  }
  // A registered man, first and last call today, 3 calls.
  static tBen Rec(std::int16_t nr, const char* vor, const char* nach) {
    tBen b{};
    b.Status = 'N';
    b.Nummer = nr;
    b.Vorname = Utf8ToCp437(vor);
    b.Nachname = Utf8ToCp437(nach);
    b.Geschlecht = 'M';
    b.MenueHilfe = 1;
    b.UmlautSatz = 2;
    b.Anrufe = 3;
    b.ErsterAnruf = Heute;
    b.LetzterAnruf = Heute;
    b.PassSchema = 1;
    return b;
  }
  // QUSER.DAT from the records (numbered by their place) and its index.
  void Store(std::vector<tBen> users) { StoreUsers(box, std::move(users)); }
  // User n as the file holds it.
  tBen Stored(std::int16_t n) {
    const std::string u = box.Read("QUSER.DAT");
    tBen b{};
    if (n >= 1 && u.size() >= static_cast<std::size_t>(n) * sizeof b)
      std::memcpy(&b, u.data() + (n - 1) * sizeof b, sizeof b);
    return b;
  }
  // The caller is user n of the file (as the login leaves it).
  void CallerIs(std::int16_t n) {
    tBen b = Stored(n);
    std::memcpy(static_cast<void*>(AktUser), &b, sizeof b);
  }
};

}  // namespace quor::test

// The user list over a full user file of 16382 users, written to the null device: sorted by name
// (mode 'A') and in file order with an operating-system filter (mode 'R'), each as a ratio to cat
// of QUSER.DAT. Then the read mark "the last 3 per group" over 65534 public messages, as a ratio
// to cat of MSG-ALLG.PAR. Exit status 1 only when a result is wrong, never for a time.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/textdev.h"
#include "calls/q7utilg.h"
#include "line/q7fossil.h"
#include "line/q7raw.h"
#include "messages/q7empf.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "services/q7usrdlg.h"
#include "services/q7usrlis.h"
#include "store/q7usrdat.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kUsers = kMaxUserIdx;
constexpr int kMessages = kMaxMsgNummer;

void WriteUsers(const std::string& dir) {
  bench::WriteUsers(dir, kUsers, [](int i, tBen& b) {
    b.Nachname = (i % 3 == 0 ? "M\x9aLLER" : "NACHNAME") + std::to_string(i * 7919 % 100003);
    b.Rechner = BetriebssystemNamen[i % kBetriebssysteme];
    b.Ort = "ORT";
    b.Anrufe = static_cast<std::uint16_t>(i % 300);
    b.ErsterAnruf = 6000;
    b.LetzterAnruf = static_cast<std::uint16_t>(6000 + i % 3000);
  });
}

using bench::Cat;

}  // namespace

int Run();

int main() { return bench::Guarded(Run); }

int Run() {
  static tBen caller;
  const std::string dir = bench::PublicBox("usrlis", caller);
  UserPath = "C:\\";
  WriteUsers(dir);
  UseUsrIdxFile = false;
  UserIndex();
  DialogHooks.benutzerName = BenutzerName;
  int wrong = 0;

  const double catUser = Cat(dir + "QUSER.DAT");
  std::printf("%d users, cat of QUSER.DAT (%ju bytes): %.3f ms\n", kUsers,
              static_cast<std::uintmax_t>(fs::file_size(dir + "QUSER.DAT")), catUser * 1e3);
  TextDev nul;
  auto list = [&](const char* what, std::int32_t expect, std::int32_t (*engine)(TextDev&, bool, bool,
                                                                                 const tUserListArgs&),
                  const tUserListArgs& a) {
    const double t = bench::Best(3, [&] {
      if (!TxOpenRewrite(nul, "NUL")) ++wrong;
      if (engine(nul, false, true, a) != expect) ++wrong;
      TxClose(nul);
    });
    std::printf("%-46s %9.2f ms  %6.2fx cat\n", what, t * 1e3, t / catUser);
  };
  tUserListArgs alle;
  list("UserListSortiert 'A'", kUsers, UserListSortiert, alle);
  tUserListArgs unix;
  unix.mode = 'R';
  unix.system = "UNIX";
  list("UserListSuche 'R' (UNIX)", (kUsers - 4) / kBetriebssysteme + 1, UserListSuche, unix);  // i % 10 == 4

  bench::WritePublicBase(dir, kMessages, [](int i, tPar& p) {
    p.Empfaenger = static_cast<std::int16_t>(1 + i % 2);
    return std::string("x\r");
  });
  GrupTab[2] = GrupTab[1];
  MaxGrup = 2;
  InclGrpSet(1, caller.Leser);
  InclGrpSet(2, caller.Leser);
  platform::FossilResetPorts();
  platform::FakePort* port = &platform::InstallFakePort(0);
  port->dcd = true;
  if (!FossilOpen(0)) return 1;
  PortInUse = 0;
  OnLine = CarrierOk = true;
  PaceLimit = 60000;
  const double catPar = Cat(dir + "MSG-ALLG.PAR");
  std::printf("%d public messages, cat of MSG-ALLG.PAR: %.3f ms\n", kMessages, catPar * 1e3);
  const double l = bench::Best(3, [&] {
    port->Feed("l3\r");
    const Text r = LeseMarkeDialog(caller);
    if (r != std::to_string(kMessages - 5)) {
      std::printf("read mark %s\n", r.c_str());
      ++wrong;
    }
    port->ClearSent();
  });
  std::printf("%-46s %9.2f ms  %6.2fx cat\n", "read mark 'L' 3 per group", l * 1e3, l / catPar);

  CloseMsgBase();
  CloseUser();
  AktUser = nullptr;
  platform::FossilResetPorts();
  fs::remove_all(dir);
  if (wrong != 0) {
    std::printf("%d wrong results\n", wrong);
    return 1;
  }
  return 0;
}

// The program's start on damaged store files: the input's parts are, in this order, QUSER.DAT,
// QUSER.IDX, MSG-PERS.PAR, MSG-PERS.DAT, MSG-PERS.IDX, MSG-ALLG.PAR, MSG-ALLG.DAT, MSG-ALLG.IDX and
// QU-1.DAT (a part not in the input is a file not in the box; the indexes are written last, so that
// one of the right size counts as current). The start builds the message and user indexes, reads
// every header, text and user as the menus would, ends orderly (the indexes written back) and
// starts again on what it left.
#include <cstddef>
#include <cstring>
#include <string>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "store/q7disk.h"
#include "store/q7msgidx.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/fuzzing.h"

namespace quor {
namespace {

const char* const kFiles[] = {"QUSER.DAT",    "QUSER.IDX",    "MSG-PERS.PAR",
                              "MSG-PERS.DAT", "MSG-PERS.IDX", "MSG-ALLG.PAR",
                              "MSG-ALLG.DAT", "MSG-ALLG.IDX", "QU-1.DAT"};

// Turning an old clear-text password into a hash costs ten times the rest of a start: one input
// in 64 (by its length) keeps its first clear password, the others none, so that the road stays
// open without taking the whole run.
void ClearPasswords(std::string& users, bool& keep) {
  for (std::size_t at = 0; at + sizeof(tBen) <= users.size(); at += sizeof(tBen)) {
    bool clear = users[at + offsetof(tBen, PassSchema)] == 0 && users[at + offsetof(tBen, Password)] != 0;
    if (!clear) continue;
    if (!keep) users[at + offsetof(tBen, Password)] = 0;
    keep = false;
  }
}

void Settings() {
  MittPersPath = MittAllgPath = UserPath = "C:\\";
  OwnBoxNr = 7;
  MsgIndexMaxPers = MsgIndexMaxAllg = 0;
  MsgIdxReservePers = 1000;
  MsgIdxReserveAllg = 5000;
  UseMsgIdxFilePers = UseMsgIdxFileAllg = UseUsrIdxFile = true;
  KeepOpen = false;
  PutDataFault = nullptr;
  LastSerial[0] = LastSerial[1] = 0;
  ResetStatus();
}

// What the menus read: every header and text of both kinds, the newest day, an id, every user.
void ReadAll() {
  for (char kind : {'P', 'A'}) {
    ResPar(kind);
    tMsgId last{};
    for (int n = 0; n < 70000; ++n) {
      tPar* p = NextPar();
      if (p == nullptr) break;
      last = p->MsgId;
      if (ParOk(p)) GetData(*p);
    }
    FindMsgId(kind, last);
    GetParDir(kind, 'D', Heute);
    LastPar(kind);
  }
  if (GetULD(1) != nullptr)
    while (NextUser() != nullptr) {
    }
  UserNummer("HANS", "SYSOP");
}

void Clean() {
  fuzz::Guarded([] { DiskExit(201, false); });
  fuzz::Guarded([] { UsrDatExit(201, false); });
}

}  // namespace
}  // namespace quor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  static fuzz::FuzzBox box;
  static std::string log, screen;
  box.Clear();
  log.clear();
  screen.clear();
  platform::SetFakeClock(2026, 12, 26, 10, 0, 0);
  TxOpenMemory(CallLogText, &log);
  TxOpenMemory(LocalText, &screen);
  Settings();
  Clean();
  std::vector<std::string> parts = fuzz::SplitParts(data, size);
  bool keepClear = size % 64 == 0;
  for (std::size_t i : {0u, 8u})
    if (i < parts.size()) ClearPasswords(parts[i], keepClear);
  for (std::size_t i : {0u, 2u, 3u, 5u, 6u, 8u, 1u, 4u, 7u})
    if (i < parts.size()) box.Write(kFiles[i], parts[i]);

  int first = fuzz::Guarded([] {
    MsgIndex();
    UserIndex();
    ReadAll();
  });
  if (first == 0 && fuzz::Guarded([] {
        DiskExit(0, true);
        UsrDatExit(0, true);
      }) == 0) {
    Settings();
    fuzz::Guarded([] {
      MsgIndex();
      UserIndex();
      ReadAll();
    });
  }
  Clean();
  TxAssignClosed(CallLogText);
  TxAssignClosed(LocalText);
  platform::UseRealClock();
  return 0;
}

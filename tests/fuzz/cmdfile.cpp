// The command file of an exchange as it comes from the caller's infile: any lines. Every command
// is answered in the LOG by its echo and lines that say done ("!") or refused ("?"); the limit
// never goes below 0; a password given with "UP" never reaches the LOG. Inputs of odd length run
// as a sysop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "exchange/q7taucmd.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "files/q7prot.h"
#include "line/q7modcfg.h"
#include "messages/q7empf.h"
#include "platform/clock.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/fuzzing.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  static fuzz::FuzzBox box;
  static std::string log, calls;
  box.Clear();
  log.clear();
  calls.clear();
  platform::SetFakeClock(2026, 12, 26, 10, 0, 0);
  TxOpenMemory(CallLogText, &calls);
  ResetStatus();
  MittPersPath = MittAllgPath = UserPath = BatchWorkPath = TauschIOPath = "C:\\";
  OwnBoxNr = 1;
  KeepOpen = false;
  TauschModus = true;
  MaxBaud = 19200;
  if (AktUser == nullptr) AllocAktUser();
  *AktUser = tBen{};
  AktUser->Status = 'N';
  AktUser->Nummer = 1;
  box.Write("QUSER.DAT", std::string(reinterpret_cast<const char*>(AktUser), sizeof(tBen)));
  TauschInit();
  TauCmdInit();
  TauschDatum = Today();
  DialogHooks.istSysop = size % 2 == 1 ? +[] { return true; } : +[] { return false; };
  const std::string input(reinterpret_cast<const char*>(data), size);
  box.Write("CMD", input);
  TxOpenMemory(LogText, &log);

  fuzz::Guarded([] { ReadBatch(); });
  Require(OutFileMax >= 0);
  std::size_t pos = 0;
  while (pos < log.size()) {
    std::size_t e = log.find("\r\n", pos);
    if (e == std::string::npos) e = log.size();
    const std::string zeile = log.substr(pos, e - pos);
    Require(!zeile.empty() && (zeile[0] == '"' || zeile[0] == '!' || zeile[0] == '?'));
    if (zeile.size() > 3 && zeile[0] == '"' && UpCaseStr(zeile.substr(1, 2)) == "UP") {
      const std::size_t gleich = zeile.find('=');
      const std::size_t sterne = zeile.find("********\"");
      Require(sterne != std::string::npos && sterne + 9 == zeile.size());
      Require(gleich == std::string::npos || gleich + 1 == sterne);
    }
    pos = e + 2;
  }
  fuzz::Guarded([] { CloseMsgBase(); });
  fuzz::Guarded([] { UsrDatExit(201, false); });
  TxClose(LogText);
  TxAssignClosed(CallLogText);
  platform::UseRealClock();
  return 0;
}

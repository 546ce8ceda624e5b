// A box folder for the file-area tests: quor.cfg, qprog.dat and QGRUPPEN.DAT written by the test,
// the configuration open, the groups loaded, the call log and the local screen in memory, the
// free-memory figure fixed, and the file areas started with ProgInit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7parcache.h"
#include "files/q7prodec.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "platform/memfree.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor::test {

inline std::string KritRec(std::uint8_t klasse, std::uint8_t wert, const Text& name,
                           std::uint8_t eltern = 0) {
  tKritRec r;
  r.Klasse = klasse;
  r.Wert = wert;
  r.Name = name;
  r.Eltern = eltern;
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The criteria of the tests: two program parts and a few values of the other classes.
inline std::string SmallQprog() {
  return KritRec(1, 1, "(D)OS") + KritRec(1, 2, "(L)inux") + KritRec(2, 130, "(K)ommunikation") +
         KritRec(2, 120, "(P)acker") + KritRec(2, 121, "(Z)ip", 120) + KritRec(3, 1, "(M)it Quelltext") +
         KritRec(4, 1, "(F)reeware");
}

inline std::string GroupRec(const std::string& name, bool fileArea) {
  tGrup g{};
  g.Name = name;
  g.Chef = -1;
  g.Flags[gfMitPrTeil] = fileArea;
  return std::string(reinterpret_cast<const char*>(&g), sizeof g);
}

inline tProgFile Entry(std::uint16_t nr, const Text& name = "FILE.ZIP", std::uint8_t part = 1) {
  tProgFile e{};
  e.Status = 'V';
  e.Nummer = nr;
  e.Name = name;
  e.Krit[0] = part;
  return e;
}

inline std::string EntryBytes(const tProgFile& e) {
  return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}

// An entry file of n entries numbered 1..n.
inline std::string ParFile(int n) {
  std::string all;
  all.reserve(static_cast<std::size_t>(n) * sizeof(tProgFile));
  for (int i = 1; i <= n; ++i) all += EntryBytes(Entry(static_cast<std::uint16_t>(i)));
  return all;
}

class AreaTest : public ::testing::Test {
 protected:
  TempBox box;
  std::string screen, log, local;
  std::vector<std::string> groups;  // QGRUPPEN.DAT records
  bool withQprog = true;

  void SetUp() override {
    ConfigInBox(box, screen);
    QuorPath = "C:\\";
    QuorVar = tQuorVar{};
    KeepOpen = false;
    TxOpenMemory(CallLogText, &log);
    TxOpenMemory(LocalText, &local);
    platform::UseFakeConsole(false);
    platform::UseHostFigures();
    platform::SetLargestFreeBlock(16 << 20);
    ClearExitProcs();
    FileRegCount = 0;
    GrploExit(0, true);
    ParCacheInit();
  }
  void TearDown() override {
    ProdecExit(0, true);
    GrploExit(0, true);
    ClearExitProcs();
    FileRegCount = 0;
    platform::UseHostFigures();
    TxAssignClosed(CallLogText);
    TxAssignClosed(LocalText);
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
  }
  // Writes the files and starts the file areas with these configuration lines.
  void Start(const std::string& cfg = "") {
    box.Write("quor.cfg", cfg);
    if (withQprog && !box.Exists("qprog.dat")) box.Write("qprog.dat", SmallQprog());
    std::string all;
    for (const std::string& g : groups) all += g;
    if (!groups.empty()) box.Write("QGRUPPEN.DAT", all);
    OpenConfig();
    ConfigDrives();
    InitVideo();  // a heap guard of its own for every start
    GrploInit();
    ProgInit();
  }
  // The configuration reader's request file.
  std::string Req() const { return box.Read("prog/quor.Req"); }
  bool LogHas(const std::string& s) const { return log.find(s) != std::string::npos; }
};

// The code of a fatal end inside f; -1 when it returns.
template <typename F>
int FatalCode(F f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.code;
  }
  return -1;
}

}  // namespace quor::test

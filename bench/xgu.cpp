// The group command's passes over a full user file of 16382 users in command-line exchange mode,
// each printed as a ratio: a group switched on for every non-member ("GZ ...=D+*+") against
// copying QUSER.DAT with cp, and the member list "GQM" of a group everybody belongs to against
// reading QUSER.DAT with cat. Exit status 1 only when a result is wrong, never for a time.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7glob.h"
#include "exchange/q7taugrp.h"
#include "exchange/q7tausch.h"
#include "messages/q7empf.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

using bench::Best;


// Every user in group 1, every second one in group 2.
void WriteUsers(const std::string& dir) {
  bench::WriteUsers(dir, kMaxUserIdx, [](int i, tBen& b) {
    b.Geschlecht = 'M';
    InclGrpSet(1, b.Mitglied);
    if (i % 2 == 0) InclGrpSet(2, b.Mitglied);
  });
}

void WriteGroups(const std::string& dir) {
  bench::WriteRecords<tGrup>(dir + "QGRUPPEN.DAT", 2, [](int n, tGrup& g) {
    g.Name = "GRUPPE" + std::to_string(n);
    g.Chef = -1;
    g.Flags[gfOefftl] = true;
  });
}

int Run() {
  tBen caller{};
  const std::string dir = bench::PublicBox("xgu", caller);
  QuorPath = UserPath = LogPath = "C:\\";
  WriteUsers(dir);
  WriteGroups(dir);
  UseUsrIdxFile = false;
  KeepOpen = true;  // as "/T" runs
  UserIndex();
  LoadGrupTab();
  SortGrupTab();
  caller.Status = 'S';
  DialogHooks.istSysop = [] { return true; };
  TxAssignClosed(LogText);
  TxAssignClosed(OutFileText);
  const std::string datei = dir + "QUSER.DAT";
  const double cp = Best(5, [&] {
    if (std::system(("cp '" + datei + "' '" + dir + "kopie' && rm '" + dir + "kopie'").c_str()) != 0)
      std::fprintf(stderr, "cp failed\n");
  });
  const double cat = Best(5, [&] {
    if (std::system(("cat '" + datei + "' > /dev/null").c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });

  bool an = false;
  const double alle = Best(5, [&] {
    an = !an;
    FlagFuerAlle(2, an);
  });
  bool ok = true;
  FlagFuerAlle(2, true);
  ok = ok && InGrpSet(2, GetULD(1)->Leser) && !InGrpSet(2, GetULD(2)->Leser);
  std::printf("%-44s %9.2f ms  %6.2fx cp of QUSER.DAT (%.2f ms)\n", "GZ D+*+: 8191 of 16382 users",
              alle * 1e3, alle / cp, cp * 1e3);

  const double liste = Best(5, [] { GruppenKommando("GQMGRUPPE1"); });
  std::printf("%-44s %9.2f ms  %6.2fx cat of QUSER.DAT (%.2f ms)\n", "GQM, 16382 members", liste * 1e3,
              liste / cat, cat * 1e3);

  CloseGrup();
  UsrDatExit(0, false);
  fs::remove_all(dir);
  if (!ok) std::printf("a result was wrong\n");
  return ok ? 0 : 1;
}

}  // namespace

int main() { return bench::Guarded(Run); }

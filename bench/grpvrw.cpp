// The group menu's passes over a full user file, each printed as a ratio against reading
// QUSER.DAT with cat: the group statistics over 16382 users and 511 groups, and the member list
// of a group every user belongs to, both written to a device that drops the text. Exit status 1
// only when a result is wrong, never for a time.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7glob.h"
#include "messages/q7grpvrw.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

using bench::Best;


// Everybody in group 1; user i also in group i % 511 + 1 and reading every seventh group.
void WriteUsers(const std::string& dir) {
  bench::WriteUsers(dir, kMaxUserIdx, [](int i, tBen& b) {
    b.Geschlecht = i % 3 == 0 ? 'W' : 'M';
    b.Anrufe = static_cast<std::uint16_t>(i % 300);
    b.LetzteAllg = static_cast<std::uint16_t>(i % 4);
    b.Alter = static_cast<std::uint8_t>(i % 70);
    b.Rechner = "Unix/Linux";
    b.PLZ = "12345";
    b.Ort = "ORT";
    InclGrpSet(1, b.Mitglied);
    InclGrpSet(static_cast<std::int16_t>(i % kMaxGrup + 1), b.Mitglied);
    for (int g = 1 + i % 7; g <= kMaxGrup; g += 7) InclGrpSet(static_cast<std::int16_t>(g), b.Leser);
  });
}

void WriteGroups(const std::string& dir) {
  bench::WriteRecords<tGrup>(dir + "QGRUPPEN.DAT", kMaxGrup, [](int n, tGrup& g) {
    g.Name = "Gruppe" + std::to_string(n);
    g.Chef = 1;
    g.Flags[gfOefftl] = n % 2 == 0;
    g.Kurzinfo = "Kurz";
  });
}

int Run() {
  tBen caller{};
  const std::string dir = bench::PublicBox("grpvrw", caller);
  QuorPath = UserPath = LogPath = "C:\\";
  WriteUsers(dir);
  WriteGroups(dir);
  UseUsrIdxFile = false;
  UserIndex();
  LoadGrupTab();
  SortGrupTab();
  const double cat = Best(5, [&] {
    if (std::system(("cat '" + dir + "QUSER.DAT' > /dev/null").c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });
  bool ok = MaxGrup == kMaxGrup;

  std::string check;
  TextDev memory;
  TxOpenMemory(memory, &check);
  ResetGrup();
  GruppenStatistik(memory, false);
  ok = ok && check.find("\r\nGruppe1" + std::string(33 + 1 + 14 + 2, ' ') + "16382") != std::string::npos;

  TextDev null;
  TxAssignClosed(null);
  const double stat = Best(5, [&] { GruppenStatistik(null, false); });
  std::printf("%-44s %9.2f ms  %6.2fx cat of QUSER.DAT (%.2f ms)\n", "statistics, 16382 users, 511 groups",
              stat * 1e3, stat / cat, cat * 1e3);

  GetGrup(1);
  const double list = Best(5, [] {
    GetGrup(1);
    MitgliederListe(1);
  });
  std::printf("%-44s %9.2f ms  %6.2fx cat of QUSER.DAT (%.2f ms)\n", "member list, 16382 members", list * 1e3,
              list / cat, cat * 1e3);

  CloseGrup();
  UsrDatExit(0, false);
  fs::remove_all(dir);
  if (!ok) std::printf("a result was wrong\n%s", check.substr(0, 400).c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main() { return bench::Guarded(Run); }

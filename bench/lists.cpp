// File lists of a full area, 16380 entries with two description lines each: the short list, the
// short list sorted by system, type, downloads per month and name, and the detailed list, each
// written into a list file and printed as a ratio to reading the area's entry and description
// files at once. Exit status 1 when a list does not hold every entry.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "benchtime.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "files/q7parcache.h"
#include "files/q7prausw.h"
#include "files/q7prlist.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "line/q7modem.h"
#include "platform/dospath.h"
#include "platform/memfree.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

// Also the pass mark: after a list, main expects HoechsteNummer to have this value.
constexpr int kN = kListeMax;
// DOS paths, mapped into the box folder, so they are usable only after SetBoxFolder has run in
// main.
const Text kPar = "C:\\Quorprog.par", kDat = "C:\\Quorprog.dat", kListe = "C:\\LISTE.TXT";

// Defines one value of a criterion class. Each value is entered as its own parent, so the classes
// have no nesting.
void Kriterium(int klasse, std::uint8_t wert, const char* name) {
  tKriterium& k = Kriterien[klasse][wert];
  k.da = true;
  k.Wert = k.Eltern = wert;
  k.Name = name;
}

// The list into the list file; the file's size.
std::uintmax_t Liste(char art, std::uint8_t sort, int& result) {
  // Must outlive ListeStarten, since the selection holds only a pointer to it.
  TextFile f;
  RewriteText(f, kListe);
  tAuswahl a;
  a.Slot = static_cast<std::uint8_t>(AOPD(kAreaOeff));
  AuswahlReset(a);
  // The choices of this run are set after AuswahlReset, so that the reset cannot overwrite them.
  a.ListArt = art;
  a.Sortierung = sort;
  a.ListText = &f;
  result = ListeStarten(a);
  // Closed before the size is read at the end, so that buffered text is counted too. The list and
  // the slot are released here as well, and each timed run therefore starts by opening the area
  // again.
  CloseText(f);
  ListenFrei();
  ParClose(a.Slot);
  return fs::file_size(platform::MapPath(kListe));
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / ("quor-bench-lists-" + std::to_string(std::random_device{}()))).string() + "/";
  fs::create_directories(dir);
  platform::SetBoxFolder(dir);
  TxAssignClosed(CallLogText);
  TxAssignClosed(LocalText);
  TxAssignClosed(CallerText);
  platform::SetLargestFreeBlock(64 << 20);
  KeepOpen = false;
  QuorPath = AllgProgPath = "C:\\";
  ParCacheInit();
  ParCacheSize = 256;
  CurrentBaud = 19200;
  OwnBoxName = "ABC";
  // A fixed date instead of the clock: together with the fixed seed below it makes the entries the
  // same in each run.
  Heute = DayNumber(2, 3, 26);
  AktPrgTeil = kAreaOeff;
  ListeDirekt = false;
  for (int c = 1; c <= 4; ++c) Kriterium(c, 0, "(S)onstige");
  const char* systeme[] = {"(D)OS", "(L)inux", "(W)indows"};
  for (int v = 1; v <= 3; ++v) Kriterium(1, static_cast<std::uint8_t>(v), systeme[v - 1]);
  for (int v = 1; v <= 8; ++v) Kriterium(2, static_cast<std::uint8_t>(v), ("Typ " + std::to_string(v)).c_str());

  std::mt19937 rnd(7);
  std::string par(static_cast<std::size_t>(kN) * sizeof(tProgFile), '\0'), dat;
  for (int i = 1; i <= kN; ++i) {
    tProgFile e{};
    e.Status = 'V';
    e.Nummer = static_cast<std::uint16_t>(i);
    e.Name = "F" + std::to_string(rnd() % 1000000) + ".ZIP";
    // One to 2000 days back, so no entry is dated today or later.
    e.Tag = static_cast<std::uint16_t>(Heute - 1 - rnd() % 2000);
    e.Groesse = static_cast<std::int32_t>(rnd() % 2000000);
    e.Downloads = static_cast<std::int16_t>(rnd() % 300);
    // The remainders match the values defined above: 0 to 3 for the systems, 0 to 8 for the types.
    // Whoever changes one side must change the other. The remaining criteria stay 0, "(S)onstige".
    e.Krit[0] = static_cast<std::uint8_t>(rnd() % 4);
    e.Krit[1] = static_cast<std::uint8_t>(rnd() % 9);
    e.AbsenderText = "Bert Test";
    dat += ".$" + e.Name.str() + "," + std::to_string(i - 1) + "\r\n";
    // Taken after the tag line and before the description, so it points at the first description
    // line. If the first entry were named F123456.ZIP, its tag line would have 17 bytes with the
    // line end, and the offset would be 17.
    e.DokuOffset = static_cast<std::int32_t>(dat.size());
    dat += "Ein Programm mit der Nummer " + std::to_string(i) + "\r\nund einer zweiten Zeile\r\n";
    std::memcpy(&par[static_cast<std::size_t>(i - 1) * sizeof e], &e, sizeof e);
  }
  WriteFileAtomic(kPar, par);
  WriteFileAtomic(kDat, dat);

  // The reference is the plain reading of both files, best of five, without any parsing.
  double lesen = bench::Best(5, [] {
    std::string s;
    ReadWholeFile(kPar, s);
    ReadWholeFile(kDat, s);
  });
  std::printf("%d entries, .par %zu bytes, .dat %zu bytes: both read at once %.2f ms\n\n", kN, par.size(), dat.size(),
              lesen * 1e3);
  std::printf("%-40s %12s %10s %12s\n", "list", "bytes", "ms", "x reading");

  struct {
    const char* name;
    char art;
    std::uint8_t sort;
  } lists[] = {
      {"short", 'K', 0},
      {"short, sorted by all four keys", 'K', kSortSystem | kSortTyp | kSortDpm | kSortName},
      {"detailed", 'A', 0},
  };
  int bad = 0;
  for (const auto& l : lists) {
    std::uintmax_t size = 0;
    int result = -1;
    // Each of the three runs rewrites the list file and overwrites size and result, so the check
    // below judges the last run.
    double t = bench::Best(3, [&] { size = Liste(l.art, l.sort, result); });
    // Both must hold: the list ended with kListeOk, and the numbering reached the last entry. A
    // failure is counted and the other lists still run.
    if (result != kListeOk || HoechsteNummer != kN) ++bad;
    std::printf("%-40s %12ju %10.2f %12.2f\n", l.name, size, t * 1e3, t / lesen);
  }
  fs::remove_all(dir);
  if (bad != 0) std::printf("\n%d lists incomplete\n", bad);
  return bad == 0 ? 0 : 1;
}

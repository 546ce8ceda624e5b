// The sysop's walks over whole files, each write committed as on line: the reset of the
// last-read numbers ('#') and a group switched on for all non-members, over 16382 users, as
// ratios to cp of QUSER.DAT; a user's deletion over 65534 messages of each kind, as a ratio to
// reading both header files with cat. Exit status 1 only when a result is wrong.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "services/q7sysdel.h"
#include "store/q7grpflag.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kUsers = kMaxUserIdx;
constexpr int kMessages = kMaxMsgNummer;
constexpr std::int16_t kOpfer = 7;  // the deleted user: author of every 1000th message

void WriteUsers(const std::string& dir) {
  bench::WriteUsers(dir, kUsers, [](int i, tBen& b) {
    b.LetzteAllg = 500;
    if (i % 10 == 0) InclGrpSet(1, b.Mitglied);
  });
}

double Shell(const std::string& cmd) {
  return bench::Best(5, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "%s failed\n", cmd.c_str());
  });
}

void Report(const char* what, double t, double ref, const char* refName) {
  std::printf("%-48s %9.2f ms  %6.2fx %s\n", what, t * 1e3, t / ref, refName);
}

int Run() {
  static tBen caller;
  const std::string dir = bench::PublicBox("sysop", caller);
  UserPath = "C:\\";
  WriteUsers(dir);
  const double cp = Shell("cp '" + dir + "QUSER.DAT' '" + dir + "copy.dat'");
  std::printf("%d users, cp of QUSER.DAT: %.2f ms\n", kUsers, cp * 1e3);
  UseUsrIdxFile = false;
  UserIndex();

  int wrong = 0;
  const double reset = bench::Seconds(LetzteGeleseneAufEins);
  if (GetULD(kUsers)->LetzteAllg != 1) ++wrong;
  Report("'#': last-read numbers of 16382 users to 1", reset, cp, "cp");
  const double alle = bench::Seconds([] { GruppeFuerAlle(1, true, nullptr); });
  if (!InGrpSet(1, GetULD(kUsers)->Leser) || InGrpSet(1, GetULD(kUsers - 2)->Leser)) ++wrong;  // a member
  Report("a group on for the non-members of 16382 users", alle, cp, "cp");
  CloseUser();

  bench::WritePublicBase(dir, kMessages, [](int i, tPar& p) {
    p.Autor = i % 1000 == 0 ? kOpfer : 1;
    p.Zustand = 1;
    p.Betreff = "Betreff";
    return std::string("Ein kurzer Text.\r");
  });
  // The personal base: the same messages as personal ones.
  fs::copy_file(dir + "MSG-ALLG.DAT", dir + "MSG-PERS.DAT");
  std::string par;
  {
    std::FILE* f = std::fopen((dir + "MSG-ALLG.PAR").c_str(), "rb");
    par.resize(fs::file_size(dir + "MSG-ALLG.PAR"));
    if (std::fread(par.data(), 1, par.size(), f) != par.size()) ++wrong;
    std::fclose(f);
  }
  for (std::size_t k = 0; k < par.size(); k += sizeof(tPar)) par[k] = 'P';
  std::FILE* f = std::fopen((dir + "MSG-PERS.PAR").c_str(), "wb");
  std::fwrite(par.data(), 1, par.size(), f);
  std::fclose(f);
  const double cat = Shell("cat '" + dir + "MSG-ALLG.PAR' '" + dir + "MSG-PERS.PAR' > /dev/null");
  std::printf("%d messages of each kind, cat of both .PAR files: %.2f ms\n", kMessages, cat * 1e3);
  std::int32_t n = 0;
  const double weg = bench::Seconds([&] { n = UserSpurenLoeschen(kOpfer); });
  if (n != 2 * (kMessages / 1000)) ++wrong;
  Report("a user's messages deleted from both bases", weg, cat, "cat");
  CloseMsgBase();
  fs::remove_all(dir);
  if (wrong != 0) std::printf("%d results were wrong\n", wrong);
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main() { return bench::Guarded(Run); }

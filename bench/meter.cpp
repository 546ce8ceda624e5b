// The statistics over a full box, each printed as a ratio against reading the same bytes with
// cat: the user-file pass and the four user-file reports over 16382 users (one pass for all
// four), the message statistics over 65534 messages of each kind against the two .PAR files, and
// the call-log statistics over 14 day files of 5 MB. Exit status 1 only when a result is wrong,
// never for a time.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "services/q7bericht.h"
#include "services/q7meter.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

using bench::Best;

using bench::Write;

using bench::Cat;

void Report(const char* what, double t, double ref, const char* of) {
  std::printf("%-44s %9.2f ms  %6.2fx cat of %s (%.2f ms)\n", what, t * 1e3, t / ref, of, ref * 1e3);
}

void WriteUsers(const std::string& dir) {
  static const char* const kOs[] = {"DOS", "Unix/Linux", "os/2 ", "", "CP/M"};
  bench::WriteUsers(dir, kMaxUserIdx, [](int i, tBen& b) {
    if (i % 97 == 0) b.Status = 'X';
    b.Geschlecht = i % 3 == 0 ? 'W' : 'M';
    b.Anrufe = static_cast<std::uint16_t>(i * 7919 % 2000);
    b.ErsterAnruf = static_cast<std::uint16_t>(15000 + i % 1000);
    b.LetzterAnruf = static_cast<std::uint16_t>(17000 - i % 60);
    b.Alter = static_cast<std::uint8_t>(i % 70);
    b.Rechner = kOs[i % 5];
    b.Ort = "ORT";
    b.PLZ = "12345";
  });
}

void WriteBases(const std::string& dir) {
  bench::WritePublicBase(dir, kMaxMsgNummer, [](int i, tPar& p) {
    p.Empfaenger = static_cast<std::int16_t>(i % 3);  // every third without a group
    return std::string(40, 'x');
  });
  std::string par;
  for (int i = 1; i <= kMaxMsgNummer; ++i) {
    tPar p{};
    p.Art = 'P';
    p.Nummer = static_cast<std::uint16_t>(i);
    p.Empfaenger = 4;
    par.append(reinterpret_cast<const char*>(&p), sizeof p);
  }
  Write(dir + "MSG-PERS.PAR", par);
  Write(dir + "MSG-PERS.DAT", "");
}

// Call lines of about 80 bytes with a few other lines between them.
int WriteDayFiles(const std::string& dir) {
  static const char* const kDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  static const char* const kSpeeds[] = {"144ARQ", "TAST  ", "288   ", "FAST  ", "64000 ", "AUTO  "};
  std::string day;
  int calls = 0;
  for (int i = 0; day.size() < 5u * 1024 * 1024; ++i) {
    if (i % 10 == 9) {
      day += "QUOR TEST - V7.96/dpmi/xv - Start 21.12.26 08:00:00\r\n";
      continue;
    }
    day += "  " + std::to_string(1000 + i % 9000) + ") 10:00:00 " + kSpeeds[i % 6] +
           (i % 4 == 0 ? "                 Gast" : "           Jens Meier") + " C:  12" + (i % 5 == 0 ? "$" : " ") +
           " T:60 le 10:30\r\n";
    if (i % 6 != 5) ++calls;
  }
  for (const char* d : kDays)
    for (const char* b : {"", "B"}) Write(dir + "QCALL." + d + b, day);
  return calls * 14;
}

int Run() {
  tBen caller{};
  const std::string dir = bench::PublicBox("meter", caller);
  QuorPath = UserPath = LogPath = "C:\\";
  GrupSort[1] = 1;
  bool ok = true;

  WriteUsers(dir);
  UseUsrIdxFile = false;
  UserIndex();
  const double catUsers = Cat("'" + dir + "QUSER.DAT'");
  std::string out;
  TextDev dev;
  TxOpenMemory(dev, &out);
  const double pass = Best(5, [] {
    MeterStart(false);
    BenutzerZaehlen();
  });
  Report("user pass, 16382 users", pass, catUsers, "QUSER.DAT");
  const double reports = Best(5, [&] {
    out.clear();
    MeterStart(false);
    BenutzerStatistik(dev);
    AnrufStatistik(dev);
    BetriebssystemStatistik(dev);
    HiScoreListe(dev);
  });
  Report("four user reports (one pass)", reports, catUsers, "QUSER.DAT");
  ok = ok && MeterZaehler.Benutzer == kMaxUserIdx - kMaxUserIdx / 97 && MeterZaehler.HiScoreZahl == 30;

  WriteBases(dir);
  const double catPar = Cat("'" + dir + "MSG-ALLG.PAR' '" + dir + "MSG-PERS.PAR'");
  const double msgs = Best(5, [&] {
    out.clear();
    MitteilungsStatistik(dev);
  });
  Report("message statistics, 2 x 65534 messages", msgs, catPar, "the .PAR files");
  ok = ok && out.find("Es gibt 65534 pers\x94nliche und 65534 \x94" "ffentliche Mitteilungen.") != std::string::npos;

  const int calls = WriteDayFiles(dir);
  const double catLog = Cat("'" + dir + "'QCALL.*");
  const double log = Best(3, [&] {
    out.clear();
    LogFileStatistik(dev);
  });
  Report("call-log statistics, 14 x 5 MB", log, catLog, "the day files");
  ok = ok && LogZaehler[LogAlle][0] == calls;

  MeterExit();
  CloseMsgBase();
  UsrDatExit(0, false);
  fs::remove_all(dir);
  if (!ok) std::printf("a result was wrong\n");
  return ok ? 0 : 1;
}

}  // namespace

int main() { return bench::Guarded(Run); }

// The export of an exchange: 20,000 new public messages of about 2 KB (lines of up to 79
// characters, umlauts) into the outfile for a caller with line length 79 and umlaut set 4, as a
// ratio to cat of their texts into a file; and the personal walk over a full base of 65534
// messages with 100 for the caller, as a ratio to cat of MSG-PERS.PAR. The tag lines alone ("/X")
// show the share of the per-message work. Exit status 1 when an
// export missed a message.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "exchange/q7taucmd.h"
#include "exchange/q7tauexp.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tausch.h"
#include "exchange/q7zaehl.h"
#include "line/q7term.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kPublic = 20000;
constexpr int kPersonal = kMaxMsgNummer;

// About 2 KB: the header lines, then lines of words with umlauts, none longer than 78.
std::string Text2K(int i) {
  static const char* const kWorte[] = {"Gr\x81\xe1" "e", "und", "\x84hnliche", "Fragen", "zum",
                                       "\x99lwechsel", "bei", "M\x81nchen", "gibt", "es", "oft"};
  std::string t = "VON: Jens Meier @ NORD (Mo, 01.03.26 10:00)\rAN: Alle\r\r";
  std::string zeile;
  for (int w = 0; t.size() < 2000; ++w) {
    const std::string wort = kWorte[(i + w) % 11];
    if (zeile.size() + wort.size() + 1 > 74) {
      t += zeile + "\r";
      zeile.clear();
    }
    zeile += (zeile.empty() ? "" : " ") + wort;
  }
  return t + zeile + "\r";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// MSG-PERS with every message to user 1, one in 655 to the caller (100 in all), all new.
void WritePersonalBase(const std::string& dir) {
  std::string par(static_cast<std::size_t>(kPersonal) * sizeof(tPar), '\0');
  const std::string text = "Kurz.\r";
  std::string dat;
  for (int i = 1; i <= kPersonal; ++i) {
    tPar p{};
    p.Art = 'P';
    p.Nummer = static_cast<std::uint16_t>(i);
    p.MsgId.Serial = static_cast<std::uint16_t>(i);
    p.MsgId.Box = 1;
    p.Autor = 2;
    p.Empfaenger = static_cast<std::int16_t>(i % 655 == 0 ? 4 : 1);
    p.Zustand = 'N';
    p.Tag = 17000;
    p.TextPos = static_cast<std::uint32_t>(dat.size());
    p.TextLaenge = static_cast<std::uint16_t>(text.size());
    dat += text;
    std::memcpy(&par[static_cast<std::size_t>(i - 1) * sizeof p], &p, sizeof p);
  }
  WriteFile(dir + "MSG-PERS.PAR", par);
  WriteFile(dir + "MSG-PERS.DAT", dat);
}

double Cat(const std::string& from, const std::string& to) {
  const std::string cmd = "cat '" + from + "' > '" + to + "'";
  return bench::Best(5, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });
}

// One export into a fresh outfile.
void Exportieren(std::uint8_t bits) {
  AssignZaehl(OutFileText, "C:\\OutFile.txt", TauschPuffer2);
  ZaehlOeffnen(OutFileText, 'w');
  CreateFile(FixDatei, "C:\\FIX", 0x92, sizeof(tFix));
  OutFileMax = 0x7FFFFFFF;
  ExportAuswahl = bits;
  AktUser->LetzteAllg = 0;
  ExportMitt();
  ZaehlSchliessen(OutFileText);
  CloseFile(FixDatei);
}

// The message blocks of the outfile: its lines beginning "#".
int Bloecke(const std::string& dir) {
  std::FILE* f = std::fopen((dir + "OutFile.txt").c_str(), "rb");
  int bloecke = 0;
  static char buf[1 << 16];
  bool zeilenAnfang = true;
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    for (std::size_t k = 0; k < n; ++k) {
      if (zeilenAnfang && buf[k] == '#') ++bloecke;
      zeilenAnfang = buf[k] == '\n';
    }
  std::fclose(f);
  return bloecke;
}

}  // namespace

int Run();

int main() { return bench::Guarded(Run); }

int Run() {
  static tBen caller;
  const std::string dir = bench::PublicBox("export", caller);
  UserPath = "C:\\";
  caller.Zeilenlaenge = 79;
  caller.UmlautSatz = 4;
  InclGrpSet(1, caller.Leser);
  std::string users;
  for (std::int16_t n = 1; n <= 4; ++n) {
    tBen b = n == 4 ? caller : tBen{};
    b.Nummer = n;
    b.Status = 'N';
    users.append(reinterpret_cast<const char*>(&b), sizeof b);
  }
  WriteFile(dir + "QUSER.DAT", users);
  UmlautSatz = 4;
  BoxNamen = {};
  BoxNamen[1] = "TESTBOX";
  BoxNamenDa = true;
  TauschPartnerArt = kPartnerUser;
  bench::WritePublicBase(dir, kPublic, [](int i, tPar& p) {
    p.Autor = 1;
    p.Zustand = 3;
    p.MsgId.Serial = static_cast<std::uint16_t>(i);
    p.MsgId.Box = 1;
    p.Betreff = "Thema " + std::to_string(i);
    return Text2K(i);
  });
  WritePersonalBase(dir);

  int wrong = 0;
  const double catDat = Cat(dir + "MSG-ALLG.DAT", dir + "cat.txt");
  std::printf("%d public messages, cat of their texts (%ju bytes): %.2f ms\n", kPublic,
              static_cast<std::uintmax_t>(fs::file_size(dir + "MSG-ALLG.DAT")), catDat * 1e3);
  for (bool ohneText : {false, true}) {
    ExportOhneText = ohneText;
    const double allg = bench::Best(3, [&] { Exportieren(kExpON); });
    if (Bloecke(dir) != kPublic) ++wrong;
    std::printf("%-46s %9.2f ms  %6.2fx cat (outfile %ju bytes)\n",
                ohneText ? "their tag lines alone (/X)" : "export of them all (ON)", allg * 1e3,
                allg / catDat, static_cast<std::uintmax_t>(fs::file_size(dir + "OutFile.txt")));
  }
  ExportOhneText = false;

  const double catPar = Cat(dir + "MSG-PERS.PAR", dir + "cat.txt");
  std::printf("%d personal messages, cat of MSG-PERS.PAR (%ju bytes): %.2f ms\n", kPersonal,
              static_cast<std::uintmax_t>(fs::file_size(dir + "MSG-PERS.PAR")), catPar * 1e3);
  const double pers = bench::Best(3, [&] { Exportieren(kExpPN); });
  if (Bloecke(dir) != kPersonal / 655) ++wrong;
  std::printf("%-46s %9.2f ms  %6.2fx cat\n", "personal walk, 100 for the caller (PN)", pers * 1e3,
              pers / catPar);

  CloseMsgBase();
  CloseUser();
  AktUser = nullptr;
  fs::remove_all(dir);
  if (wrong != 0) {
    std::printf("%d exports missed messages\n", wrong);
    return 1;
  }
  return 0;
}

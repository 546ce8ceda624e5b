#include "services/q7syslst.h"

#include <cstdio>
#include <set>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "files/q7prodec.h"
#include "line/q7devio.h"
#include "line/q7text.h"
#include "messages/q7utilt.h"
#include "platform/memfree.h"
#include "store/q7disk.h"
#include "store/qndef.h"

namespace quor {

namespace {

void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }

Text Fest(double v, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.1f", width, v);
  return buf;
}

// The number of the last message of a kind; 0 for an empty base.
std::uint32_t LetzteNummer(char kind) {
  tPar* p = LastPar(kind);
  return p != nullptr ? p->Nummer.get() : 0;
}

struct Balken {
  std::uint32_t teiler = 1;
  void Start(std::uint32_t total) {
    teiler = total / 65535 + 1;
    BalkenStart("Mitteilungen", static_cast<std::uint16_t>(total / teiler));
  }
  void Schritt(std::uint32_t n) { BalkenSchritt(static_cast<std::uint16_t>(n / teiler)); }
};

// Valid messages of the base; the bar moves at every 16th number, by offset.
std::uint32_t Zaehlen(char kind, Balken& bar, std::uint32_t offset) {
  std::uint32_t count = 0;
  ResPar(kind);
  for (tPar* p = NextPar(); p != nullptr && BreakFlag == 0; p = NextPar()) {
    if (p->Nummer % 16 == 0) bar.Schritt(p->Nummer + offset);
    if (ParOk(p)) ++count;
  }
  return count;
}

bool gKopf = false;  // the column header of the list is out

void ListenZeileAus(const tBen& b) {
  if (!gKopf) {
    Zeile();
    Zeile("S Nr.  Name                                      L. Anruf Anz. bez. am  $ P");
    Zeile();
    gKopf = true;
  }
  Zeile(UserListenZeile(b));
}

void GatewayListe() {
  std::set<std::int16_t> done;
  for (int i = 0; i < kMaxGate; ++i) {
    const std::int16_t code = GateTab[i].Code;
    if (code == 0) break;
    if (code >= -2 || !done.insert(code).second) continue;
    if (tBen* b = GetULD(code)) ListenZeileAus(*b);
  }
}

}  // namespace

Text UserListenZeile(const tBen& b) {
  Text name = PadRight(NameCase(b.Vorname.str()) + " " + NameCase(b.Nachname.str()), 41);
  const char promi = b.Promi == 0 ? 'K' : b.Promi == 1 ? 'U' : b.Promi == 2 ? 'Z' : ' ';
  return Text(1, b.Status) + " " + PadLeft(IntToStr(b.Nummer), 4) + " " + name + " " +
         DateText(b.LetzterAnruf) + " " + PadLeft(IntToStr(b.Anrufe), 4) + " " +
         DateText(b.ZahlTag) + " " + (b.Zahler ? '$' : '-') + " " + promi;
}

bool UserListeWaehlt(char list, const tBen& b, std::uint16_t heute, std::uint16_t m) {
  const bool ok = UserOk(&b);
  switch (list) {
    case 'P': return ok && b.Promi != 0;
    case 'S': return b.Status == 'P' || b.Status == 'S';
    case 'D': return ok && b.Geschlecht == 'P';
    case 'L': return b.Status == 'X';
    case 'Z': return ok && b.Zahler && b.ZahlTag + 31 >= heute && b.ZahlTag <= heute;
    case 'N':
      return ok && b.Promi == 0 && static_cast<std::int32_t>(b.LetzterAnruf) < heute - 30 * m;
    default: return false;
  }
}

void UserListen() {
  Zeile();
  const char k = Auswahlfrage(
      "Welche Liste: (P)romis, (S)ysOps, (D)ämonen, (L)eichen, (G)ates, (Z)ahler, (N)ichtanrufer"_cp);
  Text titel;
  std::uint16_t m = 0;
  switch (k) {
    case 'P': titel = "Liste aller Promis"; break;
    case 'S': titel = "Liste aller SysOps"; break;
    case 'D': titel = "Liste aller Dämonen"_cp; break;
    case 'L': titel = "Liste aller gelöschten Benutzer"_cp; break;
    case 'Z': titel = "Zahler der letzten 31 Tage"; break;
    case 'G': titel = "Liste aller Gateway-User"; break;
    case 'N':
      m = InputWord("Liste für wieviele Monate Inaktivität (default=1) ?"_cp, 1);
      if (m == 0 || m > 1000) return;
      titel = "Liste aller Nicht-Anrufer der letzten " + IntToStr(m) + " Monate (ohne Promis)";
      break;
    default: return;
  }
  Zeile(titel);
  gKopf = false;
  if (k == 'G') {
    GatewayListe();
    return;
  }
  const std::uint16_t heute = Today();
  ResetUser();
  for (tBen* b = NextUser(); b != nullptr && BreakFlag == 0; b = NextUser())
    if (UserListeWaehlt(k, *b, heute, m)) ListenZeileAus(*b);
}

void SystemInfos() {
  Zeile();
  Zeile("Freies RAM auf dem Heap : " + IntToStr(static_cast<std::int32_t>(
                                            std::min<std::int64_t>(platform::LargestFreeBlock(), 0x7FFFFFFF))) +
        " Bytes");
  Zeile();
  for (char d : Partitions) {
    const Text root = Text(1, d) + ":\\";
    const std::int64_t size = platform::DriveTotalBytes(root);
    const std::int64_t frei = platform::DriveFreeBytes(root);
    if (size <= 0 || frei < 0) continue;
    Zeile(Text(1, d) + ": Gesamt =" + Fest(size / 1024.0, 9) + " KB, Frei =" + Fest(frei / 1024.0, 9) +
          " KB = " + Fest(100.0 * frei / size, 5) + "%");
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", QuorVar.AnrufeGesamt.get());
  Zeile("Bis jetzt gab es " + Text(buf) + " Anrufe.");
  const std::uint32_t lastA = LetzteNummer('A'), lastP = LetzteNummer('P');
  Balken bar;
  bar.Start(lastA + lastP);
  const std::uint32_t allg = Zaehlen('A', bar, 0);
  const std::uint32_t pers = BreakFlag == 0 ? Zaehlen('P', bar, lastA) : 0;
  BalkenEnde();
  Zeile("Es gibt " + IntToStr(pers) + " persönliche und "_cp + IntToStr(allg) +
        " öffentliche Mitteilungen."_cp);
}

}  // namespace quor

/*
 * Computes usage statistics from the user list and from the files QUORLAST.UNG and QUORLAST.OFF,
 * and runs the menu that reports them. Two independent passes fill the shared gMeter:
 * BenutzerZaehlen the user counters and the high-score list, AuslastungLesen the load by hour and
 * by day. A completed pass sets a flag that spares its repetition until the next MeterStart. The
 * text functions for single days format these figures and give "k.a" where a day has no calls.
 */
#include "services/q7meter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7menu.h"
#include "messages/q7utilt.h"
#include "services/q7bericht.h"
#include "services/q7dienst.h"
#include "store/q7usrdat.h"
#include "store/q7last.h"
#include "store/qndef.h"

namespace quor {

namespace {


constexpr std::int32_t kTagSekunden = 86400;

struct MeterState {
  Text titel = "QUOR";
  bool batch = false;
  bool benutzerFertig = false, lastFertig = false;
  tMeterZaehler zaehler;
  tHiScore* hiScore = nullptr;
  tMeterDaten* daten = nullptr;
  double belegt[24]{}, offline[24]{};
  double belegtSumme = 0, offlineSumme = 0;
  std::int16_t tage = 0, offlineTage = 0;
  std::uint8_t zugangAb = 0;
};
MeterState gMeter;

void Freigeben() {
  ::operator delete(gMeter.hiScore);
  ::operator delete(gMeter.daten);
  // The null pointers make a second call harmless and tell Puffer to allocate again.
  gMeter.hiScore = nullptr;
  gMeter.daten = nullptr;
}

// Zero-filled heap records, as a run allocates them.
template <typename T>
T* Neu(std::size_t n = 1) {
  // No constructor runs, so this suits only types for which all-zero bytes are a valid value.
  // Freigeben returns the memory with the matching plain operator delete.
  void* p = ::operator new(sizeof(T) * n);
  std::memset(p, 0, sizeof(T) * n);
  return static_cast<T*>(p);
}

void Puffer() {
  if (gMeter.hiScore == nullptr) gMeter.hiScore = Neu<tHiScore>(kHiScoreMax);
  if (gMeter.daten == nullptr) gMeter.daten = Neu<tMeterDaten>();
}

// A missing or short file reads as zeros.
template <typename T>
void LastDatei(const char* name, T& rec) {
  std::memset(static_cast<void*>(&rec), 0, sizeof rec);
  RecFile f;
  if (!OpenFile(f, QuorPath + name, ModeReadDenyNone, sizeof rec)) return;
  // A failed read may have filled part of the record, so it is cleared once more.
  if (!ReadRec(f, 0, &rec)) std::memset(static_cast<void*>(&rec), 0, sizeof rec);
  CloseFile(f);
}

// Summed in 32 bits because a fully busy day comes to 24 * 3600 = 86400, too much for 16.
std::int32_t ZeilenSumme(const lei16 (&row)[24]) {
  std::int32_t s = 0;
  for (const lei16& v : row) s += v;
  return s;
}

// The highest row 1..31 whose hours do not sum to 0; 0 when none.
std::int16_t LetzteZeile(const lei16 (&rows)[32][24]) {
  // Searching from the end keeps empty days in between: with data in rows 1, 2 and 5 the result is
  // 5, and the averages divide by 5.
  for (int r = 31; r >= 1; --r)
    if (ZeilenSumme(rows[r]) != 0) return static_cast<std::int16_t>(r);
  return 0;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int32_t Runden(double v) {
  return static_cast<std::int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Days count from 1, the arrays from 0. Ask this before using D(), which dereferences the buffer
// unchecked.
bool KeineAnrufe(int d) { return gMeter.daten == nullptr || d < 1 || d > 31 || gMeter.daten->TagAnrufe[d - 1] <= 0; }
const tMeterDaten& D() { return *gMeter.daten; }

Text Normiert(const Text& s) { return Trim(UpCaseStr(s)); }

void TopEintragen(const tBen& b) {
  tMeterZaehler& z = gMeter.zaehler;
  tHiScore* top = gMeter.hiScore;
  int n = z.HiScoreZahl;
  // Looks for the place from the end, where n already includes the new user. With 90, 40 and an
  // empty third slot, 60 calls move p from 4 to 2, 40 shifts down and the list reads 90, 60, 40.
  // On a tie the earlier entry stays ahead; in a full list the last one drops out.
  int p = n + 1;
  while (p > 1 && top[p - 2].Anrufe < b.Anrufe) --p;
  if (p > n) return;
  for (int i = n; i > p; --i) top[i - 1] = top[i - 2];
  tHiScore& e = top[p - 1];
  e = tHiScore{};
  e.Name = NameCase(b.Vorname.str() + " " + b.Nachname.str());
  e.Ort = NameCase(b.Ort);
  e.Nummer = b.Nummer;
  e.Anrufe = b.Anrufe;
  e.PLZ = b.PLZ.str();
  e.Zahler = b.Zahler ? 1 : 0;
}

// The operating-system names as the pass compares them.
struct tBsNamen {
  Text n[kBetriebssysteme];
};

void Zaehlen(const tBen& b, std::uint16_t eigeneAnrufe, bool sysop, const tBsNamen& bs) {
  tMeterZaehler& z = gMeter.zaehler;
  ++z.Benutzer;
  // Must be updated before TopEintragen, which takes it as the length of the list.
  z.HiScoreZahl = static_cast<std::uint16_t>(std::min<int>(z.Benutzer, kHiScoreMax));
  if (b.Geschlecht == 'M')
    ++z.Maenner;
  else
    ++z.Frauen;
  if (b.Alter != 0) {
    z.AlterSumme += b.Alter;
    ++z.MitAlter;
  }
  const std::uint16_t anrufe = b.Anrufe;
  if (!b.Versteckt && anrufe > eigeneAnrufe) ++z.Rang;
  if (anrufe > 25) {
    // At least one call a week since the first call.
    std::int32_t tage = static_cast<std::int32_t>(Today()) + 1 - b.ErsterAnruf;
    // Both end days count, so a first call today gives 1. 30 calls cover 7 * 30 = 210 days: at 210
    // the user is active, at 211 no longer. A negative span does not count.
    if (tage == 0 || (tage > 0 && 7 * static_cast<std::int32_t>(anrufe) >= tage)) ++z.Aktive;
  }
  if (b.Zahler) ++z.Zahler;
  int k = anrufe <= 4 ? 0 : anrufe <= 9 ? 1 : anrufe <= 49 ? 2 : anrufe <= 99 ? 3 : anrufe <= 999 ? 4 : 5;
  ++z.AnrufKlasse[k];
  if (!b.Versteckt || sysop) TopEintragen(b);
  std::int32_t seit = static_cast<std::int32_t>(Today()) - b.LetzterAnruf;
  // The first three counters overlap, the last two exclude each other: a call 10 days ago raises
  // [2] and [3], one 28 days ago only [4].
  if (seit < 2) ++z.LetzterAnruf[0];
  if (seit < 7) ++z.LetzterAnruf[1];
  if (seit < 14) ++z.LetzterAnruf[2];
  ++z.LetzterAnruf[seit > 27 ? 4 : 3];
  const Text os = Normiert(b.Rechner);
  // Slot 0 collects the systems that match no known name; name i is counted in slot i + 1.
  int welches = 0;
  for (int i = 0; i < kBetriebssysteme; ++i)
    if (os == bs.n[i]) {
      welches = i + 1;
      break;
    }
  ++z.Betriebssystem[welches];
}

}  // namespace

Text& MeterTitel = gMeter.titel;
bool& MeterBatch = gMeter.batch;
tMeterZaehler& MeterZaehler = gMeter.zaehler;
tHiScore*& HiScore = gMeter.hiScore;
tMeterDaten*& MeterDaten = gMeter.daten;
double (&BelegtProzent)[24] = gMeter.belegt;
double (&OfflineProzent)[24] = gMeter.offline;
double& BelegtSumme = gMeter.belegtSumme;
double& OfflineSumme = gMeter.offlineSumme;
std::int16_t& MeterTage = gMeter.tage;
std::int16_t& OfflineTage = gMeter.offlineTage;
std::uint8_t& MeterZugangAb = gMeter.zugangAb;

Text Fix(double v, int w, int d) {
  double p = std::pow(10.0, d);
  // The small addend lifts values whose binary form lies just below a half: 1.005 with two
  // decimals gives 1.01. The sign is put back only on a non-zero result, so -0.04 with one decimal
  // prints 0.0 without a minus.
  double r = std::floor(std::fabs(v) * p + 0.5 + 1e-9) / p;
  if (v < 0 && r != 0) r = -r;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, r);
  return buf;
}

// The width is a minimum: it is raised to the number's own length, so long numbers keep all their
// digits.
Text Num(std::int32_t v, int w) { return PadLeft(IntToStr(v), std::max<int>(w, static_cast<int>(IntToStr(v).size()))); }

void MeterInit() {
  // Comes first because the assignment below overwrites the only pointers to the buffers.
  Freigeben();
  gMeter = MeterState{};
  BerichtInit();
  InitModule("q7meter");
  ConfigLabel("QuorMeter");
  char c = static_cast<char>(UpCaseChar(static_cast<unsigned char>(ConfigChar("QuorMeter.ZugangAb", 'G'))));
  std::size_t k = Text("GNUZMS").find(c);
  // An unknown letter falls back to position 0, which lets MeterErlaubt accept every class.
  if (c == '\0' || k == Text::npos) {
    ConfigFatal("QuorMeter.ZugangAb nicht in [GNUZS]!");
    k = 0;
  }
  gMeter.zugangAb = static_cast<std::uint8_t>(k);
}

bool MeterErlaubt() { return DienstHooks.userKlasse() >= gMeter.zugangAb; }

void MeterStart(bool interactive) {
  gMeter.benutzerFertig = gMeter.lastFertig = false;
  gMeter.batch = !interactive;
  gMeter.titel = LeftStr(NetDefDa ? "QUOR " + OwnBoxName : Text("QUOR"), 20);
  Puffer();
}

void MeterExit() { Freigeben(); }

bool MeterAbbruch() { return !gMeter.batch && (BreakFlag != 0 || AbortFlag != 0); }

bool BenutzerGezaehlt() { return gMeter.benutzerFertig; }

void BenutzerZaehlen() {
  if (gMeter.benutzerFertig) return;
  Puffer();
  gMeter.benutzerFertig = true;
  ResetUser();
  gMeter.zaehler = tMeterZaehler{};
  std::memset(static_cast<void*>(gMeter.hiScore), 0, sizeof(tHiScore) * kHiScoreMax);
  const std::uint16_t eigene = AktUser != nullptr ? static_cast<std::uint16_t>(AktUser->Anrufe) : 0;
  const bool sysop = DienstHooks.istSysop();
  tBsNamen bs;
  // Normalised once before the loop, so that each user costs only comparisons.
  for (int i = 0; i < kBetriebssysteme; ++i) bs.n[i] = Normiert(BetriebssystemNamen[i]);
  if (!gMeter.batch) BalkenStart("Benutzerliste", static_cast<std::uint16_t>(UserCount));
  for (const tBen* b = NextUser(); b != nullptr; b = NextUser()) {
    if (MeterAbbruch()) {
      // The counters are incomplete after an abort; taking the flag back makes the next call clear
      // them and count from the start.
      gMeter.benutzerFertig = false;
      return;
    }
    if (!UserOk(b) || b->Geschlecht == 'P') continue;
    if (!gMeter.batch) BalkenSchritt(static_cast<std::uint16_t>(b->Nummer));
    Zaehlen(*b, eigene, sysop, bs);
  }
  if (!gMeter.batch) {
    BalkenEnde();
    TxWriteLn(CallerText);
  }
}

bool AuslastungLesen(TextDev& d) {
  if (gMeter.lastFertig) return true;
  Puffer();
  tAuslastung ung;
  tOfflineZeit off;
  LastDatei("QUORLAST.UNG", ung);
  LastDatei("QUORLAST.OFF", off);
  tMeterDaten& m = *gMeter.daten;
  std::memset(static_cast<void*>(&m), 0, sizeof m);
  gMeter.belegtSumme = gMeter.offlineSumme = 0;
  const int n = gMeter.tage = LetzteZeile(ung.Stunden);
  // Leaves before lastFertig is set, so the next call reads the files again. It also keeps n from
  // being 0 in the divisions below.
  if (n == 0) {
    TxWriteLn(d, "Am ersten Tag gibt es noch keine Auslastung!");
    return false;
  }
  const int k = gMeter.offlineTage = LetzteZeile(off.Stunden);
  std::int32_t spitze = 0;
  int spitzeStunde = 0;
  for (int h = 0; h < 24; ++h) {
    std::int32_t belegt = 0, offline = 0;
    for (int r = 1; r <= n; ++r) belegt += ung.Stunden[r][h];
    for (int r = 1; r <= k; ++r) offline += off.Stunden[r][h];
    // With >= the later of two equally busy hours wins.
    if (belegt >= spitze) {
      spitze = belegt;
      spitzeStunde = h;
    }
    // Average share of the hour in use: 5400 busy seconds over 3 days give 5400 / 10800 = 50
    // percent. The offline share divides by its own number of days, which may be 0.
    gMeter.belegt[h] = belegt / (n * 3600.0) * 100;
    gMeter.offline[h] = k == 0 ? 0 : offline / (k * 3600.0) * 100;
  }
  m.SpitzeStunde = static_cast<std::uint8_t>(spitzeStunde);
  m.SpitzeSumme = spitze;
  std::int32_t anrufe = 0;
  for (int t = 1; t <= n; ++t) {
    const int i = t - 1;
    std::int32_t belegt = ZeilenSumme(ung.Stunden[t]), offline = ZeilenSumme(off.Stunden[t]);
    m.TagBelegt[i] = belegt;
    m.TagOffline[i] = offline;
    // One below the smallest 16-bit value, so hour 0 is accepted whatever it holds.
    std::int32_t max = -32769;
    int maxStunde = 0;
    for (int h = 0; h < 24; ++h)
      if (ung.Stunden[t][h] >= max) {
        max = ung.Stunden[t][h];
        maxStunde = h;
      }
    m.TagMax[i] = max;
    m.TagMaxStunde[i] = maxStunde;
    // The day's calls are the drop of the running total: 500 before and 480 after give 20. A rise
    // would be negative and counts as 0.
    std::int32_t a = Runden(ung.Summe[t - 1].get() - ung.Summe[t].get());
    m.TagAnrufe[i] = a < 0 ? 0 : a;
    anrufe += m.TagAnrufe[i];
    m.TagSpitze[i] = ung.Stunden[t][spitzeStunde];
    gMeter.offlineSumme += offline / static_cast<double>(kTagSekunden) * 100;
    // The load refers to the time on line: 21600 busy seconds with 43200 offline give 50 percent.
    // A day wholly offline adds nothing, which also avoids dividing by zero. Both sums add up
    // daily percentages and are not averaged here.
    if (offline < kTagSekunden)
      gMeter.belegtSumme += std::min(100.0, belegt / static_cast<double>(kTagSekunden - offline) * 100);
  }
  m.AnrufeSchnitt = Runden(static_cast<double>(anrufe) / n);
  gMeter.lastFertig = true;
  return true;
}

Text TagOfflineText(int d) {
  if (KeineAnrufe(d)) return "k.a";
  return Fix(D().TagOffline[d - 1] / static_cast<double>(kTagSekunden) * 100, 5, 1);
}

Text TagBelegtText(int d) {
  if (KeineAnrufe(d)) return "k.a";
  std::int32_t frei = kTagSekunden - D().TagOffline[d - 1];
  // Avoids dividing by zero on a day wholly offline; the cap at 100 then holds the quotient within
  // range.
  if (frei <= 0) frei = 1;
  return Fix(std::min(100.0, D().TagBelegt[d - 1] / static_cast<double>(frei) * 100), 5, 1);
}

Text TagAnrufeText(int d) {
  if (KeineAnrufe(d)) return "k.a";
  return Num(D().TagAnrufe[d - 1]);
}

Text TagDauerText(int d) {
  if (KeineAnrufe(d)) return "k.a";
  // Mean minutes per call: 7200 seconds over 10 calls give 12. KeineAnrufe has already ruled out a
  // zero divisor.
  return Num(Runden(D().TagBelegt[d - 1] / 60.0 / D().TagAnrufe[d - 1]), 5);
}

Text TagSpitzeStundeText(int d) {
  if (KeineAnrufe(d)) return "k.a";
  return Num(D().TagMaxStunde[d - 1]);
}

Text TagSpitzeText(int d) {
  if (KeineAnrufe(d)) return "k.a";
  // Uses the hour that is busiest over all days, where TagMaxStundeText takes the day's own
  // busiest one. 1800 of 3600 seconds give 50.0.
  return Fix(D().TagSpitze[d - 1] / 3600.0 * 100, 5, 1);
}

Text TagMaxStundeText(int d) {
  if (KeineAnrufe(d)) return "k.a";
  return Fix(D().TagMax[d - 1] / 3600.0 * 100, 5, 1);
}

void QuorMeterMenue() {
  PushStatus("quormeter");
  MeterStart(true);
  for (;;) {
    tMenu m{"QuorMeter", "(B)enutzerstatistik", "(A)nrufstatistik", "(T)abell. Auslastungsstat.",
            "(G)raph. Auslastungsstat.", "Bet(R)iebssystem-Statistik"};
    if (DienstHooks.userListErlaubt() || DienstHooks.istSysop()) m.push_back("(H)iScore-Liste");
    m.push_back("(M)itteilungs-Statistik");
    m.push_back("Tages-Aus(L)astung");
    m.push_back("Log(F)ile-Statistik");
    m.push_back("(Z)urück zum Hauptmenü"_cp);
    char key = MenueAuswahl(m);
    if (key == 'Z') break;
    TxWriteLn(CallerText);
    MeterBericht(key, CallerText);
  }
  // Frees the buffers only on leaving the menu, so the reports of one visit share the figures
  // already computed.
  MeterExit();
  PopStatus();
}

}  // namespace quor

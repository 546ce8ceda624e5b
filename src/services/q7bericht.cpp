/*
 * Writes the statistics reports as text to a given device, picked by a menu key in MeterBericht or
 * by an info name in MeterInfo. The user reports run the user pass first and print from the
 * counters it filled. The load reports call AuslastungLesen first and print from the arrays it
 * leaves behind. The message report walks the message store itself, and the log report parses day
 * files into a counter table. That table and the random draw share one state object, which
 * BerichtInit resets. A report cut short by MeterAbbruch still returns true.
 */
#include "services/q7bericht.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/q7glob.h"
#include "base/recfile.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "line/q7term.h"
#include "messages/q7utilt.h"
#include "services/q7dienst.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct BerichtState {
  // Rows are indexed by tLogArt, columns by the speed class that LogAnrufZaehlen picks; column 0
  // holds the row's total.
  std::int32_t log[4][7]{};
  // The default draw comes from libsodium and is uniform over 0..n-1, so no modulo bias enters; a
  // test may replace it through MeterZufall.
  tZufall zufall = [](std::uint32_t n) { return randombytes_uniform(n); };
};
BerichtState gBericht;

void Ln(TextDev& d, const Text& s = {}) { TxWriteLn(d, s); }
void Out(TextDev& d, const Text& s) { TxWrite(d, s); }

const tMeterZaehler& Z() { return MeterZaehler; }

// The user pass of the run; false when it was stopped.
bool Benutzer() {
  BenutzerZaehlen();
  return BenutzerGezaehlt();
}

// Formats minutes as hours and minutes with the hour unpadded: 75 gives "1:15", 1440 gives
// "24:00". The cut to 5 characters keeps the result within the running text.
Text Zeit(std::int32_t minuten) { return LeftStr(IntToStr(minuten / 60) + ":" + ZeroPad2(minuten % 60), 5); }

// What callers and offline time leave of the hour, in percent. It reads arrays that are valid
// after a successful AuslastungLesen.
double Frei(int h) { return 100 - BelegtProzent[h] - OfflineProzent[h]; }

// Both results are two characters wide, so the columns behind the mark stay aligned whether or not
// payers are shown.
Text ZahlerMarke(bool bezahlt) {
  return DienstHooks.userlisteZahlerStatus() && bezahlt && DienstHooks.beitragsLevel() != 0 ? "$ " : "  ";
}

// The blank form is 30 wide to match the filled one: 1 + 8 + 1 + 20. An empty postcode blanks the
// town as well.
Text OrtSpalten(const Text& plz, const Text& ort) {
  return plz.empty() ? Text(30, ' ') : " " + PadRight(plz, 8) + " " + PadRight(ort, 20);
}

// Cuts towards zero and does not round; the graph's row values and the minute counts depend on
// that.
std::int32_t Ganz(double v) { return static_cast<std::int32_t>(v); }

// The number a connect text starts with: the whole text when it is one, else its leading digits.
std::int32_t SpeedZahl(const Text& s) {
  std::int32_t v = 0;
  if (ParseNumber(s, v)) return v;
  // Starts again from 0, since the failed parse may have left something in v. A text without
  // leading digits thus yields 0.
  v = 0;
  for (char c : s) {
    if (!IsDigit(static_cast<unsigned char>(c))) break;
    v = v * 10 + (c - '0');
    // Stops before the next step could overflow: v is at most 100000000 when multiplied, so the
    // result stays below 2^31.
    if (v > 100000000) break;
  }
  return v;
}

// One call-log line: the speed carried over from the line before, the kind of caller.
void LogZeile(const Text& line, Text& speed) {
  std::size_t c = line.find(" C:");
  // A line counts as a call when it has " C:" and, somewhere behind it, " T:"; other lines are
  // passed over and leave the speed as it was.
  if (c == Text::npos) return;
  std::size_t t = line.find(" T:");
  if (t == Text::npos || t <= c) return;
  std::size_t p = line.find(") ");
  Text s;
  // The speed field is up to 5 characters, starting 11 places after the closing bracket. A line
  // too short for it keeps s empty, so the earlier speed goes on being used.
  if (p != Text::npos && p + 11 < line.size()) {
    s = line.substr(p + 11, 5);
    TrimIn(s);
  }
  if (!s.empty()) speed = s;
  int art = LogUser;
  // "Gast" must stand directly before " C:". The test c >= 4 is needed because c - 4 is unsigned:
  // with c = 3 it would wrap to npos and equal the result of a failed search.
  if (c >= 4 && line.find("Gast") == c - 4)
    art = LogGast;
  else if (line.substr(c + 7, 2).find('$') != Text::npos)
    art = LogZahler;
  LogAnrufZaehlen(speed, art);
}

// The file read whole, its lines ended by CR, LF or both, the text by 26 as in a text file.
void LogDatei(const Text& name, std::int32_t& dateien, std::int32_t& zeilen) {
  std::string buf;
  // A day file that can't be read is skipped and does not count as an analysed day.
  if (!ReadWholeFile(name, buf)) return;
  ++dateien;
  // Without an end-of-file character find returns npos, the largest value, and min then picks the
  // buffer size.
  const std::size_t ende = std::min(buf.size(), buf.find(static_cast<char>(ctl::EofChar)));
  // The speed starts empty for each file, so none is carried over from one day's log to the next.
  Text speed, line;
  for (std::size_t i = 0; i < ende;) {
    std::size_t j = i;
    while (j < ende && buf[j] != '\r' && buf[j] != '\n') ++j;
    line.assign(buf, i, j - i);
    ++zeilen;
    LogZeile(line, speed);
    // Takes CR and LF together as one line end, which keeps the line count right. Two equal ends
    // in a row give an empty line, and that is counted.
    if (j < ende && buf[j] == '\r' && j + 1 < ende && buf[j + 1] == '\n') ++j;
    i = j + 1;
  }
}

}  // namespace

// Bound to the member itself, so the reference stays valid when BerichtInit assigns a fresh state.
std::int32_t (&LogZaehler)[4][7] = gBericht.log;
tZufall& MeterZufall = gBericht.zufall;

// Zeroes the log counters and also puts the libsodium draw back, so a draw set by a test has to be
// set again afterwards.
void BerichtInit() { gBericht = BerichtState{}; }

bool BenutzerStatistik(TextDev& d) {
  // The counters in Z() are filled by the user pass; when it was stopped nothing is printed and
  // the caller learns that no report was made.
  if (!Benutzer()) return false;
  Ln(d, "Die " + MeterTitel + " hat z.Zt. " + Num(Z().Benutzer) + " eingetragene Benutzer,");
  Ln(d, "davon " + Num(Z().Frauen) + " Weiblein und " + Num(Z().Maenner) + " Männlein."_cp);
  Ln(d);
  // The average is taken over users with a known age; the zero test avoids a division by 0 when
  // there are none.
  Ln(d, "Durchschnittsalter: " + (Z().MitAlter == 0 ? Text("0") : Fix(Z().AlterSumme / Z().MitAlter, 0, 1)));
  Ln(d);
  Ln(d, "Bis jetzt gab es " + Fix(QuorVar.AnrufeGesamt.get(), 0, 0) + " Anrufe bei der " + MeterTitel + ".");
  return true;
}

bool AnrufStatistik(TextDev& d) {
  if (!Benutzer()) return false;
  const tMeterZaehler& z = Z();
  Ln(d, "Anrufe Benutzer");
  Ln(d);
  static const char* const kKlassen[kAnrufKlassen] = {"1-4   :", "5-9   :", "10-49 :",
                                                      "50-99 :", "100-  :", "1000- :"};
  for (int i = 0; i < kAnrufKlassen; ++i) Ln(d, kKlassen[i] + Num(z.AnrufKlasse[i], 4));
  Ln(d);
  if (MeterAbbruch()) return true;
  Ln(d, "D.h. " + Num(z.AnrufKlasse[0]) + " Benutzer haben zwischen 1 und 4 mal die " + MeterTitel +
            " angerufen usw.");
  // With an empty list HiScore[0] is not read and both values are 0. The separate test of leer
  // below stops a caller with user number 0 from being greeted as the top caller.
  const bool leer = z.HiScoreZahl == 0;
  const std::int16_t erster = leer ? std::int16_t{0} : static_cast<std::int16_t>(HiScore[0].Nummer);
  const std::int32_t anrufe = leer ? 0 : static_cast<std::int32_t>(HiScore[0].Anrufe);
  Out(d, "Der eifrigste Anrufer ");
  if (!leer && erster == DienstHooks.aktUserNr()) {
    Out(d, "sind Sie mit " + Num(anrufe) + " Anrufen!");
    // The bell is for a caller on the line; a batch run leaves it out of the text.
    if (!MeterBatch) Out(d, Text(1, ctl::BEL));
  } else {
    Out(d, "hat es auf " + Num(anrufe) + " Anrufe gebracht.");
  }
  Ln(d);
  Ln(d);
  if (MeterAbbruch()) return true;
  Ln(d, "Aktive Benutzer (>= 1 Anruf/Woche):" + Num(z.Aktive, 4));
  if (DienstHooks.beitragsLevel() >= 3) {
    Ln(d, "Den Beitrag bezahlt haben: " + Num(z.Zahler, 4));
    // Payers as a percentage of active users, shown to the sysop alone: 30 payers and 120 active
    // users give 25.0%. The test for Aktive prevents a division by 0.
    if (z.Aktive > 0 && DienstHooks.istSysop())
      Ln(d, "Zahlungsmoral: " + Fix(static_cast<double>(z.Zahler) / z.Aktive * 100, 4, 1) + "%");
  }
  Ln(d);
  if (MeterAbbruch()) return true;
  Ln(d, "Letzter Anruf:          Benutzer");
  Ln(d);
  static const char* const kLetzte[kLetzteKlassen] = {
      "gestern und heute       :", "In den letzten 7 Tagen  :", "In den letzten 14 Tagen :",
      "In den letzten 4 Wochen :", "4 lange Wochen nicht    :"};
  for (int i = 0; i < kLetzteKlassen; ++i) Ln(d, kLetzte[i] + Num(z.LetzterAnruf[i], 4));
  Ln(d);
  Ln(d, "D.h. gestern und heute haben " + Num(z.LetzterAnruf[0]) + " Benutzer angerufen usw.");
  Ln(d);
  Ln(d, "Bis jetzt gab es insgesamt " + Fix(QuorVar.AnrufeGesamt.get(), 0, 0) + " Anrufe bei der " +
            MeterTitel + ".");
  return true;
}

bool BetriebssystemStatistik(TextDev& d) {
  if (!Benutzer()) return false;
  // The names are stored from 0 while the counters start at 1, because counter 0 holds the systems
  // outside the named ten. Hence i - 1 on one side and i on the other.
  auto eintrag = [&](int i) {
    return PadRight(BetriebssystemNamen[i - 1], 10) + ": " + Num(Z().Betriebssystem[i], 3);
  };
  // Prints two systems a line, 1 and 2 up to 9 and 10.
  for (int i = 1; i <= 9; i += 2) Ln(d, eintrag(i) + "     " + eintrag(i + 1));
  Ln(d, "Sonstige  : " + Num(Z().Betriebssystem[0], 3));
  Ln(d);
  return true;
}

bool HiScoreListe(TextDev& d) {
  if (!Benutzer()) return true;
  const tMeterZaehler& z = Z();
  const std::int16_t ich = DienstHooks.aktUserNr();
  Ln(d, MeterTitel + " HiScore Liste");
  Ln(d);
  int bezahlt = 0, gelistet = 0, letzterPlatz = 0;
  std::int32_t vorher = 0;
  for (int i = 1; i <= z.HiScoreZahl; ++i) {
    const tHiScore& e = HiScore[i - 1];
    if (e.Zahler) ++bezahlt;
    if (e.Anrufe == 0) continue;
    ++gelistet;
    // An abort suppresses the row but not the loop, so the counts for the closing line still cover
    // the rest of the list.
    if (MeterAbbruch()) continue;
    // Callers with equal counts share a place: for 50, 50 and 40 calls the rows show 1, blanks and
    // 3. The blanks are as wide as the number with its dot. Entries with 0 calls are skipped
    // above, so the starting value 0 matches nobody.
    Text platz = e.Anrufe == vorher ? Text(5, ' ') : Num(i, 3) + ". ";
    Out(d, platz + ZahlerMarke(e.Zahler) + PadRight(e.Name, 30) + OrtSpalten(e.PLZ, e.Ort) + " " +
               Num(e.Anrufe, 5) + (e.Nummer == ich ? "<--" : ""));
    Ln(d);
    vorher = e.Anrufe;
    letzterPlatz = i;
  }
  // Adds the caller's own row when his rank lies below the last row printed, so he does not appear
  // twice. User number 0 and users with at most one call get no such row.
  if (letzterPlatz < z.Rang && AktUser != nullptr && AktUser->Anrufe > 1 && ich != 0) {
    const tBen& u = *AktUser;
    Ln(d);
    Out(d, Num(z.Rang, 3) + ". " + ZahlerMarke(u.Zahler) +
               PadRight(LeftStr(DienstHooks.aktUserName(), 30), 30) + OrtSpalten(u.PLZ, NameCase(u.Ort)) +
               " " + Num(u.Anrufe, 5));
  }
  Ln(d);
  // Without a listed caller the share has no divisor: the line is left out.
  if (DienstHooks.beitragsLevel() != 0 && DienstHooks.userlisteZahlerStatus() && gelistet > 0)
    Ln(d, "Von den " + Num(gelistet) + " aktivsten Benutzern haben " + Num(bezahlt) +
              " bezahlt, das sind " + Fix(bezahlt * 100.0 / gelistet, 0, 0) + "%");
  return true;
}

bool MitteilungsStatistik(TextDev& d) {
  struct Gruppe {
    std::uint16_t anzahl = 0, neu = 0;
    std::int32_t bytes = 0, neuBytes = 0;
  };
  // Indexed by group number directly, hence one element more than kMaxGrup; element 0 stays
  // unused.
  std::vector<Gruppe> g(kMaxGrup + 1);
  std::int32_t pers = 0, mitGruppe = 0, ohneGruppe = 0;
  // Messages with a day above this limit are new: with today = 100 the limit is 93, so days 94 to
  // 100 count, seven in all.
  const std::int32_t grenze = static_cast<std::int32_t>(Heute) - 7;
  // The last message number of a kind, or 0 when there is none. The two numbers set the length of
  // the progress bar.
  auto letzte = [](char kind) -> std::int32_t {
    const tPar* p = LastPar(kind);
    return p != nullptr ? static_cast<std::int32_t>(p->Nummer) : 0;
  };
  const std::int32_t lp = letzte('P'), la = letzte('A');
  // The bar takes 16-bit values, so the sum is capped at 65535. The public messages fill its first
  // part and the personal ones continue from la.
  if (!MeterBatch) BalkenStart("Mitteilungen", static_cast<std::uint16_t>(std::min<std::int32_t>(lp + la, 65535)));
  ResPar('A');
  for (const tPar* p = NextPar(); p != nullptr && !MeterAbbruch(); p = NextPar()) {
    if (!MeterBatch && p->Nummer % 16 == 0) BalkenSchritt(p->Nummer);
    if (!ParOk(p)) continue;
    const std::int16_t grp = p->Empfaenger;
    if (grp > 0 && grp <= kMaxGrup) {
      Gruppe& e = g[static_cast<std::size_t>(grp)];
      ++e.anzahl;
      e.bytes += p->TextLaenge;
      if (static_cast<std::int32_t>(p->Tag) > grenze) {
        ++e.neu;
        e.neuBytes += p->TextLaenge;
      }
      ++mitGruppe;
    } else {
      // A public message whose receiver is no valid group number still counts in the public total
      // but shows in no group row.
      ++ohneGruppe;
    }
  }
  ResPar('P');
  for (const tPar* p = NextPar(); p != nullptr && !MeterAbbruch(); p = NextPar()) {
    if (!MeterBatch && p->Nummer % 16 == 0)
      BalkenSchritt(static_cast<std::uint16_t>(std::min<std::int32_t>(la + p->Nummer, 65535)));
    if (ParOk(p)) ++pers;
  }
  // Closed before the abort test, so that a stopped run does not leave the bar on the screen.
  if (!MeterBatch) BalkenEnde();
  if (MeterAbbruch()) return true;
  Ln(d);
  Ln(d, "Es gibt " + Num(pers) + " persönliche und "_cp + Num(ohneGruppe + mitGruppe) +
            " öffentliche Mitteilungen."_cp);
  Ln(d);
  if (mitGruppe > 0) {
    Ln(d, "                                          Mitteilungen   KB");
    Ln(d, "Gruppe                                    gesamt/7 Tage  gesamt/7 Tage");
  }
  for (int i = 1; i <= MaxGrup; ++i) {
    // Rows follow the sort table, not the group number; entries out of range are passed over
    // before they index GrupTab and g.
    const std::int16_t n = GrupSort[i];
    if (n < 1 || n > kMaxGrup) continue;
    const tGrupIdx& t = GrupTab[n];
    const Gruppe& e = g[static_cast<std::size_t>(n)];
    // A group without messages is listed if MitPrTeil is unset. Access is checked against the
    // current user, so without one no group row appears.
    if (t.hasName && (e.anzahl > 0 || !t.MitPrTeil) && AktUser != nullptr && GrupAccess(*AktUser, n, 0))
      Ln(d, PadRight(GrupName(n), 40) + "  " + Num(e.anzahl, 6) + " " + Num(e.neu, 6) + "  " +
                Fix(e.bytes / 1024.0, 6, 1) + " " + Fix(e.neuBytes / 1024.0, 6, 1));
    if (MeterAbbruch()) break;
  }
  return true;
}

// Needs a successful AuslastungLesen first, since it divides by MeterTage and reads MeterDaten.
// The busy share applies to the online time, not to the whole day: 10% offline leaves 1296
// minutes, "21:36", and 50% busy of that is 648 minutes, "10:48".
void AuslastungSchnitt(TextDev& d) {
  const int n = MeterTage;
  const double off = OfflineSumme / n, on = 100 - off, belegt = BelegtSumme / n;
  const std::int32_t online = Ganz(on * 1440 / 100);
  const std::int32_t besetzt = Ganz(online * belegt / 100);
  Ln(d, "Im Durchschnitt über die letzten "_cp + Num(n) + " Tage ist die " + MeterTitel + " jeden Tag für"_cp);
  Ln(d, Zeit(online) + " Stunden online, das sind " + Fix(on, 0, 1) + "% des Tages. Für "_cp +
            Num(MeterDaten->AnrufeSchnitt) + " Anrufe am Tag");
  Ln(d, "werden davon " + Fix(belegt, 0, 1) + "% (" + Zeit(besetzt) + " Stunden) benötigt."_cp);
}

bool AuslastungTabelle(TextDev& d) {
  if (!AuslastungLesen(d)) return false;
  Ln(d, "Auslastung der " + MeterTitel + " in den letzten " + Num(MeterTage) + " Tagen:");
  Ln(d);
  Ln(d, "Stunde  Auslastung durch    Frei    Stunde  Auslastung durch    Frei");
  Ln(d, "          User    System                      User    System");
  for (int i = 0; i < 24; ++i) {
    if (MeterAbbruch()) {
      Ln(d);
      return true;
    }
    // Puts two halves of the day side by side: i = 0, 1, 2, 3 gives the hours 0, 12, 1, 13. Odd i
    // therefore ends the line.
    const int h = i % 2 == 0 ? i / 2 : i / 2 + 12;
    Out(d, Num(h, 2) + "-" + Num(h + 1) + (h + 1 < 10 ? " " : "") + "   " + Fix(BelegtProzent[h], 5, 1) +
               "%" + "    " + Fix(OfflineProzent[h], 5, 1) + "%" + "  " + Fix(Frei(h), 5, 1) + "%");
    if (i % 2 == 1)
      Ln(d);
    else
      Out(d, "    ");
  }
  if (MeterAbbruch()) return true;
  // The example is drawn among the hours that had callers; a damaged file may have none.
  std::vector<int> belegt;
  for (int h = 0; h < 24; ++h)
    if (BelegtProzent[h] != 0) belegt.push_back(h);
  if (!belegt.empty()) {
    // The modulo keeps the index inside the list even if a replaced draw returns a number that is
    // too large.
    const int h = belegt[MeterZufall(static_cast<std::uint32_t>(belegt.size())) % belegt.size()];
    Ln(d);
    Ln(d, "D.h. zwischen " + Num(h) + " und " + Num(h + 1) + " Uhr ist die " + MeterTitel +
              " im Schnitt zu " + Fix(BelegtProzent[h], 0, 1) + "% besetzt,");
    Ln(d, "ist für "_cp + Fix(OfflineProzent[h], 0, 1) + "% offline und " + "wartet zu " +
              Fix(Frei(h), 0, 1) + "% der Zeit auf Anrufe.");
    Ln(d);
  }
  AuslastungSchnitt(d);
  return true;
}

// Draws 24 bars of 19 rows each from the arrays AuslastungLesen filled; the offline share stands
// at the foot of a bar and the callers' share above it.
void AuslastungGraph(TextDev& d) {
  double total[24];
  for (int h = 0; h < 24; ++h) total[h] = BelegtProzent[h] + OfflineProzent[h];
  // The chart begins at the hour with the lowest load, the earliest one on a tie, so that the busy
  // stretch is less likely to be split at the edge.
  int s = 0;
  double min = 100;
  for (int h = 0; h < 24; ++h)
    if (total[h] < min) {
      min = total[h];
      s = h;
    }
  double scale = 0;
  for (int h = 0; h < 24; ++h)
    if (Ganz(scale * 20) <= total[h]) scale = total[h] / 19.5;
  Text rows[20];
  // 24 hours of 3 columns and one spare in front make 73; the last index written is 3 * 23 + 3 =
  // 72. Row 0 is not used.
  for (int r = 1; r <= 19; ++r) rows[r] = Text(73, ' ');
  Text label;
  for (int k = 0; k < 24; ++k) {
    const int hour = (k + s) % 24;
    const char mark = k % 2 == 1 ? '#' : '*';
    label += ZeroPad2(hour) + "-";
    // The side columns lean a third of the way towards the neighbouring hour, which slopes the
    // bars: 60 next to 30 gives 50. Adding 23 modulo 24 is the hour before, also across midnight.
    const double vor = (2 * total[hour] + total[(hour + 23) % 24]) / 3;
    const double nach = (2 * total[hour] + total[(hour + 1) % 24]) / 3;
    for (int r = 1; r <= 19; ++r) {
      const double t = Ganz(r * scale);
      const char c = OfflineProzent[hour] < t ? mark : 'O';
      // Columns 3k+2 .. 3k+4 counted from 1.
      if (total[hour] >= t) rows[r][static_cast<std::size_t>(3 * k + 2)] = c;
      if (vor >= t) rows[r][static_cast<std::size_t>(3 * k + 1)] = c;
      if (nach >= t) rows[r][static_cast<std::size_t>(3 * k + 3)] = c;
    }
  }
  label += ZeroPad2(s);
  Ln(d);
  Ln(d, "     " + label);
  for (int r = 19; r >= 1; --r) {
    // Rows without a mark are dropped, so the chart is as high as its bars. The five characters
    // before a row match the five blanks before the label.
    Text row = TrimRight(rows[r]);
    if (row.empty()) continue;
    Ln(d, ">" + Num(Ganz(r * scale), 2) + "% " + row);
  }
  Ln(d, "     " + label);
}

bool AuslastungGraphik(TextDev& d) {
  if (!AuslastungLesen(d)) return false;
  Ln(d, "Auslastung der " + MeterTitel + " in den letzten " + Num(MeterTage) + " Tagen:");
  AuslastungGraph(d);
  if (MeterAbbruch()) return true;
  Ln(d, "(*/# = Besetzt durch Anrufer, O = Offline wg. Netz, Wartung etc.)");
  Ln(d);
  AuslastungSchnitt(d);
  return true;
}

void WochenKalender(TextDev& d, const Text& linksTitel, const Text& rechtsTitel, tTagText links,
                    tTagText rechts, int w) {
  Out(d, PadRight(LeftStr(linksTitel, 33), 40));
  if (rechts != nullptr) Out(d, LeftStr(rechtsTitel, 33));
  Ln(d);
  Out(d, "  Mo   Di   Mi   Do   Fr   Sa   So");
  if (rechts != nullptr) Out(d, "        Mo   Di   Mi   Do   Fr   Sa   So");
  Ln(d);
  // Sets the number of blank cells before day 31, (w + 4) mod 7, with negative w allowed. For w =
  // 0, a Monday, that is 4: day 31 falls on a Friday and day 1 on a Sunday.
  int v = -(((w % 7) + 7 + 39) % 7);
  bool rechtsSeite = false;
  int zellen = 0;
  // Right-aligns to 5 characters. A longer text is passed unchanged, as 5 - size would wrap.
  auto zelle = [](const Text& s) { return s.size() >= 5 ? s : Text(5 - s.size(), ' ') + s; };
  for (;;) {
    ++v;
    if (v >= 1 && v <= 31) {
      // Cells run forward in time while the table functions count days back: v = 1 asks for day
      // 31, v = 31 for day 1.
      const int tag = 32 - v;
      if (!rechtsSeite)
        Out(d, zelle(links(tag)));
      else if (rechts != nullptr)
        Out(d, zelle(rechts(tag)));
    } else {
      Out(d, Text(5, ' '));
    }
    // The end is tested on the right side, so the left half of the last week is filled up with
    // blanks first.
    if ((v == 31 && rechtsSeite) || MeterAbbruch()) break;
    zellen = (zellen + 1) % 7;
    if (zellen == 0) {
      if (!rechtsSeite) {
        rechtsSeite = true;
        // Goes back a week, so that the right table prints the same seven days beside the left
        // one.
        v -= 7;
        Out(d, Text(5, ' '));
      } else {
        rechtsSeite = false;
        Ln(d);
      }
    }
  }
  Ln(d);
  Ln(d);
}

bool TagesAuslastung(TextDev& d) {
  if (!AuslastungLesen(d)) return false;
  std::int32_t heute = Today();
  // Before 5:00 the running day is still the previous one, and the weekday columns shift with it.
  if (MinutesNow() < 300) --heute;
  // The double modulo keeps the offset in 0..6 even for a day number below 2.
  const int w = static_cast<int>(((heute - 2) % 7 + 7) % 7);
  const int spitze = MeterDaten->SpitzeStunde;
  const Text p1 = Num(spitze, 2), p2 = Num(spitze + 1, 2);
  if (!MeterAbbruch()) WochenKalender(d, "Auslastung in % (Tag):", "Anrufe:", TagBelegtText, TagAnrufeText, w);
  if (!MeterAbbruch())
    WochenKalender(d, "Maximale Auslastung (Stunde):", "Durchs. Anrufdauer in min:", TagSpitzeStundeText,
                   TagDauerText, w);
  if (!MeterAbbruch())
    WochenKalender(d, "Auslastung in % (Peak):", "Auslastung in % (" + p1 + "-" + p2 + ") Uhr:",
                   TagMaxStundeText, TagSpitzeText, w);
  if (!MeterAbbruch()) WochenKalender(d, "Offline-Zeit in %", "", TagOfflineText, nullptr, w);
  if (MeterAbbruch()) return true;
  Ln(d, "Im Durchschnitt der letzten " + Num(MeterTage) + " Tage hatte die " + MeterTitel + " von " + p1 +
            " bis " + p2 + " Uhr ");
  // Seconds to hours, then the share of the one peak hour per day: 50400 seconds are 14 hours,
  // over 28 days 50%.
  Ln(d, "mit " + Fix(MeterDaten->SpitzeSumme / 60.0 / 60.0 / MeterTage * 100, 0, 1) +
            "% die höchste Auslastung. "_cp);
  Ln(d);
  return true;
}

void LogAnrufZaehlen(const Text& speed, int art) {
  // "AUTO" lines are left out altogether, the totals included.
  if (speed == "AUTO") return;
  int spalte;
  if (speed == "TAST" || speed == "DIR") {
    spalte = 1;
  } else if (speed == "FAST") {
    spalte = 4;
  } else {
    const std::int32_t n = SpeedZahl(speed);
    // The bounds close upwards, so in-between values fall into the next class: 96 goes to column
    // 3, 168 to 4, 288 to 5 and 640 to 6.
    spalte = n <= 24 ? 2 : n <= 144 ? 3 : n <= 192 ? 4 : n <= 600 ? 5 : 6;
  }
  // Counts the call in its own row and in the overall row, so art should be one of the three
  // caller kinds; LogAlle would count twice.
  for (int r : {art, static_cast<int>(LogAlle)}) {
    ++gBericht.log[r][0];
    ++gBericht.log[r][spalte];
  }
}

void LogZeileSchreiben(TextDev& d, int row) {
  const std::int32_t alle = gBericht.log[LogAlle][0];
  // With no call registered the row stays empty, as the percentages would have no divisor.
  if (alle > 0) {
    std::int32_t summe = gBericht.log[row][0];
    Out(d, Num(summe, 4) + " " + Fix(static_cast<double>(summe) / alle * 100, 5, 1));
    // Done after the total is printed: an empty row shows 0 there, and its columns come out as 0.0
    // instead of dividing by 0.
    if (summe == 0) summe = 1;
    // The order follows the printed heading, where "Tast." is last although its counter is column
    // 1.
    for (int spalte : {2, 3, 4, 5, 6, 1}) {
      const std::int32_t n = gBericht.log[row][spalte];
      Out(d, " " + Num(n, 4) + " " + Fix(static_cast<double>(n) / summe * 100, 4, 1));
    }
  }
  Ln(d);
}

bool LogFileStatistik(TextDev& d) {
  Ln(d);
  Ln(d, "Log-File Statistik über die letzten 14 Tage"_cp);
  Ln(d);
  // Starts from zero, or a second report in the same session would add to the first.
  std::memset(gBericht.log, 0, sizeof gBericht.log);
  std::int32_t dateien = 0, zeilen = 0;
  if (!MeterBatch) BalkenStart("Log-Files", 14);
  for (int i = 0; i <= 6; ++i) {
    for (int j = 1; j <= 2; ++j) {
      // Two files for each weekday, the second with a "B" at the end, make the 14 days. The bar's
      // value 2 * i + j runs from 1 to 14 accordingly.
      LogDatei(LogPath + "QCALL." + LeftStr(WeekdayNameOf(i), 2) + (j == 2 ? "B" : ""), dateien, zeilen);
      if (!MeterBatch) BalkenSchritt(static_cast<std::uint16_t>(2 * i + j));
    }
  }
  if (!MeterBatch) BalkenEnde();
  Ln(d);
  Ln(d, Num(dateien, 4) + " Tage (Log-Files) analysiert.");
  Ln(d, Num(zeilen, 4) + " Zeilen gelesen.");
  Ln(d, Num(gBericht.log[LogAlle][0], 4) + " Anrufe registriert.");
  Ln(d);
  Ln(d, "          Gesamt    <=2400    96-144    168-192   216-336   ISDN      Tast.");
  Ln(d, "Anrufer  abs.   %  abs.   %  abs.   %  abs.   %  abs.   %  abs.   %  abs.   %");
  Ln(d);
  // This label is 7 characters long against 8 for the others; the blank that evens it out depends
  // on UmlautSatz.
  Out(d, "Gäste  "_cp + (UmlautSatz != 0 ? " " : ""));
  LogZeileSchreiben(d, LogGast);
  Out(d, "User    ");
  LogZeileSchreiben(d, LogUser);
  Out(d, "Zahler  ");
  LogZeileSchreiben(d, LogZahler);
  Ln(d);
  Out(d, "Gesamt  ");
  LogZeileSchreiben(d, LogAlle);
  Ln(d);
  return true;
}

bool MeterBericht(char key, TextDev& d) {
  switch (key) {
    case 'B': return BenutzerStatistik(d);
    case 'A': return AnrufStatistik(d);
    case 'T': return AuslastungTabelle(d);
    case 'G': return AuslastungGraphik(d);
    case 'R': return BetriebssystemStatistik(d);
    case 'H': return HiScoreListe(d);
    case 'M': return MitteilungsStatistik(d);
    case 'L': return TagesAuslastung(d);
    case 'F': return LogFileStatistik(d);
    default: return false;
  }
}

char MeterInfoTaste(const Text& info) {
  static const char* const kInfos[][2] = {{"JQB", "B"}, {"JQA", "A"}, {"JQT", "T"}, {"JQG", "G"}, {"JQO", "R"},
                                          {"JQH", "H"}, {"JQM", "M"}, {"JQL", "L"}, {"JQF", "F"}};
  // Trimmed and upper-cased, so " jqb" finds the same report as "JQB".
  const Text name = UpCaseStr(Trim(info));
  for (const auto& e : kInfos)
    if (name == e[0]) return e[1][0];
  return '\0';
}

bool MeterInfo(const Text& info, TextDev& d) {
  const char key = MeterInfoTaste(info);
  // Unknown names leave before MeterStart, so no run is opened that would need closing.
  if (key == '\0') return false;
  MeterStart(false);
  const bool ok = MeterBericht(key, d);
  // Runs whether or not the report was made, to pair with MeterStart.
  MeterExit();
  return ok;
}

}  // namespace quor

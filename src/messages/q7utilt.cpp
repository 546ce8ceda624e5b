/*
 * Talks with the caller through CallerText and stores automatic messages for the box. The two
 * inputs run as loops: help and lists are answered and the question comes again, until a checked
 * value is there or the caller gives up. A typed date, short forms included, goes through
 * DatumPruefen before it is handed back, and a group goes through the search and then the
 * admission check before it is read in. The progress bar keeps its count and total in the module
 * state, so BalkenStart comes before the steps and one bar runs at a time.
 */
#include "messages/q7utilt.h"

#include <algorithm>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "line/q7hilftxt.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct UtiltState {
  // Counts the steps painted so far, which are marks or half marks depending on the caller's
  // character set.
  std::uint8_t balkenGemalt = 0;
  // Never 0, because BalkenSchritt divides by it; BalkenStart keeps to the same rule.
  std::uint16_t balkenTotal = 1;
};
UtiltState gUtilt;

void Bell() { TxWrite(CallerText, Text(1, ctl::BEL)); }

// The lines a note carries: from the first up to the first empty one, never beyond last.
std::vector<Text> NotizZeilen(const std::vector<Text>& lines, int last) {
  std::vector<Text> r;
  // last is an inclusive index: 0 takes one line, a negative value none, and a value past the end
  // stops at the vector's size.
  for (int i = 0; i <= last && i < static_cast<int>(lines.size()); ++i) {
    if (lines[static_cast<std::size_t>(i)].empty()) break;
    r.push_back(LeftStr(lines[static_cast<std::size_t>(i)], 80));
  }
  return r;
}

// A part of a date: empty, or a number 0..99 beginning with a digit.
bool DatumsTeil(const Text& s, int& value, bool& present) {
  Text t = Trim(s);
  present = !t.empty();
  value = 0;
  if (!present) return true;
  std::int32_t v = 0;
  // The first character must be a digit, so a signed part such as "-5" is refused before
  // ParseNumber sees it.
  if (!IsDigit(static_cast<unsigned char>(t[0])) || !ParseNumber(t, v) || v < 0 || v > 99) return false;
  value = v;
  return true;
}

bool IstSep(char c) { return c == '.' || c == '/'; }

bool Mitglied(std::int16_t g) { return AktUser != nullptr && InGrpSet(g, AktUser->Mitglied); }
bool Leser(std::int16_t g) { return AktUser != nullptr && InGrpSet(g, AktUser->Leser); }

bool Sichtbar(std::int16_t g) { return AktUser != nullptr && GrupAccess(*AktUser, g, 0); }

bool ExGruppe(const Text& name) { return UpCaseStr(LeftStr(name, 3)) == "EX-"; }

// Expects input that IstListe has accepted, since it reads in[0] and cuts at position 2 without a
// check of its own. "+:AB*" gives art '+' and the pattern "AB*"; a plain "L" lists with "*".
void GruppenListe(const Text& in, bool fileAreaMode) {
  char art = in == "L" ? 'L' : in[0];
  Text muster = in == "L" ? Text("*") : in.substr(2);
  NormalizeName(muster);
  for (std::int16_t i = 1; i <= MaxGrup; ++i) {
    std::int16_t g = GrupSort[i];
    const tGrupIdx& e = GrupTab[g];
    if (!e.hasName || !Sichtbar(g)) continue;
    if (fileAreaMode && (!e.MitPrTeil || ExGruppe(e.Name))) continue;
    if (!WildcardMatch(muster, e.NormName)) continue;
    // '+' keeps the groups the user reads, '-' those he does not; 'L' filters neither way.
    if ((art == '+' && !Leser(g)) || (art == '-' && Leser(g))) continue;
    TxWriteLn(CallerText);
    TxWrite(CallerText, e.Name);
  }
  TxWriteLn(CallerText);
}

bool IstListe(const Text& in) {
  return in == "L" || (in.size() >= 2 && in[1] == ':' && (in[0] == 'L' || in[0] == '+' || in[0] == '-'));
}

// The group the input names: 0 when none was taken, -1 on ESC.
std::int16_t GruppeSuchen(const Text& in, bool fileAreaMode) {
  // The input counts as the beginning of a name. A full match is taken first and without a
  // question; only then are the other matches offered one by one in sort order, so a group whose
  // name begins another's can still be picked directly.
  Text muster = NormalizedName(in) + "*";
  auto kandidat = [&](std::int16_t g) {
    const tGrupIdx& e = GrupTab[g];
    // A secret group is a candidate for sysops and its members only; to others it looks as if it
    // did not exist.
    return e.hasName && WildcardMatch(muster, e.NormName) && (!fileAreaMode || e.MitPrTeil) &&
           (!e.Geheim || DialogHooks.istSysop() || Mitglied(g));
  };
  for (std::int16_t i = 1; i <= MaxGrup; ++i)
    if (kandidat(GrupSort[i]) && SameName(GrupTab[GrupSort[i]].Name, in)) return GrupSort[i];
  for (std::int16_t i = 1; i <= MaxGrup; ++i) {
    std::int16_t g = GrupSort[i];
    if (!kandidat(g) || SameName(GrupTab[g].Name, in)) continue;
    char a = FrageJNEsc(GrupTab[g].Name);
    if (a == ctl::ESC) return -1;
    if (a == 'J') return g;
  }
  return 0;
}

// The order of the tests decides: a sysop passes at once, and the payment rule comes before
// membership, so in the file area even a member is refused a paid group if he does not pay.
// Without a current user the number is 0, which a public group admits only with SogGaeste.
bool Zugelassen(std::int16_t g, bool fileAreaMode) {
  const tGrupIdx& e = GrupTab[g];
  if (DialogHooks.istSysop()) return true;
  Text nein;
  bool zahler = AktUser != nullptr && IstZahlerRec(*AktUser);
  std::int16_t nr = AktUser != nullptr ? static_cast<std::int16_t>(AktUser->Nummer) : 0;
  if (fileAreaMode && e.PaidOnly && !zahler)
    nein = "Der Zugang zu diesem Programmteil ist nur für zahlende Benutzer erlaubt."_cp;
  else if (Mitglied(g) || (e.Oefftl && (nr > 0 || e.SogGaeste)))
    return true;
  else if (e.Oefftl && nr <= 0)
    nein = "Sie sind kein eingetragener Benutzer.";
  else
    nein = "Sie sind nicht in dieser Gruppe.";
  TxWrite(CallerText, nein);
  TxWriteLn(CallerText);
  return false;
}

}  // namespace

void Notify(const Text& sender, const Text& subject, const std::vector<Text>& lines, int last,
            const Text& recipient) {
  Text von = LeftStr(sender, 128), betreff = LeftStr(subject, 30), an = LeftStr(recipient, 128);
  std::vector<Text> zeilen = NotizZeilen(lines, last);
  std::int16_t nr = CheckName(an, true, false, false, false);
  if (nr == 0) {
    TxWriteLn(CallLogText);
    TxWrite(CallLogText, Text(1, ctl::BEL) + "### Fehler in Notify: " + CheckNameFehler);
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "    Von: " + von + " An: " + an + " Wegen: " + betreff);
    TxWriteLn(CallLogText, "    Text: ");
    for (const Text& z : zeilen) TxWriteLn(CallLogText, z);
    return;
  }
  tPar rec{};
  rec.Art = 'P';
  rec.Autor = kSysopNr;
  rec.Empfaenger = nr;
  rec.Tag = Today();
  rec.Minuten = MinutesNow();
  rec.Betreff = betreff;
  rec.Zustand = 'N';
  const Text cr(1, ctl::CR);
  Text text = "Von : " + von + AtOwnBox + NowStamp() + cr + "An  : " + EmpfaengerName + cr + cr;
  // A long text (a full payment reminder) is cut at a whole line where the base's limit is.
  for (const Text& z : zeilen) {
    // The 1 is the CR added behind each line.
    if (text.size() + z.size() + 1 > kMaxTextLaenge) break;
    text += z + cr;
  }
  // The loop never passes the limit itself; this cut matters only if the head lines alone are
  // longer. It also bounds the length handed on as 16 bits.
  text = LeftStr(text, kMaxTextLaenge);
  MsgEintragen('P', rec, text.data(), static_cast<std::uint16_t>(text.size()));
}

bool DatumPruefen(Text& datum) {
  Text s = LeftStr(Trim(datum), 20) + "...";
  int wert[3] = {};
  bool da[3] = {};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t sep = pos;
    while (sep < s.size() && !IstSep(s[sep])) ++sep;
    if (sep >= s.size()) return false;
    if (!DatumsTeil(s.substr(pos, sep - pos), wert[i], da[i])) return false;
    pos = sep + 1;
  }
  for (; pos < s.size(); ++pos)
    if (!IstSep(s[pos])) return false;
  const tClockCache& c = ClockNow();
  int heute[3] = {c.day, c.month, c.year % 100};
  // Fills from the year backwards and stops at the first part given. "5" gets the current month
  // and year, empty input becomes today, but "5..24" keeps month 0 and is refused below.
  for (int i = 2; i >= 0 && !da[i]; --i) wert[i] = heute[i];
  static constexpr int kTage[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int tag = wert[0], monat = wert[1], jahr = wert[2];
  if (monat < 1 || monat > 12) return false;
  // The plain test by 4 is enough for 1978 to 2077, as 2000 was a leap year.
  int max = monat == 2 && jahr % 4 == 0 ? 29 : kTage[monat - 1];
  if (tag < 1 || tag > max) return false;
  // Two-digit years as everywhere: 78..99 the 1900s (the texts show no day before 1980), 0..77
  // the 2000s.
  datum = DateText(DayNumber(tag, monat, jahr));
  return true;
}

void DatumEingeben(Text& datum, bool allowFuture) {
  for (;;) {
    if (FieldInputMode) TxWrite(CallerText, CursorPosCode(FieldCol, FieldRow) + Text(1, 17));
    Text in = InputPrompt("Datum eingeben", 8);
    if (in.empty()) {
      datum.clear();
      return;
    }
    if (in == "?") {
      HilfeDatum();
      continue;
    }
    in = UpCaseStr(in);
    std::int32_t zahl = 0;
    // At least two letters are needed, as one would leave several weekdays open; "MI" matches
    // Mittwoch by its beginning.
    if (in.size() > 1 && Text("DFMS").find(in[0]) != Text::npos) {
      for (int w = 0; w < 7; ++w) {
        if (UpCaseStr(WeekdayNameOf(w)).compare(0, in.size(), in) != 0) continue;
        // Counts back to the last such day. With today at index 3 and the wanted day at 5 it is (3
        // - 5 + 7) % 7 = 5 days; today's own weekday gives 0 and means a week ago.
        int zurueck = (DayOfWeek() - w + 7) % 7;
        in = DateText(static_cast<std::uint16_t>(std::max(0, Today() - (zurueck == 0 ? 7 : zurueck))));
        break;
      }
    } else if (ParseNumber(in, zahl) && zahl >= -32766 && zahl <= 0) {
      in = DateText(static_cast<std::uint16_t>(std::max<std::int32_t>(0, Today() + zahl)));
    }
    bool gut = DatumPruefen(in);
    // in is already in its normal form here. A refused future date leaves datum untouched and the
    // question is asked again.
    if (gut && !allowFuture && ParseDate(in) > Today()) {
      int tage = ParseDate(in) - Today();
      TxWriteLn(CallerText);
      TxWrite(CallerText, "Rufen Sie doch " + (tage == 1 ? Text("morgen") : "in " + IntToStr(tage) + " Tagen") +
                              " wieder an.");
      TxWriteLn(CallerText);
      gut = false;
    }
    if (gut) {
      datum = in;
      return;
    }
    Bell();
  }
}

bool GruppeWaehlen(std::int16_t& nr, bool fileAreaMode) {
  for (;;) {
    Text in = Trim(UpCaseStr(InputPrompt("Gruppe (\"L\" = Liste, \"?\"=Hilfe)", 40)));
    if (in == "?") {
      HilfeGruppen(false);
      continue;
    }
    if (IstListe(in)) {
      GruppenListe(in, fileAreaMode);
      continue;
    }
    if (in.empty()) return false;
    TxWriteLn(CallerText);
    std::int16_t g = GruppeSuchen(in, fileAreaMode);
    if (g < 0) return false;
    if (g > 0) {
      // nr is set before the admission check, so it counts only when the result is true; AktGrup
      // is read after admission.
      nr = g;
      if (!Zugelassen(g, fileAreaMode)) return false;
      GetGrup(g);
      return true;
    }
    TxWrite(CallerText, (fileAreaMode ? Text("Diesen Gruppen-Programmteil") : Text("Diese Gruppe")) + " gibt's nicht.");
    TxWriteLn(CallerText);
    TxWriteLn(CallerText);
  }
}

void WortZumTag() {
  TxWriteLn(CallerText);
  int w = DayOfWeek();
  // Before five in the morning the day before still counts; adding 6 instead of taking 1 away
  // keeps index 0 from going negative.
  if (MinutesNow() < 5 * 60) w = (w + 6) % 7;
  TxWrite(CallerText, "Das Wort zum " + WeekdayNameOf(w) + ":");
  TxWriteLn(CallerText);
  TxWriteLn(CallerText);
  ShowTextFile(QuorPath + "QSPRUCH.TXT");
  TxWriteLn(CallerText);
}

void BalkenStart(const Text& label, std::uint16_t total) {
  Text marken;
  for (int i = 1; i <= 31; ++i) marken += i == 16 ? ':' : '.';
  // Draws the empty bar with its end label, then returns to the line start and writes the label
  // again, which leaves the cursor on the first mark for the steps to overwrite.
  TxWrite(CallerText, label + ": 0% ]" + marken + "[ 100%" + Text(1, ctl::CR) + label + ": 0% ]");
  gUtilt.balkenGemalt = 0;
  gUtilt.balkenTotal = std::max<std::uint16_t>(total, 1);
}

// done is the total reached so far, not an increment, and only the marks still lacking are
// written. The share is rounded to the nearest step: 5 of 10 over 31 marks is (5 * 31 * 2 + 10) /
// 20 = 16.
void BalkenSchritt(std::uint16_t done) {
  std::uint8_t& gemalt = gUtilt.balkenGemalt;
  auto gerundet = [&](std::uint32_t schritte) {
    return (static_cast<std::uint32_t>(done) * schritte * 2 + gUtilt.balkenTotal) / (2u * gUtilt.balkenTotal);
  };
  if (UmlautSatz == 2) {
    std::uint32_t n = gerundet(62);
    // Two steps share one cell: the first writes a half block, the second goes back and puts the
    // full block over it. A done so far above the total that n passes 62 paints nothing.
    while (gemalt < n && n <= 62) {
      if (gemalt % 2 == 0)
        TxWrite(CallerText, Text(1, static_cast<char>(221)));
      else
        TxWrite(CallerText, Text(1, ctl::BS) + static_cast<char>(219));
      ++gemalt;
    }
  } else {
    std::uint32_t n = gerundet(31);
    while (gemalt < n && n < 32) {
      TxWrite(CallerText, "#");
      ++gemalt;
    }
  }
}

void BalkenEnde() {
  // Fills up the marks still missing, so the closing label lands behind the last one even if the
  // steps stopped early.
  BalkenSchritt(gUtilt.balkenTotal);
  TxWrite(CallerText, "[ 100%");
  TxWriteLn(CallerText);
}

Text UmlautZeichen(char c) {
  static const char* const kZweier[7] = {"ae", "oe", "ue", "Ae", "Oe", "Ue", "ss"};
  std::size_t p = Umlaute437.find(c);
  // Only the first seven entries of Umlaute437 have a two-letter form here; other characters go
  // through unchanged.
  if (p == Text::npos || p >= 7) return Text(1, c);
  if (UmlautSatz == 0) return kZweier[p];
  return Text(1, UmlautCodes[UmlautSatz % kUmlautSatzCount][p]);
}

Text UmlautText(const Text& text) {
  Text r;
  for (char c : text) r += UmlautZeichen(c);
  return r;
}

void UtiltInit() {
  gUtilt = UtiltState{};
  InitModule("q7utilt");
  EmpfInit();
}

}  // namespace quor

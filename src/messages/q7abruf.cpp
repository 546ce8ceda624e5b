/*
 * Reads through the public messages in one run and shows those that match, non-stop or with a menu
 * after each that walks its comment chain. Abrufe fills one tAbruf and hands it on: Vorbereiten
 * asks the questions, Anfang places the base's cursor on the first message, Lesen steps from
 * there, and EndText tells the caller why nothing (more) came. The order matters, because stepping
 * depends on the cursor that Anfang leaves. The last-read number is saved at the end.
 */
#include "messages/q7abruf.h"

#include <algorithm>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7hilftxt.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "messages/q7anzeig.h"
#include "messages/q7empf.h"
#include "messages/q7msgein.h"
#include "messages/q7utilt.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

void Out(const Text& s) { TxWrite(CallerText, s); }
void Ln() { TxWriteLn(CallerText); }
// A text between line ends.
void Hinweis(const Text& s) {
  Ln();
  Out(s);
  Ln();
}

// Splits minutes counted from midnight: 605 gives 605 / 60 = 10 and 605 % 60 = 5, so "10:05".
Text Uhrzeit(std::uint16_t minuten) { return ZeroPad2(minuten / 60) + ":" + ZeroPad2(minuten % 60); }

// Keywords and search words compare upper-cased with the umlauts in two letters.
Text SuchForm(const Text& s, int maxLen) {
  // Upper-cased again after the replacement, so the form does not depend on the case of the
  // letters put in for an umlaut.
  Text r = UpCaseStr(s);
  DeUmlautIn(r, maxLen);
  return UpCaseStr(r);
}

// Numbers here are 32 bits wide but the base takes 16. The range test comes before the cast, which
// would otherwise turn 65537 into message 1.
tPar* ParNummer(std::int32_t n) {
  if (n < 1 || n > 0xFFFF) return nullptr;
  return GetParDir('A', 'N', static_cast<std::uint16_t>(n));
}

// True for a later day, or for the same day from the given minute on. With day 100 and minute 600,
// a message of day 100 at 600 is new, one at 599 is not, and one of day 101 at 0 is.
bool IstNeu(const tPar& p, std::int32_t tag, std::int32_t minuten) {
  const std::int32_t t = p.Tag;
  return t > tag || (t == tag && static_cast<std::int32_t>(p.Minuten.get()) >= minuten);
}

// The keyword in the search form (as SuchForm) through a table of every byte: the search reads
// every header of the base.
struct tSuchTabelle {
  char erst[256];
  char zweit[256];  // 0: one letter
  // Each byte is upper-cased first, so a small umlaut takes the same path as a capital one: both
  // "ä" and "Ä" end as 'A' in erst and 'E' in zweit.
  tSuchTabelle() {
    for (int b = 0; b < 256; ++b) {
      const unsigned char c = UpCaseChar(static_cast<unsigned char>(b));
      erst[b] = static_cast<char>(c);
      zweit[b] = 0;
      if (c == Cp(U'Ä')) erst[b] = 'A', zweit[b] = 'E';
      if (c == Cp(U'Ö')) erst[b] = 'O', zweit[b] = 'E';
      if (c == Cp(U'Ü')) erst[b] = 'U', zweit[b] = 'E';
      if (c == Cp(U'ß')) erst[b] = 'S', zweit[b] = 'S';
    }
  }
};

// The view points into the caller's buf and lives no longer than it. A character can grow to two,
// so 64 bytes hold a subject of up to 32 characters in the worst case.
std::string_view StichwortForm(const tPar& p, char (&buf)[64]) {
  static const tSuchTabelle tab;
  std::size_t n = 0;
  for (std::size_t k = 0; k < p.Betreff.size(); ++k) {
    const auto b = static_cast<unsigned char>(p.Betreff.s[k]);
    buf[n++] = tab.erst[b];
    if (tab.zweit[b] != 0) buf[n++] = tab.zweit[b];
  }
  return std::string_view(buf, n);
}

// Group runs compare the group and nothing else. Other runs also require the group to be in the
// caller's reader set; messages with a recipient of 0 or less pass without that test.
bool Trifft(const tAbruf& run, const tPar& p) {
  bool ja = true;
  if (run.modus == 'G') ja = p.Empfaenger == run.gruppe;
  if (run.modus == 'S') {
    char buf[64];
    ja = StichwortForm(p, buf).find(run.suchWort) != std::string_view::npos;
  }
  // With ausnahme set, a message asked for by number may lie outside the caller's chosen groups.
  // AllgMsgAnzeigen still tests the access right.
  if (ja && run.modus != 'G' && p.Empfaenger > 0 && !run.ausnahme)
    ja = p.Empfaenger <= kMaxGrup && InGrpSet(p.Empfaenger, AktUser->Leser);
  return ja;
}

// The questions before a run; false when the caller chose nothing.
bool Vorbereiten(tAbruf& run) {
  // With no last-read number yet, startNr stays 0 and Anfang searches by day and minute instead.
  if (run.modus == 'N' && AktUser->LetzteAllg > 0) run.startNr = AktUser->LetzteAllg + 1;
  if (run.modus == 'G') {
    if (!GruppeWaehlen(run.gruppe, false)) return false;
    run.label = "Gruppe " + GrupName(run.gruppe);
    char k = Auswahlfrage(run.label + ": (A)lle, (N)eue, ab (#)Nummer oder (D)atum");
    if (k == ctl::ESC) return false;
    // Ist tests modus and unterModus alike, so the date and number questions below also serve a
    // run inside a group.
    run.unterModus = k;
    Ln();
  }
  if (run.modus == 'S') {
    for (;;) {
      Text w = InputPrompt("Wonach wollen Sie suchen", 30);
      if (w == "?") {
        HilfeStichwortSuche();
        continue;
      }
      if (w.empty()) return false;
      // The word must have the same form as the subjects in StichwortForm, or find would miss it:
      // "für" becomes "FUER".
      run.suchWort = SuchForm(w, 30);
      break;
    }
    run.label = "Stichwort " + run.suchWort + " ";
    Ln();
  }
  if (run.Ist('D')) {
    DatumEingeben(run.datum, false);
    if (run.datum.empty()) return false;
    run.startTag = static_cast<std::int16_t>(ParseDate(run.datum));
  }
  if (run.Ist('#')) {
    run.startNr = InputMsgNumber('A');
    if (run.startNr == 0) return false;
    run.ausnahme = true;
  }
  return true;
}

// The first message of the run; none: the run goes to its end text.
tPar* Anfang(tAbruf& run) {
  // A start number the base cannot resolve leaves three outcomes: an empty base ends the run, a
  // mode other than N ends it behind the last message, and mode N checks whether the stored number
  // can be right.
  if (run.startNr != 0) {
    if (tPar* p = ParNummer(run.startNr)) return p;
    tPar* last = LastPar('A');
    if (last == nullptr) {
      run.ende = true;
      return nullptr;
    }
    run.aktNr = last->Nummer;
    if (run.modus != 'N') {
      run.ende = true;
      return nullptr;
    }
    // With 500 as last read, startNr is 501. If the last message is 500, nothing is new and the
    // run is over. If it is 120, the stored number lies beyond the base, so it is set to 0 and the
    // search below goes by day.
    if (run.startNr - 1 <= run.aktNr) return nullptr;
    TxWriteLn(CallLogText, "<Last " + IntToStr(run.startNr) + " -> 0>");
    run.startNr = 0;
    LetzteGelesenSichern(0);
  }
  if (run.Ist('D') || run.Ist('N')) {
    // Without the day table the search reads on from the cursor.
    ResPar('A');
    // Day 0 (no call before) finds nothing by day: every message is later than it.
    tPar* p = run.startTag > 0 ? GetParDir('A', 'D', static_cast<std::uint16_t>(run.startTag))
                               : NextPar();
    if (run.Ist('N')) {
      // Just the minutes are needed from this call, since the day is already in run.startTag.
      // Messages of that day from before the minute are skipped.
      std::int16_t tag = 0, minuten = 0;
      DialogHooks.neuSeit(tag, minuten);
      while (p != nullptr && !IstNeu(*p, static_cast<std::uint16_t>(run.startTag), minuten))
        p = NextPar();
    }
    return p;
  }
  ResPar('A');
  return NextPar();
}

// The menu looks up other messages of the base, so the run's own message is looked up again before
// Lesen steps on. If the base answers with another number, both numbers go to the call log.
void Nachpositionieren(const tAbruf& run) {
  tPar* p = GetParDir('A', 'N', run.aktNr);
  if (p == nullptr || p->Nummer == run.aktNr) return;
  TxWrite(CallLogText, Text(1, ctl::BEL));
  TxWriteLn(CallLogText);
  TxWriteLn(CallLogText, IntToStr(p->Nummer) + "<>" + IntToStr(run.aktNr) + ": " + p->Betreff.str() +
                             " " + DateText(p->Tag) + ",  " + Uhrzeit(p->Minuten));
}

void Lesen(tAbruf& run, tPar* p) {
  while (p != nullptr) {
    // A copy, so the message stays the same through the lookups that the menu makes.
    const tPar m = *p;
    if (Trifft(run, m)) {
      const bool shown = AllgMsgAnzeigen(&m, run.dialog);
      run.gezeigt = run.gezeigt || shown;
      run.akt = m;
      // Set even when the message could not be shown, so the run's number moves past messages
      // refused to the caller.
      run.aktNr = m.Nummer;
      if (shown && run.dialog) {
        switch (Dialog(m, run)) {
          case 'F': run.stop = true; break;
          case 'N': run.rueckwaerts = false; break;
          case 'L': run.rueckwaerts = true; break;
          default: break;
        }
        Nachpositionieren(run);
      }
      // Going back does not lower the number: after 10, 11 and back to 10 it stays 11. A message
      // broken off with AbortFlag is not counted.
      if (!AbortFlag) run.startNr = std::max<std::int32_t>(run.startNr, run.aktNr);
    }
    // The exception holds for the first message alone; from the second on the reader set applies
    // again.
    run.ausnahme = false;
    if (AbortFlag || run.stop) return;
    p = run.rueckwaerts ? PrevPar() : NextPar();
    // Running off either end leaves p null, which ends the loop, and records which end it was for
    // EndText.
    if (p == nullptr) (run.rueckwaerts ? run.anfang : run.ende) = true;
  }
}

// Silent after a non-stop run that showed something, and after an abort or (F). If number 999 is
// asked for and the last message is 40, the text is "Keine Mitteilung nach #40."
void EndText(const tAbruf& run) {
  if (run.gezeigt && !(run.dialog && (run.anfang || run.ende))) return;
  if (AbortFlag || run.stop) return;
  Text s = "Keine ";
  if (run.gezeigt)
    s += run.ende ? "nächste "_cp : "frühere "_cp;
  else if (run.Ist('N'))
    s += "neue ";
  s += "Mitteilung";
  if (run.modus == 'G') s += " in der Gruppe " + GrupName(run.gruppe);
  if (run.modus == '#') {
    if (run.anfang) s += " vor";
    else if (run.ende) s += " nach";
    s += " #" + IntToStr(run.aktNr);
  }
  if (run.modus == 'S') s += " mit dem Stichwort " + run.suchWort;
  if (run.Ist('D') && !run.anfang && !run.ende)
    s += " seit " + WeekdayAbbr(static_cast<std::uint16_t>(run.startTag)) + ", dem " + run.datum;
  Out(s + ".");
  Ln();
}

// A move of the menu to message n: true when it became the current one.
bool Gehe(std::uint16_t n, std::uint16_t passStart, tPar& akt) {
  // akt changes to the target only when that exists and the caller may read its group. If it does
  // not exist, the current message is read afresh.
  tPar* p = GetPar('A', n);
  if (p == nullptr) {
    if (tPar* q = GetPar('A', passStart)) akt = *q;
    Ln();
    return false;
  }
  if (!GrupAccess(*AktUser, p->Empfaenger, 2)) {
    Hinweis("Zugriff auf die Kommentar-Gruppe nicht möglich"_cp);
    return false;
  }
  akt = *p;
  return true;
}

// The letters in brackets are the keys Auswahlfrage accepts, so leaving out (Q) also disables it.
// A new entry here needs its case in Dialog.
Text DialogFrage(const tAbruf& run) {
  Text s = "Dialog " + run.label + ": (K)ommentieren ";
  if (!DialogHooks.editorName().empty() && !OnLine) s += "(Q)uote ";
  return s + "(N)ächste (L)etzte (A)nsehen "_cp +
         "(-)Frage (+)Antwort (<)links (>)rechts (0)Einstieg (F)ertig";
}

}  // namespace

// Nothing to reset, because the state of a run lives in the tAbruf of Abrufe.
void AbrufInit() {}

// The number goes into the stored record and into AktUser. Both are needed: later runs of the same
// call read AktUser, and a caller without a positive number has no other place for it.
void LetzteGelesenSichern(std::uint16_t n) {
  const std::int16_t nr = DialogHooks.aktUserNr();
  if (nr > 0) {
    if (tBen* b = GetULD(nr)) {
      b->LetzteAllg = n;
      PutUL();
    }
  }
  if (AktUser != nullptr) AktUser->LetzteAllg = n;
}

// Repeats the question until (N), (L) or (F), with ESC counting as (F). The chain keys move akt, a
// local copy, so the run's own message is untouched; einstieg keeps its number for the way back
// with (0).
char Dialog(const tPar& par, const tAbruf& run) {
  StatusHalter status("Dialog");
  const std::uint16_t einstieg = par.Nummer;
  tPar akt = par;
  const Text frage = DialogFrage(run);
  for (;;) {
    char key = Auswahlfrage(frage);
    // A flag left over from a text broken off would cut the next text before its first character,
    // or end the run in Lesen, which tests AbortFlag after the menu.
    BreakFlag = 0;
    AbortFlag = 0;
    if (key == ctl::ESC) key = 'F';
    if (key == 'N' || key == 'L' || key == 'F') return key;
    const std::uint16_t passStart = akt.Nummer;
    bool zeigen = false;
    // A link of 0 means there is no such neighbour and gives the text; any other number is tried
    // through Gehe, which decides whether the message is shown.
    auto gehe = [&](std::uint16_t n, const Text& keiner) {
      if (n == 0) Hinweis(keiner);
      else zeigen = Gehe(n, passStart, akt);
    };
    switch (key) {
      case 'A':
        zeigen = true;
        break;
      case 'K':
      case 'Q':
        if (DialogHooks.nurEingetragene()) {
          Kommentieren(akt, key == 'Q');
          // Read again so that the chain keys work with the links as stored after the comment.
          if (tPar* p = GetPar('A', akt.Nummer)) akt = *p;
          Ln();
          MsgNummerZeile(akt, true);
          Ln();
          Ln();
        }
        break;
      case '<':
        gehe(akt.VorherGeschwister, "Weitere Antworten gibt's nicht.");
        break;
      case '>':
        gehe(akt.NachGeschwister, "Weitere Antworten gibt's nicht.");
        break;
      case '-':
        // A reference id without a local predecessor means that the message is an answer, but to
        // one that this base does not hold.
        gehe(akt.Vorgaenger, akt.BezugId.Box != 0 ? "Die kommentierte Mitteilung ist leider nicht da."
                                                  : "Diese Mitteilung ist keine Antwort.");
        break;
      case '+':
        gehe(akt.ErsteAntwort, "Zu dieser Mitteilung gibt's keine Antwort.");
        break;
      case '0':
        if (akt.Nummer == einstieg) {
          Ln();
          Out("Nach \"Rumhangeln\" im Dialog kommen sie mit (0) wieder zu");
          Ln();
          Out("der Msg zurück, die Ihr Einstieg in den Dialog war."_cp);
          Ln();
        } else if (tPar* p = GetPar('A', einstieg)) {
          akt = *p;
          zeigen = true;
        } else {
          Ln();
        }
        break;
      default:
        Ln();
        break;
    }
    if (!zeigen) continue;
    AllgMsgAnzeigen(&akt, true);
    if (akt.VorherGeschwister != 0 || akt.NachGeschwister != 0) {
      Text s = "- Weitere Antwort(en) mit ";
      if (akt.VorherGeschwister != 0) s += "(<)";
      if (akt.VorherGeschwister != 0 && akt.NachGeschwister != 0) s += " und ";
      if (akt.NachGeschwister != 0) s += "(>)";
      Out(s + " -");
      Ln();
      Ln();
    }
  }
}

void Abrufe(char mode, bool dialog) {
  StatusHalter status("Abrufe");
  if (AktUser == nullptr) return;
  tAbruf run;
  run.modus = mode;
  run.dialog = dialog;
  std::int16_t minuten = 0;
  // Mode N needs the day in startTag; Anfang fetches the minutes itself.
  DialogHooks.neuSeit(run.startTag, minuten);
  Ln();
  if (Vorbereiten(run)) {
    Lesen(run, Anfang(run));
    EndText(run);
  }
  // Cleared after EndText, which still needs it to stay silent after an abort.
  AbortFlag = 0;
  // Group and keyword runs pass over messages the caller has not seen, so they must not move the
  // last-read number.
  const bool merkt = run.modus == 'A' || run.modus == '#' || run.modus == 'D' || run.modus == 'N';
  // The number moves forward only, and only when something was shown: startNr may still be a
  // number that was merely typed in.
  if (merkt && run.gezeigt && run.startNr > AktUser->LetzteAllg)
    LetzteGelesenSichern(static_cast<std::uint16_t>(run.startNr));
}

}  // namespace quor

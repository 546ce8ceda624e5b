/*
 * Runs three sub-dialogues on the user record that the data editor hands in by reference: which
 * groups are read, the mark of the last read public message, and the packer, protocol and
 * file-area switches. The group dialogue builds the set of readable groups once, lists them, and
 * then loops over typed commands or names that end in changes to rec.Leser. The read-mark dialogue
 * changes no field of the record but returns a number as text, which the editor checks against its
 * own limit. Changes to the record stay in the editor's copy until it stores them, while resetting
 * personal messages writes to the message directory at once.
 */
#include "services/q7usrdlg.h"

#include <algorithm>
#include <cstdint>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "files/q7packer.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7hilftxt.h"
#include "line/q7menu.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"

namespace quor {

namespace {

constexpr char kClearScreen = 18;
const Text DQ = "\"";
// The answer "no change" of LeseMarkeDialog; the editor compares the result with exactly this
// one-character text.
const Text kEsc(1, ctl::ESC);

void Out(const Text& s) { TxWrite(CallerText, s); }
void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }

void Weiter() {
  Out("- Weiter mit Leertaste -");
  CallerReadKey();
}

// Compares numbers and not addresses, because the editor works on a copy of the record.
bool EigenerSatz(const tBen& rec) { return AktUser != nullptr && AktUser->Nummer == rec.Nummer; }

// The group taken for a typed name: an equal name at once, else the caller decides for each group
// whose name begins with the text, in name order. -1 when none was taken.
std::int16_t GruppeSuchen(const Set512& lesbar, const Text& text) {
  // The star makes it a search for beginnings. The cut to 40 drops the star when the normalized
  // name already fills 40 characters, and then the whole name has to match.
  const Text muster = LeftStr(NormalizedName(text) + "*", 40);
  for (int i = 1; i <= MaxGrup; ++i) {
    const std::int16_t g = GrupSort[i];
    if (!lesbar.test(static_cast<std::size_t>(g)) || !WildcardMatch(muster, GrupTab[g].NormName)) continue;
    // The question is asked only when the names are not the same; the first "yes" ends the search,
    // and a "no" goes on to the next match.
    if (SameName(GrupTab[g].Name, text) || FrageJN(GrupTab[g].Name)) return g;
  }
  return -1;
}

void GruppeSchalten(tBen& rec, std::int16_t g, bool sysop, bool& geaendert) {
  const Text& name = GrupTab[g].Name;
  const bool an = InGrpSet(g, rec.Leser);
  const char k = Auswahlfrage("Gruppe " + name + " <Lesen z.Zt. " + (an ? "an>" : "aus>") +
                              ": (L)esen, (N)icht lesen, (T)oggeln");
  if (k == ctl::ESC) {
    Out("Gruppe " + name + ": ");
    Zeile();
    Zeile("nicht geändert"_cp);
    return;
  }
  // T on a group that is already read falls through to the branches below, just like N, so the
  // test for compulsory groups covers both ways of dropping one.
  if (k == 'L' || (k == 'T' && !an)) {
    InclGrpSet(g, rec.Leser);
  } else if (GrupTab[g].Pflicht && !sysop) {
    Zeile("Diese Gruppe können Sie nicht abbestellen!"_cp);
  } else {
    ExclGrpSet(g, rec.Leser);
  }
  geaendert = true;
  Zeile(name + " wird jetzt " + (InGrpSet(g, rec.Leser) ? "" : "nicht mehr ") + "angezeigt");
}

// The smallest number over the groups of the X-th newest message of each read group (its oldest
// when it has fewer); 65535 when no read group has one.
std::uint16_t LetzteXProGruppe(const tBen& rec, std::uint16_t x) {
  static_assert(kMaxGrup + 1 == 512);
  // Both arrays are indexed by the group number itself. With x = 2, a group holding 90, 80 and 70
  // notes 80, a group holding only 40 notes 40, and the result is 40.
  std::uint16_t zahl[kMaxGrup + 1] = {}, notiert[kMaxGrup + 1] = {};
  tPar* p = LastPar('A');
  const std::uint16_t total = p != nullptr ? p->Nummer.get() : 0;
  BalkenStart("Mitteilungen", total);
  std::uint16_t schritt = 0;
  for (; p != nullptr; p = PrevPar()) {
    BalkenSchritt(++schritt);
    const std::int16_t g = p->Empfaenger;
    // The range test has to stand before any use of g as an index.
    if (!ParOk(p) || g < 0 || g > kMaxGrup || !InGrpSet(g, rec.Leser)) continue;
    // Messages come newest first, so each hit up to the X-th overwrites the note with an older
    // number; later hits only raise the count.
    if (++zahl[g] <= x) notiert[g] = p->Nummer;
  }
  BalkenEnde();
  Zeile();
  // Groups without a message are left out below, as their note of 0 would pull the minimum down to
  // 0. If none has a message, 65535 stays.
  std::uint16_t r = 65535;
  for (int g = 0; g <= kMaxGrup; ++g)
    if (zahl[g] > 0) r = std::min(r, notiert[g]);
  return r;
}

void PMsUngelesen(const tBen& rec) {
  Zeile("ACHTUNG! Mit dieser Funktion können Sie *alle* in der QUOR an Sie ge-"_cp);
  Zeile("speicherten PMs auf " + DQ + "Ungelesen" + DQ + " setzen, so daß sie Ihnen beim nächsten"_cp);
  Zeile("QuorTausch wieder übertragen werden."_cp);
  if (!FrageJN("Wirklich *alle* PMs auf " + DQ + "Ungelesen" + DQ + " setzen")) return;
  tPar* last = LastPar('P');
  BalkenStart("Mitteilungen", last != nullptr ? last->Nummer.get() : 0);
  // Comes after LastPar, because LastPar moves the directory position from which the calls without
  // arguments go on.
  ResPar('P');
  for (tPar* p = NextPar(); p != nullptr; p = NextPar()) {
    if (p->Nummer % 10 == 0) BalkenSchritt(p->Nummer);
    if (ParOk(p) && p->Empfaenger == rec.Nummer) {
      // Goes out through PutPar message by message, so declining to save in the editor later does
      // not take it back.
      p->Zustand = 'N';
      PutPar(*p, 1);
    }
  }
  BalkenEnde();
  Zeile();
}

}  // namespace

Set512 LesbareGruppen(const tBen& rec) {
  Set512 s;
  for (std::int16_t g = 1; g <= MaxGrup; ++g)
    if (GrupAccess(rec, g, 2)) s.set(static_cast<std::size_t>(g));
  return s;
}

void GruppenListe(const tBen& rec, const Set512& lesbar, char mode, const Text& maske) {
  const Text m = NormalizedName(maske);
  if (FieldInputMode) Out(Text(1, kClearScreen));
  else Zeile();
  Zeile("Gruppenverwaltung:");
  Zeile();
  Zeile("Im folgenden sehen Sie eine Aufstellung aller Gruppen, die " +
        (EigenerSatz(rec) ? Text("Ihnen") : NameCase(rec.Vorname.str() + " " + rec.Nachname.str())) +
        " für den automatischen Abruf zur Verfügung stehen."_cp);
  Zeile("Die mit " + DQ + "O" + DQ + " markierten Gruppen sind öffentlich. Bei den mit "_cp + DQ + "M" + DQ);
  Zeile("markierten Gruppen besteht eine Mitgliedschaft. Die mit " + DQ + "*" + DQ + " markierten");
  Zeile("Gruppen werden z.Zt. automatisch beim Abrufen der neuen Mitteilungen an-");
  Zeile("gezeigt.");
  if (m != "*") Zeile("Es werden nur Gruppen angezeigt, die auf die Maske " + m + " passen.");
  if (mode == '+' || mode == '-')
    Zeile(Text("Es werden ") + (mode == '+' ? "nur die BESTELLTEN" : "nur die NICHT BESTELLTEN") +
          " Gruppen angezeigt");
  // An abort or break by the caller ends the list early; the flags are not reset here.
  for (int i = 1; i <= MaxGrup && AbortFlag == 0 && BreakFlag == 0; ++i) {
    const std::int16_t g = GrupSort[i];
    if (!lesbar.test(static_cast<std::size_t>(g)) || !WildcardMatch(m, GrupTab[g].NormName)) continue;
    const bool liest = InGrpSet(g, rec.Leser);
    if ((mode == '+' && !liest) || (mode == '-' && liest)) continue;
    // Three marks stand before each name: "OM*" is a public group with membership that is read,
    // "-M " a non-public one with membership that is not.
    Text z;
    z += GrupTab[g].Oefftl ? 'O' : '-';
    z += InGrpSet(g, rec.Mitglied) ? 'M' : '-';
    z += liest ? '*' : ' ';
    Zeile(z + " " + PadRight(GrupTab[g].Name, 41));
  }
  Zeile();
  Zeile();
  Zeile("Ändern : Namen der Gruppe eingeben, <cr> = Ende, "_cp + DQ + "L" + DQ + " = Liste, " + DQ + "?" +
        DQ + " = Hilfe.");
}

void GruppenDialog(tBen& rec, bool sysop, bool& geaendert) {
  // Computed once for the whole dialogue. When it is empty, the loop below is never entered and
  // only the list's texts appear.
  const Set512 lesbar = LesbareGruppen(rec);
  GruppenListe(rec, lesbar, '+', "*");
  while (!lesbar.none()) {
    const Text s = InputPrompt("Gruppe", 40);
    if (s.empty()) {
      Out("Gruppe : ");
      Zeile();
      break;
    }
    if (s == "?") {
      HilfeGruppen(true);
    } else if (s == "L") {
      GruppenListe(rec, lesbar, 'L', "*");
    } else if (s.size() >= 2 && s[1] == ':' && (s[0] == 'L' || s[0] == '+' || s[0] == '-')) {
      // "+:PC*" lists the read groups matching PC*; "-:" has an empty mask and lists all groups
      // not read.
      const Text maske = s.substr(2);
      GruppenListe(rec, lesbar, s[0], maske.empty() ? Text("*") : maske);
    } else if (s == "*-") {
      if (FrageJN("Wirklich ALLE Gruppen abbestellen")) {
        // Keeps compulsory groups even for a sysop, who has to drop those one by one by name.
        for (std::int16_t g = 1; g <= MaxGrup; ++g)
          if (!GrupTab[g].Pflicht) ExclGrpSet(g, rec.Leser);
        geaendert = true;
      }
    } else {
      // The questions asked while searching and switching run with field input off. The old value
      // must come back, since the end of this dialogue and the editor's redraw both test it.
      const bool feld = FieldInputMode;
      FieldInputMode = false;
      const std::int16_t g = GruppeSuchen(lesbar, s);
      if (g >= 0) {
        GruppeSchalten(rec, g, sysop, geaendert);
      } else {
        Out("Gruppe " + s + ": ");
        Zeile();
        Zeile("nicht gefunden\a");
      }
      FieldInputMode = feld;
    }
  }
  // Holds the output until a key is pressed, because the editor then draws its form over it.
  if (FieldInputMode) Weiter();
}

Text LeseMarkeDialog(tBen& rec) {
  switch (Auswahlfrage("Mitt.-Nr. setzen: (#)Nummer/Id, ab (D)atum, (L)etzte X Mitt., (P)ers.")) {
    case '#':
      return IntToStr(InputMsgNumber('A'));
    case 'D': {
      Text d;
      DatumEingeben(d, false);
      if (d.empty()) return kEsc;
      // Positions on the given day; the loop then passes over invalid entries to the first valid
      // one.
      tPar* p = GetParDir('A', 'D', ParseDate(d));
      while (p != nullptr && !ParOk(p)) p = NextPar();
      if (p != nullptr) return IntToStr(p->Nummer);
      // Nothing valid from that day on: everything counts as read.
      tPar* last = LastPar('A');
      return IntToStr(last != nullptr ? last->Nummer.get() : 0);
    }
    case 'L': {
      const std::uint16_t x = InputWord("Wieviele Mitteilungen mindestens pro Gruppe", 0);
      if (x == 0) return kEsc;
      return IntToStr(LetzteXProGruppe(rec, x));
    }
    case 'P':
      if (DialogHooks.nurEingetragene()) PMsUngelesen(rec);
      // The personal messages have their own state, so the public mark stays as it is.
      return kEsc;
    default:
      return kEsc;
  }
}

void ProgrammteilEinstellungen(tBen& rec, bool& geaendert) {
  const std::uint8_t hilfe = MenueHilfe;
  // Level 1 is the full menu text, needed here because the current values are part of the item
  // texts. The caller's level is restored on leaving.
  MenueHilfe = 1;
  for (;;) {
    const std::uint8_t pi = PackerIndex(rec.Packer);
    const Text packer = pi > 0 && pi <= kMaxPacker ? StripParens(Packers[pi].Name) : Text("keiner");
    const int k = ProtIndex(rec.Protokoll);
    Text prot = "keines";
    if (k > 0) prot = StripParens(Protokolle[k].Name) + (Protokolle[k].NameMitModem ? "-Modem" : "");
    // In Schalter, bit value 1 turns the question before deleting off and bit value 2 turns
    // tagging on. From 1, pressing T gives 3: tagging on, still no question.
    const tMenu m{"Programmteil-Einstellungen",
                  "(P)acker für Filelisten:   "_cp + packer,
                  "(D)efault-Protokoll:       " + prot,
                  "(T)aggen ist:              " + Text(rec.Schalter & 2 ? "an" : "aus"),
                  "Nachfragen beim (L)öschen: "_cp + (rec.Schalter & 1 ? "nein" : "ja"),
                  "(Z)urück"_cp};
    const char key = MenueAuswahl(m);
    if (key == 'Z') break;
    geaendert = true;
    if (key == 'P') {
      // 0 means no packer and a negative result keeps the old one. The record stores the packer's
      // Select and not its index; PackerIndex turns it back for display.
      const int i = PackerWahl('N');
      if (i == 0) rec.Packer = 0;
      else if (i > 0) rec.Packer = Packers[i].Select;
    } else if (key == 'D') {
      // K clears the protocol; another letter is stored only if ProtIndex knows it, so an
      // abandoned choice changes nothing.
      const char c = ProtokollWahl('N');
      if (c == 'K') rec.Protokoll = 0;
      else if (ProtIndex(c) > 0) rec.Protokoll = c;
    } else if (key == 'L') {
      rec.Schalter = static_cast<std::uint8_t>(rec.Schalter ^ 1);
    } else if (key == 'T') {
      rec.Schalter = static_cast<std::uint8_t>(rec.Schalter ^ 2);
    }
  }
  MenueHilfe = hilfe;
}

}  // namespace quor

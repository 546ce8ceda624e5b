/*
 * Edits one user record on a private copy, either as a full-screen form or, without terminal
 * emulation, line by line. BenutzerDatenEditor picks the record and the mode, Editieren turns keys
 * into field numbers and calls FeldEditieren, and Abschluss decides whether the copy goes to the
 * user file, into the running call, or nowhere. The field number ties everything together: the
 * same index selects the table entry, the displayed value, the edit step, the help text and the
 * bit in the masks of shown and editable fields. UsrEdInit has to run first, since it derives the
 * hot keys and the prompt row from the labels. The field table with its current values is shared
 * by all runs, while the rest of the state lives in Lauf.
 */
#include "services/q7usred.h"

#include <sodium.h>

#include <bitset>
#include <cstring>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "line/q7devio.h"
#include "line/q7hilftxt.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "services/q7usrdlg.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

constexpr char kClearEos = 16, kClearScreen = 18, kTitelAn = 28, kTitelAus = 29;
const Text DQ = "\"";
const Text kBell(1, ctl::BEL);
// Always eight characters, whatever the length of the password.
const Text kVerdeckt = "XXXXXXXX";

// The position in the table is the field number. A new field also needs its case in WertBilden,
// FeldEditieren and Hilfe and its place in the masks of Editieren. Entries must be ordered by row
// and then by column, because line mode can only write forwards. For text fields breite also
// limits how many characters are read.
struct tFeldDef {
  std::uint8_t zeile, labelSpalte;
  const char* label;
  std::uint8_t wertSpalte, breite;
};
// Labels in UTF-8; the table is made CP437 when the module starts.
constexpr tFeldDef kFelder[kEdFelder] = {
    {1, 1, "", 78, 0},
    {3, 1, "(N)achname:", 16, 25},
    {3, 42, "User-Nummer:", 59, 6},
    {4, 1, "(V)orname:", 16, 15},
    {4, 42, "(=) Userstatus:", 59, 20},
    {5, 1, "Ges(C)hlecht:", 16, 10},
    {5, 42, "(+) Promi:", 59, 10},
    {6, 1, "(A)lter:", 16, 3},
    {6, 42, "($) bezahlt am:", 59, 15},
    {7, 1, "(P)LZ:", 16, 8},
    {7, 42, "Anrufe gesamt:", 59, 5},
    {8, 1, "(O)rt:", 16, 20},
    {8, 42, "User seit:", 59, 8},
    {9, 1, "(S)traße:", 16, 20},
    {9, 42, "letzter Anruf:", 59, 18},
    {10, 1, "Tele(F)on:", 16, 20},
    {10, 42, "letzte Änderung", 59, 18},
    {11, 1, "(B)etr.system:", 16, 10},
    {11, 42, "(#) gelesen:", 59, 5},
    {11, 65, "von", 69, 5},
    {12, 1, "(*) Password:", 16, 8},
    {12, 42, "(U)mlaute:", 59, 10},
    {13, 1, "(M)enü-Hilfe:", 16, 15},
    {13, 42, "(T)erminal:", 59, 18},
    {14, 1, "Z(E)itanzeige:", 16, 15},
    {14, 42, "(Z)eilenzahl:", 59, 12},
    {15, 1, "Tel.(K)osten:", 16, 18},
    {15, 42, "Zeilen(L)änge:", 59, 13},
    {16, 1, "(<) Backspace:", 16, 15},
    {16, 42, "As(Y)nc-Tausch:", 59, 4},
    {17, 1, "(:) Fachtitel:", 16, 30},
    {18, 1, "Userl(I)ste:", 16, 4},
    {19, 1, "(G)ruppenauswahl für Tausch-Abruf", 42, 0},
    {19, 42, "P(R)ogrammteil-Einstellungen", 78, 0},
};

using tFeldSet = std::bitset<kEdFelder>;

// Both ends of a range are included: {{0, 1}, {21, 28}} sets 0, 1 and 21 to 28, and a single field
// is written {k, k}. A number beyond the table makes bitset::set throw.
tFeldSet Felder(std::initializer_list<std::pair<int, int>> bereiche) {
  tFeldSet s;
  for (auto [a, b] : bereiche)
    for (int k = a; k <= b; ++k) s.set(static_cast<std::size_t>(k));
  return s;
}

// The table in its working form. The labels are converted because CP437 has one byte per
// character, so that positions and lengths in a label count as columns. SelChar and the final
// status row are filled in by UsrEdTabelle.
struct UsrEdState {
  tEdFeld felder[kEdFelder];
  std::uint8_t statusZeile = 20;
  UsrEdState() {
    for (int k = 0; k < kEdFelder; ++k) {
      const tFeldDef& d = kFelder[k];
      felder[k] = tEdFeld{d.zeile, d.labelSpalte, Utf8ToCp437(d.label), d.wertSpalte, Text(), d.breite, 0};
    }
  }
};
UsrEdState gEd;

void Out(const Text& s) { TxWrite(CallerText, s); }
void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }

// A fault of the field table: on the program's own screen, then the end.
[[noreturn]] void EdFatal(const Text& s) {
  TxWriteLn(LocalText);
  TxWriteLn(LocalText, "UserDatenEditor-Fataler Fehler: " + s);
  TxWriteLn(LocalText);
  EndProgram(255);
}

void Weiter() {
  Out("- Weiter mit Leertaste -");
  CallerReadKey();
}

// The label without its hot-key parentheses.
Text OhneKlammern(Text s) {
  // Removes only the first of each bracket and leaves the letter's case alone: "Tele(F)on:"
  // becomes "TeleFon:".
  std::size_t p = s.find('(');
  if (p != Text::npos) s.erase(p, 1);
  p = s.find(')');
  if (p != Text::npos) s.erase(p, 1);
  return s;
}

// Takes minutes since midnight: 605 gives "10:05".
Text Uhrzeit(std::uint16_t minuten) { return ZeroPad2(minuten / 60) + ":" + ZeroPad2(minuten % 60); }

// One editing run.
struct Lauf {
  // The working copy. Field edits stay in it until Abschluss; leaving by abort drops them.
  tBen rec{};
  // 0 is a caller without a stored record, 1 a user on his own record, 2 a sysop on any record.
  int mode = 1;
  // neu means the record was already appended to the file by NeuerUser. hilfe makes the next field
  // key explain the field instead of editing it. abbruch makes Abschluss ask and store nothing.
  bool geaendert = false, neu = false, hilfe = false, abbruch = false;
  // The highest public message number when editing began; it is the upper limit for the read mark
  // and is displayed as field 19.
  std::uint16_t letzteAllg = 0;
  std::uint8_t zeile = 0, spalte = 1;  // where line mode stands
  // A field that is only in gezeigt appears without a marked hot key, and its key is refused.
  tFeldSet gezeigt, editierbar;
  Text erstPassword;  // shown once to the sysop who created the user, kept nowhere else

  // Wipes the plain text before the string gives up its memory; sodium_memzero is not optimised
  // away as a plain memset could be.
  ~Lauf() { sodium_memzero(erstPassword.data(), erstPassword.size()); }

  // Reads the global each time, so SetEmulation in Abschluss can still switch the manner of output
  // during a run.
  bool Form() const { return EmulationAktiv; }
  // By number, since rec is a copy and never the same object as *AktUser.
  bool Eigener() const { return AktUser != nullptr && AktUser->Nummer == rec.Nummer; }
  tEdFeld& F(int k) { return EdFelder[k]; }

  // In form mode it also clears everything below, so that remains of an earlier question or help
  // text disappear. Prompts therefore call it before they write.
  void StatusZeile() {
    if (Form()) Out(CursorPosCode(1, gEd.statusZeile) + Text(1, kClearEos));
    else Zeile();
  }
  // Without an umlaut set the text is measured after DeUmlaut, so that line mode counts the
  // columns the caller really sees.
  std::size_t Laenge(const Text& s) const { return UmlautSatz == 0 ? DeUmlaut(s).size() : s.size(); }

  void WertBilden(int k);
  void Zeige(int k);
  void ZeigeAlles(bool frueherStopp);
  void ZeigeWert(int k);
  void Editieren();
  void FeldEditieren(int k);
  bool EinTaste(int k);
  bool TextFeld(int k, Text& wert, std::size_t max, bool gross);
  void NamenFeld(int k);
  void ZahlFeld(int k);
  void Betriebssystem();
  void PasswordDialog();
  void Hilfe(int k);
  void Abschluss();
};

// Only fills the value in the shared table and prints nothing; Zeige and ZeigeWert call it right
// before output, so they show the current state of rec.
void Lauf::WertBilden(int k) {
  Text& w = F(k).Wert;
  const tBen& r = rec;
  switch (k) {
    case 0: w = Text(1, kTitelAn) + "*** D.E.Z.A. (Nihilistischer User-Daten-Editor) V 1.5 ***" + kTitelAus; break;
    // Number 0 belongs to a caller without a stored record, whose name fields are not shown.
    case 1: w = r.Nummer == 0 ? Text("Gast") : NameCase(r.Nachname.str()); break;
    case 2: w = IntToStr(r.Nummer); break;
    case 3: w = NameCase(r.Vorname.str()); break;
    case 4:
      switch (r.Status) {
        case 'N': w = "Normal"; break;
        case 'S': w = "SysOp"; break;
        case 'X': w = "Gelöscht"_cp; break;
        case 'P': w = "Programmteilwart"; break;
        default: break;
      }
      break;
    case 5: w = r.Geschlecht == 'W' ? "Weiblein" : r.Geschlecht == 'P' ? "Programm" : "Männlein"_cp; break;
    case 6: w = r.Promi == 1 ? "wie User" : r.Promi == 2 ? "wie Zahler" : "kein Promi"; break;
    case 7: w = r.Alter == 0 ? Text("--") : IntToStr(r.Alter); break;
    // The date counts only together with the flag, as FeldEditieren clears Zahler but leaves
    // ZahlTag standing.
    case 8: w = r.Zahler ? DateText(r.ZahlTag) : Text("(nicht bezahlt)"); break;
    case 9: w = r.PLZ.empty() ? Text("--------") : r.PLZ.str(); break;
    case 10: w = IntToStr(r.Anrufe); break;
    case 11: w = NameCase(r.Ort.str()); break;
    case 12: w = DateText(r.ErsterAnruf); break;
    case 13: w = NameCase(r.Strasse.str()); break;
    case 14: w = DateText(r.LetzterAnruf) + ", " + Uhrzeit(r.LetzteMinute) + ":" + ZeroPad2(r.LetzteSekunde); break;
    case 15: w = r.Telefon.str(); break;
    case 16: w = DateText(r.Geaendert); break;
    case 17: w = r.Rechner.str(); break;
    case 18: w = IntToStr(r.LetzteAllg); break;
    case 19: w = IntToStr(letzteAllg); break;
    case 20: w = kVerdeckt; break;
    case 21: w = UmlautSatzName(r.UmlautSatz); break;
    case 22:
      if (r.MenueHilfe == 2) w = "keine Hilfe";
      else if (r.MenueHilfe == 1) w = "ausführlich"_cp;
      else if (r.MenueHilfe == 0) w = "nur Buchstaben";
      break;
    case 23: w = EmulationName(r.Terminal); break;
    case 24: w = r.RestzeitAnzeigen ? "Restzeit" : "Verbindungszeit"; break;
    case 25: w = r.Seitenlaenge == 0 ? Text("kein Paging") : IntToStr(r.Seitenlaenge); break;
    case 26: w = r.GebuehrAnzeigen ? "anzeigen" : "nicht anzeigen"; break;
    case 27: w = r.Zeilenlaenge == 0 ? Text("kein Umbruch") : IntToStr(r.Zeilenlaenge); break;
    case 28:
      if (r.BackspaceLoescht.v == 1) w = "Deleting";
      else if (r.BackspaceLoescht.v == 0) w = "Non-Deleting";
      break;
    case 29: w = r.AsyncTausch ? "Ja" : "Nein"; break;
    case 30: w = r.Fachtitel.str(); break;
    case 31: w = r.Versteckt ? "Nein" : "Ja"; break;
    default: w.clear(); break;
  }
  // Keeps values within the form's columns; the title line is longer and exempt.
  if (w.size() > 30 && k != 0) w.resize(30);
}

// Prints label and value of one field. The form places both with cursor codes; line mode reaches
// the columns with blanks and keeps its position in zeile and spalte. Field 0 has to come first in
// a full display, because it clears the screen or sets that position.
void Lauf::Zeige(int k) {
  if (!gezeigt.test(static_cast<std::size_t>(k))) return;
  WertBilden(k);
  const tEdFeld& f = F(k);
  const bool edit = editierbar.test(static_cast<std::size_t>(k));
  const Text label = edit ? MarkHotkeys(f.Label) : OhneKlammern(f.Label);
  if (Form()) {
    if (k == 0) Out(Text(1, kClearScreen) + f.Wert);
    else Out(CursorPosCode(f.LabelSpalte, f.Zeile) + label + CursorPosCode(f.WertSpalte, f.Zeile) + f.Wert);
    return;
  }
  if (k == 0) {
    Zeile();
    Zeile();
    Out(f.Wert);
    zeile = f.Zeile;
    // The two title codes are characters of the text but take no column, so they are taken off
    // again.
    spalte = static_cast<std::uint8_t>(1 + Laenge(f.Wert) - 2);
    return;
  }
  // Fields of the same table row share one output line; a different row starts a new one.
  if (f.Zeile != zeile) {
    Zeile();
    zeile = f.Zeile;
    spalte = 1;
  }
  // Pads up to a column and does nothing when the text already reached it. "User-Nummer:" starts
  // in column 42 and ends before 54, so five blanks lead to its value in column 59.
  auto fuellen = [&](std::uint8_t bis) {
    if (spalte < bis) Out(Text(bis - spalte, ' '));
    if (spalte < bis) spalte = bis;
  };
  fuellen(f.LabelSpalte);
  Out(label);
  spalte = static_cast<std::uint8_t>(spalte + Laenge(label));
  fuellen(f.WertSpalte);
  Out(f.Wert);
  spalte = static_cast<std::uint8_t>(spalte + Laenge(f.Wert));
}

// With frueherStopp a waiting key cuts the display short. The key is not read here, so an
// impatient caller can give his first command at once. Redraws after a sub-dialogue pass false and
// run to the end.
void Lauf::ZeigeAlles(bool frueherStopp) {
  for (int k = 0; k < kEdFelder; ++k) {
    Zeige(k);
    if (frueherStopp && (CallerKeyPressed() || AbortFlag != 0 || BreakFlag != 0)) break;
  }
}

void Lauf::ZeigeWert(int k) {
  if (!gezeigt.test(static_cast<std::size_t>(k))) return;
  WertBilden(k);
  const tEdFeld& f = F(k);
  // Padding to the field width overwrites the rest of a longer old value, such as "Non-Deleting"
  // replaced by "Deleting".
  if (Form()) Out(CursorPosCode(f.WertSpalte, f.Zeile) + PadRight(f.Wert, f.Breite));
  else Zeile(OhneKlammern(f.Label) + " " + f.Wert);
}

// --- Fields ---

bool Lauf::EinTaste(int k) {
  // Handles fields answered with a single key. True means finished, also after ESC without a
  // change; false makes FeldEditieren beep and ask again.
  StatusZeile();
  char c = 0;
  switch (k) {
    case 4: {
      c = Auswahlfrage("Status: (N)ormal, (X)-gelöscht, (P)rogrammteilwart, (S)ysOp"_cp);
      // ESC leaves before the status is touched, and an unlisted key asks again.
      if (c == ctl::ESC) return true;
      if (Text("NXPS").find(c) == Text::npos) return false;
      // The old status is needed after the assignment, to warn when a deleted user comes back to
      // life, as his name may have been given to someone else.
      const char alt = rec.Status;
      rec.Status = c;
      if (c == 'X') {
        Zeile("Damit wird nur der Benutzer gelöscht. Mitteilungen bleiben erhalten!"_cp);
        Weiter();
      } else if (alt == 'X') {
        Zeile("ACHTUNG! Durch das Reaktivieren dürfen keine Namensdubletten entstehen!"_cp);
        Zeile("Vergewissere Dich, daß es keinen zweiten Eintrag mit diesem Namen gibt."_cp);
        Weiter();
      }
      return true;
    }
    case 5:
      c = Auswahlfrage("Geschlecht: (W)eiblein, (M)ännlein, (P)rogramm"_cp);
      if (c == 'W' || c == 'M' || c == 'P') rec.Geschlecht = c;
      break;
    case 6:
      c = Auswahlfrage("Promi-Flag: (K)ein Promi, wie (U)ser, wie (Z)ahler");
      // An unlisted key is turned into 0 and so asked again, while ESC stays non-zero and ends the
      // step without a change.
      if (c == 'K') rec.Promi = 0;
      else if (c == 'U') rec.Promi = 1;
      else if (c == 'Z') rec.Promi = 2;
      else c = c == ctl::ESC ? c : 0;
      break;
    case 21: {
      c = Auswahlfrage(UmlautPrompt);
      std::uint8_t n = 0;
      // n is stored only after a successful search, so neither ESC nor an unknown key can reach
      // the record.
      if (c != ctl::ESC && !UmlautSatzSuchen(c, n)) return false;
      if (c != ctl::ESC) rec.UmlautSatz = n;
      return true;
    }
    case 22:
      c = Auswahlfrage("Menü-Hilfslevel: (N)ichts/Name, (K)urz/Anfangsbuchstaben, (L)ang/Volltext"_cp);
      if (c == 'N') rec.MenueHilfe = 2;
      else if (c == 'K') rec.MenueHilfe = 0;
      else if (c == 'L') rec.MenueHilfe = 1;
      else c = c == ctl::ESC ? c : 0;
      break;
    case 23: {
      c = Auswahlfrage(EmulationPrompt);
      std::uint8_t n = 0;
      if (c != ctl::ESC && !EmulationSuchen(c, n)) return false;
      if (c != ctl::ESC) rec.Terminal = n;
      return true;
    }
    case 24:
      c = Auswahlfrage("Zeitanzeige: (R)estzeit, (V)erbindungszeit");
      if (c == 'R' || c == 'V') rec.RestzeitAnzeigen = c == 'R';
      break;
    case 26:
      c = FrageJNEsc("Gebühren am Schluß anzeigen"_cp);
      if (c == 'J' || c == 'N') rec.GebuehrAnzeigen = c == 'J';
      break;
    case 28:
      c = Auswahlfrage("Backspace: (D)eleting, (N)on-Deleting");
      if (c == 'D' || c == 'N') rec.BackspaceLoescht = c == 'D';
      break;
    case 29:
      c = Auswahlfrage(DQ + "Asynchroner" + DQ + " Tausch: (J)a, (N)ein");
      if (c == 'J' || c == 'N') rec.AsyncTausch = c == 'J';
      break;
    case 31:
      c = Auswahlfrage("Userdaten in Listen anzeigen: (J)a, (N)ein");
      // The question asks about showing the data but the field records hiding, hence the reversed
      // test.
      if (c == 'J' || c == 'N') rec.Versteckt = c == 'N';
      break;
    default:
      // Reached only when FeldEditieren sends a field here that has no case above.
      EdFatal("Illegaler Select");
  }
  return c != 0;
}

// Reads a text field; false when the answer keeps the value. A single blank empties it.
bool Lauf::TextFeld(int k, Text& wert, std::size_t max, bool gross) {
  const tEdFeld& f = F(k);
  // The form puts the cursor on the value itself; line mode has no such place and writes a prompt.
  if (Form()) Out(CursorPosCode(f.WertSpalte, f.Zeile));
  else Out(OhneKlammern(f.Label) + " -> ");
  const Text roh = ReadLine(f.Breite);
  // Has to be tested on the raw line: Trim would make it empty, and an empty line means "keep the
  // value".
  if (roh == " ") {
    wert.clear();
    return true;
  }
  wert = Trim(roh);
  if (wert.empty()) return false;
  if (gross) wert = UpCaseStr(wert);
  // Limits the text to the length the calling field allows, which can be less than the width that
  // was read.
  wert = LeftStr(wert, static_cast<int>(max));
  return true;
}

void Lauf::NamenFeld(int k) {
  // Repeats until a name is accepted or an empty line keeps the old one.
  for (;;) {
    Text s;
    if (!TextFeld(k, s, k == 1 ? 25 : 15, true)) return;
    const Text alt = k == 1 ? rec.Nachname.str() : rec.Vorname.str();
    if (CheckNameChars(s, rec.Nummer < 0)) {
      // A sysop may enter any name with permitted characters. Others must match the old name in
      // both directions, so that a match in one direction alone is not enough to turn it into
      // another name.
      if (mode == 2 || (NameMatches(alt, s) && NameMatches(s, alt))) {
        if (k == 1) rec.Nachname = s;
        else rec.Vorname = s;
        return;
      }
      if (Form()) StatusZeile();
      Zeile("Sie können nur die Umlaut-Schreibweise ändern."_cp);
    }
    Out(kBell);
  }
}

void Lauf::ZahlFeld(int k) {
  // Serves the age (7), the page length (25) and the line length (27). Only the line length may go
  // up to 999; the other two are stored in one byte and stop at 99.
  const int breite = k == 7 ? 2 : k == 25 ? 3 : 4;
  const int max = k == 27 ? 999 : 99;
  const int alt = k == 7 ? rec.Alter : k == 25 ? rec.Seitenlaenge : rec.Zeilenlaenge.get();
  const tEdFeld& f = F(k);
  // False only when line mode has just printed a text of its own that already serves as the
  // prompt.
  bool prompt = true;
  for (;;) {
    if (prompt) {
      if (Form()) Out(CursorPosCode(f.WertSpalte, f.Zeile) + Text(f.Breite, ' ') + CursorPosCode(f.WertSpalte, f.Zeile));
      else Out(OhneKlammern(f.Label) + " -> ");
    }
    prompt = true;
    const Text s = Trim(ReadLine(breite));
    // An empty line passes the test below with the old value, which is then simply written back.
    std::int32_t v = alt;
    if (s == "?") {
      StatusZeile();
      Zeile("Bitte geben Sie eine ganzzahlige Zahl zwischen 0 und " + IntToStr(max) + " ein,");
      Out("<Return> = " + IntToStr(alt) + (Form() ? "." : " : "));
      // In the form the help text went to the status row, so the cursor must return to the field;
      // in line mode the text itself ends as a prompt.
      prompt = Form();
      continue;
    }
    // ParseNumber has to succeed before v is compared. An age of 0 means "not given" and is
    // allowed, 1 to 7 are refused: 5 beeps, 8 passes.
    if (!s.empty() && (!ParseNumber(s, v) || v < 0 || v > max || (k == 7 && v >= 1 && v <= 7))) {
      Out(kBell);
      if (!Form()) {
        Out("Unzulässige Eingabe! Nochmal: "_cp);
        prompt = false;
      }
      continue;
    }
    if (k == 7) {
      // Must run before the assignment, since it compares with the old age. Only a step of exactly
      // one year in the caller's own record counts, such as 30 to 31.
      if (Eigener() && v == rec.Alter + 1) {
        StatusZeile();
        Zeile("Herzlichen Glückwunsch "_cp + kBell + "zum Geburtstag!");
        Weiter();
      }
      rec.Alter = static_cast<std::uint8_t>(v);
    } else if (k == 25) {
      rec.Seitenlaenge = static_cast<std::uint8_t>(v);
    } else {
      rec.Zeilenlaenge = static_cast<std::uint16_t>(v);
    }
    return;
  }
}

void Lauf::Betriebssystem() {
  StatusZeile();
  // Letters are given out in table order from A, so the answer minus 'A' is the index into
  // BetriebssystemNamen; 0 stands for a free entry.
  Text frage = "Betriebssystem: ";
  for (int i = 0; i < kBetriebssysteme; ++i)
    frage += "(" + Text(1, static_cast<char>('A' + i)) + ") " + TrimRight(BetriebssystemNamen[i]) + ", ";
  frage += "(0) Sonstige";
  const std::uint8_t hilfe = MenueHilfe;
  // Has the question asked at the full help level, since the letters alone would not tell which
  // system they mean; the caller's level is put back right after.
  MenueHilfe = 1;
  const char c = Auswahlfrage(frage);
  MenueHilfe = hilfe;
  // The upper bound follows the table, so no other key can index past its end. Any key but these
  // letters and 0 leaves the record as it was.
  if (c >= 'A' && c < 'A' + kBetriebssysteme) {
    rec.Rechner = BetriebssystemNamen[c - 'A'];
  } else if (c == '0') {
    if (!Form()) Out("Ihr Betriebssystem:");
    Text s;
    if (TextFeld(17, s, 10, false)) rec.Rechner = s;
  }
}

void Lauf::PasswordDialog() {
  // Reads up to eight hidden characters. A single "?" shows the given help and asks again, so it
  // can never be a password.
  auto verdeckt = [&](const Text& prompt, void (*hilfe)()) {
    for (;;) {
      if (Form()) StatusZeile();
      Out(prompt);
      Text s = Trim(InputHidden(8));
      if (s != "?") return s;
      hilfe();
    }
  };
  // A user on his own record must first prove the old password; a sysop is not asked for it. In
  // mode 0 the field is not editable, so that mode does not get here.
  if (mode == 1) {
    Text alt = verdeckt("Altes Password", HilfeAltesPassword);
    // The check works on a copy, so whatever it does to its record does not reach rec. The typed
    // text and the copy are wiped before the result is looked at, which covers both outcomes.
    tBen probe = rec;
    const bool ok = PasswordPruefen(probe, alt);
    sodium_memzero(alt.data(), alt.size());
    sodium_memzero(&probe, sizeof probe);
    if (!ok) {
      StatusZeile();
      Zeile("Falsches Password!" + kBell);
      Weiter();
      return;
    }
  } else if (mode == 2 && !erstPassword.empty()) {
    // Only for a user created in this run: the random password is shown this one time so that the
    // sysop can pass it on.
    if (Form()) Out(CursorPosCode(F(20).WertSpalte, F(20).Zeile) + erstPassword);
    else Zeile("Altes PassWord: " + erstPassword);
    // clear alone would only set the length to 0 and leave the characters in memory; once it is
    // empty, this branch is not taken again.
    sodium_memzero(erstPassword.data(), erstPassword.size());
    erstPassword.clear();
  }
  for (;;) {
    Text neu = verdeckt("Neues PassWord", HilfeNeuesPassword);
    // An empty first entry is the way out that leaves the password unchanged.
    if (neu.empty()) {
      StatusZeile();
      Zeile("Password nicht geändert."_cp);
      Weiter();
      return;
    }
    Text nochmal = verdeckt(".. und nochmal", HilfeNeuesPassword);
    // The comparison is kept in a flag, so that both entries can be wiped before the code decides
    // whether to ask again.
    const bool gleich = neu == nochmal;
    if (gleich) PasswordSetzen(rec, neu);
    sodium_memzero(neu.data(), neu.size());
    sodium_memzero(nochmal.data(), nochmal.size());
    if (gleich) break;
    StatusZeile();
    Zeile("Das neue Password wird zur Sicherheit zweimal abgefragt.");
    Out("Bitte geben Sie zweimal das GLEICHE Password ein. ");
    Weiter();
  }
  // Covers a first password that was displayed in the field; both are eight characters long.
  if (Form()) Out(CursorPosCode(F(20).WertSpalte, F(20).Zeile) + kVerdeckt);
}

// Sends a field number to its dialogue. The steps change only rec, apart from the two sub-menus,
// which also report through geaendert, and the reset of personal messages within the read-mark
// dialogue.
void Lauf::FeldEditieren(int k) {
  switch (k) {
    case 20: PasswordDialog(); return;
    case 32:
      StatusZeile();
      GruppenDialog(rec, mode == 2, geaendert);
      // The sub-dialogue has written over the form, so the whole of it is drawn again; line mode
      // needs no redraw.
      if (FieldInputMode) ZeigeAlles(false);
      return;
    case 33:
      StatusZeile();
      ProgrammteilEinstellungen(rec, geaendert);
      if (FieldInputMode) ZeigeAlles(false);
      return;
    case 18:
      for (;;) {
        StatusZeile();
        // Brings back a number as text or ESC. Checking the limit is left to this loop, which asks
        // again when the number is too high.
        const Text r = LeseMarkeDialog(rec);
        if (r == Text(1, ctl::ESC)) return;
        const std::int32_t n = StrToInt(r) & 0xFFFF;
        // The highest existing number is allowed and marks everything as read; with no public
        // messages only 0 passes.
        if (n <= letzteAllg) {
          rec.LetzteAllg = static_cast<std::uint16_t>(n);
          return;
        }
        StatusZeile();
        Zeile(kBell + "Z.Zt. höchste vorhandene MsgNum = "_cp + IntToStr(letzteAllg));
        Weiter();
      }
    case 1: case 3: NamenFeld(k); return;
    case 7: case 25: case 27: ZahlFeld(k); return;
    case 17: Betriebssystem(); return;
    case 8: {
      StatusZeile();
      Text d;
      DatumEingeben(d, true);
      // An empty date means "not paid".
      if (d.empty()) {
        rec.Zahler = false;
        return;
      }
      rec.Zahler = true;
      const std::uint16_t tag = ParseDate(d);
      // Only a different date clears the count of reminders; confirming the same date keeps it.
      // The comparison needs the old ZahlTag, so it comes before the assignment.
      if (tag != rec.ZahlTag) {
        rec.Mahnungen = 0;
        rec.ZahlTag = tag;
      }
      return;
    }
    case 9: case 11: case 13: case 15: case 30: {
      Text s;
      // The post code takes 8 characters, the title 30 and the others 20. Only the title keeps its
      // capitals and small letters as typed.
      const bool neuerWert = TextFeld(k, s, k == 9 ? 8 : k == 30 ? 30 : 20, k != 30);
      // For the title both an empty line and a single blank lead to the question about deleting;
      // the other fields keep their value on an empty line and become empty on a blank.
      if (k == 30 && (!neuerWert || s.empty())) {
        StatusZeile();
        if (FrageJN("Fachtitel löschen"_cp)) rec.Fachtitel = Text();
        return;
      }
      if (!neuerWert) return;
      if (k == 9) rec.PLZ = s;
      else if (k == 11) rec.Ort = s;
      else if (k == 13) rec.Strasse = s;
      else if (k == 15) rec.Telefon = s;
      else rec.Fachtitel = s;
      return;
    }
    // Repeats the question with a beep until EinTaste accepts the answer.
    case 4: case 5: case 6: case 21: case 22: case 23: case 24: case 26: case 28: case 29: case 31:
      while (!EinTaste(k)) Out(kBell);
      return;
    default:
      EdFatal("Check: Illegale Feldnummer.");
  }
}

void Lauf::Hilfe(int k) {
  // The text for the names depends on the mode, since only a sysop may change more than the umlaut
  // spelling. A field without a case gets the default text with its number.
  std::vector<Text> z;
  switch (k) {
    case 1: case 3:
      if (mode == 2)
        z = {"Hier kann der Name des Users verändert werden. Der SysOp ist dafür"_cp,
             "verantwortlich, daß der neue Name nicht bereits vorhanden ist."_cp};
      else
        z = {"Hier können Sie Ihren Namen ändern, allerdings nur die Umlaut-Schreibweise."_cp,
             "Für weitere Änderungen ist der SysOp verantwortlich."_cp};
      break;
    case 4: z = {"Es existieren vier verschiedene Status für Benutzer:"_cp,
                 "N = Normaler User, X = gelöschter User, P = Programmteilwart, S = SysOp"_cp}; break;
    case 5: z = {"Hier kann der SysOp das Geschlecht (für die Anrede) verändern, falls"_cp,
                 "man sich beim Einloggen vertippt hat."}; break;
    case 6: z = {"Mit diesem Flag wird eingestellt, ob der User " + DQ + "unsterblich" + DQ + " ist, also vom",
                 "automatischen Löschen durch den QuorPutz verschont bleibt, und wenn ja, ob"_cp,
                 "er wie ein normaler User oder wie ein Zahler behandelt werden soll."}; break;
    case 7: z = {"Hier kann man die QUOR von einem stattgehabten Geburtstag",
                 "informieren, oder falls man sich plötzlich VIEL älter fühlt..."_cp}; break;
    case 8: z = {"Hier werden die eingehenden User-Beiträge ver"_cp + DQ + "ewigt" + DQ + ".",
                 "Zur Zeit gilt der User-Beitrag für ein Jahr, danach wird"_cp,
                 "das " + DQ + "Bezahlt" + DQ + "-Datum von der QUOR automatisch gelöscht."_cp}; break;
    case 9: z = {"Geben Sie hier die Postleitzahl ein, möglichst zusammen mit dem"_cp,
                 "Länderkennzeichen. (also z.B. "_cp + DQ + "D-12345" + DQ + ")."}; break;
    case 11: z = {"Geben Sie hier den Wohnort an."}; break;
    case 13: z = {"Geben Sie hier Ihre Straße und Hausnummer an."_cp}; break;
    case 15: z = {"Ihre Telefonnummer. Bitte keine Modem- oder FAX-Nummer angeben."}; break;
    case 17: z = {"Hier wird das Betriebssystem eingegeben, das Sie benutzen,", "um die QUOR anzurufen."}; break;
    case 18: z = {"Hier steht, bis zu welcher Mitteilungs-Nr. die öffentlich Nachrichten"_cp,
                  "bereits abgerufen worden sind. Kann nach Belieben hoch oder runter",
                  "gesetzt werden (Maximum = höchste existierende Msg-#)."_cp}; break;
    case 20: z = {"Hier kann das Password verändert werden. Es wird nur für die"_cp,
                  "Dauer der Änderung angezeigt. Ein neues Password muß zweimal"_cp,
                  "(zur Sicherheit) eingegeben werden."}; break;
    case 21: z = {"Die QUOR beherrscht die Umlaut-Konvertierung für die meisten Rechner."_cp,
                  "Geben Sie hier Ihren Rechner an und schalten Sie die Umlaut-Konvertierung",
                  "Ihres Terminal-Programms ab. Siehe auch (H)ilfsmenü (U)mlauterkennung."_cp}; break;
    case 22: z = {"Je nach Vertrautheit mit der QUOR kann hier zwischen ausführlichen,"_cp,
                  "Buchstaben- oder keinen Menüs unterschieden werden."_cp}; break;
    case 23: z = {"Hier sollte die Terminal-Emulation des verwendeten Terminal-",
                  "Programmes eingetragen werden, z.B. ANSI. Wenn möglich, ist es"_cp,
                  "immer empfehlenswert, eine Terminal-Emulation zu verwenden."}; break;
    case 24: z = {"Während der Benutzung der QUOR wird entweder die bereits ver-"_cp,
                  "strichene Zeit oder die restliche Zeit in Minuten:Sekunden an-", "gezeigt."}; break;
    case 25: z = {"Geben Sie hier an, nach wieviel Zeilen die Ausgabe unterbrochen",
                  "wird, und eine Taste eingegeben werden muß. Zeilen=0 bedeutet,"_cp,
                  "daß kein Paging stattfindet (kontinuierliche Ausgabe)."_cp}; break;
    case 26: z = {"Hier kann gewählt werden, ob am Ende eines Anrufes die Gebühren"_cp,
                  "für die unterschiedlichen Tarifzonen berechnet werden."_cp}; break;
    case 27: z = {"Geben Sie hier an, nach wieviel Zeichen ein Zeilenumbruch",
                  "stattfinden soll. Länge=0 bedeutet, daß nur dann ein Umbruch"_cp,
                  "stattfindet, wenn der Absender explizit einen angegeben hat."}; break;
    case 28: z = {"Hier wird eingestellt, ob ein <Backspace> physikalisch auf dem",
                  "Bildschirm löscht (mit <BS><Space><BS>) oder aber nicht."_cp}; break;
    case 29: z = {"Mit diesem Flag wird eingestellt, ob der User " + DQ + "asynchron" + DQ + " tauscht,",
                  "also bei jedem Tausch das OUTFILE vom vorigen Tausch bekommt."}; break;
    case 30: z = {"Hier kann ein Fachtitel eingegeben werden - es handelt sich dabei",
                  "um eine Begrüßung oder Nachricht für Absender von an Sie gerichteten"_cp,
                  "persönlichen Nachrichten (nur für lokale Absender)."_cp}; break;
    case 31: z = {"Hier wird eingestellt, ob Ihre Userdaten in den Listen in der QUOR anderen",
                  "Usern zugänglich sind oder nicht. Für SysOps sind Sie in den Listen immer"_cp,
                  "sichtbar, Gruppenchefs sehen Sie in der Mitglieder/Leserliste ihrer Gruppe."}; break;
    case 32: z = {"In diesem gesonderten Menü können Sie einstellen, welche Gruppen"_cp,
                  "automatisch mit den (N)euen Nachrichten angezeigt werden."}; break;
    case 33: z = {"In diesem Untermenü können einige Programmteileinstellungen"_cp, "vorgenommen werden."};
      break;
    default: z = {"Zur Zeit kein Hilfstext vorhanden (num=" + IntToStr(k) + "."}; break;
  }
  // The lines start at the status row, below the form, so the next call of StatusZeile removes
  // them.
  StatusZeile();
  for (const Text& s : z) Zeile(s);
  Weiter();
}

void Lauf::Editieren() {
  geaendert = false;
  // Taken once at the start; messages arriving during the run do not raise the limit of the read
  // mark.
  tPar* last = LastPar('A');
  letzteAllg = last != nullptr ? last->Nummer.get() : 0;
  // Ties the prompts of the input routines to the status row for this run. Both ways out of this
  // method switch it off again.
  FieldInputMode = EmulationAktiv;
  FieldCol = 1;
  FieldRow = gEd.statusZeile;
  switch (mode) {
    case 0:
      // A caller without a stored record sees only the title, his name and the settings that
      // matter for the running call.
      gezeigt = Felder({{0, 1}, {21, 28}, {33, 33}});
      editierbar = Felder({{21, 28}, {33, 33}});
      break;
    case 1:
      // A user sees neither his status nor the fields 16, 19 and 29, and the payment date only for
      // reading.
      gezeigt = Felder({{0, 3}, {5, 5}, {7, 15}, {17, 28}, {30, 33}});
      // The flag appears only when it is set, and even then it cannot be edited in this mode.
      if (rec.Promi != 0) gezeigt.set(6);
      editierbar = Felder({{1, 1}, {3, 3}, {7, 7}, {9, 9}, {11, 11}, {13, 13}, {15, 15}, {17, 18}, {20, 28}, {30, 33}});
      break;
    default:
      // A sysop sees everything; the number, the count of calls, the dates kept by the program and
      // the highest message number stay read-only.
      gezeigt = Felder({{0, 33}});
      editierbar = Felder({{1, 1}, {3, 9}, {11, 11}, {13, 13}, {15, 15}, {17, 18}, {20, 33}});
      break;
  }
  // Clears flags left from earlier output, which would otherwise end the run right after the first
  // display.
  BreakFlag = 0;
  AbortFlag = 0;
  ZeigeAlles(true);
  // An abort during the first display leaves without Abschluss, so nothing is asked or stored. The
  // flags are cleared so that they do not stop the caller's next output.
  if (AbortFlag != 0 || BreakFlag != 0) {
    abbruch = true;
    BreakFlag = 0;
    AbortFlag = 0;
    FieldInputMode = false;
    return;
  }
  if (!Form()) Zeile();
  // A key that was already read by the help prompt below; -1 means none. It is handled as the next
  // command without asking again.
  int naechste = -1;
  for (;;) {
    unsigned char key;
    if (naechste >= 0) {
      key = static_cast<unsigned char>(naechste);
      naechste = -1;
    } else {
      StatusZeile();
      WriteUntilKey("Welches Feld editieren (<cr>=weiter <H>ilfe <Leertaste>=alles anzeigen)? ");
      PagingReset();
      // The hot keys in the table are capitals, so the answer is made one too.
      key = UpCaseChar(CallerReadKey());
    }
    // Leaves through Abschluss as well, but with abbruch set, which skips its questions and its
    // storing.
    if (key == ctl::CtrlC || key == ctl::CtrlX) {
      abbruch = true;
      break;
    }
    if (key == '?' || key == 'H') {
      // "?" only explains how to choose a field, while H also arms hilfe for the field key that
      // follows.
      if (key == 'H') {
        Out("Hilfe für welches Feld?"_cp);
        hilfe = true;
      }
      Zeile();
      Out("Bitte geben Sie den für das gewünschte Feld "_cp);
      if (Form()) Out("hervorgehobenen ");
      else Zeile("in Klammern gesetzten");
      Zeile("Buchstaben an. <Return> fährt fort, <LeerTaste> zeigt alle Daten noch einmal"_cp);
      naechste = UpCaseChar(CallerReadKey());
      StatusZeile();
      continue;
    }
    if (key == ctl::CR || key == ctl::ESC) {
      hilfe = false;
      // A new record still carries its placeholder name, so a plain Return is refused until
      // something has been edited.
      if (neu && !geaendert) {
        StatusZeile();
        Out("Neue Usereinträge *müssen* geändert werden! <Taste>"_cp);
        CallerReadKey();
        continue;
      }
      break;
    }
    if (key == ' ') {
      hilfe = false;
      ZeigeAlles(false);
      if (!Form()) Zeile();
      continue;
    }
    // 0 means no hit, and the search starts at 1 because the title has no key. Only editable
    // fields count, so the key of a locked field beeps. The keys handled above, such as H and the
    // blank, never get this far and cannot serve as hot keys.
    int k = 0;
    for (int i = 1; i < kEdFelder && k == 0; ++i)
      if (F(i).SelChar == static_cast<char>(key) && editierbar.test(static_cast<std::size_t>(i))) k = i;
    if (k == 0) {
      Out(kBell);
      continue;
    }
    if (hilfe) {
      // Disarmed only when a valid field was named; after a wrong key the next one still asks for
      // help.
      hilfe = false;
      Hilfe(k);
      continue;
    }
    FeldEditieren(k);
    // The two sub-menus report changes themselves and have no value to show. Every other field
    // counts as changed once its dialogue was run, even if the value stayed the same.
    if (k != 32 && k != 33) {
      geaendert = true;
      ZeigeWert(k);
    }
  }
  Abschluss();
}

void Lauf::Abschluss() {
  StatusZeile();
  if (geaendert && !abbruch) {
    // Mode 0 has no record in the user file, so saving is not even offered.
    const bool sichern = mode != 0 && FrageJN("Geänderte Daten abspeichern"_cp);
    // Only the caller's own record may become the record of this call: a sysop who edited
    // another user goes on as himself.
    if (Eigener() && (sichern || FrageJN("Geänderte Daten für diesen Anruf beibehalten"_cp))) {
      // These globals steer the running call and do not follow the record by themselves. This
      // branch is reached after saving one's own record, or when the caller keeps the changes for
      // this call alone.
      LineDelay = rec.Verzoegerung;
      SetEmulation(rec.Terminal);
      MenueHilfe = rec.MenueHilfe;
      UmlautSatz = rec.UmlautSatz;
      // Copies the record byte by byte, which holds only as long as tBen has no members that own
      // memory.
      std::memcpy(static_cast<void*>(AktUser), &rec, sizeof rec);
    }
    if (sichern) {
      Zeile("Wird abgespeichert...");
      // Has to be set before the copy to UserBuf, because PutUL takes no argument and writes what
      // stands in that buffer.
      rec.Geaendert = Today();
      UserBuf = rec;
      PutUL();
    } else if (neu) {
      // NeuerUser has already appended the record, so declining to save must not leave it active.
      // It is marked as deleted, not removed.
      Zeile("Der neue User wird sofort wieder gelöscht..."_cp);
      rec.Status = 'X';
      UserBuf = rec;
      PutUL();
    }
  }
  FieldInputMode = false;
}

// A new user from the sysop: stored at once, so that it has its number for the editing run.
std::int16_t NeuerUser(Lauf& l) {
  tBen& r = l.rec;
  // Starts from an empty record, so fields not set below have their default value. AppendUser
  // returns the number, and BenutzerDatenEditor reads the stored record back into rec.
  r = tBen{};
  r.Vorname = "NEUER";
  r.Nachname = "USER";
  // The record gets the password only through PasswordSetzen; the plain text stays in the run
  // until the password dialogue has shown it or the run ends.
  l.erstPassword = ZufallsPassword();
  PasswordSetzen(r, l.erstPassword);
  r.Geschlecht = 'M';
  r.MenueHilfe = 1;
  r.Seitenlaenge = 24;
  r.Zeilenlaenge = 80;
  r.Status = 'N';
  r.Anrufe = 1;
  r.LetzterAnruf = Today();
  r.LetzteMinute = MinutesNow();
  r.ErsterAnruf = r.LetzterAnruf.get();
  r.Geaendert = Today();
  r.XmodemCrc = true;
  if (FrageJN("Default- und Pflicht-Gruppen einschalten")) {
    ResetGrup();
    // g counts along with the records read, so the position in the file is the group number. Every
    // pass must read exactly one record, or the flags would be applied to the wrong groups.
    for (std::int16_t g = 1; !GrupEof(); ++g) {
      ReadNextGrup();
      if (AktGrup.Flags[gfDefault] || AktGrup.Flags[gfPflicht]) InclGrpSet(g, r.Leser);
    }
    CloseGrup();
  }
  l.neu = true;
  return AppendUser(r);
}

}  // namespace

// A reference to the array inside gEd. UsrEdInit assigns new contents to gEd and does not replace
// the object, so the reference stays valid.
tEdFeld (&EdFelder)[kEdFelder] = gEd.felder;

Text ZufallsPassword() {
  static constexpr char kZeichen[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  Text s(8, ' ');
  // randombytes_uniform gives 0 to 35, each equally likely, which is exactly the range of the
  // characters and never reaches the closing zero. The limit must follow any change to the list.
  // Eight characters also fit the limit of the password prompt.
  for (char& c : s) c = kZeichen[randombytes_uniform(36)];
  return s;
}

void BenutzerDatenEditor(bool sysop) {
  // Each return from here on needs its PopStatus, also the early one when the sysop declines a new
  // user.
  PushStatus("The D.E.Z.A");
  Lauf l;
  std::int16_t n = 0;
  if (sysop) {
    l.mode = 2;
    Zeile();
    Zeile("Hi SysOp, willkommen bei DEZA, dem ultimativen UserDatenEditor.");
    // The sysop can name the user, then give a number; 0 in both leads to the offer of a new
    // record.
    n = InputUser("Name des Benutzers", true);
    if (n == 0) n = InputShort("Nummer des Benutzers", 0);
    if (n == 0) {
      if (!FrageJN("Willst Du einen neuen User anlegen")) {
        Zeile("Na gut, dann eben nicht. Selbst Schuld :-).");
        PopStatus();
        return;
      }
      n = NeuerUser(l);
    }
  } else {
    n = AktUser != nullptr ? AktUser->Nummer.get() : 0;
    l.mode = n == 0 ? 0 : 1;
  }
  bool da = true;
  if (n != 0) {
    // May find nothing, in which case the run ends without editing. The record is copied before
    // editing, so the changes do not touch what b points to.
    const tBen* b = GetULD(n);
    da = b != nullptr;
    if (da) l.rec = *b;
  } else if (AktUser != nullptr) {
    // Number 0 has no entry in the user file, so the copy comes from the record of the running
    // call.
    l.mode = 0;
    l.rec = *AktUser;
  } else {
    da = false;
  }
  if (da) {
    l.Editieren();
    Zeile();
  }
  PopStatus();
}

// Derives hot keys and the prompt row from the labels, so that neither has to be kept by hand. It
// stops the program on a faulty table, since of two equal keys Editieren would only ever find the
// first.
void UsrEdTabelle() {
  std::uint8_t hoechste = 0;
  for (int k = 1; k < kEdFelder; ++k) {
    tEdFeld& f = EdFelder[k];
    if (f.Zeile > hoechste) hoechste = f.Zeile;
    // Labels without a bracket keep 0 and have no hot key. In "Ges(C)hlecht:" the bracket is at
    // position 3, so the key is the C at position 4.
    f.SelChar = 0;
    const std::size_t p = f.Label.find('(');
    if (p == Text::npos) continue;
    if (p + 1 >= f.Label.size()) EdFatal("Illegales (");
    f.SelChar = static_cast<char>(UpCaseChar(static_cast<unsigned char>(f.Label[p + 1])));
    for (int i = 1; i < k; ++i)
      if (EdFelder[i].SelChar == f.SelChar) EdFatal("Doppelter SelChar");
  }
  // One row below the lowest field: with the last fields in row 19 the prompts go to row 20.
  gEd.statusZeile = static_cast<std::uint8_t>(hoechste + 1);
  FieldCol = 1;
  FieldRow = gEd.statusZeile;
}

void UsrEdInit() {
  InitModule("q7usred");
  // Gives a fresh table without the values of earlier runs; UsrEdTabelle must follow, because the
  // new entries have no hot keys yet.
  gEd = UsrEdState{};
  UsrEdTabelle();
}

}  // namespace quor

/*
 * Turns key presses and typed text into a choice of files. AuswahlDialog redraws its menu from the
 * tAuswahl context on each pass, applies one key to that context and returns an item number.
 * ProgrammWaehlen works from a typed line instead: Trenner and Posten cut it into items,
 * Picker::Suchen walks the slot's records downwards for each of them, and Nehmen puts the hits
 * into the global DownListe. Both change global settings while they run, the menu help level in
 * one and the list flags in the other, and put them back before they return.
 */
#include "files/q7prwahl.h"

#include <algorithm>
#include <cstring>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "files/q7prfile.h"
#include "files/q7prlist.h"
#include "files/q7prodec.h"
#include "files/q7proneu.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7hilftxt.h"
#include "line/q7menu.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }
std::int16_t Ich() { return DialogHooks.aktUserNr(); }

// The caller's expert level at full lists while a dialog runs.
struct Ausfuehrlich {
  // Holds the level found on entry, so nesting works: the sort submenu opened from the dialog
  // saves 1 and gives back 1, and the dialog then restores the caller's own value.
  std::uint8_t alt = MenueHilfe;
  Ausfuehrlich() { MenueHilfe = 1; }
  ~Ausfuehrlich() { MenueHilfe = alt; }
};

// The blanks stand for the three heading lines of DialogMenue, so the string must keep the order
// of its Add calls. L sits at index 14 and gives item 15, which is kDialogAktion.
constexpr const char* kDialogTasten = " D#PSBTQCR AN LOZ";  // position 1.. = item

Text DialogTitel(int mode) {
  switch (mode) {
    case kDialogListe: return ListenTitel + "Liste";
    case kDialogAendern: return "Begleitinformationen ändern"_cp;
    case kDialogErweitert: return "Erweiterte Fileselektion";
    default: return "Files Löschen"_cp;
  }
}

// Built anew for each pass of the dialog, so every change shows at once. The context is not const
// because KriterienText also updates the completeness mark of each class while it makes its
// summary.
tMenu DialogMenue(tAuswahl& a, int mode, const Text& back) {
  const bool liste = mode == kDialogListe;
  tMenu m{DialogTitel(mode)};
  int n = 0;
  auto Add = [&](const Text& t) { MenuItemAdd(m, n, t); };
  Add(liste ? "--- Listenparameter --" : "--- Auswahl-Parameter --");
  // StartTag is signed; a negative day would turn into a large unsigned one in the cast, so it is
  // shown as day 0.
  Add("(D)atum: " + DateText(static_cast<std::uint16_t>(std::max<int>(a.StartTag, 0))) + " - " + TodayText());
  Add("(#) Nummer: " + PadLeft(IntToStr(a.Von), 5) + " - " + IntToStr(a.Bis));
  Add("(P)rogrammname:    " + a.Maske);
  Add("(S)uchstrings:     \"" + a.Such1 + "\",\"" + a.Such2 + "\"");
  static const char* const kKlassen[5] = {"", "(B)etriebssystem:  ", "Programm(T)yp:     ", "(Q)uelltext:       ",
                                          "(C)opyright:       "};
  for (int c = 1; c <= 4; ++c) Add(kKlassen[c] + KriterienText(a, c));
  Add("So(R)tierung:      " + SortierText(a.Sortierung));
  Add("--- Parameter-Vorgaben --");
  Add("(A)lle selektieren");
  Add("(N)eue Files selektieren");
  Add(liste ? "--- Listengenerierung --" : "----");
  const Text aktion[5] = {"", "(L)iste ausgeben", "Beg(L)eitinformationen ändern"_cp, "Auswah(L) der Files",
                         "(L)öschen"_cp};
  Add(aktion[std::clamp(mode, 1, 4)]);
  if (liste) Add("D(O)wnload der Liste");
  Add("(Z)urück zum "_cp + back);
  return m;
}

// A signed number of the area counted from its end when negative.
int VomEnde(int n, int count) { return n < 0 ? count + n + 1 : n; }

// Dates and numbers replace each other as limits: a date range opens the number range to 1..count,
// and NummerFrage opens the dates in turn. Without an end date the limit is tomorrow.
void DatumFrage(tAuswahl& a, int count) {
  Text d;
  OutLn("Startdatum (Return=1.1.80):");
  DatumEingeben(d, false);
  a.Von = 1;
  a.StartTag = static_cast<std::int16_t>(d.empty() ? 1 : ParseDate(d));
  OutLn("Enddatum (Return=" + TodayText() + "):");
  DatumEingeben(d, false);
  a.Bis = static_cast<std::int16_t>(count);
  a.EndTag = static_cast<std::int16_t>(d.empty() ? Heute + 1 : ParseDate(d));
}

void NummerFrage(tAuswahl& a, int count) {
  // VomEnde turns negative input into a number from the end: with 200 files -1 means 200 and -10
  // means 191. What is still below 1 becomes 1, and a start beyond the end stops at count + 1.
  int von = VomEnde(InputShort("Beginn ab welcher Nummer", 1), count);
  if (von < 1) von = 1;
  a.Von = static_cast<std::int16_t>(std::min(von, count + 1));
  a.StartTag = 1;
  int bis = VomEnde(InputShort("Bis zu  welcher Nummer", 0), count);
  // The preset 0 lands here too, so Return means up to the last file.
  if (bis < 1) bis = count;
  a.Bis = static_cast<std::int16_t>(std::min(bis, count + 1));
  a.EndTag = static_cast<std::int16_t>(Heute + 1);
}

void NamensFrage(tAuswahl& a) {
  for (;;) {
    Text s = InputPrompt("Welcher Name (*,? und [] sind erlaubt)?", 20);
    if (s == "?") {
      HilfeProgrammnamen();
      continue;
    }
    a.Maske = s.empty() ? Text("*.*") : s;
    return;
  }
}

// Repeated calls switch between two starting points. With 120 in NeuFiles and 100 in the user's
// record, the first call sets Von to 121, the next to 101, the one after to 121 again. Without a
// number in NeuFiles the start is file 1, limited by the day from neuSeit.
void NeueFiles(tAuswahl& a, int count) {
  std::int16_t neuTag = 0, minute = 0;
  DialogHooks.neuSeit(neuTag, minute);
  a.EndTag = static_cast<std::int16_t>(Heute + 1);
  a.Bis = static_cast<std::int16_t>(count);
  const int slot = NeuFilesSlot(a.Bereich);
  tNeuFile* neu = slot > 0 ? &NeuFiles[static_cast<std::size_t>(slot)] : nullptr;
  std::uint16_t gespeichert = 0;
  if (slot > 0 && AktUser != nullptr) {
    auto& rec = AktUser->Bereiche[slot - 1].LetzteDatei;
    // The area holds fewer files than the remembered number, so that number no longer points at
    // anything useful; both memories are cleared and the date decides.
    if (count < rec) {
      rec = 0;
      neu->Nummer = 0;
    }
    gespeichert = rec;
  }
  const std::uint16_t l = neu != nullptr ? neu->Nummer : std::uint16_t{0};
  if (l != 0) {
    a.StartTag = 0;
    // Von already standing at l + 1 is the sign that this choice was made before, so the other
    // starting point is taken.
    if (a.Von != l + 1) {
      a.Von = static_cast<std::int16_t>(l + 1);
    } else if (gespeichert != 0) {
      a.Von = static_cast<std::int16_t>(gespeichert + 1);
    } else {
      a.Von = 1;
      a.StartTag = neuTag;
    }
  } else {
    a.StartTag = neuTag;
    a.Von = 1;
  }
}

}  // namespace

Text PrgTeilTitel(std::int16_t area) {
  if (area == kAreaOeff) return "Öffentlicher Programmteil"_cp;
  if (area == kAreaPers) return "Persönlicher Programmteil"_cp;
  return "Gruppen-PT " + GrupName(area);
}

// --- The dialog ---------------------------------------------------------------------------------

int AuswahlDialog(tAuswahl& a, int mode, const Text& back) {
  Ausfuehrlich stufe;
  for (;;) {
    char key = MenueAuswahl(DialogMenue(a, mode, back));
    // Key 0 must not reach strchr, which would find the terminating zero: that is item 18, and
    // outside list mode the clamp below would make it 16, the way back.
    const char* p = key != 0 ? std::strchr(kDialogTasten, key) : nullptr;
    int item = p != nullptr ? static_cast<int>(p - kDialogTasten) + 1 : 0;
    // Outside list mode the menu has no download line, so Z, item 17 by its place in the key
    // string, is returned as 16.
    if (mode != kDialogListe && item > 16) item = 16;
    OutLn();
    const int count = ParAnzahl(a.Slot);
    switch (key) {
      case 'D': DatumFrage(a, count); break;
      case '#': NummerFrage(a, count); break;
      case 'P': NamensFrage(a); break;
      case 'S':
        a.Such1 = InputPrompt("Wonach soll gesucht werden", static_cast<int>(kSuchMax));
        a.Such2 = InputPrompt("Wonach noch (nur im Text)", static_cast<int>(kSuchMax));
        break;
      case 'B': KriterienWaehlen(a, 1); break;
      case 'T': KriterienWaehlen(a, 2); break;
      case 'Q': KriterienWaehlen(a, 3); break;
      case 'C': KriterienWaehlen(a, 4); break;
      case 'R': ListenSortierung(a.Sortierung); break;
      case 'A': AuswahlReset(a); break;
      case 'N': NeueFiles(a, count); break;
      default: break;
    }
    // The other items have changed the context by now and lead to a fresh menu.
    if (item == kDialogAktion || item == 16 || item == 17) return item;
  }
}

// Bits 0 to 255 of the set are the chosen values; bit 256 is the mark for "complete" and is not
// counted. If KriterienListe gives 5, six chosen values read "komplett" and set the mark, while
// two read "mehrere" and clear it.
Text KriterienText(tAuswahl& a, int klasse) {
  std::bitset<257>& set = a.Kategorien[static_cast<std::size_t>(klasse)];
  int n = 0, einer = 0;
  for (int v = 0; v <= 255; ++v)
    if (set[static_cast<std::size_t>(v)]) {
      ++n;
      einer = v;
    }
  // What a dialog offers: the listed values and the value 0, defined in qprog.dat or not.
  const int definiert = KriterienListe(klasse) + 1;
  if (n > definiert) return "Fehler";
  if (n == definiert) {
    set.set(256);
    return "komplett";
  }
  set.reset(256);
  if (n >= 2) return "mehrere";
  if (n == 1) return StripParens(KriteriumBezeichnung(klasse, static_cast<std::uint8_t>(einer)));
  return "Nichts";
}

// The order of the tests matters: a single flag is shown by its name even when it equals the
// caller's default, and "Default" is reported for combinations alone.
Text SortierText(std::uint8_t flags) {
  static const std::pair<std::uint8_t, const char*> kTeile[] = {
      {kSortSystem, "Betriebssystem"}, {kSortTyp, "Programmtyp"}, {kSortDpm, "Download/Monat"},
      {kSortName, "Alphabetisch"}, {kSortRueck, "Rückwärts"}};
  int n = 0;
  Text einer;
  for (const auto& [bit, name] : kTeile)
    if (flags & bit) {
      ++n;
      einer = Utf8ToCp437(name);
    }
  if (n == 0) return "Keine";
  if (n == 1) return einer;
  if (AktUser != nullptr && flags == AktUser->ListSortierung) return "Default";
  if (n == 4) return "Komplett";
  return "verschiedene";
}

// Works directly on the caller's flags: each key flips its bit at once, so leaving with Z keeps
// the changes and there is no way to discard them.
void ListenSortierung(std::uint8_t& flags) {
  Ausfuehrlich stufe;
  auto JaNein = [&](std::uint8_t bit) { return Text((flags & bit) ? "Ja" : "Nein"); };
  for (;;) {
    tMenu m{"Listensortierung"};
    int n = 0;
    MenuItemAdd(m, n, "nach (B)etriebssystem : " + JaNein(kSortSystem));
    MenuItemAdd(m, n, "nach Programm(T)yp    : " + JaNein(kSortTyp));
    MenuItemAdd(m, n, "nach (D)ownload/Monat : " + JaNein(kSortDpm));
    MenuItemAdd(m, n, "nach (A)lphabet       : " + JaNein(kSortName));
    MenuItemAdd(m, n, "(R)ückwärts           : "_cp + JaNein(kSortRueck));
    MenuItemAdd(m, n, "als Default (S)peichern");
    MenuItemAdd(m, n, "Default (L)aden");
    MenuItemAdd(m, n, "(K)eine Sortierung");
    MenuItemAdd(m, n, "(Z)urück"_cp);
    switch (MenueAuswahl(m)) {
      case 'B': flags ^= kSortSystem; break;
      case 'T': flags ^= kSortTyp; break;
      case 'D': flags ^= kSortDpm; break;
      case 'A': flags ^= kSortName; break;
      case 'R': flags ^= kSortRueck; break;
      case 'K': flags = 0; break;
      case 'L':
        if (AktUser != nullptr) flags = AktUser->ListSortierung;
        break;
      case 'S': {
        // The default goes into the session's copy, which L reads, and into the stored record;
        // without both, either this call or the next one would miss it.
        if (AktUser != nullptr) AktUser->ListSortierung = flags;
        std::int16_t ich = Ich();
        if (tBen* b = ich > 0 ? GetULD(ich) : nullptr; b != nullptr) {
          b->ListSortierung = flags;
          PutUL();
        }
        break;
      }
      case 'Z': return;
      default: break;
    }
  }
}

// --- The picker ---------------------------------------------------------------------------------

namespace {

// One item of the typed line. With maske set, text is a name or name mask and the numbers are
// ignored; otherwise von and bis hold the range, equal for a single number. alle takes each hit of
// a wildcard mask without asking.
struct tPosten {
  Text text;
  bool maske = false, alle = false;
  std::int32_t von = 0, bis = 0;
};

// Runs of blanks, commas, semicolons and colons as one comma, none at either end.
Text Trenner(const Text& s) {
  // A separator is added only after something else, so " 12, 14 ;A.ZIP" becomes "12,14,A.ZIP" and
  // the picker loop meets no empty items.
  Text out;
  for (char c : s) {
    if (c == ' ' || c == ',' || c == ';' || c == ':') {
      if (!out.empty() && out.back() != ',') out += ',';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ',') out.pop_back();
  return out;
}

bool Zahl(const Text& s, std::int32_t& v) { return !s.empty() && ParseNumber(s, v); }

// Decides between number, range and name. "#12" gives 12..12, "3..5" gives 3..5, "..20" gives
// 0..20, and "100.." is taken as a name because its end is no number.
tPosten Posten(Text t) {
  tPosten p;
  t.erase(std::remove(t.begin(), t.end(), '#'), t.end());
  p.text = t;
  std::size_t pp = t.find("..");
  if (pp != Text::npos) {
    std::int32_t von = 0, bis = 0;
    Zahl(t.substr(0, pp), von);
    p.maske = !Zahl(t.substr(pp + 2, 6), bis);
    p.von = von;
    p.bis = bis;
  } else if (t.size() < 6) {
    // Up to five characters are tried as a number, enough for any 16-bit file number; longer text
    // is a name at once.
    std::int32_t v = 0;
    p.maske = !Zahl(t, v);
    p.von = p.bis = v;
  } else {
    p.maske = true;
  }
  // The plus sign is removed from names alone: "+*.ZIP" becomes the mask "*.ZIP" with alle set.
  if (p.maske && !t.empty() && t[0] == '+') {
    p.text = t.substr(1);
    p.alle = true;
  }
  return p;
}

// State of one picking run over all its items. stop ends it but keeps what was taken, abbruch
// makes ProgrammWaehlen return false; gegeben marks a file number handed in by the program, for
// which Suchen prints no closing message.
struct Picker {
  tAuswahl& a;
  tProgFile& letzter;
  bool download, loeschen, batch, gegeben;
  Text suffix;
  bool stop = false, abbruch = false;

  // May the caller see the entry at all.
  bool Sichtbar(const tProgFile& e) const {
    if (e.Status == 'X') return false;
    // For deleting, the right to edit replaces the rule for the personal area, where sender and
    // recipients see an entry.
    if (loeschen) return DarfBearbeiten(e);
    if (a.Bereich == kAreaPers) return e.Absender == Ich() || EmpfaengerIndex(e, Ich(), false) != 0;
    return true;
  }

  void BisJetzt() {
    const tDownListe& l = *DownListe;
    Text s = "Bis jetzt: " + IntToStr(l.Anzahl) + " File" + (l.Anzahl == 1 ? "" : "s") + " selektiert, " +
             IntToStr(l.Summe) + " Bytes";
    if (download) s += ", " + SendeDauerText(static_cast<double>(l.Summe)) + " Minuten Downloadzeit";
    OutLn(s + ".");
  }

  // Takes the entry; false when it was refused with a message or the time is up.
  bool Nehmen(const tProgFile& e, bool gezeigt, bool& gemeldet) {
    if (download) {
      int rest = ProtRestZeit(AktProt, false);
      // The new file is counted together with everything already chosen, before it is added. A
      // negative remaining time switches the check off.
      if (rest >= 0 && rest < DownloadMinuten(static_cast<double>(DownListe->Summe) + e.Groesse)) {
        OutLn();
        OutLn("Tut uns leid, Sie können nicht mehr mehr selektieren!"_cp);
        OutLn("Ihre Downloadzeit ist jetzt schon überschritten!"_cp);
        stop = gemeldet = true;
        return false;
      }
    }
    bool refused = false;
    if (!DownListeAdd(e, download, refused)) {
      gemeldet = gemeldet || refused;
      if (!refused) stop = true;  // the list is full
      return false;
    }
    // The caller's entry is overwritten with each file taken, so the last one stays.
    letzter = e;
    if (!gezeigt || gegeben) FileZeile(a, e);
    return true;
  }

  // Walks from the newest record to the oldest. Number items take each file in their range, a
  // plain name takes its newest match, and a mask with * or ? shows each match and asks, unless
  // alle is set.
  void Suchen(tPosten p) {
    const int slot = a.Slot;
    const int count = ParAnzahl(slot);
    const bool wild = p.maske && p.text.find_first_of("*?") != Text::npos;
    const std::int32_t unten = std::min(p.von, p.bis);
    int rec = count - 1;
    // File n is expected at record n - 1, so the walk can start at the upper end of the range; a
    // number beyond the area starts at the last record.
    if (!p.maske && p.bis >= 1 && p.bis <= count) rec = static_cast<int>(p.bis - 1);
    int genommen = 0;
    bool erledigt = false, gemeldet = false;
    for (; rec >= 0 && !erledigt && !stop && !abbruch; --rec) {
      tProgFile e;
      SeekPar(slot, rec);
      ReadPar(slot, e);
      if (!Sichtbar(e)) continue;
      if (!p.maske) {
        if (e.Nummer < unten) break;
        if (e.Nummer > p.bis) continue;
        if (Nehmen(e, false, gemeldet)) ++genommen;
        // For "3..5" file 5 lowers bis to 4, file 4 lowers it to 3, and file 3 ends the walk.
        // Lowering bis also keeps a number from being taken twice.
        if (e.Nummer <= unten) erledigt = true;  // the range is walked down to its first number
        else p.bis = e.Nummer - 1;
        continue;
      }
      if (!MaskeTest(p.text, e.Name.str())) continue;
      if (!wild) {
        genommen += Nehmen(e, false, gemeldet);
        erledigt = true;
        continue;
      }
      FileZeile(a, e);
      BisJetzt();
      if (p.alle) {
        genommen += Nehmen(e, true, gemeldet);
        continue;
      }
      char k = Auswahlfrage("Und nun: (D)ieses, (N)ächstes, dieses (U)nd noch mehr"_cp + suffix);
      // Esc, Ctrl-C or a break ends the whole run, not just this item.
      if (k == 27 || k == 3 || BreakFlag) {
        BreakFlag = 0;
        abbruch = true;
        break;
      }
      k = static_cast<char>(UpCaseChar(static_cast<unsigned char>(k)));
      if (k == 'D') {
        genommen += Nehmen(e, true, gemeldet);
        erledigt = true;
      } else if (k == 'U') {
        genommen += Nehmen(e, true, gemeldet);
        // Without batch a single file is wanted, so "and more" ends the item as well.
        erledigt = !batch;
      } else if (k == 'F' && !suffix.empty()) {
        erledigt = true;
      }
    }
    // The closing text is for a walk that ran out of records; after a finished item, an abort or a
    // refusal already reported it would mislead.
    if (abbruch || erledigt || gegeben || gemeldet) return;
    OutLn();
    if (genommen > 0) {
      OutLn(p.text + ": Keine weiteren Programme!");
    } else {
      OutLn(PrgTeilTitel(a.Bereich) + ": Das Programm " + p.text + " steht leider nicht");
      OutLn(" zur Verfügung!"_cp);
    }
    OutLn();
  }
};

}  // namespace

// Clears DownListe first, so earlier choices are lost. A false result after an abort can leave
// files in the list; callers must go by the return value.
bool ProgrammWaehlen(tAuswahl& a, tProgFile& entry, std::uint16_t fileNr, bool loeschen, bool inhalt,
                     bool batch) {
  const bool download = !loeschen && !inhalt;
  if (DownListe == nullptr) DownListeNeu();
  *DownListe = tDownListe{};
  // The tagging browser replaces the line prompt under these conditions. It is not given entry, so
  // the choice has to be read from DownListe.
  if (fileNr == 0 && TaggenAn && batch && EmulationNr != 0 && ProgTeilHooks.progTagg != nullptr)
    return ProgTeilHooks.progTagg(a, loeschen, inhalt);
  // FileZeile is used for each hit below, so the list flags are set for the run and restored after
  // the loop; a new return in between would have to restore them too.
  const bool direkt = ListeDirekt, ausf = ListeAusfuehrlich, hit = ListeHit;
  ListeDirekt = true;
  ListeAusfuehrlich = true;
  ListeHit = false;
  a.ListArt = 'A';
  Picker pk{a, entry, download, loeschen, batch, fileNr != 0, {}};
  Text rest;
  if (fileNr != 0) {
    // At most five digits, so Posten reads this as a number and not as a name.
    rest = IntToStr(fileNr);
  } else {
    for (;;) {
      OutLn();
      if (batch) {
        OutLn("Welche(s) Programm(e) wünschen Sie (?=Hilfe):"_cp);
        Out(":");
      } else {
        Out("Welches Programm wünschen Sie (?=Hilfe):"_cp);
      }
      rest = Trim(UpCaseStr(ReadLine(240)));
      if (rest != "?") break;
      HilfeFileAuswahl();
    }
    OutLn();
    rest = Trenner(rest);
  }
  while (!rest.empty() && !pk.stop && !pk.abbruch) {
    std::size_t c = rest.find(',');
    Text item = rest.substr(0, c).substr(0, 20);
    // Without batch everything after the first comma is dropped.
    rest = c == Text::npos || !batch ? Text() : rest.substr(c + 1);
    pk.Suchen(Posten(item));
    // F is offered from the item after the first successful one; Suchen accepts the key only while
    // this text is set.
    if (DownListe->Anzahl > 0) pk.suffix = ", schon (F)ertig";
  }
  ListeDirekt = direkt;
  ListeAusfuehrlich = ausf;
  ListeHit = hit;
  if (pk.abbruch) return false;
  return DownListe->Anzahl > 0;
}

// --- The hooks ----------------------------------------------------------------------------------

void ListenHooksSetzen() {
  ListenInit();
  // progTagg is not set here; as long as it is null, ProgrammWaehlen asks on the command line.
  ProgTeilHooks.auswahlDialog = AuswahlDialog;
  ProgTeilHooks.listeStarten = ListeStarten;
  ProgTeilHooks.listenFrei = ListenFrei;
  ProgTeilHooks.listenDateiName = ListenDateiName;
}

}  // namespace quor

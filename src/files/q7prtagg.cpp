/*
 * Lets the caller mark files for download in a full-screen list that is redrawn after every key.
 * ProgTagg loads a selection of file numbers, then repeats three steps: Seite draws the rows,
 * CursorZeilen the arrow and the details, and Taste carries out one key. The tags themselves live
 * in the shared DownListe, not in the browser, so they outlast a new selection and are there for
 * the caller of ProgTagg afterwards. Seite must run before the other two, because they rely on the
 * lastRow it finds.
 */
#include "files/q7prtagg.h"

#include <algorithm>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7parcache.h"
#include "files/q7prodec.h"
#include "files/q7prarch.h"
#include "files/q7prfile.h"
#include "files/q7proneu.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "line/q7text.h"

namespace quor {

namespace {

constexpr unsigned char kTab = 9, kCtrlW = 23, kCr = 13, kEsc = 27;
constexpr int kMaxTagg = 100;
const Text kEol(1, '\x11');
const Text kCls(1, '\x12');

// The state of one browser run. top is the 1-based place in liste of the first row and cursor the
// 1-based row on the page, so the file under the arrow is at top + cursor - 1: top 10 and cursor 3
// mean place 12, liste[11]. lastRow is the row holding the end of the list, or 0 while the end
// lies below the page.
struct Browser {
  tAuswahl* a = nullptr;
  bool download = false;
  std::vector<std::uint16_t> alle, liste;  // the selection; what is shown
  int page = 9, top = 1, cursor = 1, lastRow = 0;
  bool nurGetaggt = false, beschreibung = false;
  // What Springen jumps by: 0 single files, 1 the first character of the name, 2 Krit[1], 3
  // Krit[0].
  int gruppe = 0;
  unsigned char taste = 0;
  std::vector<std::uint16_t> rows;  // [1..page]
  // The highest file number drawn so far; ProgTagg stores it in the caller's NeuFiles slot at the
  // end.
  std::uint16_t hoechste = 0;
};

struct TaggState {
  tTaggHooks hooks;
};
TaggState gT;

void Out(const Text& s) { TxWrite(CallerText, s); }
void At(int row, int col = 1) {
  Out(CursorPosCode(static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row)));
}

int Count(const Browser& b) { return static_cast<int>(b.liste.size()); }

// File numbers count from 1 but SeekPar from 0. A number outside the area's file gives false and
// leaves e untouched.
bool Eintrag(const Browser& b, std::uint16_t nr, tProgFile& e) {
  if (nr < 1 || nr > ParAnzahl(b.a->Slot)) return false;
  SeekPar(b.a->Slot, nr - 1);
  ReadPar(b.a->Slot, e);
  return true;
}

// False also when the arrow stands below the end of the list, so callers must test it before they
// use e.
bool AmCursor(const Browser& b, tProgFile& e) {
  int pos = b.top + b.cursor - 1;
  return pos >= 1 && pos <= Count(b) && Eintrag(b, b.liste[static_cast<std::size_t>(pos - 1)], e);
}

// Stands in when no loading hook is set: takes the range Von to Bis, cut to the records that
// exist, and leaves out those of status 'X'.
void Standard(const tAuswahl& a, std::vector<std::uint16_t>& n) {
  n.clear();
  tProgFile e;
  int bis = std::min<int>(a.Bis, ParAnzahl(a.Slot));
  for (int i = std::max<int>(a.Von, 1); i <= bis; ++i) {
    SeekPar(a.Slot, i - 1);
    ReadPar(a.Slot, e);
    if (e.Status != 'X') n.push_back(static_cast<std::uint16_t>(i));
  }
}

// The selection dialog and the loading of its files; false when left with back.
bool Selektion(Browser& b, bool first) {
  for (;;) {
    // Kept because the dialog works on the context itself. Backing out of a later dialog restores
    // this copy and loads the files from it again.
    tAuswahl gesichert = *b.a;
    int r = ProgTeilHooks.auswahlDialog != nullptr
                ? ProgTeilHooks.auswahlDialog(*b.a, kDialogErweitert, first ? PrgTeilTitel(AktPrgTeil) : Text("Taggen"))
                : 0;  // without the dialog: the context as it stands
    LineCount = 0;
    Out(kCls);
    if (r == kDialogAbbruch) {
      if (first) return false;
      *b.a = gesichert;
    }
    if (b.a->Von >= 2 && b.a->Von <= ParAnzahl(b.a->Slot)) SeekPar(b.a->Slot, b.a->Von - 1);
    bool platz = true;
    if (gT.hooks.laden != nullptr) platz = gT.hooks.laden(*b.a, b.alle);
    else Standard(*b.a, b.alle);
    if (b.alle.empty()) {
      TxWriteLn(CallerText);
      // The message about lacking room appears only if the range holds records at all; an empty
      // range is reported as no match.
      const bool bereich = b.a->Von <= ParAnzahl(b.a->Slot) && b.a->Von <= b.a->Bis;
      TxWriteLn(CallerText, !platz && bereich ? "Für soviele Files ist zur Zeit leider kein Platz."_cp
                                              : Text("Keine passenden Files gefunden."));
      Out(kCls);
      // A first dialog left with back has returned already, so this is a later one: the browser
      // goes on with liste as it was. Otherwise the dialog is asked again.
      if (r == kDialogAbbruch) return !first;
      continue;
    }
    b.liste = b.alle;
    b.top = 1;
    ListeAusfuehrlich = ListeStichwort = ListeHit = false;
    std::uint8_t s = b.a->Sortierung;
    // The lowest sort bit wins when several are set: 10 has bits 2 and 8 and gives group 2.
    b.gruppe = (s & 1) ? 3 : (s & 2) ? 2 : (s & 8) ? 1 : 0;
    return true;
  }
}

// Draws the title and the key help, which Seite and CursorZeilen do not write. Any key that clears
// the screen must therefore call it again.
void Rahmen(const Browser& b) {
  Out(kCls);
  At(1, 30);
  Out(MarkHotkeys("(Files Taggen)"));
  static const Text kHilfe[] = {
      "(7): 1. File      (8): 1 File hoch     (9): 1 Seite hoch   (-),(,),(.): abwählen"_cp,
      "                (5): Liste/Selektion                      (+),(0): anwählen"_cp,
      "(1): letztes File (2): 1 File runter   (3): 1 Seite runter  (<cr>): Beschreibung an/aus",
      "(F)ertig, (Z)urück, Archiv(I)nhalt, (S)elektion ändern."_cp};
  for (int i = 0; i < 4; ++i) {
    At(b.page + 10 + i);
    Out(MarkHotkeys(kHilfe[i]));
  }
}

// Shares its row with the "Moment..." notices, which vanish when this line is drawn again.
void FilesZeile(const Browser& b) {
  At(b.page + 3);
  std::int32_t n = DownListe != nullptr ? DownListe->Anzahl : 0, sum = DownListe != nullptr ? DownListe->Summe : 0;
  Out("Files: " + IntToStr(n) + ", " + IntToStr(sum) + " Bytes, das entspricht einer Übertragungszeit von "_cp +
      SendeDauerText(static_cast<double>(sum)) + " " + kEol);
}

void Seite(Browser& b) {
  b.rows.assign(static_cast<std::size_t>(b.page + 1), 0);
  b.lastRow = 0;
  // These switches are global or belong to the caller's context, so they are saved, set for the
  // short row form that FileZeile is to print, and put back below. Leaving the function early
  // would leave them changed for other lists.
  bool ausf = ListeAusfuehrlich, stich = ListeStichwort, hit = ListeHit, direkt = ListeDirekt;
  bool zeigen = b.a->Zeigen;
  char art = b.a->ListArt;
  ListeAusfuehrlich = ListeStichwort = ListeHit = false;
  TaggForm = ListeDirekt = b.a->Zeigen = true;
  if (b.a->ListArt == 'M') b.a->ListArt = 'K';
  for (int i = 1; i <= b.page; ++i) {
    // Screen row 1 holds the title, so list row i is on screen row i + 1.
    At(i + 1);
    int pos = b.top + i - 1;
    tProgFile e;
    if (pos > Count(b) || !Eintrag(b, b.liste[static_cast<std::size_t>(pos - 1)], e)) {
      Out(kEol);
      continue;
    }
    // The two blanks keep columns 1 and 2 free for the arrow; the star in column 3 marks a tagged
    // file.
    Out(Text("  ") + (DownListeHat(e) ? "*" : " ") + kEol);
    FileZeile(*b.a, e);
    b.rows[static_cast<std::size_t>(i)] = e.Nummer;
    b.hoechste = std::max<std::uint16_t>(b.hoechste, e.Nummer);
    if (pos == Count(b)) b.lastRow = i;
  }
  ListeAusfuehrlich = ausf;
  ListeStichwort = stich;
  ListeHit = hit;
  ListeDirekt = direkt;
  TaggForm = false;
  b.a->Zeigen = zeigen;
  b.a->ListArt = art;
}

void CursorZeilen(Browser& b) {
  At(b.page + 2);
  Out((b.taste >= ' ' ? Text(1, static_cast<char>(b.taste)) : Text(" ")) + kEol);
  if (b.lastRow > 0) {
    Out(" - Ende - ");
    // Must come before the arrow is drawn and the file is looked up, since scrolling can leave the
    // cursor below the last entry.
    b.cursor = std::min(b.cursor, b.lastRow);
  }
  At(b.cursor + 1);
  Out("->");
  FilesZeile(b);
  tProgFile e;
  bool da = AmCursor(b, e);
  At(b.page + 4);
  Out(kEol);
  if (da)
    for (int c = 2; c <= 4; ++c) {
      std::uint8_t v = e.Krit[c - 1];
      if (Kriterien[c][v].da) Out(ListMarkerAn + StripParens(Kriterien[c][v].Name) + ListMarkerAus + " ");
    }
  if (!b.beschreibung) return;
  tProgDoku d;
  if (da) DokuLesen(b.a->Slot, e.DokuOffset, d);
  // All five rows are written even for a shorter description, so that nothing of the previous
  // file's text remains.
  for (int i = 1; i <= 5; ++i) {
    At(b.page + 4 + i);
    Out((i <= d.Anzahl ? d.Zeilen[i] : Text()) + kEol);
  }
}

// Moves the window and shifts the cursor by whatever the limits take back, so the arrow keeps its
// file where it can. The lowest window leaves one row free below the last entry: with 30 files and
// 9 rows top ends at 23. Scrolling by 9 from top 15, cursor 3 gives 24, is cut to 23, and the
// cursor becomes 4, still place 26. The limit at the top must come second, because a list shorter
// than the page makes the first one go below 1.
void Scroll(Browser& b, int n) {
  b.top += n;
  if (b.top + b.page > Count(b) + 2) {
    int neu = Count(b) - b.page + 2;
    b.cursor += b.top - neu;
    b.top = neu;
  }
  if (b.top < 1) {
    b.cursor -= 1 - b.top;
    b.top = 1;
  }
  b.cursor = std::clamp(b.cursor, 1, b.page);
}

int Position(const Browser& b) { return b.top + b.cursor - 1; }

// A target on the page only moves the arrow. Otherwise the target becomes the top row, Scroll
// limits the window, and the cursor is worked out anew: going to 30 of 30 with 9 rows gives top
// 23, cursor 8.
void Gehe(Browser& b, int pos) {
  pos = std::clamp(pos, 1, std::max(Count(b), 1));
  if (pos < b.top || pos >= b.top + b.page) {
    b.top = pos;
    b.cursor = 1;
    Scroll(b, 0);
    b.cursor = pos - b.top + 1;
  } else {
    b.cursor = pos - b.top + 1;
  }
}

bool Taggen(Browser& b) {
  tProgFile e;
  if (!AmCursor(b, e) || DownListeHat(e)) return false;
  bool refused = false;
  // Puts the output position below the list first, so that text written while adding does not land
  // among the rows.
  At(b.page + 5);
  return DownListeAdd(e, b.download, refused);
}

void Weg(Browser& b) {
  tProgFile e;
  if (AmCursor(b, e)) DownListeWeg(e);
}

// Stepping off the bottom row makes the next file the top row, thus turning the page, whereas Hoch
// at the top row shifts the window by one file only.
void Runter(Browser& b) {
  if (Position(b) >= Count(b)) return;
  Gehe(b, Position(b) + 1);
}

void Hoch(Browser& b) {
  if (b.cursor > 1) --b.cursor;
  else if (b.top > 1) Gehe(b, Position(b) - 1);
}

// pos must lie within liste, as it is used as an index unchecked. An unreadable record or an empty
// name counts as 0.
std::uint8_t GruppenWert(const Browser& b, int pos) {
  tProgFile e;
  if (!Eintrag(b, b.liste[static_cast<std::size_t>(pos - 1)], e)) return 0;
  if (b.gruppe == 1) return static_cast<std::uint8_t>(e.Name.str().empty() ? 0 : e.Name.str()[0]);
  if (b.gruppe == 2) return e.Krit[1];
  return e.Krit[0];
}

// Goes to the nearest file whose group value differs. In A A B B B C, a jump from place 4 leads
// forward to 6 and back to 2, the last file of the group before. If none differs, a forward jump
// goes to the end of the list and a backward one stays put.
void Springen(Browser& b, int richtung) {
  int pos = Position(b);
  if (b.gruppe == 0) {
    Gehe(b, pos + richtung);
    return;
  }
  At(b.page + 3);
  Out("Moment..." + kEol);
  std::uint8_t hier = GruppenWert(b, pos);
  for (int p = pos + richtung; p >= 1 && p <= Count(b); p += richtung)
    if (GruppenWert(b, p) != hier) {
      Gehe(b, p);
      return;
    }
  if (richtung > 0 && b.lastRow == 0) Gehe(b, Count(b));
}

// One key; true when the browser ends.
bool Taste(Browser& b) {
  CheckLineAndChat();
  // Checked before every key: once the tagged files need more minutes than remain, the browser
  // ends as if F had been pressed, so the tags are kept.
  if (b.download && DownListe != nullptr && DownListe->Anzahl > 0 &&
      ProtRestZeit(AktProt, false) < DownloadMinuten(static_cast<double>(DownListe->Summe))) {
    At(b.page + 5);
    TxWriteLn(CallerText, "Tut uns leid, mehr können Sie nicht selektieren."_cp);
    TxWriteLn(CallerText, "Ihre Downloadzeit ist jetzt schon überschritten!"_cp);
    TxWriteLn(CallerText);
    b.taste = 'F';
    return true;
  }
  unsigned char k = UpCaseChar(CallerReadKey());
  static const Text kGueltig = "0123456789,.+-*/ ?IFZST";
  bool gueltig = kGueltig.find(static_cast<char>(k)) != Text::npos || k == kEsc || k == kCr || k == kTab || k == kCtrlW;
  // An unknown key leaves b.taste alone and also discards input already waiting.
  if (!gueltig) {
    Out("\a");
    InputPurge();
    return false;
  }
  b.taste = k;
  At(b.page + 2);
  Out(Text(1, static_cast<char>(k >= ' ' ? k : ' ')));
  if (k != 'F' && k != 'Z') {
    At(b.cursor + 1);
    Out("  ");
  }
  switch (k) {
    case '7': b.cursor = 1; b.top = 1; break;
    case '8': Hoch(b); break;
    case '9': Scroll(b, -b.page); break;
    case '4': Scroll(b, -5 * b.page); break;
    case '1':
      At(b.page + 3);
      Out("Moment..." + kEol);
      Gehe(b, Count(b));
      break;
    case '2': Runter(b); break;
    // With the end of the list on the page there is nothing further down, so 3 and 6 do nothing.
    case '3': if (b.lastRow == 0) Scroll(b, b.page); break;
    case '6': if (b.lastRow == 0) Scroll(b, 5 * b.page); break;
    case '0': Taggen(b); Runter(b); break;
    case '+': Taggen(b); break;
    case ' ': {
      tProgFile e;
      if (AmCursor(b, e) && DownListeHat(e)) Weg(b);
      else Taggen(b);
      break;
    }
    case '-': Weg(b); break;
    // Moves up before it untags, the reverse of 0, which tags and then moves down.
    case ',': case '.':
      if (b.cursor > 1) --b.cursor;
      else if (b.top > 1) {
        Scroll(b, -(b.page - 1));
        b.cursor = b.page - 1;
      }
      Weg(b);
      break;
    case '*': {
      At(b.page + 5);
      bool ok = true;
      // Stops when the list is full at 100 or at the first file DownListeAdd does not take; files
      // tagged already are skipped, not added twice.
      for (std::size_t p = 0; p < b.liste.size() && ok && DownListe->Anzahl < kMaxTagg; ++p) {
        tProgFile e;
        if (!Eintrag(b, b.liste[p], e) || DownListeHat(e)) continue;
        bool refused = false;
        ok = DownListeAdd(e, b.download, refused);
      }
      break;
    }
    case '/': DownListeNeu(); break;
    // The tagged view is a snapshot: a file untagged in it keeps its row until the view is
    // switched again. Entries added by path have number 0 and no record to show, so they are left
    // out; if nothing remains, the whole selection is shown.
    case '5': {
      b.nurGetaggt = !b.nurGetaggt;
      b.liste = b.alle;
      if (b.nurGetaggt && DownListe != nullptr && DownListe->Anzahl > 0) {
        b.liste.clear();
        for (int i = 1; i <= DownListe->Anzahl; ++i)
          if (DownListe->Eintrag[i].Nummer > 0) b.liste.push_back(static_cast<std::uint16_t>(DownListe->Eintrag[i].Nummer));
        if (b.liste.empty()) b.liste = b.alle;
      }
      b.cursor = b.top = 1;
      break;
    }
    case kCr:
      b.beschreibung = !b.beschreibung;
      // CursorZeilen skips these rows while the description is off, so they have to be cleared
      // here once.
      if (!b.beschreibung)
        for (int i = 1; i <= 5; ++i) {
          At(b.page + 4 + i);
          Out(kEol);
        }
      break;
    case kTab: Springen(b, 1); break;
    case kCtrlW: Springen(b, -1); break;
    case 'T': b.gruppe = (b.gruppe + 1) % 4; break;
    case 'I': {
      Out(kCls);
      tProgFile e;
      // The file directly: the picker's own download list would drop the tags.
      if (AmCursor(b, e)) {
        ArchivAuflisten(FilePfad(AktPrgTeil, e), e.Name.str());
        CallerReadKey();  // the contents stay until the caller has read them
      }
      Rahmen(b);
      break;
    }
    case '?':
      Out(kCls);
      if (gT.hooks.hilfe != nullptr) gT.hooks.hilfe();
      else TutNochNicht();
      Rahmen(b);
      break;
    case 'S':
      // The result is not needed: on a cancel the browser carries on, and the tags are untouched
      // in either case.
      Selektion(b, false);
      b.nurGetaggt = false;
      b.cursor = 1;
      Rahmen(b);
      break;
    // Leaving this way empties the whole download list, including files tagged before this browser
    // started, hence the question; any answer but J stays in the browser.
    case 'Z':
      if (DownListe == nullptr || DownListe->Anzahl == 0) return true;
      At(b.page + 5);
      if (FrageJNEsc("Da sind aber Files getaggt - verwerfen") == 'J') {
        DownListeNeu();
        return true;
      }
      break;
    case 'F': return true;
    default: break;
  }
  return false;
}

}  // namespace

// Bound to the hooks inside gT. TaggInit assigns to gT in place, so this reference stays valid and
// afterwards shows the default hooks.
tTaggHooks& TaggHooks = gT.hooks;

// True only if the browser ended with F, or by the time check, and at least one file is tagged.
// Cursor positioning needs terminal emulation, and tagging for download needs a protocol that
// ProtMultiOk accepts; without them it returns before touching the list.
bool ProgTagg(tAuswahl& a, bool download) {
  LineCount = 0;
  Out(kCls);
  if (!EmulationAktiv) {
    TxWriteLn(CallerText, "Ohne Terminalemulation tut's das Taggen leider nicht.");
    TxWriteLn(CallerText);
    return false;
  }
  if (download && !ProtMultiOk(AktProt)) {
    TxWriteLn(CallerText, "Ohne 'vernünftiges' Protokoll funktioniert das Taggen leider nicht."_cp);
    TxWriteLn(CallerText);
    return false;
  }
  // Only a missing list is created; an existing one keeps its tags.
  if (DownListe == nullptr) DownListeNeu();
  PushStatus("ProgTagg -" + Text(1, BereichsBuchstabe(AktPrgTeil)));
  Browser b;
  b.a = &a;
  b.download = download;
  // The help ends on row page + 13, so 14 rows are taken off: a length of 24 gives 10 file rows
  // and a last help row of 23. Short screens still get one row.
  b.page = UserPageLength > 0 ? UserPageLength - 14 : 9;
  if (b.page < 1) b.page = 1;
  tNeuFile* slot = NeuFilesSlotNr > 0 ? &NeuFiles[NeuFilesSlotNr] : nullptr;
  b.hoechste = slot != nullptr ? slot->Nummer : 0;
  bool ok = false;
  if (Selektion(b, true)) {
    // Saved after the first selection dialog, which thus runs with the caller's own paging, and
    // restored once the loop ends.
    std::uint8_t paging = PageLength;
    PageLength = 0;  // the browser places every row itself
    Rahmen(b);
    do {
      Seite(b);
      CursorZeilen(b);
    } while (!Taste(b));
    PageLength = paging;
    Out(kCls);
    ok = b.taste == 'F' && DownListe != nullptr && DownListe->Anzahl > 0;
  }
  // Only ever raised. It reflects the pages actually drawn, so selected files the caller did not
  // scroll to do not count.
  if (slot != nullptr && b.hoechste > slot->Nummer) slot->Nummer = b.hoechste;
  PopStatus();
  return ok;
}

void TaggInit() { gT = TaggState{}; }

}  // namespace quor

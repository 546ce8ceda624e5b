#include "files/q7prarch.h"

#include <memory>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7packer.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "platform/dosfile.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

// ProgEditHooks and LoeschFrage refer to these fields, so a reset takes effect for their users at
// once and also removes hooks entered earlier.
struct ArchState {
  bool loeschFrage = true;
  tProgEditHooks hooks;
};
ArchState gR;

// Bit 15 of a recipient marks the file as fetched and the lower 15 bits are the user number:
// 0x8005 is user 5, who has fetched it.
constexpr std::uint16_t kAbgeholt = 0x8000;
constexpr int kBlockZeilen = 40;  // an entry line of the listing is longer than this

void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }
std::int16_t Ich() { return DialogHooks.aktUserNr(); }
char UserStatus() { return AktUser != nullptr ? AktUser->Status : 'N'; }
bool Gruppenbereich(std::int16_t area) { return area >= 1 && area < kAreaPers; }

// The area letter, with the group's name for a group area, as the call log names it.
Text BereichLog(std::int16_t area) {
  Text s(1, BereichsBuchstabe(area));
  if (Gruppenbereich(area)) s += ":" + GrupName(area);
  return s;
}
// The line break comes first and none follows, so a later message can continue the same log line,
// as ArchivAuflisten does when the listing fails.
void LogZeile(const Text& s) {
  TxWriteLn(CallLogText, "");
  TxWrite(CallLogText, s);
}

// File number n is record n - 1. The slot's position afterwards is the record behind it, so a
// caller that needs the old position must restore it.
void LesenNr(int slot, std::uint16_t nummer, tProgFile& e) {
  SeekPar(slot, static_cast<std::int32_t>(nummer) - 1);
  ReadPar(slot, e);
}

// The stand-in of the picker: the given number, else one number or name typed by the caller.
bool EinfachWaehlen(tAuswahl& a, tProgFile&, std::uint16_t nummer, bool loeschen, bool, bool) {
  if (DownListe == nullptr) return false;
  DownListe->Anzahl = 0;
  DownListe->Summe = 0;
  Text item;
  if (nummer == 0) {
    OutLn();
    item = InputPrompt("Welches Programm wünschen Sie (?=Hilfe)"_cp, 20);
    if (item.empty() || item == "\x1b") return false;
    OutLn();
  }
  std::uint16_t n = ParAnzahl(a.Slot);
  // Running from the highest number down finds the latest entry first when a name occurs more than
  // once. An entry the caller has no right to is passed over, and the search goes on with older
  // ones.
  for (std::uint16_t nr = n; nr >= 1; --nr) {
    tProgFile e;
    LesenNr(a.Slot, nr, e);
    if (e.Status == 'X') continue;
    bool hit = nummer != 0 ? e.Nummer == nummer
                           : (IntToStr(e.Nummer) == item || UpCaseStr(e.Name.str()) == item);
    if (!hit) continue;
    if (loeschen && !DarfBearbeiten(e)) continue;
    // In the personal area a file is offered only to its sender and its recipients.
    if (!loeschen && AktPrgTeil == kAreaPers && e.Absender != Ich() &&
        EmpfaengerIndex(e, Ich(), false) == 0)
      continue;
    bool refused = false;
    DownListeAdd(e, false, refused);
    break;
  }
  return DownListe->Anzahl > 0;
}

// The entry's list line to the caller.
void Zeigen(tAuswahl& a, const tProgFile& e) {
  const bool direkt = ListeDirekt;
  ListeDirekt = true;
  FileZeile(a, e);
  ListeDirekt = direkt;
}

bool Waehlen(tAuswahl& a, std::uint16_t nummer, bool loeschen, bool inhalt) {
  tProgFile e;
  auto f = gR.hooks.programmWaehlen != nullptr ? gR.hooks.programmWaehlen : EinfachWaehlen;
  return f(a, e, nummer, loeschen, inhalt, true);
}

bool UploadErlaubt(std::int16_t area) {
  return gR.hooks.uploadErlaubt != nullptr ? gR.hooks.uploadErlaubt(area) : true;
}
// Without a hook no recipients can be named, so a move to the personal area ends here with a
// refusal.
bool EmpfaengerFragen(tProgFile& e) {
  if (gR.hooks.empfaengerFragen != nullptr) return gR.hooks.empfaengerFragen(e);
  TutNochNicht();
  return false;
}
void PersNotizen(int slot, tProgFile& e, const tProgDoku& d, int erster) {
  if (gR.hooks.persNotizen != nullptr) gR.hooks.persNotizen(slot, e, d, erster);
}
void GrupNotiz(int slot, tProgFile& e, const tProgDoku& d, std::int16_t g) {
  if (gR.hooks.grupNotiz != nullptr) gR.hooks.grupNotiz(slot, e, d, g);
}
// Without a hook only the number range counts; an upper limit of 0 or less means no limit.
bool Passt(tAuswahl& a, const tProgFile& e) {
  if (gR.hooks.auswahlPasst != nullptr) return gR.hooks.auswahlPasst(a, e);
  return e.Nummer >= a.Von && (a.Bis <= 0 || e.Nummer <= a.Bis);
}

}  // namespace

tProgEditHooks& ProgEditHooks = gR.hooks;
bool& LoeschFrage = gR.loeschFrage;

// --- Archive contents ---------------------------------------------------------------------------

void ArchivAuflisten(const Text& dir, const Text& nameIn) {
  OutLn("Moment bitte ...");
  Text name = nameIn;
  // To DOS a name with a trailing point is the same file as the name without one.
  if (name.find('.') == Text::npos) name += '.';
  const std::uint8_t typ = ArchivTyp(dir + name);
  if (typ == kKeinArchiv || typ == kArchivFehlt) {
    OutLn(" kein Archiv.");
    return;
  }
  const Text ext = Packers[typ].Ext;
  if (LogLevel & 1) LogZeile("<List " + ext + " " + name + ">");
  const Text liste = QuorPath + "inhalt.$$$";
  // A list left by an earlier run must go first, because success is judged below by the list file
  // being there and not empty.
  EraseFile(liste);
  PackerListe(typ, dir + name, liste);
  OutLn();
  TextFile f;
  if (!FileExists(liste) || FileSizeOf(liste) == 0 || !ResetText(f, liste)) {
    TxWrite(CallLogText, "<List " + ext + " : läuft NICHT>"_cp);
    OutLn("Sorry. Zur Zeit nicht möglich."_cp);
    EraseFile(liste);
    return;
  }
  Text kopf, zeile, strich;
  bool gefunden = false;
  // Looks for the ruler of dashes, whatever the archiver prints before it. The line last read
  // before the ruler is kept as the column heading.
  while (ReadLnText(f, zeile)) {
    zeile = LeftStr(zeile, 80);
    if (zeile.find("-----") != Text::npos) {
      strich = zeile;
      gefunden = true;
      break;
    }
    kopf = zeile;
  }
  Text erste;
  // The line after the ruler must be longer than 40 characters to pass as an entry; a shorter one,
  // or none, is answered with "kein Archiv".
  if (gefunden && ReadLnText(f, erste) && LeftStr(erste, 80).size() > kBlockZeilen) {
    OutLn(name + ":");
    OutLn();
    OutLn(kopf);
    OutLn(strich);
    // Cleared so that an earlier break does not suppress the listing, and cleared again afterwards
    // so that stopping this listing does not stop later output.
    BreakFlag = 0;
    OutLn(LeftStr(erste, 80));
    while (BreakFlag == 0 && ReadLnText(f, zeile)) OutLn(LeftStr(zeile, 80));
    BreakFlag = 0;
  } else {
    OutLn(name + ":");
    OutLn(" kein Archiv.");
  }
  // The list has to be closed before it is erased.
  CloseText(f);
  EraseFile(liste);
}

// Number 0 lets the caller choose; any other number goes straight to that file, as from the edit
// menu. With several files chosen, each one's list line precedes its contents.
void ArchivInhaltZeigen(tAuswahl& a, std::uint16_t nummer) {
  if (ParAnzahl(a.Slot) == 0) {
    OutLn("Hier sind noch keine Programme gespeichert!");
    return;
  }
  ListeAusfuehrlich = true;
  ListeHit = false;
  DownListeNeu();
  WriteUntilKey("Inhalt einer gepackten Datei ansehen\r\n\r\n");
  if (Waehlen(a, nummer, false, true)) {
    OutLn();
    const int n = DownListe->Anzahl;
    for (int i = 1; i <= n; ++i) {
      const tDownEintrag& d = DownListe->Eintrag[i];
      if (n > 1 && d.Nummer > 0) {
        tProgFile e;
        LesenNr(a.Slot, static_cast<std::uint16_t>(d.Nummer), e);
        Zeigen(a, e);
      }
      ArchivAuflisten(d.Pfad, d.Name);
      OutLn();
    }
  }
  DownListeFrei();
}

// --- Rights and deletion ------------------------------------------------------------------------

bool PtWart(bool loeschen) {
  const std::int16_t area = AktPrgTeil;
  const bool sysop = DialogHooks.istSysop();
  // The test for a positive user number keeps a caller without one from matching a group whose
  // Chef is 0.
  const bool chef = Gruppenbereich(area) && Ich() > 0 && GrupTab[area].Chef == Ich();
  AlleBearbeiten = sysop || (area == kAreaOeff && UserStatus() == 'P') || chef;
  if (!AlleBearbeiten || (AktUser != nullptr && (AktUser->Schalter & kOptionNieAlle) != 0))
    return true;
  PagingReset();
  OutLn();
  const Text rolle = sysop ? "Sysop" : Gruppenbereich(area) ? "Gruppenchef" : "PT-Wart";
  OutLn("Für "_cp + rolle + ": Willst Du alle Programme " + (loeschen ? "löschen"_cp : "bearbeiten") +
        " können?"_cp);
  const char c = FrageJNEsc("Bei Nein werden nur eigene Uploads angezeigt");
  AlleBearbeiten = c == 'J';
  OutLn();
  return c != 27;
}

void ProgLoeschenEin(int slot, tProgFile& e) {
  OutLn();
  if (LoeschFrage) {
    char c = Auswahlfrage("Wirklich löschen: (J)a, (N)ein, (A)lle weiteren!"_cp);
    if (c == 'A') {
      // "All further" switches the question off for the following files; ProgLoeschen switches it
      // on again when it starts.
      LoeschFrage = false;
      c = 'J';
    }
    if (c != 'J') return;
  }
  // The code concerns the file on disk only; ParLoeschen marks the entry deleted even when it is
  // not 0.
  const std::uint16_t code = ParLoeschen(slot, e);
  if (code != 0) {
    ProtErgebnis(static_cast<std::int16_t>(code));
  } else {
    Out(" gelöscht"_cp);
    OutLn();
  }
  if (LogLevel & 2)
    LogZeile("  Del[" + BereichLog(AktPrgTeil) + "]" + PadLeft(e.Name.str(), 13) + " ->" +
             IntToStr(code));
}

void ProgLoeschen(tAuswahl& a) {
  LoeschFrage = true;
  if (ParAnzahl(a.Slot) == 0) {
    OutLn("Hier sind noch keine Programme gespeichert.");
    return;
  }
  PushStatus("ProgLöschen -"_cp + Text(1, BereichsBuchstabe(AktPrgTeil)));
  if (PtWart(true)) {
    DownListeNeu();
    ListeAusfuehrlich = ListeStichwort = ListeHit = false;
    for (;;) {
      Out("Löschen mehrerer Files (maximal 50):"_cp);
      PagingReset();
      if (!Waehlen(a, 0, true, false)) break;
      const int n = DownListe->Anzahl;
      const bool zeigen = n > 1;
      OutLn();
      for (int i = 1; i <= n; ++i) {
        // A copy, so the entry stays as it was while the list line is shown and the file deleted.
        const tDownEintrag d = DownListe->Eintrag[i];
        if (d.Nummer <= 0) continue;
        tProgFile e;
        LesenNr(a.Slot, static_cast<std::uint16_t>(d.Nummer), e);
        // The entry is read afresh and tested again, so a file listed twice is not deleted a
        // second time, and the right to edit holds whichever picker filled the list.
        if (e.Status == 'X' || !DarfBearbeiten(e)) continue;
        if (zeigen) Zeigen(a, e);
        ProgLoeschenEin(a.Slot, e);
      }
    }
    DownListeFrei();
    AuswahlReset(a);
  }
  PopStatus();
}

// --- Recipients and moves -----------------------------------------------------------------------

int EmpfaengerZeigen(const tProgFile& e) {
  // Returns the number of recipients plus one, the place where the first new one would stand: with
  // two recipients 3, with none 1. NeuerProgrammTeil passes this on so that PersNotizen knows
  // where the new ones begin.
  int n = 0;
  for (lei16 w : e.User) {
    const std::uint16_t u = static_cast<std::uint16_t>(static_cast<std::int16_t>(w));
    if (u == 0) continue;
    ++n;
    Out((u & kAbgeholt) != 0 ? " * " : "   ");
    OutLn(PadLeft(IntToStr(n), 2) + ". Empfänger :"_cp +
          DialogHooks.benutzerName(static_cast<std::int16_t>(u & 0x7FFF), 40));
  }
  if (n == 0) OutLn("Keiner");
  OutLn();
  return n + 1;
}

namespace {

void EmpfaengerLeeren(tProgFile& e) {
  for (lei16& w : e.User) w = 0;
}

// Refuses only on a known shortage: an empty directory, a path without a drive letter or an
// unknown free size counts as enough.
bool GenugPlatz(std::int16_t area, const tProgFile& e) {
  const Text dir = DateiVerzeichnis(area, e.Krit[0]);
  if (dir.empty()) return true;
  const unsigned char drive = UpCaseChar(static_cast<unsigned char>(dir[0]));
  if (drive < 'A' || drive > 'Z') return true;
  const std::int64_t frei = platform::DosFreeSpace(dir);
  if (frei < 0) return true;
  // The reserve table starts with drive A at index 1, so C uses entry 3. With 2000000 bytes free,
  // a file of 900000 and a reserve of 1000 KB, 1100000 remain against 1024000, which is enough.
  return frei - e.Groesse >= static_cast<std::int64_t>(MinFreiKB[drive - 'A' + 1]) * 1024;
}

// Deleted entries do not block a name, and case is ignored. The search moves the slot's position.
bool NameImBereich(int slot, const Text& name) {
  const std::uint16_t n = ParAnzahl(slot);
  for (std::uint16_t nr = 1; nr <= n; ++nr) {
    tProgFile e;
    LesenNr(slot, nr, e);
    if (e.Status != 'X' && UpCaseStr(e.Name.str()) == UpCaseStr(name)) return true;
  }
  return false;
}

}  // namespace

// True only when the file went to another area. Changing the recipients within the personal area
// writes the entry itself and returns false, so the file stays in hand.
bool NeuerProgrammTeil(tEditStand& st) {
  tAuswahl& a = *st.a;
  const std::int16_t quelle = AktPrgTeil;
  std::int16_t ziel = quelle;
  OutLn();
  const char c = Auswahlfrage("Neuer ProgrammTeil: (O)effentlich, (G)ruppe, (P)ersönlich"_cp);
  OutLn();
  if (c == 'O') {
    ziel = kAreaOeff;
  } else if (c == 'G') {
    std::int16_t g = 0;
    if (!GruppeWaehlen(g, true)) return false;
    if (g != 0) ziel = g;
  } else if (c == 'P') {
    // For a caller who may not use the personal area the target stays the source, which leads to
    // the refusal or the recipient change below.
    if (DialogHooks.nurEingetragene()) ziel = kAreaPers;
  } else {
    return false;
  }
  if (!UploadErlaubt(ziel)) {
    OutLn("Das gilt dann natürlich auch fürs Verschieben."_cp);
    return false;
  }
  tProgFile& e = st.e;
  if (ziel == quelle) {
    if (quelle != kAreaPers) {
      OutLn("Dann bleibt's wohl erstmal hier.");
      return false;
    }
    OutLn("Empfänger ändern:"_cp);
    st.ersterEmpf = EmpfaengerZeigen(e);
    // Kept so that an abandoned question about recipients leaves the entry as it was.
    const tProgFile alt = e;
    if (FrageJN("Sollen die alten Empfänger gelöscht werden?"_cp)) {
      EmpfaengerLeeren(e);
      st.ersterEmpf = 1;
    }
    if (!EmpfaengerFragen(e)) {
      e = alt;
      return false;
    }
    WritePar(a.Slot, e);
    PersNotizen(a.Slot, e, st.doku, st.ersterEmpf);
    return false;
  }
  const int zielSlot = AOPD(ziel);
  const std::int32_t zurueck = ParPos(a.Slot);
  // Each way out from here on goes through this step: it closes the target slot and puts the
  // source slot back on its record. The target differs from the source area here, so the slot
  // being edited stays open.
  auto Ende = [&](bool moved) {
    ParClose(zielSlot);
    SeekPar(a.Slot, zurueck);
    return moved;
  };
  if (NameImBereich(zielSlot, e.Name.str())) {
    OutLn("Wegen Namenskonflikt nicht möglich"_cp);
    return Ende(false);
  }
  if (!GenugPlatz(ziel, e)) {
    OutLn("Auf dem Ziellaufwerk ist nicht mehr genügend Platz."_cp);
    return Ende(false);
  }
  const tProgFile alt = e;
  if (quelle == kAreaPers) {
    // User holds recipients in the personal area and the last downloaders elsewhere, so its
    // contents lose their meaning when the file crosses that border.
    EmpfaengerLeeren(e);
  } else if (ziel == kAreaPers) {
    OutLn("Die letzten Downloader waren:");
    EmpfaengerZeigen(e);
    EmpfaengerLeeren(e);
    e.Absender = Ich();
    e.AbsenderText = LeftStr(DialogHooks.benutzerName(Ich(), 30), 30);
    st.ersterEmpf = 1;
    if (!EmpfaengerFragen(e)) {
      e = alt;
      return Ende(false);
    }
  }
  // The file moves first. If that fails, no record has been written yet, and restoring the copy in
  // memory is enough.
  if (!ProgVerschieben(e.Name.str(), quelle, ziel, e.Krit[0])) {
    OutLn("Das geht leider nicht, ist das File nicht da?");
    e = alt;
    return Ende(false);
  }
  tProgFile neu = e;
  // One more than the count makes WritePar append: with 41 records the file gets number 42 and
  // record 41.
  neu.Nummer = static_cast<std::uint16_t>(ParAnzahl(zielSlot) + 1);
  // Must come before WritePar, because it puts the offset in the target's description file into
  // the new entry.
  savedoku(zielSlot, neu, st.doku);
  WritePar(zielSlot, neu);
  // The old record gets its original contents back with only the status changed, not the sender or
  // recipients chosen for the target. It is marked deleted only after the new entry has been
  // written.
  e = alt;
  e.Status = 'X';
  WritePar(a.Slot, e);
  // The notices need the target slot still open, so they come before Ende.
  if (ziel == kAreaPers) PersNotizen(zielSlot, neu, st.doku, st.ersterEmpf);
  else if (Gruppenbereich(ziel)) GrupNotiz(zielSlot, neu, st.doku, ziel);
  if (LogLevel & 4)
    LogZeile("  Ver[" + BereichLog(quelle) + "->" + BereichLog(ziel) + "]" +
             PadLeft(neu.Name.str(), 13));
  return Ende(true);
}

// --- The edit loop ------------------------------------------------------------------------------

namespace {

const Text kEditFrage =
    "Ändern: (P)rogrammteil, (B)etriebssystem, Programm(T)yp, (Q)uelltext, (C)opyright, "
    "Be(S)chreibung, N(A)men, (I)nhalt, (V)orheriges, (L)öschen, Spe(R)re, (N)ächstes, (F)ertig"_cp;

// One change of the file's information; true when the entry changed.
bool Aendern(tEditStand& st, char key) {
  tAuswahl& a = *st.a;
  tProgFile& e = st.e;
  switch (key) {
    case 'A': {
      Text name = e.Name.str();
      if (!DateiNameFragen(name) || name == e.Name.str()) return false;
      const Text dir = DateiVerzeichnis(AktPrgTeil, e.Krit[0]);
      if (FileExists(dir + name)) {
        OutLn("Namenkollision: Änderung nicht möglich!"_cp);
        return false;
      }
      // The file is renamed before the entry takes the new name, so a failure leaves both with the
      // old one.
      if (!RenameFile(dir + e.Name.str(), dir + name)) {
        OutLn("Klappt leider nicht.");
        return false;
      }
      e.Name = name;
      return true;
    }
    case 'B': {
      const std::uint8_t alt = e.Krit[0];
      if (!KriteriumWaehlen(a, e.Krit, false, 1) || e.Krit[0] == alt) return false;
      // In the public area the first criterion selects the directory, so changing it means moving
      // the file too. When that fails the old criterion is put back, since the entry would
      // otherwise point to the wrong directory.
      if (AktPrgTeil == kAreaOeff) {
        const Text von = DateiVerzeichnis(kAreaOeff, alt) + e.Name.str();
        const Text nach = DateiVerzeichnis(kAreaOeff, e.Krit[0]) + e.Name.str();
        if (von != nach) {
          if (FileExists(nach)) {
            OutLn("Änderung wegen Namenkollision nicht möglich!"_cp);
            e.Krit[0] = alt;
            return false;
          }
          const bool ok = von[0] == nach[0] ? RenameFile(von, nach)
                                            : CopyFile(von, nach) && EraseFile(von);
          if (!ok) {
            OutLn("klappt nicht");
            e.Krit[0] = alt;
            return false;
          }
        }
      }
      return true;
    }
    case 'T': case 'Q': case 'C': {
      // Classes 2 to 4 lie in Krit[1] to Krit[3]. They do not affect the directory, so the file
      // stays where it is.
      const int klasse = key == 'T' ? 2 : key == 'Q' ? 3 : 4;
      const std::uint8_t alt = e.Krit[klasse - 1];
      return KriteriumWaehlen(a, e.Krit, false, klasse) && e.Krit[klasse - 1] != alt;
    }
    case 'S': {
      if (gR.hooks.beschreibungEingeben == nullptr) {
        TutNochNicht();
        return false;
      }
      // Entered into a separate description, so that breaking off keeps the present one.
      tProgDoku d;
      if (!gR.hooks.beschreibungEingeben(e.Name.str(), d)) return false;
      st.doku = d;
      // Appends the text and changes only the offset in memory; returning true makes
      // DateiBearbeiten write the entry.
      savedoku(a.Slot, e, st.doku);
      return true;
    }
    case 'R': {
      if (UserStatus() != 'P' && UserStatus() != 'S') {
        OutLn("Nur für Sysops und Programmteilwarte!"_cp);
        return false;
      }
      // Lifting the lock gives 'V', whatever status the file had before it was locked.
      if (e.Status == 'G') {
        if (!FrageJN("Downloadsperre aufheben")) return false;
        e.Status = 'V';
      } else {
        if (!FrageJN("Downloadsperre setzen")) return false;
        e.Status = 'G';
      }
      return true;
    }
    default:
      return false;
  }
}

// The file in hand until the caller moves on: the key that ended it.
char DateiBearbeiten(tEditStand& st) {
  tAuswahl& a = *st.a;
  DokuLesen(a.Slot, st.e.DokuOffset, st.doku);
  for (;;) {
    OutLn();
    Zeigen(a, st.e);
    OutLn();
    char key = Auswahlfrage(kEditFrage);
    if (key == 27) key = 'F';
    bool geaendert = false;
    switch (key) {
      case 'I': ArchivInhaltZeigen(a, st.e.Nummer); break;
      case 'L': ProgLoeschenEin(a.Slot, st.e); break;
      case 'P':
        // A blank is no closing key, so after a move that did not happen the menu comes again for
        // the same file.
        if (!NeuerProgrammTeil(st)) key = ' ';
        break;
      default: geaendert = Aendern(st, key); break;
    }
    if (geaendert) {
      WritePar(a.Slot, st.e);
      if (LogLevel & 8)
        LogZeile("  Änd["_cp + BereichLog(AktPrgTeil) + "," + Text(1, key) + "]" +
                 PadLeft(st.e.Name.str(), 13));
    }
    // Deleting also ends the work on this file when the caller answered No to the question. The
    // key tells ProgEdit where to go next.
    if (key == 'L' || key == 'N' || key == 'V' || key == 'F' || key == 'P') return key;
  }
}

}  // namespace

void ProgEdit(tAuswahl& a) {
  if (!PtWart(false)) return;
  const std::uint16_t count = ParAnzahl(a.Slot);
  // The start follows the selection's lower number when that lies within the area: Von 5 gives
  // record 4 and position 5. Otherwise it is the first record.
  std::int32_t rec = a.Von >= 2 && a.Von <= count ? a.Von - 1 : 0;
  // The loaded list is used only when all three hooks are there and loading succeeds; otherwise
  // positions are the file numbers themselves.
  const bool liste = gR.hooks.auswahlLaden != nullptr && gR.hooks.auswahlLaden(a) &&
                     gR.hooks.geladenAnzahl != nullptr && gR.hooks.geladenNummer != nullptr;
  const int n = liste ? gR.hooks.geladenAnzahl() : count;
  int pos = liste ? 1 : rec + 1;  // list position, or record number + 1
  char key = 'N';
  bool zurueck = false;  // a file passed over keeps the direction of the last step
  while (pos >= 1 && pos <= n) {
    auto st = std::make_unique<tEditStand>();
    st->a = &a;
    const std::uint16_t nr = liste ? gR.hooks.geladenNummer(pos) : static_cast<std::uint16_t>(pos);
    LesenNr(a.Slot, nr, st->e);
    const bool hand = st->e.Status != 'X' && Passt(a, st->e) && DarfBearbeiten(st->e);
    if (hand) key = DateiBearbeiten(*st);
    if (key == 'F') break;
    if (hand) zurueck = key == 'V';
    // With file 3 deleted, going back from 4 passes over 3 and stops at 2. When position 1 is
    // reached and may not be edited, the direction turns forward, since the loop would otherwise
    // stay there for good. Going back from an editable file at position 1 shows it again.
    if (!zurueck) ++pos;
    else if (pos > 1) --pos;
    else if (!hand) zurueck = false;
  }
  AuswahlReset(a);
  if (gR.hooks.auswahlFrei != nullptr) gR.hooks.auswahlFrei();
}

void ProgArchInit() {
  gR = ArchState{};
  // Called from the menu there is no file in hand, so number 0 makes ArchivInhaltZeigen ask for
  // one.
  ProgTeilHooks.archivInhalt = [](tAuswahl& a) { ArchivInhaltZeigen(a, 0); };
  ProgTeilHooks.progLoeschen = ProgLoeschen;
  ProgTeilHooks.progEdit = ProgEdit;
}

}  // namespace quor

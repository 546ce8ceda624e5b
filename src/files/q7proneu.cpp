/*
 * Runs the caller's session in the file areas: a menu loop that keeps one current area and hands
 * listing, editing, upload and download to hooks set elsewhere. ProgTeilMenue loads the new-file
 * slots, creates one selection and passes it to the actions; Bereich ties it to the area's slot on
 * a change of area. A list request goes from FileListe through ListVorbereitung into a temporary
 * file, which is then typed on the screen or packed and sent. The state sits in gN.
 * NeuFilesSichern must run after the call, or the raised file numbers do not reach the user
 * record.
 */
#include "files/q7proneu.h"

#include <sodium.h>

#include <memory>

#include "base/q7config.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "base/textdev.h"
#include "files/q7packer.h"
#include "files/q7parcache.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "files/q7prstat.h"
#include "line/q7devio.h"
#include "line/q7menu.h"
#include "line/q7modem.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

// Slot numbers start at 1, so entry 0 of neuFiles stays unused and slotNr 0 can mean "no slot for
// this area".
struct ProneuState {
  std::array<tNeuFile, kNeuFilesSlots + 1> neuFiles{};
  bool geladen = false;
  bool taggen = true;
  std::uint8_t slotNr = 0;
  bool protProbleme = false;
  // The file-list request.
  bool warnung = false, spaeter = false;
  // Above 0 an index into Packers, 0 sends the list unpacked; a negative answer cancels the
  // request in ListeAchtung.
  int packer = 0;
  char protokoll = 0;
  char letzteListe = 'A';  // the form of the previous list, for the time estimate
  bool bereichGemeldet = false;  // an area's status name is on the stack
  int slot = 0;                  // the current area's slot
};
ProneuState gN;

constexpr std::uint8_t kSchalterTaggen = 0x02;
constexpr std::uint8_t kListDenyWrite = 0x22;  // read-write, deny write
constexpr std::size_t kTippBlock = 16383;

std::int16_t Ich() { return DialogHooks.aktUserNr(); }
// User number 0 is the guest, who has no record to load from or save to.
bool Gast() { return Ich() == 0; }
void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }

Text BereichsStatus(std::int16_t area) {
  if (area == kAreaOeff) return "PrgTeil-Ö"_cp;
  if (area == kAreaPers) return "PrgTeil-P";
  return "PrgTeil-G:" + GrupName(area);
}

// Keeps at most one area name on the status stack: the old one is popped before the new one is
// pushed, so ten changes of area leave the depth as it was. It must be called while the area name
// is on top, with no action's own status above it.
void Status(const Text& s) {
  if (gN.bereichGemeldet) PopStatus();
  PushStatus(s);
  gN.bereichGemeldet = true;
}

// The context follows the current area.
void Bereich(tAuswahl& a, std::int16_t area) {
  // PrgTeilWaehlen may refuse, as for a guest asking for the personal area, and then returns the
  // slot of the area that stays current. The selection follows that result, not the requested
  // area.
  a.Slot = static_cast<std::uint8_t>(PrgTeilWaehlen(area));
  AuswahlReset(a);
}

// Until the download's own check is there, the guest's class against the area's download level.
bool GastDarfLaden(std::int16_t area) {
  if (ProgTeilHooks.downloadErlaubt != nullptr) return ProgTeilHooks.downloadErlaubt(area);
  std::uint8_t level = area == kAreaOeff   ? ProgLevel.OeffDownload
                       : area == kAreaPers ? ProgLevel.PersDownload
                                           : ProgLevel.GrpDownload;
  // Without the hook a guest gets in at level 0 alone. With the default levels that opens the
  // public area and closes the personal one.
  return level == 0;
}

// FileListe tests this before anything else, which is why it can call listeStarten later without a
// null check.
bool ListenHookDa() { return ProgTeilHooks.auswahlDialog != nullptr && ProgTeilHooks.listeStarten != nullptr; }

void ListenFrei() {
  if (ProgTeilHooks.listenFrei != nullptr) ProgTeilHooks.listenFrei();
}

// An unset hook ends in the notice of TutNochNicht instead of a call through a null pointer.
void Aktion(void (*hook)(tAuswahl&), tAuswahl& a) {
  if (hook != nullptr) hook(a);
  else TutNochNicht();
}

// Returns true when the menu must stay closed, with the reason already told to the caller.
// PROGTEIL.AUS is looked up at each entry, so creating or deleting that file takes effect without
// a restart.
bool Gesperrt() {
  if (!ProgTeilAn || FileExists(QuorPath + "PROGTEIL.AUS")) {
    OutLn("Der Programmteil ist momentan gesperrt - Sorry");
    return true;
  }
  if (!ProgTeilOk) {
    OutLn("Der Programmteil ist zur Zeit aus technischen Gründen"_cp);
    OutLn("nicht zugänglich - Sorry"_cp);
    return true;
  }
  // The division turns minutes into the hour: 850 gives 14. Without a progKlasse hook the lowest
  // class is 0, the guest.
  std::uint8_t lowest = ProgTeilHooks.progKlasse != nullptr ? ProgTeilHooks.progKlasse(MinutesNow() / 60) : 0;
  if (ProgTeilHooks.klassenSperre != nullptr && !ProgTeilHooks.klassenSperre(lowest, "der Programmteil", "P- ")) {
    OutLn("Unter (I)nformationen/(L)ogin-Zeiten erfahren Sie, zu welcher");
    OutLn("Tageszeit der Programmteil für Sie wieder zugänglich ist."_cp);
    return true;
  }
  return false;
}

// Built anew for each pass of the menu loop, because the title, the entries and the tagging line
// depend on the current area, the caller and TaggenAn.
tMenu MenueText() {
  tMenu m{PrgTeilTitel(AktPrgTeil)};
  int n = 0;
  // A guest in the personal area can do no more than send, so just the area choices, the upload
  // and the way back remain.
  bool alles = !(Gast() && AktPrgTeil == kAreaPers);
  auto Add = [&](const Text& t, bool shown) {
    if (shown) MenuItemAdd(m, n, t);
  };
  Add(AktPrgTeil == kAreaOeff ? "Oeffentlicher Programmteil" : "(O)effentlicher Programmteil", true);
  Add("(G)ruppenprogrammteil wählen"_cp, true);
  Add(AktPrgTeil == kAreaPers ? "Persönlicher Programmteil"_cp : "(P)ersönlicher Programmteil"_cp, true);
  Add("--- Listen ---", alles);
  Add("(A)usführliche Liste"_cp, alles);
  Add("Stich(W)ort-Liste", alles);
  Add("(K)urze Liste", alles);
  Add("(H)it-Liste", alles);
  Add("--- Verwaltung --", alles);
  Add("(I)nhalt einer Archiv-Datei", alles);
  Add("(B)egleitinformationen ändern"_cp, alles);
  Add("(L)öschen von Programmen"_cp, alles);
  Add("(X)-Statistik", alles);
  Add("--- Versand ---", true);
  Add("(S)enden/Upload (zur QUOR)", true);
  Add("(E)mpfangen/Download (zu Ihnen)", alles);
  Add(TaggenAn ? "(T)aggen ist (An)" : "(T)aggen ist (Aus)", alles);
  Add("----", true);
  Add("(Z)urück zum Hauptmenü"_cp, true);
  return m;
}

void Bearbeiten(tAuswahl& a) {
  if (!DialogHooks.nurEingetragene()) return;
  if (AktUser != nullptr) a.Sortierung = AktUser->ListSortierung;
  // Without a dialog hook the comma expression shows the notice and yields kDialogAbbruch, so the
  // next test leaves the function.
  int r = ProgTeilHooks.auswahlDialog != nullptr
              ? ProgTeilHooks.auswahlDialog(a, kDialogAendern, PrgTeilTitel(AktPrgTeil))
              : (TutNochNicht(), kDialogAbbruch);
  if (r == kDialogAbbruch || r == kDialogDownload) return;
  PushStatus("ProgEdit -" + Text(1, BereichsBuchstabe(AktPrgTeil)));
  ListeAusfuehrlich = true;
  ListeHit = false;
  Aktion(ProgTeilHooks.progEdit, a);
  PopStatus();
}

// The list as a file for the caller: packed when a packer was chosen, then sent.
void ListeSenden(const Text& file) {
  // Takes over the list file: on each way out it has been erased, whether sent, declined, or
  // replaced by its packed form.
  Text name = file;
  if (gN.packer > 0) {
    const tPacker& p = Packers[gN.packer];
    // The extension is cut off with its point, so Ext has to bring its own: LISTE.LST and ".ZIP"
    // give LISTE.ZIP.
    Text packed = file.substr(0, file.rfind('.')) + p.Ext;
    if (!PackerPacken(gN.packer, packed, file)) {
      Text msg = " Packer:" + p.Ext + " tuts wohl nicht.";
      OutLn(msg);
      TxWriteLn(CallLogText, msg);
      EraseFile(file);
      return;
    }
    EraseFile(file);
    name = packed;
  }
  // The caller asked to decide later. The file now exists in its final form, so the question can
  // name its real size instead of ListeAchtung's estimate.
  if (gN.spaeter) {
    std::int32_t size = FileSizeOf(name);
    // Adding 1000 before the division rounds nearly up: 5000 bytes read as 5 KBytes, not 4.
    OutLn("Die Liste ist " + IntToStr((size + 1000) / 1024) + " KBytes groß, die Übertragung"_cp);
    OutLn("wird etwa" + SendeDauerText(static_cast<double>(size)) + " Minuten dauern.");
    if (FrageJNEsc("Wollen Sie die Liste jetzt empfangen?") != 'J') {
      EraseFile(name);
      return;
    }
  }
  TxWrite(CallLogText, "L:");
  ProtDownload(gN.protokoll, name, false);
  EraseFile(name);
}

}  // namespace

// These names refer to members of gN. They stay valid over ProneuInit because it assigns to gN and
// does not create a new object.
std::array<tNeuFile, kNeuFilesSlots + 1>& NeuFiles = gN.neuFiles;
bool& NeuFilesGeladen = gN.geladen;
bool& TaggenAn = gN.taggen;
std::uint8_t& NeuFilesSlotNr = gN.slotNr;
bool& ProtokollProbleme = gN.protProbleme;

// --- New-file slots -----------------------------------------------------------------------------

void NeuFilesLaden() {
  // A second visit in the same call must not reload, or the numbers raised since the first visit
  // would be lost.
  if (gN.geladen) return;
  Heute = Today();
  std::int16_t ich = Ich();
  gN.neuFiles.fill(tNeuFile{});
  tBen* b = ich > 0 ? GetULD(ich) : nullptr;
  if (b != nullptr) {
    // The record's array starts at 0 and the slots at 1, hence i - 1.
    for (int i = 1; i <= kNeuFilesSlots; ++i) {
      tNeuFile& n = gN.neuFiles[static_cast<std::size_t>(i)];
      n.Bereich = b->Bereiche[i - 1].Bereich;
      n.Nummer = b->Bereiche[i - 1].LetzteDatei;
      bool gruppe = i >= 2 && i <= 31;
      // The range tests stand before the GrupTab access and end the expression early, so a damaged
      // area number does not index past the table.
      bool ohneBereich = n.Bereich < 0 || n.Bereich > kMaxGrup ||
                         (n.Bereich > 0 && n.Bereich > MaxGrup) ||
                         (n.Bereich > 0 && !GrupTab[n.Bereich].MitPrTeil);
      // A group slot whose group is gone or has no file area any more is emptied and can be
      // claimed again by NeuFilesSlot. Slots 1 and 32 do not belong to groups and skip that test.
      if (n.Bereich > kAreaPers || (gruppe && n.Bereich != 0 && ohneBereich)) n = tNeuFile{};
    }
    ListenZaehler = b->ListZaehler >= 1 && b->ListZaehler <= 99 ? b->ListZaehler : 1;
    TaggenAn = (b->Schalter & kSchalterTaggen) != 0;
  } else {
    // randombytes_uniform(99) yields 0..98, so a guest's counter starts somewhere in 1..99, the
    // range also demanded of a stored one.
    ListenZaehler = static_cast<std::uint8_t>(1 + randombytes_uniform(99));
    TaggenAn = true;
  }
  gN.geladen = true;
}

void NeuFilesSichern() {
  if (!gN.geladen) return;
  // Cleared before the early returns, so that the next caller loads afresh even when this one is a
  // guest or has no readable record.
  gN.geladen = false;
  std::int16_t ich = Ich();
  if (ich <= 0) return;
  tBen* b = GetULD(ich);
  if (b == nullptr) return;
  for (tBen* r : {b, AktUser}) {  // the call's copy too, should it be written back later
    // AktUser may be null or hold another user's record; the number check keeps the slots out of
    // it.
    if (r == nullptr || r->Nummer != ich) continue;
    for (int i = 1; i <= kNeuFilesSlots; ++i) {
      r->Bereiche[i - 1].Bereich = gN.neuFiles[static_cast<std::size_t>(i)].Bereich;
      r->Bereiche[i - 1].LetzteDatei = gN.neuFiles[static_cast<std::size_t>(i)].Nummer;
    }
    r->ListZaehler = ListenZaehler;
  }
  PutUL();
}

// Slot 1 is the public area, 2..31 are for groups, 32 is the personal area. The result is 0 when
// the group slots are all taken; callers then go on without a remembered number.
int NeuFilesSlot(std::int16_t area) {
  if (area == kAreaOeff) return 1;
  if (area == kAreaPers) {
    // Written on each request, since a fresh or emptied slot still carries area 0.
    gN.neuFiles[kNeuFilesSlots].Bereich = kAreaPers;
    return kNeuFilesSlots;
  }
  // The search for an existing slot has to finish before a free one is taken; otherwise a group
  // stored behind a gap would get a second slot.
  for (int i = 31; i >= 2; --i)
    if (gN.neuFiles[static_cast<std::size_t>(i)].Bereich == area) return i;
  for (int i = 2; i <= 31; ++i) {
    tNeuFile& n = gN.neuFiles[static_cast<std::size_t>(i)];
    if (n.Bereich == 0) {
      n = tNeuFile{area, 0};
      return i;
    }
  }
  return 0;
}

// --- Areas --------------------------------------------------------------------------------------

int PrgTeilWaehlen(std::int16_t area) {
  // A refused change leaves AktPrgTeil alone, but the steps below the branches still run and so
  // set slot, path and new-file slot for the area that stays.
  if (area == kAreaPers) {
    if (!Gast()) {
      AktPrgTeil = area;
      Status(BereichsStatus(area));
    } else if (ProgLevel.PersUpload == 0) {
      // Upload level 0 lets a guest in to send to registered users; MenueText hides the rest.
      OutLn("Sie können hier Programme an eingetragene Benutzer verschicken!"_cp);
      AktPrgTeil = area;
      Status(BereichsStatus(area));
    } else {
      OutLn("Der persönliche Programmteil steht Gästen nicht zur Verfügung!"_cp);
    }
  } else if (area == kAreaOeff) {
    AktPrgTeil = area;
    Status(BereichsStatus(area));
  } else {
    // Loads AktGrup, whose short text the next line shows.
    GetGrup(area);
    OutLn(AktGrup.Kurzinfo.str());
    AktPrgTeil = area;
    Status(BereichsStatus(area));
  }
  gN.slot = AOPD(AktPrgTeil);
  AktPrgPfad = BereichsPfad(AktPrgTeil);
  NeuFilesSlotNr = static_cast<std::uint8_t>(NeuFilesSlot(AktPrgTeil));
  if (NeuFilesSlotNr > 0) {
    tNeuFile& n = gN.neuFiles[NeuFilesSlotNr];
    // A remembered number above the record count no longer fits the area: 250 remembered with 180
    // records becomes 0, and its files count as not yet listed.
    if (n.Nummer > ParAnzahl(gN.slot)) n.Nummer = 0;
  }
  return gN.slot;
}

// --- The menu -----------------------------------------------------------------------------------

void ProgTeilMenue() {
  if (Gesperrt()) return;
  PushStatus("ProgTeil:I");
  gN.protProbleme = false;
  // Must be false before the first Bereich, or Status would pop the menu's own entry pushed above.
  gN.bereichGemeldet = false;
  auto a = std::make_unique<tAuswahl>();
  ParCacheReset();
  ListenFrei();
  // Has to come before Bereich, because PrgTeilWaehlen looks up and claims slots in the loaded
  // table.
  NeuFilesLaden();
  Bereich(*a, kAreaOeff);
  gN.letzteListe = 'A';
  ListeAusfuehrlich = true;
  for (bool weiter = true; weiter;) {
    char key = MenueAuswahl(MenueText());
    switch (key) {
      case 'O':
        // Choosing the current area again is ignored, as Bereich would reset the caller's
        // selection.
        if (AktPrgTeil != kAreaOeff) Bereich(*a, kAreaOeff);
        break;
      case 'G': {
        std::int16_t nr = 0;
        if (GruppeWaehlen(nr, true) && nr != AktPrgTeil) Bereich(*a, nr);
        break;
      }
      case 'P':
        if (AktPrgTeil != kAreaPers) Bereich(*a, kAreaPers);
        break;
      case 'A': case 'W': case 'K': case 'H':
        FileListe(*a, key);
        break;
      case 'I':
        PushStatus("ArchivInhalt");
        Aktion(ProgTeilHooks.archivInhalt, *a);
        PopStatus();
        break;
      case 'B':
        Bearbeiten(*a);
        break;
      case 'L':
        if (DialogHooks.nurEingetragene()) Aktion(ProgTeilHooks.progLoeschen, *a);
        break;
      case 'X':
        ProgStatistik();
        break;
      case 'S':
        PushStatus("Upload");
        Aktion(ProgTeilHooks.upload, *a);
        // An upload may have added records; the upper end of the selection moves to the new count
        // so that they fall into its range.
        a->Bis = static_cast<std::int16_t>(ParAnzahl(gN.slot));
        PopStatus();
        break;
      case 'E':
        PushStatus("DownLoad");
        Aktion(ProgTeilHooks.download, *a);
        PopStatus();
        break;
      case 'T':
        TaggenAn = !TaggenAn;
        break;
      case 'Z':
        weiter = false;
        break;
      default:
        break;
    }
  }
  ParClose(gN.slot);
  if (gN.protProbleme) {
    OutLn();
    OutLn("Wenn Sie Probleme mit der Protokoll-Übertragung oder Ihrem Modem haben,"_cp);
    OutLn("können Sie sich an die SysOps wenden."_cp);
  }
  // Popped in reverse order: the area name lies above the menu's own entry.
  if (gN.bereichGemeldet) PopStatus();
  gN.bereichGemeldet = false;
  PopStatus();
}

// --- File lists ---------------------------------------------------------------------------------

bool ListeAchtung(tAuswahl& a) {
  // Returns false when the caller gives up. On true, packer, protocol and the "ask later" wish
  // stand in gN for ListeSenden.
  gN.warnung = gN.spaeter = false;
  // Both ends count: 11 to 20 is 10 files.
  std::int32_t n = a.Bis - a.Von + 1;
  if (Gast() && !GastDarfLaden(a.Bereich)) {
    OutLn("Achtung: Sie dürfen als Gast zwar die Liste, aber keine Files downloaden."_cp);
    if (LogLevel & 1) TxWrite(CallLogText, " ListWarn ");
    gN.warnung = true;
  }
  std::int32_t minuten = 0;
  if (!a.Such1.empty() || !a.Such2.empty()) {
    minuten = 2;
    Out("Listenerzeugung und ");
  }
  std::int32_t speed = CurrentBaud;
  // Files per minute by the form of the previous list. At 2400 baud that is 60 for 'A', 144 for
  // 'W' and 216 for the others, so 300 files after an 'A' list are put at 5 minutes.
  std::int32_t proMinute = gN.letzteListe == 'A' ? speed / 40
                           : gN.letzteListe == 'W' ? (speed / 100) * 6
                                                   : (speed / 100) * 9;
  if (proMinute < 1) proMinute = 1;  // a line too slow to estimate counts one file a minute
  minuten += n / proMinute;
  if (minuten > 1) {
    Out("Download ");
    OutLn("kann (ohne Packer) bis zu " + IntToStr(minuten) + " Minuten dauern.");
    gN.warnung = true;
  }
  if (gN.warnung) {
    char k = Auswahlfrage("Wollen Sie die Fileliste downloaden: (J)a (N)ein (F)rag später nochmal?"_cp);
    if (k == 'N' || k == 27) return false;
    if (k == 'F') gN.spaeter = true;
  }
  gN.packer = PackerWahl('L');
  if (gN.packer < 0) return false;
  gN.protokoll = ProtokollWahl('D');
  return gN.protokoll != 27;
}

int ListVorbereitung(tAuswahl& a, char kind) {
  if (ParAnzahl(a.Slot) == 0) {
    OutLn("Hier sind noch keine Programme gespeichert.");
    return 0;
  }
  PushStatus("ProgTeil:" + Text(1, BereichsBuchstabe(a.Bereich)) + ":Liste-" + Text(1, kind));
  ListenTitel = kind == 'A' ? "Ausführliche "_cp : kind == 'W' ? "Stichwort-" : kind == 'K' ? "Kurze " : "Hit-";
  int r = ProgTeilHooks.auswahlDialog != nullptr
              ? ProgTeilHooks.auswahlDialog(a, kDialogListe, PrgTeilTitel(a.Bereich))
              : (TutNochNicht(), kDialogAbbruch);
  int ergebnis = 0;
  if (r != kDialogAbbruch) {
    a.ListArt = kind;
    a.Zeigen = r != kDialogDownload;
    TaggForm = false;
    // A list for the screen skips ListeAchtung; warnings, packer and protocol concern a download
    // alone.
    if (a.Zeigen || ListeAchtung(a)) {
      ergebnis = a.Zeigen ? 1 : 2;
      Heute = Today();
      ListMarker(EmulationAktiv);
    }
    // Set after ListeAchtung, whose estimate needs the previous form. It is also set when the
    // download was declined.
    gN.letzteListe = kind;
  }
  PopStatus();
  return ergebnis;
}

void FileListe(tAuswahl& a, char kind) {
  PushStatus("FileListe-" + Text(1, kind));
  if (!ListenHookDa()) {
    TutNochNicht();
    PopStatus();
    return;
  }
  int wie = ListVorbereitung(a, kind);
  if (wie == 0) {
    PopStatus();
    return;
  }
  // TempName receives the directory in this variable and leaves the full file name in it.
  Text name = BatchWorkPath;
  TextFile f;
  if (!TempName(name, 79) || !AppendText(f, name, kListDenyWrite)) {
    PopStatus();
    return;
  }
  a.ListText = &f;
  ListeDirekt = false;
  std::uint8_t r = ProgTeilHooks.listeStarten(a);
  CloseText(f);
  // f is local, so the selection must not keep a pointer to it after the return.
  a.ListText = nullptr;
  if (r != kListeOk) {
    if (r == kListeSchreibfehler) OutLn("Fehler - vermutlich kein Platz mehr");
    else if (r == kListeAbbruch) OutLn("Abbruch!");
    else if (r == kListeLeer) OutLn("Keine passenden Files");
    EraseFile(name);
  } else {
    if (wie == 2) {
      Text base = ProgTeilHooks.listenDateiName != nullptr ? ProgTeilHooks.listenDateiName() : Text("Liste");
      Text lst = BatchWorkPath + base + ".LST";
      // A list of the same name from earlier would stand in the way of the rename.
      EraseFile(lst);
      if (RenameFile(name, lst)) ListeSenden(lst);
      else EraseFile(name);
    } else {
      ListeTippen(name);
      EraseFile(name);
    }
    if (NeuFilesSlotNr > 0) {
      tNeuFile& n = gN.neuFiles[NeuFilesSlotNr];
      // The number can only rise: after a list up to 80 a remembered 120 stays. Failed or empty
      // lists do not get here.
      if (HoechsteNummer > n.Nummer) n.Nummer = HoechsteNummer;
    }
  }
  ListenFrei();
  PopStatus();
}

void ListeTippen(const Text& file) {
  RecFile f;
  if (!OpenFile(f, file, ModeReadDenyNone, 1)) return;
  // Opened with a record length of 1, so records are bytes.
  std::int32_t size = RecCount(f), pos = 0;
  std::string block(kTippBlock, '\0');
  // Both flags live outside the block loop, since a line end may be split between two blocks.
  bool letztesCr = false, lfWeg = false;
  while (pos < size && !AbortFlag) {
    std::int32_t got = 0;
    std::int32_t want = size - pos < static_cast<std::int32_t>(kTippBlock) ? size - pos : kTippBlock;
    if (!ReadBlock(f, pos, block.data(), want, got) || got <= 0) break;
    pos += got;
    Text out;
    for (std::int32_t i = 0; i < got && !AbortFlag; ++i) {
      unsigned char c = static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
      // After ^C output is dropped until an empty line. In CR LF CR LF the first CR is noted, its
      // LF changes nothing, and the second CR ends the skipping.
      if (BreakFlag) {
        if (c == '\r') {
          if (letztesCr) {
            BreakFlag = 0;
            out += "\r\n";
            lfWeg = true;  // the line end of the empty line is written already
          }
          letztesCr = true;
        } else if (c != '\n') {
          letztesCr = false;
        }
        continue;
      }
      if (lfWeg && c == '\n') {
        lfWeg = false;
        continue;
      }
      lfWeg = false;
      // Kept up to date during normal output too, so that a ^C right after a line end finds the
      // next empty line at once.
      letztesCr = c == '\r' ? true : c == '\n' ? letztesCr : false;
      // The DOS end-of-file character is dropped, not shown as "?".
      if (c == 26) continue;
      bool so = c == 7 || c == 10 || c == 13 || c == 23 || c == 24 || c >= 32;
      out += so ? static_cast<char>(c) : '?';
      if (c == '\n' || out.size() >= 256) {  // the caller's keys are looked at between pieces
        TxWrite(CallerText, out);
        out.clear();
      }
    }
    if (!out.empty() && !BreakFlag) TxWrite(CallerText, out);
  }
  CloseFile(f);
  // Cleared here, or the next output would start out aborted.
  AbortFlag = 0;
  BreakFlag = 0;
}

// --- Greeting -----------------------------------------------------------------------------------

int PersProgZahl() {
  if (!ProgTeilOk) return -1;
  if (!ProgTeilAn) return -2;
  // The greeting comes before the call's user number is set: the record's own number counts.
  std::int16_t ich = AktUser != nullptr ? static_cast<std::int16_t>(AktUser->Nummer) : Ich();
  int slot = AOPD(kAreaPers);
  int n = 0;
  std::uint16_t count = ParAnzahl(slot);
  // Records are read one after the other from the start; the count taken before and ParEof both
  // end the loop.
  SeekPar(slot, 0);
  for (std::uint16_t i = 0; i < count && !ParEof(slot); ++i) {
    tProgFile e;
    ReadPar(slot, e);
    // Records with status 'X' do not count, nor do files not addressed to this user.
    if (e.Status != 'X' && EmpfaengerIndex(e, ich, true) != 0) ++n;
  }
  ParClose(slot);
  return n;
}

void ProneuInit() {
  InitModule("q7proneu");
  gN = ProneuState{};
  ProgFileInit();
  AuswahlStateInit();
  if (ProgTeilOk) PlattenplatzInit();
  else TxWriteLn(CallLogText, "\r\nDer Programmteil ist wegen eines Defektes gesperrt!");
}

}  // namespace quor

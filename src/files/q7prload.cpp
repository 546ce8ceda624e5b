/*
 * Sends files of an area to the caller and takes new ones in. A download collects the chosen
 * entries in DownListe, sends one file or a batch and counts what went out. An upload is received
 * into the area's UPLOAD directory, where the archive attribute marks files still to be dealt
 * with; each then passes through questions and archive check and is either entered into the
 * database or deleted. UploadHaupt fills the shared gL before these steps, which rely on it and on
 * AktPrgPfad. LadeInit hangs the entry points into the file-area menu.
 */
#include "files/q7prload.h"

#include <string>
#include <vector>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7packer.h"
#include "files/q7prfile.h"
#include "files/q7prodec.h"
#include "files/q7proneu.h"
#include "files/q7prot.h"
#include "files/q7prtagg.h"
#include "line/q7devio.h"
#include "line/q7exec.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/updir.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

constexpr std::size_t kNotizMax = 10000;
constexpr int kMaxUploadRunden = 100;  // the count of handled files stays at most this + 1
// The top bit of a recipient's number says that he has fetched the file; the lower 15 bits stay
// the user number. User 5 becomes 0x8005.
constexpr std::uint16_t kAbgeholt = 0x8000;
const Text kCr(1, '\r');

struct LadeState {
  tLadeHooks hooks;
  bool gastUpload = false;
  // The upload in progress.
  bool infoNachher = false;
  // The name under which the file lies in upDir. It can differ from the entry's name, which the
  // caller may still change.
  Text upName;
  // The number entered as sender. For a guest it is that of QuorVar.WochenSysop, while
  // absenderText keeps the guest's own name.
  std::int16_t absender = 0;
  Text absenderText;
  Text upDir;
};
LadeState gL;

std::int16_t Ich() { return DialogHooks.aktUserNr(); }
bool Sysop() { return DialogHooks.istSysop(); }
bool Zahler() { return AktUser != nullptr && IstZahlerRec(*AktUser); }
bool Mitglied(std::int16_t g) { return AktUser != nullptr && InGrpSet(g, AktUser->Mitglied); }
void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }
void Log(const Text& s) { TxWrite(CallLogText, s); }
void LogLn(const Text& s = {}) { TxWriteLn(CallLogText, s); }

// Without a hook there is no class lock and the feature is open.
bool Klasse(std::uint8_t lowest, const Text& feature, const Text& mark) {
  if (ProgTeilHooks.klassenSperre == nullptr) return true;
  return ProgTeilHooks.klassenSperre(lowest, feature, mark);
}

const tProtokoll* Prot(char key) {
  int k = ProtIndex(key);
  return k > 0 ? &Protokolle[k] : nullptr;
}
bool Restricted(char key) {
  const tProtokoll* p = Prot(key);
  return p != nullptr && p->Restricted;
}

// Numbers count from 1, positions from 0. On false e is left as it was.
bool EintragLesen(int slot, std::int32_t nummer, tProgFile& e) {
  if (nummer < 1 || nummer > ParAnzahl(slot)) return false;
  SeekPar(slot, nummer - 1);
  ReadPar(slot, e);
  return true;
}

// In the public area the directory depends on the class 1 criterion, so that has to be chosen
// before the path is asked for. The other areas use AktPrgPfad, which must already belong to the
// area.
Text Zielverzeichnis(std::int16_t area, const tProgFile& e) {
  return area == kAreaOeff ? DateiVerzeichnis(area, e.Krit[0]) : AktPrgPfad;
}

// UploadHaupt clears the attributes before the transfer and DOS sets the archive attribute on a
// newly written file, so what carries it has just arrived.
bool ErhaltenDa() { return !FindWithAttr(gL.upDir, "*.*", platform::kAttrArchive).empty(); }
Text ErstesErhalten() { return FindWithAttr(gL.upDir, "*.*", platform::kAttrArchive); }

// --- Download -----------------------------------------------------------------------------------

Text BereichLog(double bytes) {
  return SendeDauerText(bytes) + " " + Text(1, BereichsBuchstabe(AktPrgTeil)) + ":";
}

// Until the line picker is there, callers with an emulation tag their files in the browser.
bool Waehlen(tAuswahl& a, bool multi) {
  // An installed picker takes precedence. The tagging browser serves only protocols that can send
  // several files; otherwise the caller is told that this is not available yet.
  if (gL.hooks.programmWaehlen != nullptr) return gL.hooks.programmWaehlen(a, multi);
  if (TaggenAn && EmulationAktiv && multi) return ProgTagg(a, true);
  TutNochNicht();
  return false;
}

void EinzelDownload(int slot, std::int16_t nummer) {
  tProgFile e;
  if (!EintragLesen(slot, nummer, e)) return;
  OutLn();
  LogLn();
  Log(BereichLog(static_cast<double>(static_cast<std::int32_t>(e.Groesse))));
  Text pfad = FilePfad(AktPrgTeil, e) + e.Name.str();
  // The database is closed while the transfer runs. AOPD may hand back another slot afterwards,
  // and the entry is read again so that the count goes onto the record as it then stands.
  ParClose(slot);
  bool ok = ProtDownload(AktProt, pfad, false);
  slot = AOPD(AktPrgTeil);
  if (ok && EintragLesen(slot, nummer, e)) DownloadZaehlen(slot, e);
}

// Adding 1 keeps a small file from showing as 0: 2000 bytes give 2000 / 1024 + 1 = 2 KB or 2000 /
// 128 + 1 = 16 Recs. Both forms are padded to the same width of 11 for sizes of up to six digits.
Text Groesse(std::int32_t size) {
  if (KByteStattRecs) return PadLeft(IntToStr(size / 1024 + 1), 6) + " KB  ";
  return PadLeft(IntToStr(size / 128 + 1), 6) + " Recs";
}

// Sends the files listed in DownList.ok as one transfer. If that fails as a whole nothing is
// counted; otherwise each entry's Gesendet mark decides.
void BatchDownload(int slot) {
  OutLn();
  if (DownListe->Summe == 0) {
    OutLn(" da ist nichts übergeblieben, sorry"_cp);
    return;
  }
  LogLn();
  Log(BereichLog(static_cast<double>(DownListe->Summe)));
  ParClose(slot);
  bool ok = ProtDownload(AktProt, BatchWorkPath + "DownList.ok", true);
  slot = AOPD(AktPrgTeil);
  if (!ok) return;
  for (int i = 1; i <= DownListe->Anzahl; ++i) {
    const tDownEintrag& d = DownListe->Eintrag[i];
    tProgFile e;
    // After the transfer the number might stand for another file, so an entry whose name no longer
    // agrees is passed over.
    if (!EintragLesen(slot, d.Nummer, e) || e.Name.str() != d.Name) continue;
    Text name = d.Name, ext;
    std::size_t p = name.find('.');
    if (p != Text::npos) {
      ext = name.substr(p);
      name.resize(p);
    }
    LogLn();
    Log("             = " + PadLeft(name, 8) + PadRight(ext, 4) + Text(10, ' ') +
        Groesse(static_cast<std::int32_t>(e.Groesse)) + (d.Gesendet ? " -> 0" : " -> -"));
    if (d.Gesendet) DownloadZaehlen(slot, e);
  }
}

void DownloadHook(tAuswahl& a) { DownloadHaupt(a, 0); }

// --- Upload -------------------------------------------------------------------------------------

bool PlatzDa(const tProgFile& e) {
  Text dir = FExpand(Zielverzeichnis(AktPrgTeil, e));
  char drive = dir.empty() ? 'C' : static_cast<char>(UpCaseChar(static_cast<unsigned char>(dir[0])));
  // A to Z give 1 to 26, so D: uses place 4 of the minimum table; a path without a drive letter
  // uses 27.
  int idx = drive >= 'A' && drive <= 'Z' ? drive - 'A' + 1 : 27;
  std::int64_t frei = platform::DosFreeSpace(dir);
  // A negative answer is kept as it is. Divided by 1024, -1 would become 0 and pass for a drive
  // that meets a minimum of 0.
  std::int64_t kb = frei < 0 ? frei : frei / 1024;
  std::uint16_t minimum = MinFreiKB[idx];
  if (kb >= 0 && kb >= minimum) return true;
  OutLn("Ein Upload in diesen Programmteil ist zur Zeit wegen Platzmangel nicht möglich!"_cp);
  OutLn("Versuchen Sie es doch später noch einmal."_cp);
  LogLn();
  Log("auf " + Text(1, drive) + ": sind nur noch " + IntToStr(static_cast<std::int32_t>(kb)) +
      " KB frei!!! - es sollten aber sein:" + IntToStr(minimum) + " KBytes!");
  return false;
}

// The OS criterion of the public area (class 1).
bool SystemFragen(tAuswahl& a, tProgFile& e) {
  // The personal area knows no system criterion, so there is nothing to ask.
  if (AktPrgTeil == kAreaPers) return true;
  return KriteriumWaehlen(a, e.Krit, false, 1);
}

// 1 ready, 0 abandoned or refused, -1 no received file.
int UploadInfo(tAuswahl& a, tProgFile& e, tProgDoku& doku, bool first) {
  // For the first file e already holds the system chosen in UploadHaupt. Later files start from an
  // empty entry, so that no criteria or recipients carry over from the one before, and are asked
  // for their system below.
  if (!first) e = tProgFile{};
  e.Name = Text();
  // For these two protocols the caller names the file; for the others the name is read from the
  // upload directory. If the questions come after the transfer, upName stays on the temporary name
  // and only the entry gets the caller's.
  if (AktProt == 'A' || AktProt == 'X') {
    Text name;
    if (!DateiNameFragen(name)) return 0;
    e.Name = name;
    if (gL.infoNachher && AktProt == 'X') Log(PadLeft(name, 12) + " ");
    if (!gL.infoNachher) gL.upName = name;
  } else {
    gL.upName = ErstesErhalten();
    if (gL.upName.empty()) return -1;
    e.Name = gL.upName;
    Log(PadLeft(gL.upName, 12) + " ");
    OutLn();
    OutLn("Datei " + gL.upName + ":");
    OutLn();
  }
  if (!first)
    while (!SystemFragen(a, e))
      if (AbbruchFrage()) return 0;
  e.Tag = Today();
  e.Minute = MinutesNow();
  e.Absender = gL.absender;
  e.AbsenderText = gL.absenderText;
  e.Downloads = 0;
  e.FileId = NextFileId();
  e.FileIdBox = OwnBoxName;
  OutLn();
  // The check comes before the long questions, so a caller who gives up a damaged archive need not
  // describe it first. With the questions before the transfer there is no file yet, and
  // UploadHaupt checks it later.
  if (gL.infoNachher && !ArcCheck(e, gL.upDir + gL.upName)) return 0;
  if (AktPrgTeil == kAreaPers ? !EmpfaengerFragen(e) : !KriterienFragen(a, e)) return 0;
  Text name = e.Name.str();
  // Asks until the name is free in the target directory and a valid DOS name. The directory is
  // already settled, as the system was chosen earlier.
  while (FileExists(Zielverzeichnis(AktPrgTeil, e) + name)) {
    OutLn("Es gibt bereits eine Datei mit dem Namen " + name + ".");
    do {
      OutLn("Bitte wählen Sie einen anderen."_cp);
      if (!DateiNameFragen(name) || name.empty()) return 0;
    } while (!DosNameOk(name, true));
  }
  e.Name = name;
  // The file is still to be received, so it can be stored under its final name straight away.
  if (!gL.infoNachher && (AktProt == 'A' || AktProt == 'X')) gL.upName = name;
  OutLn();
  return BeschreibungEingeben(name, doku) ? 1 : 0;
}

// The sysop names a file that already lies in the upload directory, and its sender.
bool SysopDatei() {
  for (;;) {
    Out("Welches File (+=Dir)?");
    Text in = InputUpper(13);
    if (in == "\x1b") return false;
    // A plus sign anywhere asks for a directory and the rest is the pattern: "+" alone lists
    // "*.*". The question is then put again.
    std::size_t plus = in.find('+');
    if (plus != Text::npos) {
      in.erase(plus, 1);
      if (in.empty()) in = "*.*";
      platform::DosSearch s;
      bool any = false;
      for (bool ok = platform::DosFindFirst(gL.upDir + in, platform::kAttrAnyFile & ~platform::kAttrVolume, s);
           ok; ok = platform::DosFindNext(s)) {
        if (s.attr & platform::kAttrDirectory) continue;
        OutLn(PadRight(LoCaseStr(s.name), 12) + " " + IntToStr(static_cast<std::int32_t>(s.size)));
        any = true;
      }
      platform::DosResult();
      if (!any) OutLn("Keine Files");
      continue;
    }
    std::uint8_t attr = 0;
    bool da = !in.empty() && DosNameOk(in, false) && platform::DosGetAttr(gL.upDir + in, attr) &&
              (attr & (platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem)) == 0;
    if (!da) {
      char k = Auswahlfrage("Ein File \"" + in + "\" gibt es nicht: (N)eu eingeben, (A)bbruch");
      if (k == 'N') continue;
      return false;
    }
    Log("@:" + in);
    // Makes the file look like one just received, so that ErstesErhalten finds it and the rest of
    // the upload runs unchanged.
    platform::DosSetAttr(gL.upDir + in, platform::kAttrArchive);
    break;
  }
  for (;;) {
    Text wer = InputPromptCase("Wer ist der Absender der Files?", 30);
    std::int16_t nr = CheckName(wer, true, false, true, false);
    // 0 means that no user was settled on. The sysop may correct the name, or keep the typed text
    // as a sender without a number.
    if (nr != 0) {
      gL.absender = nr;
      gL.absenderText = DialogHooks.benutzerName(nr, 80);
    } else {
      if (FrageJN("Korrigieren")) continue;
      gL.absender = 0;
      gL.absenderText = wer;
    }
    break;
  }
  // Too long a name becomes an initial, ". " and up to 27 characters from after the first blank, 1
  // + 2 + 27 = 30 in all. Without a blank just the initial remains.
  if (gL.absenderText.size() > 30) {
    Text t = gL.absenderText;
    std::size_t blank = t.find(' ');
    gL.absenderText = Text(1, t[0]) + ". " + (blank == Text::npos ? Text() : LeftStr(t.substr(blank + 1), 27));
    gL.absenderText = LeftStr(gL.absenderText, 30);
  }
  return true;
}

void Verwerfen(const Text& name) {
  Text pfad = gL.upDir + name;
  bool ok = EraseFile(pfad);
  OutLn(pfad + " gelöscht"_cp);
  Log(ok ? " abgebrochen " : " Fehler beim Prg verwerfen");
}

void UploadHook(tAuswahl& a) { UploadHaupt(a); }

bool DosNameFuerUpload(const Text& name) { return DosNameOk(name, false); }

// A line that would reach the limit is left out by itself and a shorter one after it can still go
// in. At 9990 characters a line of 20 is dropped, while one of 5 makes 9996 and fits.
Text Zeilen(const std::vector<Text>& lines) {
  Text t;
  for (const Text& z : lines)
    if (t.size() + z.size() + 1 < kNotizMax) t += z + kCr;
  return t;
}

// Builds the message record and its text. For kind 'P' an is a user and gets an address line;
// GrupNotiz passes a group with kind 'A'. A guest has no user number, so the author is 0 and the
// name comes from the entry.
void NotizSpeichern(char kind, const tProgFile& e, std::int16_t an, const Text& text, char zustand) {
  std::int16_t autor = gL.gastUpload ? 0 : static_cast<std::int16_t>(e.Absender);
  Text von = gL.gastUpload ? e.AbsenderText.str() : DialogHooks.benutzerName(autor, 80) + AtOwnBox;
  tPar rec{};
  rec.Art = kind;
  rec.Autor = autor;
  rec.Empfaenger = an;
  rec.Tag = Today();
  rec.Minuten = MinutesNow();
  rec.Betreff = LeftStr(e.Name.str(), 30);
  rec.Zustand = zustand;
  Text kopf = "Von : " + von + NowStamp() + kCr;
  if (kind == 'P') kopf += "An  : " + DialogHooks.benutzerName(an, 80) + AtOwnBox + kCr;
  // Cut before it is stored, since the length is handed on in 16 bits.
  Text voll = LeftStr(kopf + kCr + text, kMaxTextLaenge);
  MsgEintragen(kind, rec, voll.data(), static_cast<std::uint16_t>(voll.size()));
}

}  // namespace

tLadeHooks& LadeHooks = gL.hooks;
bool& GastUpload = gL.gastUpload;

bool DownloadErlaubt(std::int16_t area) {
  if (area == kAreaOeff) return Klasse(ProgLevel.OeffDownload, "der Download", " noÖdown "_cp);
  if (area == kAreaPers) return Klasse(ProgLevel.PersDownload, "der Download", " noPdown ");
  if (!Klasse(ProgLevel.GrpDownload, "der Download", " noGdown ")) return false;
  const tGrupIdx& g = GrupTab[area];
  // PaidOnly widens the circle here: members get in anyway, payers in addition.
  if (g.Oefftl || Mitglied(area) || (g.PaidOnly && Zahler())) return true;
  OutLn(Text("Auf diesen Gruppenprogrammteil haben nur ") + (g.PaidOnly ? "Zahler und " : "") +
        "Mitglieder der Gruppe");
  OutLn(GrupName(area) + " Zugriff.");
  return false;
}

bool UploadErlaubt(std::int16_t area) {
  // Despite its name, UploadSperre returns true when uploads may go on.
  if (!UploadSperre()) return false;
  if (area == kAreaOeff) return Klasse(ProgLevel.OeffUpload, "der Upload", " noÖup "_cp);
  if (area == kAreaPers) return Klasse(ProgLevel.PersUpload, "der Upload", " noPup ");
  if (!Klasse(ProgLevel.GrpUpload, "der Upload", " noGup ")) return false;
  const tGrupIdx& g = GrupTab[area];
  // In a read-only group this stops everyone but its head and the sysop. They still have to pass
  // the access test below.
  if (g.ReadOnly && Ich() != g.Chef && !Sysop()) {
    OutLn("Uploads in diesen Gruppenprogrammteil macht nur der Chef persönlich."_cp);
    OutLn("Chef der Gruppe " + GrupName(area) + " ist " + DialogHooks.benutzerName(g.Chef, 26) + ".");
    return false;
  }
  if (g.WriteAcc || Mitglied(area) || (g.PayWrite && Zahler())) return true;
  OutLn(Text("In diesen Gruppenprogrammteil dürfen nur "_cp) + (g.PayWrite ? "Zahler und " : "") +
        "Mitglieder der Gruppe");
  OutLn(GrupName(area) + " hochladen.");
  return false;
}

void DownloadHaupt(tAuswahl& a, int /*mode*/) {
  AktPrgPfad = BereichsPfad(AktPrgTeil);
  OutLn();
  if (!DownloadErlaubt(AktPrgTeil)) return;
  int slot = a.Slot;
  if (ParAnzahl(slot) == 0) {
    OutLn("Hier sind noch keine Programme gespeichert!");
    return;
  }
  ListeAusfuehrlich = true;
  ListeHit = false;
  // The list lives until DownListeFrei at the end, so no branch in between may return early.
  DownListeNeu();
  AktProt = ProtokollWahl('D');
  bool gewaehlt = AktProt != 27 && Waehlen(a, ProtMultiOk(AktProt)) && DownListe != nullptr &&
                  DownListe->Anzahl > 0;
  if (gewaehlt && DownListe->Anzahl > 1) {
    BatchDownload(slot);
  } else if (gewaehlt) {
    std::int16_t nr = DownListe->Eintrag[1].Nummer;
    tProgFile e;
    bool erlaubt = true;
    // Outside the personal area a restricted protocol may fetch only programs whose type lies
    // under ProgTypDFUE, or packers, so that a caller can get hold of a better protocol.
    if (AktPrgTeil != kAreaPers && Restricted(AktProt) && EintragLesen(slot, nr, e)) {
      erlaubt = KriteriumVater(2, e.Krit[1]) == ProgTypDFUE || e.Krit[1] == ProgTypPacker;
      if (!erlaubt) {
        if (LogLevel & 1) Log(" Prot" + Text(1, AktProt) + "D- ");
        OutLn("Mit diesem Protokoll gibt's leider nur beschränkte Downloads."_cp);
        OutLn("Sie können dieses Protokoll nur zum Empfangen eines besseren Protokolls"_cp);
        OutLn("(z.B. Zmodem) bzw. Terminalprogramms oder eines Packers benutzen."_cp);
      }
    }
    if (erlaubt) EinzelDownload(slot, nr);
  }
  DownListeFrei();
  if (ProtLangsam) {
    OutLn();
    OutLn("Ihre Übertragungsgeschwindigkeit ist unerwartet gering. Bitte überprüfen"_cp);
    OutLn("Sie Ihre Modemeinstellungen oder verwenden Sie ein geeigneteres Protokoll."_cp);
    ProtLangsam = false;
  }
}

// The whole entry is written back, so the caller has to have read it just before.
void DownloadZaehlen(int slot, tProgFile& e) {
  e.Downloads = static_cast<std::int16_t>(e.Downloads + 1);
  e.LetzterDownload = Today();
  std::int16_t ich = Ich();
  if (ParSlots[slot].Bereich == kAreaPers) {
    int i = EmpfaengerIndex(e, ich, false);
    if (i > 0 && ich > 0)
      e.User[i - 1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(e.User[i - 1])) | kAbgeholt);
  } else {
    // Outside the personal area User is a ring of the last eight downloaders. A fresh entry goes
    // from 0 to 1, after 8 comes 1 again, and a value out of range, even 255 rolling over to 0,
    // also ends at 1.
    std::uint8_t pos = static_cast<std::uint8_t>(e.RingPos + 1);
    if (pos < 1 || pos > 8) pos = 1;
    e.RingPos = pos;
    e.User[pos - 1] = ich;
  }
  WritePar(slot, e);
}

// Runs before the transfer for leftovers and again after it, because the sender may have chosen
// the names that arrived.
void UploadOrdnerPruefen(const Text& dir) {
  for (const Text& n : platform::UploadOrdnerBereinigen(dir, DosNameFuerUpload)) OutLn(n + " gelöscht"_cp);
}

void UploadHaupt(tAuswahl& a) {
  OutLn();
  std::int16_t ich = Ich();
  gL.gastUpload = ich == 0;
  gL.absender = gL.gastUpload ? static_cast<std::int16_t>(QuorVar.WochenSysop) : ich;
  // The sender text holds 30 characters and the box suffix must survive whole, so the name is
  // shortened instead: a suffix of 9 leaves 21.
  int platz = 30 - static_cast<int>(AtOwnBox.size());
  gL.absenderText = LeftStr(DialogHooks.benutzerName(ich, 80), platz < 0 ? 0 : platz) + AtOwnBox;
  gL.upName.clear();
  if (!UploadErlaubt(AktPrgTeil)) return;
  AktProt = ProtokollWahl('U');
  if (AktProt == 27) return;
  if (AktPrgTeil != kAreaPers && Restricted(AktProt)) {
    if (LogLevel & 1) Log(" Prot" + Text(1, AktProt) + "U- ");
    OutLn("Mit diesem Protokoll sind keine Uploads erlaubt.");
    OutLn("Bitte benutzen Sie ein anderes, zuverlässigeres Protokoll,"_cp);
    OutLn("z.B. Zmodem oder QPt.");
    return;
  }
  AktPrgPfad = BereichsPfad(AktPrgTeil);
  gL.upDir = AktPrgPfad + "UPLOAD\\";
  MakeDir(AktPrgPfad + "UPLOAD");
  UploadOrdnerPruefen(gL.upDir);
  // Files already lying there lose their archive attribute and are thus not taken for part of this
  // upload.
  ClearAttrs(gL.upDir);
  tProgFile e;
  tProgDoku doku;
  // The system comes before the space test, since in the public area it decides on which
  // directory, and so on which drive, the file will land.
  if (!SystemFragen(a, e)) return;
  if (!PlatzDa(e)) return;
  bool einzeln = AktProt == 'A' || AktProt == 'X';
  if (einzeln) {
    char k = Auswahlfrage("Informationen zum File eingeben: (J)etzt oder (N)achher");
    if (k == 27) return;
    gL.infoNachher = k != 'J';
  } else {
    gL.infoNachher = true;
  }
  // These protocols need a name to receive under before the caller has given one.
  if (gL.infoNachher && einzeln) gL.upName = "LOADFILE.TMP";
  if (!gL.infoNachher && UploadInfo(a, e, doku, true) != 1) return;
  LogLn();
  Log(BereichLog(0));
  if (AktProt == '@') {
    if (!SysopDatei()) return;
  } else {
    bool ok = ProtUpload(AktProt, gL.upDir, gL.upName);
    UploadOrdnerPruefen(gL.upDir);
    if (!ok) return;
  }
  int anzahl = 0;
  // One round for each received file. An accepted file is moved out of the directory and a refused
  // one deleted, so ErhaltenDa sees what is left. The count ends the loop if a file cannot be got
  // rid of; 'X' delivers a single file.
  do {
    ++anzahl;
    bool angenommen;
    if (gL.infoNachher) {
      int r = UploadInfo(a, e, doku, anzahl == 1);
      if (r < 0) break;
      angenommen = r == 1;
    } else {
      angenommen = ArcCheck(e, gL.upDir + gL.upName);
    }
    Text quelle = gL.upDir + gL.upName;
    if (angenommen) {
      Text msg;
      if (!FileEinspielen(AktPrgTeil, a.Slot, e, doku, quelle, msg, 255)) OutLn(msg);
      // In a do loop this goes to the condition at the bottom, so the next file is still looked
      // for.
      continue;
    }
    Verwerfen(gL.upName);
    if (!ErhaltenDa()) break;
    if (Auswahlfrage("Abbruch: (D)ieses oder (A)lle?") == 'A') {
      for (Text n = ErstesErhalten(); !n.empty(); n = ErstesErhalten()) {
        // A file that cannot be deleted loses its archive attribute; otherwise ErstesErhalten
        // would return it again and the loop would not end.
        if (!EraseFile(gL.upDir + n)) platform::DosSetAttr(gL.upDir + n, 0);
        OutLn(n + " gelöscht"_cp);
        LogLn();
        Log(n + " abgebrochen");
      }
      break;
    }
  } while (ErhaltenDa() && AktProt != 'X' && anzahl <= kMaxUploadRunden);
}

// Moves a file into the area and enters it as the last record. The first two refusals leave the
// source where it is, the next two delete it; each puts its reason, cut to max characters, into
// msg.
bool FileEinspielen(std::int16_t area, int slot, tProgFile& e, const tProgDoku& doku, const Text& source,
                    Text& msg, std::size_t max) {
  Text name = e.Name.str();
  auto Melden = [&](const Text& t) { msg = LeftStr(t, static_cast<int>(max)); };
  // A name from the sender or a partner box could point anywhere; only a plain DOS name and a
  // plain file are taken.
  if (!DosNameOk(name, false)) {
    Melden("Das ist kein gültiger DOS - Dateiname..."_cp);
    return false;
  }
  if (!platform::IstNormaleDatei(source)) {
    Melden(source + " ist keine Datei.");
    return false;
  }
  e.Nummer = static_cast<std::uint16_t>(ParAnzahl(slot) + 1);
  e.Groesse = FileSizeOf(source);
  Text ziel = Zielverzeichnis(area, e) + name;
  if (FileExists(ziel)) {
    Melden(ziel + " existiert bereits.");
    EraseFile(source);
    return false;
  }
  if (!MoveFile(source, ziel)) {
    Melden("kann " + source + " nicht nach " + ziel + " kopieren.");
    EraseFile(source);
    return false;
  }
  bool frei = AktUser == nullptr || AktUser->Status == 'P' || AktUser->Status == 'S' || AktUser->Promi != 0 ||
              Sysop();
  // 'G' replaces the status set by ArcCheck. With '$' it falls on uploads of callers who do not
  // pay, with 'N' on those the neulingSperre hook picks out; the callers exempted above and the
  // personal area are left alone.
  if (area != kAreaPers && !frei &&
      ((DownLoadSperre == '$' && !Zahler()) || (DownLoadSperre == 'N' && gL.hooks.neulingSperre())))
    e.Status = 'G';
  // The description is stored first, as the entry written next has to carry its DokuOffset. The
  // notices follow last, when the entry they announce exists.
  savedoku(slot, e, doku);
  WritePar(slot, e);
  if (FileExists(source)) EraseFile(source);
  if (area == kAreaPers) PersNotizen(slot, e, doku, 1);
  else if (area != kAreaOeff) GrupNotiz(slot, e, doku, area);
  return true;
}

Text NotizText(int slot, const tProgFile& e, const tProgDoku& doku, bool gruppe, bool lokal) {
  std::vector<Text> z = {gruppe ? "Im Gruppenprogrammteil gibt's ein neues File:" : "Im persönlichen Programmteil finden Sie eine neue Datei:"_cp,
                         ""};
  tProgFile kopie = e;
  z.push_back("File-ID:  " + FileIdText(kopie, slot));
  z.push_back("Nummer:   " + IntToStr(e.Nummer));
  z.push_back("Name:     " + e.Name.str());
  z.push_back("Größe:    "_cp + IntToStr(e.Groesse));
  z.push_back("Absender: " + e.AbsenderText.str());
  z.push_back("");
  z.push_back("Beschreibung:");
  for (int i = 1; i <= doku.Anzahl && i <= kDokuZeilen; ++i) z.push_back(" " + doku.Zeilen[i]);
  z.push_back("");
  z.push_back("Diese Nachricht wurde automatisch erstellt.");
  if (gruppe && lokal) z.push_back("(lokal)");
  return Zeilen(z);
}

void PersNotizen(int slot, const tProgFile& e, const tProgDoku& doku, int first) {
  Text text = NotizText(slot, e, doku, false, false);
  for (int i = first < 1 ? 1 : first; i <= 8; ++i) {
    // Masks out the fetched mark, so 0x8005 is again user 5. An unused place is 0 and gets no
    // notice.
    std::int16_t u = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(e.User[i - 1])) & 0x7FFF);
    if (u > 0) NotizSpeichern('P', e, u, text, 'N');
  }
}

void GrupNotiz(int slot, const tProgFile& e, const tProgDoku& doku, std::int16_t group) {
  const tGrpProg* g = nullptr;
  for (int i = 1; i <= GrpProgTab.Anzahl; ++i)
    if (GrpProgTab.Eintrag[i].Gruppe == group) g = &GrpProgTab.Eintrag[i];
  if (g == nullptr) {
    OutLn("OOPS! GPT-Pfad-Zuordnung im Eimer?!?");
    return;
  }
  // 0 switches notices off and 1 adds the "(lokal)" line. The value itself is also passed on as
  // the state of the message.
  if (g->Notiz == 0) return;
  NotizSpeichern('A', e, group, NotizText(slot, e, doku, true, g->Notiz == 1), static_cast<char>(g->Notiz));
}

bool ArcCheck(tProgFile& e, const Text& path) {
  const Text err = QuorPath + "Check.err";
  // The outside check reports a failure by leaving this file behind. An old one has to go first,
  // or a good archive would be taken for defective.
  EraseFile(err);
  std::uint8_t k = ArchivTyp(path);
  // There is no packer to test with, so the file is accepted with 'V'. 'v' is kept for archives
  // that passed the check.
  if (k == kKeinArchiv || k == kArchivFehlt) {
    e.Status = 'V';
    return true;
  }
  const tPacker& p = Packers[k];
  RunCommand(BatchExecPath + "ArcCheck",
             {std::string(1, static_cast<char>(LoCaseChar(static_cast<unsigned char>(p.Select)))),
              platform::MapPath(path)},
             false, false);
  if (!FileExists(err)) {
    e.Status = 'v';
    OutLn("Das Archiv scheint in Ordnung zu sein.");
    Log(" OK ");
    return true;
  }
  EraseFile(err);
  e.Status = 'V';
  OutLn("Das Archiv scheint defekt zu sein, oder ist mit einem der QUOR");
  OutLn("unbekannten Packer erstellt worden.");
  OutLn("(Zum Test wurde " + StripParens(p.Name) + " verwendet. Vielleicht ist das der Fehler?).");
  Log(" defekt! ");
  // Only 'N' turns the file away; it then goes in with status 'V'.
  return FrageJNEsc("Immer noch einspielen") != 'N';
}

bool BeschreibungEingeben(const Text& name, tProgDoku& doku) {
  OutLn("Bitte jetzt eine Kurzbeschreibung zu " + name + " eingeben");
  OutLn("Maximal 5 Zeilen, Ende mit \".\"<CR>, \" \"<CR> für Abbruch"_cp);
  for (;;) {
    int n = 0;
    // n counts stored lines. Empty input and a declined abandonment leave it alone, so the same
    // line number is asked again.
    while (n < 5) {
      Out(IntToStr(n + 1));
      Text in = InputLine(75);
      if (AbortFlag) {
        AbortFlag = 0;
        return false;
      }
      if (in == " ") {
        if (AbbruchFrage()) return false;
        continue;
      }
      if (in.empty()) continue;
      doku.Zeilen[++n] = in;
      if (in == ".") break;
    }
    if (doku.Zeilen[1] == ".") {
      OutLn("Etwas wird Ihnen ja wohl einfallen, oder?");
      continue;
    }
    // The closing dot is not part of the text: three lines and a dot give n = 4 and store 3. Five
    // full lines end the input without one.
    if (doku.Zeilen[n] == ".") --n;
    doku.Anzahl = static_cast<std::int16_t>(n);
    return true;
  }
}

bool EmpfaengerFragen(tProgFile& e) {
  // Starts at the first free of the eight places, so recipients already entered stay. True needs
  // at least one new recipient; with no place free the answer is false.
  int i = 1;
  while (i <= 8 && e.User[i - 1] != 0) ++i;
  bool einer = false;
  while (i <= 8) {
    Text prompt = IntToStr(i) + (einer ? ". Empfänger oder Leereingabe"_cp : ". Empfänger"_cp);
    std::int16_t u = InputUser(prompt, false);
    if (u <= 0) {
      if (einer) break;
      if (AbbruchFrage()) return false;
      continue;
    }
    if (EmpfaengerIndex(e, u, false) > 0) {
      OutLn("Einmal ist genug...");
      OutLn();
      continue;
    }
    e.User[i - 1] = u;
    einer = true;
    ++i;
  }
  return einer;
}

bool KriterienFragen(tAuswahl& a, tProgFile& e) {
  OutLn();
  // Class 1 was asked before by SystemFragen. A declined abandonment puts the same class again, as
  // an entry is not to go on with one unanswered.
  for (int k = 2; k <= 4; ++k)
    while (!KriteriumWaehlen(a, e.Krit, false, k))
      if (AbbruchFrage()) return false;
  return true;
}

void LadeInit() {
  // This also empties LadeHooks, so its hooks have to be installed after the call. The references
  // to gL's members stay valid because the object itself is kept.
  gL = LadeState{};
  ProgTeilHooks.download = DownloadHook;
  ProgTeilHooks.upload = UploadHook;
  ProgTeilHooks.downloadErlaubt = DownloadErlaubt;
}

}  // namespace quor

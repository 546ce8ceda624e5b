/*
 * Runs one exchange for the logged-in caller, taking an infile in and giving an outfile back over
 * the line, as a command-line file or into a stored folder. TauschSitzung drives it: TauschAnfang
 * clears state and work directories, TauschVorbereiten opens the work files, the installed hooks
 * import, run commands and export, and TauschPacken closes and packs the result.
 * AbrufInfoEintragen books what was handed out, and runs after a successful return. The steps
 * share the state object gT, which other modules reach through references, so their order matters:
 * the export writes the FIX file that the booking later reopens by name.
 */
#include "exchange/q7tausch.h"

#include <string>

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "exchange/q7taulow.h"
#include "exchange/q7zaehl.h"
#include "files/q7packer.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7exec.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "messages/q7utilt.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/privmode.h"
#include "store/q7disk.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

namespace pf = platform;

// Everything that must not carry over from one caller to the next. TauschAnfang replaces the whole
// object, so a field added here starts each exchange at its default unless it is saved there as
// hooks and TauschExitCode are.
struct TauschState {
  tTauschHooks hooks;
  std::uint8_t TauschPartnerArt = kPartnerUser;
  bool BoxNameOk = false;
  bool TsModus = false;
  std::uint8_t ExportAuswahl = 0;
  std::int8_t PackerNr = 0;
  Text PackerExt = ".txt";
  char TauschProt = 0;
  std::uint16_t TauschDatum = 0;
  std::uint16_t TauschZeit = 0;
  TextDev InFileText;
  TextDev OutFileText;
  TextDev LogText;
  TextDev CmdText;
  RecFile FixDatei;
  tFix FixSatz{};
  std::uint16_t LetzteAllgMsg = 0;
  tRenStamp RenBis{};
  int TauschExitCode = kTauschExitUser;
  Text inFileName;       // the infile being read
  bool inFileErsetzen = true;  // erased at the end (not a command-line file read in place)
};
// The public references further down are bound to members of this one object. A reset therefore
// assigns to it in place, and the references stay valid.
TauschState gT;

constexpr std::string_view kVersionZeile = "QuorTausch Version 12.06.97";
const Text kPech = "So ein Pech - na, vielleicht klappt's ja nächstes Mal ..."_cp;
// Makes the directory searches find read-only, hidden and system files too. The callers still test
// the directory attribute of each hit themselves.
constexpr std::uint8_t kAlleDateien = pf::kAttrReadOnly | pf::kAttrHidden | pf::kAttrSystem |
                                      pf::kAttrArchive;

void Zeile(const Text& s = {}) { TxWriteLn(CallerText, s); }
void LeerZeileBeide() {
  TxWriteLn(CallerText);
  TxWriteLn(CallLogText);
}
void Aus(const Text& s) { TxWriteLn(OutFileText, s); }

tBen& User() { return *AktUser; }
Text OutFileName() { return "OutFile" + PackerExt; }

// Takes the digits before the first colon, so an elapsed text of "75:20" gives 75.
int VerstricheneMinuten() {
  const Text e = ElapsedText();
  return StrToInt(e.substr(0, e.find(':')));
}
// Keeps the hard limit at least two minutes ahead of the time used, and never lowers it: with 58
// minutes elapsed a limit of 55 becomes 60, while one of 90 stays. TauschSitzung calls it after
// each attempt to hand over a result, as a long transfer may have used up the limit.
void LimitAnheben() {
  const int m = VerstricheneMinuten() + 2;
  if (HartesLimit < m) HartesLimit = static_cast<std::int16_t>(m);
}

// A file that must never be half there: a private temporary file beside it, synced, renamed.
bool SicherSchreiben(const Text& name, std::string_view bytes) { return WriteFileAtomic(name, bytes, true); }
// The source is read completely before the target is touched, so an unreadable source leaves an
// existing target as it was.
bool SicherKopieren(const Text& quelle, const Text& ziel) {
  std::string bytes;
  if (!ReadWholeFile(quelle, bytes)) return false;
  return SicherSchreiben(ziel, bytes);
}

bool Anlegen(TextDev& d, const Text& name) {
  if (!TxOpenRewrite(d, name)) return false;
  pf::DosPrivate(name);
  return true;
}

// The exchange's work files go when it ends, however it ends: the LOG and the command file can
// hold a password, the outfile a reply with one.
void ArbeitsdateienWeg() {
  // The devices are closed before their files are erased. Some may be closed already or never
  // opened, since this also runs after an exchange that stopped early.
  TxClose(gT.LogText);
  TxClose(gT.CmdText);
  TxClose(gT.InFileText);
  ZaehlSchliessen(gT.OutFileText);
  if (gT.FixDatei.IsOpen()) CloseFile(gT.FixDatei);
  for (const Text& n : {TauschIOPath + "LOG", BatchWorkPath + "CMD", TauschIOPath + "InFile.txt",
                        TauschIOPath + "OutFile.txt", TauschIOPath + "DownList.OK"})
    pf::DosErase(n);
  // Needed for a packed result, whose name depends on the archiver; the plain OutFile.txt is in
  // the list above.
  if (PackerNr > 0) pf::DosErase(TauschIOPath + OutFileName());
  // An infile read in place from the command line belongs to whoever started the exchange, so it
  // stays.
  if (gT.inFileErsetzen && !gT.inFileName.empty()) pf::DosErase(gT.inFileName);
  DirLeeren(TauschUpDownPath, "");
  pf::DosResult();
  DownListeFrei();
}
// Ties the cleanup to the scope of TauschSitzung, so that each return after its declaration erases
// the work files without a call of its own.
struct Aufraeumer {
  ~Aufraeumer() { ArbeitsdateienWeg(); }
};

// The stored Ctrl file: extension and archiver of the stored result.
bool CtrlLesen(const Text& ordner, Text& ext, std::int8_t& packer) {
  TextFile f;
  if (!ResetText(f, ordner + "Ctrl")) return false;
  Text nr;
  bool ok = ReadLnText(f, ext) && ReadLnText(f, nr);
  CloseText(f);
  ext = LeftStr(Trim(ext), 4);
  packer = static_cast<std::int8_t>(StrToInt(Trim(nr)));
  return ok;
}

// True when the result can travel together with requested files: a live line, no command-line
// exchange, and an upload protocol that carries several files. After an asynchronous caller is
// hung up OnLine is false, and so is this.
bool BatchProtokoll() { return OnLine && !TauschModus && ProtMultiOk(gT.TauschProt); }

void IoFehlerMelden(std::uint16_t code, const Text& name) {
  TxWriteLn(CallLogText, "I/O Error " + IntToStr(code) + " File=" + name);
}

// The stored result as the start of the new outfile, without its closing "#" line.
void AltesErgebnis(std::int8_t altPacker, const Text& altErgebnis) {
  const Text ziel = TauschIOPath + "OutFile.txt";
  Zeile("Archiv " + altErgebnis + " wird ausgepackt ...");
  bool da = altPacker > 0 ? PackerEntpacken(altPacker, altErgebnis, TauschIOPath, "*.*") &&
                                FileExists(ziel)
                          : CopyFile(altErgebnis, ziel);
  std::int64_t size = 0;
  int h = da ? pf::DosOpen(ziel, 0x92) : -1;
  // A finished outfile ends with "#" and a line end, three bytes in all. They are cut off because
  // the new blocks follow here and TauschPacken writes the closing line again; left in, that line
  // would end the file in the middle. A file with another ending is kept whole.
  if (h >= 0 && pf::DosFileSize(h, size) && size >= 3) {
    char tail[3] = {};
    std::size_t got = 0;
    if (pf::DosSeek(h, size - 3) && pf::DosRead(h, tail, 3, got) && got == 3 &&
        std::string_view(tail, 3) == "#\r\n")
      pf::DosTruncate(h, size - 3);
  }
  if (h >= 0) pf::DosClose(h);
  pf::DosResult();
  if (h < 0 || !ZaehlOeffnen(gT.OutFileText, 'a')) {
    TxWriteLn(CallLogText, "Altes Ergebnis in " + altErgebnis + " nicht lesbar");
    ZaehlOeffnen(gT.OutFileText, 'w');
  }
}

void KopfSchreiben() {
  // Width and page length come from the stored user record, with the session's copy as the
  // fallback when that record cannot be fetched. The values sent are thus the caller's saved
  // settings.
  tBen gespeichert = User();
  if (tBen* b = GetULD(AktUser->Nummer)) gespeichert = *b;
  Aus("#HEAD");
  Aus(":T12.06.97");
  Aus(":V" + Text(kVersionTag));
  Aus(":BQUOR");
  Aus(":I" + UmlautText(OwnBoxName));
  Aus(":D" + TauschZeitText(gT.TauschDatum, gT.TauschZeit));
  Aus(":U" + UmlautText(TauschHooks.anzeigeName()));
  // Character set 0 writes no :C line. The mask keeps the index within 0 to 7.
  if (UmlautSatz != 0) Aus(":C" + UmlautCodes[UmlautSatz & 7]);
  Aus(":W" + IntToStr(gespeichert.Zeilenlaenge.get()));
  Aus(":L" + IntToStr(gespeichert.Seitenlaenge));
  Aus(":SR");
}

}  // namespace

// Bound once at start-up to the members of gT, which is defined above them in the same file and so
// is constructed first.
tTauschHooks& TauschHooks = gT.hooks;
std::uint8_t& TauschPartnerArt = gT.TauschPartnerArt;
bool& BoxNameOk = gT.BoxNameOk;
bool& TsModus = gT.TsModus;
std::uint8_t& ExportAuswahl = gT.ExportAuswahl;
std::int8_t& PackerNr = gT.PackerNr;
Text& PackerExt = gT.PackerExt;
char& TauschProt = gT.TauschProt;
std::uint16_t& TauschDatum = gT.TauschDatum;
std::uint16_t& TauschZeit = gT.TauschZeit;
TextDev& InFileText = gT.InFileText;
TextDev& OutFileText = gT.OutFileText;
TextDev& LogText = gT.LogText;
TextDev& CmdText = gT.CmdText;
RecFile& FixDatei = gT.FixDatei;
tFix& FixSatz = gT.FixSatz;
std::uint16_t& LetzteAllgMsg = gT.LetzteAllgMsg;
tRenStamp& RenBis = gT.RenBis;
int& TauschExitCode = gT.TauschExitCode;

// The box range is tested first, because its numbers would otherwise fall under the test for
// negative numbers and count as gates. What passes both tests is a user.
std::uint8_t PartnerArt(std::int16_t nr) {
  if (nr <= kBoxNrBasis) return kPartnerBox;
  if (nr < 0) return kPartnerGate;
  return kPartnerUser;
}

// Number 12 with the initials A and B gives the folder "12AB\" below AsyncTauschPath. The initials
// are part of the key, so a user whose initials change gets a different folder.
Text AsyncOrdner(std::int16_t nr, const Text& vorname, const Text& nachname) {
  return AsyncTauschPath + IntToStr(nr) + LeftStr(vorname, 1) + LeftStr(nachname, 1) + "\\";
}

// Writes n in base 26, filling from the right: 0 gives "AAAA", 27 gives "AABB". The largest 16-bit
// value, 65535, gives "DSYP", so four letters are enough for any n.
Text OutIdText(std::uint16_t n) {
  Text s(4, 'A');
  for (int i = 3; i >= 0; --i, n /= 26) s[static_cast<std::size_t>(i)] = static_cast<char>('A' + n % 26);
  return s;
}

// Lines are dropped while the LOG is closed, that is before TauschVorbereiten creates it and after
// TauschPacken has copied it into the outfile.
void LogZeile(const Text& zeile) {
  if (gT.LogText.isOpen) TxWriteLn(gT.LogText, zeile);
}

// Erases the files directly in dir except the one named by behalten. Subdirectories and their
// contents stay.
void DirLeeren(const Text& dir, const Text& behalten) {
  pf::DosSearch s;
  for (bool ok = pf::DosFindFirst(dir + "*.*", kAlleDateien, s); ok; ok = pf::DosFindNext(s))
    if ((s.attr & pf::kAttrDirectory) == 0 && !pf::SameFileName(s.name, behalten))
      pf::DosErase(dir + s.name);
  pf::DosResult();
}

// Counts files whose names begin with "InFile" in either case, whatever the extension, and leaves
// the last one found in letzter. With no match letzter is unchanged, so it has a meaning only when
// the result is above zero.
int InFileZaehlen(Text& letzter) {
  int n = 0;
  pf::DosSearch s;
  for (bool ok = pf::DosFindFirst(TauschUpDownPath + "*.*", kAlleDateien, s); ok;
       ok = pf::DosFindNext(s)) {
    if ((s.attr & pf::kAttrDirectory) != 0 || UpCaseStr(LeftStr(s.name, 6)) != "INFILE") continue;
    ++n;
    letzter = s.name;
  }
  pf::DosResult();
  return n;
}

// Starts an exchange from defaults but carries over the hooks, which are installed once, and the
// exit code, which must still describe a refusal if the session ends before it sets a new one. It
// needs AktUser to be set.
void TauschAnfang() {
  const tTauschHooks hooks = gT.hooks;
  const int exitCode = gT.TauschExitCode;
  gT = TauschState{};
  gT.hooks = hooks;
  gT.TauschExitCode = exitCode;
  const std::int16_t nr = AktUser->Nummer;
  // An exchange that exports nothing leaves the caller's mark where it was.
  LetzteAllgMsg = AktUser->LetzteAllg;
  TauschPartnerArt = PartnerArt(nr);
  if (TauschPartnerArt == kPartnerGate) {
    // The table ends at the first entry with code 0. For the caller's gate, BoxNameOk becomes true
    // when the gate's name equals one of the non-empty box names 1 to 255; for other partners it
    // stays false.
    for (const tGate& g : GateTab) {
      if (g.Code == 0) break;
      if (g.Code != nr) continue;
      for (int b = 1; b <= 255 && !BoxNameOk; ++b)
        BoxNameOk = !BoxNamen[static_cast<std::size_t>(b)].empty() &&
                    SameName(g.Name.str(), BoxNamen[static_cast<std::size_t>(b)]);
      break;
    }
  }
  DirLeeren(BatchWorkPath, "");
  DirLeeren(TauschUpDownPath, "");
  DirLeeren(TauschIOPath, "");
  if (TauschHooks.infoReset) TauschHooks.infoReset();
}

// Runs TAU_IN or TAU_OUT when such a script exists, preferring .bat to .btm, and does nothing
// otherwise. The exit status is not looked at, so a script acts on the exchange through the file
// it is given.
void RunTauHook(const Text& richtung, const Text& datei) {
  const Text hook = BatchExecPath + "TAU_" + richtung;
  Text name;
  if (FileExists(hook + ".bat"))
    name = hook + ".bat";
  else if (FileExists(hook + ".btm"))
    name = hook + ".btm";
  pf::DosResult();
  if (name.empty()) return;
  if (TauschHooks.writeExternCfg) TauschHooks.writeExternCfg();
  // Ports are passed counted from 1, so that 0 can stand for no line: port 0 in use becomes 1.
  const int port = OnLine ? PortInUse + 1 : 0;
  const std::vector<std::string> args = {
      pf::MapPath(name), pf::MapPath(datei), std::to_string(port), std::to_string(CurrentBaud),
      std::to_string(ZeitLimit - VerstricheneMinuten()), Cp437ToUtf8(TauschHooks.anzeigeName())};
  LocalEchoPause();
  RunCommand("/bin/sh", args, false, false);
  LocalEchoResume();
}

// Entry 1 of the download list is reserved for the outfile; TauschSitzung sets the count to 1 for
// it in advance, and requested files follow behind. With requests the whole list is sent as a
// batch, whatever the batch argument says. The entry is filled afresh on each call, so a failed
// transfer can simply be repeated.
bool OutFileSenden(char prot, const Text& dir, const Text& name, bool batch) {
  if (DownListe == nullptr) return ProtDownload(prot, dir + name, batch);
  tDownEintrag& e = DownListe->Eintrag[1];
  e.Name = name;
  e.Pfad = dir;
  e.Nummer = 0;
  // Nothing requested beside the outfile: it goes alone, so that a single-file protocol can carry it.
  if (DownListe->Anzahl <= 1) return ProtDownload(prot, dir + name, batch);
  return ProtDownload(prot, "", true);
}

// Brings the infile to its place and opens LOG, infile, outfile, CMD and FIX. False is returned
// when the upload directory does not hold exactly one infile. The argument anhaengen asks for the
// earlier result to be placed in front of the new blocks.
bool TauschVorbereiten(bool anhaengen, std::int8_t altPacker, const Text& altErgebnis) {
  if (TauschModus && DirectTextInfile) {
    PackerExt = ".txt";
    PackerNr = 0;
    gT.inFileName = ParamStr(4);
    gT.inFileErsetzen = false;
    RunTauHook("IN", gT.inFileName);
  } else {
    Text letzter;
    const int n = InFileZaehlen(letzter);
    // More than one candidate is refused because nothing tells which of them is meant.
    if (n != 1) {
      Zeile(n == 0 ? "Kein Infile vorhanden!" : "Mehrere Infiles vorhanden!");
      return false;
    }
    const Text pfad = TauschUpDownPath + letzter;
    const std::uint8_t typ = ArchivTyp(pfad);
    // The type is found from the file and not from its name, since uploads arrive as "InFile.$$$".
    // A missing file is mapped to 0, which means not packed.
    PackerNr = typ == kArchivFehlt ? std::int8_t{0} : static_cast<std::int8_t>(typ);
    if (PackerNr <= 0) {
      PackerExt = ".txt";
      Zeile("InFile.txt ist nicht gepackt ...");
    } else {
      PackerExt = Packers[PackerNr].Ext;
      Zeile("Archiv InFile" + PackerExt + " wird ausgepackt ...");
    }
    const Text archiv = TauschUpDownPath + "InFile" + PackerExt;
    // Gives the file the extension of its real type before unpacking. For an unpacked infile this
    // already produces the InFile.txt that is moved below.
    if (!pf::SameFileName(letzter, "InFile" + PackerExt)) RenameFile(pfad, archiv);
    if (PackerNr > 0) {
      PackerEntpacken(PackerNr, archiv, TauschUpDownPath, "*.*");
      // With the archive gone the directory holds what came out of it. InFile.txt is then moved
      // away, while the files packed with it stay, since the upload announcements look for them
      // there.
      IoBoth(EraseFile(archiv));
    }
    // The hook runs before the infile is opened, so that changes it makes to the file are what the
    // import reads.
    RunTauHook("IN", TauschUpDownPath + "InFile.txt");
    gT.inFileName = TauschIOPath + "InFile.txt";
    MoveFile(TauschUpDownPath + "InFile.txt", gT.inFileName);
    pf::DosPrivate(gT.inFileName);
  }
  if (!Anlegen(gT.LogText, TauschIOPath + "LOG")) IoBoth(false);
  std::uint16_t tag = 0;
  // Day and minute come from two separate calls. If midnight passes between them, the day before
  // could be paired with minute 0 of the new one; the second look at the day notices this and both
  // are read again.
  do {
    tag = Today();
    TauschZeit = MinutesNow();
  } while (Today() != tag);
  TauschDatum = tag;
  if (!TxOpenRead(gT.InFileText, gT.inFileName)) {
    LogZeile("?InFile.txt nicht gefunden");
    // The exchange goes on with the null device, so the import meets an end of file at once and
    // the caller still gets an outfile whose LOG names the problem.
    TxOpenRead(gT.InFileText, "nul");
  }
  TauschPuffer1.reserve(kTauschPufferGroesse);
  TauschPuffer2.reserve(kTauschPufferGroesse);
  AssignZaehl(gT.OutFileText, TauschIOPath + "OutFile.txt", TauschPuffer2);
  if (anhaengen)
    AltesErgebnis(altPacker, altErgebnis);
  else
    ZaehlOeffnen(gT.OutFileText, 'w');
  // Written after the earlier result, so a merged outfile carries a head for each exchange it
  // contains.
  KopfSchreiben();
  if (!Anlegen(gT.CmdText, BatchWorkPath + "CMD")) IoBoth(false);
  IoBoth(CreateFile(gT.FixDatei, BatchWorkPath + "FIX", 0x92, sizeof(tFix)));
  return true;
}

// Finishes the outfile: the LOG goes in as its last block, the closing line follows, then TAU_OUT
// runs and the result is packed. False tells TauschSitzung that there is nothing fit to hand over.
// The FIX file is closed but kept, because AbrufInfoEintragen reads it after the return.
bool TauschPacken() {
  Zeile("Archiv wird gepackt ...");
  if (gT.FixDatei.IsOpen()) CloseFile(gT.FixDatei);
  TxClose(gT.InFileText);
  if (gT.inFileErsetzen) pf::DosErase(gT.inFileName);
  TxClose(gT.CmdText);
  pf::DosErase(BatchWorkPath + "CMD");
  // The LOG must be closed before it is opened again for reading below. Lines logged from here on
  // do not reach the outfile.
  TxClose(gT.LogText);
  Aus("#LOG");
  TextDev log;
  if (TxOpenRead(log, TauschIOPath + "LOG")) {
    Text zeile;
    while (TxReadLn(log, zeile)) Aus(":" + UmlautText(zeile));
    TxClose(log);
  }
  Aus("#");
  // Closing decides whether the outfile is complete; on failure the packing is skipped and the
  // result is not sent.
  bool ok = ZaehlSchliessen(gT.OutFileText);
  if (!ok) IoFehlerMelden(ZaehlFehler(), ZaehlName);
  TauschPufferFrei();
  pf::DosErase(TauschIOPath + "LOG");
  const Text outTxt = TauschIOPath + "OutFile.txt";
  // When several files can go out together the hook gets a list file naming the outfile, otherwise
  // the outfile itself. Either way it runs before the packing, so its changes end up in the
  // archive.
  if (BatchProtokoll()) {
    const Text liste = TauschIOPath + "DownList.OK";
    SicherSchreiben(liste, outTxt + "\r\n");
    RunTauHook("OUT", liste);
  } else {
    RunTauHook("OUT", outTxt);
  }
  if (ok && PackerNr > 0) {
    const Text archiv = TauschIOPath + OutFileName();
    ok = PackerPacken(PackerNr, archiv, outTxt) && FileExists(archiv);
    if (!ok) IoFehlerMelden(IoErrCode, archiv);
    pf::DosPrivate(archiv);
  }
  pf::DosResult();
  return ok;
}

// Books one handed-out message. State 0 marks it 'T' with the day and minute at which the exchange
// began, not those of the booking; state 1 writes the entry back with no field changed here. A
// number that no longer leads to a personal message is passed over.
void FixAnwenden(const tFix& f) {
  ResPar('P');
  tPar* p = GetPar('P', f.Nummer);
  if (p == nullptr || p->Art != 'P') return;
  if (f.Zustand == 0) {
    p->Zustand = 'T';
    p->ZustandTag = TauschDatum;
    p->ZustandZeit = TauschZeit;
    PutPar(*p, 1);
  } else if (f.Zustand == 1) {
    PutPar(*p, 2);
  }
}

// Makes the caller's new marks permanent. TauschSitzung calls it only when the result was returned
// or stored, so after a failure the stored marks stay where they were and the next exchange starts
// from them.
void AbrufInfoEintragen() {
  RecFile& fix = gT.FixDatei;
  const Text name = BatchWorkPath + "FIX";
  std::int32_t anzahl = 0;
  if (OpenFile(fix, name, 0x92, sizeof(tFix))) anzahl = RecCount(fix);  // a torn last record does not count
  // One step for the user record and one for each FIX record: with 3 records the bar has 4 steps,
  // and the loop reports 2, 3 and 4. A FIX file that cannot be opened counts as empty.
  BalkenStart("Ok, Abruf-Info wird eingetragen", static_cast<std::uint16_t>(anzahl + 1));
  if (tBen* b = GetULD(AktUser->Nummer)) {
    // The stored record and the session's copy are changed together. OutBlock writes the whole
    // session copy back, so a mark set only in the stored record would be undone by it.
    b->LetzteAllg = LetzteAllgMsg;
    AktUser->LetzteAllg = LetzteAllgMsg;
    // Day 0 means the export set no rename mark, and the old one is kept.
    if (RenBis.Tag > 0) {
      b->RenTag = RenBis.Tag;
      b->RenSekunde = RenBis.Sekunden;
      AktUser->RenTag = RenBis.Tag;
      AktUser->RenSekunde = RenBis.Sekunden;
    }
    PutUL();
  }
  BalkenSchritt(1);
  for (std::int32_t i = 0; i < anzahl; ++i) {
    if (ReadRecord(fix, i, gT.FixSatz)) FixAnwenden(gT.FixSatz);
    BalkenSchritt(static_cast<std::uint16_t>(i + 2));
  }
  if (fix.IsOpen()) CloseFile(fix);
  pf::DosErase(name);
  pf::DosResult();
  BalkenEnde();
}

void OutBlock(const Text& titel) {
  const Text id = OutIdText(AktUser->OutZaehler);
  Aus("#OUT" + id);
  Zeile(titel + " -> #OUT" + id);
  // The counter is stored at once and not at the end of the exchange, so an identifier already
  // written is not given out again if the exchange fails. It is 16 bits wide: after 65535 it
  // returns to 0, and the letters to "AAAA".
  AktUser->OutZaehler = static_cast<std::uint16_t>(AktUser->OutZaehler.get() + 1);
  if (GetULD(AktUser->Nummer) != nullptr) {
    UserBuf = *AktUser;
    PutUL();
  }
  Aus(":!" + titel);
}

// The whole exchange from the access check to the booking. The exit code follows its progress: it
// is left alone while the caller may still be refused, then stands for the infile, then for the
// outfile, and becomes 0 once a command-line result is written.
void TauschSitzung() {
  TauschAnfang();
  Zeile();
  Zeile(Text(kVersionZeile));
  Zeile();
  // Two things can bar a caller: the setting for paying users, or being marked by istGeizhals
  // without permission from geizhalsTauschOk. A sysop, or a caller accepted by nurZahler, passes
  // in spite of both.
  const bool darf = !(QTPaidOnly || (TauschHooks.istGeizhals() && !TauschHooks.geizhalsTauschOk())) ||
                    DialogHooks.istSysop() || DialogHooks.nurZahler(1);
  if (!darf) {
    TxWrite(CallLogText, " noTausch ");
    return;
  }
  const bool async = AktUser->AsyncTausch;
  if (async && !TauschHooks.tauschLogin()) {
    Zeile("Für Sie ist \"Asynchroner Tausch\" eingestellt, und das funktioniert nur,"_cp);
    Zeile("wenn Sie statt des normalen Logins das QuorTausch-Login verwenden.");
    TxWrite(CallLogText, " AsynchBad ");
    return;
  }
  // Declared after the refusals and before the first infile arrives, so the returns below leave no
  // work files behind.
  Aufraeumer aufraeumen;
  TauschExitCode = kTauschExitInfile;
  if (TauschModus) {
    const Text in = ParamStr(4);
    const bool ok = DirectTextInfile ? FileExists(in)
                                     : IoBoth(CopyFile(in, TauschUpDownPath + "InFile.$$$"));
    if (!ok) AnrufAbbruch("AutoTausch-InBad");
  } else {
    Zeile("Falls Sie kein fertiges QuorTausch-Infile zum Upload bereitliegen haben,");
    Zeile("sollten Sie jetzt mit ESC abbrechen. Informationen zum QuorTausch erhalten");
    Zeile("Sie durch Eingabe von (I)(T) im Hauptmenü."_cp);
    Zeile();
    TauschProt = ProtokollWahl('T');
    if (TauschProt == 27 || TauschProt == 0) return;
    LeerZeileBeide();
    if (!ProtUpload(TauschProt, TauschUpDownPath, "InFile.$$$")) return;
    DownListeNeu();
    // Entry 1 is held free for the outfile, so files requested by the commands start at entry 2.
    DownListe->Anzahl = 1;
  }

  // The stored result of an asynchronous user: picked up now, or merged into the new outfile.
  Text ordner, altExt;
  std::int8_t altPacker = -1;
  // Starts as true because with no stored result there is nothing left to merge. It turns false
  // when one is found and back to true when the caller has received it.
  bool abgeholt = true;
  if (async) {
    ordner = AsyncOrdner(AktUser->Nummer, AktUser->Vorname.str(), AktUser->Nachname.str());
    MakeDir(ordner);
    pf::DosResult();
    if (!CtrlLesen(ordner, altExt, altPacker)) {
      altExt.clear();
      altPacker = -1;
      Zeile("Kein OutFile vorhanden!");
    } else {
      Zeile("Hier kommt das Ergebnis: OutFile" + altExt);
      // Without a line there is nobody to pick it up: it is merged, and goes with the new result.
      abgeholt = false;
      if (!TauschModus) {
        for (;;) {
          abgeholt = OutFileSenden(TauschProt, ordner, "OutFile" + altExt, false);
          LimitAnheben();
          if (abgeholt || !FrageJN("Übertragung nochmal versuchen"_cp)) break;
        }
        // Ctrl goes with it: it would name a result that is no longer there.
        if (abgeholt && IoBoth(EraseFile(ordner + "OutFile" + altExt))) EraseFile(ordner + "Ctrl");
      }
    }
    // An asynchronous caller does not wait for the import. The line is dropped here, and from then
    // on OnLine is false, which gives the hooks port 0, rules out a batch return and limits the
    // storing of the result to one attempt.
    if (!TauschModus) {
      PagingReset();
      Zeile();
      if (!abgeholt) Zeile(kPech);
      Zeile();
      HangUpAll();
      OnLine = false;
      SaveScreen();
    }
  }
  PageLength = 0;
  if (!TauschVorbereiten(async && !abgeholt, altPacker, ordner + "OutFile" + altExt)) return;
  TauschExitCode = kTauschExitOutfile;
  // Requests left by an exchange that ended abruptly were never returned.
  if (TauschHooks.anfragenAbschliessen) TauschHooks.anfragenAbschliessen(false);
  // The order is fixed by the data: the import fills the command file, the commands choose what is
  // exported, and the export writes it. The info blocks are called here only when no export is
  // installed, as the export calls them itself.
  if (TauschHooks.importMitt) TauschHooks.importMitt();
  if (TauschHooks.readBatch) TauschHooks.readBatch();
  if (TauschHooks.exportMitt)
    TauschHooks.exportMitt();
  else if (TauschHooks.exportInfos)
    TauschHooks.exportInfos();
  const bool gepackt = TauschPacken();
  Zeile("Hier kommt das Ergebnis: " + OutFileName());
  const Text ergebnis = TauschIOPath + OutFileName();
  bool ok = false;
  // Hands the result over in one of three ways: copied to the command-line target, stored in the
  // caller's folder, or sent. Only a caller still on the line is asked whether to try again.
  for (;;) {
    LeerZeileBeide();
    if (TauschModus) {
      if (TauschHooks.writeExternCfg) TauschHooks.writeExternCfg();
      ok = gepackt && IoBoth(SicherKopieren(ergebnis, ParamStr(5)));
      if (!ok) AnrufAbbruch("AutoTausch-OutBad");
      // The earlier result is now part of the new outfile. If it stayed in the folder, the next
      // exchange would deliver it a second time.
      if (async && !abgeholt) {
        pf::DosErase(ordner + "OutFile" + altExt);
        pf::DosErase(ordner + "Ctrl");
        pf::DosResult();
      }
      TauschExitCode = 0;
    } else if (async) {
      // The outfile is written before Ctrl, so Ctrl does not name a result that is not there yet.
      ok = gepackt && IoBoth(SicherKopieren(ergebnis, ordner + "OutFile" + PackerExt)) &&
           IoBoth(SicherSchreiben(ordner + "Ctrl",
                                  PackerExt + "\r\n" + IntToStr(PackerNr) + "\r\n"));
      // Erased last, and only when the extension changed, for instance from ".txt" to that of an
      // archive. With the same extension the new file has already replaced the old one, and
      // erasing would remove the new result.
      if (ok && !pf::SameFileName(altExt, PackerExt) && !altExt.empty())
        pf::DosErase(ordner + "OutFile" + altExt);
    } else {
      ok = gepackt && OutFileSenden(TauschProt, TauschIOPath, OutFileName(), BatchProtokoll());
    }
    LimitAnheben();
    if (ok || !OnLine || !FrageJN("Übertragung nochmal versuchen"_cp)) break;
  }
  PagingReset();
  Zeile();
  if (ok)
    AbrufInfoEintragen();
  else
    Zeile(kPech);
  Zeile();
  if (TauschHooks.anfragenAbschliessen) TauschHooks.anfragenAbschliessen(ok);
  DownListeFrei();
}

// Unlike TauschAnfang this also puts the hooks and the exit code back to their defaults, so it has
// to run before hooks are installed. Open files are closed first, because the assignment replaces
// their devices.
void TauschInit() {
  TxClose(gT.LogText);
  TxClose(gT.CmdText);
  TxClose(gT.InFileText);
  TxClose(gT.OutFileText);
  if (gT.FixDatei.IsOpen()) CloseFile(gT.FixDatei);
  gT = TauschState{};
}

}  // namespace quor

/*
 * Moves files between the box and the caller: it keeps the list of files chosen for download,
 * offers the protocols fit for the line, and runs the transfer. ProtDownload and ProtUpload both
 * pass through ProtStart, which picks ASCII, a local disk copy, the external PROTBAT or the
 * built-in Xmodem and returns 0 for success. ProtErgebnis puts that code into words, and the time
 * in ProtDauer yields the rate for the call log. The state sits in gProt. ProtInit must run first,
 * since it resets that state, hooks included.
 */
#include "files/q7prot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/q7config.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7prodec.h"
#include "files/q7xmodem.h"
#include "line/q7devio.h"
#include "line/q7edit.h"
#include "line/q7exec.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "platform/childline.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct ProtState {
  std::unique_ptr<tDownListe> liste;
  // The pointer seen by other modules; liste owns the object. DownListeNeu and DownListeFrei
  // change both together.
  tDownListe* downListe = nullptr;
  char aktProt = 'Z';
  // In hundredths of a second, like uhrStart.
  double protDauer = 0;
  std::int32_t uhrStart = 0;
  bool protLangsam = false, protFehler = false;
  bool useXmodemExtern = false;
  std::uint16_t delayVorProt = 600;
  Text dszLogFile;
  Text batchWorkPath;
  std::int16_t aktPrgTeil = 0;
  Text floppyDir = "A:\\", floppyName, floppyExt;
  tProtHooks hooks;
};
ProtState gProt;

constexpr std::uint8_t kReadDenyWrite = 0x20, kReadDenyNone = 0x40;
// 24 * 60 * 60 * 100, the hundredths of a day.
constexpr std::int32_t kTagHundertstel = 8640000;

void Zeile(const Text& s) {
  TxWrite(CallerText, s);
  TxWriteLn(CallerText);
}

// Right-aligned in w columns; a longer text stays whole.
Text Rechts(const Text& s, std::size_t w) {
  return s.size() < w ? Text(w - s.size(), ' ') + s : s;
}
Text Rechts(std::int64_t n, std::size_t w) { return Rechts(Text(std::to_string(n)), w); }
Text Links(const Text& s, std::size_t w) { return s.size() < w ? s + Text(w - s.size(), ' ') : s; }

struct Teile {
  Text dir, name, ext;  // ext with its point
};
Teile Zerlegen(const Text& path) {
  Teile t;
  std::size_t k = path.find_last_of("\\:");
  t.dir = k == Text::npos ? Text() : path.substr(0, k + 1);
  Text rest = k == Text::npos ? path : path.substr(k + 1);
  std::size_t p = rest.find('.');
  t.name = rest.substr(0, p);
  if (p != Text::npos) t.ext = rest.substr(p);
  return t;
}

int ElapsedMinutes() {
  const Text e = ElapsedText();
  // The part before the colon: "12:34" gives 12.
  return StrToInt(e.substr(0, e.find(':')));
}

bool Sysop() { return gProt.hooks.istSysop ? gProt.hooks.istSysop() : false; }

std::int16_t BisEvent(Text& hinweis) {
  // Without the hook no event is near: 2880 minutes are two days, beyond the limits tested in
  // UploadSperre.
  return gProt.hooks.minutenBisEvent ? gProt.hooks.minutenBisEvent(hinweis) : 2880;
}

bool ModemBit(const tProtokoll& p) {
  // The shift binds tighter than the &, so this tests bit ModemNr: a mask of 3 admits modems 0 and
  // 1. Numbers above 7 have no bit in the 8-bit mask and are refused.
  return ModemNr <= 7 && (p.ModemOk >> ModemNr & 1) != 0;
}

// Makes sure the caller has at least plus minutes left after a long transfer. The limit is raised,
// not lowered.
void LimitAnheben(int plus) {
  const int m = ElapsedMinutes() + plus;
  if (HartesLimit < m) HartesLimit = static_cast<std::int16_t>(m);
}

Text RateText(std::int64_t bytes, std::int16_t result, double& cps) {
  // 10000 bytes in 500 hundredths give 2000 cps. A failed transfer or a clock at 0 gives 0, which
  // also avoids dividing by zero.
  cps = result == 0 && bytes > 0 && ProtDauer > 0 ? bytes / (ProtDauer / 100.0) : 0;
  Text s = Rechts(static_cast<std::int64_t>(std::llround(cps)), 6) + " cps ";
  // Both units round up: 1025 bytes are 2 KB, 129 bytes are 2 records.
  if (KByteStattRecs)
    s += Rechts((bytes + 1023) / 1024, 4) + " KB  ";
  else
    s += Rechts((bytes + 127) / 128, 4) + " Recs";
  return s + " -> " + Rechts(result, 2) + " ";
}

// The -1 tells a missing file from an empty one.
std::int64_t GroesseVon(const Text& path) {
  platform::DosSearch s;
  return platform::DosFindFirst(path, 0, s) ? s.size : -1;
}

// Child programs run on the host and cannot use a DOS path.
std::string Host(const Text& dosPath) { return platform::MapPath(dosPath); }

// ASCII letters only: a listing, not a name comparison.
Text Lower(Text s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

tDownListe*& DownListe = gProt.downListe;
char& AktProt = gProt.aktProt;
double& ProtDauer = gProt.protDauer;
bool& ProtLangsam = gProt.protLangsam;
bool& ProtFehler = gProt.protFehler;
bool& UseXmodemExtern = gProt.useXmodemExtern;
std::uint16_t& DelayVorProt = gProt.delayVorProt;
Text& BatchWorkPath = gProt.batchWorkPath;
std::int16_t& AktPrgTeil = gProt.aktPrgTeil;
Text &FloppyDir = gProt.floppyDir, &FloppyName = gProt.floppyName, &FloppyExt = gProt.floppyExt;
tProtHooks& ProtHooks = gProt.hooks;

// --- Transfer time ------------------------------------------------------------------------------

namespace {
double Sekunden(double bytes) {
  // Ten bits a byte plus five percent: 24000 bytes at 2400 baud take 105 seconds. A rate of 0
  // counts as 1 to keep the division valid.
  return bytes * 1.05 * 10 / static_cast<double>(CurrentBaud > 0 ? CurrentBaud : 1);
}
}  // namespace

std::uint16_t DownloadMinuten(double bytes) {
  // Whole minutes, cut off after rounding the seconds: 105 seconds are 1 minute.
  return static_cast<std::uint16_t>(std::llround(Sekunden(bytes)) / 60);
}

Text SendeDauerText(double bytes) {
  double t = Sekunden(bytes);
  // Even an empty file is shown with one second.
  if (t < 1) t = 1;
  std::int64_t s = std::llround(t), m = s / 60;
  Text r = "  ";
  // Above 60 minutes the hours go in front: 5400 seconds read 1:30:00, while 105 seconds read
  // 01:45 after two blanks.
  if (m > 60) {
    r = std::to_string(m / 60) + ":";
    m %= 60;
  }
  return r + ZeroPad2(static_cast<int>(m)) + ":" + ZeroPad2(static_cast<int>(s % 60));
}

// --- The download list --------------------------------------------------------------------------

void DownListeNeu() {
  // Replaces an existing list and destroys it, so pointers to its entries end here.
  gProt.liste = std::make_unique<tDownListe>();
  DownListe = gProt.liste.get();
}

void DownListeFrei() {
  gProt.liste.reset();
  DownListe = nullptr;
}

bool DownListeHat(const tProgFile& e) {
  if (DownListe == nullptr) return false;
  // Entries hold the number as 16 bits with sign, so the record's number is cast the same way;
  // 40000 becomes -25536 on both sides.
  for (int i = 1; i <= DownListe->Anzahl; ++i)
    if (DownListe->Eintrag[i].Nummer == static_cast<std::int16_t>(e.Nummer)) return true;
  return false;
}

bool DownListeWeg(const tProgFile& e) {
  tDownListe* l = DownListe;
  if (l == nullptr) return false;
  for (int i = 1; i <= l->Anzahl; ++i) {
    if (l->Eintrag[i].Nummer != static_cast<std::int16_t>(e.Nummer)) continue;
    // The size must leave the sum before the next line overwrites the entry.
    l->Summe -= l->Eintrag[i].Groesse;
    // Closes the gap, so the entries stay contiguous in 1..Anzahl; the freed last one is cleared.
    for (int k = i; k < l->Anzahl; ++k) l->Eintrag[k] = l->Eintrag[k + 1];
    l->Eintrag[l->Anzahl] = tDownEintrag{};
    --l->Anzahl;
    return true;
  }
  return false;
}

// On false, refused tells the cases apart: it is true for a blocked or already chosen file, and
// false when the list is full, the file is missing or the time is short.
bool DownListeAdd(const tProgFile& e, bool check, bool& refused) {
  refused = false;
  if (DownListe == nullptr) DownListeNeu();
  tDownListe* l = DownListe;
  if (l->Anzahl >= kMaxDownListe) return false;
  const Text name = e.Name.str();
  // A file of status 'G' goes only to users of status 'P' or 'S'.
  if (e.Status == 'G' && !(AktUser != nullptr && (AktUser->Status == 'P' || AktUser->Status == 'S'))) {
    Zeile("Sorry, " + name + " ist noch für den Download gesperrt!"_cp);
    refused = true;
    return false;
  }
  if (DownListeHat(e)) {
    Zeile("Das haben Sie schon selektiert!");
    refused = true;
    return false;
  }
  const Text dir = FilePfad(AktPrgTeil, e);
  std::int32_t size = 0;
  int h = platform::DosOpen(dir + name, kReadDenyWrite);
  if (h < 0) {
    platform::DosResult();
    Zeile("Das File ist nicht zu finden...");
    TxWriteLn(CallLogText, "Nicht da: " + dir + name);
    // Without check a missing file is still entered, with size 0; ProtDownload looks for it again
    // in a batch.
    if (check) return false;
  } else {
    std::int64_t s = 0;
    platform::DosFileSize(h, s);
    platform::DosClose(h);
    size = static_cast<std::int32_t>(s);
  }
  if (check) {
    // The first file of a list gets the longer allowance of ProtRestZeit. A negative value means
    // an unknown protocol key and refuses the file too.
    const int allowed = ProtRestZeit(AktProt, l->Anzahl == 0);
    // Counts the files already chosen along with this one, so that the whole list must fit into
    // the time.
    const int needed = DownloadMinuten(static_cast<double>(e.Groesse) + l->Summe);
    if (allowed < 0 || allowed < needed) {
      Zeile("Tut uns leid, aber soviel Zeit haben Sie nicht mehr!");
      Zeile("Im (I)nformationsmenü, Punkt (L)oginzeiten können Sie eventuell eine"_cp);
      Zeile("günstigere Tageszeit mit mehr Onlinezeit finden."_cp);
      return false;
    }
  }
  // Entries start at 1, hence the increment before the access.
  tDownEintrag& d = l->Eintrag[++l->Anzahl];
  l->Summe += size;
  d = tDownEintrag{};
  // Twelve characters hold a full DOS name: eight, the point and three.
  d.Name = name.substr(0, 12);
  d.Nummer = static_cast<std::int16_t>(e.Nummer);
  d.Groesse = size;
  d.Pfad = dir.substr(0, kPfadMax);
  return true;
}

// Adds a file by its path, without a record of the file areas: no status, duplicate or time check
// takes place.
bool DownListeDatei(const Text& path) {
  if (DownListe == nullptr) DownListeNeu();
  tDownListe* l = DownListe;
  if (l->Anzahl >= kMaxDownListe) return false;
  int h = platform::DosOpen(path, kReadDenyNone);
  if (h < 0) {
    platform::DosResult();
    return false;
  }
  std::int64_t s = 0;
  platform::DosFileSize(h, s);
  platform::DosClose(h);
  Teile t = Zerlegen(path);
  tDownEintrag& d = l->Eintrag[++l->Anzahl];
  d = tDownEintrag{};
  d.Name = (t.name + t.ext).substr(0, 12);
  d.Groesse = static_cast<std::int32_t>(s);
  d.Pfad = t.dir.substr(0, kPfadMax);
  // The file was just opened, so it is known to exist; LokalKopie skips entries without this mark.
  d.Da = true;
  l->Summe += d.Groesse;
  return true;
}

// --- The protocol table -------------------------------------------------------------------------

int ProtIndex(char key) {
  // Free entries carry a blank as hot key and can match here, so ProtokollWahl also looks at the
  // name.
  for (int i = 1; i <= kMaxProtokolle; ++i)
    if (Protokolle[i].HotKey == key) return i;
  return 0;
}

bool ProtMultiOk(char key) {
  for (int i = 1; i <= kMaxProtokolle; ++i)
    if (Protokolle[i].HotKey == key && !Protokolle[i].Name.empty()) return Protokolle[i].MultiOk;
  return false;
}

// The minutes a download with this protocol may last, or -1 for an unknown key. The remaining time
// is weighted by the protocol's factor and capped by the next event.
int ProtRestZeit(char key, bool first) {
  int k = 0;
  for (int i = 1; i <= kMaxProtokolle; ++i)
    if (Protokolle[i].HotKey == key) k = i;
  if (k == 0) return -1;
  Text hinweis;
  const int toEvent = BisEvent(hinweis);
  const int left = ZeitLimit - ElapsedMinutes();
  double t = std::trunc(left * Protokolle[k].ZeitFaktor);
  // Half as much again for the first file: 20 minutes left at factor 1 give 30, but an event in 25
  // minutes brings that down to 25.
  if (first) t = std::round(t * 1.5);
  return std::min(toEvent, static_cast<int>(t));
}

Text ProtokollText(char direction) {
  // A direction other than 'U', 'D' or 'T' demands a protocol that can do both ways.
  auto erlaubt = [direction](const tProtokoll& p) {
    switch (direction) {
      case 'U': return p.UpOK;
      case 'D': return p.DownOK;
      case 'T': return p.TauschOK;
      default: return p.UpOK && p.DownOK;
    }
  };
  Text s = "Protokoll: ";
  bool einer = false;
  for (int i = 1; i <= kMaxProtokolle; ++i) {
    const tProtokoll& p = Protokolle[i];
    if (p.Name.empty() || !ModemBit(p) || !erlaubt(p)) continue;
    s += p.Name + ", ";
    einer = true;
    // Neighbouring entries with this mark share one "-Modem" behind the last of them. The test for
    // the final entry comes first, so the table is not read past its end.
    if (p.NameMitModem && (i == kMaxProtokolle || !Protokolle[i + 1].NameMitModem))
      s.replace(s.size() - 2, 2, "-Modem, ");
  }
  // Removes the last ", ". With no protocol in the text it would eat into the heading, hence the
  // flag.
  if (einer) s.resize(s.size() - 2);
  if (direction == 'U' && Sysop()) s += ", (@) aus Upload-Dir.";
  if (direction == 'N') s += ", (K)ein Protokoll";
  return s;
}

char ProtokollWahl(char direction) {
  // The protocol stored for the user is taken without a question if its entry still exists, is
  // offered on this modem and works in this direction. Otherwise, and for the other directions,
  // the caller is asked.
  if ((direction == 'D' || direction == 'U') && AktUser != nullptr) {
    const int k = ProtIndex(AktUser->Protokoll);
    if (k > 0 && !Protokolle[k].Name.empty() && ModemBit(Protokolle[k]) &&
        (direction == 'D' ? Protokolle[k].DownOK : Protokolle[k].UpOK))
      return AktUser->Protokoll;
  }
  return Auswahlfrage(ProtokollText(direction));
}

// --- Transfers ----------------------------------------------------------------------------------

void ProtUhr(bool start) {
  const std::int32_t now = HundredthsNow();
  if (start) {
    gProt.uhrStart = now;
    return;
  }
  std::int32_t d = now - gProt.uhrStart;
  // Midnight passed during the transfer: start 8639000 and end 500 give -8638500, corrected to
  // 1500, which is 15 seconds. This holds for transfers shorter than a day.
  if (d < 0) d += kTagHundertstel;
  ProtDauer = d;
}

void ProtErgebnis(std::int16_t code) {
  Text s;
  // The positive codes are DOS error numbers, the negative ones the program's own.
  switch (code) {
    case 0: s = "ok.."; break;
    case 2:
    case 18: s = "DatEi nicht gefunden"; break;
    case 3: s = "Pfad existiert nicht"; break;
    case -1: s = "Verbraucher kündigte Übertragung"_cp; break;
    case -2: s = "Uhr alle"; break;
    case -3: s = "Zuviele falsche Vehler"; break;
    default: s = "Noch so'n Fehler:" + IntToStr(code); break;
  }
  Zeile(s);
}

// Hands the transfer to the external PROTBAT and judges it by what is left behind: 0 if it went
// well, -3 otherwise, 3 if the target directory cannot be entered.
std::int16_t ProtBat(bool send, char key, const Text& file, bool batch) {
  Text arg = file;
  if (!send) {
    Teile t = Zerlegen(file);
    // For an upload PROTBAT gets the bare file name, so the current directory decides where the
    // file lands.
    if (!platform::ChangeDosDir(t.dir.empty() ? platform::CurrentDosDir() : t.dir))
      return 3;  // the path does not exist
    arg = t.name + t.ext;
  }
  std::string fileArg = send ? Host(arg) : arg;
  // The @ marks a file that holds a list of names, not the data itself.
  if (batch) fileArg = "@" + fileArg;
  const bool modemPort = PortInUse == FossilPort && ModemNr != 0;
  const int port = modemPort ? ComNr : DirectComPort;
  // With a fixed port rate the modem port runs at MaxBaud whatever the connection does; the line's
  // own rate goes along as a separate argument.
  const std::int32_t portRate = FixedBaudRate && modemPort ? MaxBaud : CurrentBaud;
  char k = key;
  if (k >= 'A' && k <= 'Z') k = static_cast<char>(k - 'A' + 'a');
  // The order is PROTBAT's interface: port, direction, protocol letter, port rate, line rate,
  // directory of the box, file.
  std::vector<std::string> args = {std::to_string(port),        send ? "s" : "r",
                                   std::string(1, k),           std::to_string(portRate),
                                   std::to_string(CurrentBaud), Host(QuorPath),
                                   fileArg};
  const Text errFile = QuorPath + "DSZ.ERR";
  // A DSZ.ERR left by an earlier run speaks of that run, not of this one.
  if (platform::DosExists(errFile)) platform::DosErase(errFile);
  // The remaining output has to leave before the port is given up, and the port must be released
  // before the child uses it.
  if (OnLine) WaitTxEmpty(true);
  TickDelay(DelayVorProt);
  if (OnLine) PortDeaktivieren();
  ProtUhr(true);
  tSavedStd saved;
  RedirectStd(saved, OnLine ? "com" + IntToStr(PortInUse + 1) : Text("nul"));
  int err = 0;
  // The child's error output, handle 2, goes to nul. Once forced there, the extra handle is no
  // longer needed and is closed.
  int nul = platform::ChildHandleOpen("nul", err);
  if (nul >= 0) {
    platform::ChildHandleForce(2, nul, err);
    platform::ChildHandleClose(nul, err);
  }
  ExecProgram(BatchExecPath + "PROTBAT", args);
  RestoreStd(saved);
  // Stopped before the port is taken back, so the time covers the program run and not the restart
  // of the port.
  ProtUhr(false);
  if (OnLine) PortReaktivieren();
  // A PROTBAT ended by a signal (the relay kills it when the carrier goes) had no chance to
  // leave DSZ.ERR: that transfer failed as well.
  std::int16_t r = DosError != 0 || LastExitCode >= 128 || platform::DosExists(errFile) ? -3 : 0;
  // Undoes the change of directory made above for an upload.
  if (!send) platform::ChangeDosDir(QuorPath);
  return r;
}

// --- The local copy -----------------------------------------------------------------------------

Text FloppyZiel(const Text& vorlage) {
  Teile t = Zerlegen(vorlage);
  if (t.dir.empty()) t.dir = FloppyDir;
  if (t.dir.size() < 2 || t.dir[1] != ':') t.dir = FloppyDir.substr(0, 2) + t.dir;
  if (t.name.empty()) t.name = FloppyName;
  if (t.ext.empty()) t.ext = FloppyExt;
  Text full = FExpand(t.dir);
  // The name is appended directly, so the directory must end in a backslash.
  if (full.empty() || full.back() != '\\') full += '\\';
  FloppyDir = full.substr(0, kPfadMax);
  FloppyName = t.name.substr(0, 8);
  FloppyExt = t.ext.substr(0, 4);
  return full + t.name + t.ext;
}

void FloppyListe(const Text& maske) {
  platform::DosSearch s;
  for (bool ok = platform::DosFindFirst(maske, platform::kAttrAnyFile, s); ok;
       ok = platform::DosFindNext(s)) {
    const bool dir = (s.attr & platform::kAttrDirectory) != 0;
    Zeile(Links(dir ? s.name : Lower(s.name), 12) +
          (dir ? Text(" Directory") : " " + std::to_string(s.size)));
  }
}

Text FloppyZielFragen(const Text& vorlage) {
  Text ziel = FloppyZiel(vorlage);
  for (;;) {
    TxWrite(CallerText, "Name der Floppy-Datei [" + ziel + "; \" \"=Abbruch, '+'=Dir]");
    Text in = InputLine(80);
    if (in.find('+') != Text::npos) {
      // The + is only the request for a listing; what remains of the answer is the mask, so
      // "*.TXT+" lists those files. The question then comes again with that target.
      in.erase(std::remove(in.begin(), in.end(), '+'), in.end());
      ziel = FloppyZiel(in);
      FloppyListe(ziel);
      continue;
    }
    // A single blank cancels, told to the caller by an empty text. Plain Enter accepts the
    // proposal, as FloppyZiel fills in the remembered parts.
    if (in == " ") return Text();
    ziel = FloppyZiel(in);
    Zeile("-> " + ziel);
    return ziel;
  }
}

std::int16_t LokalKopie(bool send, const Text& file) {
  Teile t = Zerlegen(file);
  // The copies of an upload below use bare names and rely on this directory. The ways out after it
  // change back to QuorPath.
  if (!t.dir.empty() && !platform::ChangeDosDir(t.dir))
    return static_cast<std::int16_t>(platform::DosResult());
  Text maske = t.name + t.ext;
  // A batch comes in under the name of its list file; the files themselves are meant.
  if (maske.empty() || maske == "DOWNLIST.OK") maske = "*.*";
  const Text ziel = FloppyZielFragen(maske);
  // Stands for a break-off until a copy succeeds or a DOS error replaces it.
  std::int16_t r = -3;
  if (ziel.empty()) {
    platform::ChangeDosDir(QuorPath);
    return r;
  }
  Teile z = Zerlegen(ziel);
  if (send && DownListe != nullptr) {
    bool wechseln = true;
    while (wechseln) {
      wechseln = false;
      bool passte = true;
      for (int i = 1; i <= DownListe->Anzahl; ++i) {
        tDownEintrag& d = DownListe->Eintrag[i];
        // After a change of disk the loop starts over, and this skips what is already copied or
        // dropped.
        if (!d.Da || d.Gesendet) continue;
        Text name = d.Name;
        for (;;) {
          Zeile("Platz auf " + z.dir.substr(0, 1) + ":  " +
                std::to_string(platform::DosFreeSpace(z.dir)));
          // With several files or a wildcard target each file keeps its own name in the chosen
          // directory; a single file takes the target as typed.
          Text tz = DownListe->Anzahl > 1 || z.name + z.ext == "*.*" || z.name + z.ext == "."
                        ? z.dir + name
                        : ziel;
          Zeile("Copy " + d.Pfad + d.Name + " -> " + tz);
          if (FileExists(tz) && !FrageJN("Die Datei " + name + " existiert, Überschreiben"_cp)) {
            // Back to the start of the inner loop, so that the new name is tested for an existing
            // file as well.
            if (DateiNameFragen(name)) continue;
            d.Da = false;
            if (FrageJN("Alle Abbrechen")) {
              platform::ChangeDosDir(QuorPath);
              return -3;
            }
            break;
          }
          if (CopyFile(d.Pfad + d.Name, tz)) {
            d.Gesendet = true;
            r = 0;
            Zeile(" ok...");
          } else {
            const std::uint16_t code = platform::LastDosError().code;
            Zeile("  Geht nicht!");
            IoCaller(false);
            // This code leads to the offer of another disk, while other codes become the result.
            if (code == 101) passte = false;
            else r = static_cast<std::int16_t>(code);
          }
          break;
        }
      }
      if (!passte) {
        Zeile("Ein Teil der Files passte nicht mehr.");
        if (FrageJNEsc("Diskette wechseln") == 'J') {
          // Reset until the remaining files have gone through on the next disk.
          r = -3;
          wechseln = true;
        }
      }
    }
  } else if (!send) {
    // A single name is copied under that name; the mask *.* copies what the target matches into
    // the current directory.
    bool ok = maske != "*.*" ? CopyFile(ziel, maske) : CopyFiles(ziel, platform::CurrentDosDir());
    r = ok ? 0 : static_cast<std::int16_t>(platform::LastDosError().code);
    if (!ok) IoCaller(false);
  }
  platform::ChangeDosDir(QuorPath);
  return r;
}

// --- Dispatch -----------------------------------------------------------------------------------

std::int16_t ProtStart(bool send, char key, const Text& file, bool batch) {
  LocalEchoPause();
  // A path that does not run the clock then shows a rate of 0, not that of the previous transfer.
  ProtDauer = 0;
  TxWriteLn(CallerText);
  Zeile("Protokoll startet:");
  // Remembered because the connection may drop during the transfer, and the screen saved here must
  // still be restored.
  const bool online = OnLine;
  if (online) SaveScreen();
  std::int16_t r;
  // ASCII comes first and so works at the console too. Without a line the other protocols become a
  // disk copy, and with one only X stays in the program unless UseXmodemExtern is set.
  if (key == 'A')
    r = AsciiTransfer(send, file);
  else if (!OnLine)
    r = LokalKopie(send, file);
  else if (key != 'X' || UseXmodemExtern)
    r = ProtBat(send, key, file, batch);
  else {
    ProtUhr(true);
    r = XmStart(send, file);
  }
  if (online) {
    RestoreScreen();
    // A line transfer succeeds or fails as a whole, so the entries are marked together. LokalKopie
    // marks its files one by one.
    if (send && r == 0 && DownListe != nullptr)
      for (int i = 1; i <= DownListe->Anzahl; ++i) DownListe->Eintrag[i].Gesendet = true;
  }
  LocalEchoResume();
  return r;
}

bool ProtDownload(char key, const Text& nameIn, bool batch) {
  if (key == 27) return false;
  Text name = nameIn;
  if (name.empty() && DownListe != nullptr)
    name = DownListe->Anzahl == 1 ? DownListe->Eintrag[1].Name : Text("Downlist.OK");
  name = FExpand(name);
  Teile t = Zerlegen(name);
  // Decided before a list is created, as it also settles whether the list is freed at the end. A
  // list chosen by the caller is left standing.
  const bool eigeneListe = DownListe == nullptr || DownListe->Anzahl == 0;
  std::int16_t result = 0;
  std::int64_t bytes = 0;
  const Text listFile = BatchWorkPath + "DownList.ok";
  bool gelaufen = false;
  if (eigeneListe) {
    DownListeNeu();
    platform::DosSearch s;
    int n = 0;
    bool ok = platform::DosFindFirst(name, 0, s);
    // With no match this DOS code is the result; the transfer is skipped and the code still
    // reported below.
    if (!ok) result = static_cast<std::int16_t>(platform::DosResult());
    for (; ok; ok = platform::DosFindNext(s))
      if (DownListeDatei(t.dir + s.name)) ++n;
    platform::DosResult();
    // A wildcard that found several files needs the list file, whatever the caller of this
    // function asked for.
    if (n > 1) batch = true;
  }
  if (!eigeneListe || DownListe->Anzahl > 0) {
    TxWrite(CallLogText, Text(batch ? "DM:" : "DL:") + key + " " + Rechts(t.name, 8) +
                             Links(t.ext, 4) + " ");
    Text file = name;
    if (batch) {
      tDownListe* l = DownListe;
      // Added up again from the sizes on disk, since files may have changed or gone since they
      // were chosen.
      l->Summe = 0;
      std::string text;
      for (int i = 1; i <= l->Anzahl; ++i) {
        tDownEintrag& d = l->Eintrag[i];
        const std::int64_t g = GroesseVon(d.Pfad + d.Name);
        if (g < 0) {
          d.Da = false;
          // A missing file is reported and left out of the list file; the others still go.
          Zeile(Rechts(d.Name, 12) + " nicht gefunden!");
          TxWriteLn(CallLogText);
          TxWrite(CallLogText, Rechts(d.Name, 12) + " nicht gefunden!");
          continue;
        }
        d.Da = true;
        d.Gesendet = false;
        d.Groesse = static_cast<std::int32_t>(g);
        l->Summe += d.Groesse;
        text += Host(d.Pfad + d.Name) + "\n";
      }
      bytes = l->Summe;
      TextFile f;
      if (RewriteText(f, listFile)) {
        WriteText(f, text);
        CloseText(f);
      }
      file = listFile;
    } else {
      platform::DosSearch s;
      for (bool ok = platform::DosFindFirst(name, 0, s); ok; ok = platform::DosFindNext(s))
        bytes += s.size;
      platform::DosResult();
      // Marks the single entry as present, or LokalKopie would pass over it.
      DownListe->Eintrag[1].Da = true;
    }
    Zeile("Bytes: " + std::to_string(bytes) +
          "  Sendedauer: " + SendeDauerText(static_cast<double>(bytes)));
    result = ProtStart(true, key, file, batch);
    gelaufen = true;
  }
  double cps = 0;
  Text rate = RateText(bytes, result, cps);
  // Without a measured rate the previous verdict stays.
  if (cps > 0) ProtLangsam = ProtLangsamBei(bytes, cps);
  if (gelaufen) TxWrite(CallLogText, rate);
  LimitAnheben(2);
  ProtFehler = result != 0;
  ProtErgebnis(result);
  if (eigeneListe) DownListeFrei();
  // The list file is written for this one transfer.
  if (batch && gelaufen) platform::DosErase(listFile);
  return result == 0;
}

bool ProtLangsamBei(std::int64_t bytes, double cps) {
  // At 2400 baud this means under 160 cps, two thirds of the possible 240, and more than 24000
  // bytes. Short files say too little about the line.
  return cps < CurrentBaud / 15 && bytes > static_cast<std::int64_t>(CurrentBaud) * 10;
}

bool ProtUpload(char key, const Text& targetIn, const Text& name) {
  if (key == 27) return false;
  TxWrite(CallLogText, Text("UL:") + key + " ");
  Text target = targetIn;
  // These two protocols do not carry a file name, so the target must name the file; for the others
  // it is passed on as given.
  if (key == 'A' || key == 'X') target += name;
  const std::int16_t result = ProtStart(false, key, target, false);
  // Only set here, so a good upload does not clear an earlier failure.
  if (result != 0) ProtFehler = true;
  LimitAnheben(4);
  const std::int64_t bytes = UploadBytes(target);
  double cps = 0;
  TxWrite(CallLogText, RateText(bytes, result, cps));
  TxWriteLn(CallerText);
  ProtErgebnis(result);
  return result == 0;
}

// --- Upload checks ------------------------------------------------------------------------------

bool UploadSperre() {
  // Despite the name, true means that uploads may go on.
  Text hinweis;
  const int n = BisEvent(hinweis);
  const Text minuten = "In " + IntToStr(n) + " Minute" + (n == 1 ? "" : "n");
  // Nine minutes or less before an event stops the upload. A sysop may still send but gets the
  // warning below.
  if (n <= 9 && !Sysop()) {
    Zeile(minuten + " muß die QUOR folgendes tun: "_cp + hinweis + ".");
    Zeile("Daher sind keine Uploads mehr erlaubt. Sorry!");
    TxWrite(CallLogText, " upSperr ");
    return false;
  }
  if (n <= 59) {
    Zeile(minuten + " läuft hier folgendes: "_cp + hinweis + ".");
    Zeile("Daher bitte keine langen Uploads mehr!");
    TxWrite(CallLogText, " upWarn ");
  }
  return true;
}

// The bytes that arrived, measured on disk after the transfer: the size of the one file, or the
// sum over a directory. A missing file counts 0.
std::int32_t UploadBytes(const Text& path) {
  // A single-file target names the file itself.
  if (!path.empty() && path.back() != '\\' && !platform::DosIsDir(path)) {
    const std::int64_t g = GroesseVon(path);
    return g < 0 ? 0 : static_cast<std::int32_t>(g);
  }
  std::int64_t sum = 0;
  platform::DosSearch s;
  // Only entries whose attribute is exactly the archive bit are added, which leaves out
  // directories as well as hidden or read-only files.
  for (bool ok = platform::DosFindFirst(path + "*.*", platform::kAttrAnyFile, s); ok;
       ok = platform::DosFindNext(s))
    if (s.attr == platform::kAttrArchive) sum += s.size;
  platform::DosResult();
  return static_cast<std::int32_t>(sum);
}

bool DosNameOk(const Text& name, bool verbose) {
  if (name.empty()) return false;
  bool zahl = true;
  // Names made of digits alone are refused: 123 fails here, while 123.A passes because of its
  // point.
  for (unsigned char c : name) zahl = zahl && c >= '0' && c <= '9';
  if (zahl) {
    if (verbose) Zeile("Bitte keine Zahlen als Filenamen...");
    return false;
  }
  // Lower-case letters are not in the set, so the name must already be in capitals, as InputUpper
  // delivers it.
  auto erlaubt = [](unsigned char c) {
    return c == '!' || (c >= '#' && c <= ')') || c == '-' || (c >= '0' && c <= '9') ||
           (c >= '@' && c <= 'Z') || c == '_';
  };
  const std::size_t p = name.find('.');
  // At most one point, and not in first place.
  bool ok = p != 0 && (p == Text::npos || name.find('.', p + 1) == Text::npos);
  for (std::size_t i = 0; ok && i < name.size(); ++i) ok = i == p || erlaubt(name[i]);
  // Eight characters before the point and three behind it: ABCDEFGH.TXT passes, ABCDEFGHI does
  // not.
  if (ok) ok = (p == Text::npos ? name.size() : p) <= 8 && (p == Text::npos || name.size() - p - 1 <= 3);
  if (!ok && verbose) Zeile("Das ist kein gültiger DOS - Dateiname..."_cp);
  return ok;
}

namespace {
Text Teilmaske(const Text& vorlage, const Text& eingabe) {
  Text r;
  for (std::size_t i = 0; i < eingabe.size(); ++i) {
    const char c = eingabe[i];
    if (c == '*') {
      // The star takes the template from the length reached so far: LISTE with "X*" gives XISTE.
      // The test keeps substr within the template, and input behind the star is ignored.
      if (r.size() < vorlage.size()) r += vorlage.substr(r.size());
      return r;
    }
    if (c == '?') {
      // Takes the template's character at the same place, or nothing where the template is
      // shorter.
      if (i < vorlage.size()) r += vorlage[i];
    } else {
      r += c;
    }
  }
  return r;
}
}  // namespace

// Name and extension are masked separately: LISTE.LST with "*.BAK" gives LISTE.BAK. The point is
// set in each case, so "NEU" gives "NEU.".
Text NamenMaske(const Text& vorlage, const Text& eingabe) {
  auto teile = [](const Text& s, Text& n, Text& e) {
    const std::size_t p = s.find('.');
    n = s.substr(0, std::min<std::size_t>(p, 8));
    e = p == Text::npos ? Text() : s.substr(p + 1, 3);
  };
  Text vn, ve, en, ee;
  teile(vorlage, vn, ve);
  teile(eingabe, en, ee);
  return Teilmaske(vn, en) + "." + Teilmaske(ve, ee);
}

bool DateiNameFragen(Text& name) {
  for (;;) {
    TxWrite(CallerText, "Bitte Filenamen eingeben [" + name + "]");
    const Text in = InputUpper(12);
    if (in == "\x1b" || AbortFlag) {
      // Cleared before the question, which would otherwise start out aborted.
      AbortFlag = 0;
      if (FrageJN("Wollen Sie wirklich abbrechen")) return false;
    } else if (!in.empty()) {
      // A complete name is taken as it is; anything else is tried as a mask over the proposed
      // name.
      if (DosNameOk(in, false)) {
        name = in;
      } else {
        const Text neu = NamenMaske(name, in);
        if (DosNameOk(neu, true)) {
          name = neu;
        } else if (FrageJN("Wollen Sie wirklich abbrechen")) {
          name.clear();
          return false;
        }
      }
    }
    // The only way out with true. Plain Enter keeps the proposed name, which must pass the same
    // test.
    if (!name.empty() && DosNameOk(name, true)) return true;
  }
}

void TextUploadProt() {
  const int k = ProtIndex('X');
  // At the console X need not be in the table, since ProtStart makes a disk copy of it there.
  if (OnLine && (k == 0 || !ModemBit(Protokolle[k]))) {
    Zeile("Sorry, das geht auf diesem Port nicht.");
    ProtInput = 0;
    return;
  }
  TxWriteLn(CallerText);
  TxWriteLn(CallLogText);
  ProtInput = ProtUpload('X', QuorPath, "xload.dat") ? 1 : 0;
  // ProtInput stays set only if the received file can also be opened for reading.
  if (ProtInput && !TxOpenRead(ProtInputText, QuorPath + "xLoad.dat")) ProtInput = 0;
}

// --- Start --------------------------------------------------------------------------------------

void ProtInit() {
  InitModule("q7prot");
  // Must come before the settings are read: the names below refer to members of gProt, and a later
  // reset would wipe them.
  gProt = ProtState{};
  XmodemInit();
  UseXmodemExtern = ConfigBoolean("UseXmodemExtern", false);
  DelayVorProt = ConfigWord("DelayVorProt", 600);
  Text floppy;
  ConfigString(floppy, 20, "FloppyDefaults", "A:\\");
  Teile t = Zerlegen(floppy);
  // A setting without a directory falls back to the root of drive A, as FloppyZiel takes the drive
  // letter from here.
  FloppyDir = t.dir.empty() ? Text("A:\\") : t.dir;
  FloppyName = t.name.substr(0, 8);
  FloppyExt = t.ext.substr(0, 4);
  ProtokollInit();
  ConfigString(gProt.dszLogFile, 79, "DSZlogFile", "");
  ConfigPathEx(BatchWorkPath, kPfadMax, "BatchWorkPath", QuorPath + "Batch\\", PathCreateReport);
  TextUploadHook = TextUploadProt;
}

}  // namespace quor

#include "services/q7sysdos.h"

#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7exec.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "services/q7info.h"
#include "services/q7sysop.h"

namespace quor {

namespace {

void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }

// The selected modem port forbids redirecting the standard handles to the line.
bool OhneUmlenkung() {
  return ModemNr > 0 && ModemRecs[ModemNr] != nullptr && !ModemRecs[ModemNr]->RedirectOk;
}

// The line as a command in the folder of the DOS directory.
Text ImOrdner(const Text& dir, const Text& line) {
  return "cd " + Utf8ToCp437(ShellQuote(platform::MapPath(dir))) + " && " + line;
}

bool IstCd(const Text& up) {
  return up == "CD" || up.rfind("CD ", 0) == 0 || up.rfind("CD\\", 0) == 0 || up.rfind("CD..", 0) == 0;
}

void DosZeilen() {
  RunCommand("uname -sr", true, false);
  for (;;) {
    const Text dir = platform::CurrentDosDir();
    TxWrite(CallerText, dir + ">");
    const Text line = InputLine(80);
    const Text up = UpCaseStr(line);
    if (up == "EXIT") return;
    if (up.find("FORMAT") != Text::npos) {
      Zeile("Ok, Sie wurden soeben gelöscht"_cp);
    } else if (std::size_t p = up.find("TYPE "); p != Text::npos) {
      SysopRecht();
      ShowTextFile(Trim(line.substr(p + 5)));
    } else if (IstCd(Trim(up))) {
      const Text ziel = CdZiel(dir, Trim(line));
      if (Trim(up) == "CD")
        Zeile(dir);
      else if (ziel.empty() || !platform::ChangeDosDir(ziel))
        Zeile("Ungültiges Verzeichnis"_cp);
    } else if (!Trim(line).empty()) {
      SysopRecht();
      RunCommand(ImOrdner(dir, line), true, true);
    }
  }
}

}  // namespace

Text CdZiel(const Text& dir, const Text& line) {
  Text arg = Trim(line.substr(2));
  if (arg.empty()) return dir;
  Text path = arg;
  if (!(arg.size() >= 2 && arg[1] == ':') && arg[0] != '\\')
    path = (dir.back() == '\\' ? dir : dir + "\\") + arg;
  else if (arg[0] == '\\')
    path = dir.substr(0, 2) + arg;
  Text full;
  if (!platform::ExpandDosPath(path, full)) return Text();
  return full;
}

void PCDos() {
  if (OnLine && OhneUmlenkung()) {
    Zeile("Sorry, auf diesem Port geht das leider nicht.");
    return;
  }
  PushStatus("PCDos");
  WriteExternCfg();
  if (OnLine) {
    DosZeilen();
  } else {
    SysopRecht();
    int x = platform::WhereX(), y = platform::WhereY();
    ExecComSpec(ComSpec, "");
    DrawStatusLine();
    platform::GotoXY(x, y);
  }
  PopStatus();
  ChangeDir(QuorPath);
}

void UhrStellen() {
  if (OhneUmlenkung()) {
    Zeile("Sorry, auf diesem Port geht das leider nicht.");
    return;
  }
  Zeile("MSDOS Time & Date ...");
  RunCommand("date", true, false);
  Zeile("Zeit gesetzt.");
}

void SysopXfer() {
  Zeile();
  const char k = Auswahlfrage("SysOp Xfer: (U)pload, (D)ownload");
  if (k != 'U' && k != 'D') return;
  const Text dir = platform::CurrentDosDir();
  Text pfad = InputPrompt("Pfadname (cd = " + dir + (dir.back() == '\\' ? "" : "\\") + ")", 79);
  if (pfad.empty()) return;
  Text full;
  if (!platform::ExpandDosPath(pfad, full)) return;
  full = Trim(full);
  const char prot = ProtokollWahl(k);
  if (prot == 27) return;
  SysopRecht();
  TxWriteLn(CallLogText);
  TxWrite(CallLogText, "S");
  if (k == 'U')
    ProtUpload(prot, full, Text());
  else
    ProtDownload(prot, full, false);
}

}  // namespace quor

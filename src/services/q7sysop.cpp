#include "services/q7sysop.h"

#include <sodium.h>

#include <cmath>

#include "base/q7config.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/recfile.h"
#include "line/q7devio.h"
#include "line/q7exec.h"
#include "line/q7menu.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "messages/q7empf.h"
#include "services/q7grpadm.h"
#include "services/q7sysdel.h"
#include "services/q7sysdos.h"
#include "services/q7syslst.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct SysopState {
  Text FormelProgramm;
  bool SysOpImmerMitFormel = false;
  double SysOpIdFaktor = 0;
  tSysopHooks hooks;
  std::int16_t eigeneNr = 0;  // the caller's own number while inside; 0 outside
  bool drin = false;
};
SysopState gSys;

void Zeile(const Text& s = Text()) { TxWriteLn(CallerText, s); }

std::int16_t& UserNr() { return SysopHooks.aktUserNr(); }
Text& UserName() { return SysopHooks.aktUserName(); }

// The one-line record of the last visit.
void QSysopSchreiben() {
  TextFile f;
  IoFatal(RewriteText(f, QuorPath + "QSYSOP.DAT"));
  IoFatal(WriteLnText(f, "Letzter SysOp war " + UserName() + " am " + TodayText() + " um " +
                             NowText() + " Uhr."));
  IoFatal(CloseText(f));
}

void QSysopZeigen() {
  TextFile f;
  if (!ResetText(f, QuorPath + "QSYSOP.DAT")) {
    Zeile("Du bist der erste SysOp hier.");
    return;
  }
  Text line;
  ReadLnText(f, line);
  Zeile(line);
  CloseText(f);
}

void FalscheId() {
  TextFile f;
  IoFatal(AppendText(f, QuorPath + "WrongID.DAT", 0x02));
  IoFatal(WriteLnText(f, "Falsche ID: " + UserName() + ", " + TodayText() + ", " + NowText()));
  IoFatal(CloseText(f));
}

bool IdRichtig() {
  const auto challenge = static_cast<std::uint16_t>(randombytes_uniform(65535) + 1);
  Zeile();
  std::uint16_t answer = InputWordHidden(LeftStr(IntToStr(challenge) + " SysOp ID ", 40), 0);
  if (!FormelProgramm.empty()) {
    RunCommand(LeftStr(FormelProgramm + " " + IntToStr(challenge) + " " + IntToStr(answer), 80),
               false, true);
    return LastExitCode == 0 && !FileExists(QuorPath + "SysopID.err");
  }
  double v = std::trunc(SysopFormel(challenge));
  return v >= 0 && v <= 65535 && static_cast<std::uint16_t>(v) == answer;
}

// A text file rewritten from typed lines up to "."; true when at least one line was typed.
bool TextDateiEingeben(const Text& name, const Text& fallback) {
  TextFile f;
  IoFatal(RewriteText(f, name));
  bool any = false;
  for (;;) {
    Text line = InputLine(75);
    if (line == ".") break;
    IoFatal(WriteLnText(f, line));
    any = true;
  }
  if (!any && !fallback.empty()) IoFatal(WriteLnText(f, fallback));
  IoFatal(CloseText(f));
  return any;
}

void TitelAendern() {
  char k = Auswahlfrage("Ändern: (T)itel, (A)bspann"_cp);
  if (k != 'T' && k != 'A') return;
  const Text name = k == 'T' ? "Titel" : "Abspann";
  const Text file = QuorPath + (k == 'T' ? "QTITEL.DAT" : "QENDE.DAT");
  Zeile();
  Zeile("Der momentane " + name + " :");
  ShowTextFile(file);
  Zeile();
  if (!FrageJN(name + " ändern"_cp)) return;
  Zeile("Ende mit .<cr>");
  SysopRecht();
  TextDateiEingeben(file, Text());
}

void WochenSysop() {
  Zeile();
  Zeile("SysOp der Woche ist " + DialogHooks.benutzerName(QuorVar.WochenSysop, 26) + ".");
  Zeile();
  Zeile();
  if (!FrageJN("SysOp ändern"_cp)) return;
  Zeile();
  std::int16_t neu = 0;
  if (FrageJN("Willst Du der SysOp der Woche werden")) {
    neu = SysopEigeneNr();
  } else {
    for (;;) {
      Zeile();
      std::int16_t n = InputUser("Wer soll Sysop der Woche sein", false);
      if (n == 0) continue;
      tBen* b = GetULD(n);
      if ((b != nullptr && b->Status == 'S') ||
          FrageJN("Das ist aber kein SysOp. Trotzdem eintragen")) {
        neu = n;
        break;
      }
    }
  }
  SysopRecht();
  QuorVar.WochenSysop = neu;
  WriteQuorVar();
}

void CallLogAnsehen() {
  if (CallLogFile.isOpen) {
    TxClose(CallLogFile);
    TxOpenAppend(CallLogFile, LogPath + "QCall.Log");
  }
  ShowTextFile(LogPath + "QCall.Log");
}

void EventZeile(const Text& line) { Zeile(line); }

void ManuellerEvent() {
  Zeile();
  SysopHooks.eventListe(EventZeile, true);
  Zeile();
  if (!FrageJN("Event auslösen"_cp)) return;
  Zeile();
  Zeile("Dieser Menüpunkt beendet die QUOR für einen Event."_cp);
  Zeile("Dieser Event muß im QUOR.BAT vorgesehen sein!!\a\a\a"_cp);
  Zeile();
  Zeile("Min=50 Max=79 Abbruch=0");
  std::int16_t n = InputInt("Eventnummer", 0);
  if (n < 50 || n > 79) return;
  Text hinweis = SysopHooks.eventHinweis(n);
  Text frage = "Wirklich Event " + IntToStr(n) + " ";
  if (!hinweis.empty()) frage += "(" + hinweis + ") ";
  if (!FrageJN(frage + "auslösen"_cp)) {
    Zeile("OK, dann eben nicht");
    return;
  }
  SysopRecht();
  Zeile("Auf geht's ...");
  AnrufAbbruch("ManualEvent:" + IntToStr(n), 1);
  SysopHooks.eventExit(n);
}

void BoxSperre() {
  const Text file = QuorPath + "qSperr.Inf";
  Zeile();
  TextFile f;
  if (!ResetText(f, file)) {
    Zeile("Sperre ist zur Zeit inaktiv!");
  } else {
    CloseText(f);
    Zeile("Sperre ist zur Zeit aktiv!");
    Zeile();
    Zeile("Text:");
    ShowTextFile(file);
  }
  Zeile();
  if (!FrageJN("Ändern"_cp)) return;
  bool sperren = FrageJN("Soll die Quor für Nicht-SysOps blockiert werden"_cp);
  SysopRecht();
  if (!sperren) {
    if (FileExists(file)) EraseFile(file);
    return;
  }
  TextDateiEingeben(file, "Wartungsarbeiten!");
}

const tMenu& Menue() {
  static const tMenu m = {
      "SysOp-Teil",
      "(L)öschen"_cp,
      "(B)enutzerdateneditor",
      "(G)ruppenverwaltung",
      "System-(I)nfos",
      "(A)brufen d. SysOp-Nachrichten",
      "(E)ingeben von Mitteilungen",
      "(T)itel/Abspann der Box eintragen",
      "Sysop der (W)oche eintragen",
      "(U)hrstellen",
      "(J)ubiläumsanrufer"_cp,
      "(P)C Dos Command Prozessor",
      "(Q)CALL.LOG ansehen",
      "(X)mit Files",
      "E(V)ents",
      "(F)ür Nicht-SysOps sperren"_cp,
      "Use(R)listen",
      "(Z)urück zum Hauptmenü"_cp};
  return m;
}

void Ausfuehren(char key) {
  switch (key) {
    case 'L': SysopLoeschen(); break;
    case 'B': SysopHooks.benutzerDatenEditor(true); break;
    case 'G': GruppenVerwaltung(); break;
    case 'I': SystemInfos(); break;
    case 'A': SysopHooks.abrufPers(); break;
    case 'E': SysopHooks.hintLas('P'); break;
    case 'T': TitelAendern(); break;
    case 'W': WochenSysop(); break;
    case 'U': UhrStellen(); break;
    case 'J': ShowTextFile(QuorPath + "QANRUFER.DAT"); break;
    case 'P': PCDos(); break;
    case 'Q': CallLogAnsehen(); break;
    case 'X': SysopXfer(); break;
    case 'V': ManuellerEvent(); break;
    case 'F': BoxSperre(); break;
    case 'R': UserListen(); break;
    default: break;
  }
}

}  // namespace

Text& FormelProgramm = gSys.FormelProgramm;
bool& SysOpImmerMitFormel = gSys.SysOpImmerMitFormel;
double& SysOpIdFaktor = gSys.SysOpIdFaktor;
tSysopHooks& SysopHooks = gSys.hooks;

double SysopFormel(std::uint16_t challenge) {
  const double c = challenge;
  return SysOpIdFaktor * std::sqrt(c) * std::log(c);
}

bool SysopRechtOk() {
  if (!gSys.drin) return false;
  const std::int16_t n = gSys.eigeneNr;
  RecFile f;
  const Text name = n > 0 ? UserPath + "QUSER.DAT" : UserPath + UserFileName(n);
  if (!OpenFile(f, name, ModeReadDenyNone, sizeof(tBen))) return false;
  tBen b{};
  bool ok = ReadRecord(f, n > 0 ? n - 1 : 0, b) && b.Status == 'S';
  CloseFile(f);
  return ok;
}

void SysopRecht() {
  if (!SysopRechtOk()) throw SysopEntzogen{};
}

void SysopBetreten(std::int16_t nr) {
  gSys.eigeneNr = nr;
  gSys.drin = nr != 0;
}

std::int16_t SysopEigeneNr() { return gSys.eigeneNr; }

void SysopAbweisung() {
  Zeile();
  Zeile("Betreten der Baustelle für Unbefugte verboten."_cp);
  Zeile("Eltern haften für ihre Kinder."_cp);
  Zeile();
  Zeile("gez. die SysOps\a");
  Zeile();
}

void SysopMenue() {
  QSysopZeigen();
  QSysopSchreiben();
  const std::int16_t nr = UserNr();
  const Text vorname = AktUser->Vorname.str();
  const Text name = UserName();
  UserNr() = kSysopNr;
  UserName() = LeftStr("SysOp " + name, 41);
  SysopBetreten(nr);
  struct Verlassen {  // also when the call ends inside: the rights never outlive the part
    ~Verlassen() { SysopBetreten(0); }
  } verlassen;
  bool entzogen = false;
  try {
    for (;;) {
      char key = MenueAuswahl(Menue());
      if (key == 'Z') break;
      SysopRecht();
      Ausfuehren(key);
    }
  } catch (const SysopEntzogen&) {
    entzogen = true;
  }
  if (entzogen)
    SysopAbweisung();
  else
    QSysopSchreiben();
  UserNr() = nr;
  AktUser->Vorname = vorname;
  UserName() = name;
}

void SysOpEingang() {
  PushStatus("sysop");
  if (AktUser->Status != 'S') {
    SysopAbweisung();
    PopStatus();
    return;
  }
  const bool frage = (OnLine && PortInUse == FossilPort) || SysOpImmerMitFormel;
  if (!frage || IdRichtig())
    SysopMenue();
  else
    FalscheId();
  PopStatus();
}

void SysOpInit() {
  gSys = SysopState{};
  GrpAdmin = tGrpAdmin{};
  InitModule("q7sysop");
  ConfigLabel("SysOp-Zugang");
  ConfigString(FormelProgramm, 64, "FormelProgramm", "");
  SysOpImmerMitFormel = ConfigBoolean("SysOpImmerMitFormel", false);
  SysOpIdFaktor = ConfigReal("SysOpIdFaktor", 19.96);
}

}  // namespace quor

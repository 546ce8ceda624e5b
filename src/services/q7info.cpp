/*
 * Builds the configured list of outside programs, offers it to the caller as a menu and runs the
 * chosen entry, either as a child on the caller's line or by ending the program with an event
 * code. InfoInit fills the list together with a string of select characters; both grow in step, so
 * a key's position in that string leads to its entry. ExternProgramme checks access and hands the
 * entry to Gewaehlt, which picks the child or the event route. Both routes write extern.cfg first,
 * because it carries the caller's data to the program.
 */
#include "services/q7info.h"

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7exec.h"
#include "line/q7menu.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "platform/childline.h"
#include "platform/dosfile.h"
#include "services/q7chat.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

// All module state sits in one struct, so that InfoInit can reset it with a single assignment. The
// public references below stay bound to gInfo's members and simply show the new values.
struct InfoState {
  std::vector<tExtern> ExternListe;
  std::uint8_t ExternAnzahl = 0;
  Text SelectZeichen;
  bool ExternMenue = true;
  Text ChatSysopName;
};
InfoState gInfo;

}  // namespace

std::vector<tExtern>& ExternListe = gInfo.ExternListe;
std::uint8_t& ExternAnzahl = gInfo.ExternAnzahl;
Text& SelectZeichen = gInfo.SelectZeichen;
bool& ExternMenue = gInfo.ExternMenue;
Text& ChatSysopName = gInfo.ChatSysopName;
tInfoHooks InfoHooks;

namespace {

constexpr std::string_view kKlassen = "GNUZMS";

// Without a hook the caller counts as number 0: ExternCfgZeilen then writes a guest, and
// ExternErlaubt refuses entries with access 1.
std::int16_t UserNr() { return InfoHooks.aktUserNr ? InfoHooks.aktUserNr() : 0; }
bool Sysop() { return InfoHooks.istSysop && InfoHooks.istSysop(); }
bool Zahler() { return InfoHooks.istZahler && InfoHooks.istZahler(); }

// A value inside the quotes: a quote doubled, as the configuration file writes it, and nothing
// that could end a line or steer a terminal.
Text Quoted(const Text& v) {
  Text out;
  for (char c : v) {
    // The cast matters where char is signed: CP437 letters from 128 up would be negative there,
    // fall under 32 and vanish along with the control codes.
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) continue;
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

Text Wahr(bool b) { return b ? "TRUE" : "FALSE"; }

// The character after the first "(" of a name, as written there; 0 when there is none.
char SelectOf(const Text& name) {
  // "(S)chach" gives 'S'; a "(" at the very end gives 0. The case is kept, so InfoInit has to
  // upper-case the result before comparing.
  std::size_t p = name.find('(');
  return p == Text::npos || p + 1 >= name.size() ? '\0' : name[p + 1];
}

void FossilUndCom(std::int32_t& fossil, std::int32_t& com) {
  fossil = com = 0;
  if (!OnLine) return;
  if (PortInUse == DirectPortNr) {
    fossil = DirectPortNr;
    com = DirectComPort;
  } else if (ModemPorts == 1 && ModemRecs[1] != nullptr) {
    fossil = ModemRecs[1]->fossilPort;
    com = ModemRecs[1]->comPort;
  } else {
    fossil = FossilPort;
    com = ComNr;
  }
}

}  // namespace

// Stops at the first character that is no digit: "123:05" gives 123, and a text that is empty or
// begins with another character gives 0.
std::int32_t AnrufMinuten() {
  std::int32_t m = 0;
  for (char c : ElapsedText()) {
    if (c < '0' || c > '9') break;
    m = m * 10 + (c - '0');
  }
  return m;
}

// Not clamped: with a limit of 60 and 65 minutes gone the result is -5.
std::int32_t RestZeit() { return ZeitLimit - AnrufMinuten(); }

std::vector<Text> ExternCfgZeilen() {
  tBen leer{};
  // An empty record stands in when no user is loaded, so the fields below can be read without
  // further null checks.
  const tBen& u = AktUser != nullptr ? *AktUser : leer;
  const std::int16_t nr = UserNr();
  const bool gast = nr == 0;
  std::int32_t fossil = 0, com = 0;
  FossilUndCom(fossil, com);
  std::uint8_t klasse = InfoHooks.userKlasse ? InfoHooks.userKlasse() : 0;
  // The order here is the order of the lines in the file. Values that index a table are bounded
  // first: a class beyond the last letter becomes G, and the umlaut set is masked to 0..7.
  const std::pair<const char*, Text> felder[] = {
      {"UserName", gast ? Text("Gast")
                        : InfoHooks.benutzerName ? InfoHooks.benutzerName(nr, 40) : Text()},
      {"Vorname", gast ? Text() : NameCase(u.Vorname.str())},
      {"Nachname", gast ? Text("Gast") : NameCase(u.Nachname.str())},
      {"Benutzernummer", IntToStr(nr)},
      {"UserStatus", Text(1, kKlassen[klasse < kKlassen.size() ? klasse : 0])},
      {"SysOpName", ChatSysopName.empty() ? DefaultSysOpName : ChatSysopName},
      {"ANSI", Wahr(EmulationNr == 1 || EmulationNr == 4 || EmulationNr == 5)},
      {"Umlaute", UmlautSatz == 0 ? Text() : UmlautCodes[UmlautSatz & 7]},
      {"Zeilenzahl", IntToStr(PageLength)},
      {"Alter", IntToStr(u.Alter)},
      {"Geschlecht", Text(1, u.Geschlecht)},
      {"PLZ", u.PLZ.str()},
      {"Ort", NameCase(u.Ort.str())},
      {"Strasse", NameCase(u.Strasse.str())},
      {"Telefon", u.Telefon.str()},
      {"RestZeit", IntToStr(RestZeit())},
      {"AnrufZahl", IntToStr(u.Anrufe.get())},
      {"Zahler", Wahr(u.Zahler)},
      {"BaudToUser", IntToStr(CurrentBaud)},
      {"BaudToModem", IntToStr(FixedBaudRate ? MaxBaud : CurrentBaud)},
      {"FossilPort", IntToStr(fossil)},
      {"ComPort", IntToStr(com)},
      {"Spannen", Wahr(LocalEcho || ImmerSpannenAktiv || !OnLine)},
  };
  std::vector<Text> zeilen;
  for (const auto& [key, value] : felder)
    zeilen.push_back(Text(key) + " := '" + Quoted(value) + "';");
  return zeilen;
}

void WriteExternCfg() {
  const Text name = QuorPath + "extern.cfg";
  // The order matters: the rights are narrowed while the file is still empty, before any personal
  // data goes in. A failed open ends in Fatal.
  TextDev f;
  if (!TxOpenRewrite(f, name)) Fatal(platform::DosErrorFromErrno(f.ioError).code);
  // Street and telephone are for sysops' eyes: nobody else on the machine reads the file.
  platform::DosSetOwnerOnly(name);
  for (const Text& z : ExternCfgZeilen()) TxWriteLn(f, z);
  TxFlush(f);
  TxClose(f);
}

bool ExternErlaubt(int k) {
  if (k < 1 || k > ExternAnzahl) return false;
  // The external chat entry ignores its configured access value. It needs chat permission within
  // the sysop hours, a non-zero SysopRief or a sysop.
  if (ChatExtern && k == ChatMenuePunkt)
    return (UserDarfChatten && InfoHooks.inSprechstunde && InfoHooks.inSprechstunde()) ||
           SysopRief != 0 || Sysop();
  switch (ExternListe[k - 1].access) {
    case 0: return true;
    case 1: return UserNr() != 0;
    case 2: return Zahler();
    default: return Sysop();
  }
}

bool ExternSichtbar() {
  if (ExternAnzahl == 0) return false;
  return !(ExternAnzahl == 1 && ChatExtern && ChatMenuePunkt == 1 && !ExternMenue);
}

void ExternStarten(int k) {
  if (k < 1 || k > ExternAnzahl) return;
  const tExtern& e = ExternListe[k - 1];
  // What is paused or released from here on is taken back after the child in reverse order: port,
  // screen, then local echo.
  LocalEchoPause();
  TxWriteLn(CallLogText);
  TxWrite(CallLogText, "Extern: " + e.name + " ");
  const char letter = SelectOf(e.name);
  // Sampled once, so that SaveScreen and RestoreScreen stay paired even if OnLine changes while
  // the child runs.
  const bool line = OnLine;
  if (line) SaveScreen();
  PortDeaktivieren();
  WriteExternCfg();
  CloseUser();
  // A door reads lines: its pty relay cooks them (echo, line editing, CR as line end).
  platform::RelaySaneMode(true);
  RunCommand(BatchExecPath + "EXTERN", {std::string(1, letter)}, true, true);
  platform::RelaySaneMode(false);
  PortReaktivieren();
  if (line) RestoreScreen();
  LocalEchoResume();
}

namespace {

void EventProgramm(const tExtern& e) {
  TxWriteLn(CallerText, "Für diesen Menüpunkt muß die QUOR beendet werden, bevor das externe Programm"_cp);
  TxWriteLn(CallerText, "gestartet werden kann.");
  TxWriteLn(CallerText, "Eine Rückkehr zur QUOR ist in diesem Anruf *NICHT* möglich!"_cp);
  TxWriteLn(CallerText);
  if (!FrageJN("Wollen Sie das externe Programm wirklich starten")) return;
  TxWriteLn(CallLogText);
  TxWriteLn(CallLogText, "ExternEvent: " + e.name);
  WriteExternCfg();
  // An installed hook does not return, so EndProgram is reached only without one.
  if (InfoHooks.eventAusloesen) InfoHooks.eventAusloesen(e.event, false);
  EndProgram(e.event);
}

// Expects a k that ExternErlaubt has accepted, since the index is not checked here. The door flag
// only adds a hint and does not change how the program is started.
void Gewaehlt(int k) {
  const tExtern& e = ExternListe[k - 1];
  if (e.door) {
    TxWriteLn(CallerText, "Um dieses Programm benutzen zu können, müssen Sie Ihr Terminalprogramm"_cp);
    TxWriteLn(CallerText, "in den sog. \"DoorWay-Modus\" umschalten.");
    TxWriteLn(CallerText);
  }
  if (e.event == 0)
    ExternStarten(k);
  else
    EventProgramm(e);
}

}  // namespace

void ExternProgramme() {
  PushStatus("Extern");
  // Makes extern.cfg name DefaultSysOpName instead of a sysop left over from an earlier chat.
  ChatSysopName.clear();
  if (ExternMenue) {
    for (;;) {
      tMenu m{"Externe Programme"};
      int n = 0;
      for (int k = 1; k <= ExternAnzahl; ++k)
        if (ExternErlaubt(k)) MenuItemAdd(m, n, ExternListe[k - 1].name);
      MenuItemAdd(m, n, "(Z)urück zum Hauptmenü"_cp);
      char key = MenueAuswahl(m, n);
      if (key == 'Z') break;
      // Positions count from 0, entries from 1: with "SCA" stored, key 'C' is found at 1 and means
      // entry 2. Access is asked again because it may have changed while the menu was waiting.
      std::size_t k = SelectZeichen.find(key);
      if (k != Text::npos && ExternErlaubt(static_cast<int>(k) + 1)) Gewaehlt(static_cast<int>(k) + 1);
    }
  } else if (ExternAnzahl >= 1 && ExternErlaubt(1)) {
    ExternStarten(1);
  }
  PopStatus();
}

void ExternFrei(int, bool) {
  ExternListe.clear();
  ExternAnzahl = 0;
}

void InfoInit() {
  gInfo = InfoState{};
  InitModule("q7info");
  AddExitProc(ExternFrei);
  ConfigLabel("Externe Programme");
  ExternMenue = ConfigBoolean("ExternMenue", true);
  for (int n = 1; n <= kMaxExtern; ++n) {
    const Text prefix = "Extern" + IntToStr(n) + ".";
    tExtern e;
    ConfigString(e.name, 45, prefix + "Name", "");
    // The first number without a name ends the list: with Extern1 and Extern3 but no Extern2, only
    // Extern1 is read.
    if (!ConfigFound) break;
    std::uint16_t acc = ConfigWord(prefix + "Acc", 1);
    e.event = ConfigInteger(prefix + "Event", 0);
    e.door = ConfigBoolean(prefix + "Door", false);
    char sel = UpCaseChar(SelectOf(e.name));
    if (sel == '\0' || sel == '!' || sel == '?' || sel == 'Z' ||
        SelectZeichen.find(sel) != Text::npos) {
      ConfigFatal(prefix + "* ignoriert, da kein oder doppeltes Select-Zeichen");
      continue;
    }
    if (e.event != 0 && (e.event < 50 || e.event > 79)) {
      ConfigFatal(prefix + "* ignoriert, da Event-Nummer falsch");
      continue;
    }
    // Checked while still 16 bits wide; narrowed first, 256 would turn into 0 and open the entry
    // to everybody.
    if (acc > 3) {
      ConfigFatal(prefix + "* ignoriert, da Acc-Wert falsch");
      continue;
    }
    e.access = static_cast<std::uint8_t>(acc);
    // Character, entry and count are added together, and only after all checks, which keeps them
    // aligned. A refused entry leaves no gap: without Extern2, Extern3 becomes entry 2.
    SelectZeichen += sel;
    ExternListe.push_back(e);
    ++ExternAnzahl;
  }
  if (ExternAnzahl > 1) ExternMenue = true;
  ChatEinstellungenLesen();
}

}  // namespace quor

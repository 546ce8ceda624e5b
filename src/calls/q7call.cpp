#include "calls/q7call.h"

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7ende.h"
#include "calls/q7event.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7utilg.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7reject.h"
#include "messages/q7utilt.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/shell.h"
#include "platform/spawn.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct CallState {
  bool SommerzeitUpdate = true;
  bool DirectPortWakeup = false;
  bool CheckBetweenCalls = false;
  std::uint16_t ModemCheckInterval = 120;
  bool CallCheckAtInterval = false;
  std::int32_t LowMemoryLimit = 0;
  std::uint16_t LowMemoryEvent = 203;
  std::uint16_t UmstellTag = 0;
  bool UmstellVor = true;
  tCallHooks CallHooks;
  std::uint32_t rotationTicks = 0;
  // The clock at the last look of the summer-time watch, to see the zone move it back.
  std::uint16_t uhrTag = 0;
  std::int32_t uhrSekunde = -1;
};
CallState gCall;

}  // namespace

bool& SommerzeitUpdate = gCall.SommerzeitUpdate;
bool& DirectPortWakeup = gCall.DirectPortWakeup;
bool& CheckBetweenCalls = gCall.CheckBetweenCalls;
std::uint16_t& ModemCheckInterval = gCall.ModemCheckInterval;
bool& CallCheckAtInterval = gCall.CallCheckAtInterval;
std::int32_t& LowMemoryLimit = gCall.LowMemoryLimit;
std::uint16_t& LowMemoryEvent = gCall.LowMemoryEvent;
std::uint16_t& UmstellTag = gCall.UmstellTag;
bool& UmstellVor = gCall.UmstellVor;
tCallHooks& CallHooks = gCall.CallHooks;

namespace {

Text Two(int n) { return ZeroPad2(n); }

// The configured command interpreter as a host path: a path of the box's drives, or one of the
// host's when it begins with "/".
std::string ComSpecProgramm() {
  if (ComSpec.empty()) return std::string();
  return ComSpec[0] == '/' ? Cp437ToUtf8(ComSpec) : platform::MapPath(ComSpec);
}

// The command interpreter's text in the DOS-shell note.
Text ShellName() {
  return ComSpec.empty() ? Utf8ToCp437(platform::CommandInterpreter()) : ComSpec;
}

void BackToQuorPath() { platform::ChangeDosDir(QuorPath); }

int ReadCallChkRc() {
  std::string bytes;
  if (!ReadWholeFile(QuorPath + "CallChk.RC", bytes)) return 0;
  std::size_t i = 0;
  while (i < bytes.size() && !IsDigit(static_cast<unsigned char>(bytes[i]))) ++i;
  int v = 0;
  bool any = false;
  while (i < bytes.size() && IsDigit(static_cast<unsigned char>(bytes[i]))) {
    v = v * 10 + (bytes[i] - '0');
    any = true;
    if (v > 100000) break;
    ++i;
  }
  return any ? v : 0;
}

void DosShell() {
  OffHookAll();
  TxWrite(CallLogText, ">>> DOS Shell\r");
  OfflineStempel(0);
  SaveScreenFile();
  TxWrite(LocalText, "\r\n\r\n");
  TxWriteLn(LocalText, ShellName() + " wird gestartet. Zurück zur QUOR mit "_cp + "\"exit<" +
                           static_cast<char>(217) + "\"");
  TxFlush(LocalText);
  std::string err;
  platform::RunConsoleShell(err, ComSpecProgramm());
  BackToQuorPath();
  RestoreScreen();
  OfflineZeitBuchen();
  HangUpAll();
  TxWrite(CallLogText, Text(14, ' ') + "\r");
  DosShellRequest = false;
}

[[noreturn]] void LegalExit() {
  OffHookAll();
  TxWriteLn(LocalText, ">>> " + NowText() + " - legal exit");
  Text hint;
  std::int16_t min = MinutenBisEvent(hint);
  if (min < 60)
    TxWriteLn(LocalText, ">>> In "_cp + IntToStr(min) + " Minuten ist's Zeit für "_cp + hint);
  TxFlush(LocalText);
  SaveScreenFile();
  RestoreScreen();
  LegalExitRequest = false;
  platform::ChangeDosDir(StartVerzeichnis);
  EndProgram(0);
}

void Notify(const Text& line) {
  CallHooks.notify("QUOR 7.96/dpmi/xv"_cp, "Sommerzeit-Umstellung"_cp, "Sysop"_cp + AtOwnBox, line);
}

}  // namespace

void CallUnitInit() {
  gCall = CallState{};
  CallHooks.notify = [](const Text& from, const Text& subject, const Text& to, const Text& line) {
    Notify(from, subject, {line}, 0, to);
  };
  InitModule("q7call");
  SommerzeitUpdate = ConfigBoolean("SommerzeitUpdate", true);
  DirectPortWakeup = ConfigBoolean("DirectPortWakeup", false);
  CheckBetweenCalls = ConfigBoolean("CheckBetweenCalls", false);
  ModemCheckInterval = ConfigWord("ModemCheckInterval", 120);
  CallCheckAtInterval = ConfigBoolean("CallCheckAtInterval", false);
  LowMemoryLimit = ConfigLongint("LowMemoryLimit", 0);
  LowMemoryEvent = ConfigWord("LowMemoryEvent", 203);
}

void FossilWakeup() {
  if (!DirectPortWakeup || !DirectLogin) return;
  FossilClose(DirectPortNr);
  if (!FossilOpen(DirectPortNr)) Fatal(83);
  if (!FixedBaudRate) FossilSetLine(DirectPortNr, DirectBaud);
  if (DirectModemSim) FossilDtr(DirectPortNr, false);
  FossilFlowCtl(DirectPortNr, false, DirectRtsCts, false, false);
  FossilCtrlCK(DirectPortNr, false, false);
  FossilWatchdog(DirectPortNr, false);
}

Text CallCheckArgs(int art) {
  const tClockCache& c = ClockNow();
  static const char kArt[] = {'C', 'I', 'M'};
  return Two(c.day) + " " + Two(c.month) + " " + Two(c.year % 100) + " " + Two(c.hour) + " " +
         Two(c.minute) + " " + Two(c.second) + " " + LeftStr(WeekdayName(), 2) + " " +
         kArt[art < 0 || art > 2 ? 0 : art];
}

void CallCheck(int art) {
  SaveScreenFile();
  EraseFile(QuorPath + "CallChk.RC");
  Text args = CallCheckArgs(art);
  std::vector<std::string> argv;
  std::size_t start = 0;
  while (start < args.size()) {
    std::size_t sp = args.find(' ', start);
    if (sp == Text::npos) sp = args.size();
    argv.push_back(Cp437ToUtf8(args.substr(start, sp - start)));
    start = sp + 1;
  }
  ISDNRejectOn();
  int code = platform::SpawnWait(platform::MapPath(BatchExecPath + "callchk"), argv);
  ISDNRejectOff();
  if (code < kEventErster || code > kEventLetzter) code = ReadCallChkRc();
  BackToQuorPath();
  RestoreScreen();
  if (code < kEventErster || code > kEventLetzter) return;
  Text line = "CallCheckEvent "_cp + IntToStr(code) + " um " + NowText();
  Text hint = EventHinweis(code);
  if (!hint.empty()) line += ": " + hint;
  TxWriteLn(CallLogText, line);
  if (DirectShowLogin) DirectPortSend(line + "\r\n");
  OnLine = false;
  EventAusloesen(code, false);
}

bool LowMemoryCheck(int& code) {
  code = LowMemoryEvent;
  if (LowMemoryLimit == 0) return false;
  std::int64_t free = CallHooks.freeMemory ? CallHooks.freeMemory() : platform::DosMaxAvail();
  return free < LowMemoryLimit;
}

void SommerzeitTag() {
  UmstellTag = 0;
  const tClockCache& c = ClockNow();
  if (c.month != 3 && c.month != 10) return;
  int y = c.year % 100;
  std::uint16_t firstNext = DayNumber(1, c.month + 1, y);
  std::uint16_t d = firstNext - 1;
  while (d % 7 != 1) --d;
  if (Today() + 2 >= d) {
    UmstellTag = d;
    UmstellVor = c.month == 3;
  }
}

void SommerzeitMerken() {
  QuorVar.UmstellungsTag = Today();
  WriteQuorVar();
}

// The host's time zone moves the clock itself; the notes name its switch as it happened.
void Zeitumstellung() {
  std::uint16_t heute = Today();
  std::int32_t jetzt = SecondsNow();
  bool zurueck = gCall.uhrTag == heute && gCall.uhrSekunde > jetzt + 1800;
  gCall.uhrTag = heute;
  gCall.uhrSekunde = jetzt;
  if (UmstellTag == 0 || QuorVar.UmstellungsTag >= heute) return;
  if (heute + 1 == UmstellTag) {
    Notify("Morgen wird die QUOR automatisch um "_cp + (UmstellVor ? "02:00" : "03:00") +
           " die Uhr um eine Stunde " + (UmstellVor ? "vorstellen"_cp : "zurückstellen"_cp) + ".");
    SommerzeitMerken();
  } else if (heute == UmstellTag && ((!UmstellVor && zurueck) || jetzt >= 3 * 3600)) {
    // After 03:00 the switch lies behind in either reckoning of the day.
    Notify("Eben wurde die Uhrzeit von "_cp + (UmstellVor ? "02:00:00 auf 03:00:00" : "03:00:00 auf 02:00:00") +
           " umgestellt.");
    SommerzeitMerken();
  }
}

bool RingPruefen() {
  PushStatus("Ring?");
  ReleaseSlice();
  StatusTick();
  OnLine = false;
  ConsolePoll();
  DirectChatRequest = false;
  ChatRequest = false;
  bool result = false;
  if (DosShellRequest || LegalExitRequest || LocalLoginRequest) {
    DtrForCalls(false);
    if (DosShellRequest) DosShell();
    if (LegalExitRequest) LegalExit();
    if (LocalLoginRequest) {
      OffHookAll();
      ShowPortField('T');
      SaveScreen();
      CurrentBaud = MaxBaud;
      LocalLoginRequest = false;
      result = true;
    }
    PopStatus();
    return result;
  }
  ReleaseSlice();
  if (ModemPorts > 1 && TicksSince(gCall.rotationTicks) > 17) {
    SelectPort(ModemNr >= ModemPorts ? 1 : ModemNr + 1);
    gCall.rotationTicks = BiosTicks();
  }
  ModemPoll();
  if (AnrufWartet()) OnLine = true;
  result = OnLine;
  PopStatus();
  return result;
}

void WFC() {
  PushStatus("WFC");
  Aufgelegt = true;
  SommerzeitTag();
  InputPurge();
  gCall.rotationTicks = BiosTicks();
  FossilWakeup();
  if (CheckBetweenCalls && !TauschModus) CallCheck(CallCheckC);
  if (!TauschModus) {
    Activate(true);
    HangUpAll();
  }
  for (;;) {
    std::uint16_t connectEvent = 0;
    DtrForCalls(true);
    SetTimeout(ModemCheckInterval);
    bool lokal = false;
    for (;;) {
      if (RingPruefen()) {
        lokal = !OnLine;
        break;
      }
      if (TimedOut()) {
        ModemCheckAll();
        FossilWakeup();
        if (CallCheckAtInterval) CallCheck(CallCheckI);
        SetTimeout(ModemCheckInterval);
      }
      if (CallCheckRequest) {
        CallCheck(CallCheckM);
        CallCheckRequest = false;
      }
      AnrufZeit = NowText();
      int n = 0;
      if (EventFaellig(n)) EventExit(n);
      int code = 0;
      if (LowMemoryCheck(code)) EventExit(code);
      if (SommerzeitUpdate) Zeitumstellung();
    }
    std::int32_t ringSecond = SecondsNow();
    int modem = ModemNr;
    TxWrite(LocalText, "Anruf");
    if (InSprechstunde()) platform::Beep();
    SetStartTime();
    bool connected;
    if (!lokal) {
      connected = AnrufAnnehmen(connectEvent);
    } else {
      connected = true;
      ConnectText = "TAST";
    }
    TxWrite(LocalText, "\r");
    Text line = PadLeft(IntToStr(static_cast<std::int32_t>(QuorVar.AnrufeGesamt.get() + 1)), 6) +
                ") " + AnrufZeit;
    if (connected) {
      TxWrite(CallLogText, line + " " + ConnectText + " ");
    } else {
      if (DualLine) line += " Modem " + IntToStr(modem) + ":";
      std::int32_t waited = (SecondsNow() - ringSecond + 86400) % 86400;
      TxWriteLn(CallLogText, line + " Kein Carrier nach " + IntToStr(waited) + " Sekunden");
      HangUpAll();
      continue;
    }
    if (connectEvent > 0) {
      ModemHalten = true;
      TxWriteLn(CallLogText);
      TxWriteLn(CallLogText, ">>> ConnectEvent "_cp + IntToStr(connectEvent) + " auf Modem " +
                                 IntToStr(modem) + "ausgelöst."_cp);
      EventExit(connectEvent);
    }
    PopStatus();
    return;
  }
}

}  // namespace quor

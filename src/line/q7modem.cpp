// Modem control over the FOSSIL layer.
#include "line/q7modem.h"

#include <string>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7raw.h"
#include "line/q7reject.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/shell.h"

namespace quor {

namespace {

// All changeable state of the modem control sits in this one object, so ModemUnitInit can reset it
// by assigning a fresh ModemState.
struct ModemState {
  std::uint8_t ModemNr = 0;
  std::uint16_t FossilPort = 0;
  std::uint16_t ComNr = 0;
  bool LineActive = false;
  bool DirectActive = false;
  std::uint8_t LastResult = 0;
  Text ResponseLine;
  Text LastResponse;
  Text ConnectText;
  std::uint8_t LastConnectIndex = 0;
  // 0xFFFF marks an empty slot. ParseResponse clamps larger numbers to the same value, so a
  // reading of 65535 or more can't be told from no reading.
  std::uint16_t NumericResults[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::uint8_t NumIndex = 0;
  Text LastCommand;
  bool CommandMode = false;
  std::uint16_t RingCounter = 0;
  // Holds a reported ring when a later line overwrites LastResult. It is set only with SingleRing,
  // and AnrufWartet uses it up.
  bool RingLatch = false;
  std::int32_t CurrentBaud = 0;
  bool Aufgelegt = false;
  bool GarbageLogging = false;
  bool ModemHalten = false;

  int waitMode = 0;               // mode of the SendCommand that is waiting
  std::uint8_t connectIndex = 0;  // connect entry of the last CONNECT result
  bool garbagePending = false;    // an unknown line was logged while answering
  bool exiting = false;           // the exit procedure runs: no fatal end from a dead modem
  TextDev modemLog;
  int modemLogDay = 0;            // yyyymmdd of the day the log belongs to
};
ModemState gModem;

}  // namespace

// These references bind to members of gModem. Assigning a new ModemState keeps the object's
// address, so they stay valid after a reset.
std::uint8_t& ModemNr = gModem.ModemNr;
std::uint16_t& FossilPort = gModem.FossilPort;
std::uint16_t& ComNr = gModem.ComNr;
bool& LineActive = gModem.LineActive;
bool& DirectActive = gModem.DirectActive;
std::uint8_t& LastResult = gModem.LastResult;
Text& ResponseLine = gModem.ResponseLine;
Text& LastResponse = gModem.LastResponse;
Text& ConnectText = gModem.ConnectText;
std::uint8_t& LastConnectIndex = gModem.LastConnectIndex;
std::uint16_t (&NumericResults)[16] = gModem.NumericResults;
std::uint8_t& NumIndex = gModem.NumIndex;
Text& LastCommand = gModem.LastCommand;
bool& CommandMode = gModem.CommandMode;
std::uint16_t& RingCounter = gModem.RingCounter;
bool& RingLatch = gModem.RingLatch;
std::int32_t& CurrentBaud = gModem.CurrentBaud;
bool& Aufgelegt = gModem.Aufgelegt;
bool& GarbageLogging = gModem.GarbageLogging;
bool& ModemHalten = gModem.ModemHalten;

namespace {

constexpr int kCommandAttempts = 4;
constexpr int kCheckAttempts = 5;
constexpr int kMaxLinesPerPoll = 4;
constexpr std::uint8_t kAttrSent = 0x07, kAttrReceived = 0x70;

int& g_waitMode = gModem.waitMode;
std::uint8_t& g_connectIndex = gModem.connectIndex;
bool& g_garbagePending = gModem.garbagePending;
bool& g_exiting = gModem.exiting;
TextDev& g_modemLog = gModem.modemLog;
int& g_modemLogDay = gModem.modemLogDay;

bool IsDirectPort(std::uint16_t port) { return DirectPortNr != kNoDirectPort && port == DirectPortNr; }

// KeinModem has to be tested on its own, because Activate sets LineActive even when there is no
// modem.
bool Active() { return !KeinModem && LineActive && CurModem != nullptr; }

bool Contains(const Text& s, const Text& part) { return s.find(part) != Text::npos; }

void LogLine(const Text& s) { TxWriteLn(CallLogText, s); }

// Year 2024, month 3, day 7 gives 20240307, so two days compare as plain integers.
int DayKey(const platform::LocalTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

void RemoveFirst(Text& s, const Text& part) {
  auto p = s.find(part);
  if (p != Text::npos) s.erase(p, part.size());
}

void LogModemGarbage(const Text& line) {
  TxWrite(CallLogText, " [" + line + "] ");
  g_garbagePending = true;
}

// After a failed open the device is left assigned but closed, and ModemLogWrite tries again at its
// next line.
void OpenLogFile(bool append) {
  Text name = LogPath + "MODEM.LOG";
  bool ok = append ? TxOpenAppend(g_modemLog, name) : TxOpenRewrite(g_modemLog, name);
  if (!ok) TxAssignClosed(g_modemLog);
  g_modemLogDay = DayKey(platform::LocalNow());
}

}  // namespace

// --- Ports ---

bool PortPresent(int n) {
  return n >= 1 && n <= kMaxModemPorts && ModemRecs[n] != nullptr && ModemRecs[n]->present;
}

// An absent port leaves the old selection in place without any signal, so the loops over all ports
// test PortPresent first. OffHookAll sets ModemNr to 0, which makes the next selection count as a
// change and redraw the port field, even for the same port.
void SelectPort(int n) {
  if (!PortPresent(n)) return;
  bool changed = ModemNr != n;
  ModemNr = static_cast<std::uint8_t>(n);
  CurModem = ModemRecs[n];
  FossilPort = CurModem->fossilPort;
  ComNr = CurModem->comPort;
  if (changed) ShowPortField(static_cast<unsigned char>('0' + n));
}

// A rate of 0, as ConnectAuswerten passes for an unknown connect entry, leaves the port's speed
// alone.
void SetBaud(std::int32_t baud) {
  if (!FixedBaudRate && baud > 0) FossilSetLine(FossilPort, baud);
}

void DtrForCalls(bool on) {
  if (GetCallWithDTR) FossilDtr(FossilPort, on);
}

// The second delay gives the modem time to react to DTR coming back. The poll then takes in its
// reply, which SendCommand looks at to decide whether the escape is still needed.
void ToggleDTR() {
  ModemLogWrite('>', "Toggle DTR");
  FossilDtr(FossilPort, false);
  TickDelay(DtrDelay);
  FossilDtr(FossilPort, true);
  TickDelay(DtrDelay);
  ModemPoll();
}

void WatchdogSetzen(bool on) {
  if (WatchDog && InCall && !IsDirectPort(PortInUse)) FossilWatchdog(PortInUse, on);
}

// Opens the direct port first, then each present modem port, and ends with port 1 selected and the
// inputs purged. Without a modem it only sets the flag, and no port is opened, not even the direct
// one.
void Activate(bool full) {
  if (LineActive) return;
  if (KeinModem) {
    LineActive = true;
    return;
  }
  if (DirectLogin && DirectPortNr != kNoDirectPort) {
    if (!FossilOpen(DirectPortNr)) Fatal(83);
    DirectActive = true;
    // A fixed rate is still set once: the port must run at it from the start.
    FossilSetLine(DirectPortNr, DirectBaud);
    FossilDtr(DirectPortNr, !DirectModemSim);
    FossilFlowCtl(DirectPortNr, false, DirectRtsCts, false, false);
    FossilCtrlCK(DirectPortNr, false, false);
    FossilWatchdog(DirectPortNr, false);
  }
  for (int i = 1; i <= ModemPorts; ++i) {
    if (!PortPresent(i)) continue;
    SelectPort(i);
    if (!FossilOpen(FossilPort)) Fatal(83);
    // Must be set before InitModem, which stops after setting the speed while Active() is false.
    LineActive = true;
    if (FixedBaudRate) FossilSetLine(FossilPort, MaxBaud);
    InitModem(true, full);
    FossilFlowCtl(FossilPort, false, true, false, false);
    FossilCtrlCK(FossilPort, false, false);
    FossilWatchdog(FossilPort, false);
    // State 0 is neither idle nor off hook, so the next HangUp or OffHook really acts on this port
    // instead of returning early.
    CurModem->state = 0;
  }
  SelectPort(1);
  PortInUse = FossilPort;
  PurgeAllInputs();
  PaceCount = 0;
  // The limit is a hundredth of the baud rate: 19200 gives 192.
  PaceLimit = static_cast<std::uint16_t>(CurrentBaud / 100);
}

// The exit commands go out while LineActive is still true, since SendCommand refuses to work
// without it; the flag falls last. ModemHalten suppresses the command, but the port is closed all
// the same.
void Deactivate() {
  if (!KeinModem) {
    for (int i = ModemPorts; i >= 1; --i) {
      if (!PortPresent(i)) continue;
      SelectPort(i);
      if (LineActive && !ModemHalten) SendCommand(CurModem->Exit, kCmdAnyResult);
      FossilClose(FossilPort);
    }
    if (DirectLogin && DirectActive) {
      FossilDtr(DirectPortNr, false);
      FossilClose(DirectPortNr);
      DirectActive = false;
    }
  }
  LineActive = false;
}

void InitModem(bool commands, bool full) {
  if (full) {
    CurrentBaud = MaxBaud;
    FossilDtr(FossilPort, false);
  }
  FossilPurgeIn(FossilPort);
  SetBaud(CurrentBaud);
  if (!Active()) return;
  TickDelay(100);
  if (commands) {
    if (!GetCallWithDTR) FossilDtr(FossilPort, true);
    DtrForCalls(true);
  }
  if (full) {
    TickDelay(100);
    FossilStatus(FossilPort);
    // With a carrier present the modem is taken to be in data mode, so the first SendCommand below
    // has to bring it back to command mode.
    CommandMode = !Dcd;
    ClearResult();
    LastConnectIndex = 0;
    SendCommand(CurModem->Reset, kCmdAnyResult);
    TickDelay(500);
    SendCommand(CurModem->Init1, kCmdAnyResult);
    SendCommand(CurModem->Init2, kCmdAnyResult);
    SendCommand(CurModem->SetS2, kCmdAnyResult);
    // kCmdOk waits past a numeric line to the OK after it. The number stays in NumericResults for
    // later use.
    SendCommand(CurModem->CheckS2, kCmdOk);
  }
}

// --- Commands and responses ---

void ClearResult() { LastResult = rNothing; }

// After each CR the output is drained and the modem gets 100 ms. In no-wait mode nothing is
// polled, so the answer stays unread in the port for the caller, as ModemStatus needs.
void SendModemString(const Text& s) {
  ModemLogWrite('>', s);
  for (char c : s) {
    ModemEchoChar(static_cast<unsigned char>(c), kAttrSent);
    FossilSend(FossilPort, c);
    if (c == '\r') {
      WaitTxEmpty(false);
      TickDelay(100);
      if (g_waitMode != kCmdNoWait) ModemPoll();
    }
  }
}

// Sends "AT" plus the command in up to four attempts and leaves the outcome in LastResult. Only
// silence leads to another attempt; any result, even ERROR, ends the call. An empty command or a
// missing modem counts as rOk, so unset commands need no test by the caller.
void SendCommand(const Text& command, int mode) {
  if (KeinModem || command.empty()) {
    LastResult = rOk;
    return;
  }
  if (!LineActive) {
    LogLine("Attempt to send Command before Activate: " + command);
    return;
  }
  WaitTxEmpty(false);
  TickDelay(100);
  // Takes in lines that were already waiting, so they aren't mistaken for the answer to this
  // command.
  ModemPoll();
  int attempt = 0;
  bool hungUp = Aufgelegt;
  for (;;) {
    if (!CommandMode) {
      ClearResult();
      bool dtrRule = UseDtrC || (UseDtrH && hungUp);
      if (dtrRule) {
        if (GetCallWithDTR)
          FossilDtr(FossilPort, false);
        else
          ToggleDTR();
      }
      FossilStatus(FossilPort);
      // The escape is sent when no DTR rule applies, or when DTR brought no result and the carrier
      // is still up. On the third attempt (attempt == 2) it goes out in any case.
      if (!dtrRule || (LastResult == rNothing && Dcd) || attempt % 3 == 2) {
        // The escape wants silence on both sides of it.
        TickDelay(1100);
        SendModemString(CurModem->CmdMode);
        TickDelay(1100);
        ModemPoll();
      }
      CommandMode = true;
    }
    ClearResult();
    for (auto& n : NumericResults) n = 0xFFFF;
    NumIndex = 0;
    // ParseResponse compares incoming lines with this text to recognise the echo. The CRs are left
    // out because a parsed line never contains one.
    LastCommand = "AT" + command;
    g_waitMode = mode;
    SendModemString(CRbeforeAT ? "\r" + LastCommand + "\r" : LastCommand + "\r");
    if (mode == kCmdNoWait) {
      g_waitMode = kCmdNoWait;
      return;
    }
    SetTimeout(5);
    for (;;) {
      ModemPoll();
      // In kCmdOk mode an ERROR doesn't end the wait at once: the loop runs on to an OK or the
      // timeout, and an ERROR still standing then is logged and returned.
      bool done = mode == kCmdOk ? (LastResult == rOk || LastResult == rNoMatch)
                                 : LastResult != rNothing;
      if (done || TimedOut()) break;
      ReleaseSlice();
    }
    g_waitMode = kCmdNoWait;
    if (LastResult == rError) LogLine("Command \"" + command + "\": ERROR\a\a\a");
    if (LastResult != rNothing) return;
    ++attempt;
    // After silence the mode is uncertain, so the next attempt goes through DTR or the escape
    // again.
    CommandMode = false;
    if (attempt >= kCommandAttempts) {
      if (g_exiting) return;
      Fatal(80);
    }
    if (attempt == kCommandAttempts - 1) {
      // The last try on a woken port at the base rate.
      if (!g_exiting) Wakeup(80);
      CurrentBaud = MaxBaud;
      SetBaud(CurrentBaud);
      FossilPurgeIn(FossilPort);
      // Makes the UseDtrH rule apply to the last attempt even if the line wasn't hung up before.
      hungUp = true;
    }
  }
}

// Collects one byte at a time and returns true when a CR completes a non-empty line. The line is
// tried against the connect strings, the ignore patterns, the responses, the echo and a number, in
// that order. LF is dropped, so CR LF ends one line and not two.
bool ParseResponse(unsigned char c) {
  ModemEchoChar(c, kAttrReceived);
  if (c == '\n') return false;
  if (c != '\r') {
    // Past 255 characters the rest of the line is dropped until its CR arrives.
    if (ResponseLine.size() < 255) ResponseLine.push_back(static_cast<char>(c));
    return false;
  }
  if (ResponseLine.empty()) return false;
  Text line = ResponseLine;
  ModemLogWrite('<', line);
  int code = rNothing;
  LastConnectIndex = 0;
  // The loop doesn't stop at a hit, so the highest matching entry wins: if 3 and 7 both match, 7
  // is kept.
  for (int n = 1; n <= kConnectCount; ++n) {
    const tConnect& e = ConnectTab[n];
    if (e.used && !e.text.empty() && WildcardMatch(e.text, line)) {
      ConnectText = LeftStr(line, 80);
      code = rConnect;
      LastConnectIndex = static_cast<std::uint8_t>(n);
    }
  }
  const tResponses& resp = CurModem->responses;
  if (code == rNothing) {
    for (int i = rIgnoreFirst; i <= rIgnoreLast; ++i)
      if (!resp[i].empty() && WildcardMatch(resp[i], line)) {
        code = rIgnored;
        if (LogIgnored) LogLine(" [Ignored " + line + "] ");
        break;
      }
  }
  if (code == rNothing) {
    code = rNoMatch;
    // Entry 0 is tried too. A match there gives rNothing, so the line is used up without touching
    // LastResult.
    for (int i = rNothing; i <= rEcho; ++i)
      if (!resp[i].empty() && WildcardMatch(resp[i], line)) {
        code = i;
        break;
      }
    if (code == rRing && LogIgnored) {
      // The text from the pattern's star onwards is logged: with "RING*" the cut is at 4, and
      // "RING 0123" logs " 0123". The min keeps substr within a line shorter than that.
      auto star = resp[rRing].find('*');
      if (star != Text::npos) LogLine("[RING " + line.substr(std::min(star, line.size())) + "]");
    }
  }
  if (code == rNoMatch && line == LastCommand) code = rEcho;
  // Only lines of three or more digits count as numbers; "12" stays unmatched. Clamping after each
  // digit prevents overflow, so "70000" is stored as 65535.
  if (code == rNoMatch && line.size() > 2) {
    code = rNumeric;
    std::uint32_t value = 0;
    for (unsigned char d : line) {
      if (d < '0' || d > '9') {
        code = rNoMatch;
        break;
      }
      value = value * 10 + (d - '0');
      if (value > 0xFFFF) value = 0xFFFF;
    }
    if (code == rNumeric) {
      NumericResults[NumIndex] = static_cast<std::uint16_t>(value);
      // The slots form a ring: a seventeenth number overwrites the first.
      NumIndex = static_cast<std::uint8_t>((NumIndex + 1) % 16);
    }
  }
  if (code == rNoMatch) {
    if (GarbageLogging) LogModemGarbage(line);
    FossilStatus(FossilPort);
    // An unknown line without a carrier is treated as a lost connection, so rNoMatch reaches the
    // caller only while the carrier is up.
    if (!Dcd) code = rNoCarrier;
  }
  LastResponse = LeftStr(line, 80);
  ResponseLine.clear();
  switch (code) {
    case rConnect:
      Dcd = true;
      CommandMode = false;
      Aufgelegt = false;
      // Kept separately because the next completed line sets LastConnectIndex back to 0.
      g_connectIndex = LastConnectIndex;
      break;
    case rNoCarrier:
    case rNoAnswer:
      Dcd = false;
      CommandMode = true;
      Aufgelegt = true;
      break;
    case rRing:
      // With RingCount 3 the first two rings are turned into rNothing; the third is reported and
      // the count starts again. With 0 each ring is reported.
      if (CurModem->RingCount > 0) {
        ++RingCounter;
        if (RingCounter < CurModem->RingCount) code = rNothing;
      }
      if (code == rRing) {
        if (SingleRing) RingLatch = true;
        RingCounter = 0;
      }
      break;
    case rIgnored: code = rNothing; break;
    default: break;
  }
  // Echoes and ignored lines leave an earlier result standing, so they can't hide an OK or a RING.
  if (code != rNothing && code != rEcho) LastResult = static_cast<std::uint8_t>(code);
  return true;
}

void ModemPoll() {
  if (Active()) {
    int lines = 0;
    std::uint8_t got = rNothing;
    // At most four lines are handled per call, so a talkative modem can't hold the program here.
    // Unread bytes wait in the port, and a half line waits in ResponseLine.
    while (lines < kMaxLinesPerPoll) {
      FossilStatus(FossilPort);
      if (!DataReady) break;
      if (ParseResponse(static_cast<unsigned char>(FossilReceive(FossilPort)))) {
        ++lines;
        if (LastResult != rNothing) got = LastResult;
      }
    }
    if (got != rNothing && LastResult == rNothing) LastResult = got;
  }
  // Runs even when no modem is active, since the direct port works independently of it.
  if (DirectPortNr != kNoDirectPort) DirectPoll();
}

// --- Calls ---

bool AnrufWartet() {
  // A direct call goes before a modem ring. PortInUse is set here, and AnrufAnnehmen uses it to
  // choose between the two ways of answering.
  if (DirectCall) {
    DirectBuffer.clear();
    DirectCall = false;
    PortInUse = DirectPortNr;
    return true;
  }
  PortInUse = FossilPort;
  bool waiting = SingleRing ? RingLatch : LastResult == rRing;
  RingLatch = false;
  return waiting;
}

// With ConnectOhneARQ, ConnectMitPort and port 2, "CONNECT 14400/ARQ" loses "CONNECT", the first
// "00" and "ARQ", then blanks and slashes, and ends as "144/2". A bare "CONNECT" leaves nothing
// and becomes "3".
Text ShortConnectText(const Text& line, int port) {
  Text t = line;
  RemoveFirst(t, "CONNECT");
  RemoveFirst(t, "00");
  if (ConnectOhneARQ) RemoveFirst(t, "ARQ");
  Text out;
  for (char c : t)
    if (c != ' ' && c != '/' && c != '.') out.push_back(c);
  if (out.empty()) out = "3";
  if (ConnectMitPort && port > 0) out += "/" + IntToStr(port);
  return LeftStr(out, 80);
}

// Without a carrier, or without a rate in the connect entry, CurrentBaud stays 0, which
// AnrufAnnehmen takes as a failed call. ConnectText is shortened in place, so this should run once
// per CONNECT.
void ConnectAuswerten(std::uint16_t& event) {
  CurrentBaud = 0;
  event = 0;
  if (!Dcd) return;
  // The entry of the CONNECT itself: a line read after it in the same poll must not lose it.
  int idx = LastConnectIndex != 0 ? LastConnectIndex : g_connectIndex;
  if (idx >= 1 && idx <= kConnectCount) {
    CurrentBaud = ConnectTab[idx].baud;
    event = ConnectTab[idx].event;
  }
  SetBaud(CurrentBaud);
  ConnectText = ShortConnectText(ConnectText, IsDirectPort(PortInUse) ? 0 : ModemNr);
}

// Answers the call that AnrufWartet found and returns true once the connection stands. A direct
// call succeeds at once; a modem call waits for a result and hangs up all ports if it isn't a
// usable CONNECT.
bool AnrufAnnehmen(std::uint16_t& event) {
  event = 0;
  RingCounter = 0;
  RingLatch = false;
  InCall = true;
  DirectCarrierReported = false;
  if (IsDirectPort(PortInUse)) {
    FossilPurgeOut(DirectPortNr);
    OffHookAll();
    PortInUse = DirectPortNr;
    ShowPortField('D');
    DtrForCalls(false);
    CarrierOk = true;
    CurrentBaud = DirectBaud;
    ConnectText = "DIR";
    EchoAllowed = true;
    if (ImmerSpannenAktiv) SaveScreen();
    LocalEcho = ImmerSpannenAktiv;
    PaceCount = 0;
    PaceLimit = static_cast<std::uint16_t>(CurrentBaud / 100);
    return true;
  }
  // Selects the answering port again when it is done, so CurModem below is still the right modem.
  OthersOffHook();
  if (CurModem != nullptr) CurModem->state = 3;
  if (WaitWithATA > 0) TickDelay(WaitWithATA);
  const Text& ata = CurModem->Annehmen;
  // A command containing "S0" is answered with OK at once and the CONNECT follows later, so it is
  // sent with a wait for OK. Any other answer command goes out without waiting, which leaves its
  // CONNECT to the loop below.
  bool selfAnswer = Contains(ata, "S0");
  if (GetCallWithDTR)
    FossilDtr(FossilPort, true);
  else if (selfAnswer)
    SendCommand(ata, kCmdOk);
  else if (!ata.empty())
    SendCommand(ata, kCmdNoWait);
  // Drops the RING or OK still standing, which would otherwise end the loop below at once.
  ClearResult();
  ForceDiskFlush();
  GarbageLogging = true;
  g_garbagePending = false;

  std::uint32_t start = BiosTicks();
  std::uint32_t dots = 0;
  for (;;) {
    ReleaseSlice();
    std::uint32_t waited = TicksSince(start);
    // One dot per 18 ticks, about a second. If a pass took longer the loop catches up: after 40
    // ticks it has written two.
    while (dots + 18 <= waited) {
      dots += 18;
      TxWrite(LocalText, ".");
    }
    StatusTick();
    ModemPoll();
    std::uint32_t s = TicksSince(start) / 18;
    // Up to RingAllowedSec further rings are swallowed, as the modem may still be picking up.
    // After that a RING ends the wait and counts as a failed answer.
    if (s <= RingAllowedSec) {
      if (LastResult == rRing)
        ClearResult();
      else if (LastResult != rNothing)
        break;
    } else if (LastResult != rNothing) {
      break;
    }
    if (MaxConnectWait > 0 && s > MaxConnectWait) break;
  }
  GarbageLogging = false;

  bool connected = false;
  if (LastResult == rConnect) {
    FossilStatus(FossilPort);
    // The status read replaces the Dcd that ParseResponse set from the text. The line then gets
    // WaitforDCDafterConnect steps of 50 ms to follow, so 20 allows one second.
    for (int i = 0; i < WaitforDCDafterConnect && !Dcd; ++i) {
      TickDelay(50);
      FossilStatus(FossilPort);
    }
    CarrierOk = Dcd;
    if (!Dcd) TxWrite(CallLogText, " [CONNECT ohne DCD!?!] ");
    ConnectAuswerten(event);
    if (CurrentBaud > 0) {
      connected = true;
      EchoAllowed = true;
      if (ImmerSpannenAktiv) SaveScreen();  // the sysop's screen comes back when the echo ends
      LocalEcho = ImmerSpannenAktiv;
    } else {
      HangUpAll();
    }
  } else {
    if (LogIgnored && g_garbagePending) LogLine(" statt CONNECT ");
    HangUpAll();
  }
  PaceCount = 0;
  PaceLimit = static_cast<std::uint16_t>(CurrentBaud / 100);
  // Self-answer was switched on for this call and is now withdrawn. CommandMode is false after a
  // CONNECT, so SendCommand first leaves data mode; DataMode then returns to the caller.
  if (selfAnswer && connected && CurModem->NoAutoCall.size() > 1) {
    SendCommand(CurModem->NoAutoCall, kCmdOk);
    SendCommand(CurModem->DataMode, kCmdNoWait);
  }
  return connected;
}

// Ends the call on the selected port and leaves it idle at the base rate. State 1 makes a repeated
// call return early, though ISDNRejectOff has run by then.
void HangUp() {
  ISDNRejectOff();
  if (CurModem == nullptr || !CurModem->present || CurModem->state == 1 || !Active()) return;
  bool direct = IsDirectPort(PortInUse);
  bool wasInCall = InCall;
  // A carrier that goes while the output drains must not end the call a second time.
  InCall = false;
  if (direct && DirectModemSim && wasInCall) {
    FossilDtr(DirectPortNr, false);
    TxWriteLn(CallerText, "NO CARRIER");
  }
  if (LocalEcho) {
    LocalEcho = false;
    if (OnLine && ScreenSaved) RestoreScreen();
  }
  FossilStatus(PortInUse);
  if (Dcd || direct) WaitTxEmpty(true);
  if (UseDtrH) {
    if (!direct) {
      FossilStatus(FossilPort);
      // Gives the other side time to drop the carrier first: DisconnectWait 3 allows up to four
      // pauses of one second before DTR is used.
      for (int s = 0; Dcd && s < DisconnectWait + 1; ++s) {
        ModemPoll();
        TickDelay(1000);
        FossilStatus(FossilPort);
      }
    }
    if (GetCallWithDTR)
      FossilDtr(FossilPort, false);
    else
      ToggleDTR();
  }
  PortInUse = FossilPort;
  // Read again for the modem port, because Dcd may still describe the direct port.
  FossilStatus(FossilPort);
  // With the carrier still up, the command is sent once at the call's rate. It follows again below
  // after the return to the base rate.
  if (Dcd) SendCommand(CurModem->Auflegen, kCmdAnyResult);
  DtrForCalls(false);
  CurrentBaud = MaxBaud;
  SetBaud(MaxBaud);
  SendCommand(CurModem->Auflegen, kCmdAnyResult);
  FossilPurgeIn(FossilPort);
  InCall = false;
  CarrierOk = false;
  Aufgelegt = true;
  CurModem->state = 1;
}

// HangUp works on CurModem, which stays set even when ModemNr is 0. The loop then takes the ports
// not yet idle, and port 1 is selected at the end.
void HangUpAll() {
  RingCounter = 0;
  int cur = ModemNr;
  HangUp();
  for (int i = 1; i <= ModemPorts; ++i) {
    if (i == cur || !PortPresent(i) || ModemRecs[i]->state == 1) continue;
    SelectPort(i);
    HangUp();
  }
  SelectPort(1);
  DirectCarrierReported = false;
}

void OffHook() {
  if (!Active() || CurModem->state == 2) return;
  SendCommand(CurModem->Abheben, kCmdAnyResult);
  DtrForCalls(false);
  RingLatch = false;
  CurModem->state = 2;
}

// With cur 0 no port is left out and none is selected again, so the last one handled stays
// current.
void OthersOffHook() {
  int cur = ModemNr;
  if (DualLine && Active()) {
    for (int i = 1; i <= ModemPorts; ++i) {
      if (i == cur || !PortPresent(i) || ModemRecs[i]->state == 2) continue;
      SelectPort(i);
      OffHook();
    }
    if (cur > 0) SelectPort(cur);
  }
  ISDNRejectOn();
}

void OffHookAll() {
  if (ModemNr > 0) OffHook();
  OthersOffHook();
  // Marks that no port is selected, while CurModem and FossilPort still point at the last one.
  ModemNr = 0;
}

// Port n must be present, otherwise SelectPort changes nothing and the old port is tested. Any
// answer other than OK uses up one of five checks, and each check has SendCommand's own retries.
void ModemCheck(int n) {
  SelectPort(n);
  for (int i = 0; i < kCheckAttempts; ++i) {
    SendCommand(CurModem->Check, kCmdAnyResult);
    if (LastResult == rOk) return;
  }
  Fatal(82);
}

void ModemCheckAll() {
  if (!Active()) return;
  RingCounter = 0;
  int prev = ModemNr;
  for (int i = 1; i <= ModemPorts; ++i)
    if (PortPresent(i)) ModemCheck(i);
  SelectPort(prev > 0 ? prev : 1);
}

// Returns 0 on success and 5 on failure.
int ForceDiskFlush() {
  return platform::SyncFileSystemOf(platform::BoxFolder()) ? 0 : 5;
}

// --- Status report ---

void ModemStatus(TextDev& f, bool header) {
  TxWriteLn(f);
  if (header)
    TxWriteLn(f, "ModemStatus Port " + IntToStr(ModemNr) + ", " + TodayText() + " " + NowText());
  TxWriteLn(f, "ModemStatus: AT " + CurModem->Status + " ->");
  // Sent without waiting, so that ModemPoll doesn't take the answer and the loop below can copy it
  // raw.
  SendCommand(CurModem->Status, kCmdNoWait);
  if (!Active()) return;
  std::uint32_t start = BiosTicks();
  std::uint32_t last = start;
  Text line;
  // Ends after 8 quiet ticks, a little under half a second, or after 182 ticks, about ten seconds,
  // if the modem keeps sending.
  while (TicksSince(start) < 182 && TicksSince(last) < 8) {
    FossilStatus(FossilPort);
    if (!DataReady) {
      ReleaseSlice();
      continue;
    }
    unsigned char c = static_cast<unsigned char>(FossilReceive(FossilPort));
    last = BiosTicks();
    // Any control character ends a line, and empty lines are skipped, so CR LF writes just one.
    if (c < 32) {
      if (!line.empty()) TxWriteLn(f, line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) TxWriteLn(f, line);
}

void ModemStatusReport() {
  if (!Active() || ModemNr == 0 || CurModem->Status.empty()) return;
  TextDev f;
  if (!TxOpenAppend(f, LogPath + "MODEM.STA")) return;
  ModemStatus(f, true);
  TxClose(f);
}

// --- Around external programs ---

void PortDeaktivieren() {
  if (CurModem == nullptr || !CurModem->DeAktivVorProt || !LineActive) return;
  // Pending output has to leave before the close. The cleared LineActive tells PortReaktivieren to
  // open the port again.
  WaitTxEmpty(true);
  FossilClose(PortInUse);
  LineActive = false;
}

void PortReaktivieren() {
  // Forces a reopen of a port that stayed open; otherwise an open port is left as it is.
  if (CurModem != nullptr && CurModem->ReInitNachProt && LineActive) {
    FossilClose(PortInUse);
    LineActive = false;
  }
  if (LineActive) return;
  if (!FossilOpen(PortInUse)) Fatal(83);
  LineActive = true;
  FossilFlowCtl(PortInUse, false, IsDirectPort(PortInUse) ? DirectRtsCts : true, false, false);
  FossilCtrlCK(PortInUse, false, false);
  FossilWatchdog(PortInUse, false);
}

// --- MODEM.LOG ---

Text ModemLogText(const Text& s) {
  // "ATZ" with its CR becomes "ATZ<cr>", and byte 7 becomes "#7", so each entry stays on one
  // printable line.
  Text out;
  for (unsigned char c : s) {
    if (c == '\r')
      out += "<cr>";
    else if (c == '\n')
      out += "<lf>";
    else if (c >= 32 && c <= 126)
      out.push_back(static_cast<char>(c));
    else
      out += "#" + IntToStr(c);
  }
  return out;
}

void ModemLogOpen() {
  if (!ModemLog) return;
  Text name = LogPath + "MODEM.LOG";
  // Appended on the day it was written, begun anew on any other.
  bool today = false;
  int h = platform::DosOpen(name, 0x40);
  if (h >= 0) {
    std::uint32_t packed = 0;
    if (platform::DosGetFTime(h, packed)) {
      platform::LocalTime t = platform::LocalNow();
      // The upper 16 bits hold the packed DOS date: 0x5867 splits into 44 (plus 1980 is 2024),
      // month 3 and day 7.
      std::uint32_t date = packed >> 16;
      today = static_cast<int>(date >> 9) + 1980 == t.year &&
              static_cast<int>((date >> 5) & 15) == t.month && static_cast<int>(date & 31) == t.day;
    }
    platform::DosClose(h);
  }
  OpenLogFile(today);
}

void ModemLogClose() {
  if (g_modemLog.isOpen) TxClose(g_modemLog);
  TxAssignClosed(g_modemLog);
}

// A change of day begins the file anew, so it holds one day at most. If the file isn't open, each
// call notes that in the call log and tries to open it for appending.
void ModemLogWrite(char dir, const Text& s) {
  if (!ModemLog) return;
  if (g_modemLog.isOpen && DayKey(platform::LocalNow()) != g_modemLogDay) {
    TxClose(g_modemLog);
    OpenLogFile(false);
  }
  if (!g_modemLog.isOpen) {
    TxWriteLn(CallLogText, "<ModemLogFile nicht offen>");
    OpenLogFile(true);
    if (!g_modemLog.isOpen) return;
  }
  TxWriteLn(g_modemLog, SecsToClock(SecondsNow()) + " " + IntToStr(ModemNr) + dir + " " +
                            ModemLogText(s));
  // Flushed per line, so the log is complete up to the last entry if the program dies.
  TxFlush(g_modemLog);
}

// --- Start and end ---

void ModemUnitInit() {
  // Must come before the reset, which would overwrite the device of a log that is still open.
  ModemLogClose();
  gModem = ModemState{};
  CurrentBaud = MaxBaud;
  SelectPort(1);
  PortInUse = FossilPort;
  ModemLogOpen();
  AddExitProc(RawExit);
}

// The order matters: Deactivate needs the port records for their exit commands and may still write
// to the log, so the log closes after it and the records are freed last. g_exiting keeps a silent
// modem from raising a fatal error in the middle of this.
void RawExit(int, bool) {
  g_exiting = true;
  RawCharExit();
  Deactivate();
  ModemLogClose();
  ISDNRejectOn();
  FreeModemSettings();
  g_exiting = false;
}

}  // namespace quor

// The line character layer, the console keys and the direct terminal.
#include "line/q7raw.h"

#include <algorithm>
#include <string>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7modem.h"
#include "platform/console.h"
#include "platform/ctlchan.h"
#include "platform/dospath.h"
#include "platform/waiter.h"

namespace quor {

namespace {

// Everything this layer remembers between calls sits in one object, so that RawCharInit can start
// afresh with a single assignment. The public names below are references to its members and stay
// valid through that reset, because the object itself is never replaced.
struct RawState {
  bool OnLine = false;
  std::uint16_t PortInUse = 0;
  bool CarrierOk = false;
  bool InCall = false;
  std::int32_t LineDeadline = -1;
  std::uint16_t PaceCount = 0, PaceLimit = 0;
  bool LocalEcho = false, EchoAllowed = false, EchoSaved = false, ImmerSpannenAktiv = false;
  bool CaptureOpen = false;
  TextDev CaptureFile;
  std::uint8_t MacroIndex = 0;
  std::uint16_t MacroPos = 0;
  bool LocalLoginRequest = false, DosShellRequest = false, LegalExitRequest = false,
       ChatRequest = false, BreakInRequest = false, CallCheckRequest = false,
       DirectChatRequest = false;
  Text DirectBuffer;
  bool DirectCall = false;
  bool DirectCarrierReported = false;
  std::uint8_t ModemEchoColumn[kMaxModemPorts + 1] = {};
  int StatusRxCol = 0, StatusTxCol = 0, StatusTimeoutCol = 0, StatusRestCol = 0,
      StatusPortCol = 0;
};
RawState gRaw;

}  // namespace

bool& OnLine = gRaw.OnLine;
std::uint16_t& PortInUse = gRaw.PortInUse;
bool& CarrierOk = gRaw.CarrierOk;
bool& InCall = gRaw.InCall;
std::int32_t& LineDeadline = gRaw.LineDeadline;
std::uint16_t& PaceCount = gRaw.PaceCount;
std::uint16_t& PaceLimit = gRaw.PaceLimit;
bool& LocalEcho = gRaw.LocalEcho;
bool& EchoAllowed = gRaw.EchoAllowed;
bool& EchoSaved = gRaw.EchoSaved;
bool& ImmerSpannenAktiv = gRaw.ImmerSpannenAktiv;
bool& CaptureOpen = gRaw.CaptureOpen;
TextDev& CaptureFile = gRaw.CaptureFile;
std::uint8_t& MacroIndex = gRaw.MacroIndex;
std::uint16_t& MacroPos = gRaw.MacroPos;
bool& LocalLoginRequest = gRaw.LocalLoginRequest;
bool& DosShellRequest = gRaw.DosShellRequest;
bool& LegalExitRequest = gRaw.LegalExitRequest;
bool& ChatRequest = gRaw.ChatRequest;
bool& BreakInRequest = gRaw.BreakInRequest;
bool& CallCheckRequest = gRaw.CallCheckRequest;
bool& DirectChatRequest = gRaw.DirectChatRequest;
Text& DirectBuffer = gRaw.DirectBuffer;
bool& DirectCall = gRaw.DirectCall;
bool& DirectCarrierReported = gRaw.DirectCarrierReported;
std::uint8_t (&ModemEchoColumn)[kMaxModemPorts + 1] = gRaw.ModemEchoColumn;
int& StatusRxCol = gRaw.StatusRxCol;
int& StatusTxCol = gRaw.StatusTxCol;
int& StatusTimeoutCol = gRaw.StatusTimeoutCol;
int& StatusRestCol = gRaw.StatusRestCol;
int& StatusPortCol = gRaw.StatusPortCol;

namespace {

namespace con = platform;

constexpr std::int32_t kWakeupTicks = 1080;  // about a minute
constexpr std::int32_t kBlockedTicks = 2160;
// About twelve hours of ticks. A timeout longer than that would look like a deadline left from
// yesterday to TimedOut and lose a whole day.
constexpr std::int32_t kMidnightSlack = 12 * 65536;  // a deadline this far ahead is yesterday's
constexpr int kCarrierChecks = 4;
constexpr int kCarrierPasses = 5;
constexpr int kCarrierStepMs = 500;

// Where the console keys of the current key come from, so that an extended key's second byte is
// taken from the same source.
enum class KeySource { None, Keyboard, Channel };

std::int32_t Now() { return static_cast<std::int32_t>(BiosTicks()); }

bool IsDirectPort(std::uint16_t port) { return DirectPortNr != kNoDirectPort && port == DirectPortNr; }

// When the connection itself runs over the direct port, its input is the caller's text and must
// not be searched for trigger words.
bool DirectPollable() {
  return DirectPortNr != kNoDirectPort && DirectActive && LineActive && PortInUse != DirectPortNr;
}

// The activity marks of the status line count up in their one cell.
void BumpCell(int col) {
  if (col <= 0) return;
  // The cast lets the count wrap from 255 to 0.
  con::PutChar(1, col, static_cast<std::uint8_t>(con::CharAt(1, col) + 1));
}

void ShowLocal(unsigned char c) { TxWrite(LocalText, std::string_view(reinterpret_cast<char*>(&c), 1)); }
void ShowLocal(const Text& s) { TxWrite(LocalText, s); }

// A playing macro is left out here; ConsoleKeyWaiting adds it.
bool KeyboardWaiting() { return con::KeyPressed() || platform::CtlKeyReady(); }

// The next byte from the keyboard or the control channel; -1 when none waits.
int NextRawKey(KeySource& src) {
  if (con::KeyPressed()) {
    src = KeySource::Keyboard;
    return con::ReadKey();
  }
  if (platform::CtlKeyReady()) {
    src = KeySource::Channel;
    return platform::CtlGetKey();
  }
  src = KeySource::None;
  return -1;
}

// The second byte of an extended key, from where the first came.
int ExtendedCode(KeySource src) {
  // The second byte may not have arrived yet, so the source is looked at three times with a zero
  // wait between. The other source is never asked, as its byte would belong to another key.
  for (int i = 0; i < 3; ++i) {
    if (src == KeySource::Keyboard && con::KeyPressed()) return con::ReadKey();
    if (src == KeySource::Channel && platform::CtlKeyReady()) return platform::CtlGetKey();
    platform::WaitInputs(0);
  }
  return 0;  // a lone NUL
}

// The next character of the playing macro: "^X" is the control character of X, "^^" a caret.
int MacroChar() {
  if (MacroIndex == 0) return -1;
  const Text& m = ConsoleMacros[MacroIndex - 1];
  // Ends a macro whose text has become shorter than the position already reached.
  if (MacroPos >= m.size()) {
    MacroIndex = 0;
    return -1;
  }
  unsigned char c = static_cast<unsigned char>(m[MacroPos++]);
  if (c == '^' && MacroPos < m.size()) {
    unsigned char x = static_cast<unsigned char>(m[MacroPos++]);
    // "^M" or "^m" gives 77 - 64 = 13, a carriage return. A caret that ends the macro has no
    // partner and is passed on as itself.
    c = x == '^' ? '^' : static_cast<unsigned char>(UpCaseChar(x) - 64);
  }
  // Cleared together with the last character, so that ConsoleKeyWaiting does not promise one more
  // key.
  if (MacroPos >= m.size()) MacroIndex = 0;
  return c;
}

// A file name typed at the local keyboard, shown as it is typed.
Text ReadLocalLine() {
  // Keys are taken straight from NextRawKey and not through ConsoleReadKey. Thus macros, sysop
  // requests and a second capture prompt cannot start while the name is being typed; Ctrl-Break
  // and extended keys are dropped.
  Text name;
  for (;;) {
    KeySource src;
    int k = NextRawKey(src);
    if (k < 0) {
      ReleaseSlice();
      continue;
    }
    if (k == platform::kCtlInterrupt) continue;
    if (k == 0) {
      ExtendedCode(src);
      continue;
    }
    if (k == '\r' || k == '\n') break;
    if (k == 27) {
      // Escape gives the same empty name as a bare Enter.
      name.clear();
      break;
    }
    if (k == 8) {
      if (!name.empty()) {
        name.pop_back();
        ShowLocal(Text("\b \b"));
      }
      continue;
    }
    if (k >= 32 && name.size() < 79) {
      name.push_back(static_cast<char>(k));
      ShowLocal(static_cast<unsigned char>(k));
    }
  }
  ShowLocal(Text("\r\n"));
  return name;
}

void CaptureClose() {
  if (CaptureOpen) TxClose(CaptureFile);
  CaptureOpen = false;
}

void CaptureAsk() {
  ShowLocal(Text("\r\nLog File: "));
  Text name = Trim(ReadLocalLine());
  // The old capture ends whatever the answer is; an empty name therefore just switches capturing
  // off.
  CaptureClose();
  if (name.empty()) return;
  if (TxOpenAppend(CaptureFile, name)) {
    CaptureOpen = true;
  } else {
    // Error 5 is shown when the open failed without leaving a code.
    ShowLocal("Fehler #" + IntToStr(CaptureFile.ioError == 0 ? 5 : CaptureFile.ioError) + "\r\n");
    TxAssignClosed(CaptureFile);
  }
}

void EchoOn() {
  if (LocalEcho) return;
  // The early return above matters: a second save would replace the sysop's screen with the
  // caller's output. Offline there is nothing to save, as the local screen is the dialogue itself.
  if (OnLine) SaveScreen();
  LocalEcho = true;
}

void EchoOff() {
  if (!LocalEcho) return;
  LocalEcho = false;
  // Restores only what EchoOn saved; with no connection the current screen stays.
  if (OnLine && ScreenSaved) RestoreScreen();
}

// What an extended key gives; macros start here.
unsigned char ExtendedKey(int code) {
  namespace s = platform::scan;
  // The result is an editing code, a request character that ConsoleReadKey still passes through
  // Request, or 0 when the key was served here or means nothing.
  switch (code) {
    case s::ShiftTab:
    case s::CtrlLeft: return kEdWordBack;
    case s::Home: return kEdLineBack;
    case s::Left: return kEdLeft;
    case s::Right: return kEdRight;
    case s::Ins: return kEdIns;
    case s::Del: return kEdDel;
    case s::CtrlRight: return kEdWordFwd;
    case s::AltR: CaptureAsk(); return 0;
    case s::AltC: CaptureClose(); return 0;
    case s::AltF1:
      EchoOff();
      // The always-show mode goes as well, not just the echo of this call.
      ImmerSpannenAktiv = false;
      return 0;
    case s::AltF1 + 1:
      if (!LocalEcho && EchoAllowed) {
        EchoOn();
        // Drops any pending count of characters to hide, so that the echo begins with the very
        // next one sent.
        EchoSkip = 0;
      }
      return 0;
    case s::AltF1 + 2:
      if (!ImmerSpannenAktiv && EchoAllowed) {
        ImmerSpannenAktiv = true;
        EchoOn();
        EchoSkip = 0;
      }
      return 0;
    case s::AltF1 + 3: CallCheckRequest = true; return 0;
    case s::AltF1 + 4:
    case s::AltF1 + 5:
    case s::AltF1 + 6:
    case s::AltF1 + 7: {
      // AltF1 + 4 gives 1 and AltF1 + 7 gives 4. Macros start only while no caller is connected,
      // and an empty one is refused so that MacroIndex never points at a text without characters.
      int n = code - s::AltF1 - 3;  // 1..4
      if (!OnLine && !ConsoleMacros[n - 1].empty()) {
        MacroIndex = static_cast<std::uint8_t>(n);
        MacroPos = 0;
      }
      return 0;
    }
    // The sysop's requests on free Alt keys.
    case s::AltL: return kKeyLocalLogin;
    case s::AltX: return kKeyLegalExit;
    case s::AltD: return kKeyDosShell;
    case s::AltB: return kKeyBreakIn;
    case s::AltK: return kKeyChat;
    case s::AltQ: return kKeyEmergencyStop;
    default: return 0;
  }
}

// A request character sets its flag and gives 0; every other character passes.
unsigned char Request(unsigned char c) {
  // The test is on the byte alone, whatever its source: 0xF6 from the keyboard, a macro or the
  // control channel asks for the shell and never reaches the reader as a character.
  switch (c) {
    case kKeyLocalLogin: LocalLoginRequest = true; return 0;
    case kKeyLegalExit: LegalExitRequest = true; return 0;
    case kKeyDosShell: DosShellRequest = true; return 0;
    case kKeyBreakIn: BreakInRequest = true; return 0;
    case kKeyChat: ChatRequest = true; return 0;
    case kKeyEmergencyStop: Fatal(199);
    default: return c;
  }
}

void SendDirect(const Text& s) {
  // Goes to the port without pacing, echo or carrier check. Callers must have made sure that a
  // direct port is configured and open.
  for (char c : s) FossilSend(DirectPortNr, c);
}

// The 25 rows of the local screen for the direct terminal, trailing blanks cut.
Text ScreenCopy() {
  Text out = "\r\n";
  for (int row = 1; row <= con::kScreenRows; ++row) {
    Text line = con::RowText(row);
    // The screen holds control codes as glyphs, such as the 0x1B that ModemEchoChar writes for a
    // carriage return. A terminal would act on them instead of showing them.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    out += TrimRight(line);
    if (row < con::kScreenRows) out += "\r\n";
  }
  return out;
}

bool Holds(const Text& buffer, const Text& trigger) {
  // An unset trigger must never match, yet find would report an empty text as found at position 0.
  return !trigger.empty() && buffer.find(trigger) != Text::npos;
}

void ShowTimeoutMarks(bool passed, std::int32_t now) {
  if (StatusTimeoutCol > 0) con::PutChar(1, StatusTimeoutCol, passed ? 1 : 0);
  if (StatusRestCol > 0) {
    // The remaining ticks are shown as a raw 16-bit number, high byte first: 300 left gives the
    // cells 1 and 44. After the deadline the value wraps, so one tick late shows 255 and 255.
    auto rest = static_cast<std::uint16_t>(LineDeadline - now);
    con::PutChar(1, StatusRestCol, static_cast<std::uint8_t>(rest >> 8));
    con::PutChar(1, StatusRestCol + 1, static_cast<std::uint8_t>(rest & 0xFF));
  }
}

// The terminal's keys go into the console's queue at once, so that the descriptor does not stay
// ready; a terminal that went away is no longer watched.
void ConsoleKeyReady(int fd, int events, void*) {
  if (events & (platform::kWaitHangup | platform::kWaitError)) {
    platform::UnregisterWait(fd);
    return;
  }
  con::KeyPressed();
}

}  // namespace

// --- Characters ---

namespace {

void EchoSent(unsigned char c) {
  // EchoSkip counts sent characters that are to stay invisible locally; each one uses up one
  // count.
  if (EchoSkip > 0)
    --EchoSkip;
  else if (c == ctl::BEL)
    ShowLocal(Text("#7"));
  else
    ShowLocal(c);
}

}  // namespace

void LinePutChar(unsigned char c) {
  // Serves the sysop's request keys during output. With the local echo on, the keys belong to the
  // dialogue and LineGetChar reads them; polling here would swallow them.
  if (OnLine && !LocalEcho) ConsolePoll();
  if (StatusTxCol > 0) {
    BumpCell(StatusTxCol);
    StatusTick();
  }
  if (OnLine) {
    // PaceLimit characters go out freely, then the next one waits for an empty buffer, which sets
    // the count back to 0. With a limit of 0 every character waits first.
    if (PaceCount < PaceLimit)
      ++PaceCount;
    else
      WaitTxEmpty(true);
    FossilSend(PortInUse, static_cast<char>(c));
    if (LocalEcho) EchoSent(c);
  } else {
    ShowLocal(c);
    if (CaptureOpen) TxWrite(CaptureFile, std::string_view(reinterpret_cast<char*>(&c), 1));
  }
}

void LinePutBlock(const unsigned char* p, std::size_t n) {
  if (!OnLine) {
    // The status line is looked after once for the block: its clock must not be read per byte.
    const int col = StatusTxCol;
    // A column of 0 makes LinePutChar skip both the counter and StatusTick.
    StatusTxCol = 0;
    for (std::size_t i = 0; i < n; ++i) LinePutChar(p[i]);
    StatusTxCol = col;
    if (col > 0 && n > 0) {
      // Adding n modulo 256 ends at the same mark as n single steps: 300 bytes raise it by 44.
      con::PutChar(1, col, static_cast<std::uint8_t>(con::CharAt(1, col) + n));
      StatusTick();
    }
    return;
  }
  if (n == 0) return;
  if (!LocalEcho) ConsolePoll();
  if (StatusTxCol > 0) {
    con::PutChar(1, StatusTxCol, static_cast<std::uint8_t>(con::CharAt(1, StatusTxCol) + n));
    StatusTick();
  }
  // Paced as single bytes are, but a wait for the empty buffer comes before a piece that would
  // pass the limit rather than in its middle: the buffer never holds more than one byte would.
  const std::size_t piece = std::max<std::size_t>(PaceLimit, 1);
  for (std::size_t i = 0; i < n;) {
    std::size_t k = std::min(n - i, piece);
    // With a limit of 10, a count of 7 and 25 bytes to send, 7 + 10 passes the limit, so the wait
    // comes first and the count restarts at 0. Pieces of 10, 10 and 5 follow, each after a wait,
    // and the count ends at 5.
    if (PaceCount + k > PaceLimit) WaitTxEmpty(true);
    // The cap matters for a limit of 0, where pieces are one byte long: the count stays 0 and
    // every byte waits.
    PaceCount = static_cast<std::uint16_t>(std::min<std::size_t>(PaceCount + k, PaceLimit));
    FossilSendBlock(PortInUse, p + i, k);
    if (LocalEcho)
      for (std::size_t j = i; j < i + k; ++j) EchoSent(p[j]);
    i += k;
  }
}

void LinePutString(const Text& s) {
  for (char c : s) {
    // CarrierOk changes only in a carrier check, which output reaches through the pacing wait. A
    // lost carrier can therefore go unnoticed until the next wait. Offline the flag does not
    // count.
    if (!CarrierOk && OnLine) break;
    LinePutChar(static_cast<unsigned char>(c));
  }
}

bool ConsoleKeyWaiting() { return MacroIndex > 0 || KeyboardWaiting(); }

bool LineCharReady() {
  if (OnLine) {
    if (LocalEcho && ConsoleKeyWaiting()) return true;
    // Asking for input also supervises the carrier, so a loop that waits on this function notices
    // a lost call and can end it from here.
    return CarrierCheck(false);
  }
  return ConsoleKeyWaiting();
}

unsigned char LineGetChar() {
  // With the echo on, the sysop may type into the caller's dialogue, and his keys go first. The
  // result can be 0 when the key was a request or had no meaning, so callers must accept it.
  if (OnLine && LocalEcho && ConsoleKeyWaiting()) return ConsoleReadKey();
  while (!LineCharReady()) ReleaseSlice();
  unsigned char c;
  if (OnLine && !(LocalEcho && ConsoleKeyWaiting()))
    c = static_cast<unsigned char>(FossilReceive(PortInUse));
  else
    c = ConsoleReadKey();
  if (StatusRxCol > 0) BumpCell(StatusRxCol);
  return c;
}

void LinePurgeInput() {
  if (OnLine) {
    // Online only the port is emptied. Offline the waiting keys are read through ConsoleReadKey,
    // so requests among them still take effect.
    FossilPurgeIn(PortInUse);
    return;
  }
  while (KeyboardWaiting()) ConsoleReadKey();
}

void PurgeAllInputs() {
  // Both ports are emptied whether or not a caller is connected, each only if it is configured.
  if (!KeinModem && CurModem != nullptr) FossilPurgeIn(FossilPort);
  if (DirectLogin && DirectPortNr != kNoDirectPort) FossilPurgeIn(DirectPortNr);
}

bool CarrierCheck(bool wantRoom) {
  // Refreshes Dcd, DataReady, TxRoom and TxEmpty, on which everything below and the callers rely.
  FossilStatus(PortInUse);
  if (IsDirectPort(PortInUse)) {
    if (DirectDCDignore) {
      Dcd = true;
    } else if (InCall && !Dcd && !DirectCarrierReported) {
      DirectCarrierReported = true;
      CarrierOk = false;
      AnrufAbbruch("cld");
    }
  } else if (InCall && !Dcd) {
    // A carrier may drop for a moment on a noisy line: it must be back within two seconds and
    // then stay for two more; five unstable passes end the call.
    for (int pass = 1;; ++pass) {
      for (int i = 0; i < kCarrierChecks && !Dcd; ++i) {
        TickDelay(kCarrierStepMs);
        FossilStatus(PortInUse);
      }
      if (!Dcd) {
        // Cleared before AnrufAbbruch runs, so that a LinePutString started from there finds the
        // carrier gone.
        CarrierOk = false;
        AnrufAbbruch("cl1");
        break;
      }
      bool stable = true;
      // Four more looks, half a second apart; one without carrier makes the pass unstable. A pass
      // lasts up to four seconds, so a flickering line is given about twenty before "cl2".
      for (int i = 0; i < kCarrierChecks && stable; ++i) {
        TickDelay(kCarrierStepMs);
        FossilStatus(PortInUse);
        stable = Dcd;
      }
      if (stable) break;
      if (pass >= kCarrierPasses) {
        CarrierOk = false;
        AnrufAbbruch("cl2");
        break;
      }
    }
  }
  // Also takes the flag back to true after a carrier that recovered, and follows Dcd outside a
  // call.
  CarrierOk = Dcd;
  return wantRoom ? TxRoom : DataReady;
}

void WaitTxEmpty(bool withCarrier) {
  // With the ports closed nothing can drain; PaceCount keeps its value.
  if (!LineActive) return;
  std::uint32_t start = BiosTicks();
  bool wokeUp = false;
  for (;;) {
    bool done;
    if (withCarrier) {
      bool room = CarrierCheck(true);
      // TxEmpty must be read after CarrierCheck, which refreshes it.
      done = room && TxEmpty;
    } else {
      FossilStatus(PortInUse);
      done = TxEmpty;
    }
    if (done) break;
    auto waited = static_cast<std::int32_t>(TicksSince(start));
    if (waited >= kBlockedTicks) Fatal(81);
    if (waited >= kWakeupTicks && !wokeUp) {
      // One attempt to revive the port per wait, after about a minute; if the buffer is still not
      // empty after about two, the program stops.
      wokeUp = true;
      Wakeup(81);
    }
    ReleaseSlice();
  }
  PaceCount = 0;
}

// --- Deadline ---

void SetTimeout(std::int32_t seconds) {
  std::int32_t now = Now();
  // At 18.2 ticks a second, rounded: 60 seconds give (10920 + 5) / 10 = 1092 ticks. Zero or less
  // still leaves two ticks.
  LineDeadline = seconds <= 0 ? now + 2 : now + (seconds * 182 + 5) / 10;
  ShowTimeoutMarks(false, now);
}

bool TimedOut() {
  std::int32_t now = Now();
  // The BIOS count restarts at midnight. With 1573040 ticks a day, a deadline set at 1573000 for
  // 1092 ticks is 1574092; at tick 10 of the new day it becomes 1052, which leaves the correct
  // 1042.
  if (LineDeadline - now > kMidnightSlack) LineDeadline -= static_cast<std::int32_t>(kTicksPerDay);
  bool passed = now >= LineDeadline;
  ShowTimeoutMarks(passed, now);
  return passed;
}

// --- Local echo ---

void LocalEchoPause() {
  // Pause and resume must come in pairs without nesting: a second pause would remember the echo as
  // off.
  EchoSaved = LocalEcho;
  EchoOff();
}

void LocalEchoResume() {
  if (EchoSaved) EchoOn();
}

void Wakeup(int code) {
  if (!ModemPortWakeup) return;
  TxWrite(CallLogText, " Wakeup(" + IntToStr(PortInUse) + "," + IntToStr(code) + ") ");
  bool direct = IsDirectPort(PortInUse);
  FossilClose(PortInUse);
  if (!FossilOpen(PortInUse)) Fatal(83);
  if (!FixedBaudRate) FossilSetLine(PortInUse, direct ? DirectBaud : MaxBaud);
  // The port was opened anew, so flow control and the break check are set again along with the
  // rate.
  FossilFlowCtl(PortInUse, false, direct ? DirectRtsCts : true, false, false);
  FossilCtrlCK(PortInUse, false, false);
  if (direct) FossilWatchdog(PortInUse, false);
}

// --- Direct terminal ---

void DirectPortSend(const Text& s) {
  if (DirectPortNr == kNoDirectPort || !DirectActive) return;
  SendDirect(s);
}

void DirectPoll() {
  if (!LineActive || !DirectActive || DirectPortNr == kNoDirectPort) return;
  // During its own call the direct terminal's input belongs to the caller.
  if (InCall && PortInUse == DirectPortNr) return;
  for (;;) {
    FossilStatus(DirectPortNr);
    if (!DataReady) break;
    char c = FossilReceive(DirectPortNr);
    // Keeps the newest 40 characters, so a trigger longer than that can never be found.
    if (DirectBuffer.size() >= kDirectBufferMax) DirectBuffer.erase(0, 1);
    DirectBuffer.push_back(c);
    if (DirectModemSim) FossilSend(DirectPortNr, c);
  }
  bool reacted = true;
  // One reaction per poll, in this order: with ring and chat both in the buffer, the ring wins and
  // the rest is thrown away.
  if (Holds(DirectBuffer, DirectRing)) {
    if (InCall && DirectModemSim) {
      SendDirect("\r\nBUSY\r\n");
    } else {
      DirectCall = true;
      SendDirect(DirectAnswer);
      if (DirectModemSim) FossilDtr(DirectPortNr, true);
    }
  } else if (Holds(DirectBuffer, DirectLog)) {
    SendDirect(ScreenCopy());
  } else if (Holds(DirectBuffer, DirectTime)) {
    SendDirect("\r\n" + NowText() + "\r\n");
  } else if (Holds(DirectBuffer, DirectChat)) {
    SendDirect("\r\nChat-Aufforderung erkannt\r\n");
    if (TauschModus) {
      SendDirect("\r\nChat nicht möglich - AutoTausch\r\n"_cp);
    } else {
      ChatRequest = true;
      DirectChatRequest = true;
    }
  } else if (DirectModemSim && UpCaseStr(DirectBuffer).find("AT") != Text::npos &&
             DirectBuffer.find('\r') != Text::npos) {
    SendDirect("\r\nOK\r\n");
  } else {
    reacted = false;
    // A finished line without a trigger is forgotten; an unfinished one stays, so that a trigger
    // may arrive over several polls.
    if (DirectBuffer.find('\r') != Text::npos) DirectBuffer.clear();
  }
  if (reacted) {
    // Both the buffer and input still waiting go, or the same trigger would fire again at the next
    // poll.
    DirectBuffer.clear();
    FossilPurgeIn(DirectPortNr);
  }
}

// --- Console ---

unsigned char ConsoleReadKey() {
  if (DirectPollable()) DirectPoll();
  unsigned char result = 0;
  for (;;) {
    // A playing macro comes before the keyboard and the channel, and its characters pass through
    // Request like typed ones.
    int k = MacroChar();
    if (k < 0) {
      KeySource src;
      while ((k = NextRawKey(src)) < 0) ReleaseSlice();
      if (k == platform::kCtlInterrupt) {
        // Ctrl-Break stops the box where the sysop asked for it; otherwise it is an orderly exit.
        if (CheckBreak) EndProgram(255);
        LegalExitRequest = true;
        result = 0;
        break;
      }
      if (k == 0) {
        bool idle = MacroIndex == 0;
        result = ExtendedKey(ExtendedCode(src));
        if (result != 0) result = Request(result);
        // Starting a macro gives no character of its own, so the loop goes round once more to
        // fetch one instead of returning 0.
        if (idle && MacroIndex > 0) continue;  // a macro has just started: its first character
        break;
      }
    }
    result = Request(static_cast<unsigned char>(k));
    break;
  }
  if (DirectPollable()) DirectPoll();
  return result;
}

void ConsolePoll() {
  while (KeyboardWaiting()) ConsoleReadKey();
  // Needed even after the loop, which does nothing when no key waits. Keys read there are
  // discarded, only their requests and switches remain.
  if (DirectPollable()) DirectPoll();
}

void ModemEchoChar(unsigned char c, std::uint8_t attr) {
  int port = ModemNr > 0 ? ModemNr : 1;
  // Port 1 writes to row 2, port 2 to row 3, matching the rows that RawCharInit keeps free above
  // the window.
  int row = 1 + port;
  if (row > con::kScreenRows) return;
  std::uint8_t& col = ModemEchoColumn[port];
  // In the screen's character set these codes are a left and a down arrow.
  unsigned char shown = c == '\r' ? 0x1B : c == '\n' ? 0x19 : c;
  con::PutCell(row, col + 1, shown, attr);
  // The stored column counts from 0 while the screen counts from 1. After the last column it
  // returns to 0, and the mark written next shows where the following character will go.
  col = static_cast<std::uint8_t>((col + 1) % con::kScreenCols);
  con::PutCell(row, col + 1, 0x04, 0x8F);
}

void StatusFieldsInit() {
  StatusRxCol = AddStatusField('<', 1);
  StatusTxCol = AddStatusField('>', 1);
  StatusTimeoutCol = AddStatusField('T', 1);
  // Two cells, because ShowTimeoutMarks writes a high and a low byte.
  StatusRestCol = AddStatusField('C', 2);
  StatusPortCol = AddStatusField('M', 1);
}

void ShowPortField(unsigned char c) {
  if (StatusPortCol > 0) con::PutChar(1, StatusPortCol, c);
}

// --- Start and end ---

void ClearConsoleRequests() {
  LocalLoginRequest = DosShellRequest = LegalExitRequest = ChatRequest = BreakInRequest =
      CallCheckRequest = DirectChatRequest = false;
}

void RawCharInit() {
  // Must come before the reset, which would otherwise overwrite CaptureFile and CaptureOpen while
  // the file is still open.
  CaptureClose();
  gRaw = RawState{};
  ImmerSpannenAktiv = ImmerSpannen;
  EchoSkip = 0;

  Text sock;
  ConfigString(sock, 79, "ConsoleSocket", "quor.ctl");
  sock = Trim(sock);
  if (!sock.empty()) {
    std::string dir = platform::BoxFolder();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // A relative name is placed in the box folder; one that starts with a slash is used unchanged.
    std::string path = sock[0] == '/' ? sock : dir + sock;
    std::string err;
    // A channel that cannot be opened is reported, and the start goes on without it.
    if (!platform::CtlChanOpen(path, err)) ConfigMessage("ConsoleSocket: " + Utf8ToCp437(err));
  }
  platform::InstallRequestSignals();
  int fd = con::ConsoleKeyFd();
  if (fd >= 0) platform::RegisterWait(fd, platform::kWaitRead, ConsoleKeyReady, nullptr);
  // Only after the reset, which sets the field columns to 0.
  StatusFieldsInit();
  // One response line per modem port above the scrolling window.
  WindowTop = KeinModem ? 2 : 2 + ModemPorts;
  DrawStatusLine();
}

void RawCharExit() {
  CaptureClose();
  platform::CtlChanClose();
  platform::RemoveRequestSignals();
  int fd = con::ConsoleKeyFd();
  // Undoes the watch from RawCharInit under the same condition.
  if (fd >= 0) platform::UnregisterWait(fd);
}

void RawInit() {
  // First, because its reset would wipe whatever ModemUnitInit had already stored in this layer.
  RawCharInit();
  ModemUnitInit();
}

}  // namespace quor

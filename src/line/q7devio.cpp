#include "line/q7devio.h"

#include <cstdio>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7fossil.h"
#include "line/q7modcfg.h"
#include "line/q7modem.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "platform/console.h"

namespace quor {

namespace {

// The module's whole state; DevioUnitInit starts it afresh.
struct DevioState {
  std::uint8_t PageLength = 25;
  std::uint8_t UserPageLength = 25;
  std::uint16_t LineDelay = 0;
  std::uint16_t PendingDelay = 0;
  std::uint8_t CursorState = 0;
  std::uint8_t CursorColumn = 0;
  std::uint8_t LineCount = 0;
  std::uint8_t LineHasText = 0;
  std::uint16_t EchoSkip = 0;
  std::int32_t BellCount = 0;

  tTypeAhead TypeAhead{};
  std::uint8_t XoffState = 0, XoffCount = 0;
  std::int32_t LastRxTick = 0, LastXoffTick = 0;
  std::uint8_t WaitingForKey = 0;
  std::uint8_t PollBusy = 0;
  std::int32_t LastPollTick = 0;
  std::uint8_t TimeoutWarned = 0;
  std::int32_t LastOnlineCheck = 0;
  std::uint8_t OnlineWarned6 = 0, OnlineWarned2 = 0;
  std::uint8_t AbortFlag = 0, BreakFlag = 0;

  bool FlushCallInfo = false;
  std::uint16_t CharWaitTimeOut = 110;
  bool PagingMitESC = false;

  std::int16_t HartesLimit = 100;
  std::int16_t ZeitLimit = 0;
  Text EventText;
  std::uint8_t TimeWarned = 0;
  std::uint8_t ProtInput = 0;
  std::uint8_t ChatLaeuft = 0;
  bool ChatZeitAnrechnen = false;

  TextDev CallLogFile;
  tAnrufEndeProc AnrufEndeProc = DefaultAnrufEnde;
};
DevioState gDevio;

}  // namespace

std::uint8_t& PageLength = gDevio.PageLength;
std::uint8_t& UserPageLength = gDevio.UserPageLength;
std::uint16_t& LineDelay = gDevio.LineDelay;
std::uint16_t& PendingDelay = gDevio.PendingDelay;
std::uint8_t& CursorState = gDevio.CursorState;
std::uint8_t& CursorColumn = gDevio.CursorColumn;
std::uint8_t& LineCount = gDevio.LineCount;
std::uint8_t& LineHasText = gDevio.LineHasText;
std::uint16_t& EchoSkip = gDevio.EchoSkip;
std::int32_t& BellCount = gDevio.BellCount;

tTypeAhead& TypeAhead = gDevio.TypeAhead;
std::uint8_t& XoffState = gDevio.XoffState;
std::uint8_t& XoffCount = gDevio.XoffCount;
std::int32_t& LastRxTick = gDevio.LastRxTick;
std::int32_t& LastXoffTick = gDevio.LastXoffTick;
std::uint8_t& WaitingForKey = gDevio.WaitingForKey;
std::uint8_t& PollBusy = gDevio.PollBusy;
std::int32_t& LastPollTick = gDevio.LastPollTick;
std::uint8_t& TimeoutWarned = gDevio.TimeoutWarned;
std::int32_t& LastOnlineCheck = gDevio.LastOnlineCheck;
std::uint8_t& OnlineWarned6 = gDevio.OnlineWarned6;
std::uint8_t& OnlineWarned2 = gDevio.OnlineWarned2;
std::uint8_t& AbortFlag = gDevio.AbortFlag;
std::uint8_t& BreakFlag = gDevio.BreakFlag;

bool& FlushCallInfo = gDevio.FlushCallInfo;
std::uint16_t& CharWaitTimeOut = gDevio.CharWaitTimeOut;
bool& PagingMitESC = gDevio.PagingMitESC;

std::int16_t& HartesLimit = gDevio.HartesLimit;
std::int16_t& ZeitLimit = gDevio.ZeitLimit;
Text& EventText = gDevio.EventText;
std::uint8_t& TimeWarned = gDevio.TimeWarned;
std::uint8_t& ProtInput = gDevio.ProtInput;
std::uint8_t& ChatLaeuft = gDevio.ChatLaeuft;
bool& ChatZeitAnrechnen = gDevio.ChatZeitAnrechnen;

TextDev& CallLogFile = gDevio.CallLogFile;
tAnrufEndeProc& AnrufEndeProc = gDevio.AnrufEndeProc;

namespace {

constexpr int kXonLimit = 50;   // XOFF at 50 free places or fewer, XON at 50 held or fewer
constexpr int kMaxXoff = 10;    // XOFF per stretch
constexpr std::uint32_t kOnlineCheckTicks = 50;

// Output modes.
constexpr int kModeLine = 0, kModeLocalEmu = 1, kModeLocalPlain = 2;

int OutputMode() {
  if (OnLine) return kModeLine;
  return EmulationAktiv ? kModeLocalEmu : kModeLocalPlain;
}

std::int32_t Now() { return static_cast<std::int32_t>(BiosTicks()); }
std::uint32_t Since(std::int32_t tick) { return TicksSince(static_cast<std::uint32_t>(tick)); }

int Held() { return static_cast<std::uint8_t>(TypeAhead.wr - TypeAhead.rd); }
int FreePlaces() { return static_cast<std::uint8_t>(TypeAhead.rd - TypeAhead.wr - 1); }

void SendRaw(unsigned char c) { LinePutChar(c); }
void SendText(const Text& s) {
  for (char c : s) LinePutChar(static_cast<unsigned char>(c));
}

// Resets a flag on every way out, the end of a call included.
struct FlagGuard {
  std::uint8_t& flag;
  ~FlagGuard() { flag = 0; }
};

bool OnlineCheckAllowed() { return !TauschModus && !(ChatLaeuft && ChatZeitAnrechnen); }

// --- The local-screen half of the control codes ---------------------------------------------

// Local screen action of code c: the column of a local call with an emulation (echo false) or of
// the local echo (echo true).
void LocalAction(unsigned char c, bool echo) {
  switch (c) {
    case 16:
      if (echo) LocalScreenCode(17);
      else LocalScreenCode(16);
      break;
    case 20:
      if (!echo) LocalScreenCode(20);
      break;
    case 28:
      if (echo) LocalScreenCode(23);
      break;
    case 29:
      if (echo) LocalScreenCode(24);
      break;
    case 30:
      break;
    default:
      LocalScreenCode(c);
      break;
  }
}

bool CodeOwesDelay(unsigned char c) {
  return c == 16 || c == 17 || c == 18 || c == 26 || c == 27;
}

// --- Input -----------------------------------------------------------------------------------

void TypeAheadStore(unsigned char c) {
  LastRxTick = Now();
  const int f = FreePlaces();
  if (f > 0) TypeAhead.buf[TypeAhead.wr++] = c;
  if (f <= kXonLimit) {
    if (XoffCount < kMaxXoff && Now() != LastXoffTick) {
      if (OnLine) SendRaw(ctl::XOFF);
      LastXoffTick = Now();
      ++XoffCount;
    }
    XoffState = 1;
  }
}

// The XON rule; idle: called from IdleStep, where a wait gives the time slice back.
void XonRule(bool idle) {
  if (!XoffState && Since(LastRxTick) <= XonPause) {
    if (idle) ReleaseSlice();
    return;
  }
  if (Held() <= kXonLimit && !LineCharReady()) {
    if (OnLine && (XoffState || XonPause > 0)) SendRaw(ctl::XON);
    LastRxTick = Now();
    XoffState = 0;
    XoffCount = 0;
  } else if (Held() > kXonLimit && idle) {
    ReleaseSlice();
  }
}

unsigned char TypeAheadTake() {
  unsigned char c = 0;
  if (Held() > 0) c = TypeAhead.buf[TypeAhead.rd++];
  XonRule(false);
  return c;
}

void ArmInputTimeout() {
  TimeoutWarned = 0;
  SetTimeout(CharWaitTimeOut);
}

// ^S: output pauses until ^Q, ^C or ^X; the key that ends the pause (0 for ^Q).
unsigned char OutputPause() {
  ArmInputTimeout();
  for (;;) {
    while (!LineCharReady()) IdleStep();
    const auto c = static_cast<unsigned char>(LineGetChar());
    if (c == ctl::CtrlQ) return 0;
    if (c == ctl::CtrlC || c == ctl::CtrlX) return c;
    CallerOutChar(ctl::BEL);
    ArmInputTimeout();
  }
}

void LineRxChar() {
  auto c = static_cast<unsigned char>(LineGetChar());
  if (!WaitingForKey) {
    if (c == ctl::CtrlS) c = OutputPause();
    if (c == ctl::CtrlX) {
      BreakFlag = 1;
      AbortFlag = 1;
      InputPurge();
      PollBusy = 1;  // the poll that got here still runs
      c = 0;
    } else if (c == ctl::CtrlC) {
      BreakFlag = 1;
      c = 0;
    }
  }
  if (c != 0 && c != 255) TypeAheadStore(c);
}

void PollLine() {
  if ((PendingDelay == 0 && Now() == LastPollTick && !WaitingForKey) || PollBusy) return;
  PollBusy = 1;
  FlagGuard guard{PollBusy};
  if (OnlineCheckAllowed()) OnlineTimeCheck();
  while (LineCharReady() && FreePlaces() > 0) LineRxChar();
  PollBusy = 0;
  LastPollTick = Now();
}

// --- The devices -----------------------------------------------------------------------------

bool CallerWrite(TextDev&, std::string_view bytes) {
  for (char c : bytes) CallerOutChar(static_cast<unsigned char>(c));
  return true;
}
bool CallerLineEnd(TextDev& d) { return CallerWrite(d, "\r\n"); }
bool CallerClose(TextDev&) { return true; }

void InstallCallerDevice() {
  TxInstall(CallerText, "caller", {CallerWrite, CallerLineEnd, nullptr, CallerClose});
}

bool OpenCallLogFile() {
  if (CallLogFile.isOpen) return true;
  return TxOpenAppend(CallLogFile, LogPath + "QCall.Log");
}

bool LogWrite(TextDev& d, std::string_view bytes) {
  if (!ScreenSaved) TxWrite(LocalText, bytes);
  bool ok = OpenCallLogFile() && CallLogFile.write(CallLogFile, bytes);
  if (ok && FlushCallInfo && !bytes.empty() && bytes.back() == ctl::LF)
    ok = CallLogFile.flush(CallLogFile);
  if (!ok) d.ioError = CallLogFile.ioError;
  return ok;
}
bool LogLineEnd(TextDev& d) { return LogWrite(d, "\r\n"); }
bool LogFlush(TextDev&) {
  return !CallLogFile.isOpen || !CallLogFile.flush || CallLogFile.flush(CallLogFile);
}
bool LogClose(TextDev&) {
  TxClose(CallLogFile);
  return true;
}

void InstallCallLogDevice() {
  TxInstall(CallLogText, "calllog", {LogWrite, LogLineEnd, LogFlush, LogClose});
  OpenCallLogFile();
}

}  // namespace

// --- The local screen --------------------------------------------------------------------------

namespace {

namespace con = platform;

// Row range of the window and the cell attribute of a blank.
void BlankRow(int row, std::uint8_t attr) {
  for (int col = 1; col <= con::kScreenCols; ++col) con::PutCell(row, col, ' ', attr);
}

void CopyRow(int from, int to) {
  for (int col = 1; col <= con::kScreenCols; ++col)
    con::PutCell(to, col, con::CharAt(from, col), con::AttrAt(from, col));
}

}  // namespace

void LocalScreenCode(unsigned char code) {
  const int top = con::WindowTopRow(), bottom = con::WindowBottomRow();
  const int x = con::WhereX(), y = con::WhereY();
  switch (code) {
    case 16:
      con::ClrEol();
      for (int row = y + 1; row <= bottom; ++row) BlankRow(row, con::TextAttr());
      break;
    case 17:
      con::ClrEol();
      break;
    case 18:
      con::ClrScr();
      break;
    case 19:
      if (y > top) con::GotoXY(x, y - 1);
      break;
    case 20:
      if (y < bottom) con::GotoXY(x, y + 1);
      break;
    case 21:
      if (x > 1) con::GotoXY(x - 1, y);
      break;
    case 22:
      if (x < con::kScreenCols) con::GotoXY(x + 1, y);
      break;
    case 23:
      con::SetTextAttr(con::TextAttr() | 0x08);
      break;
    case 24:
      con::SetTextAttr(con::TextAttr() & ~0x08);
      break;
    case 26:
      for (int row = bottom; row > y; --row) CopyRow(row - 1, row);
      BlankRow(y, con::TextAttr());
      break;
    case 27:
      for (int row = y; row < bottom; ++row) CopyRow(row + 1, row);
      BlankRow(bottom, con::TextAttr());
      break;
    default:
      break;
  }
}

// Caller rows count from the top of the window.
void LocalCursorTo(std::uint8_t column, std::uint8_t row) {
  const int top = con::WindowTopRow(), bottom = con::WindowBottomRow();
  int y = top + (row > 0 ? row - 1 : 0);
  if (y > bottom) y = bottom;
  int x = column < 1 ? 1 : column > con::kScreenCols ? con::kScreenCols : column;
  con::GotoXY(x, y);
}

// --- The end of a call -------------------------------------------------------------------------

void DefaultAnrufEnde(const Text& reason, std::uint8_t) {
  const std::string msg =
      Cp437ToUtf8("Fehler bei der QUOR-Initialisierung: " + reason + ". Hilfe!!") + "\n";
  std::fputs(msg.c_str(), stdout);
  std::fflush(stdout);
  Fatal(88);
}

void AnrufAbbruch(const Text& reason, std::uint8_t keepRunning) {
  LineDeadline = -1;
  CarrierOk = false;
  Dcd = false;
  Aufgelegt = true;
  DtrForCalls(false);
  AnrufEndeProc(reason.substr(0, 255), keepRunning);
}

// --- The output interpreter --------------------------------------------------------------------

void CallerOutChar(unsigned char c) {
  PollLine();
  const int mode = OutputMode();
  if (PendingDelay > 0 && mode != kModeLocalEmu) TickDelay(PendingDelay);
  PendingDelay = 0;

  if (CursorState == 1) {
    CursorColumn = c;
    CursorState = 2;
  } else if (CursorState == 2) {
    if (mode == kModeLocalEmu) LocalCursorTo(CursorColumn, c);
    else SendText(CursorSequence(CursorColumn, c));
    CursorState = 0;
  } else if (c == ctl::BEL) {
    SendRaw(c);
    PendingDelay = static_cast<std::uint16_t>(2 * LineDelay);
    ++BellCount;
  } else if (c == ctl::LF) {
    SendRaw(c);
    PendingDelay = LineDelay;
    if (LineHasText) ++LineCount;
    if (PageLength > 0 && LineCount >= PageLength - 1) PagingPrompt();
  } else if (c >= kFirstTermCode && c <= kLastTermCode) {
    if (c == 18 && LineCount > 0 && PageLength > 0) PagingPrompt();
    if (c == 25) {
      CursorState = 1;
    } else if (mode == kModeLocalEmu) {
      LocalAction(c, false);
    } else {
      const Text& seq = TermCode(EmulationNr, c);
      if (LocalEcho) {
        LocalAction(c, true);
        EchoSkip = static_cast<std::uint16_t>(EchoSkip + seq.size());
      }
      SendText(seq);
    }
    if (CodeOwesDelay(c)) PendingDelay = LineDelay;
  } else if (auto i = Umlaute437.find(static_cast<char>(c)); i != Text::npos) {
    LineHasText = 1;
    SendRaw(static_cast<unsigned char>(UmlautCodes[UmlautSatz & 7][i]));
    if (UmlautSatz == 0) SendRaw(static_cast<unsigned char>(UmlautTranslit[i][1]));
  } else {
    if (c > 32) LineHasText = 1;
    SendRaw(c);
  }
  PollLine();
}

// --- Keys ----------------------------------------------------------------------------------------

bool CallerKeyPressed() {
  PollLine();
  return Held() > 0;
}

unsigned char CallerReadKey() {
  PendingDelay = 0;
  LineCount = 0;
  LineHasText = 0;
  WaitingForKey = 1;
  ArmInputTimeout();
  while (!CallerKeyPressed()) IdleStep();
  WaitingForKey = 0;
  unsigned char c = TypeAheadTake();
  if (c == ctl::DEL) c = ctl::BS;
  if (UmlautSatz != 0) {
    const auto i = UmlautCodes[UmlautSatz & 7].find(static_cast<char>(c));
    if (i != Text::npos) c = static_cast<unsigned char>(Umlaute437[i]);
  }
  return c;
}

void InputPurge() {
  TypeAhead.rd = TypeAhead.wr = 0;
  XoffState = 0;
  XoffCount = 0;
  LinePurgeInput();
  if (ProtInput || ProtInputText.isOpen) TxClose(ProtInputText);
  ProtInput = 0;
  WaitingForKey = 0;
  PollBusy = 0;
}

void IdleStep() {
  if (OnlineCheckAllowed()) OnlineTimeCheck();
  XonRule(true);
  if (!TimedOut()) return;
  if (!TimeoutWarned) {
    TimeoutWarned = 1;
    TxWrite(CallerText, "\a\a\a");
    SetTimeout(10);
    return;
  }
  TxWriteLn(CallerText);
  TxWriteLn(CallerText);
  TxWrite(CallerText, "Time-Out");
  TxWriteLn(CallerText);
  TxWriteLn(CallerText);
  AnrufAbbruch("to", 0);
}

// --- Paging ----------------------------------------------------------------------------------------

void PagingReset() {
  PendingDelay = 0;
  CursorState = 0;
  LineCount = 0;
  LineHasText = 0;
  PageLength = UserPageLength;
}

void PagingPrompt() {
  if (CaptureOpen || ProtInput) {
    LineCount = 0;
    return;
  }
  TxWrite(CallerText, PagingMitESC ? "- Weiter mit Leertaste <ESC=Abbruch> -"
                                   : "- Weiter mit Leertaste -");
  for (;;) {
    const unsigned char k = UpCaseChar(CallerReadKey());
    if (k == ctl::CtrlC) {
      BreakFlag = 1;
      break;
    }
    if (k == ctl::CtrlX || k == ctl::ESC) {
      AbortFlag = 1;
      BreakFlag = 1;
      break;
    }
    if (k == ' ' || k == 'N' || k == ctl::CR) break;
    CallerOutChar(ctl::BEL);
    InputPurge();
  }
  if (EmulationAktiv) {
    CallerOutChar(ctl::CR);
    CallerOutChar(17);
  } else {
    TxWriteLn(CallerText);
  }
}

void NeedLines(int n) {
  if (PageLength > n && PageLength - LineCount < n) PagingPrompt();
}

void LocalBeep(int, int durationMs) {
  platform::Beep();
  // The wait is the tone's: without a terminal there is none (a command-line exchange would
  // otherwise wait at its end for a tone nobody hears).
  if (durationMs > 0 && !platform::ConsoleWithoutSpeaker()) TickDelay(static_cast<std::uint16_t>(durationMs));
}

// --- On-line time --------------------------------------------------------------------------------

void OnlineTimeCheck() {
  if (Since(LastOnlineCheck) <= kOnlineCheckTicks) return;
  LastOnlineCheck = Now();
  const std::uint8_t savedPage = PageLength;
  struct Restore {
    std::uint8_t v;
    ~Restore() { PageLength = v; }
  } restore{savedPage};
  PageLength = 0;

  const Text elapsed = ElapsedText();
  const int m = StrToInt(elapsed.substr(0, elapsed.find(':')));
  const int e = HartesLimit, l = ZeitLimit;
  auto& t = CallerText;
  if (m >= e) {
    TxWriteLn(t);
    TxWrite(t, "Sie benutzen die QUOR schon über "_cp + CountText(m, "Minute", "n") + "!");
    TxWriteLn(t);
    TxWrite(t, "Folgendes muß jetzt dringend erledigt werden: "_cp + EventText + ".");
    TxWriteLn(t);
    TxWrite(t, "Ihr Anruf wird daher jetzt abgebrochen. Sorry.");
    TxWriteLn(t);
    TxWriteLn(t);
    AnrufAbbruch("Wurf", 0);
    return;
  }
  if ((m > e - 6 && !OnlineWarned6) || (m > e - 2 && !OnlineWarned2)) {
    OnlineWarned6 = 1;
    if (m > e - 2) OnlineWarned2 = 1;
    TxWriteLn(t);
    if (m >= l) {
      Text s = "Sie haben Ihre Onlinezeit";
      if (m > l) s += " bereits um " + CountText(m - l, "Minute", "n");
      TxWrite(t, s + " überzogen!"_cp);
      TxWriteLn(t);
    } else {
      TxWrite(t, "Ihnen steh" + Text(l - m == 1 ? "t" : "en") + " noch " +
                     CountText(l - m, "Minute", "n") + " zur Verfügung!"_cp);
      TxWriteLn(t);
      TimeWarned = 1;
    }
    TxWrite(t, "Spätestens in "_cp + CountText(e - m, "Minute", "n") + " wird Ihr Anruf beendet.\a");
    TxWriteLn(t);
  } else if (m < e - 6) {
    OnlineWarned6 = 0;
    OnlineWarned2 = 0;
  }
}

// --- Start -----------------------------------------------------------------------------------------

void DevioUnitInit() {
  InitModule("q7devio");
  if (CallerText.isOpen) TxClose(CallerText);
  if (CallLogText.isOpen) TxClose(CallLogText);
  TxClose(CallLogFile);  // a new start logs under the LogPath in force now
  gDevio = DevioState{};
  LastRxTick = LastOnlineCheck = Now();
  LastPollTick = LastXoffTick = -1;  // the first poll and the first XOFF may come at once
  FlushCallInfo = ConfigBoolean("FlushCallInfo", false);
  CharWaitTimeOut = ConfigWord("CharWaitTimeOut", 110);
  if (CharWaitTimeOut < 10) CharWaitTimeOut = 10;
  PagingReset();
  UmlautSatz = 2;
  InstallCallerDevice();
  InstallCallLogDevice();
}

}  // namespace quor

#include "base/q7video.h"

#include <cstring>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfile.h"

namespace quor {

Text StatusStack[kStatusDepthMax];
int StatusDepth = 0;
Text StatusLine(80, ' ');
int StatusFill = 1;
int WindowTop = 2;
tScreenSave ScreenSave{};
bool ScreenSaved = false;
std::uint8_t* VideoPtr = nullptr;
bool StatusZeileMitFlimmern = true;
bool CheckSnow = false;
bool UhrAnzeigen = true;
bool CheckFreeList = false;
std::int32_t MinFreeMem = 0x00FFFFFF;

namespace {

namespace pf = quor::platform;

struct GuardEntry {
  const Text* ref = nullptr;
  Text* copy = nullptr;
};
constexpr int kGuardMax = 10;
GuardEntry g_guard[kGuardMax];
int g_guardCount = 0;  // entries ever added; removed entries are not reused

std::uint32_t g_lastTick = 0, g_nextTick = 0;
bool g_firstRestore = true;

void PutChars(int row, int col, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) pf::PutChar(row, col + static_cast<int>(i), static_cast<std::uint8_t>(s[i]));
}

Text RightAligned(std::int64_t v, std::size_t width) {
  if (v > 9999999) v = 9999999;  // the field is 7 wide
  if (v < 0) v = 0;
  Text s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::int32_t LargestFree() {
  std::int64_t v = pf::DosMaxAvail();
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(v);
}

Text CallLogName() { return LogPath + "QCall.Log"; }

void Two(Text& s, int v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

void ClearGuards() {
  for (auto& e : g_guard) {
    delete e.copy;
    e = GuardEntry{};
  }
  g_guardCount = 0;
}

}  // namespace

void ShowStatusText(std::string_view text) {
  if (StatusFill <= 1 || !StatusZeileMitFlimmern) return;
  Text t(text.substr(0, kStatusTextLen));
  t.resize(kStatusTextLen, ' ');
  PutChars(1, kColStatusText, t);
}

void PushStatus(std::string_view text) {
  if (StatusDepth >= kStatusDepthMax) RangeError(StatusDepth + 1, 1, kStatusDepthMax);
  StatusStack[StatusDepth++] = Text(text.substr(0, kStatusTextLen));
  ShowStatusText(StatusStack[StatusDepth - 1]);
}

void PopStatus() {
  if (StatusDepth == 0) return;
  StatusStack[--StatusDepth].clear();
  ShowStatusText(StatusDepth > 0 ? std::string_view(StatusStack[StatusDepth - 1]) : std::string_view());
}

void ResetStatus() {
  for (auto& s : StatusStack) s.clear();
  StatusDepth = 0;
  PushStatus("** ganz außen **"_cp);
}

void WriteStatusStack() {
  Text line;
  for (int i = 0; i < StatusDepth; ++i) line += StatusStack[i] + " ";
  TxWriteLn(CallLogText, line);
}

int AddStatusField(char ch, int width) {
  int p = StatusFill;
  if (width < 0 || p + 2 + width > 80) return 0;
  StatusLine[p - 1] = ch;
  StatusLine[p] = ' ';
  StatusFill = p + 2 + width;
  StatusLine[StatusFill - 1] = static_cast<char>(179);
  ++StatusFill;
  return p + 2;
}

void DrawStatusLine() {
  if (StatusFill <= 1) return;
  pf::SetWindow(1, pf::kScreenRows);
  pf::PutString(1, 1, StatusLine, kStatusAttr);
  pf::SetTextAttr(0x07);
  pf::SetWindow(WindowTop, pf::kScreenRows);
  pf::GotoXY(1, WindowTop);
}

void PutScreenText(int row, int colOffset, std::string_view text) { PutChars(row, colOffset + 1, text); }

void WaitRetrace() {}  // no retrace to wait for on a terminal

void HeapGuardAdd(const Text& ref) {
  if (g_guardCount >= kGuardMax) RangeError(g_guardCount + 1, 1, kGuardMax);
  g_guard[g_guardCount].ref = &ref;
  g_guard[g_guardCount].copy = new Text(ref);
  ++g_guardCount;
}

void HeapGuardRemove(const Text& ref) {
  for (auto& e : g_guard)
    if (e.ref == &ref) {
      delete e.copy;
      e = GuardEntry{};
    }
}

void HeapGuardCheck() {
  for (auto& e : g_guard) {
    if (e.ref == nullptr || *e.ref == *e.copy) continue;
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "Heap zerstört: "_cp + *e.ref + " <> " + *e.copy);
    Fatal(204);
  }
}

void StatusTick() {
  std::uint32_t now = pf::BiosTickCount();
  if (!(now > g_nextTick || now < g_lastTick)) return;
  g_lastTick = now;
  g_nextTick = now + 18;
  if (UhrAnzeigen) {
    pf::LocalTime t = pf::LocalNow();
    Text s;
    Two(s, t.hour);
    s += ':';
    Two(s, t.minute);
    s += ':';
    Two(s, t.second);
    PutChars(1, kColClock, s);
  }
  HeapGuardCheck();
  std::int32_t free = LargestFree();
  if (free < MinFreeMem) MinFreeMem = free;
  if (StatusZeileMitFlimmern) {
    PutChars(1, kColMinFree, RightAligned(MinFreeMem, 7));
    PutChars(1, kColFree, RightAligned(free, 7));
  }
  pf::ConsoleFlush();
}

void SaveScreen() {
  if (ScreenSaved) return;
  TxFlush(CallLogText);
  std::int32_t size = 0;
  if (FileExists(CallLogName())) {
    RecFile f;
    IoFatal(OpenFile(f, CallLogName(), ModeReadDenyNone, 1));
    size = RecCount(f);
    IoFatal(CloseFile(f));
  }
  ScreenSave.LogSize = static_cast<std::uint32_t>(size);
  ScreenSave.CursorX = static_cast<std::uint8_t>(pf::WhereX() - 1);
  ScreenSave.CursorY = static_cast<std::uint8_t>(pf::WhereY() - 1);
  pf::SaveScreenImage(ScreenSave.Video);
  ScreenSaved = true;
}

void RestoreScreen() {
  int from = g_firstRestore ? 2 : 1;
  g_firstRestore = false;
  std::size_t off = static_cast<std::size_t>(from - 1) * pf::kScreenCols * 2;
  std::memcpy(pf::ScreenMemory() + off, ScreenSave.Video + off, pf::kScreenBytes - off);
  DrawStatusLine();
  pf::GotoXY(ScreenSave.CursorX + 1, ScreenSave.CursorY + 1);
  ReplayCallLog(static_cast<std::int32_t>(ScreenSave.LogSize.get()));
  ScreenSaved = false;
}

void ReplayCallLog(std::int32_t offset) {
  TxFlush(CallLogText);
  RecFile f;
  if (!OpenFile(f, CallLogName(), ModeReadDenyNone, 1)) return;
  std::int32_t size = RecCount(f);
  Text buf(4096, '\0');
  for (std::int32_t at = offset < 0 ? 0 : offset; at < size;) {
    std::int32_t got = 0;
    std::int32_t want = size - at < 4096 ? size - at : 4096;
    if (!ReadBlock(f, at, buf.data(), want, got) || got == 0) break;
    TxWrite(LocalText, std::string_view(buf.data(), static_cast<std::size_t>(got)));
    at += got;
  }
  CloseFile(f);
  TxFlush(LocalText);
}

void SaveScreenFile() {
  SaveScreen();
  IoFatal(WriteFileAtomic(QuorPath + "qVideo.Dat",
                          std::string_view(reinterpret_cast<const char*>(&ScreenSave), sizeof ScreenSave)));
}

void LoadScreenFile() {
  std::string bytes;
  bool ok = FileExists(QuorPath + "qVideo.Dat") && ReadWholeFile(QuorPath + "qVideo.Dat", bytes) &&
            bytes.size() >= sizeof(tScreenSave);
  if (ok) {
    std::memcpy(&ScreenSave, bytes.data(), sizeof ScreenSave);
    RestoreScreen();
  } else {
    pf::SetWindow(1, pf::kScreenRows);
    pf::SetTextAttr(0x07);
    pf::ClrScr();
    DrawStatusLine();
    ReplayCallLog(0);
  }
  ScreenSaved = false;
}

void VideoExit(int, bool orderly) {
  ClearGuards();
  pf::ConsoleStop(!orderly);
}

void InitVideo() {
  InitModule("q7video");
  AddExitProc(VideoExit);
  pf::ConsoleStart();
  pf::SetWindow(1, pf::kScreenRows);
  pf::SetTextAttr(0x07);
  pf::ClrScr();
  WindowTop = 2;
  StatusLine.assign(80, ' ');
  StatusFill = 1;
  DrawStatusLine();
  ScreenSave = tScreenSave{};
  ScreenSaved = false;
  g_firstRestore = true;
  VideoPtr = pf::ScreenMemory();
  ClearGuards();
  ResetStatus();
  MinFreeMem = 0x00FFFFFF;
  g_lastTick = g_nextTick = 0;
  CheckFreeList = ConfigBoolean("CheckFreeList", false);
  StatusZeileMitFlimmern = ConfigBoolean("StatusZeileMitFlimmern", true);
  CheckSnow = ConfigBoolean("CheckSnow", false);
  UhrAnzeigen = ConfigBoolean("UhrAnzeigen", true);
}

}  // namespace quor

/*
 * Runs the status line in the top row, saves and restores the screen, and watches registered texts
 * for unexpected changes. InitVideo has to run first, because it replaces the whole state and
 * starts the console. After that StatusTick, called again and again, repaints the clock and memory
 * figures and checks the guarded texts. A saved screen is a picture plus the length of the call
 * log at that moment; restoring copies the picture back and replays what the log has gained since.
 */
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

namespace {

namespace pf = quor::platform;

// Holds the address of a text it does not own and a copy to compare with. The text must stay alive
// until HeapGuardRemove or VideoExit clears the entry, because each check reads through the
// pointer.
struct GuardEntry {
  const Text* ref = nullptr;
  Text copy;
};
constexpr int kGuardMax = 10;

struct VideoState {
  Text statusStack[kStatusDepthMax];
  int statusDepth = 0;
  Text statusLine = Text(80, ' ');
  // The next free column, counted from 1. The value 1 means that no field exists yet, and then
  // neither the line nor the status text is drawn.
  int statusFill = 1;
  int windowTop = 2;
  tScreenSave screenSave{};
  bool screenSaved = false;
  std::uint8_t* videoPtr = nullptr;
  bool statusZeileMitFlimmern = true;
  bool checkSnow = false;
  bool uhrAnzeigen = true;
  bool checkFreeList = false;
  // A high start value that StatusTick only ever lowers.
  std::int32_t minFreeMem = 0x00FFFFFF;
  GuardEntry guard[kGuardMax];
  int guardCount = 0;  // entries ever added; removed entries are not reused
  std::uint32_t lastTick = 0, nextTick = 0;
  bool firstRestore = true;
};

VideoState g;

}  // namespace

// These names refer into g. InitVideo assigns new values to g but does not move it, so they stay
// bound.
Text (&StatusStack)[kStatusDepthMax] = g.statusStack;
int& StatusDepth = g.statusDepth;
Text& StatusLine = g.statusLine;
int& StatusFill = g.statusFill;
int& WindowTop = g.windowTop;
tScreenSave& ScreenSave = g.screenSave;
bool& ScreenSaved = g.screenSaved;
std::uint8_t*& VideoPtr = g.videoPtr;
bool& StatusZeileMitFlimmern = g.statusZeileMitFlimmern;
bool& CheckSnow = g.checkSnow;
bool& UhrAnzeigen = g.uhrAnzeigen;
bool& CheckFreeList = g.checkFreeList;
std::int32_t& MinFreeMem = g.minFreeMem;

namespace {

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
  // Cut to the largest 32-bit number, so that a big amount of memory does not turn negative.
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(v);
}

Text CallLogName() { return LogPath + "QCall.Log"; }

void Two(Text& s, int v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

}  // namespace

void ShowStatusText(std::string_view text) {
  if (StatusFill <= 1 || !StatusZeileMitFlimmern) return;
  Text t(text.substr(0, kStatusTextLen));
  // Filled with blanks to the full field, so a shorter text wipes out the longer one before it.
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
  // With the stack empty, an empty text blanks the field.
  ShowStatusText(StatusDepth > 0 ? std::string_view(StatusStack[StatusDepth - 1]) : std::string_view());
}

void ResetStatus() {
  for (auto& s : StatusStack) s.clear();
  StatusDepth = 0;
  // The stack therefore holds one entry after a reset, not none.
  PushStatus("** ganz außen **"_cp);
}

void WriteStatusStack() {
  Text line;
  for (int i = 0; i < StatusDepth; ++i) line += StatusStack[i] + " ";
  TxWriteLn(CallLogText, line);
}

int AddStatusField(char ch, int width) {
  int p = StatusFill;
  // The separator behind the field must still fit into column 80. Otherwise the result is 0 and
  // the line is unchanged.
  if (width < 0 || p + 2 + width > 80) return 0;
  StatusLine[p - 1] = ch;
  StatusLine[p] = ' ';
  // On an empty line with width 7, ch goes to column 1, a blank to column 2, the field takes 3 to
  // 9 and the separator 10. The next field starts at 11 and the caller gets 3. Only the text
  // changes here; DrawStatusLine shows it.
  StatusFill = p + 2 + width;
  StatusLine[StatusFill - 1] = static_cast<char>(179);
  ++StatusFill;
  return p + 2;
}

void DrawStatusLine() {
  if (StatusFill <= 1) return;
  // The window is opened to the full screen to reach row 1 and then narrowed again, which keeps
  // normal output below the status line. The cursor is moved too, so a caller that needs its old
  // place must set it afterwards.
  pf::SetWindow(1, pf::kScreenRows);
  pf::PutString(1, 1, StatusLine, kStatusAttr);
  pf::SetTextAttr(0x07);
  pf::SetWindow(WindowTop, pf::kScreenRows);
  pf::GotoXY(1, WindowTop);
}

void PutScreenText(int row, int colOffset, std::string_view text) { PutChars(row, colOffset + 1, text); }

void WaitRetrace() {}  // no retrace to wait for on a terminal

void HeapGuardAdd(const Text& ref) {
  for (auto& e : g.guard)
    if (e.ref == &ref) {  // guarded already: the text as it is now
      e.copy = ref;
      return;
    }
  if (g.guardCount >= kGuardMax) RangeError(g.guardCount + 1, 1, kGuardMax);
  g.guard[g.guardCount++] = GuardEntry{&ref, ref};
}

void HeapGuardRemove(const Text& ref) {
  for (auto& e : g.guard)
    if (e.ref == &ref) e = GuardEntry{};
}

void HeapGuardCheck() {
  for (auto& e : g.guard) {
    // Contents are compared, so after an intended change the owner has to call HeapGuardAdd again,
    // or the next check ends in Fatal. Cleared entries are skipped.
    if (e.ref == nullptr || *e.ref == e.copy) continue;
    TxWriteLn(CallLogText);
    TxWriteLn(CallLogText, "Heap zerstört: "_cp + *e.ref + " <> " + e.copy);
    Fatal(204);
  }
}

void StatusTick() {
  std::uint32_t now = pf::BiosTickCount();
  // Works about once a second, when more than 18 ticks have passed. The second test catches the
  // tick count restarting at midnight, which would otherwise stop the display for most of a day.
  if (!(now > g.nextTick || now < g.lastTick)) return;
  g.lastTick = now;
  g.nextTick = now + 18;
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
  // A picture not yet restored is kept; a second save does not replace it.
  if (ScreenSaved) return;
  // Pending log text must be in the file before its size is taken, or the replay would show it a
  // second time.
  TxFlush(CallLogText);
  std::int32_t size = 0;
  if (FileExists(CallLogName())) {
    RecFile f;
    // The record size of 1 makes RecCount a number of bytes.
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
  // The first restore after InitVideo leaves row 1 as it is; later ones copy all rows. Each screen
  // cell takes two bytes, hence the factor in the offset.
  int from = g.firstRestore ? 2 : 1;
  g.firstRestore = false;
  std::size_t off = static_cast<std::size_t>(from - 1) * pf::kScreenCols * 2;
  std::memcpy(pf::ScreenMemory() + off, ScreenSave.Video + off, pf::kScreenBytes - off);
  DrawStatusLine();
  // Has to follow DrawStatusLine, which moves the cursor, and precede the replay, which writes on
  // from here.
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
  // A negative offset starts at the beginning, and one at or behind the end shows nothing.
  for (std::int32_t at = offset < 0 ? 0 : offset; at < size;) {
    std::int32_t got = 0;
    std::int32_t want = size - at < 4096 ? size - at : 4096;
    // An empty read must end the loop too, because the position would no longer advance.
    if (!ReadBlock(f, at, buf.data(), want, got) || got == 0) break;
    TxWrite(LocalText, std::string_view(buf.data(), static_cast<std::size_t>(got)));
    at += got;
  }
  CloseFile(f);
  TxFlush(LocalText);
}

void SaveScreenFile() {
  SaveScreen();
  // The structure is written byte for byte and LoadScreenFile reads it back the same way, so its
  // layout is the file format.
  IoFatal(WriteFileAtomic(QuorPath + "qVideo.Dat",
                          std::string_view(reinterpret_cast<const char*>(&ScreenSave), sizeof ScreenSave)));
}

void LoadScreenFile() {
  std::string bytes;
  // A missing, unreadable or too short file leads to the other branch, which clears the screen and
  // replays the whole log.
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
  // Dropped first, so that no entry keeps pointing at a text that is released later during the
  // exit.
  for (auto& e : g.guard) e = GuardEntry{};
  pf::ConsoleStop(!orderly);
}

void InitVideo() {
  InitModule("q7video");
  AddExitProc(VideoExit);
  // Must come before everything that stores into the state: the status stack, VideoPtr and the
  // configured switches below would be lost otherwise.
  g = VideoState{};
  pf::ConsoleStart();
  pf::SetWindow(1, pf::kScreenRows);
  pf::SetTextAttr(0x07);
  pf::ClrScr();
  DrawStatusLine();
  VideoPtr = pf::ScreenMemory();
  ResetStatus();
  CheckFreeList = ConfigBoolean("CheckFreeList", false);
  StatusZeileMitFlimmern = ConfigBoolean("StatusZeileMitFlimmern", true);
  CheckSnow = ConfigBoolean("CheckSnow", false);
  UhrAnzeigen = ConfigBoolean("UhrAnzeigen", true);
}

}  // namespace quor

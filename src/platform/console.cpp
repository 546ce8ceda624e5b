#include "platform/console.h"

#include "platform/waiter.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace quor::platform {

namespace {

struct ConsoleState {
  std::uint8_t cells[kScreenBytes];
  std::uint8_t drawn[kScreenBytes];
  bool drawnValid = false;     // false: everything is drawn at the next flush
  int drawnCurX = -1, drawnCurY = -1;
  int top = 1, bottom = kScreenRows;
  int curX = 1, curY = 1;
  std::uint8_t attr = 0x07;
  std::deque<std::uint8_t> keys;
  std::string pending;         // terminal bytes of an unfinished key sequence
  bool headless = true;
  bool started = false;
  bool suspended = false;
  bool fake = false;
  bool collect = false;
  std::string collected;
  termios saved{};
  bool savedValid = false;
};

ConsoleState& C() {
  static ConsoleState* s = [] {
    auto* p = new ConsoleState;
    for (std::size_t i = 0; i < kScreenBytes; i += 2) {
      p->cells[i] = ' ';
      p->cells[i + 1] = 0x07;
    }
    return p;
  }();
  return *s;
}

std::size_t Off(int row, int col) { return (static_cast<std::size_t>(row - 1) * kScreenCols + (col - 1)) * 2; }
bool InScreen(int row, int col) { return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols; }

void WriteAll(const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t r = ::write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;  // the terminal is gone: the buffer is kept regardless
    }
    done += static_cast<std::size_t>(r);
  }
}

void Emit(const std::string& s) {
  ConsoleState& c = C();
  if (c.fake) {
    if (c.collect) c.collected += s;
    return;
  }
  if (!c.headless && !c.suspended) WriteAll(s);
}

void ScrollUp() {
  ConsoleState& c = C();
  for (int r = c.top; r < c.bottom; ++r) std::memcpy(&c.cells[Off(r, 1)], &c.cells[Off(r + 1, 1)], kScreenCols * 2);
  for (int col = 1; col <= kScreenCols; ++col) PutCell(c.bottom, col, ' ', c.attr);
}

void LineFeed() {
  ConsoleState& c = C();
  if (c.curY >= c.bottom)
    ScrollUp();
  else
    ++c.curY;
}

// SGR for a DOS attribute: colours 0..7 in DOS order (blue is 1) map to ANSI order (red is 1).
std::string Sgr(std::uint8_t a) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  std::string s = "\x1b[0;";
  s += std::to_string(fg >= 8 ? 90 + kAnsi[fg - 8] : 30 + kAnsi[fg]);
  s += ";" + std::to_string(40 + kAnsi[bg]);
  if (a & 0x80) s += ";5";
  s += "m";
  return s;
}

void AppendUtf8(std::string& out, std::uint8_t ch) {
  if (ch == 0) {
    out += ' ';
    return;
  }
  quor::AppendUtf8(out, kCp437ToUnicode[ch]);
}

// The codes the line layer takes as the sysop's requests (local login, break-in, legal exit,
// emergency stop, chat, shell) come from their Alt keys; typed as text (▐ τ Ω ε ± ÷) they are
// dropped, or a stray ε would stop the box.
bool IsRequestCode(int cp) {
  return cp == 0xDE || cp == 0xE7 || cp == 0xEA || cp == 0xEE || cp == 0xF1 || cp == 0xF6;
}

// Key decoding: terminal sequences into DOS keys.
void Ext(std::uint8_t code) {
  C().keys.push_back(0);
  C().keys.push_back(code);
}

std::uint8_t AltLetter(char ch) {
  static const char* kRow1 = "qwertyuiop";  // 10h..19h
  static const char* kRow2 = "asdfghjkl";   // 1Eh..26h
  static const char* kRow3 = "zxcvbnm";     // 2Ch..32h
  char l = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
  if (const char* p = std::strchr(kRow1, l); p && l) return static_cast<std::uint8_t>(0x10 + (p - kRow1));
  if (const char* p = std::strchr(kRow2, l); p && l) return static_cast<std::uint8_t>(0x1E + (p - kRow2));
  if (const char* p = std::strchr(kRow3, l); p && l) return static_cast<std::uint8_t>(0x2C + (p - kRow3));
  if (l >= '1' && l <= '9') return static_cast<std::uint8_t>(0x78 + (l - '1'));
  if (l == '0') return 0x81;
  return 0;
}

// Function key n (1..12) with modifier m (1 none, 2 shift, 3 alt, 5 ctrl).
std::uint8_t FKey(int n, int m) {
  if (n >= 11) {
    std::uint8_t b = m == 2 ? 0x87 : m == 3 ? 0x8B : m == 5 ? 0x89 : 0x85;
    return static_cast<std::uint8_t>(b + (n - 11));
  }
  int base = m == 2 ? 0x54 : m == 3 ? 0x68 : m == 5 ? 0x5E : 0x3B;
  return static_cast<std::uint8_t>(base + n - 1);
}

// One CSI or SS3 sequence: final byte f, parameters p1;p2. Unknown sequences give nothing.
void CsiKey(char f, int p1, int p2) {
  int mod = p2 ? p2 : 1;
  bool ctrl = mod == 5;
  switch (f) {
    case 'A': Ext(ctrl ? 0x8D : scan::Up); return;
    case 'B': Ext(ctrl ? 0x91 : scan::Down); return;
    case 'C': Ext(ctrl ? scan::CtrlRight : scan::Right); return;
    case 'D': Ext(ctrl ? scan::CtrlLeft : scan::Left); return;
    case 'H': Ext(ctrl ? scan::CtrlHome : scan::Home); return;
    case 'F': Ext(ctrl ? scan::CtrlEnd : scan::End); return;
    case 'Z': Ext(scan::ShiftTab); return;
    case 'P': Ext(FKey(1, mod)); return;
    case 'Q': Ext(FKey(2, mod)); return;
    case 'R': Ext(FKey(3, mod)); return;
    case 'S': Ext(FKey(4, mod)); return;
    case '~':
      switch (p1) {
        case 1: case 7: Ext(ctrl ? scan::CtrlHome : scan::Home); return;
        case 2: Ext(scan::Ins); return;
        case 3: Ext(scan::Del); return;
        case 4: case 8: Ext(ctrl ? scan::CtrlEnd : scan::End); return;
        case 5: Ext(ctrl ? scan::CtrlPgUp : scan::PgUp); return;
        case 6: Ext(ctrl ? scan::CtrlPgDn : scan::PgDn); return;
        case 11: case 12: case 13: case 14: Ext(FKey(p1 - 10, mod)); return;
        case 15: Ext(FKey(5, mod)); return;
        case 17: case 18: case 19: case 20: case 21: Ext(FKey(p1 - 11, mod)); return;
        case 23: case 24: Ext(FKey(p1 - 12, mod)); return;
        default: return;
      }
    default: return;
  }
}

// Decodes what can be decoded of pending; with atEnd a lone ESC is the ESC key.
void Decode(bool atEnd) {
  ConsoleState& c = C();
  std::string& p = c.pending;
  std::size_t i = 0;
  while (i < p.size()) {
    auto b = static_cast<unsigned char>(p[i]);
    if (b == 0x1B) {
      if (i + 1 >= p.size()) {
        if (!atEnd) break;
        c.keys.push_back(0x1B);
        ++i;
        continue;
      }
      char n = p[i + 1];
      if (n == '[' || n == 'O') {
        // Parameters up to the final byte (40h..7Eh).
        std::size_t j = i + 2;
        while (j < p.size() && !(p[j] >= 0x40 && p[j] <= 0x7E)) ++j;
        if (j >= p.size()) {
          if (!atEnd) break;
          i = j;  // a broken sequence is dropped
          continue;
        }
        int p1 = 0, p2 = 0, k = 0;
        for (std::size_t q = i + 2; q < j; ++q) {
          if (p[q] == ';') {
            ++k;
          } else if (p[q] >= '0' && p[q] <= '9') {
            int& v = k == 0 ? p1 : p2;
            if (k <= 1) v = v * 10 + (p[q] - '0');
          }
        }
        CsiKey(p[j], p1, p2);
        i = j + 1;
        continue;
      }
      if (n == 0x1B) {  // ESC ESC: the ESC key, then look again
        c.keys.push_back(0x1B);
        ++i;
        continue;
      }
      std::uint8_t alt = AltLetter(n);
      if (alt) Ext(alt);
      else c.keys.push_back(0x1B);
      i += alt ? 2 : 1;
      continue;
    }
    if (b < 0x80) {
      c.keys.push_back(b == 0x7F ? 0x08 : b);  // the terminal's backspace is DEL
      ++i;
      continue;
    }
    // UTF-8: the CP437 byte of the character; characters without one are dropped.
    std::size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + len > p.size()) {
      if (!atEnd) break;
      i = p.size();
      continue;
    }
    std::size_t k = i;
    char32_t u = cp437_detail::DecodeUtf8(p.data(), p.size(), k);
    int cp = u == 0xFFFFFFFF ? -1 : cp437_detail::FromUnicode(u);
    if (cp >= 0x80 && !IsRequestCode(cp)) c.keys.push_back(static_cast<std::uint8_t>(cp));
    i = u == 0xFFFFFFFF ? i + 1 : k;
  }
  p.erase(0, i);
}

void PollTerminal() {
  ConsoleState& c = C();
  if (c.headless || c.suspended || c.fake) return;
  char buf[256];
  bool got = false;
  for (;;) {
    ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
    if (r > 0) {
      c.pending.append(buf, static_cast<std::size_t>(r));
      got = true;
      continue;
    }
    break;
  }
  if (got || !c.pending.empty()) Decode(true);
}

void KeyFdReady(int, int, void*) { PollTerminal(); }
bool KeysWaiting(void*) { return !C().keys.empty(); }

void EnterTerminal() {
  ConsoleState& c = C();
  termios t{};
  if (::tcgetattr(STDIN_FILENO, &t) != 0) return;
  if (!c.savedValid) {
    c.saved = t;
    c.savedValid = true;
  }
  t.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
  t.c_oflag &= static_cast<tcflag_t>(~OPOST);
  t.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
  WriteAll("\x1b[?1049h\x1b[H\x1b[2J");
  c.drawnValid = false;
  RegisterWait(STDIN_FILENO, kWaitRead, KeyFdReady, nullptr);
}

void LeaveTerminal() {
  ConsoleState& c = C();
  UnregisterWait(STDIN_FILENO);
  WriteAll("\x1b[0m\x1b[?25h\x1b[?1049l");
  if (c.savedValid) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &c.saved);
}

}  // namespace

std::uint8_t* ScreenMemory() { return C().cells; }

void PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (!InScreen(row, col)) return;
  std::size_t o = Off(row, col);
  C().cells[o] = ch;
  C().cells[o + 1] = attr;
}

void PutChar(int row, int col, std::uint8_t ch) {
  if (!InScreen(row, col)) return;
  C().cells[Off(row, col)] = ch;
}

void PutString(int row, int col, const Text& s, int attr) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kScreenCols) break;
    if (attr < 0)
      PutChar(row, c, static_cast<std::uint8_t>(s[i]));
    else
      PutCell(row, c, static_cast<std::uint8_t>(s[i]), static_cast<std::uint8_t>(attr));
  }
}

std::uint8_t CharAt(int row, int col) { return InScreen(row, col) ? C().cells[Off(row, col)] : 0; }
std::uint8_t AttrAt(int row, int col) { return InScreen(row, col) ? C().cells[Off(row, col) + 1] : 0; }

Text RowText(int row) {
  Text t;
  for (int c = 1; c <= kScreenCols; ++c) t += static_cast<char>(CharAt(row, c));
  return t;
}

void SetWindow(int top, int bottom) {
  ConsoleState& c = C();
  if (top < 1) top = 1;
  if (bottom > kScreenRows) bottom = kScreenRows;
  if (top > bottom) return;
  c.top = top;
  c.bottom = bottom;
  c.curX = 1;
  c.curY = top;
}

int WindowTopRow() { return C().top; }
int WindowBottomRow() { return C().bottom; }

void GotoXY(int col, int row) {
  ConsoleState& c = C();
  if (col < 1) col = 1;
  if (col > kScreenCols) col = kScreenCols;
  if (row < 1) row = 1;
  if (row > kScreenRows) row = kScreenRows;
  c.curX = col;
  c.curY = row;
}

int WhereX() { return C().curX; }
int WhereY() { return C().curY; }
void SetTextAttr(std::uint8_t attr) { C().attr = attr; }
std::uint8_t TextAttr() { return C().attr; }

void ConsoleWrite(std::string_view s) {
  ConsoleState& c = C();
  for (char ch : s) {
    auto b = static_cast<std::uint8_t>(ch);
    switch (b) {
      case 0x0D: c.curX = 1; break;
      case 0x0A: LineFeed(); break;
      case 0x08:
        if (c.curX > 1) --c.curX;
        break;
      case 0x07: Beep(); break;
      default:
        PutCell(c.curY, c.curX, b, c.attr);
        if (++c.curX > kScreenCols) {
          c.curX = 1;
          LineFeed();
        }
    }
  }
}

void ClrScr() {
  ConsoleState& c = C();
  for (int r = c.top; r <= c.bottom; ++r)
    for (int col = 1; col <= kScreenCols; ++col) PutCell(r, col, ' ', c.attr);
  c.curX = 1;
  c.curY = c.top;
}

void ClrEol() {
  ConsoleState& c = C();
  for (int col = c.curX; col <= kScreenCols; ++col) PutCell(c.curY, col, ' ', c.attr);
}

void Beep() { Emit("\a"); }

void SaveScreenImage(std::uint8_t* out) { std::memcpy(out, C().cells, kScreenBytes); }
void RestoreScreenImage(const std::uint8_t* in) { std::memcpy(C().cells, in, kScreenBytes); }

std::string RenderChanges() {
  ConsoleState& c = C();
  std::string out;
  int curAttr = -1, atRow = -1, atCol = -1;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int col = 1; col <= kScreenCols; ++col) {
      std::size_t o = Off(r, col);
      if (c.drawnValid && c.drawn[o] == c.cells[o] && c.drawn[o + 1] == c.cells[o + 1]) continue;
      // Writing into the last cell of the screen must not scroll the terminal: most terminals
      // hold the cursor there, so this is safe with the autowrap pending.
      if (atRow != r || atCol != col) out += "\x1b[" + std::to_string(r) + ";" + std::to_string(col) + "H";
      if (c.cells[o + 1] != curAttr) {
        curAttr = c.cells[o + 1];
        out += Sgr(static_cast<std::uint8_t>(curAttr));
      }
      AppendUtf8(out, c.cells[o]);
      c.drawn[o] = c.cells[o];
      c.drawn[o + 1] = c.cells[o + 1];
      atRow = r;
      atCol = col + 1;
    }
  }
  c.drawnValid = true;
  if (!out.empty() || c.drawnCurX != c.curX || c.drawnCurY != c.curY) {
    out += "\x1b[0m\x1b[" + std::to_string(c.curY) + ";" + std::to_string(c.curX) + "H";
    c.drawnCurX = c.curX;
    c.drawnCurY = c.curY;
  }
  return out;
}

void ConsoleFlush() {
  ConsoleState& c = C();
  if (c.fake) {
    std::string s = RenderChanges();
    if (c.collect) c.collected += s;
    return;
  }
  if (c.headless || c.suspended) return;
  std::string s = RenderChanges();
  if (!s.empty()) WriteAll(s);
}

void ConsoleInvalidate() {
  C().drawnValid = false;
  C().drawnCurX = C().drawnCurY = -1;
}

bool KeyPressed() {
  PollTerminal();
  ConsoleFlush();
  return !C().keys.empty();
}

int ReadKey() {
  PollTerminal();
  ConsoleState& c = C();
  if (c.keys.empty()) return -1;
  int k = c.keys.front();
  c.keys.pop_front();
  return k;
}

void FeedConsoleInput(std::string_view bytes) {
  C().pending.append(bytes.data(), bytes.size());
  Decode(true);
}

void PushKey(std::uint8_t key) { C().keys.push_back(key); }

void ClearKeys() {
  C().keys.clear();
  C().pending.clear();
}

int ConsoleKeyFd() {
  const ConsoleState& c = C();
  return (c.headless || c.fake || c.suspended) ? -1 : STDIN_FILENO;
}

void ConsoleStart() {
  ConsoleState& c = C();
  if (c.started || c.fake) return;
  c.started = true;
  c.headless = !(::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO));
  UnregisterPending(KeysWaiting, nullptr);
  RegisterPending(KeysWaiting, nullptr);
  if (!c.headless) EnterTerminal();
}

void ConsoleStop(bool showLastScreen) {
  ConsoleState& c = C();
  if (!c.started) return;
  if (!c.headless && !c.suspended) {
    ConsoleFlush();
    LeaveTerminal();
    if (showLastScreen) {
      std::string out;
      for (int r = 1; r <= kScreenRows; ++r) {
        Text row = RowText(r);
        std::size_t end = row.find_last_not_of(' ');
        if (end == Text::npos) continue;
        for (std::size_t i = 0; i <= end; ++i) AppendUtf8(out, static_cast<std::uint8_t>(row[i]));
        out += "\r\n";
      }
      WriteAll(out);
    }
  }
  c.started = false;
  c.suspended = false;
}

void ConsoleSuspend() {
  ConsoleState& c = C();
  if (c.suspended) return;
  if (c.started && !c.headless && !c.fake) {
    ConsoleFlush();
    LeaveTerminal();
  }
  c.suspended = true;
}

void ConsoleResume() {
  ConsoleState& c = C();
  if (!c.suspended) return;
  c.suspended = false;
  if (c.started && !c.headless && !c.fake) EnterTerminal();
  ConsoleInvalidate();
}

bool ConsoleHeadless() { return C().headless || C().fake; }
bool ConsoleWithoutSpeaker() { return C().headless && !C().fake; }

void UseFakeConsole(bool collectOutput) {
  ConsoleState& c = C();
  c.fake = true;
  c.collect = collectOutput;
  UnregisterPending(KeysWaiting, nullptr);
  RegisterPending(KeysWaiting, nullptr);
  c.collected.clear();
  c.headless = true;
  c.suspended = false;
  c.keys.clear();
  c.pending.clear();
  for (std::size_t i = 0; i < kScreenBytes; i += 2) {
    c.cells[i] = ' ';
    c.cells[i + 1] = 0x07;
  }
  c.top = 1;
  c.bottom = kScreenRows;
  c.curX = c.curY = 1;
  c.attr = 0x07;
  ConsoleInvalidate();
}

void UseRealConsole() {
  ConsoleState& c = C();
  c.fake = false;
  c.collect = false;
  c.collected.clear();
  c.headless = true;  // until ConsoleStart looks at the terminal
  ConsoleInvalidate();
}

std::string TakeConsoleOutput() {
  std::string s;
  s.swap(C().collected);
  return s;
}

}  // namespace quor::platform

#include "line/q7edit.h"

#include <algorithm>
#include <cstring>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"

namespace quor {

namespace {

struct EditState {
  Text CarryText;
  bool CarryPending = false;
  bool UserBackspaceErases = false;
};
EditState gEdit;

}  // namespace

Text& CarryText = gEdit.CarryText;
bool& CarryPending = gEdit.CarryPending;
bool& UserBackspaceErases = gEdit.UserBackspaceErases;
const Text WrapSeparators = " ";
tTextUploadProc TextUploadHook = [] {};

namespace {

constexpr std::size_t kCarryMax = 80;
constexpr std::size_t kUploadLineMax = 255;

constexpr unsigned char kCtrlD = 4, kCtrlU = 21, kCtrlV = 22, kCtrlW = 23, kCtrlX = 24;
constexpr unsigned char kClearEol = 17;

void Bell() { CallerOutChar(ctl::BEL); }

// One line being typed: the buffer at the caller's pointer, the cursor and the length.
struct Edit {
  char* buf;
  int maxlen;
  int pos = 0;
  int len = 0;
  bool insert = false;
};

void EchoChar(unsigned char c) {
  if (XoffState) return;
  if (HiddenInput) LinePutChar('X');
  else CallerOutChar(c);
}

// Mode 1 (word and line deletion) leaves the rest to EraseRest on a terminal with an emulation.
bool Backspace(Edit& e, int mode) {
  if (e.pos == 0) {
    Bell();
    return false;
  }
  if (!XoffState) LinePutChar(ctl::BS);
  --e.pos;
  if (UserBackspaceErases && !(mode == 1 && EmulationAktiv) && !XoffState) {
    LinePutChar(' ');
    LinePutChar(ctl::BS);
  }
  return true;
}

void EraseRest() {
  if (EmulationAktiv && !XoffState) CallerOutChar(kClearEol);
}

bool AtWordStart(const Edit& e) { return e.buf[e.pos - 1] == ' ' && e.buf[e.pos] != ' '; }

// A line of the uploaded text for the caller's terminal: umlauts of the caller's set back to code
// page 437, control characters shown as "?" (20 and 21 kept), NUL dropped.
Text FilterUploadLine(const Text& line) {
  Text out;
  for (char ch : line) {
    auto c = static_cast<unsigned char>(ch);
    if (UmlautSatz != 0) {
      const auto p = UmlautCodes[UmlautSatz & 7].find(static_cast<char>(c));
      if (p != Text::npos) c = static_cast<unsigned char>(Umlaute437[p]);
    }
    if (c == 0) continue;
    if (c < 32 && c != 20 && c != 21) c = '?';
    out.push_back(static_cast<char>(c));
  }
  return TrimRight(out);
}

void Message(const Text& text) {
  TxWrite(CallerText, text);
  Bell();
  TxWriteLn(CallerText);
}

// The next line from the uploaded text; false when the keyboard takes over.
bool UploadLine(char*& bufptr, int maxlen) {
  BreakFlag = 0;
  if (AbortFlag) {
    AbortFlag = 0;
    BreakFlag = 0;
    TxClose(ProtInputText);
    ProtInput = 0;
    Message("..P-Abgebrochen");
    return false;
  }
  Text line;
  if (!TxReadLn(ProtInputText, line)) {
    Message("..P-Kein weiterer Text verfügbar"_cp);
    TxClose(ProtInputText);
    ProtInput = 0;
    return false;
  }
  line = FilterUploadLine(line.substr(0, kUploadLineMax));
  if (static_cast<int>(line.size()) > maxlen) {
    Message("..P-Zeile zu lang");
    line.resize(static_cast<std::size_t>(maxlen));
  }
  TxWriteLn(CallerText, line);
  std::memcpy(bufptr, line.data(), line.size());
  bufptr[line.size()] = ctl::CR;
  bufptr += line.size() + 1;
  return true;
}

// Puts the carry into a fresh line: echoed after a word wrap, else unseen behind the cursor.
void LoadCarry(Edit& e, bool wrap) {
  if (HiddenInput || CarryText.empty()) return;
  e.len = std::min(static_cast<int>(CarryText.size()), e.maxlen);
  std::memcpy(e.buf, CarryText.data(), static_cast<std::size_t>(e.len));
  if (wrap && CarryPending) {
    for (int i = 0; i < e.len; ++i) EchoChar(static_cast<unsigned char>(e.buf[i]));
    e.pos = e.len;
    CarryText.clear();
    CarryPending = false;
  }
}

// A printable character; true when a word wrap ends the line.
bool TypeChar(Edit& e, unsigned char c, bool wrap) {
  if (e.pos >= e.maxlen) {
    Bell();
    return false;
  }
  EchoChar(c);
  if (e.insert) {
    // The last character falls off a full line.
    const int last = std::min(e.len, e.maxlen - 1);
    if (last > e.pos) std::memmove(e.buf + e.pos + 1, e.buf + e.pos, static_cast<std::size_t>(last - e.pos));
    e.len = std::min(e.len + 1, e.maxlen);
  }
  e.buf[e.pos++] = static_cast<char>(c);
  e.len = std::max(e.len, e.pos);
  if (e.pos < e.maxlen || !wrap) return false;
  int k = e.pos - 1;
  while (k >= 1 && WrapSeparators.find(e.buf[k]) == Text::npos) --k;
  if (k < 1) return false;
  while (e.pos > k) Backspace(e, 1);
  CarryPending = true;
  return true;
}

// Reads keys until the line ends.
void ReadKeys(Edit& e, bool wrap) {
  for (;;) {
    const unsigned char c = CallerReadKey();
    switch (c) {
      case kCtrlV:
        e.insert = !e.insert;
        break;
      case kCtrlD:
        e.insert = false;
        if (e.pos < e.len) {
          std::memmove(e.buf + e.pos, e.buf + e.pos + 1, static_cast<std::size_t>(e.len - e.pos - 1));
          e.buf[--e.len] = ' ';
        } else {
          Bell();
        }
        break;
      case kCtrlX:
        while (e.pos > 0) Backspace(e, 1);
        if (UserBackspaceErases) EraseRest();
        break;
      case ctl::BS:
        Backspace(e, 0);
        break;
      case kCtrlW:
        if (e.pos == 0) {
          Bell();
          break;
        }
        do Backspace(e, 1);
        while (e.pos > 0 && !AtWordStart(e));
        if (UserBackspaceErases) EraseRest();
        break;
      case kCtrlU:
        e.insert = false;
        if (e.pos < e.len) EchoChar(static_cast<unsigned char>(e.buf[e.pos++]));
        else Bell();
        break;
      case ctl::TAB:
        e.insert = false;
        if (e.pos >= e.len) {
          Bell();
          break;
        }
        do EchoChar(static_cast<unsigned char>(e.buf[e.pos++]));
        while (e.pos < e.len && !AtWordStart(e));
        break;
      case ctl::CR:
        CarryPending = false;
        return;
      case ctl::LF:
        CarryPending = false;
        break;
      default:
        if (c < 32) Bell();
        else if (TypeChar(e, c, wrap)) return;
        break;
    }
  }
}

}  // namespace

void EditLine(char*& bufptr, int maxlen, bool wrap) {
  if (maxlen < 0) maxlen = 0;
  for (;;) {
    if (!wrap) CarryPending = false;
    if (ProtInput && !HiddenInput && UploadLine(bufptr, maxlen)) return;

    Edit e{bufptr, maxlen};
    std::memset(e.buf, ' ', static_cast<std::size_t>(maxlen));
    LoadCarry(e, wrap);
    ReadKeys(e, wrap);

    PagingReset();
    if (!FieldInputMode) EraseRest();
    LinePutChar(ctl::CR);
    if (!XoffState) CallerOutChar(ctl::LF);
    while (e.pos > 1 && e.buf[e.pos - 1] == ' ') --e.pos;
    if (!HiddenInput && e.len > e.pos) {
      const auto n = std::min(static_cast<std::size_t>(e.len - e.pos), kCarryMax);
      CarryText = Trim(Text(e.buf + e.pos, n));
    }
    e.buf[e.pos] = ctl::CR;
    if (!HiddenInput && e.pos == 3 && e.buf[0] == '.' && e.buf[1] == '.' &&
        (e.buf[2] == 'P' || e.buf[2] == 'p')) {
      if (FrageJN("Wollen Sie die Eingaben per Protokoll übertragen"_cp)) TextUploadHook();
      continue;
    }
    bufptr += e.pos + 1;
    return;
  }
}

void EditLineReset() { gEdit = EditState{}; }

}  // namespace quor

#include "line/q7text.h"

#include <algorithm>
#include <vector>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/recfile.h"
#include "base/textdev.h"
#include "line/q7hilftxt.h"
#include "line/q7devio.h"
#include "line/q7edit.h"
#include "line/q7farben.h"
#include "line/q7menu.h"
#include "line/q7raw.h"
#include "line/q7term.h"

namespace quor {

namespace {

struct TextState {
  Text KeyTrail = "<nix>";
  std::uint8_t HiddenInput = 0;
  std::uint8_t MenueHilfe = 1;
  bool FieldInputMode = false;
  std::uint8_t FieldCol = 0, FieldRow = 0;
  bool PromptsMitESC = false;
  bool BangLogout = true;
  std::uint8_t SysopRief = 0;
  bool GarKeinChat = false;
  tMsgNumberHooks MsgNumberHooks;
};
TextState gText;

}  // namespace

Text& KeyTrail = gText.KeyTrail;
std::uint8_t& HiddenInput = gText.HiddenInput;
std::uint8_t& MenueHilfe = gText.MenueHilfe;
bool& FieldInputMode = gText.FieldInputMode;
std::uint8_t& FieldCol = gText.FieldCol;
std::uint8_t& FieldRow = gText.FieldRow;
bool& PromptsMitESC = gText.PromptsMitESC;
bool& BangLogout = gText.BangLogout;
std::uint8_t& SysopRief = gText.SysopRief;
bool& GarKeinChat = gText.GarKeinChat;
tMsgNumberHooks& MsgNumberHooks = gText.MsgNumberHooks;

namespace {

constexpr std::size_t kKeyTrailMax = 255;
constexpr int kLineMax = 80;
constexpr int kHiddenMax = 15;
constexpr std::size_t kPromptMax = 80;
constexpr int kOptionWidth = 79;
constexpr int kIndentMax = 60;
constexpr std::size_t kFileNameMax = 79;
constexpr std::int32_t kFileBlock = 16383;
constexpr std::int32_t kBellsDefekt = 1000;

constexpr char kClearEos = 16, kClearEol = 17, kHiOn = 23, kHiOff = 24, kCursorPos = 25;

const Text DQ = "\"";

void Bell() { CallerOutChar(ctl::BEL); }
void LineEnd() { TxWriteLn(CallerText); }
void Write(const Text& s) { TxWrite(CallerText, s); }

Text FieldCode() { return CursorPosCode(FieldCol, FieldRow); }

// In field mode with an emulation: to the field and clear the rest of its line.
void ToField() {
  if (EmulationAktiv && FieldInputMode) Write(FieldCode() + kClearEol);
}

Text TrimBlanksTabs(const Text& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == ctl::TAB)) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == ctl::TAB)) --b;
  return s.substr(a, b - a);
}

// A key of a question: upper-cased, ^C as ESC.
unsigned char QuestionKey() {
  unsigned char c = UpCaseChar(CallerReadKey());
  if (c == ctl::CtrlC) c = ctl::ESC;
  return c;
}

// --- The full option list of a choice question ---

void OptionList(const Text& text) {
  if (EmulationAktiv && FieldInputMode) {
    Write(FieldCode() + kClearEol + CursorPosCode(FieldCol, static_cast<std::uint8_t>(FieldRow + 1)) +
          kClearEol + FieldCode());
  }
  Text out = text;
  if (PromptsMitESC) out += " <ESC=Abbruch> ";
  out += ": ";
  int indent = -1;
  while (static_cast<int>(out.size()) > kOptionWidth) {
    if (indent < 0) {
      const auto colon = text.find(':');
      indent = colon == Text::npos ? 1 : static_cast<int>(colon) + 2;
      if (indent > 15) {
        const auto blank = text.find(' ');
        indent = blank == Text::npos ? 0 : static_cast<int>(blank) + 1;
      }
      if (indent > kIndentMax) indent = kIndentMax;  // every line must take something away
    }
    // The last blank at or before column 78, beyond the indent so that the rest gets shorter;
    // a blank-less stretch is cut at column 78.
    std::size_t split = out.rfind(' ', 77);
    const bool atBlank = split != Text::npos && static_cast<int>(split) > indent;
    if (!atBlank) split = 78;
    WriteUntilKey(MarkHotkeys(out.substr(0, split)));
    LineEnd();
    out = Text(static_cast<std::size_t>(indent), ' ') + out.substr(atBlank ? split + 1 : split);
  }
  WriteUntilKey(MarkHotkeys(out));
}

// --- Numbers ---

std::int32_t InputNumber(const Text& prompt, std::int32_t def, char type, bool hidden) {
  const std::int32_t lo = type == 'S' ? -32766 : 0;
  const std::int32_t hi = type == 'W' ? 65535 : 32767;
  for (;;) {
    Text s;
    if (hidden) {
      HiddenInput = 1;
      struct Reset {
        ~Reset() { HiddenInput = 0; }
      } reset;
      s = InputPrompt(prompt, 6);
    } else {
      s = InputPrompt(prompt, 6);
    }
    if (s == "?") {
      HilfeZahlen(type);
      continue;
    }
    if (s.empty()) return def;
    std::int32_t v = 0;
    if (ParseNumber(s, v) && v >= lo && v <= hi) return v;
    Bell();
  }
}

// The serial before the "@": a leading non-digit (such as "#") may stand in front.
bool ParseSerial(const Text& s, std::int32_t& v) {
  if (ParseNumber(s, v)) return true;
  if (s.empty() || IsDigit(static_cast<unsigned char>(s[0]))) return false;
  return ParseNumber(s.substr(1), v);
}

void ErrorLine(const Text& text) {
  if (!FieldInputMode) LineEnd();
  Write(text);
  LineEnd();
}

}  // namespace

void AppendKeyTrail(const Text& s) {
  KeyTrail += s;
  if (KeyTrail.size() > kKeyTrailMax) KeyTrail.resize(kKeyTrailMax);
}

// --- Lines ---

Text ReadLine(int n) {
  if (n < 0) n = 0;
  std::vector<char> buf(static_cast<std::size_t>(n) + 5, ' ');
  char* p = buf.data();
  EditLine(p, n, false);
  Text line(buf.data(), static_cast<std::size_t>(p - buf.data()));
  if (!line.empty() && line.back() == ctl::CR) line.pop_back();
  return line;
}

Text InputLine(int n) {
  Write(": ");
  return ReadLine(n > kLineMax ? kLineMax : n);
}

Text InputUpper(int n) { return UpCaseStr(InputLine(n)); }

Text InputHidden(int n) {
  HiddenInput = 1;
  struct Reset {
    ~Reset() { HiddenInput = 0; }
  } reset;
  return InputUpper(n > kHiddenMax ? kHiddenMax : n);
}

Text InputPrompt(const Text& prompt, int n) {
  Write(prompt.substr(0, kPromptMax));
  return TrimBlanksTabs(InputUpper(n));
}

Text InputPromptCase(const Text& prompt, int n) {
  Write(prompt.substr(0, kPromptMax));
  return TrimBlanksTabs(InputLine(n));
}

Text InputPromptMax(const Text& prompt, int n) {
  Write(prompt + " (max. " + IntToStr(n) + " Zeichen)");
  return InputPrompt("", n);
}

// --- Checks ---

bool CheckNameChars(const Text& s, bool allowDotAt) {
  bool ok = true;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    const bool letter = c == '-' || (c >= 'A' && c <= 'Z') || c == Cp(U'Ä') || c == Cp(U'Ö') ||
                        c == Cp(U'Ü') || c == Cp(U'ß');
    if (!letter && !(allowDotAt && (c == '.' || c == '@'))) {
      ok = false;
      break;
    }
  }
  if (ok) return true;
  if (FieldInputMode) Write(FieldCode());
  Write("Nur A-Z, Umlaute und "_cp + DQ + "-" + DQ + "!");
  Bell();
  LineEnd();
  return false;
}

bool CheckNotEmpty(const Text& s) {
  if (!s.empty()) return true;
  Write("Keine Leereingabe!");
  Bell();
  LineEnd();
  return false;
}

// --- Output ---

// How many bytes from i on go out together: the cursor-position code with its column and row
// (cut after the code, the caller's next bytes would become them); every other code is one byte,
// and the device sends the sequence a code stands for whole.
std::size_t OutputUnit(const Text& s, std::size_t i) {
  const std::size_t n = static_cast<unsigned char>(s[i]) == kCursorPos ? 3 : 1;
  return std::min(n, s.size() - i);
}

void WriteUntilKey(const Text& s) {
  for (std::size_t i = 0; i < s.size();) {
    if (CursorState == 0 && CallerKeyPressed()) break;
    const std::size_t n = OutputUnit(s, i);
    for (std::size_t k = 0; k < n; ++k) CallerOutChar(static_cast<unsigned char>(s[i + k]));
    i += n;
  }
  if (EmulationAktiv) CallerOutChar(kHiOff);
}

Text MarkHotkeys(const Text& s) {
  if (!EmulationAktiv) return s;
  Text out = s;
  for (char& c : out) {
    if (c == '(') c = kHiOn;
    else if (c == ')') c = kHiOff;
  }
  return out;
}

bool ShowTextFile(const Text& name) {
  const Text fn = name.substr(0, kFileNameMax);
  RecFile f;
  if (!OpenFile(f, fn, ModeReadDenyNone, 1)) {
    TxWrite(CallLogText, "!" + fn + " fehlt! ");
    return false;
  }
  std::vector<char> block(static_cast<std::size_t>(kFileBlock));
  int crs = 0;
  std::int32_t at = 0;
  while (!AbortFlag) {
    std::int32_t got = 0;
    if (!ReadBlock(f, at, block.data(), kFileBlock, got) || got <= 0) break;
    at += got;
    for (std::int32_t i = 0; i < got && !AbortFlag; ++i) {
      const auto c = static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
      if (c == ctl::CR) {
        ++crs;
      } else if (c != ctl::LF) {
        // ^C skips to the next empty line.
        if (crs >= 2 && BreakFlag) {
          LineEnd();
          BreakFlag = 0;
        }
        crs = 0;
      }
      if (BreakFlag) continue;
      if (c == ctl::BEL || c == ctl::LF || c == ctl::CR || c >= 32) CallerOutChar(c);
      else if (c != ctl::EofChar) CallerOutChar('?');
    }
  }
  BreakFlag = 0;
  AbortFlag = 0;
  CloseFile(f);
  return true;
}

// --- Questions ---

char FrageJNEsc(const Text& question) {
  for (;;) {
    ToField();
    WriteUntilKey(question.substr(0, kPromptMax) + MarkHotkeys("? (J/N) "));
    unsigned char c;
    do c = QuestionKey();
    while (c < 32 && c != ctl::ESC && c != ctl::CR);
    if (c == ctl::ESC || c == 'J' || c == 'N') {
      if (c == ctl::ESC) {
        AppendKeyTrail("*esc*");
      } else {
        CallerOutChar(c);
        AppendKeyTrail(Text(1, static_cast<char>(c)));
      }
      PagingReset();
      LineEnd();
      return static_cast<char>(c);
    }
    Bell();
    LineEnd();
  }
}

bool FrageJN(const Text& question) {
  char c;
  while ((c = FrageJNEsc(question)) == ctl::ESC) Bell();
  return c == 'J';
}

char Auswahlfrage(const Text& text) {
  for (;;) {
    CheckLineAndChat();
    const auto colon = text.find(':');
    Text q = colon == Text::npos ? text.substr(0, 1) : text.substr(0, colon + 2);
    if (EmulationAktiv) q += kHiOn;
    ToField();
    if (MenueHilfe == 2) {
      WriteUntilKey(q);
    } else if (MenueHilfe == 0) {
      Text keys = q;
      for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '(') keys += Text(1, text[i + 1]) + ",";
      keys += "?";
      if (EmulationAktiv) keys += kHiOff;
      keys += ": ";
      WriteUntilKey(keys);
    } else {
      OptionList(text);
    }
    BreakFlag = 0;
    AbortFlag = 0;
    for (;;) {
      unsigned char c;
      do c = QuestionKey();
      while (c < 32 && c != ctl::ESC && c != ctl::CR);
      const bool accepted = c == ctl::ESC || c == '?' ||
                            text.find("(" + Text(1, static_cast<char>(c)) + ")") != Text::npos;
      if (!accepted) {
        InputPurge();
        Bell();
        LineEnd();
        break;  // the question again
      }
      if (c != ctl::ESC) {
        CallerOutChar(c);
        PagingReset();
      }
      if (c == '?') {
        LineEnd();
        OptionList(text);
        continue;
      }
      LineEnd();
      AppendKeyTrail(Text(1, static_cast<char>(c)));
      return static_cast<char>(c);
    }
  }
}

// --- Numbers ---

std::int16_t InputInt(const Text& prompt, std::int16_t def) {
  return static_cast<std::int16_t>(InputNumber(prompt, def, 'I', false));
}
std::uint16_t InputWord(const Text& prompt, std::uint16_t def) {
  return static_cast<std::uint16_t>(InputNumber(prompt, def, 'W', false));
}
std::uint16_t InputWordHidden(const Text& prompt, std::uint16_t def) {
  return static_cast<std::uint16_t>(InputNumber(prompt, def, 'W', true));
}
std::int16_t InputShort(const Text& prompt, std::int16_t def) {
  return static_cast<std::int16_t>(InputNumber(prompt, def, 'S', false));
}

std::uint16_t InputMsgNumber(char kind) {
  for (;;) {
    if (FieldInputMode) Write(FieldCode() + kClearEol);
    const Text s = InputPrompt("Welche Mitteilung", 10).substr(0, 10);
    if (s.empty()) return 0;
    const auto at = s.find('@');
    std::int32_t v = 0;
    if (at == Text::npos) {
      if (ParseNumber(s, v) && v >= 1 && v <= 65535) return static_cast<std::uint16_t>(v);
      Bell();
      continue;
    }
    Text name = Trim(s.substr(at + 1)).substr(0, 10);
    const Text typed = name;
    const int box = MsgNumberHooks.boxNummer(name, 10);
    if (box == 0) {
      ErrorLine("Box " + DQ + typed + DQ + " nicht gefunden.");
    } else if (!ParseSerial(TrimRight(s.substr(0, at)), v) || v < 1 || v > 65535) {
      Bell();
      continue;
    } else {
      const std::uint16_t n =
          MsgNumberHooks.findMsgId(kind, static_cast<std::uint16_t>(v), static_cast<std::uint8_t>(box));
      if (n != 0) return n;
      ErrorLine("Netz-Mitteilung " + DQ + IntToStr(v) + "@" +
                (name.empty() ? MsgNumberHooks.ownBoxName() : name) + DQ + " nicht gefunden.");
    }
    if (FieldInputMode) Write(Text(1, kClearEos));
    else LineEnd();
    Bell();
  }
}

// --- Line and chat ---

void CheckLineAndChat() {
  if (BellCount > kBellsDefekt) {
    Write("Sorry, Ihr Modem scheint defekt oder falsch eingestellt zu sein");
    LineEnd();
    AnrufAbbruch(" Modem-Defekt ");
  }
  if (!ChatRequest) return;
  ChatRequest = false;
  SysopRief = 1;
  LineEnd();
  Write("\a\a\aDer SysOp möchte mit Ihnen sprechen."_cp);
  LineEnd();
  const bool ja = FrageJN("Möchten Sie das Gespräch annehmen"_cp);
  const Text antwort = ja ? "Will chatten" : "Will nicht chatten";
  TxWriteLn(LocalText);
  TxWriteLn(LocalText, antwort);
  if (DirectChatRequest) DirectPortSend(antwort + "\r\n");
  if (ja) {
    Write("Wählen Sie dann bitte "_cp + DQ + "(K)ommunikation" + DQ + " im Hauptmenü!"_cp);
    LineEnd();
    GarKeinChat = false;
    TickDelay(1500);
  }
  DirectChatRequest = false;
  LineEnd();
}

void TextUnitInit() {
  InitModule("q7text");
  gText = TextState{};
  PromptsMitESC = ConfigBoolean("PromptsMitESC", false);
  PagingMitESC = ConfigBoolean("PagingMitESC", false);
  BangLogout = ConfigBoolean("BangLogout", true);
  EditLineReset();
  MenuUnitInit();
  FarbenUnitInit();
}

}  // namespace quor

#include "line/q7term.h"

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "line/q7devio.h"
#include "line/q7raw.h"

namespace quor {

const Text EmulationNamen[kEmulationCount] = {
    "(K)eine Emulation", "VT (1)00", "VT (5)2", "(B)asis 108", "(A)NSI", "ANSI mit (F)arbe",
};

namespace {

constexpr char E = ctl::ESC;

Text Esc(std::string_view s) { return Text(1, E) + Text(s); }

constexpr int kCodes = kLastTermCode - kFirstTermCode + 1;

// Codes 16..30 per emulation.
const Text kTermCodes[kEmulationCount][kCodes] = {
    // 0: no emulation
    {"", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
    // 1: VT100
    {Esc("[J"), Esc("[K"), Esc("[2J"), Esc("[1A"), Esc("[1B"), Esc("[1D"), Esc("[1C"), Esc("[1m"),
     Esc("[0m"), "", Esc("[L"), Esc("[M"), "", "", ""},
    // 2: VT52
    {Esc("J"), Esc("K"), Esc("H") + Esc("J"), Esc("A"), Esc("B"), Esc("D"), Esc("C"), Esc("p"),
     Esc("q"), "", Esc("L"), Esc("l"), "", "", ""},
    // 3: Basis 108
    {Esc("Y"), Esc("T"), Esc("*"), "\x0B", "\x0A", "\x08", "\x0C", Esc("("), Esc(")"), "", Esc("L"),
     Esc("M"), "", "", ""},
    // 4: ANSI
    {Esc("[J"), Esc("[K"), Esc("[2J"), Esc("[1A"), Esc("[1B"), Esc("[1D"), Esc("[1C"), Esc("[1m"),
     Esc("[0m"), "", Esc("[L"), Esc("[M"), "", "", ""},
    // 5: ANSI with colour; the colour entries until the colours are first applied
    {Esc("[J"), Esc("[K"), Esc("[2J"), Esc("[1A"), Esc("[1B"), Esc("[1D"), Esc("[1C"),
     Esc("[31;1m"), Esc("[0;37m"), "", Esc("[L"), Esc("[M"), Esc("[31m"), Esc("[37m"), ""},
};

struct TermState {
  std::uint8_t EmulationNr = 0;
  bool EmulationAktiv = false;
  std::uint8_t UmlautSatz = 2;
  Text TermCodes[kEmulationCount][kCodes];
  Text UmlautPrompt, EmulationPrompt;
  std::uint8_t DefaultColours[4] = {7, 0, 1, 1};
  bool ColourMenuAllowed = true;
};

TermState Fresh() {
  TermState t;
  for (int e = 0; e < kEmulationCount; ++e)
    for (int c = 0; c < kCodes; ++c) t.TermCodes[e][c] = kTermCodes[e][c];
  return t;
}

TermState gTerm = Fresh();

}  // namespace

std::uint8_t& EmulationNr = gTerm.EmulationNr;
bool& EmulationAktiv = gTerm.EmulationAktiv;
std::uint8_t& UmlautSatz = gTerm.UmlautSatz;
Text (&TermCodes)[kEmulationCount][kLastTermCode - kFirstTermCode + 1] = gTerm.TermCodes;

const Text Umlaute437 = "äöüÄÖÜß"_cp;
const Text UmlautTranslit[7] = {"ae", "oe", "ue", "Ae", "Oe", "Ue", "ss"};

const Text UmlautSatzNamen[kUmlautSatzCount] = {
    "(N)icht",   "ISO 646-(D)E", "(I)BM PC",      "Atari (S)T",
    "ISO (8)859-1", "(M)acintosh", "Sinclair (Q)L", "Ne(X)T",
};

const Text UmlautCodes[kUmlautSatzCount] = {
    "aouAOUs",
    "{|}[\\]~",
    "\x84\x94\x81\x8E\x99\x9A\xE1",
    "\x84\x94\x81\x8E\x99\x9A\x9E",
    "\xE4\xF6\xFC\xC4\xD6\xDC\xDF",
    "\x8A\x9A\x9F\x80\x85\x86\xA7",
    "\x80\x84\x87\xA0\xA4\xA7\x9C",
    "\xD9\xF0\xF6\x85\x96\x9A\xFB",
};

Text& UmlautPrompt = gTerm.UmlautPrompt;
Text& EmulationPrompt = gTerm.EmulationPrompt;
std::uint8_t (&DefaultColours)[4] = gTerm.DefaultColours;
bool& ColourMenuAllowed = gTerm.ColourMenuAllowed;

namespace {

constexpr int kCodeHighOn = 23, kCodeHighOff = 24, kCodeTitle = 28, kCodeText = 29;

char Digit(std::uint8_t colour) { return static_cast<char>('0' + (colour & 7)); }

// The name list of a prompt: ", " between the names, " oder " before the last.
Text NameList(const Text* names, int count) {
  Text s;
  for (int i = 0; i < count; ++i) {
    s += names[i];
    if (i < count - 2) s += ", ";
    else if (i == count - 2) s += " oder ";
  }
  return s;
}

bool FindKey(const Text* names, int count, char key, std::uint8_t& n) {
  const Text mark{'(', key};
  for (int i = 0; i < count; ++i) {
    if (names[i].find(mark) != Text::npos) {
      n = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  return false;
}

bool IsNameLetter(unsigned char c) { return IsLetter(c) || c == '-' || c == ' '; }

bool IsNonPersonal(unsigned char c) { return c == '.' || c == '@' || c == '?' || IsDigit(c); }

}  // namespace

void SetEmulation(std::uint8_t n) {
  EmulationNr = n;
  EmulationAktiv = n != 0;
}

void SetAnsiColours(std::uint8_t fore, std::uint8_t back, std::uint8_t title, std::uint8_t select) {
  auto& t = TermCodes[kEmuAnsiFarbe];
  t[kCodeHighOn - kFirstTermCode] = Esc("[3") + Digit(select) + ";1m";
  // The reset comes first: after it the colours are set again, background included.
  t[kCodeHighOff - kFirstTermCode] = Esc("[0;3") + Digit(fore) + ";4" + Digit(back) + "m";
  t[kCodeTitle - kFirstTermCode] = Esc("[3") + Digit(title) + "m";
  t[kCodeText - kFirstTermCode] = Esc("[3") + Digit(fore) + "m";
}

Text CursorPosCode(std::uint8_t column, std::uint8_t row) {
  return Text{static_cast<char>(25), static_cast<char>(column), static_cast<char>(row)};
}

Text CursorSequence(std::uint8_t column, std::uint8_t row) {
  Text s;
  switch (EmulationNr) {
    case kEmuVt52:
      s = Esc("Y") + static_cast<char>(row + 32) + static_cast<char>(column + 32);
      break;
    case kEmuBasis108:
      s = Esc("=") + static_cast<char>(row + 32) + static_cast<char>(column + 32);
      break;
    case kEmuVt100:
    case kEmuAnsi:
    case kEmuAnsiFarbe:
      s = Esc("[") + IntToStr(row) + ";" + IntToStr(column) + "H";
      break;
    default:
      return s;
  }
  if (LocalEcho) {
    EchoSkip = static_cast<std::uint16_t>(EchoSkip + s.size());
    LocalCursorTo(column, row);
  }
  return s;
}

Text EmulationName(int n) {
  if (n < 0 || n >= kEmulationCount) return {};
  return StripParens(EmulationNamen[n]);
}

Text UmlautSatzName(int n) {
  if (n < 0 || n >= kUmlautSatzCount) return {};
  return StripParens(UmlautSatzNamen[n]);
}

bool EmulationSuchen(char key, std::uint8_t& n) {
  return FindKey(EmulationNamen, kEmulationCount, key, n);
}

bool UmlautSatzSuchen(char key, std::uint8_t& n) {
  return FindKey(UmlautSatzNamen, kUmlautSatzCount, key, n);
}

std::uint8_t ColourNumber(const Text& name) {
  static const char* const kNames[8] = {"black", "red",     "green", "yellow",
                                        "blue",  "magenta", "cyan",  "white"};
  const Text lower = LoCaseStr(name);
  for (int i = 0; i < 8; ++i)
    if (lower == kNames[i]) return static_cast<std::uint8_t>(i);
  return 7;
}

int NamensVarianten(const Text& name, bool strict, Text (&v)[kUmlautSatzCount]) {
  const Text cut = name.substr(0, 50);
  for (auto& x : v) x = cut;
  if (cut.empty()) return 1;
  for (std::size_t k = 0; k < cut.size(); ++k) {
    const auto c = static_cast<unsigned char>(cut[k]);
    if (IsNameLetter(c)) continue;
    if (IsNonPersonal(c)) {
      if (strict)
        for (auto& x : v) x.clear();
      continue;
    }
    for (int i = 0; i < kUmlautSatzCount; ++i) {
      const auto p = UmlautCodes[i].find(static_cast<char>(c));
      if (p == Text::npos) v[i].clear();
      else if (!v[i].empty()) v[i][k] = Umlaute437[p];
    }
  }
  for (auto& x : v)
    if (!x.empty()) x = UpCaseStr(x);
  for (int i = 1; i < kUmlautSatzCount; ++i) {
    if (v[i].empty()) continue;
    bool repeat = v[i] == v[0];
    for (int j = 1; !strict && !repeat && j < i; ++j) repeat = v[i] == v[j];
    if (repeat) v[i].clear();
  }
  int count = 0;
  for (const auto& x : v) count += !x.empty();
  return count;
}

bool NameMatches(const Text& name, const Text& pattern) {
  auto umlautPlace = [](char c) { return Umlaute437.find(c); };
  auto translit = [](std::size_t p, std::size_t k) {
    return static_cast<char>(UpCaseChar(static_cast<unsigned char>(UmlautTranslit[p][k])));
  };
  const std::size_t n = name.size(), m = pattern.size();
  std::size_t i = 0, j = 0;
  for (;;) {
    if (i >= n) return j >= m || (j == m - 1 && pattern[j] == '.');
    if (j >= m) return false;
    if (name[i] == pattern[j]) {
      ++i;
      ++j;
      continue;
    }
    auto p = umlautPlace(name[i]);
    if (p != Text::npos && j + 1 < m && pattern[j] == translit(p, 0) &&
        pattern[j + 1] == translit(p, 1)) {
      ++i;
      j += 2;
      continue;
    }
    if (p == Text::npos) {
      auto q = umlautPlace(pattern[j]);
      if (q != Text::npos) {
        if (i + 1 < n && name[i] == translit(q, 0) && name[i + 1] == translit(q, 1)) {
          i += 2;
          ++j;
          continue;
        }
        return false;
      }
    }
    return j == m - 1 && pattern[j] == '.';
  }
}

void TermUnitInit() {
  InitModule("q7term");
  gTerm = Fresh();
  UmlautPrompt = "Umlaute: " + NameList(UmlautSatzNamen, kUmlautSatzCount);
  EmulationPrompt = "Terminal-Emulation: " + NameList(EmulationNamen, kEmulationCount);
  ConfigLabel("Terminal-Farben");
  Text fore, back, title, select;
  ConfigString(fore, 8, "TermColor.Foreground", "white");
  ConfigString(back, 8, "TermColor.Background", "black");
  ConfigString(title, 8, "TermColor.Menutitle", "red");
  ConfigString(select, 8, "TermColor.Selectchar", "red");
  ColourMenuAllowed = ConfigBoolean("TermColor.Menu", true);
  DefaultColours[kColFore] = ColourNumber(fore);
  DefaultColours[kColBack] = ColourNumber(back);
  DefaultColours[kColTitle] = ColourNumber(title);
  DefaultColours[kColSelect] = ColourNumber(select);
  SetAnsiColours(DefaultColours[kColFore], DefaultColours[kColBack], DefaultColours[kColTitle],
                 DefaultColours[kColSelect]);
}

}  // namespace quor

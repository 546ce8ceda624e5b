// The string library.
#include "base/q7str.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"

namespace quor {
namespace {

constexpr unsigned char kAe = Cp(U'ä'), kOe = Cp(U'ö'), kUe = Cp(U'ü'), kAeUp = Cp(U'Ä'),
                        kOeUp = Cp(U'Ö'), kUeUp = Cp(U'Ü'), kSz = Cp(U'ß');

// Starts as the identity, so bytes without a case pair, ß among them, pass through unchanged.
constexpr std::array<unsigned char, 256> MakeUpTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 'a' + 'A');
  t[Cp(U'ü')] = Cp(U'Ü');
  t[Cp(U'é')] = Cp(U'É');
  t[Cp(U'ä')] = Cp(U'Ä');
  t[Cp(U'å')] = Cp(U'Å');
  t[Cp(U'ç')] = Cp(U'Ç');
  t[Cp(U'æ')] = Cp(U'Æ');
  t[Cp(U'ö')] = Cp(U'Ö');
  t[Cp(U'ñ')] = Cp(U'Ñ');
  return t;
}

// Folds fewer letters than the other table: É, Å, Ç, Æ and Ñ stay capitals, so raising é and
// lowering it again gives É.
constexpr std::array<unsigned char, 256> MakeLoTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c - 'A' + 'a');
  t[Cp(U'Ä')] = Cp(U'ä');
  t[Cp(U'Ö')] = Cp(U'ö');
  t[Cp(U'Ü')] = Cp(U'ü');
  return t;
}

constexpr auto kUpTable = MakeUpTable();
constexpr auto kLoTable = MakeLoTable();

bool IsBlank(char c) { return c == ' ' || c == ctl::TAB; }

void CutTo(Text& s, int maxLen) {
  if (maxLen < 0) maxLen = 0;
  if (s.size() > static_cast<std::size_t>(maxLen)) s.resize(static_cast<std::size_t>(maxLen));
}

// The characters a name key may hold; NormalizeName turns the rest into dots. The flag is already
// updated when a bracket arrives, which is why "[" is listed as inside a set and "]" as outside.
bool InNameKeyAlphabet(unsigned char c, bool inSet) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (inSet) return c == '[' || c == '-' || c == '^';
  return c == '*' || c == '?' || c == '\\' || c == ']';
}

// One character of text against the set that starts behind "[" at p[j]; j ends behind "]".
bool MatchSet(const Text& p, std::size_t& j, unsigned char ch) {
  // A "^" negates only directly behind "[". The first "]" closes the set, so "[]" matches nothing
  // and "[^]" any one character; a set left open runs to the end of the pattern.
  bool negate = j < p.size() && p[j] == '^';
  if (negate) ++j;
  bool any = false;
  bool havePrev = false;
  unsigned char prev = 0;
  while (j < p.size() && p[j] != ']') {
    auto m = static_cast<unsigned char>(p[j]);
    if (m == '-') {
      // A range from the member before; a "-" at the very start of a set never matches.
      if (havePrev && j + 1 < p.size() && p[j + 1] != ']') {
        auto hi = static_cast<unsigned char>(p[j + 1]);
        if (ch >= prev && ch <= hi) any = true;
        prev = hi;
        j += 2;
      } else {
        ++j;
      }
      continue;
    }
    if (ch == m) any = true;
    prev = m;
    havePrev = true;
    ++j;
  }
  if (j < p.size()) ++j;  // the closing "]"
  return negate ? !any : any;
}

// Walks pattern and text side by side and calls itself only behind a "*". For "A*B" against "AXB"
// it tries "B" at X, fails, and then succeeds at the last character. Bytes are compared as they
// are, so letter case counts.
bool MatchFrom(const Text& p, std::size_t pi, const Text& t, std::size_t ti) {
  while (pi < p.size()) {
    auto c = static_cast<unsigned char>(p[pi]);
    switch (c) {
      case '?':
        if (ti >= t.size()) return false;
        ++pi;
        ++ti;
        break;
      case '*':
        // A star at the end takes whatever is left, even nothing: "A*" matches "A", and "*"
        // matches an empty text.
        if (pi + 1 == p.size()) return true;
        // Shortest match first, up to the text's last character.
        for (std::size_t k = ti; k < t.size(); ++k)
          if (MatchFrom(p, pi + 1, t, k)) return true;
        return false;
      case '[': {
        if (ti >= t.size()) return false;
        std::size_t j = pi + 1;
        if (!MatchSet(p, j, static_cast<unsigned char>(t[ti]))) return false;
        pi = j;
        ++ti;
        break;
      }
      case '\\':
        if (ti >= t.size() || pi + 1 >= p.size() || p[pi + 1] != t[ti]) return false;
        pi += 2;
        ++ti;
        break;
      default:
        if (ti >= t.size() || p[pi] != t[ti]) return false;
        ++pi;
        ++ti;
        break;
    }
  }
  return ti == t.size() && !t.empty();
}

// Sorts the inclusive range in place, reaching the elements only by index through the two
// callbacks. compare(a, b) has to be true when a belongs before b or is equal to it. Equal
// elements may change their order.
void SortRange(int low, int high, const SortCompare& compare, const SortSwap& swap) {
  while (low < high) {
    int i = low, j = high, pivot = (low + high) / 2;
    do {
      // The bounds only matter for a compare that wrongly answers false for equal elements.
      while (i < high && !compare(pivot, i)) ++i;
      while (j > low && !compare(j, pivot)) --j;
      if (i <= j) {
        // The pivot is an index, not a copy, so it must follow its element when the swap moves it.
        // Sorting 3 1 2, the pivot at index 1 goes to index 0 and the swap gives 1 3 2.
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        if (i < j) swap(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurse into the smaller part, loop over the larger: the depth stays logarithmic.
    if (j - low < high - i) {
      SortRange(low, j, compare, swap);
      low = i;
    } else {
      SortRange(i, high, compare, swap);
      high = j;
    }
  }
}

constexpr std::size_t kLineScan = 300;

}  // namespace

unsigned char UpCaseChar(unsigned char c) { return kUpTable[c]; }
unsigned char LoCaseChar(unsigned char c) { return kLoTable[c]; }

namespace {

template <typename Table>
void Umsetzen(Text& s, int maxLen, const Table& table) {
  CutTo(s, maxLen);
  // The cast to unsigned comes first because CP437 umlauts lie above 127 and would be negative
  // indexes where char is signed.
  for (char& c : s) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

}  // namespace

void UpCaseIn(Text& s, int maxLen) { Umsetzen(s, maxLen, kUpTable); }
void LoCaseIn(Text& s, int maxLen) { Umsetzen(s, maxLen, kLoTable); }

Text UpCaseStr(const Text& s) {
  Text r = s;
  UpCaseIn(r, static_cast<int>(r.size()));
  return r;
}

Text LoCaseStr(const Text& s) {
  Text r = s;
  LoCaseIn(r, static_cast<int>(r.size()));
  return r;
}

Text NameCase(const Text& s) {
  Text r = s;
  for (std::size_t i = 0; i < r.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // A capital follows the start, a space, "-", "." or "/", and the rest is lowered: "neu-ULM"
    // gives "Neu-Ulm".
    bool up = i == 0 || s[i - 1] == ' ' || s[i - 1] == '-' || s[i - 1] == '.' || s[i - 1] == '/';
    r[i] = static_cast<char>(up ? kUpTable[c] : kLoTable[c]);
  }
  return r;
}

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool AllDigits(const Text& s) {
  // True for an empty text too, so a caller that needs a number has to test for that itself.
  return std::all_of(s.begin(), s.end(), [](char c) { return IsDigit(static_cast<unsigned char>(c)); });
}

Text TrimLeft(const Text& s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

Text TrimRight(const Text& s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

Text Trim(const Text& s) { return TrimLeft(TrimRight(s)); }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void TrimLeftIn(Text& s, int maxLen) {
  // Trimmed before the cut, so leading blanks do not use up maxLen: three blanks and "abc" with
  // maxLen 3 give "abc".
  s = TrimLeft(s);
  CutTo(s, maxLen);
}
void TrimRightIn(Text& s, int maxLen) {
  s = TrimRight(s);
  CutTo(s, maxLen);
}
void TrimIn(Text& s, int maxLen) {
  s = Trim(s);
  CutTo(s, maxLen);
}

Text LeftStr(const Text& s, int n) {
  if (n <= 0) return Text();
  return s.substr(0, std::min(s.size(), static_cast<std::size_t>(n)));
}

Text MidStr(const Text& s, int n) {
  if (n < 1) n = 1;
  if (static_cast<std::size_t>(n) > s.size()) return Text();
  return s.substr(static_cast<std::size_t>(n - 1));
}

Text RightStr(const Text& s, int n) {
  if (n <= 0) return Text();
  std::size_t k = std::min(s.size(), static_cast<std::size_t>(n));
  return s.substr(s.size() - k);
}

Text CutRight(const Text& s, int n) {
  int len = static_cast<int>(s.size());
  if (n > len) n = len;
  // Keeps everything up to the n-th character from the right, that one included: "abcde" with 2
  // keeps "abcd", with 1 or less the whole text, and with 5 or more "a".
  int keep = std::min(len, len - n + 1);
  return s.substr(0, static_cast<std::size_t>(std::max(0, keep)));
}

Text PadRight(const Text& s, int n) {
  if (n <= 0) return Text();
  Text r = LeftStr(s, n);
  r.append(static_cast<std::size_t>(n) - r.size(), ' ');
  return r;
}

Text PadLeft(const Text& s, int n) {
  if (n <= 0) return Text();
  Text r = LeftStr(s, n);
  r.insert(0, static_cast<std::size_t>(n) - r.size(), ' ');
  return r;
}

Text StripParens(const Text& s) {
  Text r;
  for (char c : s)
    if (c != '(' && c != ')') r += c;
  return r;
}

void ReplaceStr(const Text& oldPart, const Text& newPart, Text& s, int maxLen) {
  if (oldPart.empty()) return;
  std::size_t at = s.find(oldPart);
  if (at == Text::npos) return;
  s.replace(at, oldPart.size(), newPart);
  CutTo(s, maxLen);
}

int LastPos(const Text& part, const Text& s) {
  if (part.empty() || part.size() > s.size()) return 0;
  std::size_t at = s.rfind(part);
  return at == Text::npos ? 0 : static_cast<int>(at) + 1;
}

int PosFrom(const Text& part, const Text& s, int start) {
  if (part.empty()) return 0;
  if (start < 1) start = 1;
  if (static_cast<std::size_t>(start) > s.size()) return 0;
  std::size_t at = s.find(part, static_cast<std::size_t>(start - 1));
  // The position counts from start, not from the beginning of s: "b" in "abcb" from 3 gives 2, and
  // adding start - 1 gives the absolute position 4.
  return at == Text::npos ? 0 : static_cast<int>(at) - (start - 1) + 1;
}

Text IntToStr(int32_t n) { return std::to_string(n); }

// Accepts leading spaces, an optional sign, and then decimal digits or "$" with hexadecimal
// digits. Anything behind the number, a space included, makes it fail, and value is 0 after each
// failure.
bool ParseNumber(const Text& s, int32_t& value) {
  value = 0;
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return false;
  int64_t v = 0;
  if (s[i] == '$') {
    ++i;
    if (i >= s.size() || s.size() - i > 8) return false;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    auto u = static_cast<uint32_t>(v);
    // Bit patterns are taken as they are, so $FFFFFFFF gives -1; the negation is unsigned because
    // negating the lowest int32_t would overflow.
    value = static_cast<int32_t>(negative ? 0u - u : u);
    return true;
  }
  for (; i < s.size(); ++i) {
    if (!IsDigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
    // Tested at each digit so v cannot overflow. 2147483648 passes here because it is valid behind
    // a minus; the test after the loop refuses it without one.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int16_t StrToInt(const Text& s) {
  int32_t v = 0;
  if (!ParseNumber(s, v)) return 0;
  // Keeps the low 16 bits rather than clamping: 70000 gives 4464 and 65535 gives -1. A result of 0
  // may also mean text that is no number.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF));
}

Text HexStr(uint32_t value, int n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (n <= 0) return Text();
  Text r(static_cast<std::size_t>(n), '0');
  // Fills from the right and drops higher digits that do not fit: 0x1234 with n = 2 gives "34",
  // and 10 with n = 4 gives "000a".
  for (int k = n - 1; k >= 0 && value != 0; --k) {
    r[static_cast<std::size_t>(k)] = kDigits[value & 15];
    value >>= 4;
  }
  return r;
}

int32_t LMin(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t LMax(int32_t a, int32_t b) { return a > b ? a : b; }
double RMin(double a, double b) { return a < b ? a : b; }

// Each umlaut makes the text one character longer, which can push the end out: "Bücher" with
// maxLen 6 becomes "Bueche".
void DeUmlautIn(Text& s, int maxLen) {
  CutTo(s, maxLen);
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    char base = 0, second = 'e';
    if (c == kAe) base = 'a';
    else if (c == kOe) base = 'o';
    else if (c == kUe) base = 'u';
    else if (c == kAeUp) base = 'A';
    else if (c == kOeUp) base = 'O';
    else if (c == kUeUp) base = 'U';
    else if (c == kSz) base = 's', second = 's';
    if (base == 0) continue;
    s[i] = base;
    s.insert(i + 1, 1, second);
    CutTo(s, maxLen);  // at the maximum length the last character drops out
    ++i;
  }
}

Text DeUmlaut(const Text& s) {
  Text r = s;
  DeUmlautIn(r, kMaxText);
  return r;
}

void NormalizeName(Text& s, int maxLen) {
  // The umlauts have to go first: the added "e" is lower case and would end up as a dot if it came
  // after the raising. "Köln 1" becomes "KOELN.1".
  DeUmlautIn(s, maxLen);
  UpCaseIn(s, maxLen);
  bool inSet = false;
  for (char& ch : s) {
    auto c = static_cast<unsigned char>(ch);
    // "[" counts as inside the set it opens, "]" as outside the set it closes.
    if (c == '[') inSet = true;
    if (c == ']') inSet = false;
    if (!InNameKeyAlphabet(c, inSet)) ch = '.';
  }
}

Text NormalizedName(const Text& s) {
  Text r = s;
  NormalizeName(r, kMaxText);
  return r;
}

// Names that differ only in characters turned to dots count as equal, so "A B" is the same as
// "A-B".
bool SameName(const Text& a, const Text& b) { return a == b || NormalizedName(a) == NormalizedName(b); }

bool WildcardMatch(const Text& pattern, const Text& s) { return MatchFrom(pattern, 0, s, 0); }

void QuickSort(int low, int high, const SortCompare& compare, const SortSwap& swap) {
  SortRange(low, high, compare, swap);
}

void NewStr(Text& ref, const Text& s) {
  ref = s;
  ref.shrink_to_fit();
}

void DisposeStr(Text& ref) {
  ref.clear();
  ref.shrink_to_fit();
}

Text MsgStampText(uint16_t dayNumber, uint16_t minutes) {
  return LeftStr(DateText(dayNumber), 5) + " " + MinSecText(minutes) + " ";
}

void WriteMsgStamp(uint16_t dayNumber, uint16_t minutes) {
  TxWrite(CallerText, MsgStampText(dayNumber, minutes));
}

Text CountText(int32_t n, const Text& word, const Text& suffix) {
  Text r = IntToStr(n) + " " + LeftStr(word, 80);
  if (n != 1) r += LeftStr(suffix, 2);
  return r;
}

void WriteCount(int32_t n, const Text& word, const Text& suffix) {
  TxWrite(CallerText, CountText(n, word, suffix));
}

void TutNochNicht() {
  TxWriteLn(CallerText);
  TxWriteLn(CallerText, "Dieser Programmteil tut's noch nicht. Bitte etwas Geduld!"_cp);
  TxWriteLn(CallerText);
}

Text NowStamp() {
  Text r = " (" + LeftStr(WeekdayName(), 2) + ", " + TodayText() + " " + LeftStr(NowText(), 5) + ")";
  return LeftStr(r, 80);
}

Text NextTextLine(const char*& cursor) { return Text(NextTextLineView(cursor)); }

// Needs a text that holds the end mark, since the scan has no length to stop at. Only CR ends a
// line, so an LF behind it would open the next one. The view points into the text, whose bytes
// must outlive it.
std::string_view NextTextLineView(const char*& cursor) {
  // The cursor stays on the end mark, so every further call returns it again as a line of one
  // character.
  if (*cursor == ctl::EofChar) return std::string_view(cursor, 1);
  std::size_t k = 0;
  while (k < kLineScan && cursor[k] != ctl::CR && cursor[k] != ctl::EofChar) ++k;
  const std::string_view line(cursor, std::min<std::size_t>(k, kMaxText));
  if (k < kLineScan) {
    cursor += cursor[k] == ctl::CR ? k + 1 : k;
  } else {
    // No line end within the scan: the next character counts as the line end, unless it ends
    // the text (the cursor must never pass the end mark).
    cursor += cursor[k] == ctl::EofChar ? k : k + 1;
  }
  return line;
}

Text NextTextLine(const Text& buffer, std::size_t& cursor) {
  // The end of the buffer counts as an end mark, so this form needs none in the text.
  if (cursor >= buffer.size() || buffer[cursor] == ctl::EofChar) return Text(1, ctl::EofChar);
  std::size_t left = buffer.size() - cursor;
  std::size_t k = 0;
  while (k < kLineScan && k < left && buffer[cursor + k] != ctl::CR && buffer[cursor + k] != ctl::EofChar)
    ++k;
  Text line = buffer.substr(cursor, std::min<std::size_t>(k, kMaxText));
  // Tested first, because buffer[cursor + k] would lie past the buffer here.
  if (k >= left) {
    cursor = buffer.size();
  } else if (k < kLineScan) {
    cursor += buffer[cursor + k] == ctl::CR ? k + 1 : k;
  } else {
    cursor += buffer[cursor + k] == ctl::EofChar ? k : k + 1;
  }
  return line;
}

}  // namespace quor

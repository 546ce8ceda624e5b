/*
 * Reads "name := value" lines from a main configuration file and from the files it lists or
 * includes, then answers typed requests from the resulting table. OpenConfig must come first: it
 * resets the shared state behind St(), loads the files, sorts the table by name and opens the
 * request file. A typed request goes through Find, converts the text it finds and logs the outcome
 * through Finish, so the request file shows what was asked for, with value and default. Errors
 * that make the configuration unusable only set a flag. CloseConfig acts on that flag and ends the
 * program, so one start can report several errors. After CloseConfig a request gets its default
 * and an error message.
 */
#include "base/q7config.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "platform/hostfile.h"
#include "platform/waiter.h"

namespace quor {

bool ConfigFound = false;
bool ConfigVerbose = false;
// FindMainFile uses this name only when it ends in ".CFG". The alphabet set here does not, so it
// adds no file to the search.
PStr<26> ConfigName = {26, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                            'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'}};
// Opened by ScreenLine on first use, unless a caller has already given it a write function or
// opened it.
TextDev ConfigScreen;
Text ConfigModul;

namespace {

// Longer texts are cut to these lengths without a message.
constexpr std::size_t kMaxName = 80, kMaxValue = 160, kMaxLine = 255, kMaxFileName = 79;
constexpr std::size_t kMaxConfigFiles = 10, kMaxIncludes = 20;
const char* const kModule = "q7Config";

struct tConfigVar {
  Text name;  // upper-cased
  // Set when the variable is asked for. CloseConfig looks for the ones still false.
  bool requested = false;
  Text value;  // after the environment expansion
};

struct ReaderState {
  std::vector<tConfigVar> vars;  // definition order while loading, sorted by name afterwards
  bool sorted = false;
  std::vector<Text> files;     // entry 0: the main file; 1..10: the CONFIGFILE list
  std::vector<Text> includes;  // the CONFIGINCLUDE names
  // Counts CONFIGINCLUDE lines across all files, refused ones too. This also bounds files that
  // include each other.
  int includeLines = 0;
  Text fileName;
  Text line;
  int lineNo = 0;
  int linesBefore = 0;
  // Error gives a line number only while this is true, that is, until one file has been read to
  // its end.
  bool firstFile = true;
  // Once set it stays set until the next OpenConfig. CloseConfig then ends the program.
  bool fatal = false;
  // When set, a missing variable and an unrequested one are both fatal.
  bool strict = false;
  bool closed = false;
  bool reqOpen = false;
  TextDev req;
  Text lastModule;
  bool moduleSeen = false;
};

// The one instance is built on first use, so it does not depend on the order in which static
// objects are initialised.
ReaderState& St() {
  static ReaderState s;
  return s;
}

// --- small text helpers ---

unsigned char Up(unsigned char c) { return UpCaseChar(c); }
Text Upper(std::string_view s) { return UpCaseStr(Text(s)); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Returns a copy, not a view, and strips only blanks and tabs.
Text TrimView(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return Text(s.substr(a, b - a));
}
Text Cut(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(n, s.size()))); }
Text Num(long long n) { return std::to_string(n); }

// --- output ---

void ScreenLine(const Text& s) {
  if (ConfigScreen.write == nullptr && !ConfigScreen.isOpen) TxOpenScreen(ConfigScreen);
  TxWriteLn(ConfigScreen, s);
  TxFlush(ConfigScreen);
}

// Does nothing while the request file is closed, so errors found during loading reach only the
// screen.
void ReqLine(const Text& s) {
  ReaderState& st = St();
  if (!st.reqOpen) return;
  TxWriteLn(st.req, s);
  TxFlush(st.req);  // a start that breaks off still shows how far the requests came
}

// A report of a request error, or of a module's own message.
void Message(const Text& text) {
  Text l = ">>> q7Config: " + text;
  ScreenLine(l);
  ReqLine(";***" + l);
}

Text MessageOf(int code, const Text& what) {
  switch (code) {
    case 1: return "Kein Label deklariert.";
    case 2: return "Variable " + what + " doppelt definiert.";
    case 3: return what + ": Undefinierte Zuweisung.";
    case 4: return what + ": Falsches String-Format.";
    case 5: return what + ": Illegaler Pfad.";
    case 10: return "Variable " + what + " nicht angefordert.";
    case 11: return what + " wurde angefordert, aber nicht gefunden.";
    case 12: return what + ": Typ REAL angefordert.";
    case 13: return what + ": Typ INTEGER angefordert.";
    case 14: return what + ": Typ BOOLEAN angefordert.";
    case 15: return what + ": Typ CHAR angefordert.";
    case 16: return what + ": Typ WORD angefordert.";
    case 20: return "Config-File <" + what + "> nicht gefunden.";
    case 21: return "I/O-Fehler Nr. " + what;
    case 22: return "Zuviele Config-Files.";
    case 30: return what + " angefordert - Zugriff nach CloseConfig nicht zulässig."_cp;
    case 99: return "Fataler Fehler im .CFG-File aufgetreten. Programm bricht ab.";
  }
  return "Fehler " + Num(code);
}

// Codes below 10 concern the text of a line and are shown with the file and the line last read.
// Codes from 10 on are a single message.
void Error(int code, const Text& what = {}) {
  ReaderState& st = St();
  Text msg = MessageOf(code, what);
  if (code < 10) {
    Text head = "Fehler beim Lesen des Config-Files <" + st.fileName + ">!";
    Text mid = (st.firstFile ? "Zeile Nr. " + Num(st.lineNo) + " - " : Text()) + msg;
    Text tail = "Zeile: <" + st.line + ">";
    ScreenLine(Text(1, ctl::BEL) + head);
    ScreenLine(mid);
    ScreenLine(tail);
    ReqLine(";***" + head);
    ReqLine(";***" + mid);
    ReqLine(";***" + tail);
  } else {
    Message(msg);
  }
}

Text Angle(std::string_view key) { return "<" + Text(key) + ">"; }

// --- string format ---

// Parses a value in string format; false when invalid (the result is then empty).
bool ParseStringFormat(std::string_view raw, Text& out) {
  // Quoted runs and "#n" character codes may follow each other freely: 'AB'#13'C' gives A, B,
  // carriage return, C. An empty value is valid and gives an empty text; an unquoted letter or
  // digit makes the whole value invalid.
  out.clear();
  Text v = TrimView(raw);
  std::size_t i = 0, n = v.size();
  auto fail = [&] {
    out.clear();
    return false;
  };
  while (i < n) {
    char c = v[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == ';') {
      // Outside quotes a semicolon starts a comment. Inside quotes it is an ordinary character and
      // never gets here.
      break;
    } else if (c == '\'') {
      ++i;
      while (i < n) {
        // Two quotes in a row stand for one quote and keep the run open, so 'it''s' gives it's. A
        // single one closes the run.
        if (v[i] == '\'') {
          if (i + 1 < n && v[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += v[i++];
      }
    } else if (c == '#') {
      ++i;
      std::size_t start = i;
      while (i < n && v[i] != '\'' && v[i] != '#' && v[i] != ';') ++i;
      Text code = TrimView(std::string_view(v).substr(start, i - start));
      // At most three digits keep val at 999 or below, so it cannot overflow before the check
      // against 255.
      if (code.empty() || code.size() > 3) return fail();
      int val = 0;
      for (char d : code) {
        if (d < '0' || d > '9') return fail();
        val = val * 10 + (d - '0');
      }
      if (val > 255) return fail();
      out += static_cast<char>(val);
      if (i < n && v[i] == ';') break;
    } else {
      return fail();
    }
  }
  return true;
}

// Characters outside this set are written as "#n", so control characters cannot break up a line of
// the request file.
bool Printable(unsigned char c) {
  if (c >= 32 && c <= 126) return true;
  static constexpr unsigned char kUmlauts[] = {Cp(U'ä'), Cp(U'ö'), Cp(U'ü'), Cp(U'ß'),
                                               Cp(U'Ä'), Cp(U'Ö'), Cp(U'Ü')};
  return std::find(std::begin(kUmlauts), std::end(kUmlauts), c) != std::end(kUmlauts);
}

// The value in string format for the request file. A quote inside is doubled, so that the line
// can be copied back into the configuration.
Text RenderString(std::string_view s) {
  // Switches between quoted runs and codes, the reverse of ParseStringFormat: A, carriage return,
  // B becomes 'A'#13'B'.
  if (s.empty()) return "''";
  Text r;
  bool inRun = false;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (Printable(c)) {
      if (!inRun) r += '\'';
      inRun = true;
      r += ch;
      if (ch == '\'') r += '\'';
    } else {
      if (inRun) r += '\'';
      inRun = false;
      r += "#" + Num(c);
    }
  }
  if (inRun) r += '\'';
  return r;
}

// --- numbers ---

// Leading blanks, optional sign, decimal digits or "$" and hex digits, nothing after.
bool ParseWhole(std::string_view raw, long long& v, bool& hex) {
  std::size_t i = 0, n = raw.size();
  while (i < n && IsBlank(raw[i])) ++i;
  bool neg = false;
  if (i < n && (raw[i] == '+' || raw[i] == '-')) neg = raw[i++] == '-';
  hex = i < n && raw[i] == '$';
  if (hex) ++i;
  // A sign or "$" without a digit after it is no number.
  if (i >= n) return false;
  unsigned long long u = 0;
  for (; i < n; ++i) {
    auto c = static_cast<unsigned char>(raw[i]);
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && Up(c) >= 'A' && Up(c) <= 'F')
      d = Up(c) - 'A' + 10;
    else
      return false;
    u = u * (hex ? 16 : 10) + static_cast<unsigned>(d);
    // Checked after each digit, so u never exceeds 32 bits before the next multiplication and the
    // 64-bit arithmetic cannot overflow.
    if (u > 0xFFFFFFFFull) return false;
  }
  v = neg ? -static_cast<long long>(u) : static_cast<long long>(u);
  return true;
}

// Checks the spelling itself before calling strtod, which would also take "inf", "nan", hex
// numbers and trailing text. ".5" and "5." pass; "." and "1e" do not.
bool ParseRealText(std::string_view raw, double& v) {
  Text t = TrimView(raw);
  std::size_t i = 0, n = t.size(), digits = 0;
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t e = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++e;
    if (e == 0) return false;
  }
  if (i != n) return false;
  errno = 0;
  v = std::strtod(t.c_str(), nullptr);
  // Values beyond the range of a double are refused, not turned into infinity.
  return errno != ERANGE && std::isfinite(v);
}

// Pads on the left to 17 characters: 1.5 gives 16 characters and gets one blank, while -1.5 fills
// the width with its sign.
Text RenderReal(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10E", v);
  Text s = buf;
  while (s.size() < 17) s.insert(s.begin(), ' ');
  return s;
}

// --- loading ---

Text Expand(const Text& value) {
  // Replaces only the first %NAME% in the value. With BOX set to C:\Q, '%BOX%\LOG' becomes
  // 'C:\Q\LOG'. If the variable is unset or empty, or the name between the signs is empty, the
  // text stays as written, percent signs included.
  std::size_t p = value.find('%');
  if (p == Text::npos) return Cut(value, kMaxValue);
  std::size_t q = value.find('%', p + 1);
  if (q == Text::npos || q == p + 1) return Cut(value, kMaxValue);
  Text name = value.substr(p + 1, q - p - 1);
  const char* env = std::getenv(Cp437ToUtf8(name).c_str());
  if (env == nullptr || *env == 0) return Cut(value, kMaxValue);
  return Cut(value.substr(0, p) + Utf8ToCp437(env) + value.substr(q + 1), kMaxValue);
}

// A linear search, because the table is not sorted during loading. The pointer holds only until
// Define adds another variable, which may move the vector.
tConfigVar* FindLoaded(const Text& name) {
  for (auto& v : St().vars)
    if (v.name == name) return &v;
  return nullptr;
}

// A repeated name overwrites the earlier value, so a file read later overrides one read before.
// Names therefore stay unique, which the binary search in Find relies on.
void Define(const Text& name, const Text& value) {
  ReaderState& st = St();
  Text expanded = Expand(value);
  if (tConfigVar* v = FindLoaded(name)) {
    if (ConfigVerbose) Error(2, name);
    v->value = expanded;
    v->requested = false;
    return;
  }
  st.vars.push_back({name, false, expanded});
}

void AddInclude(const Text& value) {
  ReaderState& st = St();
  Text name;
  if (!ParseStringFormat(value, name)) {
    Error(4, "<CONFIGINCLUDE>");
    // A malformed include is fatal, while one beyond the limit is only reported and dropped.
    st.fatal = true;
    return;
  }
  if (++st.includeLines > static_cast<int>(kMaxIncludes)) {
    Error(22);
    return;
  }
  st.includes.push_back(Cut(name, kMaxFileName));
}

void ReadLine(const Text& raw) {
  ReaderState& st = St();
  // Kept in the state because Error quotes it.
  st.line = Cut(raw, kMaxLine);
  Text l = TrimView(st.line);
  if (l.empty() || l[0] == ';') return;
  std::size_t p = l.find(":=");
  if (p == Text::npos || p == 0) {
    Error(1);
    return;
  }
  Text name = Cut(Upper(TrimView(std::string_view(l).substr(0, p))), kMaxName);
  Text value = TrimView(std::string_view(l).substr(p + 2));
  // A value that starts with a quote keeps its semicolons, since they may belong to the string;
  // ParseStringFormat finds the comment later. Other values end at the first one, so "Max := 5 ;
  // note" gives MAX and 5.
  if (value.empty() || value[0] != '\'') {
    std::size_t sc = value.find(';');
    if (sc != Text::npos) value = TrimView(std::string_view(value).substr(0, sc));
  }
  if (value.empty()) {
    Error(3, name);
    return;
  }
  if (name == "CONFIGINCLUDE")
    AddInclude(value);
  else
    Define(name, value);
}

// A name beginning with "/" is a host path (the program's own folder); anything else is a DOS
// path of the box.
std::string HostOf(const Text& name) {
  if (!name.empty() && name[0] == '/') return Cp437ToUtf8(name);
  return platform::MapPath(name);
}

// A path that cannot be expanded is returned as given, so messages still have a name to show.
Text FullName(const Text& name) {
  if (!name.empty() && name[0] == '/') return name;
  Text full;
  return platform::ExpandDosPath(name, full) ? full : name;
}

// Reads one configuration file. False when it cannot be opened; other I/O errors than a missing
// file are reported.
bool ReadConfigFile(const Text& name, bool reportOpenError) {
  ReaderState& st = St();
  std::string host = HostOf(name);
  // A name that maps to no host path counts as a missing file.
  int e = ENOENT;
  platform::HostStream* f = host.empty() ? nullptr : platform::HostOpen(host, "rb", e);
  if (f == nullptr) {
    if (reportOpenError && !host.empty() && e != ENOENT && e != ENOTDIR) {
      st.fileName = name;
      // Both permission errors are shown as number 5; the others keep the host's number.
      Error(21, Num(e == EACCES || e == EPERM ? 5 : e));
    }
    return false;
  }
  // The last use of name, and it must stay ahead of the reading loop: the caller passes an element
  // of st.includes, and an include line can make that vector grow and move.
  st.fileName = FullName(name);
  st.lineNo = 0;
  Text cur;
  bool atEnd = false;
  auto flush = [&] {
    // Counted before the line is handled, so Error shows numbers starting at 1. Empty lines count
    // too.
    ++st.lineNo;
    ReadLine(cur);
    cur.clear();
  };
  int c;
  while (!atEnd && (c = platform::HostGetc(f)) >= 0) {
    // The end-of-file character stops the reading, and whatever follows it in the file is ignored.
    if (c == ctl::EofChar) {
      atEnd = true;
    } else if (c == '\n') {
      flush();
    } else if (c == '\r') {
      // Looks one character ahead so that CR LF counts as one line end; a CR or LF alone ends a
      // line as well.
      int n = platform::HostGetc(f);
      if (n != '\n') platform::HostUngetc(f, n);
      flush();
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  // Takes a last line that has no line end.
  if (!cur.empty()) flush();
  platform::HostClose(f);
  st.linesBefore += st.lineNo;
  st.firstFile = false;
  return true;
}

Text ProgramFile() {
  Text p = ParamStr(0);
  return p.empty() ? Text("quor") : p;
}
Text ProgramBase() {
  Text p = ProgramFile();
  std::size_t k = p.find_last_of('/');
  return k == Text::npos ? p : p.substr(k + 1);
}
Text ProgramDir() {
  Text p = ProgramFile();
  std::size_t k = p.find_last_of('/');
  return k == Text::npos ? Text() : p.substr(0, k + 1);
}

bool EndsWithCfg(const Text& s) { return s.size() >= 4 && Upper(s.substr(s.size() - 4)) == ".CFG"; }

// The first candidate that opens wins: the program's name with ".cfg" as a DOS path, then the same
// name in the program's folder, then ConfigName if it ends in ".CFG", alone and behind each of two
// environment variables.
void FindMainFile() {
  ReaderState& st = St();
  Text cfg = ProgramBase() + ".cfg";
  std::vector<Text> tries{cfg};
  if (!ProgramDir().empty()) tries.push_back(ProgramDir() + cfg);
  Text patched = ConfigName.str();
  if (EndsWithCfg(Upper(patched))) {
    tries.push_back(patched);
    for (const char* var : {"QUORPATH", "QUORCONFIG"}) {
      const char* env = std::getenv(var);
      // The name is appended directly, so the variable's value has to end with its own separator.
      if (env != nullptr) tries.push_back(Utf8ToCp437(env) + patched);
    }
  }
  st.files.assign(1, Text());
  for (const Text& t : tries) {
    if (ReadConfigFile(t, true)) {
      st.files[0] = Cut(st.fileName, kMaxFileName);
      return;
    }
  }
  // Finding no main file is not fatal. The note goes to the request file and requests fall back to
  // their defaults.
  st.files[0] = Cut(tries.back() + " nicht gefunden", kMaxFileName);
}

void ReadFurtherFiles() {
  ReaderState& st = St();
  if (tConfigVar* v = FindLoaded("CONFIGFILE")) {
    // Marked here because the program uses it itself; otherwise CloseConfig could report it as
    // never requested.
    v->requested = true;
    Text list;
    if (!ParseStringFormat(v->value, list)) {
      Error(4, "<CONFIGFILE>");
      st.fatal = true;
    } else {
      std::size_t start = 0;
      while (start <= list.size() && !list.empty()) {
        std::size_t comma = list.find(',', start);
        Text name = TrimView(list.substr(start, comma == Text::npos ? Text::npos : comma - start));
        if (!name.empty()) {
          // Entry 0 is the main file, so the list may add ten more. "A.CFG, B.CFG" fills entries 1
          // and 2; empty names between commas are skipped.
          if (st.files.size() > kMaxConfigFiles) {
            Error(22);
            break;
          }
          st.files.push_back(Cut(name, kMaxFileName));
        }
        if (comma == Text::npos) break;
        start = comma + 1;
      }
    }
  }
  // The list is complete before this loop starts, so a CONFIGFILE line inside one of these files
  // adds no further file.
  for (std::size_t i = 1; i < st.files.size(); ++i) {
    if (ReadConfigFile(st.files[i], false))
      st.files[i] = Cut(st.fileName, kMaxFileName);
    else
      st.files[i] = Cut(st.files[i] + " nicht gefunden", kMaxFileName);
  }
  // Must run by index with the size read anew each round, because reading an entry can append to
  // the vector. The limit in AddInclude ends the loop even when a file includes itself.
  for (std::size_t i = 0; i < st.includes.size(); ++i) {  // includes may add includes
    if (ReadConfigFile(st.includes[i], false))
      st.includes[i] = Cut(st.fileName, kMaxFileName);
    else
      st.includes[i] = Cut(st.includes[i] + " nicht gefunden", kMaxFileName);
  }
  // Find searches by halving, so no variable may be added after this point without sorting again.
  std::stable_sort(st.vars.begin(), st.vars.end(),
                   [](const tConfigVar& a, const tConfigVar& b) { return a.name < b.name; });
  st.sorted = true;
}

// --- requests ---

struct Lookup {
  bool stop = false;        // after CloseConfig: return the default
  tConfigVar* var = nullptr;
  Text line;                // the request line begun
};

// Every typed request starts here. It marks the variable as requested, sets ConfigFound and begins
// the line that Finish completes; the returned pointer leads into the table and is meant for use
// at once.
Lookup Find(std::string_view key) {
  ReaderState& st = St();
  Lookup r;
  Text k = Cut(key, kMaxName);
  // A separator goes into the request file whenever ConfigModul has changed since the previous
  // request.
  if (st.reqOpen && (!st.moduleSeen || st.lastModule != ConfigModul))
    ReqLine("; -------------------------------------");
  st.lastModule = ConfigModul;
  st.moduleSeen = true;
  // An empty key asks for nothing. ConfigLabel uses it to get just the separator, and ConfigFound
  // keeps its value.
  if (k.empty()) {
    r.stop = true;
    return r;
  }
  if (st.closed) {
    Error(30, Angle(Upper(k)));
    ConfigFound = false;
    r.stop = true;
    return r;
  }
  Text up = Upper(k);
  auto it = std::lower_bound(st.vars.begin(), st.vars.end(), up,
                             [](const tConfigVar& v, const Text& x) { return v.name < x; });
  if (it != st.vars.end() && it->name == up) {
    it->requested = true;
    r.var = &*it;
    ConfigFound = true;
  } else {
    ConfigFound = false;
    // The request still continues with its default, so later missing variables are reported too.
    if (st.strict) {
      Error(11, Angle(up));
      st.fatal = true;
    }
  }
  // A variable that was not found is logged as a comment. With default 5 the line reads "; Max :=
  // ; [5]", and with a configured 7 it reads "Max := 7; [5]".
  r.line = (r.var ? Text() : Text("; ")) + k + " := ";
  return r;
}

void Finish(const Lookup& l, const Text& value, const Text& def, const Text& cutNote = {}) {
  ReqLine(l.line + value + "; [" + def + "]" + cutNote);
}

// A conversion error: the key as spelt, fatal, the default.
void ConvError(int code, std::string_view key) {
  // From here on the value counts as not found, although the variable exists.
  ConfigFound = false;
  St().fatal = true;
  Error(code, Angle(key));
}

Text CutNote(std::size_t n) { return " (auf " + Num(static_cast<long long>(n)) + " Stellen gekürzt)"_cp; }

// The whole-number requests share their parsing; ok tells a valid value in range.
long long WholeRequest(std::string_view key, long long def, long long lo, long long hi, int code,
                       bool hexWraps32) {
  Lookup l = Find(key);
  if (l.stop) return def;
  long long result = def;
  Text shown;
  if (l.var) {
    long long v = 0;
    bool hex = false;
    bool ok = ParseWhole(l.var->value, v, hex);
    // Hex digits give the 32-bit pattern of a signed number: $FFFFFFFF is 4294967295, less
    // 4294967296 makes -1. The same number in decimal is not wrapped and fails the range check.
    if (ok && hex && hexWraps32 && v > 0x7FFFFFFFll) v -= 0x100000000ll;
    if (ok && (v < lo || v > hi)) ok = false;
    if (ok) {
      result = v;
      shown = Num(v);
    } else {
      ConvError(code, key);
    }
  }
  Finish(l, shown, Num(def));
  return result;
}

// Expanded full DOS path with "\"; false when it cannot be expanded.
bool ExpandPath(const Text& in, Text& out) {
  out.clear();
  if (TrimView(in).empty()) return false;
  Text full;
  if (!platform::ExpandDosPath(TrimView(in), full) || full.empty()) return false;
  // Callers can append a file name directly, since the result ends in a backslash.
  if (full.back() != '\\') full += '\\';
  out = full;
  return true;
}

bool DirExists(const Text& dosPath) { return platform::DosIsDir(dosPath); }
bool MakeDir(const Text& dosPath) { return platform::DosMkDir(dosPath); }

}  // namespace

// --- the interface ---

void OpenConfig() {
  ReaderState& st = St();
  // Has to happen before the state is replaced, because the assignment overwrites the open device.
  if (st.reqOpen) TxClose(st.req);
  st = ReaderState{};
  ConfigVerbose = false;
  ConfigFound = false;
  ConfigModul = kModule;
  FindMainFile();
  ReadFurtherFiles();

  // Asked before the request file exists, so this request leaves no line there. It is repeated
  // below once the file is open.
  bool reqFile = ConfigBoolean("ConfigRequestFile", true);
  if (reqFile) {
    Text name = ProgramFile() + ".Req";
    if (!TxOpenRewrite(st.req, name)) {
      // If the file cannot be created beside the program, it is tried under the bare program name.
      // A failure there ends the start.
      Text local = ProgramBase() + ".Req";
      if (!TxOpenRewrite(st.req, local)) Fatal(st.req.ioError == 0 ? 5 : 101);
    }
    st.reqOpen = true;
  }
  Text unused;
  // Only the entry in the request file matters here; the value was already used during loading.
  ConfigString(unused, kMaxValue, "ConfigFile", "");
  for (const Text& f : st.files) ReqLine(";*** File " + f);
  for (const Text& f : st.includes) ReqLine(";*** Include " + f);
  ConfigBoolean("ConfigRequestFile", true);
  ConfigVerbose = ConfigBoolean("ConfigVerbose", false);
}

void CloseConfig() {
  ReaderState& st = St();
  // A second call does nothing.
  if (st.closed) return;
  for (const tConfigVar& v : st.vars) {
    if (v.requested) continue;
    // Unrequested variables, such as misspelt names, are reported in verbose or strict mode, and
    // only strict mode makes them fatal.
    if (ConfigVerbose || st.strict) Error(10, v.name);
    if (st.strict) st.fatal = true;
  }
  st.vars.clear();
  st.closed = true;
  if (!st.fatal && ConfigVerbose) Message("Close OK.");
  if (st.fatal) {
    Error(99);
    if (st.reqOpen) TxClose(st.req);
    st.reqOpen = false;
    // An orderly end without a crash report, but never with the code of a normal stop: a batch
    // file around the program must see that the configuration is wrong.
    EndProgram(99);
  }
  if (st.reqOpen) TxClose(st.req);
  st.reqOpen = false;
  st.files.clear();
  st.includes.clear();
  // Leaves the verbose messages on the screen for three seconds.
  if (ConfigVerbose) platform::SleepMs(3000);
}

bool ConfigBoolean(std::string_view key, bool def) {
  Lookup l = Find(key);
  if (l.stop) return def;
  bool result = def;
  Text shown;
  if (l.var) {
    Text v = Upper(l.var->value);
    // Only these two words count, in any case. Anything else, such as "yes" or a quoted 'TRUE', is
    // a conversion error and gives the default.
    if (v == "TRUE" || v == "FALSE") {
      result = v == "TRUE";
      shown = v;
    } else {
      ConvError(14, key);
    }
  }
  Finish(l, shown, def ? "TRUE" : "FALSE");
  return result;
}

// The range is symmetric, so -32768 is refused. Hex is not wrapped either: $FFFF is 65535 and out
// of range.
std::int16_t ConfigInteger(std::string_view key, std::int16_t def) {
  return static_cast<std::int16_t>(WholeRequest(key, def, -32767, 32767, 13, false));
}

std::uint16_t ConfigWord(std::string_view key, std::uint16_t def) {
  return static_cast<std::uint16_t>(WholeRequest(key, def, 0, 65535, 16, false));
}

std::int32_t ConfigLongint(std::string_view key, std::int32_t def) {
  return static_cast<std::int32_t>(
      WholeRequest(key, def, -2147483648ll, 2147483647ll, 16, true));
}

double ConfigReal(std::string_view key, double def) {
  Lookup l = Find(key);
  if (l.stop) return def;
  double result = def;
  Text shown;
  if (l.var) {
    double v = 0;
    if (ParseRealText(l.var->value, v)) {
      result = v;
      shown = RenderReal(v);
    } else {
      ConvError(12, key);
    }
  }
  Finish(l, shown, RenderReal(def));
  return result;
}

// The value must be in string format and yield exactly one character: 'A' and #65 are the same,
// while a bare A or 'AB' is an error.
char ConfigChar(std::string_view key, char def) {
  Lookup l = Find(key);
  if (l.stop) return def;
  char result = def;
  Text shown;
  if (l.var) {
    Text v;
    if (ParseStringFormat(l.var->value, v) && v.size() == 1) {
      result = v[0];
      shown = RenderString(v);
    } else {
      ConvError(15, key);
    }
  }
  Finish(l, shown, RenderString(std::string_view(&def, 1)));
  return result;
}

// Text over maxLen is cut and the cut is noted: 'ABCD' with maxLen 3 gives ABC. A malformed value
// leaves dest empty, not at the default, and is fatal.
void ConfigString(Text& dest, std::size_t maxLen, std::string_view key, std::string_view def) {
  Lookup l = Find(key);
  if (l.stop) {
    dest = Cut(def, maxLen);
    return;
  }
  Text taken(def), shown;
  bool valid = true;
  if (l.var) {
    Text v;
    if (ParseStringFormat(l.var->value, v)) {
      taken = v;
      shown = RenderString(Cut(v, maxLen));
    } else {
      valid = false;
      ConvError(4, key);
    }
  }
  Text note = taken.size() > maxLen ? CutNote(maxLen) : Text();
  Finish(l, shown, RenderString(Cut(def, maxLen)), valid ? note : Text());
  dest = valid ? Cut(taken, maxLen) : Text();
}

// The result is true only when dest holds a usable path under the chosen check. If the value is
// malformed or cannot be expanded, dest keeps its old content and the error is fatal.
bool ConfigPathEx(Text& dest, std::size_t maxLen, std::string_view key, std::string_view def,
                  tPathCheck check) {
  Lookup l = Find(key);
  if (l.stop) {
    // After CloseConfig the default is still expanded into dest, but the result is false and no
    // folder is checked or made.
    Text p;
    if (ExpandPath(Text(def), p)) dest = Cut(p, maxLen);
    return false;
  }
  Text raw(def), shown;
  if (l.var) {
    Text v;
    if (!ParseStringFormat(l.var->value, v)) {
      ConvError(4, key);
      Finish(l, Text(), RenderString(Cut(def, maxLen)));
      return false;
    }
    raw = v;
  }
  Text path;
  bool expanded = ExpandPath(raw, path);
  Text note = path.size() > maxLen ? CutNote(maxLen) : Text();
  path = Cut(path, maxLen);
  if (l.var && expanded) shown = RenderString(path);
  Finish(l, shown, RenderString(Cut(def, maxLen)), note);
  if (!expanded) {
    Error(5, Angle(key));
    St().fatal = true;
    return false;
  }
  // Set before the folder check, so the caller has the path even when that check fails.
  dest = path;
  if (check == PathNoCheck) return true;
  if (!CheckMakeDir(path)) {
    Error(5, Angle(key));
    // With any other check a folder that cannot be made is reported, and the program may go on.
    if (check == PathMustExist) St().fatal = true;
    return false;
  }
  return true;
}

// The result is dropped. With mustExist a failure shows up when CloseConfig ends the program;
// without it the folder is not looked at.
void ConfigPath(Text& dest, std::size_t maxLen, std::string_view key, std::string_view def,
                bool mustExist) {
  ConfigPathEx(dest, maxLen, key, def, mustExist ? PathMustExist : PathNoCheck);
}

void ConfigLabel(std::string_view name) {
  Find({});
  Text n = name.size() >= 39 ? Cut(name, 37) : Text(name);
  const Text dashes = ";-------------------------------------";  // 38 characters
  ReqLine(";");
  // Sets the name at the right end of a dashed line: a name of 4 characters follows the first 34
  // of the dashes, and the final dash makes 39.
  ReqLine(dashes.substr(0, n.size() >= 38 ? 0 : 38 - n.size()) + n + "-");
}

// The argument is inverted: false turns strict mode on. OpenConfig clears the mode, so call this
// after it; requests already made are not checked again.
void ConfigStrict(bool optional) { St().strict = !optional; }

void ConfigMessage(const Text& text) { Message(text); }

// Does not end the program itself; CloseConfig does.
void ConfigFatal(const Text& text) {
  Message(text);
  St().fatal = true;
}

bool CheckMakeDir(const Text& path) {
  Text p = Cut(path, kMaxFileName);
  if (!p.empty() && p.back() == '\\') p.pop_back();
  if (p.empty()) return true;
  if (DirExists(p)) return true;
  std::size_t k = p.find_last_of('\\');
  if (k == Text::npos) return true;  // a drive root
  // The parent must come first, since a folder cannot be made inside one that does not exist.
  bool parent = CheckMakeDir(p.substr(0, k + 1));
  if (!MakeDir(p)) return false;
  return parent;
}

}  // namespace quor

/*
 * Turns DOS path text into host paths, over one shared state: the box folder, a host root and a
 * current folder per drive, and the current drive. Resolve reduces a path to a drive letter and
 * plain components; ExpandDosPath joins these back into full DOS text, while MapDosPath walks them
 * down from the drive's root, matching host names without regard to case. ChangeDosDir and
 * SelectDrive test the host folder first and change the state only when it exists.
 */
#include "platform/dospath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>
#include <vector>

namespace quor::platform {

namespace {

// Falls back to "/" when the working folder can't be read, for example because it was removed or
// its path exceeds the buffer.
std::string StartDir() {
  char buf[4096];
  if (::getcwd(buf, sizeof buf) == nullptr) return "/";
  return buf;
}

struct PathState {
  std::string boxFolder = StartDir();
  std::array<std::string, 26> roots{};   // host roots per drive A..Z, empty = box folder
  std::array<Text, 26> cwd{};            // current folder per drive, "A\B" without leading "\"
  char drive = 'C';
};

// Built on the first call, so the default box folder is the working folder of that moment; a later
// chdir doesn't move it.
PathState& St() {
  static PathState s;
  return s;
}

// A relative folder is fixed against the working folder now: "data/" under /srv/box becomes
// "/srv/box/data". A lone "/" keeps its slash.
std::string Absolute(const std::string& dir) {
  std::string d = dir.empty() ? StartDir() : dir;
  if (d[0] != '/') d = StartDir() + "/" + d;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::vector<Text> Split(const Text& rest) {
  std::vector<Text> parts;
  Text cur;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      // Empty parts are dropped, so doubled, leading and trailing separators add no component.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Resolves a DOS path into its drive and components. False when ".." climbs above the root.
bool Resolve(const Text& dosPath, char& drive, std::vector<Text>& comps, bool& trailing) {
  PathState& s = St();
  Text rest = dosPath;
  drive = s.drive;
  if (rest.size() >= 2 && rest[1] == ':' && IsLetter(static_cast<unsigned char>(rest[0]))) {
    drive = Upper(rest[0]);
    rest.erase(0, 2);
  }
  trailing = !rest.empty() && (rest.back() == '\\' || rest.back() == '/');
  std::vector<Text> in;
  // Without a leading separator the path continues from that drive's own current folder: with
  // "A\B" current, "..\C" gives A, C. Dots are resolved on the text alone, before any host folder
  // is looked at.
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) in = Split(s.cwd[drive - 'A']);
  for (auto& p : Split(rest)) in.push_back(p);
  comps.clear();
  for (auto& p : in) {
    if (p == ".") continue;
    if (p == "..") {
      if (comps.empty()) return false;
      comps.pop_back();
      continue;
    }
    // "..." and longer runs of dots are not names of DOS; refuse them rather than guess.
    if (p.find_first_not_of('.') == Text::npos) return false;
    comps.push_back(p);
  }
  return true;
}

// The drive must be an upper-case letter A to Z, since it indexes the array directly.
std::string RootOf(char drive) {
  const std::string& r = St().roots[drive - 'A'];
  return r.empty() ? St().boxFolder : r;
}

bool Exists(const std::string& p) {
  struct stat st;
  // lstat doesn't follow links, so a link whose target is gone still counts as an existing name.
  return ::lstat(p.c_str(), &st) == 0;
}

// The host spelling of one component inside dir: the existing name (case-insensitive) if any.
bool FindEntry(const std::string& dir, const Text& comp, std::string& found) {
  std::string exact = Cp437ToUtf8(comp);
  // The exact spelling wins over others that differ only in case, and spares the folder scan.
  // Otherwise the first match in readdir order is taken.
  if (Exists(dir + "/" + exact)) {
    found = exact;
    return true;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  bool ok = false;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (SameFileName(Utf8ToCp437(name), comp)) {
      found = name;
      ok = true;
      break;
    }
  }
  ::closedir(d);
  return ok;
}

// Reduces a path to the part that can name a device: "C:\X\nul.txt" gives "nul".
Text BaseName(const Text& p) {
  std::size_t k = p.find_last_of("\\/:");
  Text b = k == Text::npos ? p : p.substr(k + 1);
  std::size_t dot = b.find('.');
  if (dot != Text::npos) b.erase(dot);
  while (!b.empty() && b.back() == ' ') b.pop_back();
  return b;
}

}  // namespace

void SetBoxFolder(const std::string& hostDir) { St().boxFolder = Absolute(hostDir); }
const std::string& BoxFolder() { return St().boxFolder; }

void SetDriveRoot(char drive, const std::string& hostDir) {
  drive = Upper(drive);
  if (drive < 'A' || drive > 'Z') return;
  St().roots[drive - 'A'] = hostDir.empty() ? std::string() : Absolute(hostDir);
}

void ResetPaths() { St() = PathState{}; }

// Maps one byte to one byte, which lets SameFileName reject unequal lengths first. High letters
// not listed here match only themselves.
unsigned char FoldName(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x84: return 0x8E;  // ä
    case 0x94: return 0x99;  // ö
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x86: return 0x8F;  // å
    case 0x91: return 0x92;  // æ
    case 0x87: return 0x80;  // ç
    case 0xA4: return 0xA5;  // ñ
    default: return c;
  }
}

bool SameFileName(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldName(static_cast<unsigned char>(a[i])) != FoldName(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Writes comNr only for a Com result: "com2.dat" gives 2.
DosDevice DeviceOf(const Text& dosPath, int* comNr) {
  Text b = BaseName(dosPath);
  Text u;
  for (char c : b) u += static_cast<char>(FoldName(static_cast<unsigned char>(c)));
  if (u == "NUL") return DosDevice::Nul;
  if (u == "CON") return DosDevice::Con;
  if (u.size() == 4 && u.compare(0, 3, "COM") == 0 && u[3] >= '1' && u[3] <= '9') {
    if (comNr) *comNr = u[3] - '0';
    return DosDevice::Com;
  }
  return DosDevice::None;
}

bool ExpandDosPath(const Text& dosPath, Text& full) {
  char drive;
  std::vector<Text> comps;
  bool trailing;
  full.clear();
  if (!Resolve(dosPath, drive, comps, trailing)) return false;
  full = Text(1, drive) + ":\\";
  for (std::size_t i = 0; i < comps.size(); ++i) {
    if (i) full += '\\';
    full += comps[i];
  }
  // The root already ends in a backslash, so only a deeper path gets its trailing one back.
  if (trailing && !comps.empty()) full += '\\';
  return true;
}

// Success means the path could be mapped, not that the file exists. On failure host stays empty,
// which is what MapPath then returns.
bool MapDosPath(const Text& dosPath, std::string& host) {
  host.clear();
  if (dosPath.empty()) return false;
  // Devices are tested before folders, so a device name is one in whichever folder it is written.
  switch (DeviceOf(dosPath)) {
    case DosDevice::Nul: host = "/dev/null"; return true;
    case DosDevice::Con: host = "/dev/tty"; return true;
    case DosDevice::Com: return false;
    case DosDevice::None: break;
  }
  char drive;
  std::vector<Text> comps;
  bool trailing;
  if (!Resolve(dosPath, drive, comps, trailing)) return false;
  std::string cur = RootOf(drive);
  bool lookup = true;
  for (auto& c : comps) {
    std::string name;
    if (lookup && FindEntry(cur, c, name)) {
      cur += "/" + name;
    } else {
      lookup = false;  // below a missing name nothing exists
      cur += "/" + Cp437ToUtf8(c);
    }
  }
  host = cur;
  return true;
}

std::string MapPath(const Text& dosPath) {
  std::string h;
  MapDosPath(dosPath, h);
  return h;
}

Text CurrentDosDir() {
  PathState& s = St();
  return Text(1, s.drive) + ":\\" + s.cwd[s.drive - 'A'];
}

// Also makes the path's drive the current one.
bool ChangeDosDir(const Text& dosDir) {
  Text full;
  if (!ExpandDosPath(dosDir, full)) return false;
  std::string host;
  if (!MapDosPath(full, host)) return false;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  PathState& s = St();
  char drive = full[0];
  // Skips "C:\" and drops a trailing backslash, keeping the form Resolve and CurrentDosDir expect:
  // "C:\A\B\" is stored as "A\B", and the root as empty text.
  Text rest = full.substr(3);
  if (!rest.empty() && rest.back() == '\\') rest.pop_back();
  s.drive = drive;
  s.cwd[drive - 'A'] = rest;
  // Child programs start where the box stands.
  (void)::chdir(host.c_str());
  return true;
}

// The drive's remembered folder stays in force, and the process's working folder isn't moved.
bool SelectDrive(char drive) {
  drive = Upper(drive);
  if (drive < 'A' || drive > 'Z') return false;
  struct stat st;
  if (::stat(RootOf(drive).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  St().drive = drive;
  return true;
}

char CurrentDrive() { return St().drive; }

}  // namespace quor::platform

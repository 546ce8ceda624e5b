/*
 * Wraps the platform's DOS file calls so that a failure returns false and leaves its code,
 * extended error, file name and record number in one shared state. The caller passes that result
 * on to IoFatal, IoLog, IoCaller or IoBoth, which build their line from the state, so they must
 * run before another failing call overwrites it. Text files are read and written through a buffer
 * in TextFile; the copy, move, search and attribute functions work on whole files. InitFileIo
 * resets the state together with the report outputs, so SetIoTexts has to come after it.
 */
#include "base/q7fileio.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"

namespace quor {

namespace {

namespace pf = quor::platform;

void LocalLine(const Text& line) {
  pf::ConsoleWrite(line);
  pf::ConsoleWrite("\r\n");
}

struct FileIoState {
  std::uint16_t ioErrCode = 0;
  tExtError ioExtError;
  Text ioFileName;
  std::int32_t ioRecNr = -1;
  tRangeErrInfo rangeErrInfo;
  std::uint8_t fileMode = ModeDefault;
  // Until SetIoTexts is called, both kinds of report go to the local console.
  IoTextProc callerText = LocalLine;
  IoTextProc logText = LocalLine;
  // Borrowed, not owned: the devices must live as long as reports are routed to them.
  // CallerDevLine and LogDevLine use the pointers without a test and are installed only together
  // with them.
  TextDev* callerDev = nullptr;
  TextDev* logDev = nullptr;
};

FileIoState g;

void CallerDevLine(const Text& line) { TxWriteLn(*g.callerDev, line); }
void LogDevLine(const Text& line) { TxWriteLn(*g.logDev, line); }

}  // namespace

// Names for members of g. InitFileIo assigns to the same object, so they stay valid.
std::uint16_t& IoErrCode = g.ioErrCode;
tExtError& IoExtError = g.ioExtError;
Text& IoFileName = g.ioFileName;
std::int32_t& IoRecNr = g.ioRecNr;
tRangeErrInfo& RangeErrInfo = g.rangeErrInfo;
std::uint8_t& FileMode = g.fileMode;

namespace {

// Stores the platform's last error for the name.
bool Store(std::uint16_t code, const Text& name, std::int32_t rec = -1) {
  const pf::DosError& e = pf::LastDosError();
  IoErrCode = code;
  IoExtError.code = e.ext;
  IoExtError.errClass = e.cls;
  IoExtError.action = e.action;
  IoExtError.locus = e.locus;
  IoExtError.netName = e.netName.substr(0, 255);
  // Cut at the first zero character, then at 80 characters. A name without a zero is kept whole by
  // the first step, since find then returns npos.
  Text n = name.substr(0, name.find('\0'));
  IoFileName = n.substr(0, 80);
  IoRecNr = rec;
  return false;
}

// Callers clear the pending code with DosResult, make the platform call and hand its result in
// here. Success stores nothing, so an error recorded earlier stays in the shared state. On failure
// a zero result code is replaced by the code of the last DOS error.
bool Guard(bool ok, const Text& name) {
  std::uint16_t code = pf::DosResult();
  if (ok) return true;
  return Store(code ? code : pf::LastDosError().code, name);
}

Text DirWithSlash(const Text& dir) {
  Text d = dir;
  if (d.empty()) return d;
  // "C:\TMP" becomes "C:\TMP\", but "C:" stays as it is, because with a backslash it would mean
  // the root instead of the drive's current directory.
  if (d.back() != '\\' && d.back() != '/' && d.back() != ':') d += '\\';
  return d;
}

// Splits "DIR\MASK" into the folder part (with its "\") and the mask.
void SplitMask(const Text& mask, Text& dir, Text& name) {
  // The colon separates too: "A:X.TXT" gives "A:" and "X.TXT".
  std::size_t k = mask.find_last_of("\\/:");
  dir = k == Text::npos ? Text() : mask.substr(0, k + 1);
  name = k == Text::npos ? mask : mask.substr(k + 1);
}

// Returns false both at the end and after a read error; only the end sets eof. After true, the
// consumed text is gone and pos is 0, so an index taken before the call no longer fits.
bool FillRead(TextFile& f) {
  if (f.eof) return false;
  char chunk[4096];
  std::size_t got = 0;
  if (!pf::DosRead(f.handle, chunk, sizeof chunk, got)) return Guard(false, f.name);
  if (got == 0) {
    f.eof = true;
    return false;
  }
  f.buf.erase(0, f.pos);
  f.pos = 0;
  f.buf.append(chunk, got);
  return true;
}

// The parameter how selects the way: 0 opens for reading, 1 creates, and any other value opens an
// existing file to append.
bool OpenText(TextFile& f, const Text& name, std::uint8_t mode, int how) {
  if (f.IsOpen()) CloseText(f);
  f = TextFile{};
  f.name = name;
  pf::DosResult();
  if (how == 0) {
    f.handle = pf::DosOpen(name, mode);
  } else if (how == 1) {
    f.handle = pf::DosCreate(name, mode);
    f.writing = true;
  } else {
    // The low three bits are the access mode, the others are kept. Read-only access is raised to
    // read and write, so 0x40 becomes 0x42, while 0x41 stays unchanged.
    f.handle = pf::DosOpen(name, static_cast<std::uint8_t>((mode & 0xF8) | ((mode & 7) == 0 ? 2 : (mode & 7))));
    f.writing = true;
    std::int64_t size = 0;
    if (f.handle >= 0 && pf::DosFileSize(f.handle, size)) {
      // An old text may end with character 26: append in front of it.
      if (size > 0) {
        char last = 0;
        std::size_t got = 0;
        if (pf::DosSeek(f.handle, size - 1) && pf::DosRead(f.handle, &last, 1, got) && got == 1 &&
            last == ctl::EofChar)
          --size;
      }
      // Needed in any case, since reading the last byte moved the position. A 10-byte file ending
      // in character 26 is continued at offset 9, so the first new byte replaces the mark.
      pf::DosSeek(f.handle, size);
    }
  }
  return Guard(f.handle >= 0, name);
}

}  // namespace

[[noreturn]] void RangeError(std::int32_t value, std::int32_t lower, std::int32_t upper) {
  // Filled before Fatal, because the explanation of code 201 prints these three numbers.
  RangeErrInfo = {value, lower, upper};
  Fatal(201);
}

bool ResetText(TextFile& f, const Text& name, std::uint8_t mode) { return OpenText(f, name, mode, 0); }
bool RewriteText(TextFile& f, const Text& name, std::uint8_t mode) { return OpenText(f, name, mode, 1); }

bool AppendText(TextFile& f, const Text& name, std::uint8_t mode) {
  if (FileExists(name)) return OpenText(f, name, mode, 2);
  return OpenText(f, name, mode, 1);
}

bool FlushText(TextFile& f) {
  if (!f.IsOpen()) {
    pf::SetDosError(pf::DosErrorOf(103));
    return Guard(false, f.name);
  }
  // The buffer of a file opened for reading holds text read ahead, which must not be written back.
  if (!f.writing || f.buf.empty()) return true;
  pf::DosResult();
  bool ok = pf::DosWrite(f.handle, f.buf.data(), f.buf.size());
  // Emptied even after a failed write, so the closing flush does not try the same text again.
  f.buf.clear();
  return Guard(ok, f.name);
}

bool CloseText(TextFile& f) {
  if (!f.IsOpen()) {
    pf::SetDosError(pf::DosErrorOf(103));
    return Guard(false, f.name);
  }
  bool ok = FlushText(f);
  pf::DosResult();
  bool closed = pf::DosClose(f.handle);
  f.handle = -1;
  f.buf.clear();
  // When the flush failed but the close worked, the flush error remains recorded, because a
  // successful Guard stores nothing.
  return Guard(closed, f.name) && ok;
}

bool WriteText(TextFile& f, const Text& s) {
  if (!f.IsOpen() || !f.writing) {
    pf::SetDosError(pf::DosErrorOf(f.IsOpen() ? 105 : 103));
    return Guard(false, f.name);
  }
  f.buf += s;
  // Text is collected up to 8192 bytes, so true does not yet mean written; a full disk may show up
  // at a later write, at the flush or at the close.
  if (f.buf.size() >= 8192) return FlushText(f);
  return true;
}

bool WriteLnText(TextFile& f, const Text& s) { return WriteText(f, s + "\r\n"); }

// A line ends at CR LF, at CR or LF alone, or at character 26, which ends the whole text. False
// means that no further line came, either at the end or after a read error.
bool ReadLnText(TextFile& f, Text& line) {
  line.clear();
  if (!f.IsOpen() || f.writing) {
    pf::SetDosError(pf::DosErrorOf(f.IsOpen() ? 104 : 103));
    return Guard(false, f.name);
  }
  for (;;) {
    std::size_t k = f.buf.find_first_of("\r\n\x1A", f.pos);
    if (k != std::string::npos) {
      bool eot = f.buf[k] == ctl::EofChar;
      line = f.buf.substr(f.pos, k - f.pos);
      if (eot) {
        f.pos = k;
        f.eof = true;
        // Cutting the buffer here leaves pos at its end, and with eof set the next call finds
        // nothing more and returns false.
        f.buf.erase(k);
        return !line.empty();
      }
      if (f.buf[k] == '\r') {
        if (k + 1 >= f.buf.size() && !f.eof) {
          // The refill moved the unread text to the front, so the search starts again instead of
          // using the old index.
          if (FillRead(f)) continue;  // the LF may follow in the next chunk
        }
        k = f.buf.find('\r', f.pos);
        // In "AB\r\nCD" the CR is at 2 and the LF at 3; both are skipped and the next line starts
        // at 4.
        if (k + 1 < f.buf.size() && f.buf[k + 1] == '\n') ++k;
      }
      f.pos = k + 1;
      return true;
    }
    if (!FillRead(f)) {
      // A last line without a line end is still delivered; the call after it returns false.
      if (f.pos < f.buf.size()) {
        line = f.buf.substr(f.pos);
        f.pos = f.buf.size();
        return true;
      }
      return false;
    }
  }
}

bool EofText(TextFile& f) {
  if (!f.IsOpen()) return true;
  if (f.pos < f.buf.size()) return f.buf[f.pos] == ctl::EofChar;
  if (f.eof) return true;
  // May read the next chunk. The index is valid because a true FillRead has added at least one
  // byte and set pos to 0. A read error counts as the end.
  return !FillRead(f) || f.buf[f.pos] == ctl::EofChar;
}

bool IoCheck(const RecFile& f) { return IoCheckName(f.name); }
bool IoCheck(const TextFile& f) { return IoCheckName(f.name); }

bool IoCheckRec(const RecFile& f, std::int32_t rec) {
  std::uint16_t code = pf::DosResult();
  if (code == 0) return true;
  // The record number makes IoErrorLine add " Rec="; the checks without one store -1, which also
  // removes an older number.
  return Store(code, f.name, rec);
}

bool IoCheckName(const Text& name) {
  std::uint16_t code = pf::DosResult();
  if (code == 0) return true;
  return Store(code, name);
}

bool DosCheck(const Text& name) { return IoCheckName(name); }

Text IoErrorLine() {
  // Code 2 with the extended values 2, 8, 3, 2 and the file A.TXT gives "I/O Error 2 [2 8 3 2]
  // File=A.TXT".
  Text s = "I/O Error " + std::to_string(IoErrCode) + " [" + std::to_string(IoExtError.code) + " " +
           std::to_string(IoExtError.errClass) + " " + std::to_string(IoExtError.action) + " " +
           std::to_string(IoExtError.locus);
  if (!IoExtError.netName.empty()) s += " " + IoExtError.netName;
  s += "] File=" + IoFileName;
  if (IoRecNr >= 0) s += " Rec=" + std::to_string(IoRecNr);
  return s;
}

bool IoFatal(bool ok) {
  if (ok) return true;
  g.logText(IoErrorLine());
  Fatal(IoErrCode);
}

bool IoLog(bool ok) {
  if (!ok) g.logText(IoErrorLine());
  return ok;
}

bool IoCaller(bool ok) {
  if (!ok) g.callerText(IoErrorLine());
  return ok;
}

bool IoBoth(bool ok) {
  if (!ok) {
    // Built once before either output, so both receive the same text.
    Text line = IoErrorLine();
    g.callerText(line);
    g.logText(line);
  }
  return ok;
}

void SetIoTexts(TextDev& callerText, TextDev& logText) {
  g.callerDev = &callerText;
  g.logDev = &logText;
  g.callerText = CallerDevLine;
  g.logText = LogDevLine;
}

void SetIoTexts(IoTextProc callerText, IoTextProc logText) {
  g.callerText = callerText ? callerText : LocalLine;
  g.logText = logText ? logText : LocalLine;
}

bool RenameFile(const Text& oldName, const Text& newName) {
  pf::DosResult();
  return Guard(pf::DosRename(oldName, newName), oldName);
}

bool EraseFile(const Text& name) {
  pf::DosResult();
  return Guard(pf::DosErase(name), name);
}

bool FileExists(const Text& name) {
  RecFile f;
  // Existence is tested by opening, so a file that cannot be opened for reading counts as absent,
  // and that error stays recorded.
  if (!OpenFile(f, name, ModeReadDenyNone, 128)) return false;
  CloseFile(f);
  return true;
}

std::int32_t FileSizeOf(const Text& name) {
  RecFile f;
  // With record size 1 the record count is the size in bytes. An empty file and one that cannot be
  // opened both give 0.
  if (!OpenFile(f, name, ModeReadDenyNone, 1)) return 0;
  std::int32_t n = RecCount(f);
  CloseFile(f);
  return n;
}

bool ChangeDir(const Text& path) {
  Text p = path;
  // A root keeps its backslash: "C:\" stays, while "C:\TMP\" is shortened to "C:\TMP".
  bool root = p == "\\" || p == "/" || (p.size() == 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/'));
  if (!root && p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  pf::DosResult();
  if (p.size() >= 2 && p[1] == ':' && !pf::SelectDrive(p[0])) {
    pf::SetDosError(pf::DosErrorOf(15));  // invalid drive
    return Guard(false, path);
  }
  if (p.size() == 2 && p[1] == ':') return true;  // the drive alone
  if (!pf::ChangeDosDir(p)) {
    pf::SetDosError(pf::DosErrorOf(3));
    return Guard(false, path);
  }
  return true;
}

bool MakeDir(const Text& path) {
  pf::DosResult();
  return Guard(pf::DosMkDir(path), path);
}

bool RemoveDir(const Text& path) {
  pf::DosResult();
  return Guard(pf::DosRmDir(path), path);
}

Text FExpand(const Text& name) {
  Text full;
  // A name that cannot be expanded is returned unchanged.
  if (!pf::ExpandDosPath(name, full)) return name;
  return full;
}

bool CopyFile(const Text& source, const Text& target) {
  pf::DosResult();
  // The same file under another spelling: creating the target would empty the source.
  if (pf::DosSameFile(source, target)) {
    pf::SetDosError(pf::DosErrorOf(5));
    return Guard(false, target);
  }
  RecFile src, dst;
  if (!OpenFile(src, source, ModeReadDenyWrite, 1)) return false;
  std::uint32_t ftime = 0;
  if (!Guard(pf::DosGetFTime(src.handle, ftime), source)) {
    CloseFile(src);
    return false;
  }
  if (!CreateFile(dst, target, ModeDefault, 1)) {
    CloseFile(src);
    return false;
  }
  // One static buffer shared by all calls, so two copies must not run at the same time.
  static std::vector<char> buf(32768);
  for (;;) {
    std::size_t got = 0;
    pf::DosResult();
    bool ok = pf::DosRead(src.handle, buf.data(), buf.size(), got);
    if (ok && got == 0) break;
    if (ok) ok = Guard(pf::DosWrite(dst.handle, buf.data(), got), target);
    else Guard(false, source);
    if (!ok) {
      // Keep the error of the failed read or write, not that of the clean-up.
      std::uint16_t code = IoErrCode;
      tExtError ext = IoExtError;
      Text fname = IoFileName;
      pf::DosClose(dst.handle);
      dst.handle = -1;
      // A partly written target is removed before the error is restored.
      pf::DosErase(target);
      pf::DosClose(src.handle);
      src.handle = -1;
      pf::DosResult();
      IoErrCode = code;
      IoExtError = ext;
      IoFileName = fname;
      return false;
    }
  }
  bool ok = CloseFile(dst);
  // The time is set through a new handle after the written one is closed. From here on a failure
  // returns false but leaves the copied target in place.
  if (ok && OpenFile(dst, target, ModeReadWriteDenyWrite, 1)) {
    ok = Guard(pf::DosSetFTime(dst.handle, ftime), target);
    ok = CloseFile(dst) && ok;
  } else {
    ok = false;
  }
  ok = CloseFile(src) && ok;
  return ok;
}

bool MoveFile(const Text& source, const Text& target) {
  // Renaming is tried when both names start with the same letter regardless of case, as "C:\A" and
  // "c:\B" do. Otherwise, or when the rename fails, the file is copied, and the source is erased
  // only after a complete copy.
  if (!source.empty() && !target.empty() &&
      pf::FoldName(static_cast<unsigned char>(source[0])) == pf::FoldName(static_cast<unsigned char>(target[0])) &&
      RenameFile(source, target))
    return true;
  if (!CopyFile(source, target)) return false;
  return EraseFile(source);
}

bool CopyFiles(const Text& mask, const Text& directory) {
  Text fullMask = FExpand(mask);
  Text dir = DirWithSlash(FExpand(directory));
  Text srcDir, m;
  SplitMask(fullMask, srcDir, m);
  pf::DosSearch s;
  pf::DosResult();
  bool found = pf::DosFindFirst(fullMask, 0, s);
  if (!found) return DosCheck(fullMask);
  while (found) {
    // The search yields bare names, so the folder is put in front again. The first failed copy
    // ends the run; files copied before it remain.
    if (!CopyFile(srcDir + s.name, dir + s.name)) return false;
    pf::DosResult();
    found = pf::DosFindNext(s);
  }
  // Running out of matches is the normal end of the search; another code is reported as a failure.
  if (pf::LastDosError().code == pf::kErrNoMoreFiles) {
    pf::DosResult();
    return true;
  }
  return DosCheck(fullMask);
}

bool ClearAttrs(const Text& directory) {
  Text d = directory;
  // A folder named without its "\" still means the files in it.
  if (!d.empty() && d.back() != '\\' && d.back() != '/' && pf::DosIsDir(d)) d += '\\';
  Text dir, m;
  SplitMask(d, dir, m);
  if (m.empty()) m = "*";
  // An empty mask becomes "*.*", and a name without an extension such as "LOG" becomes "LOG.*".
  if (m.find('.') == Text::npos) m += ".*";
  Text mask = dir + m;
  pf::DosSearch s;
  pf::DosResult();
  bool found = pf::DosFindFirst(mask, pf::kAttrHidden | pf::kAttrSystem, s);
  bool ok = true;
  while (found) {
    // One failure does not stop the loop: the remaining files are still treated, and the result is
    // false at the end.
    if (!pf::DosSetAttr(dir + s.name, 0)) ok = DosCheck(dir + s.name) && ok;
    found = pf::DosFindNext(s);
  }
  pf::DosResult();
  return ok;
}

bool SetArchiveAttr(const Text& directory, const Text& mask) {
  Text dir = DirWithSlash(directory);
  pf::DosSearch s;
  pf::DosResult();
  bool found = pf::DosFindFirst(dir + mask, 0, s);
  bool ok = true;
  while (found) {
    if (!pf::DosSetAttr(dir + s.name, pf::kAttrArchive)) ok = DosCheck(dir + s.name) && ok;
    found = pf::DosFindNext(s);
  }
  pf::DosResult();
  return ok;
}

Text FindWithAttr(const Text& directory, const Text& mask, std::uint8_t attr) {
  Text dir = DirWithSlash(directory);
  pf::DosSearch s;
  pf::DosResult();
  bool found = pf::DosFindFirst(dir + mask, pf::kAttrAnyFile & ~pf::kAttrVolume, s);
  while (found) {
    // The whole attribute byte must match: a file with 0x21 is not found when 0x20 is asked for.
    if (s.attr == attr) {
      pf::DosResult();
      return s.name;
    }
    found = pf::DosFindNext(s);
  }
  pf::DosResult();
  return Text();
}

// Takes a folder and returns in the same variable the full name of a new, empty file that reserves
// the name. On failure the variable keeps the folder.
bool TempName(Text& dirInNameOut, std::size_t maxLen) {
  Text dir = dirInNameOut;
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
  // Eight letters are added: "C:\TMP\" has 7 characters and so needs a maxLen of at least 15.
  if (dir.size() + 8 > maxLen) {
    pf::SetDosError(pf::DosErrorOf(3));
    return Guard(false, dirInNameOut);
  }
  if (sodium_init() < 0) {  // no random source: no name that another program cannot guess
    pf::SetDosError(pf::DosErrorOf(5));
    return Guard(false, dirInNameOut);
  }
  for (int tries = 0; tries < 32; ++tries) {
    Text name = dir;
    for (int i = 0; i < 8; ++i) name += static_cast<char>('A' + randombytes_uniform(26));
    pf::DosResult();
    int h = pf::DosCreateNew(name, ModeDefault);
    if (h >= 0) {
      pf::DosClose(h);
      pf::DosResult();
      dirInNameOut = name;
      return true;
    }
    // Code 80 means that the name is already taken, so another one is drawn, 32 times at most; any
    // other error ends the search at once.
    if (pf::LastDosError().code != 80) return Guard(false, name);
  }
  return Guard(false, dirInNameOut);
}

// Reads entries such as "C=/box/c; D=/box/d". A malformed entry is skipped and the first one is
// returned in badEntry, while the valid ones before and after it still take effect.
bool SetDriveRoots(const Text& setting, Text& badEntry) {
  badEntry.clear();
  std::size_t at = 0;
  while (at < setting.size()) {
    std::size_t end = setting.find(';', at);
    if (end == Text::npos) end = setting.size();
    Text item = setting.substr(at, end - at);
    at = end + 1;
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (item.empty()) continue;
    unsigned char d = pf::FoldName(static_cast<unsigned char>(item[0]));
    if (item.size() < 3 || item[1] != '=' || d < 'A' || d > 'Z') {
      if (badEntry.empty()) badEntry = item;
      continue;
    }
    pf::SetDriveRoot(static_cast<char>(d), Cp437ToUtf8(item.substr(2)));
  }
  return badEntry.empty();
}

void ConfigDrives() {
  Text setting, bad;
  ConfigString(setting, 255, "Laufwerke", "");
  // A malformed entry is only reported, and the program continues with the drives that could be
  // set.
  if (!SetDriveRoots(setting, bad)) ConfigMessage("Laufwerke: " + bad + " ?");
}

void InitFileIo() {
  InitModule("q7fileio");
  g = FileIoState{};
  pf::DosResult();
}

}  // namespace quor

/*
 * Carries out DOS file operations on a POSIX host. A DOS name is mapped to a host path, the system
 * call runs on that, and a failure is translated from errno into a DosError that Fail records for
 * LastDosError and DosResult. Opens go through OpenHost, which applies the DOS sharing modes with
 * file locks and enters the descriptor in the handle table, where DosClose takes it out again.
 * Attributes without a POSIX counterpart are stored beside the file's data and merged by AttrOf,
 * which serves both the searches and DosGetAttr. Errors, handles and fallback attributes are plain
 * globals, so calls from several threads need a lock outside.
 */
#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/dospath.h"

namespace quor::platform {

namespace {

// The last failure; a later success does not clear it.
DosError g_err;
// Descriptor to host path, for files opened through OpenHost. DosClose refuses a number that is
// not in here.
std::map<int, std::string> g_handles;

// Lock bytes far beyond any data; each open holds a shared lock on the bytes of its access and of
// what it denies, and tests the opposite bytes of the others.
constexpr off_t kLockBase = off_t{1} << 62;
// The values are offsets from kLockBase and thus an agreement between all processes that share
// files; renumbering them breaks it. An open for reading that denies writing (mode 0x20) holds
// slots 0 and 3.
enum LockSlot { kAccRead = 0, kAccWrite = 1, kDenyRead = 2, kDenyWrite = 3 };

// Asks whether an exclusive lock would fit, which any lock of another open prevents, even a shared
// one. OFD locks belong to the open and not to the process, so two opens within this program see
// each other too. The structure must start zeroed, as these commands require l_pid to be 0.
bool HeldByOther(int fd, int slot) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + slot;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// Shared, so that several opens can hold the same slot at once. The lock goes when the descriptor
// is closed, which is why nothing here ever releases one.
bool TakeShared(int fd, int slot) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + slot;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The code DosResult hands out once; g_err keeps the full record beyond that.
std::uint16_t g_pending = 0;

// Returns false so that a caller can record the error and leave in one statement.
bool Fail(const DosError& e) {
  g_err = e;
  g_pending = e.code;
  return false;
}
// Reads errno, so no other call that may change it can come between the failure and this.
bool FailErrno(const std::string& host = std::string()) { return Fail(DosErrorFromErrno(errno, host)); }

// For operations that report errors: an unmappable name is error 3, path not found. Pure queries
// call MapDosPath directly and leave the recorded error alone.
bool Map(const Text& name, std::string& host) {
  if (MapDosPath(name, host)) return true;
  return Fail(DosErrorOf(3));
}

// "/a/b" gives "/a"; "/a" gives "/", and so does a name without a slash.
std::string ParentOf(const std::string& p) {
  std::size_t k = p.find_last_of('/');
  if (k == std::string::npos || k == 0) return "/";
  return p.substr(0, k);
}

// The sharing test and the locks of one open. False (error set) on a conflict.
bool ApplySharing(int fd, std::uint8_t mode) {
  // Bits 0 to 2 are the access (0 read, 1 write, 2 both), bits 4 to 6 the sharing (1 denies both,
  // 2 writing, 3 reading, other values nothing). Mode 0x12 reads and writes and denies both to
  // others.
  int access = mode & 7;
  int share = (mode >> 4) & 7;
  bool reads = access == 0 || access == 2;
  bool writes = access == 1 || access == 2;
  bool denyRead = share == 1 || share == 3;
  bool denyWrite = share == 1 || share == 2;
  // Only one open at a time tests and sets: the guard serialises the test against the setting.
  // Held only for the test and the setting; a foreign program holding it longer counts as a
  // conflict rather than a hang.
  for (int tries = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if (errno != EWOULDBLOCK && errno != EINTR) return FailErrno();
    // 2000 tries with a millisecond between them: about two seconds before the open is refused.
    if (tries >= 2000) return Fail(DosErrorOf(kErrSharing));
    struct timespec ms {0, 1000000};
    ::nanosleep(&ms, nullptr);
  }
  // First this open's access against what others deny, then what it denies against the access
  // others have. With a holder of mode 0x20, a second open with 0x42 fails because slot 3 is held,
  // while 0x40 only reads and passes.
  bool conflict = (reads && HeldByOther(fd, kDenyRead)) || (writes && HeldByOther(fd, kDenyWrite)) ||
                  (denyRead && HeldByOther(fd, kAccRead)) || (denyWrite && HeldByOther(fd, kAccWrite));
  bool ok = !conflict;
  if (ok) {
    // A write-only descriptor cannot hold read locks; such opens take part only as far as they can.
    int fl = ::fcntl(fd, F_GETFL);
    bool canLock = (fl & O_ACCMODE) != O_WRONLY;
    if (canLock) {
      if (reads) ok = ok && TakeShared(fd, kAccRead);
      if (writes) ok = ok && TakeShared(fd, kAccWrite);
      if (denyRead) ok = ok && TakeShared(fd, kDenyRead);
      if (denyWrite) ok = ok && TakeShared(fd, kDenyWrite);
    }
  }
  ::flock(fd, LOCK_UN);
  // Locks taken before a failure need no undoing here: OpenHost closes the descriptor on false,
  // and they go with it.
  if (conflict) return Fail(DosErrorOf(kErrSharing));
  if (!ok) return FailErrno();
  return true;
}

// The way in for every open and create. forceRw is set by the creating calls and opens for reading
// and writing whatever the access bits say. The result is a descriptor already in the handle
// table, or -1 with the error recorded.
int OpenHost(const std::string& host, std::uint8_t mode, int extraFlags, bool forceRw) {
  int access = mode & 7;
  int flags = O_CLOEXEC | extraFlags;
  if (forceRw || access == 2)
    flags |= O_RDWR;
  else if (access == 1)
    flags |= O_RDWR;  // read as well, so that the descriptor can hold its sharing locks
  else
    flags |= O_RDONLY;
  int fd = ::open(host.c_str(), flags, 0666);
  // The file may be writable but not readable for this user; then write-only has to do.
  if (fd < 0 && access == 1 && !forceRw && errno == EACCES)
    fd = ::open(host.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666);
  if (fd < 0) {
    FailErrno(host);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) st = {};
  // open() accepts a directory for reading, so it has to be caught here and reported as access
  // denied.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(DosErrorOf(5));
    return -1;
  }
  bool regular = S_ISREG(st.st_mode);
  // The sharing test must see the access really taken: with forceRw, mode 0x11 becomes 0x12,
  // keeping the sharing bits.
  std::uint8_t m = forceRw ? static_cast<std::uint8_t>((mode & 0xF8) | 2) : mode;
  // Devices (nul, con) are shared by everybody: no sharing test there.
  if (regular && !ApplySharing(fd, m)) {
    ::close(fd);
    return -1;
  }
  g_handles[fd] = host;
  return fd;
}

// Hidden, system and the cleared archive bit live in an extended attribute of the file: the flags
// and the file's change mark (mtime and size) when the archive bit was cleared. Where the file
// system has no extended attributes, a table of this run stands in.
constexpr const char* kAttrName = "user.quor.dosattr";
// Stored as 25 bytes, the flags and then three 8-byte numbers, copied field by field so that
// padding in the structure plays no part. ReadMark and WriteMark must keep the same offsets.
struct AttrMark {
  std::uint8_t flags = 0;  // kAttrHidden | kAttrSystem | 0x80 = archive cleared
  std::int64_t mtimeSec = 0, mtimeNsec = 0, size = 0;
};
// Keyed by device and inode, not by name, so a mark follows its file through a rename.
std::map<std::pair<dev_t, ino_t>, AttrMark> g_attrFallback;

bool ReadMark(const std::string& host, const struct stat& st, AttrMark& m) {
  unsigned char buf[25];
  ssize_t n = ::getxattr(host.c_str(), kAttrName, buf, sizeof buf);
  // Only a value of exactly 25 bytes is taken; otherwise the table is asked.
  if (n == sizeof buf) {
    m.flags = buf[0];
    std::memcpy(&m.mtimeSec, buf + 1, 8);
    std::memcpy(&m.mtimeNsec, buf + 9, 8);
    std::memcpy(&m.size, buf + 17, 8);
    return true;
  }
  auto it = g_attrFallback.find({st.st_dev, st.st_ino});
  if (it == g_attrFallback.end()) return false;
  m = it->second;
  return true;
}

bool WriteMark(const std::string& host, const struct stat& st, const AttrMark& m) {
  unsigned char buf[25];
  buf[0] = m.flags;
  std::memcpy(buf + 1, &m.mtimeSec, 8);
  std::memcpy(buf + 9, &m.mtimeNsec, 8);
  std::memcpy(buf + 17, &m.size, 8);
  if (::setxattr(host.c_str(), kAttrName, buf, sizeof buf, 0) == 0) return true;
  // These errors mean that the attribute cannot be kept on this file, so the table takes it; any
  // other is a real failure.
  if (errno != ENOTSUP && errno != EOPNOTSUPP && errno != EPERM) return FailErrno(host);
  g_attrFallback[{st.st_dev, st.st_ino}] = m;
  return true;
}

std::uint8_t AttrOf(const std::string& host, const Text& cpName, const struct stat& st) {
  std::uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
  // Read-only is not stored but derived from the owner's write permission.
  if ((st.st_mode & S_IWUSR) == 0) a |= kAttrReadOnly;
  if (!cpName.empty() && cpName[0] == '.') a |= kAttrHidden;
  AttrMark m;
  bool archive = !S_ISDIR(st.st_mode);
  if (ReadMark(host, st, m)) {
    a |= m.flags & (kAttrHidden | kAttrSystem);
    // The bit counts as cleared only while time and size are those of the moment of clearing. A
    // later write changes the time, and the file shows as due for backup again without anyone
    // having to set the bit.
    if ((m.flags & 0x80) && m.mtimeSec == st.st_mtim.tv_sec && m.mtimeNsec == st.st_mtim.tv_nsec &&
        m.size == st.st_size)
      archive = false;
  }
  if (archive) a |= kAttrArchive;
  return a;
}

// "C:\DIR\A.TXT" gives "A.TXT", and "C:X" gives "X".
Text LastComponent(const Text& p) {
  std::size_t k = p.find_last_of("\\/:");
  return k == Text::npos ? p : p.substr(k + 1);
}

// Divides at the last dot: "A.B.C" becomes "A.B" and "C". The result tells whether there was a
// dot, since "A" and "A." both give an empty extension.
bool SplitName(const Text& n, Text& base, Text& ext) {
  std::size_t dot = n.find_last_of('.');
  if (dot == Text::npos) {
    base = n;
    ext.clear();
    return false;
  }
  base = n.substr(0, dot);
  ext = n.substr(dot + 1);
  return true;
}

bool MatchPart(const char* m, std::size_t mn, const char* s, std::size_t sn) {
  // Iterative wildcard match with backtracking over the last '*'.
  std::size_t i = 0, j = 0, star = std::string::npos, mark = 0;
  while (j < sn) {
    if (i < mn && m[i] == '*') {
      star = i++;
      // mark is the place in the name up to which the last '*' has matched. On a mismatch the '*'
      // takes one character more and the rest is tried again: for "A*C" and "ABCC" it grows from
      // nothing to "B" and then "BC" before the end fits.
      mark = j;
    } else if (i < mn && (m[i] == '?' ||
                          FoldName(static_cast<unsigned char>(m[i])) ==
                              FoldName(static_cast<unsigned char>(s[j])))) {
      ++i;
      ++j;
    } else if (star != std::string::npos) {
      i = star + 1;
      j = ++mark;
    } else {
      return false;
    }
  }
  while (i < mn && (m[i] == '*' || m[i] == '?')) ++i;  // '?' also matches nothing at the end
  return i == mn;
}

// Takes names off the list until one can be shown, and fills in the result for it. Attributes,
// time and size are read only now, so they are current at the moment of the call.
bool FillEntry(DosSearch& s) {
  while (!s.pending.empty()) {
    Text name = s.pending.back();
    s.pending.pop_back();
    std::string host = s.hostDir + "/" + Cp437ToUtf8(name);
    struct stat st;
    // The file may have gone since the folder was listed; it is then passed over.
    if (::lstat(host.c_str(), &st) != 0) continue;
    // A link is shown with the data of its target; one that leads nowhere is left out.
    if (S_ISLNK(st.st_mode) && ::stat(host.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    std::uint8_t a = AttrOf(host, name, st);
    // Hidden, system and directory entries appear only if the caller asked for each bit they
    // carry. With want 0 only plain files come; a hidden directory needs both bits. Read-only and
    // archive never exclude an entry.
    if ((a & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~s.want) continue;
    s.name = name;
    s.attr = a;
    s.time = PackDosTime(st.st_mtim.tv_sec);
    s.size = st.st_size;
    return true;
  }
  return Fail(DosErrorOf(kErrNoMoreFiles));
}

}  // namespace

const DosError& LastDosError() { return g_err; }
// Goes through Fail, so the next DosResult returns this code too.
void SetDosError(const DosError& e) { Fail(e); }

std::uint16_t DosResult() {
  // Reading clears the code. A success in between does not, so a failure stays visible until it is
  // fetched.
  std::uint16_t r = g_pending;
  g_pending = 0;
  return r;
}

// Replaces an existing target in one step, where DosRename refuses one. Both names must lie on the
// same file system, otherwise rename fails with EXDEV and the error is 17.
bool DosReplace(const Text& from, const Text& to) {
  std::string hf, ht;
  if (!Map(from, hf) || !Map(to, ht)) return false;
  if (::rename(hf.c_str(), ht.c_str()) != 0) return FailErrno(ht);
  // The new name must survive a crash as well as the data.
  int dfd = ::open(ParentOf(ht).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

DosError DosErrorOf(std::uint16_t code) {
  // class: 1 out of resource, 3 authorisation, 7 application, 8 not found, 10 locked,
  // 12 already exists, 13 unknown; action: 2 retry later, 3 ask the user, 4 abort;
  // locus: 1 unknown, 2 block device.
  DosError e;
  // Code and extended code are the same unless a case below parts them: a sharing conflict gives
  // code 5 and keeps its own number in ext, and 101 gets ext 39.
  e.code = code;
  e.ext = code;
  switch (code) {
    case 2: case 3: case kErrNoMoreFiles: e.cls = 8; e.action = 3; e.locus = 2; break;
    case 4: e.cls = 1; e.action = 4; e.locus = 1; break;
    case 5: e.cls = 3; e.action = 3; e.locus = 2; break;
    case 6: e.cls = 7; e.action = 4; e.locus = 1; break;
    case 8: e.cls = 1; e.action = 4; e.locus = 5; break;
    case 15: e.cls = 8; e.action = 3; e.locus = 2; break;
    case 16: e.cls = 3; e.action = 3; e.locus = 2; break;
    case 17: e.cls = 13; e.action = 3; e.locus = 2; break;
    case kErrSharing: case 33:
      e.code = 5; e.cls = 10; e.action = 2; e.locus = 2; break;
    case 80: e.cls = 12; e.action = 3; e.locus = 2; break;
    case 100: e.ext = 30; e.cls = 11; e.action = 4; e.locus = 2; break;
    case 101: e.ext = 39; e.cls = 1; e.action = 4; e.locus = 2; break;
    default: e.cls = 13; e.action = 4; e.locus = 1; break;
  }
  return e;
}

DosError DosErrorFromErrno(int err, const std::string& hostPath) {
  switch (err) {
    case ENOENT: {
      // ENOENT stands for a missing file and a missing folder alike, while DOS has 2 and 3 for
      // them. A look at the parent folder decides; without a path the answer is 2.
      if (!hostPath.empty()) {
        struct stat st;
        std::string parent = ParentOf(hostPath);
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosErrorOf(3);
      }
      return DosErrorOf(2);
    }
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosErrorOf(3);
    case EMFILE: case ENFILE: return DosErrorOf(4);
    case EACCES: case EPERM: case EROFS: case EISDIR: case ENOTEMPTY: case ETXTBSY:
      return DosErrorOf(5);
    case EBADF: return DosErrorOf(6);
    case ENOMEM: return DosErrorOf(8);
    case EBUSY: return DosErrorOf(16);
    case EXDEV: return DosErrorOf(17);
    case EWOULDBLOCK: return DosErrorOf(33);
    case EEXIST: return DosErrorOf(80);
    case ENOSPC: case EDQUOT: case EFBIG: return DosErrorOf(101);
    case EIO: return DosErrorOf(100);
    default: {
      DosError e = DosErrorOf(31);  // general failure
      return e;
    }
  }
}

int DosOpen(const Text& name, std::uint8_t mode) {
  std::string host;
  if (!Map(name, host)) return -1;
  return OpenHost(host, mode, 0, false);
}

int DosCreate(const Text& name, std::uint8_t mode) {
  std::string host;
  if (!Map(name, host)) return -1;
  // Opened without O_TRUNC and emptied only after the sharing test has passed, so a create that is
  // refused leaves the contents of the file as they were.
  int fd = OpenHost(host, mode, O_CREAT, true);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) return fd;  // a device: nothing to empty
  if (::ftruncate(fd, 0) != 0) {
    // Recorded before DosClose, whose own system call could change errno.
    FailErrno(host);
    DosClose(fd);
    return -1;
  }
  return fd;
}

int DosCreateNew(const Text& name, std::uint8_t mode) {
  std::string host;
  if (!Map(name, host)) return -1;
  // With O_EXCL the test for existence and the creation are one step; an existing file gives error
  // 80.
  return OpenHost(host, mode, O_CREAT | O_EXCL, true);
}

bool DosClose(int h) {
  auto it = g_handles.find(h);
  if (it == g_handles.end()) return Fail(DosErrorOf(6));
  g_handles.erase(it);
  // After EINTR the descriptor is already gone on Linux, and a second close could hit a number
  // newly given to another file. Closing also ends the sharing locks of this open.
  if (::close(h) != 0 && errno != EINTR) return FailErrno();
  return true;
}

namespace {

// Repeats one transfer call (done so far → bytes or -1) until n bytes are through; a read also
// stops at the end of the file, a write that moves nothing is a full disk.
template <typename Call>
bool Uebertragen(std::size_t n, std::size_t& done, bool lesen, Call call) {
  // done keeps what went through even when a later call fails.
  done = 0;
  while (done < n) {
    ssize_t r = call(done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return FailErrno();
    }
    // For a read this is the end of the file and a success with done below n, so callers have to
    // compare the count.
    if (r == 0) return lesen || Fail(DosErrorOf(101));
    done += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

bool DosRead(int h, void* buf, std::size_t n, std::size_t& got) {
  auto* p = static_cast<char*>(buf);
  return Uebertragen(n, got, true, [&](std::size_t d) { return ::read(h, p + d, n - d); });
}

bool DosReadAt(int h, std::int64_t pos, void* buf, std::size_t n, std::size_t& got) {
  // Set before the position is checked, so that a refused call leaves a defined count.
  got = 0;
  if (pos < 0) return Fail(DosErrorOf(25));
  auto* p = static_cast<char*>(buf);
  return Uebertragen(n, got, true, [&](std::size_t d) {
    // The offset moves on with the bytes done, and the file pointer of the handle stays where it
    // was, unlike with DosRead.
    return ::pread(h, p + d, n - d, static_cast<off_t>(pos + static_cast<std::int64_t>(d)));
  });
}

bool DosWriteAt(int h, std::int64_t pos, const void* buf, std::size_t n) {
  if (pos < 0) return Fail(DosErrorOf(25));
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  return Uebertragen(n, done, false, [&](std::size_t d) {
    return ::pwrite(h, p + d, n - d, static_cast<off_t>(pos + static_cast<std::int64_t>(d)));
  });
}

bool DosWrite(int h, const void* buf, std::size_t n) {
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  return Uebertragen(n, done, false, [&](std::size_t d) { return ::write(h, p + d, n - d); });
}

bool DosSeek(int h, std::int64_t pos) {
  if (pos < 0) return Fail(DosErrorOf(25));  // seek error
  // A position beyond the end is accepted; the file grows only when something is written there.
  if (::lseek(h, static_cast<off_t>(pos), SEEK_SET) < 0) return FailErrno();
  return true;
}

bool DosTell(int h, std::int64_t& pos) {
  off_t r = ::lseek(h, 0, SEEK_CUR);
  if (r < 0) return FailErrno();
  pos = r;
  return true;
}

bool DosFileSize(int h, std::int64_t& size) {
  struct stat st;
  if (::fstat(h, &st) != 0) return FailErrno();
  size = st.st_size;
  return true;
}

bool DosTruncate(int h, std::int64_t size) {
  // A size above the present one lengthens the file with zero bytes. The file pointer does not
  // move.
  if (::ftruncate(h, static_cast<off_t>(size)) != 0) return FailErrno();
  return true;
}

bool DosCommit(int h) {
  // EINVAL comes from descriptors that have nothing to sync, such as some devices, and EROFS from
  // a read-only file system; both count as done.
  if (::fdatasync(h) != 0 && errno != EINVAL && errno != EROFS) return FailErrno();
  return true;
}

// Local time, packed from the top as year since 1980 (7 bits), month (4), day (5), hour (5),
// minute (6) and seconds halved (5). 15 March 2024, 14:30:46 gives 0x586F73D7, and so does
// 14:30:47, as odd seconds are lost.
std::uint32_t PackDosTime(std::int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  // Earlier times become 1 January 1980, 0:00. A zero month or day would be no valid date.
  if (year < 1980) return (0u << 25) | (1u << 21) | (1u << 16);
  // Seven bits end at 1980 + 127. Only the year is limited; month, day and time stay.
  if (year > 2107) year = 2107;
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(tm.tm_mon + 1) << 21) |
         (static_cast<std::uint32_t>(tm.tm_mday) << 16) | (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
         (static_cast<std::uint32_t>(tm.tm_min) << 5) | static_cast<std::uint32_t>(tm.tm_sec / 2);
}

std::int64_t UnpackDosTime(std::uint32_t p) {
  struct tm tm {};
  // tm_year counts from 1900 and the packed year from 1980, hence the 80.
  tm.tm_year = static_cast<int>((p >> 25) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((p >> 21) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>((p >> 16) & 0x1F);
  tm.tm_hour = static_cast<int>((p >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((p >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(p & 0x1F) * 2;
  // Lets mktime find out whether summer time applied on that date; a fixed 0 would shift summer
  // times by an hour.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&tm));
}

bool DosGetFTime(int h, std::uint32_t& packed) {
  struct stat st;
  if (::fstat(h, &st) != 0) return FailErrno();
  packed = PackDosTime(st.st_mtim.tv_sec);
  return true;
}

bool DosSetFTime(int h, std::uint32_t packed) {
  struct timespec ts[2];
  ts[0].tv_sec = 0;
  // The access time stays untouched. A changed modification time no longer fits a mark from
  // DosSetAttr, so a cleared archive bit shows as set again; set the time first and the attribute
  // after it.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(UnpackDosTime(packed));
  ts[1].tv_nsec = 0;
  if (::futimens(h, ts) != 0) return FailErrno();
  return true;
}

bool DosSameFile(const Text& a, const Text& b) {
  std::string ha, hb;
  if (!MapDosPath(a, ha) || !MapDosPath(b, hb)) return false;
  struct stat sa, sb;
  if (::stat(ha.c_str(), &sa) != 0 || ::stat(hb.c_str(), &sb) != 0) return false;
  // Device and inode together identify a file, so different spellings and links to it compare
  // equal. If either file is missing the answer is false and no error is recorded.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool DosRename(const Text& from, const Text& to) {
  std::string hf, ht;
  if (!Map(from, hf) || !Map(to, ht)) return false;
  struct stat st;
  // Gives a missing source its own error, and the inode for the comparison below.
  if (::lstat(hf.c_str(), &st) != 0) return FailErrno(hf);
  // DOS never renames over an existing file; a new spelling of the same file is allowed.
  struct stat tt;
  if (::lstat(ht.c_str(), &tt) == 0 && !(tt.st_dev == st.st_dev && tt.st_ino == st.st_ino))
    return Fail(DosErrorOf(5));
  if (::renameat2(AT_FDCWD, hf.c_str(), AT_FDCWD, ht.c_str(), 0) != 0) return FailErrno(ht);
  return true;
}

bool DosErase(const Text& name) {
  std::string host;
  if (!Map(name, host)) return false;
  struct stat st;
  // lstat does not follow links, so a link to a directory can be erased like a file.
  if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(DosErrorOf(5));
  if (::unlink(host.c_str()) != 0) return FailErrno(host);
  return true;
}

bool DosMkDir(const Text& name) {
  std::string host;
  if (!Map(name, host)) return false;
  if (::mkdir(host.c_str(), 0777) != 0) {
    // An existing name is access denied here, not the 80 that DosErrorFromErrno would give.
    if (errno == EEXIST) return Fail(DosErrorOf(5));
    return FailErrno(host);
  }
  return true;
}

bool DosRmDir(const Text& name) {
  std::string host;
  if (!Map(name, host)) return false;
  if (::rmdir(host.c_str()) != 0) return FailErrno(host);
  return true;
}

bool DosExists(const Text& name) {
  std::string host;
  // Not through Map: a question whether something exists must not leave an error behind for
  // DosResult. Directories count as existing too.
  if (!MapDosPath(name, host)) return false;
  struct stat st;
  return ::stat(host.c_str(), &st) == 0;
}

bool DosIsDir(const Text& name) {
  std::string host;
  if (!MapDosPath(name, host)) return false;
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DosGetAttr(const Text& name, std::uint8_t& attr) {
  std::string host;
  if (!Map(name, host)) return false;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return FailErrno(host);
  // The name is passed along because a leading dot alone makes a file hidden.
  attr = AttrOf(host, LastComponent(name), st);
  return true;
}

bool DosSetOwnerOnly(const Text& name) {
  std::string host;
  if (!Map(name, host)) return false;
  return ::chmod(host.c_str(), 0600) == 0 || FailErrno(host);
}

bool DosSetAttr(const Text& name, std::uint8_t attr) {
  std::string host;
  if (!Map(name, host)) return false;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return FailErrno(host);
  if (S_ISREG(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes away all write permissions, clearing it returns only the owner's:
    // 0664 becomes 0444 and then 0644. Directories keep their permissions.
    mode_t want = (attr & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (want != mode && ::chmod(host.c_str(), want) != 0) return FailErrno(host);
  }
  AttrMark m;
  m.flags = attr & (kAttrHidden | kAttrSystem);
  // The time read before the chmod is still right, as chmod does not change the modification time.
  if (!(attr & kAttrArchive) && S_ISREG(st.st_mode)) {
    m.flags |= 0x80;
    m.mtimeSec = st.st_mtim.tv_sec;
    m.mtimeNsec = st.st_mtim.tv_nsec;
    m.size = st.st_size;
  }
  AttrMark old;
  // With an old mark present the empty one has to be written, or the old flags would go on
  // applying.
  if (m.flags == 0 && !ReadMark(host, st, old)) return true;  // nothing to keep
  return WriteMark(host, st, m);
}

bool MatchDosMask(const Text& mask, const Text& name) {
  // Apart from this mask, name and extension are matched separately. "*" has an empty extension
  // and so finds "README" but not "README.TXT".
  if (mask == "*.*") return true;
  Text mb, me, nb, ne;
  SplitName(mask, mb, me);
  SplitName(name, nb, ne);
  return MatchPart(mb.data(), mb.size(), nb.data(), nb.size()) &&
         MatchPart(me.data(), me.size(), ne.data(), ne.size());
}

bool DosFindFirst(const Text& dosMask, std::uint8_t attr, DosSearch& s) {
  s = DosSearch{};
  std::size_t k = dosMask.find_last_of("\\/:");
  // The separator stays with the folder, so "C:\*.TXT" is searched in "C:\" and not in "C:", which
  // has another meaning in DOS.
  Text dir = k == Text::npos ? Text() : dosMask.substr(0, k + 1);
  Text mask = k == Text::npos ? dosMask : dosMask.substr(k + 1);
  // A path ending in a separator or a colon lists everything in that folder.
  if (mask.empty()) mask = "*.*";
  if (dir.empty()) dir = ".";
  std::string host;
  if (!Map(dir, host)) return false;
  DIR* d = ::opendir(host.c_str());
  if (d == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return Fail(DosErrorOf(3));
    return FailErrno(host);
  }
  std::vector<Text> names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    Text cp = Utf8ToCp437(n);
    if (MatchDosMask(mask, cp)) names.push_back(cp);
  }
  ::closedir(d);
  // Returned in name order, taken from the back.
  std::sort(names.begin(), names.end(), [](const Text& a, const Text& b) { return a > b; });
  // The search owns a finished list of names and keeps no directory open. It can be abandoned at
  // any time, and files created later do not turn up in it.
  s.pending = std::move(names);
  s.hostDir = host;
  s.want = attr;
  return FillEntry(s);
}

bool DosFindNext(DosSearch& s) { return FillEntry(s); }

std::int64_t DosFreeSpace(const Text& name) {
  std::string host;
  if (!Map(name, host)) return -1;
  struct statvfs v;
  std::string p = host;
  // The path need not exist yet: the loop climbs to the nearest folder that answers, at the latest
  // "/".
  while (::statvfs(p.c_str(), &v) != 0) {
    if (p == "/") return FailErrno(), -1;
    p = ParentOf(p);
  }
  // Blocks available to ordinary users, without the reserve kept for root.
  return static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize);
}

std::int64_t DosMaxAvail() {
  int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  // Without a usable figure the answer is the largest positive 32-bit number, so a missing /proc
  // does not look like a lack of memory.
  if (fd < 0) return 0x7FFFFFFF;
  char buf[4096];
  // One byte stays free for the closing zero that strstr needs.
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0x7FFFFFFF;
  buf[n] = 0;
  const char* p = std::strstr(buf, "MemAvailable:");
  if (p == nullptr) return 0x7FFFFFFF;
  // 13 is the length of "MemAvailable:"; strtoll skips the blanks and stops before "kB". A figure
  // of 2048 kB returns 2097152 bytes.
  long long kb = std::strtoll(p + 13, nullptr, 10);
  return static_cast<std::int64_t>(kb) * 1024;
}

std::string HandlePath(int h) {
  auto it = g_handles.find(h);
  // An unknown handle gives an empty text and records no error.
  return it == g_handles.end() ? std::string() : it->second;
}

int OpenHandleCount() { return static_cast<int>(g_handles.size()); }

std::vector<int> OpenHandles() {
  // A copy of the numbers, so a caller can close the handles while going through it, although
  // DosClose removes them from the table.
  std::vector<int> hs;
  for (const auto& [h, path] : g_handles) hs.push_back(h);
  return hs;
}

}  // namespace quor::platform

// Files as DOS kept them, on Linux: opens with the DOS access and sharing byte (enforced between
// processes and between two opens of one process by open-file-description locks), errno mapped to
// DOS error codes with class, action and locus, find with DOS masks, DOS attributes with an
// emulated archive bit, packed DOS file times and free space. Every name is a DOS path text of the
// box (see dospath.h); every descriptor is close-on-exec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace quor::platform {

// The DOS error of the last failing call of this layer, as the extended-error service gives it.
struct DosError {
  std::uint16_t code = 0;  // the error code of the operation (2, 3, 5, 80, 101 ...)
  std::uint16_t ext = 0;   // the extended error (32 = sharing violation)
  std::uint8_t cls = 0;    // error class
  std::uint8_t action = 0; // suggested action
  std::uint8_t locus = 0;  // where the error lies
  Text netName;            // network resource; always empty here
};
const DosError& LastDosError();
void SetDosError(const DosError& e);
// The code of the last failure since the previous call, then 0 (as DOS's result word).
std::uint16_t DosResult();
// The DOS error for an errno; the host path tells a missing folder (3) from a missing file (2).
DosError DosErrorFromErrno(int err, const std::string& hostPath = std::string());
// A DOS error of the given code with its usual extended information.
DosError DosErrorOf(std::uint16_t code);

inline constexpr std::uint16_t kErrSharing = 32;   // extended error of a sharing conflict
inline constexpr std::uint16_t kErrNoMoreFiles = 18;

// Attributes.
inline constexpr std::uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                              kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20,
                              kAttrAnyFile = 0x3F;

// Opens. The mode byte: bits 0-2 access (0 read, 1 write, 2 read and write), bits 4-6 sharing
// (0 compatibility, 1 deny all, 2 deny write, 3 deny read, 4 deny none), bit 7 not inherited.
// A conflict with another open fails with code 5, extended error 32. Result: a handle, or -1.
int DosOpen(const Text& name, std::uint8_t mode);
// Creates the file or empties an existing one (after the sharing test), opened read and write
// with the sharing of mode.
int DosCreate(const Text& name, std::uint8_t mode);
// Creates a file that must not exist yet (code 80 when it does).
int DosCreateNew(const Text& name, std::uint8_t mode);
bool DosClose(int h);
// Reads up to n bytes at the file position; got < n only at the end of the file.
bool DosRead(int h, void* buf, std::size_t n, std::size_t& got);
// Writes all n bytes; a full disk is code 101.
bool DosWrite(int h, const void* buf, std::size_t n);
// The same at a position, the file position left as it is (one call where a seek and a read or
// write would take two).
bool DosReadAt(int h, std::int64_t pos, void* buf, std::size_t n, std::size_t& got);
bool DosWriteAt(int h, std::int64_t pos, const void* buf, std::size_t n);
bool DosSeek(int h, std::int64_t pos);
bool DosTell(int h, std::int64_t& pos);
bool DosFileSize(int h, std::int64_t& size);
bool DosTruncate(int h, std::int64_t size);
// Makes what was written durable (fdatasync).
bool DosCommit(int h);
// File date and time in the packed DOS form.
bool DosGetFTime(int h, std::uint32_t& packed);
bool DosSetFTime(int h, std::uint32_t packed);
// Same device and inode: two handles or names of one file.
bool DosSameFile(const Text& a, const Text& b);

// Names.
bool DosRename(const Text& from, const Text& to);  // fails with 5 when the target exists
// Renames over an existing target in one step (and syncs the folder): for atomic rewrites.
bool DosReplace(const Text& from, const Text& to);
bool DosErase(const Text& name);
bool DosMkDir(const Text& name);
bool DosRmDir(const Text& name);
bool DosExists(const Text& name);                   // a file or a folder
bool DosIsDir(const Text& name);

// Attributes: read-only is the owner's write permission; hidden and system are kept beside the
// file; the archive bit counts as set whenever the file was made or changed after it was cleared
// (by this program or a child program).
bool DosGetAttr(const Text& name, std::uint8_t& attr);
bool DosSetAttr(const Text& name, std::uint8_t attr);
// Only the owner may read and write the file (mode 0600).
bool DosSetOwnerOnly(const Text& name);

// Packed DOS date and time: bits 25-31 year-1980, 21-24 month, 16-20 day, 11-15 hour, 5-10
// minute, 0-4 seconds/2. Local time.
std::uint32_t PackDosTime(std::int64_t unixSeconds);
std::int64_t UnpackDosTime(std::uint32_t packed);

// DOS masks: name and extension matched apart ("*.*" matches every name, "*" only names without
// extension), '*' any run of characters, '?' one character or none at the end; case-insensitive.
bool MatchDosMask(const Text& mask, const Text& name);

// Find first/next over a folder. A file is found when its hidden, system and directory bits all
// lie in the search attribute; "." and ".." are never returned. Nothing (more) found: code 18.
struct DosSearch {
  Text name;                 // found name (CP437)
  std::uint8_t attr = 0;
  std::uint32_t time = 0;    // packed
  std::int64_t size = 0;
  // internal
  std::vector<Text> pending;
  std::string hostDir;
  std::uint8_t want = 0;
};
bool DosFindFirst(const Text& dosMask, std::uint8_t attr, DosSearch& s);
bool DosFindNext(DosSearch& s);

// Free bytes for this program in the file system of the path; -1 on error.
std::int64_t DosFreeSpace(const Text& name);
// The largest block of memory the program could still get, in bytes (the host's available
// memory); what the heap figures of the status line and the low-memory test read.
std::int64_t DosMaxAvail();

// The host path of an open handle (for tests and reports); empty when unknown.
std::string HandlePath(int h);
// Number of handles this layer has open (tests).
int OpenHandleCount();
// The handles this layer has open, in ascending order.
std::vector<int> OpenHandles();

}  // namespace quor::platform

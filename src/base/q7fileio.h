// Guarded file operations: every operation that may fail returns true or false and, on failure,
// keeps the error code, the extended error and the file name for the "I/O Error" line, so that the
// caller decides whether to log it, tell the caller, or end the program. Also the composite
// operations (copy, move, copy by mask, attributes, find by attribute, temporary names), text files
// opened for appending with a chosen sharing mode, and the range-check record for the crash report.
// The record-file wrappers (OpenFile, CloseFile, ReadBlock, WriteBlock ...) are in base/recfile.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "base/recfile.h"

namespace quor {

// Error state of the last failure; never cleared by a success.
extern std::uint16_t& IoErrCode;
struct tExtError {
  std::uint16_t code = 0;
  std::uint8_t errClass = 0;
  std::uint8_t action = 0;
  std::uint8_t locus = 0;
  Text netName;  // at most 255 characters, empty when none
};
extern tExtError& IoExtError;
extern Text& IoFileName;  // at most 80 characters
// The record a failed record operation was at (the first of a block); -1 when it named none.
extern std::int32_t& IoRecNr;

// The value that failed a range check and its bounds; lower above upper means nothing recorded.
struct tRangeErrInfo {
  std::int32_t value = 0;
  std::int32_t lower = 1;
  std::int32_t upper = -1;
};
extern tRangeErrInfo& RangeErrInfo;
// Stores the value and bounds and ends the program with run-time error 201.
[[noreturn]] void RangeError(std::int32_t value, std::int32_t lower, std::int32_t upper);
inline void RangeCheck(std::int32_t value, std::int32_t lower, std::int32_t upper) {
  if (value < lower || value > upper) RangeError(value, lower, upper);
}

// The open mode of opens that name none; restored after every open that names one.
extern std::uint8_t& FileMode;

// A plain text file of CP437 lines (lists, logs, temporary texts). Lines end with CR LF when
// written; CR LF, LF or CR end a line when read; character 26 ends the text.
struct TextFile {
  Text name;
  int handle = -1;
  bool writing = false;
  std::string buf;       // write buffer, or read buffer from pos
  std::size_t pos = 0;
  bool eof = false;
  bool IsOpen() const { return handle >= 0; }
};
bool ResetText(TextFile& f, const Text& name, std::uint8_t mode = 0xC0);    // read
bool RewriteText(TextFile& f, const Text& name, std::uint8_t mode = 0x02);  // create
// Opens for appending when the file exists (FileExists), otherwise creates it; honours the mode.
bool AppendText(TextFile& f, const Text& name, std::uint8_t mode);
bool CloseText(TextFile& f);
bool WriteText(TextFile& f, const Text& s);
bool WriteLnText(TextFile& f, const Text& s);
bool FlushText(TextFile& f);
// Reads the next line without its end; false at the end of the text or on an error.
bool ReadLnText(TextFile& f, Text& line);
bool EofText(TextFile& f);

// Checks: true when the last platform operation succeeded; otherwise stores the error state with
// the name and returns false.
bool IoCheck(const RecFile& f);
bool IoCheck(const TextFile& f);
bool IoCheckRec(const RecFile& f, std::int32_t rec);  // IoCheck naming the record as well
bool IoCheckName(const Text& name);
bool DosCheck(const Text& name);  // for find and attribute operations

// Reports of a failure (ok false): the I/O error line to the log text, the caller text or both;
// IoFatal ends the program with run-time error IoErrCode.
bool IoFatal(bool ok);
bool IoLog(bool ok);
bool IoCaller(bool ok);
bool IoBoth(bool ok);
// "I/O Error <code> [<ext> <class> <action> <locus>[ <net>]] File=<name>[ Rec=<n>]"
Text IoErrorLine();

// The two report texts: line writers; both are the local screen until the base unit names the
// caller and call-log devices.
using IoTextProc = void (*)(const Text& line);
void SetIoTexts(IoTextProc callerText, IoTextProc logText);
struct TextDev;
// The same with two text devices: the line goes out with TxWriteLn.
void SetIoTexts(TextDev& callerText, TextDev& logText);

// Name operations.
bool RenameFile(const Text& oldName, const Text& newName);
bool EraseFile(const Text& name);
// True when the file can be opened read-deny-none; a missing file leaves its error (2) stored.
bool FileExists(const Text& name);
std::int32_t FileSizeOf(const Text& name);  // 0 when it cannot be opened
bool ChangeDir(const Text& path);
bool MakeDir(const Text& path);
bool RemoveDir(const Text& path);
// The full DOS form of a name (drive, "\", "." and ".." resolved); the name itself when it
// cannot be expanded.
Text FExpand(const Text& name);

// Copies with the source's date and time; a failure midway leaves no target. A copy of a file
// onto itself (the same file under another spelling) is refused.
bool CopyFile(const Text& source, const Text& target);
// Renames when both names begin with the same character, else (or when that fails) copies and
// erases the source.
bool MoveFile(const Text& source, const Text& target);
// Copies every normal file matching the mask into the directory; false when none matched.
bool CopyFiles(const Text& mask, const Text& directory);

// Attributes.
bool ClearAttrs(const Text& directory);
bool SetArchiveAttr(const Text& directory, const Text& mask);
// The first file in the directory matching the mask whose attribute byte equals attr; "" if none.
Text FindWithAttr(const Text& directory, const Text& mask, std::uint8_t attr);

// Makes a new empty file of the directory, "\" and 8 random capital letters, and gives its full
// name; created exclusively, so that two programs never get the same name. False when it would
// be longer than maxLen or 32 names in a row were taken.
bool TempName(Text& dirInNameOut, std::size_t maxLen);

// Module initialisation: default open mode, the local screen as report texts, error state clear.
void InitFileIo();
// Requests the key "Laufwerke": the host folders of drives other than the box folder, as
// "D=/srv/cd;E=/mnt/archiv" (every drive not named is the box folder). Called once the
// configuration is open.
void ConfigDrives();
// Sets the drive folders of such a text; false (with the first bad entry) when an entry is wrong.
bool SetDriveRoots(const Text& setting, Text& badEntry);

}  // namespace quor

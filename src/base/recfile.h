// The record-file type on which every data file of the box rests: record n of a file of fixed-size
// records, opened with a DOS open mode, with guarded errors (the error state of q7fileio) and commit.
// Names are DOS path texts of the box; the platform layer maps them to the box's folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace quor {

// Open modes: the access and sharing byte of an open. 80h set = not inherited by child programs.
inline constexpr std::uint8_t ModeDefault = 0x02;              // read and write, compatibility
inline constexpr std::uint8_t ModeReadDenyWrite = 0xA0;        // index and definition files
inline constexpr std::uint8_t ModeReadWriteDenyWrite = 0xA2;   // shared data files
inline constexpr std::uint8_t ModeReadDenyNone = 0xC0;         // existence and size tests

struct RecFile {
  Text name;                 // the name as assigned
  std::size_t recSize = 1;
  int handle = -1;           // platform handle, -1 when closed
  bool IsOpen() const { return handle >= 0; }
};

// Opens an existing file. False (with the error state set) when it is missing or locked.
bool OpenFile(RecFile& f, const Text& name, std::uint8_t mode, std::size_t recSize);
// Creates the file anew (an existing one is emptied), read and write.
bool CreateFile(RecFile& f, const Text& name, std::uint8_t mode, std::size_t recSize);
bool CloseFile(RecFile& f);

// Number of whole records (size / record size).
std::int32_t RecCount(RecFile& f);
// Reads up to count records from record n; got is the number of whole records read (the bytes
// of a short last record are in the buffer after them, but do not count). A failure of a record
// operation keeps the record number for the I/O error line.
bool ReadBlock(RecFile& f, std::int32_t n, void* buf, std::int32_t count, std::int32_t& got);
// Block reads that reached a file since the start (tests and benchmarks count by difference).
extern std::uint64_t RecReadCount;
// Writes count records at record n; n == RecCount appends.
bool WriteBlock(RecFile& f, std::int32_t n, const void* buf, std::int32_t count);
// Reads record n; false when it lies past the end.
bool ReadRec(RecFile& f, std::int32_t n, void* rec);
bool WriteRec(RecFile& f, std::int32_t n, const void* rec);
bool TruncateRecs(RecFile& f, std::int32_t n);
// Makes what was written durable (fdatasync).
bool Commit(RecFile& f);

template <typename T>
bool ReadRecord(RecFile& f, std::int32_t n, T& rec) {
  return ReadRec(f, n, &rec);
}
template <typename T>
bool WriteRecord(RecFile& f, std::int32_t n, const T& rec) {
  return WriteRec(f, n, &rec);
}

// Whole files: read all bytes; write all bytes to a temporary file in the same folder, sync it
// and rename it over the old one, so that the file is never half-written.
bool ReadWholeFile(const Text& name, std::string& out);
bool WriteFileAtomic(const Text& name, std::string_view bytes, bool ownerOnly = false);

}  // namespace quor

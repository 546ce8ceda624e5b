#include "base/recfile.h"

#include <vector>

#include "base/q7fileio.h"
#include "platform/dosfile.h"
#include "platform/privmode.h"

namespace quor {

namespace {

namespace pf = quor::platform;

bool Check(const RecFile& f, bool ok) {
  if (ok) return true;
  return IoCheck(f);
}

bool NotOpen(const RecFile& f) {
  pf::SetDosError(pf::DosErrorOf(103));  // file not open
  return IoCheck(f);
}

}  // namespace

std::uint64_t RecReadCount = 0;

namespace {

bool Oeffnen(RecFile& f, const Text& name, std::uint8_t mode, std::size_t recSize,
             int (*open)(const Text&, std::uint8_t)) {
  if (f.IsOpen()) CloseFile(f);
  f.name = name;
  f.recSize = recSize == 0 ? 1 : recSize;
  pf::DosResult();
  f.handle = open(name, mode);
  return Check(f, f.handle >= 0);
}

}  // namespace

bool OpenFile(RecFile& f, const Text& name, std::uint8_t mode, std::size_t recSize) {
  return Oeffnen(f, name, mode, recSize, pf::DosOpen);
}

bool CreateFile(RecFile& f, const Text& name, std::uint8_t mode, std::size_t recSize) {
  return Oeffnen(f, name, mode, recSize, pf::DosCreate);
}

bool CloseFile(RecFile& f) {
  if (!f.IsOpen()) return NotOpen(f);
  pf::DosResult();
  bool ok = pf::DosClose(f.handle);
  f.handle = -1;
  return Check(f, ok);
}

std::int32_t RecCount(RecFile& f) {
  if (!f.IsOpen()) return NotOpen(f), 0;
  std::int64_t size = 0;
  pf::DosResult();
  if (!pf::DosFileSize(f.handle, size)) return Check(f, false), 0;
  return static_cast<std::int32_t>(size / static_cast<std::int64_t>(f.recSize));
}

bool ReadBlock(RecFile& f, std::int32_t n, void* buf, std::int32_t count, std::int32_t& got) {
  got = 0;
  if (!f.IsOpen()) return NotOpen(f);
  if (n < 0 || count < 0) {
    pf::SetDosError(pf::DosErrorOf(100));
    return IoCheckRec(f, n);
  }
  pf::DosResult();
  std::size_t want = static_cast<std::size_t>(count) * f.recSize;
  std::size_t read = 0;
  ++RecReadCount;
  bool ok = pf::DosReadAt(f.handle, static_cast<std::int64_t>(n) * static_cast<std::int64_t>(f.recSize), buf, want, read);
  if (!ok) return IoCheckRec(f, n);
  got = static_cast<std::int32_t>(read / f.recSize);  // a short last record is no record
  return true;
}

bool WriteBlock(RecFile& f, std::int32_t n, const void* buf, std::int32_t count) {
  if (!f.IsOpen()) return NotOpen(f);
  if (n < 0 || count < 0) {
    pf::SetDosError(pf::DosErrorOf(101));
    return IoCheckRec(f, n);
  }
  pf::DosResult();
  bool ok = pf::DosWriteAt(f.handle, static_cast<std::int64_t>(n) * static_cast<std::int64_t>(f.recSize), buf,
                           static_cast<std::size_t>(count) * f.recSize);
  return ok || IoCheckRec(f, n);
}

bool ReadRec(RecFile& f, std::int32_t n, void* rec) {
  std::int32_t got = 0;
  if (!ReadBlock(f, n, rec, 1, got)) return false;
  if (got == 1) return true;
  pf::SetDosError(pf::DosErrorOf(100));  // read past the end
  return IoCheckRec(f, n);
}

bool WriteRec(RecFile& f, std::int32_t n, const void* rec) { return WriteBlock(f, n, rec, 1); }

bool TruncateRecs(RecFile& f, std::int32_t n) {
  if (!f.IsOpen()) return NotOpen(f);
  pf::DosResult();
  bool ok = n >= 0 && pf::DosTruncate(f.handle, static_cast<std::int64_t>(n) * static_cast<std::int64_t>(f.recSize));
  if (n < 0) pf::SetDosError(pf::DosErrorOf(101));
  return ok || IoCheckRec(f, n);
}

bool Commit(RecFile& f) {
  if (!f.IsOpen()) return NotOpen(f);
  pf::DosResult();
  return Check(f, pf::DosCommit(f.handle));
}

bool ReadWholeFile(const Text& name, std::string& out) {
  out.clear();
  pf::DosResult();
  int h = pf::DosOpen(name, ModeReadDenyWrite);
  if (h < 0) return IoCheckName(name);
  std::int64_t size = 0;
  bool ok = pf::DosFileSize(h, size);
  std::size_t got = 0;
  if (ok) {
    out.resize(static_cast<std::size_t>(size));
    ok = pf::DosRead(h, out.data(), out.size(), got);
    out.resize(got);
  }
  bool closed = pf::DosClose(h);
  if (!(ok && closed)) return IoCheckName(name);
  return true;
}

bool WriteFileAtomic(const Text& name, std::string_view bytes, bool ownerOnly) {
  pf::DosResult();
  // The temporary name beside the target: same folder, so the rename cannot cross file systems.
  Text tmp;
  int h = -1;
  for (int i = 0; i < 100 && h < 0; ++i) {
    tmp = name + ".~" + std::to_string(i);
    h = pf::DosCreateNew(tmp, ModeDefault | 0x10);
    if (h < 0 && pf::LastDosError().code != 80) break;
  }
  if (h < 0) return IoCheckName(name);
  if (ownerOnly) pf::DosPrivate(tmp);
  bool ok = pf::DosWrite(h, bytes.data(), bytes.size()) && pf::DosCommit(h);
  bool closed = pf::DosClose(h);
  if (!(ok && closed) || !pf::DosReplace(tmp, name)) {
    pf::DosError e = pf::LastDosError();
    pf::DosErase(tmp);
    pf::SetDosError(e);
    return IoCheckName(name);
  }
  pf::DosResult();
  return true;
}

}  // namespace quor

/*
 * Serves each figure from the host until a test overrides it; memory and disk are switched
 * separately, while free and total disk bytes are set together.
 */
#include "platform/memfree.h"

#include <sys/statvfs.h>

#include <string>

#include "platform/dosfile.h"
#include "platform/dospath.h"

namespace quor::platform {

namespace {

struct FreeState {
  bool memSet = false;
  std::int64_t mem = 0;
  bool diskSet = false;
  std::int64_t disk = 0;
  std::int64_t total = 0;
};

FreeState& St() {
  static FreeState s;
  return s;
}

}  // namespace

std::int64_t LargestFreeBlock() { return St().memSet ? St().mem : DosMaxAvail(); }

std::int64_t DriveFreeBytes(const Text& dosPath) {
  return St().diskSet ? St().disk : DosFreeSpace(dosPath);
}

std::int64_t DriveTotalBytes(const Text& dosPath) {
  if (St().diskSet) return St().total;
  std::string p = MapPath(dosPath);
  if (p.empty()) return -1;
  struct statvfs v;
  // A path that does not exist yet is measured at its nearest existing parent: "/box/NEW/A" falls
  // back to "/box/NEW", then "/box". The climb ends at "/", where a failure gives -1.
  while (::statvfs(p.c_str(), &v) != 0) {
    if (p == "/" || p.empty()) return -1;
    std::size_t k = p.find_last_of('/');
    p = k == 0 || k == std::string::npos ? "/" : p.substr(0, k);
  }
  // Block counts are in units of f_frsize, and widening first avoids overflow on large disks.
  return static_cast<std::int64_t>(v.f_blocks) * static_cast<std::int64_t>(v.f_frsize);
}

void SetLargestFreeBlock(std::int64_t bytes) {
  St().memSet = bytes >= 0;
  St().mem = bytes;
}

void SetDriveFreeBytes(std::int64_t bytes, std::int64_t total) {
  St().diskSet = true;
  St().disk = bytes;
  St().total = total;
}

void UseHostFigures() { St() = FreeState{}; }

}  // namespace quor::platform

// The stamp of a file by name at the host's full resolution, for telling whether a program the
// box ran changed it: an editor that saves within the same second, or saves a new file under the
// old name, still gives another stamp.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor::platform {

struct FileStamp {
  std::int64_t mtimeNs = 0;
  std::uint64_t dev = 0, ino = 0;
  std::int64_t size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file a DOS path of the box names; false when there is none.
bool DosFileStamp(const Text& name, FileStamp& stamp);

}  // namespace quor::platform

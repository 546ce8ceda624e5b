/*
 * Resolves a DOS name to its host file and reads identity, size and time with one stat, so the
 * fields belong to the same moment.
 */
#include "platform/filestamp.h"

#include <sys/stat.h>

#include <string>

#include "platform/dospath.h"

namespace quor::platform {

bool DosFileStamp(const Text& name, FileStamp& stamp) {
  stamp = FileStamp{};
  std::string host;
  struct stat st {};
  // A directory or device also gives false, with the stamp left zeroed.
  if (!MapDosPath(name, host) || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = st.st_size;
  return true;
}

}  // namespace quor::platform

/*
 * Restricts a DOS-named file to its owner once the name maps to a host path.
 */
#include "platform/privmode.h"

#include <sys/stat.h>

#include <string>

#include "platform/dospath.h"

namespace quor::platform {

bool DosPrivate(const Text& name) {
  std::string host;
  if (!MapDosPath(name, host)) return false;
  return ::chmod(host.c_str(), S_IRUSR | S_IWUSR) == 0;
}

}  // namespace quor::platform

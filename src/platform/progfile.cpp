/*
 * Finds the program's absolute path and reads a file's modification time as local calendar fields.
 */
#include "platform/progfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>

namespace quor::platform {

std::string AbsoluteProgramPath(const std::string& argv0) {
  std::error_code ec;
  // A name without a slash says nothing about its folder, so the kernel's link is read instead.
  if (argv0.find('/') == std::string::npos) {
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? argv0 : self.string();
  }
  std::filesystem::path p(argv0);
  if (!p.is_relative()) return argv0;
  auto abs = std::filesystem::absolute(p, ec);
  return ec ? argv0 : abs.lexically_normal().string();
}

bool HostFileTime(const std::string& path, LocalTime& t) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::tm tm{};
  const std::time_t s = st.st_mtime;
  if (localtime_r(&s, &tm) == nullptr) return false;
  // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  t = LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                tm.tm_hour,        tm.tm_min,     tm.tm_sec,  0};
  return true;
}

}  // namespace quor::platform

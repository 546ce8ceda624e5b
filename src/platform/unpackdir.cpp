/*
 * Manages the temporary folder of one unpacking: MakeUnpackDir creates it, PlainFilesIn lists the
 * regular files, MovePlainFile takes one out, and RemoveUnpackDir deletes what is left.
 */
#include "platform/unpackdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace quor::platform {

std::string MakeUnpackDir(const std::string& parent) {
  std::string tmpl = parent + "/UPXXXXXX";
  // mkdtemp replaces the six X in place, so tmpl then holds the real path.
  if (::mkdtemp(tmpl.data()) == nullptr) return {};
  return tmpl;
}

std::vector<std::string> PlainFilesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = ::readdir(d)) {
    struct stat st;
    // Judges the entry itself, so a link to a regular file is not listed.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names.push_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool MovePlainFile(const std::string& dir, const std::string& name, const std::string& target) {
  // rename works only within one file system, so target must lie on the same one.
  return ::rename((dir + "/" + name).c_str(), target.c_str()) == 0;
}

namespace {
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  // Going on after a failed removal lets the walk delete whatever else it can.
  return 0;
}
}  // namespace

void RemoveUnpackDir(const std::string& dir) {
  if (dir.empty()) return;
  // A folder without permissions inside cannot be entered: open it up before the walk.
  ::nftw(dir.c_str(), [](const char* p, const struct stat* st, int type, struct FTW*) {
    if (type == FTW_D || type == FTW_DNR) ::chmod(p, (st->st_mode & 07777) | S_IRWXU);
    return 0;
  }, 16, FTW_PHYS);
  ::nftw(dir.c_str(), RemoveEntry, 16, FTW_PHYS | FTW_DEPTH);
}

}  // namespace quor::platform

/*
 * Sorts out an upload folder and tells regular files from other entries. UploadOrdnerBereinigen
 * collects the names, then deletes what is not acceptable and renames the rest to upper case. It
 * returns the names of the regular files it set out to delete; links, folders and other entries go
 * unreported.
 */
#include "platform/updir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dospath.h"

namespace quor::platform {

namespace {

std::string Gross(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool Ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c >= 0x7F) return false;
  return true;
}

}  // namespace

std::vector<Text> UploadOrdnerBereinigen(const Text& dosDir, bool (*nameOk)(const Text& name)) {
  std::vector<Text> geloescht;
  std::string dir;
  if (!MapDosPath(dosDir, dir)) return geloescht;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  ::chmod(dir.c_str(), 0700);
  // Names are gathered first, since deleting and renaming during readdir could make it skip or
  // repeat entries.
  std::vector<std::string> namen;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") namen.push_back(n);
    }
    ::closedir(d);
  }
  for (const std::string& n : namen) {
    const std::string host = dir + "/" + n;
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode)) {
      std::error_code ec;
      std::filesystem::remove_all(host, ec);  // a link goes, never what it points to
      continue;
    }
    const std::string gross = Gross(n);
    const std::string ziel = dir + "/" + gross;
    struct stat zt {};
    // If a.zip and A.ZIP both exist, renaming would overwrite the second, so a.zip is deleted
    // instead. A name already in upper case must not collide with itself.
    bool belegt = gross != n && ::lstat(ziel.c_str(), &zt) == 0;
    if (!Ascii(n) || !nameOk(gross) || belegt) {
      ::unlink(host.c_str());
      geloescht.push_back(Ascii(n) ? n : Text("?"));
      continue;
    }
    if (gross != n) ::rename(host.c_str(), ziel.c_str());
  }
  return geloescht;
}

bool IstNormaleDatei(const Text& dosName) {
  std::string host;
  struct stat st {};
  // lstat does not follow a link, so a link to a regular file gives false.
  return MapDosPath(dosName, host) && ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace quor::platform

/*
 * Wraps a C stream in an opaque handle, turning failures into errno values. HostOpen allocates the
 * handle and HostClose must free it, after which it may not be used.
 */
#include "platform/hostfile.h"

#include <cerrno>
#include <cstdio>

namespace quor::platform {

struct HostStream {
  std::FILE* f;
};

HostStream* HostOpen(const std::string& path, const char* mode, int& err) {
  std::string m = mode;
  // The "e" mode flag sets close-on-exec, so child programs do not inherit the file.
  if (m.find('e') == std::string::npos) m += 'e';
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), m.c_str());
  if (f == nullptr) {
    err = errno ? errno : ENOENT;
    return nullptr;
  }
  err = 0;
  return new HostStream{f};
}

int HostGetc(HostStream* s) {
  int c = getc_unlocked(s->f);  // one thread: no lock per character
  return c == EOF ? -1 : c;
}

void HostUngetc(HostStream* s, int c) {
  if (c >= 0) std::ungetc(c, s->f);
}

bool HostError(HostStream* s) { return std::ferror(s->f) != 0; }

// True may only mean that the bytes are buffered; a full disk can first show in HostFlush or
// HostClose.
bool HostWrite(HostStream* s, const void* data, std::size_t n, int& err) {
  errno = 0;
  if (std::fwrite(data, 1, n, s->f) == n) return true;
  err = errno ? errno : EIO;
  return false;
}

bool HostFlush(HostStream* s, int& err) {
  errno = 0;
  if (std::fflush(s->f) == 0) return true;
  err = errno ? errno : EIO;
  return false;
}

bool HostClose(HostStream* s) {
  if (s == nullptr) return true;
  const bool ok = std::fclose(s->f) == 0;
  delete s;
  return ok;
}

}  // namespace quor::platform

#include "platform/backtrace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <cstdio>

namespace quor::platform {

std::string BacktraceText(int skip) {
  void* frames[32];
  int n = backtrace(frames, 32);
  std::string out;
  for (int i = skip + 1; i < n; ++i) {
    Dl_info info{};
    link_map* map = nullptr;
    unsigned long off = reinterpret_cast<unsigned long>(frames[i]);
    if (dladdr1(frames[i], &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map)
      off -= map->l_addr;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#lx\n", off);
    out += buf;
  }
  return out;
}

}  // namespace quor::platform

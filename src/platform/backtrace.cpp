/*
 * Turns return addresses into offsets within the main program and ends the process after an
 * uncaught exception or a fatal signal. Both install functions first call BacktracePrime, which
 * loads the unwinder and stores the program's address range, so the handlers need not do so in a
 * broken process. The terminate handler may still build a list and hands it to the installed
 * procedure. The signal handler writes its report straight to an open descriptor from the scene it
 * was given.
 */
#include "platform/backtrace.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

namespace quor::platform {

namespace {

// A capture that fills all of these counts as cut off, even if the stack happened to end exactly
// there.
constexpr int kMaxFrames = 64;

// The main program's load base and the span of its loaded segments.
struct Image {
  bool known = false;
  std::uintptr_t base = 0, lo = 0, hi = 0;
};
// Filled once and then kept. OnSignal relies on it being filled beforehand, since walking the
// loaded objects does not belong in a signal handler.
Image gImage;

int FindMain(dl_phdr_info* info, std::size_t, void* data) {
  auto* img = static_cast<Image*>(data);
  img->base = info->dlpi_addr;
  // Starts at the highest address so that the first loaded segment replaces it; without any such
  // segment the range stays empty and no address counts as the program's.
  img->lo = UINTPTR_MAX;
  img->hi = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    std::uintptr_t a = info->dlpi_addr + ph.p_vaddr;
    if (a < img->lo) img->lo = a;
    if (a + ph.p_memsz > img->hi) img->hi = a + ph.p_memsz;
  }
  img->known = true;
  return 1;  // the first entry is the program itself
}

const Image& Main() {
  if (!gImage.known) dl_iterate_phdr(FindMain, &gImage);
  return gImage;
}

bool InProgram(std::uintptr_t a) { return a >= Main().lo && a < Main().hi; }

// Raw return addresses, innermost first: this function's own, then its caller's ...
__attribute__((noinline)) int RawFrames(void** frames) { return backtrace(frames, kMaxFrames); }

std::vector<std::uintptr_t> ProgramFrames(void** frames, int n, int from, bool& complete) {
  std::vector<std::uintptr_t> out;
  for (int i = from; i < n; ++i) {
    auto a = reinterpret_cast<std::uintptr_t>(frames[i]);
    // A return address points behind its call, so 1 is taken off to land inside the calling
    // instruction; otherwise a call at the very end of a function would be looked up in the next
    // one. Subtracting the base makes the offset independent of where the program was loaded.
    if (InProgram(a)) out.push_back(a - 1 - Main().base);
  }
  complete = n < kMaxFrames;
  return out;
}

// --- The terminate handler ----------------------------------------------------------------------

UncaughtProc gUncaught = nullptr;
// The exit code for whatever is not a failed allocation, used also when terminate was called with
// no exception active.
int gOtherCode = 217;

[[noreturn]] void OnTerminate() {
  void* frames[kMaxFrames];
  int n = RawFrames(frames);
  // This handler's frames lie in the program, then come the run-time library's: the throw
  // begins at the first program frame after them.
  int i = 0;
  while (i < n && InProgram(reinterpret_cast<std::uintptr_t>(frames[i]))) ++i;
  while (i < n && !InProgram(reinterpret_cast<std::uintptr_t>(frames[i]))) ++i;
  bool complete = false;
  std::vector<std::uintptr_t> list = ProgramFrames(frames, n, i, complete);
  int code = gOtherCode;
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      code = 203;
    } catch (...) {  // classed only; the process ends below
    }
  }
  // The procedure has the last word on the exit code; without one the code chosen above stands.
  if (gUncaught != nullptr) code = gUncaught(code, list, complete);
  // _exit runs no exit handlers or static destructors and flushes no streams, so stdout is written
  // out by hand first.
  std::fflush(stdout);
  _exit(code);
}

// --- The signal handler: async-signal-safe from here on ----------------------------------------

const SignalScene* gScene = nullptr;
// A stack of its own for the handler: after a stack overflow the normal one has no room left to
// run it.
char gAltStack[64 * 1024];

// Repeats after a partial write and gives up silently on an error; a negative descriptor writes
// nothing.
void Put(int fd, const char* s, std::size_t n) {
  while (fd >= 0 && n > 0) {
    ssize_t w = write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}
void Put(int fd, const char* s) { Put(fd, s, std::strlen(s)); }
void Put(int fd, const std::string* s) {
  if (s != nullptr) Put(fd, s->data(), s->size());
}
void Nl(int fd) { Put(fd, "\r\n", 2); }

// Fills the buffer from its end, as the digits come out lowest first: 216 is stored as 6, 1, 2
// from the back. A negative value is written as 0.
void PutDec(int fd, int v) {
  char b[12];
  int i = sizeof b;
  unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
  do {
    b[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0 && i > 0);
  Put(fd, b + i, sizeof b - static_cast<std::size_t>(i));
}

// ssss:oooo, as the crash report writes code addresses.
void PutAddr(int fd, std::uintptr_t off) {
  static const char hex[] = "0123456789abcdef";
  char b[24];
  int i = 0;
  std::uintptr_t seg = off >> 16;
  // At least four digits for the upper part, more only when the offset needs them: 0x12345 becomes
  // 0001:2345.
  int digits = 4;
  while (digits < 12 && (seg >> (4 * digits)) != 0) ++digits;
  for (int d = digits - 1; d >= 0; --d) b[i++] = hex[(seg >> (4 * d)) & 15];
  b[i++] = ':';
  for (int d = 3; d >= 0; --d) b[i++] = hex[(off >> (4 * d)) & 15];
  Put(fd, b, static_cast<std::size_t>(i));
}

// Keeps to fixed buffers and plain descriptor writes, with no allocation and no stdio, because the
// signal may have struck in the middle of either. Without a scene or an open log it only exits
// with the signal's code.
void OnSignal(int sig, siginfo_t*, void*) {
  const SignalScene* sc = gScene;
  int code = SignalExitCode(sig);
  if (sc != nullptr && sc->logFd >= 0) {
    int fd = sc->logFd;
    void* frames[kMaxFrames];
    int n = RawFrames(frames);
    Nl(fd);
    Put(fd, "** Grober Schnitzer - ");
    Put(fd, sc->programId);
    Put(fd, " **");
    Nl(fd);
    Nl(fd);
    if (sc->statusStack != nullptr && sc->statusDepth != nullptr)
      for (int i = 0; i < *sc->statusDepth && i < sc->statusMax; ++i) {
        Put(fd, &sc->statusStack[i]);
        Put(fd, " ");
      }
    Nl(fd);
    Nl(fd);
    Put(fd, "Benutzereingaben:");
    Nl(fd);
    if (sc->keyTrail != nullptr)
      for (char c : *sc->keyTrail) {
        if (c == 27)
          Put(fd, "<esc>");
        else
          Put(fd, &c, 1);
      }
    Nl(fd);
    Nl(fd);
    const SignalScene::Class* k = nullptr;
    for (const auto& c : sc->classes)
      if (c.code == code) k = &c;
    // The frames of this handler and of the C library's signal return lie before the
    // interrupted one: the program's frames begin after the first non-program frame.
    int i = 0;
    while (i < n && InProgram(reinterpret_cast<std::uintptr_t>(frames[i]))) ++i;
    while (i < n && !InProgram(reinterpret_cast<std::uintptr_t>(frames[i]))) ++i;
    // If no program frame follows the foreign ones, the list starts at the top instead of staying
    // empty.
    if (i >= n) i = 0;
    int shown = 0;
    std::uintptr_t first = 0;
    for (int j = i; j < n; ++j)
      if (InProgram(reinterpret_cast<std::uintptr_t>(frames[j]))) {
        first = reinterpret_cast<std::uintptr_t>(frames[j]) - 1 - gImage.base;
        break;
      }
    if (k != nullptr) Put(fd, &k->text);
    PutDec(fd, code);
    Put(fd, " bei ");
    PutAddr(fd, first);
    if (k != nullptr) Put(fd, &k->explanation);
    Nl(fd);
    Nl(fd);
    Put(fd, "Traceback:");
    Nl(fd);
    bool more = false;
    for (int j = i; j < n; ++j) {
      auto a = reinterpret_cast<std::uintptr_t>(frames[j]);
      if (!InProgram(a)) continue;
      // Twenty addresses are shown; only a twenty-first program frame sets the mark for more.
      if (shown == 20) {
        more = true;
        break;
      }
      PutAddr(fd, a - 1 - gImage.base);
      Put(fd, " ");
      ++shown;
    }
    Put(fd, more || n >= kMaxFrames ? "..." : "* DOS *");
    Nl(fd);
    Nl(fd);
    Put(fd, "Programm beendet!");
    Nl(fd);
    Nl(fd);
    // Forces the report to the disk before the process goes.
    fsync(fd);
  }
  // The line goes with the process: every descriptor closes at its end.
  _exit(code);
}

}  // namespace

__attribute__((noinline)) std::vector<std::uintptr_t> BacktraceOffsets(int skip, bool& complete) {
  void* frames[kMaxFrames];
  int n = RawFrames(frames);
  // The 2 stands for RawFrames and this function, so skip 0 begins at the caller. The count holds
  // only while neither is inlined, hence the attribute on both.
  return ProgramFrames(frames, n, skip + 2, complete);
}

__attribute__((noinline)) std::string BacktraceText(int skip) {
  bool complete = false;
  std::string out;
  // One more frame is skipped for this function itself. Each offset gets its own line in hex, such
  // as 0x1234.
  for (std::uintptr_t off : BacktraceOffsets(skip + 1, complete)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#lx\n", static_cast<unsigned long>(off));
    out += buf;
  }
  return out;
}

std::uintptr_t ProgramOffset(std::uintptr_t address) {
  // Unlike the frame lists this takes off no 1, as the address need not be a return address; one
  // outside the program comes back unchanged.
  return InProgram(address) ? address - Main().base : address;
}

void BacktracePrime() {
  void* frames[4];
  backtrace(frames, 4);  // loads the unwinder now, not inside a signal handler
  Main();
}

void InstallTerminateHandler(UncaughtProc proc, int otherCode) {
  BacktracePrime();
  gUncaught = proc;
  gOtherCode = otherCode;
  std::set_terminate(OnTerminate);
}

// Gives a code other than 0 for each signal InstallSignalHandlers registers.
int SignalExitCode(int sig) {
  switch (sig) {
    case SIGSEGV: case SIGBUS: case SIGILL: return 216;
    case SIGFPE: return 200;
    case SIGABRT: return 217;
    default: return 0;
  }
}

int OpenCrashLog(const std::string& hostPath) {
  static int fd = -1;
  static std::string path;
  // One descriptor is kept for the last path. Asking for another path closes it, so a number
  // handed out earlier must not be used any more; after a failed open the next call tries again.
  if (fd >= 0 && path == hostPath) return fd;
  if (fd >= 0) close(fd);
  path = hostPath;
  fd = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return fd;
}

void InstallSignalHandlers(const SignalScene& scene) {
  BacktracePrime();
  // Only the address is kept, so the scene must live as long as the handlers do. It is set before
  // they are registered, so that the first signal already finds it.
  gScene = &scene;
  stack_t ss{};
  ss.ss_sp = gAltStack;
  ss.ss_size = sizeof gAltStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sa.sa_sigaction = OnSignal;
  // SA_ONSTACK selects the stack set up above. SA_RESETHAND restores the default action on entry,
  // so a second fault of the same kind inside the handler ends the process instead of starting the
  // report again.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
}

}  // namespace quor::platform

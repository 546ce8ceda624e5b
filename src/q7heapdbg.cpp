// The heap debugger: with HEAPDEBUG set when the program starts, every allocation through the
// global operators is recorded (block, serial number, size, the calling code) and every release is
// checked against the records; after an orderly end with code 0, heapdeb.log gets the count and
// what was never released. It replaces the allocation operators, so it is linked into the program
// only. Beside it the heap tuning block, kept as data for the tools that look for it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "platform/backtrace.h"

namespace quor {

namespace {

// The heap tuning block: the hex digits, the marker and the allocator's small-block limit and
// block size (0: the allocator's default). Nothing here reads it back: the host allocator has no
// such settings.
struct tHeapTune {
  char hex[16];
  unsigned char markerLen;
  char marker[8];
  unsigned char smallBlock[2];
  unsigned char blockSize[2];
};
[[gnu::used]] const tHeapTune HeapTune = {
    {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'},
    8,
    {'H', 'e', 'a', 'p', 'T', 'u', 'n', 'e'},
    {0, 0},
    {0, 0}};

// The records live in memory of the C allocator, so that keeping them allocates nothing here.
template <typename T>
struct MallocAlloc {
  using value_type = T;
  MallocAlloc() = default;
  template <typename U>
  MallocAlloc(const MallocAlloc<U>&) {}  // NOLINT
  T* allocate(std::size_t n) {
    void* p = std::malloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();  // no room for a record: the end of 203
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  bool operator==(const MallocAlloc&) const { return true; }
};

struct Rec {
  std::uint32_t serial;
  std::size_t size;
  std::uintptr_t caller;
};
using RecMap = std::unordered_map<void*, Rec, std::hash<void*>, std::equal_to<void*>,
                                  MallocAlloc<std::pair<void* const, Rec>>>;

struct HeapDbg {
  bool decided = false, active = false;
  std::mutex lock;
  RecMap* recs = nullptr;
  std::uint32_t live = 0, total = 0;
  std::int64_t bytes = 0;
  std::uint32_t startSerial = 0;
  std::int64_t startBytes = 0;
};
HeapDbg& H() {
  static HeapDbg h;  // constructed at the first allocation, before anything else
  return h;
}
thread_local bool tInHook = false;

// While the debugger itself works, its own allocations and releases are not recorded.
struct InHook {
  InHook() { tInHook = true; }
  ~InHook() { tInHook = false; }
};

bool Active() {
  HeapDbg& h = H();
  if (!h.decided) {
    const char* e = std::getenv("HEAPDEBUG");
    h.active = e != nullptr && *e != '\0';
    h.decided = true;
  }
  return h.active && !tInHook;
}

void Allocated(void* p, std::size_t n, void* caller) {
  if (n == 0 || !Active()) return;
  HeapDbg& h = H();
  InHook busy;
  {
    std::lock_guard<std::mutex> g(h.lock);
    if (h.recs == nullptr) h.recs = new (std::malloc(sizeof(RecMap))) RecMap();
    ++h.live;
    ++h.total;
    h.bytes += static_cast<std::int64_t>(n);
    (*h.recs)[p] = Rec{h.total, n, reinterpret_cast<std::uintptr_t>(caller)};
  }
}

// n = 0: the whole block (a release that does not name its size).
void Released(void* p, std::size_t n) {
  if (p == nullptr || !Active()) return;
  HeapDbg& h = H();
  InHook busy;
  {
    std::lock_guard<std::mutex> g(h.lock);
    auto it = h.recs != nullptr ? h.recs->find(p) : RecMap::iterator{};
    if (h.recs == nullptr || it == h.recs->end()) {
      std::printf("freeing unallocated block, addr=%u\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)));
    } else {
      Rec& r = it->second;
      std::size_t take = n == 0 || n > r.size ? r.size : n;
      r.size -= take;
      h.bytes -= static_cast<std::int64_t>(take);
      if (r.size == 0) {
        h.recs->erase(it);
        --h.live;
      } else {
        std::printf("freeing %zu bytes, should be %zu, Caller: %s\n", n, r.size,
                    CodeAddrText(platform::ProgramOffset(r.caller)).c_str());
      }
    }
  }
}

Text Stamp() { return TodayText() + " " + NowText() + ": "; }

void HeapReport(int code, bool orderly) {
  if (!orderly) return;
  if (code != 0) {
    std::printf("Programm mit HALT(%d) abgebrochen.\n", code);
    std::fflush(stdout);
    return;
  }
  HeapDbg& h = H();
  InHook busy;
  std::vector<std::pair<void*, Rec>, MallocAlloc<std::pair<void*, Rec>>> left;
  std::int64_t diff;
  std::uint32_t total;
  {
    std::lock_guard<std::mutex> g(h.lock);
    if (h.recs != nullptr)
      for (const auto& [p, r] : *h.recs)
        if (r.serial > h.startSerial) left.emplace_back(p, r);
    diff = h.bytes - h.startBytes;
    total = h.total;
  }
  std::sort(left.begin(), left.end(),
            [](const auto& a, const auto& b) { return a.second.serial > b.second.serial; });
  TextDev f;
  if (TxOpenAppend(f, "heapdeb.log")) {
    TxWriteLn(f, Stamp() + ParamStr(0) + " beendet.");
    if (diff != 0) TxWriteLn(f, Stamp() + std::to_string(diff) + " Bytes zuwenig freigegeben!");
    TxWriteLn(f, Stamp() + IntToStr(static_cast<std::int32_t>(total)) +
                     " Pointer wurden insgesamt verwaltet.");
    if (!left.empty()) {
      TxWriteLn(f, Stamp() + std::to_string(left.size()) + " Pointer zuwenig freigegeben");
      for (const auto& [p, r] : left) {
        TxWriteLn(f, Stamp() + "Nr.: " + std::to_string(r.serial) + ", Ptr: " +
                         CodeAddrText(reinterpret_cast<std::uintptr_t>(p)) + ", Größe: "_cp +
                         std::to_string(r.size) + ", Caller: " +
                         CodeAddrText(platform::ProgramOffset(r.caller)));
        const auto* b = static_cast<const unsigned char*>(p);
        if (r.size > b[0])  // the text and its length byte lie inside the block
          TxWriteLn(f, "  Inhalt=\"" + std::string(reinterpret_cast<const char*>(b + 1), b[0]) + "\"");
      }
    }
    TxWriteLn(f, Stamp() + "-- Ende");
    TxClose(f);
  }
}

void InitHeapDebug() {
  if (!Active()) return;
  HeapDbg& h = H();
  {
    std::lock_guard<std::mutex> g(h.lock);
    h.startSerial = h.total;
    h.startBytes = h.bytes;
  }
  AddExitProc(HeapReport);
}

// Installs the start before main runs: the module slot calls it first of all.
[[maybe_unused]] const bool kInstalled = (HeapDebugStart = InitHeapDebug, true);

void* Allocate(std::size_t n, void* caller) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  Allocated(p, n, caller);
  return p;
}

}  // namespace
}  // namespace quor

void* operator new(std::size_t n) { return quor::Allocate(n, __builtin_return_address(0)); }
void* operator new[](std::size_t n) { return quor::Allocate(n, __builtin_return_address(0)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p != nullptr) quor::Allocated(p, n, __builtin_return_address(0));
  return p;
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept {
  quor::Released(p, 0);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t n) noexcept {
  quor::Released(p, n);
  std::free(p);
}
void operator delete[](void* p, std::size_t n) noexcept { operator delete(p, n); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

// The area cache on the largest area, 65535 entries: a forward read, a backward walk from the end
// (the picker reads newest first), a random walk and a pass in direct mode, at the default and at
// the largest cache size. Each walk checks that every record read carries its own number; its file
// reads and its time are printed as ratios to one plain read per record and to reading the entry
// file at once. Exit status 1 when a record came back wrong.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "benchtime.h"
#include "base/recfile.h"
#include "base/textdev.h"
#include "base/q7glob.h"
#include "files/q7parcache.h"
#include "files/q7prodec.h"
#include "platform/dospath.h"
#include "platform/memfree.h"
#include "store/q7usrdat.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr std::int32_t kN = 65535;
const Text kPar = "C:\\Quorprog.par";

struct Walk {
  const char* name;
  std::vector<std::int32_t> order;
  std::uint8_t mode;  // kCacheFrage: adaptive
};

void PlainPerRecord() {
  RecFile f;
  OpenFile(f, kPar, ModeReadDenyWrite, sizeof(tProgFile));
  tProgFile e;
  for (std::int32_t i = 0; i < kN; ++i) ReadRecord(f, i, e);
  CloseFile(f);
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / ("quor-bench-" + std::to_string(std::random_device{}()))).string() + "/";
  fs::create_directories(dir);
  platform::SetBoxFolder(dir);
  TxAssignClosed(CallLogText);
  TxAssignClosed(LocalText);
  platform::SetLargestFreeBlock(64 << 20);
  KeepOpen = false;
  QuorPath = AllgProgPath = "C:\\";

  std::string all(static_cast<std::size_t>(kN) * sizeof(tProgFile), '\0');
  for (std::int32_t i = 0; i < kN; ++i) {
    tProgFile e{};
    e.Status = 'V';
    e.Nummer = static_cast<std::uint16_t>(i + 1);
    std::memcpy(&all[static_cast<std::size_t>(i) * sizeof e], &e, sizeof e);
  }
  WriteFileAtomic(kPar, all);

  double plain = bench::Best(5, PlainPerRecord);
  double whole = bench::Best(5, [] {
    std::string s;
    ReadWholeFile(kPar, s);
  });
  std::printf("%d entries, %zu bytes; one plain read per record %.2f ms (%d reads), the file at once %.2f ms\n",
              kN, all.size(), plain * 1e3, kN, whole * 1e3);

  std::vector<Walk> walks(4);
  walks[0] = {"forward", {}, kCacheFrage};
  walks[1] = {"backward from the end", {}, kCacheFrage};
  walks[2] = {"random", {}, kCacheFrage};
  walks[3] = {"direct mode, forward", {}, kCacheDirekt};
  std::mt19937 rnd(11);
  for (std::int32_t i = 0; i < kN; ++i) {
    walks[0].order.push_back(i);
    walks[1].order.push_back(kN - 1 - i);
    walks[2].order.push_back(static_cast<std::int32_t>(rnd() % kN));
    walks[3].order.push_back(i);
  }

  int wrong = 0;
  for (std::uint16_t size : {std::uint16_t{256}, std::uint16_t{511}}) {
    ParCacheInit();
    ParCacheSize = size;
    std::printf("\ncache of %u records\n%-24s %9s %10s %12s %10s %10s\n", size, "walk", "reads",
                "per record", "ms", "x plain", "x at once");
    for (const Walk& w : walks) {
      std::uint64_t reads = 0;
      double t = bench::Best(3, [&] {
        std::uint64_t r0 = RecReadCount;
        int s = AOPD(kAreaOeff);
        if (w.mode != kCacheFrage) ParCacheMode(s, w.mode);
        tProgFile e;
        for (std::int32_t rec : w.order) {
          SeekPar(s, rec);
          ReadPar(s, e);
          if (e.Nummer != static_cast<std::uint16_t>(rec + 1)) ++wrong;
        }
        ParClose(s);
        reads = RecReadCount - r0;
      });
      std::printf("%-24s %9llu %10.4f %12.2f %10.2f %10.2f\n", w.name, static_cast<unsigned long long>(reads),
                  static_cast<double>(reads) / kN, t * 1e3, t / plain, t / whole);
    }
  }
  fs::remove_all(dir);
  if (wrong != 0) std::printf("\n%d records came back wrong\n", wrong);
  return wrong == 0 ? 0 : 1;
}

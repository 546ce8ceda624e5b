// The message index at start and under load: building it for 65534 messages of each kind from a
// current index file and from the headers, 5,000 id searches, and storing 5,000 messages with
// their thread links. Each time is printed as a ratio against reading (or, for the store,
// writing) the same bytes. Then an import-sized run: 70,000 messages stored into empty bases in
// one run (35,000 of each kind, far beyond the index reserve), each with an id search; the time
// per message of the last 10,000 over the first 10,000 shows that the run stays linear.
// Exit status 1 only when a result is wrong, never for a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "benchtime.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/recfile.h"
#include "base/textdev.h"
#include "platform/dosfile.h"
#include "platform/dospath.h"
#include "store/q7disk.h"
#include "store/q7msgidx.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kMessages = kMaxMsgNummer;
constexpr int kSearches = 5000;
constexpr int kStores = 5000;
constexpr int kCommittedStores = 1000;  // each of them waits for the disk several times

using bench::Best;
using bench::Seconds;

void Report(const char* what, double t, double ref, const char* refWhat) {
  std::printf("%-44s %9.2f ms  %6.2fx %s (%.2f ms)\n", what, t * 1e3, t / ref, refWhat, ref * 1e3);
}

tMsgId Id(int i) {
  tMsgId id;
  id.Serial = static_cast<std::uint16_t>(i);
  id.Box = static_cast<std::uint8_t>(1 + i % 200);
  return id;
}

void WriteBase(const std::string& dir, const char* stem, char kind) {
  std::string par(static_cast<std::size_t>(kMessages) * sizeof(tPar), '\0');
  std::string dat;
  for (int i = 1; i <= kMessages; ++i) {
    tPar p{};
    p.Art = kind;
    p.Nummer = static_cast<std::uint16_t>(i);
    p.MsgId = Id(i);
    p.Tag = static_cast<std::uint16_t>(17000 + i / 100);
    p.TextPos = static_cast<std::uint32_t>(dat.size());
    p.TextLaenge = 4;
    dat += "Txt\r";
    std::memcpy(&par[static_cast<std::size_t>(i - 1) * sizeof p], &p, sizeof p);
  }
  std::FILE* f = std::fopen((dir + stem + ".PAR").c_str(), "wb");
  std::fwrite(par.data(), 1, par.size(), f);
  std::fclose(f);
  f = std::fopen((dir + stem + ".DAT").c_str(), "wb");
  std::fwrite(dat.data(), 1, dat.size(), f);
  std::fclose(f);
}

void ReadPars() {
  std::string a, b;
  ReadWholeFile("C:\\MSG-PERS.PAR", a);
  ReadWholeFile("C:\\MSG-ALLG.PAR", b);
}

void Fresh() {
  DiskExit(201, false);
  LastSerial[0] = LastSerial[1] = 0;
}

// 70,000 MsgEintragen in one run, each followed by a FindMsgId of an earlier message; every
// second message is a reply found by its reference id. Timed in blocks of 10,000.
bool ImportRun(const std::string& dir) {
  constexpr int kPerKind = 35000;
  constexpr int kBlock = 10000;
  Fresh();
  for (const char* stem : {"MSG-PERS", "MSG-ALLG"})
    for (const char* ext : {".PAR", ".DAT", ".IDX"}) fs::remove(dir + stem + ext);
  MsgIdxReservePers = 1000;
  MsgIdxReserveAllg = 5000;
  MsgIndex();
  KeepOpen = true;
  std::string text(200, 'x');
  std::mt19937 r(5);
  std::vector<double> blocks;
  bool ok = true;
  int done = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (char kind : {'A', 'P'}) {
    for (int i = 1; i <= kPerKind; ++i) {
      tPar p{};
      p.Art = kind;
      p.Tag = 17500;
      p.MsgId = Id(200000 + i);
      if (i % 2 == 0) p.BezugId = Id(200000 + 1 + static_cast<int>(r() % static_cast<unsigned>(i - 1)));
      MsgEintragen(kind, p, text.data(), static_cast<std::uint16_t>(text.size()));
      int back = 1 + static_cast<int>(r() % static_cast<unsigned>(i));
      if (FindMsgId(kind, Id(200000 + back)) != back) ok = false;
      if (++done % kBlock == 0) {
        auto t1 = std::chrono::steady_clock::now();
        blocks.push_back(std::chrono::duration<double>(t1 - t0).count());
        t0 = t1;
      }
    }
  }
  ok = ok && MsgIdx[0].valid && MsgIdx[1].valid;
  std::printf("70000 MsgEintragen + FindMsgId in one run, per 10,000:");
  for (double b : blocks) std::printf(" %.0f", b * 1e3);
  std::printf(" ms\n");
  Report("last 10,000 over the first 10,000", blocks.back(), blocks.front(), "first 10,000");
  KeepOpen = false;
  return ok;
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / ("quor-bench-" + std::to_string(std::random_device{}()))).string() + "/";
  fs::create_directories(dir);
  platform::SetBoxFolder(dir);
  MittPersPath = MittAllgPath = "C:\\";
  TxAssignClosed(CallLogText);
  TxAssignClosed(LocalText);
  OwnBoxNr = 1;
  KeepOpen = false;
  WriteBase(dir, "MSG-PERS", 'P');
  WriteBase(dir, "MSG-ALLG", 'A');

  double read = Best(7, ReadPars);
  std::string cat = "cat '" + dir + "MSG-PERS.PAR' '" + dir + "MSG-ALLG.PAR' > /dev/null";
  double catTime = Best(7, [&] { (void)std::system(cat.c_str()); });
  std::printf("%d messages of each kind, %zu bytes of headers each\n", kMessages,
              static_cast<std::size_t>(kMessages) * sizeof(tPar));

  UseMsgIdxFilePers = UseMsgIdxFileAllg = false;
  double scan = Best(5, [] {
    Fresh();
    MsgIndex();
  });
  bool scanOk = MsgIdx[0].count == kMessages && MsgIdx[1].count == kMessages && MsgIdx[1].valid;

  UseMsgIdxFilePers = UseMsgIdxFileAllg = true;
  DiskExit(0, true);  // writes both index files
  bool current = MsgIdxFileCurrent('P') && MsgIdxFileCurrent('A');
  double fromFile = Best(5, [] {
    Fresh();
    MsgIndex();
  });
  Report("index build, full header scan", scan, read, "reading the .PAR files");
  Report("index build, full header scan", scan, catTime, "cat of the .PAR files");
  Report(current ? "index build, from current .IDX files" : "index build (.IDX NOT current!)", fromFile, read,
         "reading the .PAR files");

  std::mt19937 rng(7);
  std::vector<tMsgId> wanted(kSearches);
  for (tMsgId& id : wanted) id = Id(static_cast<int>(rng() % (kMessages + 5000)) + 1);  // some missing
  std::uint32_t found = 0;
  double search = Best(5, [&] {
    for (const tMsgId& id : wanted) found += FindMsgId('A', id);
  });
  Report("5000 FindMsgId", search, read, "reading the .PAR files");

  // Storing into an empty base: every second message a reply to an earlier one, found by its id.
  auto store = [&](bool keepOpen, int n) {
    Fresh();
    fs::remove(dir + "MSG-ALLG.PAR");
    fs::remove(dir + "MSG-ALLG.DAT");
    fs::remove(dir + "MSG-ALLG.IDX");
    MsgIndex();
    KeepOpen = keepOpen;
    std::string text(400, 'x');
    std::mt19937 r(11);
    return Seconds([&] {
      for (int i = 1; i <= n; ++i) {
        tPar p{};
        p.Art = 'A';
        p.Tag = 17500;
        p.MsgId = Id(100000 + i);
        if (i % 2 == 0) p.BezugId = Id(100000 + 1 + static_cast<int>(r() % static_cast<unsigned>(i - 1)));
        MsgEintragen('A', p, text.data(), static_cast<std::uint16_t>(text.size()));
      }
    });
  };
  auto plainWrite = [&](bool commit, int n) {
    std::string text(400, 'x');
    tPar p{};
    return Seconds([&] {
      int hp = platform::DosCreate("C:\\PLAIN.PAR", ModeReadWriteDenyWrite);
      int hd = platform::DosCreate("C:\\PLAIN.DAT", ModeReadWriteDenyWrite);
      for (int i = 1; i <= n; ++i) {
        platform::DosWrite(hd, text.data(), text.size());
        if (commit) platform::DosCommit(hd);
        platform::DosWrite(hp, &p, sizeof p);
        if (commit) platform::DosCommit(hp);
      }
      platform::DosClose(hp);
      platform::DosClose(hd);
    });
  };
  double storeKeep = store(true, kStores);
  double plain = plainWrite(false, kStores);
  double storeCommit = store(false, kCommittedStores);
  double plainCommit = plainWrite(true, kCommittedStores);
  Report("5000 MsgEintragen (files kept open)", storeKeep, plain, "writing the same bytes");
  Report("1000 MsgEintragen (commit after each write)", storeCommit, plainCommit,
         "writing the same bytes with commits");
  bool importOk = ImportRun(dir);
  KeepOpen = false;
  Fresh();
  fs::remove_all(dir);

  bool ok = scanOk && current && found > 0 && importOk;
  if (!ok) std::printf("FAILED: %s\n", !scanOk ? "scan incomplete" : !current ? ".IDX not current"
                                              : found == 0 ? "no id found" : "import run found wrong ids");
  return ok ? 0 : 1;
}

// The benchmarks' shared pieces: a program run whose fatal error is printed instead of escaping,
// and a box folder with a full public base, one open group and a registered caller.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "benchtime.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "platform/dospath.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor::bench {

inline void Write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A file of n records; `fill` sets record i (1..n) from zero.
template <typename T>
void WriteRecords(const std::string& path, int n, const std::function<void(int, T&)>& fill) {
  std::string all;
  all.reserve(static_cast<std::size_t>(n) * sizeof(T));
  for (int i = 1; i <= n; ++i) {
    T r{};
    fill(i, r);
    all.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  Write(path, all);
}

// QUSER.DAT with users 1..n: status N, names VOR<i> NACH<i>, a hashed password; `more` changes
// user i further.
inline void WriteUsers(const std::string& dir, int n, const std::function<void(int, tBen&)>& more = {}) {
  WriteRecords<tBen>(dir + "QUSER.DAT", n, [&](int i, tBen& b) {
    b.Status = 'N';
    b.Nummer = static_cast<std::int16_t>(i);
    b.Vorname = "VOR" + std::to_string(i);
    b.Nachname = "NACH" + std::to_string(i);
    b.PassSchema = 1;
    if (more) more(i, b);
  });
}

// The best of five `cat`s of the files (a list of paths) to nowhere: the plain reference.
inline double Cat(const std::string& files) {
  const std::string cmd = "cat " + files + " > /dev/null";
  return Best(5, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });
}

inline int Guarded(int (*run)()) {
  try {
    return run();
  } catch (const FatalError& f) {
    std::printf("fatal %d\n%s\n", f.code, f.trace.c_str());
    return 1;
  }
}

// MSG-ALLG.PAR and .DAT with `count` public messages; `fill` sets message i's header fields and
// returns its text (the position and length are set here).
inline void WritePublicBase(const std::string& dir, int count,
                            const std::function<std::string(int, tPar&)>& fill) {
  std::string par(static_cast<std::size_t>(count) * sizeof(tPar), '\0');
  std::string dat;
  for (int i = 1; i <= count; ++i) {
    tPar p{};
    p.Art = 'A';
    p.Nummer = static_cast<std::uint16_t>(i);
    p.Empfaenger = 1;
    p.Tag = static_cast<std::uint16_t>(17000 + i / 100);
    const std::string text = fill(i, p);
    p.TextPos = static_cast<std::uint32_t>(dat.size());
    p.TextLaenge = static_cast<std::uint16_t>(text.size());
    dat += text;
    std::memcpy(&par[static_cast<std::size_t>(i - 1) * sizeof p], &p, sizeof p);
  }
  for (const char* ext : {".PAR", ".DAT"}) {
    std::FILE* f = std::fopen((dir + "MSG-ALLG" + ext).c_str(), "wb");
    const std::string& b = std::string(ext) == ".PAR" ? par : dat;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
}

// A fresh box folder (with a trailing '/') for the benchmark `name`, the message bases at its
// root, the text devices closed, box number 1, one open group TECHNIK, and `caller` (number 4,
// status N, time to spare) as the current user.
inline std::string PublicBox(const char* name, tBen& caller) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() /
                     ("quor-bench-" + std::string(name) + "-" + std::to_string(std::random_device{}())))
                        .string() +
                    "/";
  fs::create_directories(dir);
  platform::SetBoxFolder(dir);
  MittPersPath = MittAllgPath = "C:\\";
  TxAssignClosed(CallLogText);
  TxAssignClosed(LocalText);
  TxAssignClosed(CallerText);
  OwnBoxNr = 1;
  KeepOpen = false;
  GrupTab[1].hasName = true;
  GrupTab[1].Name = "TECHNIK";
  GrupTab[1].NormName = "TECHNIK";
  GrupTab[1].Oefftl = true;
  MaxGrup = 1;
  caller = tBen{};
  caller.Nummer = 4;
  caller.Status = 'N';
  AktUser = &caller;
  ZeitLimit = HartesLimit = 30000;  // the walks poll the line between messages
  return dir;
}

}  // namespace quor::bench

// The infos of the exchange: the start with every info file changed (each file's CRC computed
// anew and the cache written) over about 4 MB of info texts, and the call-log copy JQC of a 50 MB
// call log, each printed as a ratio to cat of the same bytes. Exit status 1 only when a result is
// wrong, never for a time.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7glob.h"
#include "exchange/q7infogen.h"
#include "exchange/q7tauinf.h"
#include "platform/dosfile.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

using bench::Best;

using bench::Write;

using bench::Cat;

void Report(const char* what, double t, double ref, const char* of) {
  std::printf("%-44s %9.2f ms  %6.2fx cat of %s (%.2f ms)\n", what, t * 1e3, t / ref, of, ref * 1e3);
}

std::string Zeilen(std::size_t bytes, int seed) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i)
    s += "Zeile " + std::to_string(seed * 100000 + i) + " eines Infotextes mit ein paar Worten\r\n";
  return s;
}

}  // namespace

int Run();

int main() { return bench::Guarded(Run); }

int Run() {
  static tBen caller;
  const std::string dir = bench::PublicBox("infos", caller);
  QuorPath = InfoPath = QuorNetPath = LogPath = "C:\\";
  std::string files;
  std::size_t total = 0;
  for (int i = 1; i <= kInfoAnzahl; ++i) {
    if (InfoTab[i].Quelle > 2) continue;
    const std::string t = Zeilen(200000, i);
    Write(dir + InfoTab[i].Datei, t);
    files += " " + dir + InfoTab[i].Datei;
    total += t.size();
  }
  int fehler = 0;
  const double start = Best(5, [&] {
    fs::remove(dir + "Q7INFO.CRC");
    InfoStartPruefen();
  });
  std::uint16_t crc = 0;
  if (!CrcCacheSuchen("IIB", crc) || crc != InfoCrc(InfoPath + "qbedi.inf")) ++fehler;
  std::printf("info files: %zu bytes\n", total);
  Report("start, every info file changed", start, Cat(files), "the info files");

  const std::string log = dir + "QCall.Log";
  {
    std::FILE* f = std::fopen(log.c_str(), "wb");
    const std::string block = Zeilen(1 << 20, 0) + "\tTab\x01\r\n";
    for (int i = 0; i < 50; ++i) std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  const double jqc = Best(3, [&] {
    TextDev d;
    TxOpenRewrite(d, "C:\\temp.inf");
    if (!GenJQC(d)) ++fehler;
    TxClose(d);
  });
  if (fs::file_size(dir + "temp.inf") != fs::file_size(log) + 2) ++fehler;
  Report("JQC of a 50 MB call log", jqc, Cat(log), "the call log");
  fs::remove_all(dir);
  return fehler == 0 ? 0 : 1;
}

// The public reading run over a full base of 65534 messages: mode 'S' with a word that stands in
// no keyword (every header read, no text), and mode 'N' with the caller's last-read number at the
// end of the base. Printed as ratios to cat of MSG-ALLG.PAR. Exit status 1 when a run shows a
// message.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7raw.h"
#include "messages/q7abruf.h"
#include "platform/dospath.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kMessages = kMaxMsgNummer;

// Keywords with umlauts that the search word never meets; short texts.
std::string Fill(int i, tPar& p) {
  p.Autor = 1;
  p.Zustand = 1;
  p.Betreff = "Stichwort " + std::to_string(i % 997) + " \x99l und \x8e" "rger";
  return "Ein Text von ein paar Worten.\r";
}

}  // namespace

int Run();

int main() { return bench::Guarded(Run); }

int Run() {
  static tBen caller;
  const std::string dir = bench::PublicBox("abrufe", caller);
  bench::WritePublicBase(dir, kMessages, Fill);
  InclGrpSet(1, caller.Leser);
  // The caller types on a fake line.
  platform::FossilResetPorts();
  platform::FakePort* port = &platform::InstallFakePort(0);
  port->dcd = true;
  if (!FossilOpen(0)) return 1;
  PortInUse = 0;
  OnLine = CarrierOk = true;
  PaceLimit = 60000;

  std::string cmd = "cat '" + dir + "MSG-ALLG.PAR' > /dev/null";
  double cat = bench::Best(5, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });
  std::printf("%d public messages, cat of MSG-ALLG.PAR (%ju bytes): %.3f ms\n", kMessages,
              static_cast<std::uintmax_t>(fs::file_size(dir + "MSG-ALLG.PAR")), cat * 1e3);

  int wrong = 0;
  auto check = [&] {
    if (caller.LetzteAllg != kMessages) ++wrong;
  };
  double s = bench::Best(5, [&] {
    caller.LetzteAllg = kMessages;
    port->Feed("NIRGENDWO\r");
    Abrufe('S', false);
    check();
  });
  std::printf("%-46s %9.2f ms  %6.2fx cat\n", "Abrufe 'S', a word in no keyword", s * 1e3, s / cat);
  double n = bench::Best(5, [&] {
    caller.LetzteAllg = kMessages;
    Abrufe('N', false);
    check();
  });
  std::printf("%-46s %9.3f ms  %6.3fx cat\n", "Abrufe 'N', last-read at the end", n * 1e3, n / cat);
  const std::string sent = port->sent;
  CloseMsgBase();
  AktUser = nullptr;
  platform::FossilResetPorts();
  fs::remove_all(dir);
  if (wrong != 0 || sent.find("\r\n#") != std::string::npos) {
    std::printf("a run showed a message or moved the last-read number (%d runs)\n", wrong);
    return 1;
  }
  return 0;
}

// The address search of "Name @ ?" through every public message the caller may read: 65534
// messages of net authors in an open group, the address sought only in the oldest, so the walk
// reads every header and the start of every text. Printed as a ratio to cat of MSG-ALLG.PAR and
// MSG-ALLG.DAT. Exit status 1 when the search does not find the address.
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
#include "messages/q7empf.h"
#include "platform/dospath.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kMessages = kMaxMsgNummer;

// Net authors; the address sought stands only in the oldest message.
std::string Fill(int i, tPar& p) {
  p.Autor = kNetzNr;
  std::string von = i == 1 ? "Otto Meier @ NORD" : "Eva Lang" + std::to_string(i % 97) + " @ SUED";
  return "Von: " + von + " (Mo, 21.12.26 10:00)\rEin Text von ein paar Worten.\r";
}

}  // namespace

int Run();

int main() { return bench::Guarded(Run); }

int Run() {
  static tBen caller;
  const std::string dir = bench::PublicBox("textsuche", caller);
  bench::WritePublicBase(dir, kMessages, Fill);
  // The caller is a registered user who is no member of the open group.
  std::string cmd = "cat '" + dir + "MSG-ALLG.PAR' '" + dir + "MSG-ALLG.DAT' > /dev/null";
  double cat = bench::Best(5, [&] {
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cat failed\n");
  });
  std::printf("%d public messages, cat of MSG-ALLG.PAR and .DAT (%ju bytes): %.3f ms\n", kMessages,
              static_cast<std::uintmax_t>(fs::file_size(dir + "MSG-ALLG.PAR") + fs::file_size(dir + "MSG-ALLG.DAT")),
              cat * 1e3);

  int wrong = 0;
  double t = bench::Best(5, [&] {
    Text adresse, first = "O.", rest = "MEIER", box;
    bool found = AdressenSuchen('A', 0, adresse, first, rest, box, [](const Text&) { return true; });
    if (!found || adresse != "Otto Meier @ NORD") ++wrong;
  });
  std::printf("%-46s %9.2f ms  %6.2fx cat\n", "TextSuche 'A', the address in the oldest", t * 1e3, t / cat);
  CloseMsgBase();
  AktUser = nullptr;
  fs::remove_all(dir);
  if (wrong != 0) {
    std::printf("the search did not find the address (%d runs)\n", wrong);
    return 1;
  }
  return 0;
}

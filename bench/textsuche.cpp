// The address search of "Name @ ?" through every public message the caller may read: 65534
// messages of net authors in an open group, the address sought only in the oldest, so the walk
// reads every header and the start of every text. Printed as a ratio to cat of MSG-ALLG.PAR and
// MSG-ALLG.DAT. Exit status 1 when the search does not find the address.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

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

void WriteBase(const std::string& dir) {
  std::string par(static_cast<std::size_t>(kMessages) * sizeof(tPar), '\0');
  std::string dat;
  for (int i = 1; i <= kMessages; ++i) {
    tPar p{};
    p.Art = 'A';
    p.Nummer = static_cast<std::uint16_t>(i);
    p.Autor = kNetzNr;
    p.Empfaenger = 1;
    p.Tag = static_cast<std::uint16_t>(17000 + i / 100);
    std::string von = i == 1 ? "Otto Meier @ NORD" : "Eva Lang" + std::to_string(i % 97) + " @ SUED";
    std::string text = "Von: " + von + " (Mo, 21.12.26 10:00)\rEin Text von ein paar Worten.\r";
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

}  // namespace

int Run();

int main() {
  try {
    return Run();
  } catch (const FatalError& f) {
    std::printf("fatal %d\n%s\n", f.code, f.trace.c_str());
    return 1;
  }
}

int Run() {
  std::string dir =
      (fs::temp_directory_path() / ("quor-bench-textsuche-" + std::to_string(std::random_device{}()))).string() + "/";
  fs::create_directories(dir);
  platform::SetBoxFolder(dir);
  MittPersPath = MittAllgPath = "C:\\";
  TxAssignClosed(CallLogText);
  TxAssignClosed(LocalText);
  TxAssignClosed(CallerText);
  OwnBoxNr = 1;
  KeepOpen = false;
  WriteBase(dir);
  // One open group; the caller a registered user who is no member.
  GrupTab[1].hasName = true;
  GrupTab[1].Name = "TECHNIK";
  GrupTab[1].NormName = "TECHNIK";
  GrupTab[1].Oefftl = true;
  MaxGrup = 1;
  static tBen caller{};
  caller.Nummer = 4;
  caller.Status = 'N';
  AktUser = &caller;
  // A caller with time to spare: the walk polls the line between messages.
  ZeitLimit = HartesLimit = 30000;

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

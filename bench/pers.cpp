// The personal reading and the keyword list over full bases of 65534 messages: AbrufPers 'N' with
// the one message for the caller at the end of the personal base, and Stichwortliste 'A' with
// all groups over the public base, its lines going to a device that counts and drops them.
// Printed as ratios to cat of MSG-PERS.PAR and MSG-ALLG.PAR. Exit status 1 when a run shows the
// wrong number of messages or lines.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchbox.h"
#include "benchtime.h"
#include "base/q7glob.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7fossil.h"
#include "line/q7raw.h"
#include "messages/q7empf.h"
#include "messages/q7lesen.h"
#include "messages/q7pers.h"
#include "platform/fakeport.h"
#include "platform/fossil.h"
#include "store/q7disk.h"

namespace fs = std::filesystem;
using namespace quor;

namespace {

constexpr int kMessages = kMaxMsgNummer;
constexpr std::int16_t kCaller = 4;

// What the caller was sent, counted and dropped.
struct tZaehler {
  long zeilen = 0;
  long gezeigt = 0;
} gZaehler;

bool Zaehlen(TextDev&, std::string_view bytes) {
  if (bytes.rfind("Wg. : ", 0) == 0) ++gZaehler.gezeigt;
  return true;
}
bool Zeilenende(TextDev&) {
  ++gZaehler.zeilen;
  return true;
}

using bench::Cat;

}  // namespace

int Run();

int main() { return bench::Guarded(Run); }

int Run() {
  static tBen caller;
  const std::string dir = bench::PublicBox("pers", caller);
  // The personal base first, under its own name; then the public one.
  bench::WritePublicBase(dir, kMessages, [](int i, tPar& p) {
    p.Art = 'P';
    p.Autor = 1;
    p.Empfaenger = i == kMessages ? kCaller : 1;
    p.Zustand = 'N';
    p.Betreff = "Betreff " + std::to_string(i % 997);
    return std::string("Von : Jens Meier @ BOX\rAn  : Eva\r\rEin Text von ein paar Worten.\r");
  });
  for (const char* ext : {".PAR", ".DAT"}) fs::rename(dir + "MSG-ALLG" + ext, dir + "MSG-PERS" + ext);
  bench::WritePublicBase(dir, kMessages, [](int i, tPar& p) {
    p.Autor = 1;
    p.Zustand = 1;
    p.MsgId.Serial = static_cast<std::uint16_t>(i);
    p.MsgId.Box = 1;
    p.Antworten = static_cast<std::uint8_t>(i % 3);
    p.Betreff = "Stichwort " + std::to_string(i % 997);
    return std::string("Ein Text von ein paar Worten.\r");
  });
  DialogHooks.aktUserNr = [] { return kCaller; };

  platform::FossilResetPorts();
  platform::FakePort* port = &platform::InstallFakePort(0);
  port->dcd = true;
  if (!FossilOpen(0)) return 1;
  PortInUse = 0;
  OnLine = CarrierOk = true;
  PaceLimit = 60000;
  TxInstall(CallerText, "null", {Zaehlen, Zeilenende, nullptr, nullptr, nullptr});

  const double catP = Cat(dir + "MSG-PERS.PAR"), catA = Cat(dir + "MSG-ALLG.PAR");
  std::printf("%d messages each; cat of MSG-PERS.PAR %.3f ms, of MSG-ALLG.PAR %.3f ms\n", kMessages,
              catP * 1e3, catA * 1e3);

  int falsch = 0;
  const double p = bench::Best(5, [&] {
    gZaehler = {};
    port->Feed("NU");  // new ones; the one shown left unread for the next run
    AbrufPers();
    if (gZaehler.gezeigt != 1) ++falsch;
  });
  std::printf("%-46s %9.2f ms  %6.2fx cat\n", "AbrufPers 'N', the caller's one at the end", p * 1e3, p / catP);
  const double s = bench::Best(5, [&] {
    gZaehler = {};
    port->Feed("AJ");  // all, in every group the caller may read
    Stichwortliste();
    if (gZaehler.zeilen < 2L * kMessages) ++falsch;
  });
  std::printf("%-46s %9.2f ms  %6.2fx cat\n", "Stichwortliste 'A' with J, to a null device", s * 1e3, s / catA);

  CloseMsgBase();
  AktUser = nullptr;
  TxAssignClosed(CallerText);
  platform::FossilResetPorts();
  fs::remove_all(dir);
  if (falsch != 0) {
    std::printf("%d runs showed the wrong messages or lines\n", falsch);
    return 1;
  }
  return 0;
}

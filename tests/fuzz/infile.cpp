// The import of an infile on a small box made once: the input is the infile; one with V lines comes
// from a box or (odd sizes) a gateway, any other from a user. Beside the sanitizers it checks what the import promises:
// every LOG line is a finding, a block or a result, the last is "#"; every new message has its "="
// line; stored texts hold no control bytes but CR, TAB, 14h and 15h unless the block had an M
// line; nothing is written outside the message bases and BoxConfPath.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "exchange/q7taulow.h"
#include "exchange/q7tauimp.h"
#include "exchange/q7tausch.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7msgidx.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"
#include "support/configbox.h"
#include "support/fuzzing.h"
#include "support/linefixture.h"

namespace quor {
namespace {

namespace fs = std::filesystem;


// Fields not set here stay zero, the password among them. PassSchema is 1 because 0 together with
// a password is the old clear-text case.
tBen Nutzer(std::int16_t nr, const char* vor, const char* nach) {
  tBen b{};
  b.Status = 'N';
  b.Nummer = nr;
  b.Vorname = vor;
  b.Nachname = nach;
  b.PassSchema = 1;
  return b;
}
// The raw image of a record as it lies in memory. Images joined end to end make a store file of
// fixed-size records.
template <typename T>
std::string Bytes(const T& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

void BoxMachen(const fuzz::FuzzBox& box) {
  box.Write("quor.cfg", "QuorPath := '\\'\r\nConsoleSocket := ''\r\nPersDupMax := 50\r\nAllgDupMax := 50\r\n");
  box.Write("QUORVAR.DAT", "");
  box.Write("QUSER.DAT", Bytes(Nutzer(1, "JENS", "MEIER")) + Bytes(Nutzer(2, "JOHANN", "MEIER")) +
                             Bytes(Nutzer(3, "KARL", "WEG")) + Bytes(Nutzer(4, "EVA", "STRAUSS")));
  // A partner with a negative number has a file of its own, and the name carries the number with
  // its sign: -3 gives QU-3.DAT.
  tBen gate = Nutzer(-3, "FIDO", "GATE");
  gate.Fachtitel = "Fido-Gate";
  box.Write("QU-3.DAT", Bytes(gate));
  box.Write("QU-1002.DAT", Bytes(Nutzer(-1002, "QUOR", "NORD")));
  std::string g;
  for (const char* n : {"TECHNIK", "TEXTE", "ANONYM"}) {
    tGrup r{};
    r.Name = n;
    r.Chef = 1;
    r.Flags[gfOefftl] = true;
    if (std::string(n) == "ANONYM") r.Flags[gfAnon] = true;
    g += Bytes(r);
  }
  box.Write("QGRUPPEN.DAT", g);
}

// The box's files by name with their bytes, the bases and the configuration texts left out.
std::map<std::string, std::string> Stand(const std::string& dir) {
  std::map<std::string, std::string> m;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec || !it->is_regular_file()) continue;
    // dir must end in its separator. Otherwise rel would begin with a slash and neither prefix
    // below would match.
    const std::string rel = it->path().string().substr(dir.size());
    if (rel.rfind("MSG-", 0) == 0 || rel.rfind("CONF/", 0) == 0) continue;
    m[rel] = test::ReadHostFile(it->path().string());
  }
  return m;
}

// Ends in abort(), which libFuzzer takes as a crash, so a broken promise keeps its input just as a
// sanitizer finding does.
bool Fehler(const char* was) {
  std::fprintf(stderr, "infile harness: %s\n", was);
  std::abort();
}

std::uint16_t Anzahl(char kind) {
  ResPar(kind);
  std::uint16_t n = 0;
  while (NextPar() != nullptr) ++n;
  return n;
}

void TexteSauber(char kind) {
  ResPar(kind);
  for (tPar* p = NextPar(); p != nullptr; p = NextPar()) {
    // A copy, because the walk is moved before h.Nummer is used again.
    const tPar h = *p;
    const std::string_view t = GetData(h);
    // A MIME line counts at the start of the text or behind a CR; such a text is exempt from the
    // check.
    if (t.find("\rMIME: ") != std::string_view::npos || t.rfind("MIME: ", 0) == 0) continue;
    // Unsigned, or a byte such as 84h would be negative where char is signed and pass for a
    // control byte. A line feed (10) does fail.
    for (unsigned char c : t)
      if (c < 32 && c != '\r' && c != '\t' && c != 0x14 && c != 0x15) Fehler("control byte stored");
    // Puts the walk back on the record just read, by its number, so that the loop's NextPar goes
    // on behind it.
    ResPar(kind);
    GetParDir(kind, 'N', h.Nummer);
  }
}

}  // namespace
}  // namespace quor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  static fuzz::FuzzBox box;
  static bool gemacht = false;
  static std::string log, cmd, caller, calllog;
  if (!gemacht) {
    BoxMachen(box);
    gemacht = true;
  }
  std::error_code ec;
  // The message bases of the last run go, so every record found after the import is a new one.
  // Users and groups stay.
  for (const auto& e : fs::directory_iterator(box.box().dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("MSG-", 0) == 0 || n == "CONF") fs::remove_all(e.path(), ec);
  }
  log.clear();
  cmd.clear();
  caller.clear();
  calllog.clear();
  platform::SetFakeClock(2026, 12, 23, 10, 0, 0);
  test::ResetModules(box.box().dir);
  UseUsrIdxFile = false;
  fuzz::Guarded([] {
    UserIndex();
    MsgIndex();
  });
  TxOpenMemory(CallLogText, &calllog);
  TxOpenMemory(CallerText, &caller);
  BoxConfPath = "C:\\CONF\\";
  fs::create_directories(box.box().dir + "CONF", ec);
  BoxNamen = {};
  BoxNamen[1] = "TESTBOX";
  BoxNamen[2] = "NORD";
  BoxNamenDa = true;
  OwnBoxNr = 1;
  OwnBoxName = "TESTBOX";
  AtOwnBox = " @ TESTBOX";
  NetDefDa = true;
  GateTab = {};
  // The code must be the number of the FIDO user written by BoxMachen, -3.
  GateTab[0].Name = "FIDO";
  GateTab[0].Code = -3;
  AllocAktUser();
  *AktUser = tBen{};
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // Without a V line the partner is user 4. With one, 301 bytes make it the gateway -3 and 300
  // bytes the box -1002. A V as the very first byte has no line feed before it and doesn't count.
  AktUser->Nummer = in.find("\nV") == std::string_view::npos ? 4 : size % 2 ? -3 : -1002;
  AktUser->Status = 'N';
  InclGrpSet(FindGrup("TECHNIK"), AktUser->Mitglied);
  TauschPartnerArt = PartnerArt(AktUser->Nummer);
  // Runs through 0 to 7 with the input's length. With V lines the parity is already taken: a
  // gateway gets odd values, a box even ones.
  UmlautSatz = static_cast<std::uint8_t>(size % 8);
  PageLength = 0;
  TauschDatum = Today();
  TauschZeit = MinutesNow();
  // Taken after the indexes and settings are made, so that a difference later can only come from
  // the import.
  const auto vorher = Stand(box.box().dir);
  TxOpenMemory(LogText, &log);
  TxOpenMemory(CmdText, &cmd);
  TxOpenMemory(InFileText, nullptr, in);
  const int ende = fuzz::Guarded([] { ImportMitt(); });
  // An import that was left early may have an unfinished LOG, so the promises are checked only
  // after a normal return.
  if (ende == 0) {
    std::size_t gleich = 0;
    std::size_t pos = 0;
    // Stays empty when the LOG is empty, so an import that writes nothing fails the "#" check too.
    std::string letzte;
    while (pos < log.size()) {
      std::size_t e = log.find("\r\n", pos);
      if (e == std::string::npos) Fehler("LOG line without its end");
      letzte = log.substr(pos, e - pos);
      pos = e + 2;
      if (letzte.empty() || std::string("#\"!?=$").find(letzte[0]) == std::string::npos) Fehler("LOG line");
      if (letzte[0] == '=') ++gleich;
    }
    if (letzte != "#") Fehler("the LOG does not end in #");
    if (Anzahl('P') + Anzahl('A') != gleich) Fehler("new records and = lines differ");
    TexteSauber('P');
    TexteSauber('A');
    if (Stand(box.box().dir) != vorher) Fehler("a file outside the bases changed");
  }
  // Closed only now, since the checks above still read the bases, and closed on either outcome.
  CloseMsgBase();
  TxAssignClosed(LogText);
  TxAssignClosed(CmdText);
  // The text reads straight from the fuzzer's buffer, which is valid only during this call.
  TxAssignClosed(InFileText);
  TxAssignClosed(CallerText);
  TxAssignClosed(CallLogText);
  platform::UseRealClock();
  return 0;
}

/*
 * Decides from the current user record and a few settings what the caller may do, and words the
 * refusals and names he sees. UserKlasse folds the sysop flag and the payer and newcomer tests
 * into one ordered number, which KlassenSperre compares with the class a feature needs.
 * KlassenSperre, NurEingetragene and NurZahler write their refusal themselves, so their callers
 * need only stop on false; the Ist tests are silent. The settings share one record with the sysop
 * flag; InitUtilg resets and fills it, and must run before the tests are used.
 */
#include "calls/q7utilg.h"

#include <cstdlib>

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "calls/q7main.h"
#include "store/qndef.h"

namespace quor {

namespace {

// The public names below are references into the one object of this type. InitUtilg therefore
// assigns a fresh value to it instead of replacing the object, and the references stay bound.
struct UtilgState {
  bool IstSysop = false;
  std::uint16_t BeitragsLevel = 0;
  bool DumpCore = false;
  bool PromiDarfChatten = false;
  std::uint16_t NeulingFrist = 0;
  bool NeulingSchreibSperre = false;
  std::uint16_t GeizhalsNach = 40;
  std::uint16_t GeizhalsSchonfrist = 0;
  std::int32_t GeizhalsTauschLimit = 0;
  bool GeizhalsTauschOk = true;
  bool GastTauschErlaubt = true;
  Text EditorName;
  bool CommitCache = false;
};
UtilgState gUtilg;

}  // namespace

bool& IstSysop = gUtilg.IstSysop;
std::uint16_t& BeitragsLevel = gUtilg.BeitragsLevel;
bool& DumpCore = gUtilg.DumpCore;
bool& PromiDarfChatten = gUtilg.PromiDarfChatten;
std::uint16_t& NeulingFrist = gUtilg.NeulingFrist;
bool& NeulingSchreibSperre = gUtilg.NeulingSchreibSperre;
std::uint16_t& GeizhalsNach = gUtilg.GeizhalsNach;
std::uint16_t& GeizhalsSchonfrist = gUtilg.GeizhalsSchonfrist;
std::int32_t& GeizhalsTauschLimit = gUtilg.GeizhalsTauschLimit;
bool& GeizhalsTauschOk = gUtilg.GeizhalsTauschOk;
bool& GastTauschErlaubt = gUtilg.GastTauschErlaubt;
Text& EditorName = gUtilg.EditorName;
bool& CommitCache = gUtilg.CommitCache;

// The index is the net number, so the order must not change. The letter in parentheses is the hot
// key; NetzName strips the parentheses for display.
const Text NetzTexte[kNetzTypen] = {"(U)nbekannt", "(Q)uorNet", "Use(N)et", "(F)idoNet",
                                    "(Z)-Netz", "Mailing(L)iste", "F(T)N"};
const Text SprachTexte[kSprachen] = {"(U)nbekannt", "(D)eutsch", "(E)nglisch", "(F)ranzösisch"_cp};

namespace {

void Refusal(const Text& line) {
  TxWriteLn(CallerText);
  TxWrite(CallerText, line);
  TxWrite(CallerText, Text(1, ctl::BEL));
  TxWriteLn(CallerText);
}

Text UserNr(std::int32_t n) { return "User #" + IntToStr(n); }

}  // namespace

// The position of the letter in KlassenBuchstaben is the class itself: 'z' is upper-cased, found
// at 3 and gives kKlasseZahler. An unknown letter yields the highest class, so a caller that
// ignores the false result locks a feature down to sysops rather than opening it.
bool KlassenNummer(char letter, tUserKlasse& klasse) {
  auto p = KlassenBuchstaben.find(static_cast<char>(UpCaseChar(static_cast<unsigned char>(letter))));
  if (letter == '\0' || p == std::string_view::npos) {
    klasse = kKlasseSysop;
    return false;
  }
  klasse = static_cast<tUserKlasse>(p);
  return true;
}

// The order of the tests matters: status 'P' counts as sysop even without the flag, and a payer is
// never classed as a newcomer, however recent his first call.
tUserKlasse UserKlasse() {
  if (AktUserNr == 0 || AktUser == nullptr) return kKlasseGast;
  if (IstSysop || AktUser->Status == 'P') return kKlasseSysop;
  if (IstZahler()) return kKlasseZahler;
  if (IstNeuling()) return kKlasseNeuling;
  return kKlasseUser;
}

// The refusal names the group shut out, not the caller's own class: a plain user (2) at a feature
// for payers (3) reads "Nicht-Zahler". Newcomers are mentioned only to a newcomer; a guest refused
// at the same feature reads "Gäste".
bool KlassenSperre(tUserKlasse lowest, const Text& feature, const Text& logText) {
  tUserKlasse k = UserKlasse();
  if (k >= lowest) return true;
  Text wer;
  if (lowest == kKlasseSysop)
    wer = "alle Benutzer";
  else if (lowest == kKlasseZahler)
    wer = "Nicht-Zahler";
  else if (lowest == kKlasseUser && k == kKlasseNeuling)
    wer = "Neulinge und Gäste"_cp;
  else
    wer = "Gäste"_cp;
  Refusal("Sorry, für "_cp + wer + " ist " + feature + " gesperrt.");
  TxWrite(CallLogText, logText);
  return false;
}

bool NurEingetragene() {
  if (AktUserNr != 0) return true;
  Refusal("Das können nur eingetragene Benutzer."_cp);
  return false;
}

bool IstZahler() { return AktUser != nullptr && IstZahlerRec(*AktUser); }

// The first call's day counts as day one: with NeulingFrist 3 and a first call on day 100, days
// 100 to 102 are newcomer days and 103 is not. With 0 the period is over on the first day already.
bool IstNeuling() {
  if (AktUser == nullptr || IstZahler()) return false;
  return static_cast<std::int32_t>(Heute) <
         static_cast<std::int32_t>(AktUser->ErsterAnruf) + static_cast<std::int32_t>(NeulingFrist);
}

bool NeulingSperre() { return IstNeuling() && NeulingSchreibSperre; }

// Counts the calls beyond GeizAnrufe; the signed difference keeps a larger GeizAnrufe from
// wrapping into a huge count. With GeizhalsNach 40, a difference of 40 is still tolerated and 41
// is not.
bool IstGeizhals() {
  if (AktUser == nullptr || AktUser->Zahler) return false;
  std::int32_t n = static_cast<std::int32_t>(AktUser->Anrufe) - static_cast<std::int32_t>(AktUser->GeizAnrufe);
  if (n <= static_cast<std::int32_t>(GeizhalsNach)) return false;
  bool geiz = true;
  // The grace period can only delay the verdict: with 10 days and a first call on day 100, it
  // holds from day 111 on. A value of 0 means no grace.
  if (GeizhalsSchonfrist > 0)
    geiz = static_cast<std::int32_t>(Heute) >
           static_cast<std::int32_t>(AktUser->ErsterAnruf) + static_cast<std::int32_t>(GeizhalsSchonfrist);
  if (AktUser->Promi == 2) geiz = false;
  return geiz;
}

// Payment is demanded for levels up to BeitragsLevel: at 2, features of level 1 and 2 are closed
// to non-payers and level 3 stays open.
bool NurZahler(std::uint8_t level) {
  if (IstZahler() || BeitragsLevel < level) return true;
  TxWriteLn(CallerText);
  TxWrite(CallerText, "Das können nur die Leute, die ihren Beitrag gezahlt haben."_cp);
  TxWrite(CallerText, Text(1, ctl::BEL));
  TxWriteLn(CallerText);
  TxWrite(CallerText, "Näheres erfahren Sie unter (I)(Q) vom Hauptmenü aus."_cp);
  TxWriteLn(CallerText);
  TxWrite(CallLogText, "no$ ");
  return false;
}

// The fixed numbers must be tested before the ranges, and the box range before the other negative
// numbers, which are looked up as gates. maxLen shortens account names only; the other forms are
// bound just by the final 80.
Text BenutzerName(std::int32_t n, std::size_t maxLen) {
  Text r;
  if (n == kNetzNr) {
    r = "QuorNet";
  } else if (n == kSysopNr) {
    r = "SysOp";
  } else if (n == kGastNr) {
    r = "Gast";
  } else if (n < kBoxNrBasis) {
    std::int32_t box = kBoxNrBasis - n;
    r = box <= kMaxBox ? "QUOR " + BoxName(static_cast<std::uint8_t>(box)) : UserNr(n);
  } else if (n < 0) {
    r = UserNr(n);
    for (const tGate& g : GateTab) {
      // Code 0 marks the end of the used gate entries; a number not found before it keeps the
      // "User #" form.
      if (g.Code == 0) break;
      if (g.Code == n) {
        r = "GATE " + g.Name.str();
        break;
      }
    }
  } else {
    const tBenIdx* e = GetUserIdx(n);
    if (e == nullptr) {
      r = UserNr(n);
    } else if (e->Status == 'X') {
      r = "Gel. Benutzer";
    } else {
      Text vor = e->Vorname.str(), nach = NameCase(e->Nachname.str());
      r = NameCase(vor + " " + e->Nachname.str());
      // Shortens in two steps: "Hans Meier" with maxLen 8 becomes "H. Meier"; with 7 that is still
      // too long, and the surname alone remains, cut if necessary.
      if (r.size() > maxLen) r = (vor.empty() ? Text() : vor.substr(0, 1) + ". ") + nach;
      if (r.size() > maxLen) r = LeftStr(nach, static_cast<int>(maxLen));
    }
  }
  return LeftStr(r, 80);
}

Text NetzName(std::uint8_t n) {
  return n < kNetzTypen ? StripParens(NetzTexte[n]) : "Netz #" + IntToStr(n);
}

Text SprachName(std::uint8_t n) {
  return n < kSprachen ? StripParens(SprachTexte[n]) : "Sprache #" + IntToStr(n);
}

// The reset comes first, so that a repeated initialisation starts from the defaults and also
// clears the sysop flag.
void InitUtilg() {
  gUtilg = UtilgState{};
  InitModule("q7utilg");
  // No command interpreter of DOS here: empty leaves the choice to the host's shell.
  const char* env = std::getenv("COMSPEC");
  Text comDef = env && *env ? Utf8ToCp437(env) : Text();
  ConfigString(ComSpec, 79, "ComSpec", comDef);
  BeitragsLevel = ConfigWord("BeitragsLevel", 0);
  DumpCore = ConfigBoolean("DumpCore", false);
  CloseAllHandles = ConfigBoolean("CloseAllHandles", false);
  CloseFilesDebug = ConfigBoolean("CloseFilesDebug", false);
  PromiDarfChatten = ConfigBoolean("PromiDarfChatten", false);
  ConfigLabel("Neulinge");
  NeulingFrist = ConfigWord("NeulingFrist", 0);
  // A larger setting is cut silently, so nobody stays a newcomer beyond three days.
  if (NeulingFrist > 3) NeulingFrist = 3;
  NeulingSchreibSperre = ConfigBoolean("NeulingSchreibSperre", false);
  ConfigLabel("Geizhälse"_cp);
  GeizhalsNach = ConfigWord("GeizhalsNach", 40);
  GeizhalsSchonfrist = ConfigWord("GeizhalsSchonfrist", 0);
  GeizhalsTauschLimit = ConfigWord("GeizhalsTauschLimit", 0);
  GeizhalsTauschOk = ConfigBoolean("GeizhalsTauschOk", true);
  GastTauschErlaubt = ConfigBoolean("GastTauschErlaubt", true);
  ConfigString(EditorName, 80, "EditorName", "");
  CommitCache = ConfigBoolean("CommitCache", false);
  AtOwnBox.clear();
  OwnBoxNr = 0;
}

}  // namespace quor

/*
 * Reads the exchange's configuration keys into one state object and builds and parses the
 * timestamps and message ids that go out with messages. Callers outside reach the state through
 * references bound to its fields, and TauLowInit resets it before reading the keys. MsgIdText
 * falls back to MsgIdBilden when a stored header carries no id, and that joins the timestamp with
 * the text from MsgNummerText.
 */
#include "exchange/q7taulow.h"

#include "files/q7prfile.h"

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "exchange/q7zaehl.h"
#include "files/q7prodec.h"
#include "files/q7prot.h"
#include "messages/q7utilt.h"
#include "store/q7kopf.h"
#include "store/q7netadr.h"
#include "store/qndef.h"

namespace quor {

namespace {

struct TauLowState {
  Text TauschUpDownPath;
  Text TauschIOPath;
  Text AsyncTauschPath;
  bool QTPaidOnly = false;
  std::int16_t DupMaxDefaultUser = 500;
  std::int16_t DupMaxDefaultGate = 2000;
  std::int16_t PersDupMax = 500;
  std::int16_t AllgDupMax = 500;
  bool DirectTextInfile = false;
  bool QuorPMRealName = false;
  std::int32_t OutFileMax = 0;
  std::string puffer1, puffer2;
};
TauLowState gTauLow;

// Outside 1..5040 the nearer bound, with a configuration message.
std::int16_t DupMax(std::string_view key, std::int16_t def) {
  // A value of 6000 is reported and becomes 5040, and 0 becomes 1, so callers get a usable limit
  // even from a bad key.
  std::int16_t v = ConfigInteger(key, def);
  if (v >= 1 && v <= kDupMaxGrenze) return v;
  ConfigMessage(Text(key) + " nicht in 1.." + IntToStr(kDupMaxGrenze));
  return v < 1 ? std::int16_t{1} : kDupMaxGrenze;
}

// Two digits, or -1 when they are not two digits.
int Zwei(const Text& s, std::size_t at) {
  unsigned char a = static_cast<unsigned char>(s[at]), b = static_cast<unsigned char>(s[at + 1]);
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

// The exported names are bound once to the fields of gTauLow. TauLowInit assigns a new value into
// the same object, so these references stay valid across a reset.
Text& TauschUpDownPath = gTauLow.TauschUpDownPath;
Text& TauschIOPath = gTauLow.TauschIOPath;
Text& AsyncTauschPath = gTauLow.AsyncTauschPath;
bool& QTPaidOnly = gTauLow.QTPaidOnly;
std::int16_t& DupMaxDefaultUser = gTauLow.DupMaxDefaultUser;
std::int16_t& DupMaxDefaultGate = gTauLow.DupMaxDefaultGate;
std::int16_t& PersDupMax = gTauLow.PersDupMax;
std::int16_t& AllgDupMax = gTauLow.AllgDupMax;
bool& DirectTextInfile = gTauLow.DirectTextInfile;
bool& QuorPMRealName = gTauLow.QuorPMRealName;
std::int32_t& OutFileMax = gTauLow.OutFileMax;
std::string& TauschPuffer1 = gTauLow.puffer1;
std::string& TauschPuffer2 = gTauLow.puffer2;

std::uint8_t BatchWorkDrive() {
  // 0 stands for no drive, as an empty path has no first character to read.
  if (BatchWorkPath.empty()) return 0;
  unsigned char c = UpCaseChar(static_cast<unsigned char>(BatchWorkPath[0]));
  return static_cast<std::uint8_t>(c - 'A' + 1);
}

// The same stamp as a file entry's.
Text TauschZeitText(std::uint16_t tag, std::uint16_t minuten) { return ZeitStempel(tag, minuten); }

Text TauschZeitSekText(std::uint16_t tag, std::int32_t sekunden) {
  return TauschZeitText(tag, static_cast<std::uint16_t>(sekunden / 60)) +
         ZeroPad2(static_cast<int>(sekunden % 60));
}

bool TauschZeitLesen(const Text& text, std::uint16_t& tag, std::uint16_t& minuten) {
  // A 12-digit stamp gets "00" as its seconds. An odd length such as 13 grows to 15 and fails the
  // size test, which must come before Zwei reads fixed positions.
  Text t = Trim(text);
  while (t.size() < 14) t += "00";
  // Both results are cleared first, so a rejected text leaves 0 and 0 behind.
  tag = 0;
  minuten = 0;
  if (t.size() != 14) return false;
  const int jahr = Zwei(t, 2), monat = Zwei(t, 4), tg = Zwei(t, 6);
  const int h = Zwei(t, 8), m = Zwei(t, 10), s = Zwei(t, 12);
  if (jahr < 0 || monat < 0 || tg < 0 || h < 0 || m < 0 || s < 0) return false;
  const std::int32_t sek = h * 3600 + m * 60 + s;
  if (sek >= 86400) return false;
  const std::uint16_t d = ParseDate(t.substr(6, 2) + "." + t.substr(4, 2) + "." + t.substr(2, 2));
  // Writing the stamp again catches what the range test lets through: "199801011275" gives 47700
  // seconds, which is 13:15, and the rewritten "19980101131500" differs from the input.
  if (t != TauschZeitSekText(d, sek)) return false;
  tag = d;
  minuten = static_cast<std::uint16_t>(sek / 60);
  return true;
}

// Both go out with every exported message: put together in one text each.
Text MsgNummerText(const tPar& rec, bool bezug) {
  const tMsgId& id = bezug ? rec.BezugId : rec.MsgId;
  Text r(1, rec.Art);
  r += IntToStr(id.Serial.get());
  r += '@';
  r += BoxName(id.Box);
  return r;
}

Text MsgIdBilden(std::uint16_t tag, std::uint16_t minuten, const tPar& rec) {
  Text nummer = MsgNummerText(rec, false);
  // Umlauts are replaced before lower-casing, so both steps work on the number text alone and the
  // domain is appended as configured.
  DeUmlautIn(nummer, kMaxText);
  LoCaseIn(nummer, static_cast<int>(nummer.size()));
  Text r = TauschZeitText(tag, minuten);
  r.reserve(r.size() + 1 + nummer.size() + NetzDomain.size());
  r += '.';
  r += nummer;
  r += NetzDomain;
  return r;
}

Text MsgIdText(const tPar& rec) {
  std::string_view text = GetData(rec);
  const char* cursor = text.data();
  tKopf kopf;
  ParseKopf(cursor, text.data() + text.size(), kopf);
  if (!kopf.MID.empty()) return UmlautText(kopf.MID);
  return MsgIdBilden(kopf.KopfTag, kopf.KopfMinuten, rec);
}

// Reaching the limit exactly already counts as full.
bool OutFileVoll() { return ZaehlerStand() >= OutFileMax; }

void TauschPufferFrei() {
  // Swapping with a temporary gives the memory back, where clear() would normally keep the
  // capacity.
  std::string().swap(gTauLow.puffer1);
  std::string().swap(gTauLow.puffer2);
}

void TauLowInit() {
  InitModule("q7taulow");
  gTauLow = TauLowState{};
  ConfigLabel("QuorTausch");
  ConfigPath(TauschUpDownPath, kPfadMax, "TauschUpDownPath", QuorPath + "Tausch\\", true);
  // The default is built from TauschUpDownPath, so that key has to be read first.
  ConfigPath(TauschIOPath, kPfadMax, "TauschIOPath", TauschUpDownPath + "IO\\", true);
  ConfigPath(AsyncTauschPath, kPfadMax, "AsyncTauschPath", QuorPath + "AsyncTau\\", true);
  QTPaidOnly = ConfigBoolean("QTPaidOnly", false);
  DupMaxDefaultUser = DupMax("DupMaxDefaultUser", 500);
  DupMaxDefaultGate = DupMax("DupMaxDefaultGate", 2000);
  // TauschModus must be set before this point: it picks which of the two limits just read becomes
  // the default for PersDupMax and AllgDupMax.
  const std::int16_t def = TauschModus ? DupMaxDefaultGate : DupMaxDefaultUser;
  PersDupMax = DupMax("PersDupMax", def);
  AllgDupMax = DupMax("AllgDupMax", def);
  DirectTextInfile = ConfigBoolean("DirectTextInfile", false);
  QuorPMRealName = ConfigBoolean("QuorPMRealName", false);
}

}  // namespace quor

#include "store/q7netadr.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/recfile.h"
#include "line/q7term.h"
#include "store/q7grplo.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace quor {

namespace {

constexpr std::string_view kDomainDefault = ".quornet";

struct NetAdrState {
  bool UseQuorAlias = false;
  Text NetzDomain = Text(kDomainDefault);
  Text CheckNameFehler;
  std::vector<tAlias> alias;
};
NetAdrState gNetAdr;

constexpr int kFehlerMax = 255;
constexpr int kDomainMax = 40;
// An alias may name a box whose name is another alias: more passes than any real route needs
// end such a cycle.
constexpr int kRoutePasses = 16;

// The one-word names that all mean the sysop.
constexpr std::string_view kReserviert[] = {"SYSOP", "POSTMASTER", "QUORNET", "ZEZOVIRE",
                                            "QUOR",  "ROOT",       "RMAIL",   "NEWS",
                                            "UUCP",  "NEWSMASTER", "USENET",  "WEBMASTER"};

Text AliasFileName() { return QuorNetPath + "QN-ALIAS.DAT"; }

std::int16_t Refuse(const Text& text) {
  CheckNameFehler = LeftStr(text, kFehlerMax);
  return 0;
}

Text Quoted(const Text& s) { return "\"" + s + "\""; }

bool EndsWith(const Text& s, const Text& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The distribution a kludge line asks for, 0 for any other line.
char Kludge(const Text& line) {
  Text s = UpCaseStr(Trim(line));
  if (!s.empty() && s.front() == '(') s.erase(0, 1);
  if (!s.empty() && s.back() == ')') s.pop_back();
  s = Trim(s);
  if (s == "LOKAL") return kVerteilLokal;
  if (s == "QUORNET") return kVerteilQuorNet;
  if (s == "NET") return kVerteilNetz;
  return 0;
}

// The gateway entry that decides a box part with a domain key; nullptr when none matches.
const tGate* GateFuer(const Text& box, const Text& key) {
  Text domain = UpCaseStr(NetzDomain);
  bool eigeneDomain = !domain.empty() && EndsWith(box, domain);
  bool blank = box.find(' ') != Text::npos;
  int best = -1;
  const tGate* hit = nullptr;
  for (const tGate& g : GateTab) {
    if (g.Code == 0) continue;
    Text pat = g.Name.str();
    int len = pat == ".*" ? 0 : static_cast<int>(pat.size());
    if (len <= best) continue;
    Text tail = RightStr(box, len);
    if (!((blank && key == pat) || (!blank && tail == pat) || "." + tail == pat || pat == ".*")) continue;
    best = len;
    hit = &g;
    // A gateway account ends the search, unless the address is one of our own net.
    if (g.Code < -2 && !eigeneDomain) break;
  }
  return hit;
}

}  // namespace

bool& UseQuorAlias = gNetAdr.UseQuorAlias;
Text& NetzDomain = gNetAdr.NetzDomain;
Text& CheckNameFehler = gNetAdr.CheckNameFehler;

void SplitAdr(const Text& adresse, Text& first, std::size_t firstMax, Text& rest,
              std::size_t restMax, Text& box, std::size_t boxMax) {
  Text a = UpCaseStr(adresse);
  std::size_t split = a.rfind('@');
  if (split == Text::npos) split = a.rfind('%');
  Text name = a;
  box.clear();
  if (split != Text::npos) {
    box = Trim(LeftStr(a.substr(split + 1), static_cast<int>(boxMax)));
    name = a.substr(0, split);
  }
  name = Trim(name);
  if (name.size() == 2) name = Text(1, name[0]) + ". " + name[1] + ".";
  std::size_t sep = name.find(' ');
  if (sep == Text::npos) sep = name.find('_');
  if (sep != Text::npos) {
    first = name.substr(0, sep);
    rest = TrimLeft(name.substr(sep + 1));
  } else if (std::size_t q = name.find('.'); q != Text::npos) {
    first = name.substr(0, q + 1);
    rest = TrimLeft(name.substr(q + 1));
  } else {
    first = name;
    rest.clear();
  }
  first = LeftStr(first, static_cast<int>(firstMax));
  rest = LeftStr(rest, static_cast<int>(restMax));
}

std::int16_t FindEmpfaenger(Text first, Text rest, std::uint8_t& status) {
  status = 0;
  if (rest.empty()) {
    for (std::string_view r : kReserviert)
      if (first == r) return kSysopNr;
    rest = first;
    first = ".";  // the one word is a last name; any first name will do
  }
  if (first == "SYSOP") return kSysopNr;
  if (first == "CHEF") {
    for (std::int16_t g = 1; g <= MaxGrup; ++g) {
      const tGrupIdx& e = GrupTab[g];
      if (!e.hasName || !SameName(e.Name, rest)) continue;
      if (e.Geheim && (AktUser == nullptr || !InGrpSet(g, AktUser->Mitglied))) break;
      return e.Chef;
    }
    status = 3;
    return 0;
  }
  bool abgekuerzt = (!first.empty() && first.back() == '.') || (!rest.empty() && rest.back() == '.');
  if (first.size() + rest.size() < 3) {
    status = 1;
    return 0;
  }
  int count = 0;
  std::int16_t found = 0, sysop = 0;
  Text nach, vor;  // reused: the walk runs on every recipient check
  auto upper = [](Text& into, const auto& name) {
    into.assign(name.s, name.size());
    UpCaseIn(into);
  };
  for (std::int32_t n = 1;; ++n) {
    const tBenIdx* e = GetUserIdx(n);
    if (e == nullptr) break;
    if (e->Status == 'X') continue;
    upper(nach, e->Nachname);
    if (!NameMatches(nach, rest)) continue;
    upper(vor, e->Vorname);
    if (!NameMatches(vor, first)) continue;
    ++count;
    found = static_cast<std::int16_t>(n);
    if (!abgekuerzt) break;
    if (e->Status == 'S') {
      sysop = found;
      break;
    }
  }
  if (count > 1) {
    if (sysop != 0) return sysop;
    status = 2;
    return 0;
  }
  if (found == 0) status = 1;
  return found;
}

std::int16_t AliasBox(const Text& name) {
  // Without box names an alias leads nowhere (and BoxName would end the program).
  if (!UseQuorAlias || gNetAdr.alias.empty() || !BoxNamenDa) return 0;
  Text key = UpCaseStr(name);
  for (const tAlias& a : gNetAdr.alias)
    if (a.AliasName.str() == key) return a.AliasBoxNr;
  return 0;
}

std::size_t AliasCount() { return gNetAdr.alias.size(); }

std::int16_t RouteAdr(Text& box, std::size_t boxMax, std::int16_t& gateCode, bool& hasDomain) {
  for (int pass = 0; pass < kRoutePasses; ++pass) {
    gateCode = 0;
    std::size_t blank = box.find(' ');
    Text key;
    if (blank != Text::npos)
      key = "@" + box.substr(0, blank);
    else if (std::size_t pt = box.rfind('.'); pt != Text::npos)
      key = box.substr(pt);
    hasDomain = !key.empty();

    if (key.empty()) {
      for (const tGate& g : GateTab) {
        if (g.Code < -2 && g.Name.str() == box) {
          gateCode = g.Code;
          hasDomain = true;
          return OwnBoxNr;
        }
      }
      int n = BoxNummer(box, boxMax);
      if (n > 0) return static_cast<std::int16_t>(n);
      return Refuse("QUOR " + Quoted(box) + " nicht gefunden");
    }

    if (std::size_t dash = key.find('-'); dash != Text::npos) {
      Text nach = key.substr(dash + 1), name = nach;
      int n = BoxNummer(name, kMaxText);
      if (n > 0 && n == OwnBoxNr) {
        // "-" and the own box's name go; in the blank form the blank and what follows stay.
        if (blank != Text::npos)
          box.erase(dash - 1, blank - (dash - 1));
        else
          box.erase(box.size() - key.size() + dash);
        continue;
      }
      if (n > 0) return static_cast<std::int16_t>(n);
      return Refuse("QUOR " + Quoted(nach) + " nicht gefunden");
    }

    if (std::int16_t a = AliasBox(box); a > 0) {
      box = LeftStr(BoxName(static_cast<std::uint8_t>(a)), static_cast<int>(boxMax));
      continue;
    }

    const tGate* g = GateFuer(box, key);
    if (g == nullptr) return Refuse("Gateway " + Quoted(key) + " nicht gefunden");
    gateCode = g->Code;
    if (g->Code > 0) return g->Code;
    if (g->Code == -2) {
      Text pat = g->Name.str();
      if (!pat.empty() && (pat[0] == '.' || pat[0] == '@'))
        box = CutRight(box, static_cast<int>(pat.size()) + 1);
      else
        box.clear();
      continue;
    }
    return OwnBoxNr;
  }
  gateCode = 0;
  return Refuse("QUOR " + Quoted(box) + " nicht gefunden");
}

void SetDistribution(tPar* rec, const tPar* parent, const char* text, TextDev* dev) {
  if (rec == nullptr || rec->Art != 'A' || rec->Zustand != 0) return;
  const Text ende(1, ctl::EofChar);
  const char* c = text;
  for (;;) {
    Text l = NextTextLine(c);
    if (l.empty() || l == ende) break;
  }
  bool gewarnt = false;
  auto pruefen = [&](const Text& line) {
    char k = Kludge(line);
    if (k == 0) return;
    rec->Zustand = k;
    // One warning per message, even when the same line is looked at twice.
    if (dev != nullptr && !gewarnt) TxWriteLn(*dev, "!Distributions-Kludges werden demnächst nicht mehr unterstützt!"_cp);
    gewarnt = true;
  };
  Text erste = NextTextLine(c);
  pruefen(erste);
  Text letzte = erste;
  if (erste != ende) {
    for (Text l = NextTextLine(c); l != ende; l = NextTextLine(c))
      if (!Trim(l).empty()) letzte = l;
  }
  pruefen(letzte);
  if (rec->Zustand == 0 && parent != nullptr) rec->Zustand = parent->Zustand;
  if (rec->Zustand == 0 && (rec->BezugId.Serial == 0 || parent == nullptr))
    rec->Zustand = rec->Empfaenger == OeffGrup ? kVerteilLokal : kVerteilNetz;
}

void AppendStr(const Text& s, std::uint16_t& offset, std::uint8_t* buf, std::size_t bufSize) {
  if (offset < bufSize) std::copy_n(s.data(), std::min(s.size(), bufSize - offset), buf + offset);
  offset = static_cast<std::uint16_t>(offset + s.size());
}

void LoadAlias() {
  gNetAdr.alias.clear();
  if (!UseQuorAlias) return;
  Text name = AliasFileName();
  RecFile f;
  if (!OpenFile(f, name, ModeReadDenyWrite, sizeof(tAlias))) return;
  std::int32_t count = RecCount(f);
  std::int32_t keep = std::min<std::int32_t>(count, kMaxAlias);
  gNetAdr.alias.resize(static_cast<std::size_t>(keep));
  if (keep > 0) {
    std::int32_t got = 0;
    IoFatal(ReadBlock(f, 0, gNetAdr.alias.data(), keep, got));
    gNetAdr.alias.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(got, 0, keep)));
  }
  CloseFile(f);
  if (count == 0) {
    TxWriteLn(CallLogText, name + " ist defekt!" + ctl::BEL);
    EraseFile(name);
  } else if (count > kMaxAlias) {
    TxWriteLn(CallLogText, name + ": " + IntToStr(count - kMaxAlias) + " Aliase über 255 nicht geladen"_cp);
  }
}

void NetAdrInit() {
  InitModule("q7netadr");
  gNetAdr = NetAdrState{};
  AddExitProc(NetAdrExit);
  UseQuorAlias = ConfigBoolean("UseQuorAlias", false);
  ConfigString(NetzDomain, kDomainMax, "NetzDomain", kDomainDefault);
  LoadAlias();
}

void NetAdrExit(int /*code*/, bool /*orderly*/) {
  gNetAdr.alias.clear();
  gNetAdr.alias.shrink_to_fit();
}

}  // namespace quor

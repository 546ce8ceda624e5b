// qnetdef: writes the net definition files of a box (NET-ALL.DAT or NET-TST.DAT, NET-GRP.DAT,
// BOX-GRP.DAT, QN-ALIAS.DAT) from a short readable description in UTF-8:
//
//   # comment
//   eigen 1                          own box number
//   box 1 DEMO                       a box of the net
//   box 2 NORD partner               a partner: its account -1002 may log in for an exchange
//   gateway .FIDO.DE 2               pattern and code (> 0 box, -1 own box, -2 strip the
//                                    domain, below -2 the user number of a gateway account)
//   gruppe 1 /Q/DEMO netz 1 sprache 1 boxen 1,2 versteckt text Description up to the line end
//   bestellt 2 1 5                   box 2 orders the net groups 1 and 5
//   alias 2 NORD.QUOR.DE             another name of box 2
//
// Usage: qnetdef <description> <folder> [/T]   (/T writes NET-TST.DAT in place of NET-ALL.DAT)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "base/q7str.h"
#include "base/records.h"
#include "store/qndef.h"

namespace {

using quor::Text;

// One entry of QN-ALIAS.DAT. The entries are written as raw memory one behind the other, so the
// size must stay 52: one byte for the box number, 51 for the name field.
struct tAliasRec {
  std::uint8_t AliasBoxNr;
  quor::PStr<50> AliasName;
};
QUOR_RECORD_SIZE(tAliasRec, 52);

// The files as images in memory, filled by ParseLine and written by main once every line has been
// accepted. In all, byte 1 is the own box number, and the box and gateway tables start at
// kNetBoxOfs and kNetGateOfs.
struct Net {
  std::vector<std::uint8_t> all = std::vector<std::uint8_t>(quor::kNetAllSize, 0);
  std::vector<quor::tNetGrp> grp = std::vector<quor::tNetGrp>(quor::kMaxNetGrp);
  std::vector<quor::tBoxGrp> boxGrp = std::vector<quor::tBoxGrp>(quor::kMaxBox);
  std::vector<tAliasRec> alias;
  int gates = 0;
  bool own = false;
};

// Box numbers count from 1, so box 1 lies right at kNetBoxOfs. The caller must have checked the
// range first; box 0 would point in front of the table.
quor::tBox& BoxAt(Net& n, int box) {
  return *reinterpret_cast<quor::tBox*>(n.all.data() + quor::kNetBoxOfs + (box - 1) * sizeof(quor::tBox));
}

// Accepts a decimal number only when strtol has used up the whole text, so "12x" is refused. v may
// change even when the result is false.
bool Number(const std::string& s, long lo, long hi, long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return *end == '\0' && v >= lo && v <= hi;
}

bool Fail(int line, const std::string& what) {
  std::cerr << "qnetdef: line " << line << ": " << what << "\n";
  return false;
}

// Changes net straight away, even if a later word of the line is wrong; main then writes nothing.
// Repeated lines add up: a second gruppe line keeps the boxes of the first, a second box line
// replaces the name but keeps the partner marks.
bool ParseLine(Net& net, const std::string& raw, int ln) {
  std::string text = raw;
  // A # starts a comment only at the start of a line, after blanks or tabs; further on it belongs
  // to the text.
  if (auto p = text.find('#'); p != std::string::npos && text.find_first_not_of(" \t") == p) return true;
  std::istringstream in(text);
  std::string word;
  if (!(in >> word)) return true;
  long v = 0;
  if (word == "eigen") {
    std::string n;
    in >> n;
    if (!Number(n, 1, 255, v)) return Fail(ln, "own box number 1..255 expected");
    net.all[1] = static_cast<std::uint8_t>(v);
    net.own = true;
  } else if (word == "box") {
    std::string n, name, flag;
    in >> n >> name;
    if (!Number(n, 1, 255, v) || name.empty()) return Fail(ln, "box <1..255> <name> [partner]");
    Text cp = quor::Utf8ToCp437(name);
    // The length is checked after the conversion, as the record holds code page 437 with one byte
    // per character: KÖLNNORD has 9 bytes in UTF-8 but 8 here, and fits.
    if (cp.size() > 8) return Fail(ln, "a box name has at most 8 characters");
    quor::tBox& b = BoxAt(net, static_cast<int>(v));
    b.Name = cp;
    while (in >> flag) {
      if (flag != "partner") return Fail(ln, "unknown word " + flag);
      b.Partner63 = 1;
      b.Partner68 = 1;
    }
  } else if (word == "gateway") {
    std::string pat, code;
    in >> pat >> code;
    if (pat.empty() || !Number(code, -32767, 32767, v) || v == 0)
      return Fail(ln, "gateway <pattern> <code, not 0>");
    if (net.gates >= quor::kMaxGate) return Fail(ln, "more than 500 gateways");
    Text cp = quor::Utf8ToCp437(pat);
    if (cp.size() > 20) return Fail(ln, "a gateway pattern has at most 20 characters");
    // Gateways fill the table in the order of their lines, with gates as the next free index; the
    // limit is tested before the pointer is formed.
    auto* g = reinterpret_cast<quor::tGate*>(net.all.data() + quor::kNetGateOfs +
                                             net.gates * sizeof(quor::tGate));
    g->Name = cp;
    g->Code = static_cast<std::int16_t>(v);
    ++net.gates;
  } else if (word == "gruppe") {
    std::string n, name;
    in >> n >> name;
    if (!Number(n, 0, 511, v) || name.empty()) return Fail(ln, "gruppe <0..511> <name> ...");
    quor::tNetGrp& g = net.grp[static_cast<std::size_t>(v)];
    Text cp = quor::Utf8ToCp437(name);
    if (cp.size() > 40) return Fail(ln, "a group name has at most 40 characters");
    g.Name = cp;
    std::string key;
    while (in >> key) {
      std::string val;
      if (key == "versteckt") {
        g.Versteckt = 1;
      } else if (key == "netz" || key == "sprache") {
        in >> val;
        long x = 0;
        if (!Number(val, 0, 255, x)) return Fail(ln, key + " <0..255>");
        (key == "netz" ? g.Netz : g.Sprache) = static_cast<std::uint8_t>(x);
      } else if (key == "boxen") {
        in >> val;
        std::stringstream list(val);
        std::string item;
        // "1,2," gives the items 1 and 2, whereas "1,,2" has an empty item, which Number refuses.
        while (std::getline(list, item, ',')) {
          long b = 0;
          if (!Number(item, 1, 255, b)) return Fail(ln, "boxen <n,n,...>");
          g.Boxen.set(static_cast<std::size_t>(b));
        }
      } else if (key == "text") {
        // getline takes the rest of the line with its blanks, so text has to be the last key; the
        // loop then finds no further word and ends.
        std::getline(in, val);
        Text t = quor::Trim(quor::Utf8ToCp437(val));
        if (t.size() > 65) return Fail(ln, "a group text has at most 65 characters");
        g.Beschreibung = t;
      } else {
        return Fail(ln, "unknown word " + key);
      }
    }
  } else if (word == "bestellt") {
    std::string n, item;
    in >> n;
    if (!Number(n, 1, 255, v)) return Fail(ln, "bestellt <box> <group> ...");
    while (in >> item) {
      long g = 0;
      if (!Number(item, 0, 511, g)) return Fail(ln, "a net group is 0..511");
      // The box number selects record v - 1, while the group number is the bit itself: bestellt 2
      // 1 5 sets bits 1 and 5 in record 1.
      net.boxGrp[static_cast<std::size_t>(v - 1)].Gruppen.set(static_cast<std::size_t>(g));
    }
  } else if (word == "alias") {
    std::string n, name;
    in >> n >> name;
    if (!Number(n, 1, 255, v) || name.empty()) return Fail(ln, "alias <box> <name>");
    Text cp = quor::UpCaseStr(quor::Utf8ToCp437(name));
    if (cp.size() > 50) return Fail(ln, "an alias has at most 50 characters");
    if (net.alias.size() >= 255) return Fail(ln, "more than 255 aliases");
    tAliasRec a{};
    a.AliasBoxNr = static_cast<std::uint8_t>(v);
    a.AliasName = cp;
    net.alias.push_back(a);
  } else {
    return Fail(ln, "unknown line: " + word);
  }
  return true;
}

bool WriteOut(const std::string& path, const void* data, std::size_t n) {
  // The data goes to a temporary name first and the rename puts it in place, so an error reported
  // while writing leaves the old file as it was.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (!out) {
      std::cerr << "qnetdef: cannot write " << tmp << "\n";
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::cerr << "qnetdef: cannot rename " << tmp << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "/T") != 0 && std::strcmp(argv[3], "/t") != 0)) {
    std::cerr << "usage: qnetdef <description> <folder> [/T]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "qnetdef: cannot read " << argv[1] << "\n";
    return 1;
  }
  Net net;
  std::string line;
  int ln = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // ParseLine stands on the left of && so that it runs for each line even after an error, and
    // one run reports the mistakes of the whole description.
    ok = ParseLine(net, line, ++ln) && ok;
  }
  // Checked after the last line, so eigen and box may come in any order. The second test needs the
  // first: without eigen the number is 0 and BoxAt would leave the table.
  if (!net.own) ok = Fail(ln, "the description names no own box (eigen <n>)") && false;
  else if (BoxAt(net, net.all[1]).Name.empty()) ok = Fail(ln, "the own box has no name (box <n> <name>)") && false;
  if (!ok) return 1;
  // Done last, when no line can change a group any more; groups without a line get their value
  // too.
  for (auto& g : net.grp) g.Crc = quor::NetGrpCrc(g);

  std::string dir = argv[2];
  if (!dir.empty() && dir.back() != '/') dir += '/';
  bool test = argc == 4;
  // The && chain stops at the first file that cannot be written; those before it have already been
  // replaced.
  ok = WriteOut(dir + (test ? "NET-TST.DAT" : "NET-ALL.DAT"), net.all.data(), net.all.size()) &&
       WriteOut(dir + "NET-GRP.DAT", net.grp.data(), net.grp.size() * sizeof(quor::tNetGrp)) &&
       WriteOut(dir + "BOX-GRP.DAT", net.boxGrp.data(), net.boxGrp.size() * sizeof(quor::tBoxGrp));
  // An empty alias file counts as damaged for the box; without aliases none is written.
  if (ok && !net.alias.empty())
    ok = WriteOut(dir + "QN-ALIAS.DAT", net.alias.data(), net.alias.size() * sizeof(tAliasRec));
  return ok ? 0 : 1;
}

#include "store/qndef.h"

#include <array>
#include <cstring>
#include <vector>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/recfile.h"

namespace quor {

bool NetDefDa = false;
std::uint8_t OwnBoxNr = 0;
Text OwnBoxName;
Text AtOwnBox;
std::array<Text, 256> BoxNamen;
bool BoxNamenDa = false;
std::array<bool, 256> BoxPartner{};
std::array<tGate, kMaxGate> GateTab{};
tNetGrpTab NetGrpTab;
bool NetGrpDa = false;
Text BoxConfPath;
Text NetIOPath;

namespace {

constexpr std::int32_t kNetGrpOfs = 0;
// The box table while LoadNetz runs; BoxName reads it before the names exist.
std::vector<tBox>* loadingBoxes = nullptr;

Text NetAllName(bool test) { return QuorNetPath + (test ? "NET-TST.DAT" : "NET-ALL.DAT"); }
Text NetGrpName() { return QuorNetPath + "NET-GRP.DAT"; }
Text BoxGrpName() { return QuorNetPath + "BOX-GRP.DAT"; }

void ReadAt(RecFile& f, std::int32_t ofs, void* buf, std::int32_t len) {
  std::int32_t got = 0;
  IoFatal(ReadBlock(f, ofs, buf, len, got));
  // A short file: the missing part reads as zero.
  if (got < len) std::memset(static_cast<char*>(buf) + got, 0, static_cast<std::size_t>(len - got));
}

Text MatchKey(const Text& s) {
  Text k = DeUmlaut(s);
  UpCaseIn(k);
  return LeftStr(k, 16);
}

// Reads NET-GRP.DAT records 0..511; records beyond a shorter file count as free.
void ReadNetGrp(tNetGrpTab& tab) {
  RecFile f;
  Text name = NetGrpName();
  IoFatal(OpenFile(f, name, ModeReadDenyWrite, sizeof(tNetGrp)));
  std::vector<tNetGrp> all(kMaxNetGrp);
  std::int32_t have = RecCount(f);
  if (have > kMaxNetGrp) have = kMaxNetGrp;
  std::int32_t got = 0;
  if (have > 0) IoFatal(ReadBlock(f, kNetGrpOfs, all.data(), have, got));
  CloseFile(f);
  for (int i = 0; i < kMaxNetGrp; ++i) {
    const tNetGrp& g = all[static_cast<std::size_t>(i)];
    if (g.Crc != NetGrpCrc(g)) {
      for (auto& p : tab) p.reset();
      TxWriteLn(CallLogText, "File defekt: " + name);
      Fatal(91);
    }
    if (i == 0 || !g.Name.empty())
      tab[static_cast<std::size_t>(i)] = std::make_unique<tNetGrp>(g);
    else
      tab[static_cast<std::size_t>(i)].reset();
  }
}

}  // namespace

void Crc16Update(std::uint16_t& crc, const void* buf, std::size_t len) {
  // t[k][x]: the CRC of the byte x followed by k zero bytes, so that four bytes take one step.
  static const auto kTab = [] {
    std::array<std::array<std::uint16_t, 256>, 4> t{};
    for (int i = 0; i < 256; ++i) {
      std::uint16_t c = static_cast<std::uint16_t>(i << 8);
      for (int b = 0; b < 8; ++b) c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
      t[0][static_cast<std::size_t>(i)] = c;
    }
    for (std::size_t k = 1; k < 4; ++k)
      for (std::size_t i = 0; i < 256; ++i) {
        const std::uint16_t c = t[k - 1][i];
        t[k][i] = static_cast<std::uint16_t>((c << 8) ^ t[0][c >> 8]);
      }
    return t;
  }();
  const auto* p = static_cast<const std::uint8_t*>(buf);
  std::uint16_t c = crc;
  std::size_t i = 0;
  for (; i + 4 <= len; i += 4)
    c = static_cast<std::uint16_t>(kTab[3][((c >> 8) ^ p[i]) & 0xFF] ^ kTab[2][(c ^ p[i + 1]) & 0xFF] ^
                                   kTab[1][p[i + 2]] ^ kTab[0][p[i + 3]]);
  for (; i < len; ++i) c = static_cast<std::uint16_t>((c << 8) ^ kTab[0][((c >> 8) ^ p[i]) & 0xFF]);
  crc = c;
}

std::uint16_t NetGrpCrc(const tNetGrp& g) {
  tNetGrp t = g;
  t.Crc = 0;
  std::uint16_t crc = 0;
  Crc16Update(crc, &t, sizeof t);
  return crc;
}

bool LoadNetDef(bool test, tNetKopf* kopf, tBox* boxes, tGate* gates, tNetGrpTab* grp) {
  RecFile f;
  IoFatal(OpenFile(f, NetAllName(test), ModeReadDenyWrite, 1));
  tNetKopf k{};
  ReadAt(f, 0, &k, sizeof k);
  OwnBoxNr = k.OwnBox;
  if (kopf) *kopf = k;
  if (boxes) ReadAt(f, kNetBoxOfs, boxes, static_cast<std::int32_t>(sizeof(tBox)) * kMaxBox);
  if (gates) ReadAt(f, kNetGateOfs, gates, static_cast<std::int32_t>(sizeof(tGate)) * kMaxGate);
  CloseFile(f);
  if (grp) ReadNetGrp(*grp);
  return true;
}

void LoadNetz() {
  NetDefDa = FileExists(NetAllName(false));
  BoxPartner.fill(false);
  if (!NetDefDa) {
    for (auto& n : BoxNamen) n.clear();
    BoxNamenDa = false;
    AtOwnBox.clear();
    OwnBoxName.clear();
    return;
  }
  std::vector<tBox> boxes(kMaxBox);
  loadingBoxes = &boxes;
  LoadNetDef(false, nullptr, boxes.data(), GateTab.data(), nullptr);
  BoxNamen[0].clear();
  for (int n = 1; n <= kMaxBox; ++n) {
    const tBox& b = boxes[static_cast<std::size_t>(n - 1)];
    BoxNamen[static_cast<std::size_t>(n)] = b.Name.str();
    BoxPartner[static_cast<std::size_t>(n)] = BoxIstPartner(b);
  }
  BoxNamenDa = true;
  loadingBoxes = nullptr;
  if (OwnBoxNr == 0) {
    TxWriteLn(CallLogText, "Bitte erst ZEZOVIRE ABC /X starten!");
    // A box without its own number cannot run: a failure, not an orderly end.
    EndProgram(99);
  }
  OwnBoxName = BoxNamen[OwnBoxNr];
  AtOwnBox = LeftStr(" @ " + OwnBoxName, 11);
}

bool LoadNetGrp() {
  FreeNetGrp();
  if (!LoadNetDef(false, nullptr, nullptr, nullptr, &NetGrpTab)) {
    TxWrite(CallLogText, " -NetGrp ");
    return false;
  }
  NetGrpDa = true;
  return true;
}

void FreeNetGrp() {
  for (auto& p : NetGrpTab) p.reset();
  NetGrpDa = false;
}

Text BoxName(std::uint8_t n) {
  if (n == 0) return "#0";
  if (BoxNamenDa) return BoxNamen[n];
  if (loadingBoxes) return (*loadingBoxes)[static_cast<std::size_t>(n - 1)].Name.str();
  Fatal(95);
}

int BoxNummer(Text& name, std::size_t maxLen) {
  if (name.empty() || !BoxNamenDa) return 0;
  int found = 0;
  for (int n = kMaxBox; n >= 1 && !found; --n)
    if (!BoxNamen[static_cast<std::size_t>(n)].empty() && BoxNamen[static_cast<std::size_t>(n)] == name)
      found = n;
  if (!found) {
    Text key = MatchKey(name);
    for (int n = kMaxBox; n >= 1 && !found; --n) {
      const Text& s = BoxNamen[static_cast<std::size_t>(n)];
      if (!s.empty() && MatchKey(s) == key) found = n;
    }
  }
  if (!found) return 0;
  if (found == OwnBoxNr)
    name.clear();
  else
    name = LeftStr(BoxNamen[static_cast<std::size_t>(found)], static_cast<int>(maxLen));
  return found;
}

Text MsgKeyText(std::uint16_t serial, std::uint8_t box) {
  Text s = IntToStr(serial);
  if (NetDefDa) s += "@" + BoxName(box);
  return s;
}

void ReadBoxGrp(int box, tBoxGrp& g) {
  g = tBoxGrp{};
  if (box < 1 || box > kMaxBox) return;
  RecFile f;
  if (!OpenFile(f, BoxGrpName(), ModeDefault, sizeof(tBoxGrp))) return;
  if (box <= RecCount(f)) IoFatal(ReadRecord(f, box - 1, g));
  CloseFile(f);
}

void WriteBoxGrp(int box, const tBoxGrp& g) {
  if (box < 1 || box > kMaxBox) RangeError(box, 1, kMaxBox);
  RecFile f;
  if (!OpenFile(f, BoxGrpName(), ModeDefault, sizeof(tBoxGrp))) {
    IoLog(false);
    TxWriteLn(CallLogText, "BoxGrpFile fehlt - wird neu [leer] angelegt");
    IoFatal(CreateFile(f, BoxGrpName(), ModeDefault, sizeof(tBoxGrp)));
    std::vector<tBoxGrp> empty(kMaxBox);
    IoFatal(WriteBlock(f, 0, empty.data(), kMaxBox));
  }
  // A file that is too short gets the missing records first.
  std::int32_t have = RecCount(f);
  if (have < box - 1) {
    std::vector<tBoxGrp> fill(static_cast<std::size_t>(box - 1 - have));
    IoFatal(WriteBlock(f, have, fill.data(), box - 1 - have));
  }
  IoFatal(WriteRecord(f, box - 1, g));
  CloseFile(f);
}

void InitNetDef() {
  InitModule("qnDef");
  loadingBoxes = nullptr;
  for (auto& n : BoxNamen) n.clear();
  BoxNamenDa = false;
  BoxPartner.fill(false);
  GateTab.fill(tGate{});
  FreeNetGrp();
  NetDefDa = false;
  OwnBoxNr = 0;
  OwnBoxName.clear();
  AtOwnBox.clear();
  ConfigLabel("Netz-Pfade");
  ConfigPath(BoxConfPath, 79, "BoxConfPath", QuorNetPath + "Conf\\", true);
  ConfigPath(NetIOPath, 79, "NetIOPath", QuorNetPath + "IO\\", true);
}

}  // namespace quor

/*
 * Keeps an index in memory for the message kinds 'P' and 'A': the id of each message by number, a
 * hash map from id to number, and a table of the first message of each recent day. MsgIdxConfig
 * sets the limits and must run before MsgIndex, which fills the index from its file or from the
 * message headers. MsgIdxAdd then extends it, while MsgIdxFind and MsgIdxDaySearch answer from it.
 * MsgIdxExit writes the index files at an orderly end, for the next start to load.
 */
#include "store/q7msgidx.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "platform/dosfile.h"
#include "store/q7disk.h"
#include "store/qndef.h"

namespace quor {

namespace {

// One object holds the whole state, so MsgIdxConfig can reset it by a single assignment. The
// public names below are references to its members and stay bound through that.
struct IdxState {
  tMsgIdx MsgIdx[2];
  std::uint16_t MsgIndexMaxPers = 0, MsgIndexMaxAllg = 0;
  std::uint16_t MsgIdxReservePers = 1000, MsgIdxReserveAllg = 5000;
  bool UseMsgIdxFilePers = true, UseMsgIdxFileAllg = true;
  bool Building = false;  // MsgIndex is entering the headers: the day is that of the build
};
IdxState gIdx;

}  // namespace

tMsgIdx (&MsgIdx)[2] = gIdx.MsgIdx;
std::uint16_t& MsgIndexMaxPers = gIdx.MsgIndexMaxPers;
std::uint16_t& MsgIndexMaxAllg = gIdx.MsgIndexMaxAllg;
std::uint16_t& MsgIdxReservePers = gIdx.MsgIdxReservePers;
std::uint16_t& MsgIdxReserveAllg = gIdx.MsgIdxReserveAllg;
bool& UseMsgIdxFilePers = gIdx.UseMsgIdxFilePers;
bool& UseMsgIdxFileAllg = gIdx.UseMsgIdxFileAllg;

namespace {

constexpr std::size_t kFileFixed = 2 + 2 * kDayTabSlots;  // count word and day table: 736
constexpr std::int32_t kScanBlock = 2048;                 // headers read at once

bool& Building = gIdx.Building;

bool UseFile(int k) { return k == 0 ? UseMsgIdxFilePers : UseMsgIdxFileAllg; }

// A power of two, so that a mask can replace the modulo, and at least twice the capacity: 1000
// messages get 2048 slots. At least half the slots thus stay empty, which ends each probe in
// IdInsert and MsgIdxFind.
std::size_t IdSlots(std::uint16_t capacity) {
  std::size_t n = 16;
  while (n < 2u * capacity) n <<= 1;
  return n;
}

std::size_t IdHash(std::uint32_t key, std::size_t mask) {
  return (static_cast<std::size_t>(key) * 0x9E3779B1u >> 7) & mask;
}

// Linear probing, wrapping at the end of the table. The key is stored plus one, because 0 marks an
// empty slot. An id entered twice keeps one slot, with the later number.
void IdInsert(tMsgIdx& ix, std::uint32_t key, std::uint16_t number) {
  std::size_t mask = ix.idKeys.size() - 1;
  for (std::size_t i = IdHash(key, mask);; i = (i + 1) & mask) {
    if (ix.idKeys[i] == 0 || ix.idKeys[i] == key + 1) {
      ix.idKeys[i] = key + 1;
      ix.idNumbers[i] = number;  // numbers only grow: the last one entered is the highest
      return;
    }
  }
}

// A capacity taken from the reserve grows with the base (doubling, up to the most messages a kind
// can have); the id map is rebuilt for it, so that a long run never falls back to reading headers.
bool Grow(tMsgIdx& ix) {
  if (ix.fixedCapacity || ix.capacity >= kMsgIdxMax) return false;
  // Worked out in 32 bits, as 40000 doubled would not fit in 16. The minimum of 64 lets a capacity
  // of 0 grow at all.
  std::uint32_t grown = std::max<std::uint32_t>(2u * ix.capacity, 64u);
  ix.capacity = static_cast<std::uint16_t>(std::min<std::uint32_t>(grown, kMsgIdxMax));
  ix.entries.reserve(ix.capacity);
  std::size_t slots = IdSlots(ix.capacity);
  if (slots != ix.idKeys.size()) {
    ix.idKeys.assign(slots, 0);
    ix.idNumbers.assign(slots, 0);
    // Entry i belongs to message i + 1. Going upwards keeps the highest number for an id that
    // occurs twice.
    for (std::size_t i = 0; i < ix.entries.size(); ++i)
      if (!ix.entries[i].IsZero()) IdInsert(ix, ix.entries[i].Key(), static_cast<std::uint16_t>(i + 1));
  }
  return true;
}

// The caller raises ix.count first, because that count is the number stored for the id. A zero id
// still takes its place in entries, or the numbers of later messages would shift, but it is not
// put into the map.
void Enter(tMsgIdx& ix, const tMsgId& id) {
  ix.entries.push_back(id);
  if (!id.IsZero()) IdInsert(ix, id.Key(), ix.count);
}

void Reset(tMsgIdx& ix, std::uint16_t capacity, bool fixed) {
  ix = tMsgIdx{};
  ix.capacity = capacity;
  ix.fixedCapacity = fixed;
  ix.entries.reserve(capacity);
  std::size_t slots = IdSlots(capacity);
  ix.idKeys.assign(slots, 0);
  ix.idNumbers.assign(slots, 0);
  ix.base = Today();
  ix.built = ix.valid = true;
}

// Headers come in ascending order, so the first one to find its slot empty is the day's first
// message. With base 1000, a message of day 998 has d = -2. Days after last or before the table
// are left out.
void EnterDay(tMsgIdx& ix, const tPar& rec, int last) {
  int d = static_cast<int>(rec.Tag.get()) - static_cast<int>(ix.base);
  if (d >= kDayTabFirst && d <= last && ix.dayTab[d - kDayTabFirst] == 0)
    ix.dayTab[d - kDayTabFirst] = rec.Nummer;
}

// The packed time of a file, false when it cannot be opened.
bool FileTime(const Text& name, std::uint32_t& packed) {
  int h = platform::DosOpen(name, ModeReadDenyNone);
  if (h < 0) return false;
  bool ok = platform::DosGetFTime(h, packed);
  platform::DosClose(h);
  return ok;
}

void Screen(const Text& s) { TxWrite(LocalText, s); }

// Reads the index file into the index; false when it is not what the currency test promised.
bool LoadFile(int k, char kind, std::int32_t headers) {
  std::string bytes;
  if (!ReadWholeFile(MsgIdxFileName(kind), bytes)) IoFatal(false);
  if (bytes.size() < kFileFixed) return false;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  std::uint16_t n = static_cast<std::uint16_t>(byte(0) | byte(1) << 8);
  tMsgIdx& ix = MsgIdx[k];
  // Possible when the configured maximum was lowered below the count in the file. Both index files
  // are erased before the fatal end, so that the next start reads the headers instead of stopping
  // here again.
  if (n > ix.capacity) {
    EraseFile(MsgIdxFileName('P'));
    EraseFile(MsgIdxFileName('A'));
    Fatal(92);
  }
  // The count must match the headers and the size must match the count; on false MsgIndex falls
  // back to the headers.
  if (n != headers || bytes.size() != kFileFixed + 3u * n) return false;
  for (std::uint16_t i = 0; i < n; ++i) {
    tMsgId id;
    std::memcpy(&id, bytes.data() + 2 + 3u * i, 3);
    // Raised before Enter, which uses it as the message number. The day table at the end of the
    // file is not read.
    ++ix.count;
    Enter(ix, id);
  }
  // The headers are not passed through MsgIdxAdd on this path, so the last serial number of the
  // own box is taken from its highest entry with an id.
  std::uint8_t own = OwnBoxNr;
  for (std::size_t i = ix.entries.size(); i-- > 0;) {
    if (ix.entries[i].Box == own && !ix.entries[i].IsZero()) {
      LastSerial[k] = ix.entries[i].Serial;
      break;
    }
  }
  return true;
}

// Layout: the count, three bytes per message, then the day table, with words low byte first.
// LoadFile and the size test in MsgIdxFileCurrent depend on it.
std::string FileBytes(const tMsgIdx& ix) {
  std::string out;
  out.reserve(kFileFixed + 3u * ix.count);
  out.push_back(static_cast<char>(ix.count & 0xFF));
  out.push_back(static_cast<char>(ix.count >> 8));
  out.append(reinterpret_cast<const char*>(ix.entries.data()), 3u * ix.count);
  for (std::uint16_t w : ix.dayTab) {
    out.push_back(static_cast<char>(w & 0xFF));
    out.push_back(static_cast<char>(w >> 8));
  }
  return out;
}

}  // namespace

// Starts from a fresh state, so an index built earlier is dropped. The keys without a kind serve
// as defaults for the two kinds; a maximum of 0 makes MsgIndex size the index by headers plus
// reserve.
void MsgIdxConfig() {
  gIdx = IdxState{};
  std::uint16_t max = ConfigWord("MsgIndexMax", 0);
  MsgIndexMaxPers = ConfigWord("MsgIndexMaxPers", max);
  MsgIndexMaxAllg = ConfigWord("MsgIndexMaxAllg", max);
  MsgIdxReservePers = ConfigWord("MsgIdxReservePers", 1000);
  MsgIdxReserveAllg = ConfigWord("MsgIdxReserveAllg", 5000);
  bool use = ConfigBoolean("UseMsgIdxFile", true);
  UseMsgIdxFilePers = ConfigBoolean("UseMsgIdxFilePers", use);
  UseMsgIdxFileAllg = ConfigBoolean("UseMsgIdxFileAllg", use);
}

Text MsgIdxFileName(char kind) { return MsgBaseName(kind) + ".IDX"; }

bool MsgIdxFileCurrent(char kind) {
  Text base = MsgBaseName(kind);
  std::uint32_t tIdx = 0, tHdr = 0, tDat = 0;
  if (!FileTime(base + ".IDX", tIdx) || !FileTime(base + ".PAR", tHdr) ||
      !FileTime(base + ".DAT", tDat))
    return false;
  // Equal times pass, since an index written right after the other two files can carry the same
  // stamp.
  if (tIdx < tHdr || tIdx < tDat) return false;
  std::int32_t idxSize = FileSizeOf(base + ".IDX");
  std::int32_t headers = FileSizeOf(base + ".PAR") / static_cast<std::int32_t>(sizeof(tPar));
  // With 10 headers the file must have 736 + 30 = 766 bytes.
  return idxSize == static_cast<std::int32_t>(kFileFixed) + 3 * headers;
}

void MsgIndex() {
  for (char kind : {'P', 'A'}) {
    int k = MsgKindIndex(kind);
    ResPar(kind);
    std::int32_t headers = RecCount(ParFile);
    std::uint16_t maxKey = k == 0 ? MsgIndexMaxPers : MsgIndexMaxAllg;
    std::int32_t reserve = k == 0 ? MsgIdxReservePers : MsgIdxReserveAllg;
    // A configured maximum is a hard limit. Otherwise 1200 headers and a reserve of 1000 give 2200
    // places, which Grow may extend later.
    std::int32_t capacity = maxKey != 0 ? maxKey : headers + reserve;
    tMsgIdx& ix = MsgIdx[k];
    Reset(ix, static_cast<std::uint16_t>(std::min<std::int32_t>(capacity, kMsgIdxMax)), maxKey != 0);
    Screen(Text("Msg-Index[") + kind + "]:      ");
    bool loaded = false;
    if (UseFile(k) && MsgIdxFileCurrent(kind)) {
      Screen("\b\b\b\b\bwird eingelesen...");
      loaded = LoadFile(k, kind, headers);
      if (!loaded) Reset(ix, ix.capacity, ix.fixedCapacity);
    }
    if (loaded) {
      // The file does not say on which day its day table was made: take the days from the headers.
      MsgIdxRebuildDays(kind);
    } else {
      // Keeps MsgIdxAdd from rebuilding the day table in the middle of this scan when midnight
      // passes. The base then stays the old day, and the next add or day search rebuilds the
      // table.
      Building = true;
      std::vector<tPar> block(kScanBlock);
      for (std::int32_t from = 0; from < headers; from += kScanBlock) {
        std::int32_t got = 0;
        if (!ReadBlock(ParFile, from, block.data(), std::min(kScanBlock, headers - from), got))
          IoFatal(false);
        for (std::int32_t i = 0; i < got; ++i) {
          MsgIdxAdd(kind, block[i]);
          std::int32_t n = from + i + 1;
          if (n % 8 == 0) Screen("\b\b\b\b\b" + PadLeft(IntToStr(n), 5));
        }
      }
      Building = false;
    }
    Screen("\r" + Text(79, ' ') + "\r");
  }
}

// Must be called once per new message, in the order of the headers: the number entered is the
// running count, not rec.Nummer.
void MsgIdxAdd(char kind, const tPar& rec) {
  int k = MsgKindIndex(kind);
  tMsgIdx& ix = MsgIdx[k];
  if (ix.valid) {
    if (!Building && ix.base != Today()) MsgIdxRebuildDays(kind);
    if (ix.count >= ix.capacity && !Grow(ix)) {
      TxWriteLn(CallLogText, "MsgIdx-Buffer übergelaufen."_cp);
      // From here on MsgIdxFind returns 0, MsgIdxDaySearch returns false and MsgIdxExit writes no
      // file for this kind.
      ix.valid = false;
    } else {
      ++ix.count;
      // A record marked 'X' keeps its number but gets a zero id, so a search for its id does not
      // lead to it.
      Enter(ix, rec.Art == 'X' ? tMsgId{} : rec.MsgId);
      EnterDay(ix, rec, 0);
    }
  }
  // Outside the test above, so the serial number is kept up even when the index has become
  // invalid.
  if (rec.MsgId.Box == OwnBoxNr) LastSerial[k] = rec.MsgId.Serial;
}

// The result 0 means not found as well as no usable index; a caller cannot tell the two apart.
std::uint16_t MsgIdxFind(char kind, const tMsgId& id) {
  const tMsgIdx& ix = MsgIdx[MsgKindIndex(kind)];
  if (!ix.built || !ix.valid || id.IsZero() || ix.idKeys.empty()) return 0;
  std::uint32_t key = id.Key();
  std::size_t mask = ix.idKeys.size() - 1;
  for (std::size_t i = IdHash(key, mask); ix.idKeys[i] != 0; i = (i + 1) & mask)
    if (ix.idKeys[i] == key + 1) return ix.idNumbers[i];
  return 0;
}

// False means the table cannot answer, for want of an index or because the day lies outside it.
// True with number 0 means no message from that day on. With messages 3 days and 1 day ago, a
// search for 2 days ago gives the first message of yesterday.
bool MsgIdxDaySearch(char kind, std::uint16_t day, std::uint16_t& number) {
  tMsgIdx& ix = MsgIdx[MsgKindIndex(kind)];
  number = 0;
  if (!ix.built || !ix.valid) return false;
  if (ix.base != Today()) MsgIdxRebuildDays(kind);
  int d = static_cast<int>(day) - static_cast<int>(ix.base);
  if (d < kDayTabFirst || d > kDayTabLast) return false;
  for (int s = d; s <= kDayTabLast; ++s) {
    if (ix.dayTab[s - kDayTabFirst] != 0) {
      number = ix.dayTab[s - kDayTabFirst];
      break;
    }
  }
  return true;
}

// Day slots are relative to base, so a new day shifts them and the table is refilled from the
// headers. This may switch the shared ParFile to the given kind, which a caller working on the
// other kind must allow for.
void MsgIdxRebuildDays(char kind) {
  tMsgIdx& ix = MsgIdx[MsgKindIndex(kind)];
  ix.base = Today();
  std::fill(std::begin(ix.dayTab), std::end(ix.dayTab), std::uint16_t{0});
  if (MsgArt != kind) ResPar(kind);
  std::int32_t headers = RecCount(ParFile);
  // A small message base gets a small buffer; at least one record keeps the block from being
  // empty.
  std::vector<tPar> block(static_cast<std::size_t>(std::min(kScanBlock, std::max(headers, 1))));
  for (std::int32_t from = 0; from < headers; from += kScanBlock) {
    std::int32_t got = 0;
    if (!ReadBlock(ParFile, from, block.data(), std::min<std::int32_t>(block.size(), headers - from), got))
      IoFatal(false);
    for (std::int32_t i = 0; i < got; ++i) EnterDay(ix, block[i], 0);
  }
}

void MsgIdxExit(bool orderly) {
  for (char kind : {'P', 'A'}) {
    int k = MsgKindIndex(kind);
    const tMsgIdx& ix = MsgIdx[k];
    if (UseFile(k) && orderly && ix.built && ix.valid) {
      // No fatal end from inside the exit procedures: the next start rebuilds from the headers.
      if (!WriteFileAtomic(MsgIdxFileName(kind), FileBytes(ix)))
        TxWriteLn(CallLogText, "MsgIdx: " + IoErrorLine());
    }
  }
  // Comes after the writing, because FileBytes reads the index that is emptied here.
  MsgIdxClear();
}

// Drops the indexes but keeps the configured limits, unlike MsgIdxConfig.
void MsgIdxClear() {
  MsgIdx[0] = tMsgIdx{};
  MsgIdx[1] = tMsgIdx{};
  Building = false;
}

}  // namespace quor
